#include "match/actions/contest/challenge_decisions.h"

#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/neighbour_calls.h"

using namespace action_local;

namespace {
}  // namespace

void challenge_decisions(MatchPlayer* p) {
  note_neighbour_call("challenge_decisions");
  if (p->control_kind == 0 || !ball_in_play() || keeper_possession()) return;
  if (p->action_state != kActStand && p->action_state != kActMoveToTarget) return;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == p->id || (owner != 0 && side_of_id(owner) == p->side)) return;
  // The side's second active player covers behind the one who closes down.
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const bool second = pair.second == p->id && pair.active != p->id;
  enter_state(p, second ? kActCover : kActCloseDown, kSubEntry);
}
