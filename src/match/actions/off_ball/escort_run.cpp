// Action state 69: the escort run. The second player of a side's active pair
// runs with the first one (T, his `receiver`), keeping a point beside T or
// beside the ball's meeting point, and falls back to the support walk (state
// 7) when the escort no longer makes sense. Every frame:
//   1. the escort point by the escort mode, kept inside the pitch and at
//      least 1280 from its reference;
//   2. back to state 7 when the ball is the opponents' in someone's
//      possession or T has left his side's active pair;
//   3. the sub-state: 0 entry (patience of one second, then the run at
//      once), 1 the run (a turn on the spot when the point lies behind a
//      fast runner or within reach), 2 the turn on the spot;
//   4. the exits: the ball's player (state 1) when he becomes active or
//      controlled, easing off (24) when both run fast side by side, the ball
//      (1) once T has struck a first-time kick, and the patience of step 11
//      of the escort (state 7 when it runs out).
#include "match/actions/off_ball/escort_run.h"

#include <algorithm>
#include <cmath>

#include "match/actions/kick/kick_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"

using namespace action_local;

namespace {

using namespace escort_fields;

constexpr std::int32_t kStaminaCost = -200;
// The escort point keeps at least this far from its reference.
constexpr float kLeastReach = 1280.0f;
// Beside T: the player's own heading is turned toward the kept angle by at
// most this much while he runs fast.
constexpr std::uint32_t kHeadingTurn = 8192;
constexpr std::int16_t kSteeredRun = 4, kLocomotionRun = 2;
constexpr std::uint32_t kNearSq = 1024u * 1024u;
constexpr std::uint32_t kRunTurnSq = 1536u * 1536u;
constexpr float kCrowdBox = 1024.0f;


bool in_pair_of(const MatchPlayer& t, int side) {
  const ActivePlayerPair& pair = g_active_player_pair[side & 1];
  return pair.active == t.id || pair.second == t.id;
}

void fall_back(MatchPlayer* p) {
  enter_state(p, kActMoveToTarget, kSubEntry);
  p->mark_step = 0;
}

// The point d from (x, z) along direction a.
void point_along(float x, float z, std::uint16_t a, std::int32_t d, float* ox, float* oz) {
  *ox = x + static_cast<float>(dir_step_x(a, d));
  *oz = z + static_cast<float>(dir_step_z(a, d));
}

std::int32_t reach_from(const MatchPlayer* p, float x, float z) {
  const std::int32_t r = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_int(p->x, p->z, x, z))));
  return std::max(r, static_cast<std::int32_t>(kLeastReach));
}

// Step 2: the escort point; false when the mode-0 point lies within 1024 of
// the ball (the patience exits of step 11 then stay off).
bool escort_point(MatchPlayer* p, MatchPlayer& t, float* X, float* Z) {
  const std::uint8_t mode = escort_mode(p);
  if (mode == 1 || mode == 3 || mode == 4) {
    if (load_player_ball_view(&t, p)) {
      escort_point_x(p) = static_cast<std::int32_t>(std::trunc(g_ball.sim.x));
      escort_point_z(p) = static_cast<std::int32_t>(std::trunc(g_ball.sim.z));
    }
    const float px = static_cast<float>(escort_point_x(p)), pz = static_cast<float>(escort_point_z(p));
    std::uint16_t a = static_cast<std::uint16_t>(angle_to_point(p->x, p->z, px, pz) + 0x8000);
    if (mode == 3) a = static_cast<std::uint16_t>(t.move_angle - 0x4000);
    if (mode == 4) a = static_cast<std::uint16_t>(t.move_angle + 0x4000);
    point_along(px, pz, a, reach_from(p, px, pz), X, Z);
    if (g_ball_play.ball_owner != 0) escort_mode(p) = 0;
    return true;
  }
  if (mode == 2) {
    std::uint16_t a = meeting_fields::play_angle(p);
    if (p->speed > 4096 && gap(t.bearings[player_slot(p->id)], ai_player_heading(p)) < 32)
      a = meeting_fields::toward(meeting_fields::play_angle(p), p->move_angle, kHeadingTurn);
    point_along(t.x, t.z, a, reach_from(p, t.x, t.z), X, Z);
    return true;
  }
  mark_target_position(p, p->receiver);
  *X = p->target_x;
  *Z = p->target_z;
  return p->ball_dist >= 1024u;
}

