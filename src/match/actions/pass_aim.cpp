/*
 * Lets a pad-controlled player kick through least_person_kick and, only when that reports a kick,
 * moves him to state 24 and returns true.
 */
#include "match/actions/pass_aim.h"

#include "match/actions/action_local.h"
#include "match/ai/least_ball_play.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::uint8_t kRunOnState = 24;
}  // namespace

bool update_pass_aim(MatchPlayer* p) {
  note_neighbour_call("update_pass_aim");
  if (!is_pad_controlled(p) || !least_person_kick(p)) return false;
  action_local::enter_state(p, kRunOnState, 0);
  return true;
}
