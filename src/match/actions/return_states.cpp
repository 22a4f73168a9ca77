/*
 * Handles the bookkeeping around a player's changes of action: which state he returns to, whether
 * an unfinished ball action is dropped, who controls the ball and who is sent after it.
 * remember_return_state stores a state, keeps the old one or hands over to
 * clear_pending_ball_action, which also brings the ball to rest if he controls it. The chaser
 * functions work through the pressing pair and the active pair, so sending a chaser can change
 * both for a side.
 */
#include "match/actions/return_states.h"

#include <cmath>

#include "match/actions/player_predicates.h"
#include "match/ai/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/offside.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPowerGaugeByte = 2;
constexpr std::uint8_t kGaugeModeByte = 6;
// Beyond the lines by a yard: the player is off the pitch.
constexpr float kReturnLimitX = kGoalLineX + 256.0f;
constexpr float kReturnLimitZ = kTouchLineZ + 256.0f;
constexpr std::uint8_t kWalkBackState = 253;
constexpr std::uint16_t kWalkBackSub = 30;

void clear_gauge(MatchPlayer* p) { p->state_bytes[kPowerGaugeByte] = 0; }

}  // namespace

void remember_return_state(MatchPlayer* p) {
  switch (p->action_state) {
    case 4: case 5: case 6: case 8:
      p->return_state = p->action_state;
      return;
    case 9: case 10: case 65:
      clear_gauge(p);
      p->return_state = p->action_state;
      return;
    // The sign mirrors x for side 1, so one threshold serves both sides: x 5000 gives 9 for side
    // 0, but counts as -5000 and gives 10 for side 1.
    case 42: {
      clear_gauge(p);
      const float sign = (p->side & 1) == 0 ? 1.0f : -1.0f;
      p->return_state = p->x * sign > 4096.0f ? 9 : 10;
      return;
    }
    case 1: case 2: case 11: case 14: case 27:
      // A state remembered earlier survives these actions; the pending ball action is dropped only
      // when there is none.
      if ((p->return_state & 0xff) != kNoReturnState) return;
      clear_pending_ball_action(p);
      return;
    default:
      clear_gauge(p);
      p->return_state = kNoReturnState;
      clear_pending_ball_action(p);
      return;
  }
}

void clear_pending_ball_action(MatchPlayer* p) {
  clear_gauge(p);
  // In states 11 and 14 the return state is kept even though the gauge is cleared.
  if (p->action_state != 11 && p->action_state != 14) p->return_state = kNoReturnState;
  p->state_bytes[kGaugeModeByte] = 0;
  if (g_ball_play.ball_controller == p->id) {
    g_ball.m.flight_state = kBallAtRest;
    simulate_ball_frames(scaled_frames(24));
    g_ball.retouch_lock = static_cast<std::uint8_t>(scaled_frames(2));
  }
}

void take_ball_possession(MatchPlayer* p) {
  const std::uint8_t s = get_game_state(1);
  if (s == 4 || s == 7 || s == 9) return;
  record_ball_touch(p->id);
  g_ball_play.ball_controller = p->id;
  ball_caught(p);
}

void return_to_pitch_check(MatchPlayer* p) {
  if (std::fabs(p->x) < kReturnLimitX && std::fabs(p->z) < kReturnLimitZ) return;
  if (g_ball_play.ball_owner == p->id) return;
  if ((p->action_state == 1 && p->sub_state == 48) || (p->action_state == kWalkBackState && p->sub_state == kWalkBackSub))
    return;
  // Past the touch line limit he heads straight in at his own x; past the goal line limit alone,
  // toward x 0 at his own z. When both are exceeded, the touch line decides.
  const float tx = std::fabs(p->z) >= kReturnLimitZ ? p->x : 0.0f;
  const float tz = std::fabs(p->z) >= kReturnLimitZ ? 0.0f : p->z;
  // A player already moving within 64 of that heading is left in his current action.
  if (angle_gap(p->move_angle, angle_to_point(p->x, p->z, tx, tz)) > 64) {
    p->action_state = kWalkBackState;
    p->sub_state = kWalkBackSub;
  }
}

void refresh_angles_to_ball() {
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  }
}

void stand_when_motion_done(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && mp->played == 255) set_motion(mp, 0, 0);
}

int trait_bit17(const MatchPlayer* p) {
  return static_cast<int>(squad_ability_bits(squad_player_of(*p), 8, 17, 1));
}

namespace {

constexpr std::uint8_t kPadControlKind = 1;

void send_side_chaser(const MatchPlayer* asker, int side, int mode, int switch_control, int switch_kind, float x,
                      float z) {
  side &= 1;
  // Mode 2 keeps the pair already chosen; other modes pick it afresh from the point before the
  // loop below reads it.
  if (mode != 2) {
    set_pressing_pair_to_point(side, x, z);
    g_active_player_pair[side] = {.active = g_team_positions.pressing_pair[side][0],
                                  .second = g_team_positions.pressing_pair[side][1]};
  }
  // At most one player is sent: the first of the pair who is neither the asker nor engaged. A pad
  // player reached first ends the search, so the second is not tried.
  for (const std::uint8_t id : g_team_positions.pressing_pair[side]) {
    MatchPlayer* q = player_if_any(id);
    if (!q || q == asker || player_is_engaged(q)) continue;
    // No switching assistance is kept for the pads: a pad player chases on
    // his own.
    if (q->control_kind == kPadControlKind) return;
    q->action_state = 27;
    q->sub_state = 0;
    q->loose_ball_word = 255;
    if (switch_control) update_controlled_players(q, switch_kind);
    return;
  }
}

}  // namespace

void assign_chasers_to_point(MatchPlayer* p, int mode, int switch_control, float x, float z) {
  g_ball_play.keeper_ball_flag = 0;
  send_side_chaser(p, p->side, mode, switch_control, 1, x, z);
  // Mode 0 sends a chaser from the asker's own side only.
  if (mode == 0) return;
  const int kind = g_offside_watch.watched_side == kNoWatchedSide ? 5 : 1;
  send_side_chaser(p, p->side ^ 1, mode, switch_control, kind, x, z);
}