// Sub-state 1: the run to the escort point.
void run_step(MatchPlayer* p, std::uint16_t bt, std::int32_t d) {
  if (p->speed > pace_limit(p, 5376) && gap(p->move_angle, bt) >= 80) {
    carry_ball_step(p, 0);
    p->sub_state = sub_code(EscortRunStep::kHoldBeside);
    return;
  }
  if (ball_within_motion_reach(p, d, 80)) {
    carry_ball_step(p, 0);
    if (motion_interruptible(p)) {
      turn_on_spot(p, p->ball_angle, 1);
      p->sub_state = sub_code(EscortRunStep::kHoldBeside);
    }
    return;
  }
  locomotion_mode(p) = kSteeredRun;
  std::uint16_t f = p->ball_angle;
  if (p->speed >= 4352 && gap(p->move_angle, p->facing) < 32) {
    f = meeting_fields::toward(p->ball_angle, p->move_angle, kHeadingTurn);
    locomotion_mode(p) = kLocomotionRun;
  }
  if (p->ball_dist_sq < kRunTurnSq && p->role != 0) {
    bt = meeting_fields::toward(bt, p->move_angle, kHeadingTurn);
    if (gap(bt, f) <= 64) {
      f = bt;
      locomotion_mode(p) = kLocomotionRun;
    }
  }
  const std::int32_t v = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor());
  if (locomotion_mode(p) == kSteeredRun) steer_player_motion(p, bt, f, v, d);
  else update_locomotion(p, bt, f, v, d);
}

}  // namespace

void player_state_69_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, kStaminaCost);
  MatchPlayer& t = player_by_id(p->receiver);  // 255 reads slot 1
  float X = 0.0f, Z = 0.0f;
  const bool ok = escort_point(p, t, &X, &Z);
  X = std::clamp(X, -kGoalLineX, kGoalLineX);
  Z = std::clamp(Z, -kTouchLineZ, kTouchLineZ);
  p->target_x = X;
  p->target_z = Z;
  const std::uint16_t bt = angle_to_point(p->x, p->z, X, Z);

  if ((g_ball_play.ball_owner != 0 && meeting_fields::ball_from_opponents(p)) || !in_pair_of(t, p->side)) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  std::int32_t d = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_int(p->x, p->z, X, Z))));
  if (d > 256 && count_outfield_near_point(p->side, kCrowdBox, p->x, p->z) >= 2) d += 256;

  switch (p->sub_state) {
    case 1:
      run_step(p, bt, d);
      break;
    case 2:
      carry_ball_step(p, 0);
      if (motion_interruptible(p)) {
        turn_on_spot(p, p->ball_angle, 1);
        if (d > 384) p->sub_state = sub_code(EscortRunStep::kRun);
      }
      break;
    default:
      p->wait_timer = static_cast<std::uint8_t>(std::min(fps(), 255));
      p->chase_timer = 0;
      p->sub_state = sub_code(EscortRunStep::kRun);
      run_step(p, bt, d);
      break;
  }

  if (is_active_or_controlled(p)) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (!ball_in_play() || newest_toucher() == p->id) p->wait_timer = 0;
  if (p->speed > pace_limit(p, 6400) && gap(p->facing, p->move_angle) <= 32 && gap(p->facing, t.facing) <= 32 &&
      gap(p->move_angle, t.move_angle) <= 32) {
    enter_state(p, kActEaseOff, kSubEntry);
    return;
  }
  if (t.action_state == kActFirstTimeKick && t.sub_state > sub_code(FirstTimeKickStep::kRunToBall) &&
      motion_frame_of(&t) > static_cast<float>(key_frame_of(motion_of(&t)))) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  if (!ok) return;
  const bool with_t = (ball_in_play() && g_active_player_pair[t.side & 1].active == t.id &&
                       g_ball_play.ball_owner == 0 && ball_free_frames() > 2.0f) ||
                      t.action_state == escorted_state(p);
  const std::uint32_t t_sq = p->dist_sq[player_slot(t.id)];
  if (!with_t) {
    if (p->wait_timer <= st(16)) fall_back(p);
    return;
  }
  if (t_sq > kNearSq && gap(static_cast<std::uint16_t>(p->ball_angle + 0x8000), g_ball.m.direction) > 48) {
    if (p->wait_timer == 0) fall_back(p);
    return;
  }
  if ((in_pair_of(t, 0) || in_pair_of(t, 1)) && g_ball_play.ball_owner == 0) {
    if (t_sq < kNearSq) p->wait_timer = static_cast<std::uint8_t>(fps() / 4);
    else if (p->wait_timer < 255) p->wait_timer += 1;
  }
}
