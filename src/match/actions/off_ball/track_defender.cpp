/*
 * Sends players after a ball that is coming down at a given point. For each side asked for, the
 * pressing pair is worked out first, copied into the side's active pair, and then searched for one
 * man to send, so a call sends at most one player per side. The active pair is written even if
 * nobody turns out to be free.
 */
#include "match/actions/off_ball/track_defender.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"

namespace {

constexpr std::uint8_t kScriptedControl = 1;
constexpr std::int32_t kChaseModeAny = 255;
// Controller hand-over kinds: to the man running at the ball, and to the
// defender of a ball whose landing point is not yet known.
constexpr int kHandOverRunner = 1;
constexpr int kHandOverDefender = 5;

void send_side(MatchPlayer* player, int side, float x, float z, int hand_over, bool switch_controls) {
  set_pressing_pair_to_point(side, x, z);
  const std::uint8_t a = g_team_positions.pressing_pair[side][0];
  const std::uint8_t b = g_team_positions.pressing_pair[side][1];
  g_active_player_pair[side].active = a;
  g_active_player_pair[side].second = b;
  for (std::uint8_t id : {a, b}) {
    if (!is_player_id(id)) continue;
    MatchPlayer* m = &player_by_id(id);
    // Scripted control is tested before the other checks, so a scripted first member also keeps
    // the second from being sent.
    if (m->control_kind == kScriptedControl) return;
    if (m == player || player_is_engaged(m)) continue;
    action_local::enter_state(m, kActRunToBall, kSubEntry);
    m->chase_word_a = kChaseModeAny;
    if (switch_controls) update_controlled_players(m, hand_over);
    return;
  }
}

}  // namespace

void track_defender_step(MatchPlayer* player, int who, int switch_controls, float x, float z) {
  g_ball_play.keeper_ball_flag = 0;
  // Masked to 0 or 1 so that side ^ 1 gives the other side.
  const int side = player->side & 1;
  if (who != 2) send_side(player, side, x, z, kHandOverRunner, switch_controls != 0);
  if (who != 0) {
    const int hand_over = g_ball_play.frozen_landing_x == kNoPoint ? kHandOverDefender : kHandOverRunner;
    send_side(player, side ^ 1, x, z, hand_over, switch_controls != 0);
  }
}
