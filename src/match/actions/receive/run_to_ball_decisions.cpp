/*
 * Makes the choices for a player running to meet a moving ball: whether the run goes on, ends in
 * another action or starts again, and which way of running suits the stretch ahead. The run-ending
 * and hop tests return 1 once they have written a new sub-state or action state, so the caller's
 * old step is over, and 0 when they changed nothing. Results carry over between calls in the
 * player's own fields, such as locomotion mode, contest mode, reach height and stick shift.
 * g_ball.sim.x and z act as a shared cursor for the point he runs to, so they must hold this
 * player's point before a helper measures to them.
 */
#include "match/actions/receive/run_to_ball_decisions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/carry/turn_moves.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"
#include "match/motion/head_look.h"

using namespace receiver_local;
using turn_moves::side_of;

namespace {

constexpr std::uint8_t kRunToBallState = 27;
// The run ends this far short of the goal line.
constexpr float kCornerRunEndX = kGoalLineX - 128.0f;
// Within this of either goal the low-ball sprint opens (squared).
constexpr std::uint32_t kNearGoalSq = 21233664u;

// The half-widths of the lane of the goal area and of the penalty area.
constexpr float kGoalLaneHalfWidth = 2344.0f;
constexpr std::uint16_t kHopMotion = 569;
constexpr std::uint16_t kHopSubState = 160;
constexpr float kHopRate = 1.2f;

// Height is negative upwards: a y of -100 passes and -200 does not. The vertical speed is limited
// in both directions, so a ball merely passing through a low height on a steep rise or drop fails.
bool ball_low_and_calm() { return pred_y(0) > -160.0f && std::abs(static_cast<std::int32_t>(ball_vspeed())) < 3760; }

constexpr std::uint8_t kStrideSubState = 18;
// A ball this far beyond a line is going out.
constexpr float kOutMargin = 128.0f;

// He plays the ball where his motion reaches it: reaching for a ball off
// his line or high (96), else meeting it on his run.
int play_within_reach(MatchPlayer* p, std::uint16_t h) {
  // 255 is none of the modes 0 to 4 that choose_locomotion_mode returns, so its tests for a kept
  // mode 1, 3 or 4 cannot match it.
  if (motion_of(p) == 0) locomotion_mode(p) = 255;
  if (gap(h, ball_dir()) > 32 || meet_point_height(p) >= scale_by_ability(p, 576)) {
    // The floor of 64 keeps a ball on the ground from giving no reach height: a meeting height of
    // 20 becomes 64, while 700 stays 700.
    reach_height(p) = std::max(meet_point_height(p), 64);
    p->sub_state = sub_code(RunToBallStep::kWaiting);
    return 1;
  }
  return meet_on_the_run(p);
}

constexpr std::uint32_t kFastPadShift = 0x200;
// Shift components below this fade to nothing once the stick is let go.
constexpr std::int32_t kLeastPadShift = 65;

// Integer division cuts toward zero, so shifts of either sign shrink alike: 100 goes to 90, then
// 81, and -100 to -90.
std::int16_t fade(std::int32_t v) { return static_cast<std::int16_t>(v * 9 / 10); }

}  // namespace

// Holds him to the direction he already moves in and hands over to the after-step. The result is 1
// on every path, so callers can return it directly as their own "run ended".
int meet_on_the_run(MatchPlayer* p) {
  approach_lane(p) = 0;
  p->wanted_angle = p->move_angle;
  // The sign turns x so that it grows toward the goal he attacks; the team's out-of-possession
  // mark is cleared only when he is more than 4096 into that half.
  if (side_sign_of(p) * p->x > 4096.0f) g_ball_play.out_of_possession[p->team & 1] = 0;
  p->sub_state = sub_code(RunToBallStep::kAfter);
  return 1;
}

// Lets a controller's player drag the meeting point with the stick. The smoothed shift lives in
// his fields and is added to the cursor in place, so the cursor must be freshly written before
// each call; a second call on the same point would shift it twice.
void apply_pad_point_shift(MatchPlayer* p) {
  if (p->control_kind != 0) return;
  std::int16_t& sx = pad_shift_x(p);
  std::int16_t& sz = pad_shift_z(p);
  if (!pad_direction_held(p)) {
    // With the stick released the stored shift dies away and the cursor is left alone. A component
    // of 70 fades to 63, falls below the limit on the next call and becomes 0 instead of
    // lingering.
    if (std::abs(sx) < kLeastPadShift) sx = 0;
    if (std::abs(sz) < kLeastPadShift) sz = 0;
    sx = fade(sx);
    sz = fade(sz);
    return;
  }
  std::uint16_t d = pad_direction(p);
  // Directions close to the ball's line snap onto it, so a slightly crooked stick moves the point
  // straight along the path: a gap of 8 or less takes the ball's direction, one above 111 its
  // exact opposite.
  if (gap(d, ball_dir()) <= 8) d = ball_dir();
  else if (gap(d, ball_dir()) > 111) d = static_cast<std::uint16_t>(ball_dir() + 0x8000);
  std::int32_t step_x, step_z;
  if ((p->command_bits & kFastPadShift) == 0) {
    // The gentle shift fades here and again in the blend below, so it stays small: a pull of 64
    // along one axis gives 6, 10, 14 and settles at 28. The fast pull of 512 starts at 51 and
    // climbs to about 500.
    sx = fade(sx);
    sz = fade(sz);
    const auto along = static_cast<std::uint16_t>(turn_angle_toward(d, (ball_dir() + 0x8000u) & 0xffffu, 0x4000));
    step_x = -dir_step_x(along, 64);
    step_z = -dir_step_z(along, 64);
  } else {
    step_x = dir_step_x(d, 512);
    step_z = dir_step_z(d, 512);
  }
  sx = static_cast<std::int16_t>((9 * sx + step_x) / 10);
  sz = static_cast<std::int16_t>((9 * sz + step_z) / 10);
  g_ball.sim.x += static_cast<float>(sx);
  g_ball.sim.z += static_cast<float>(sz);
}

// Keeps a player with no controller moving across the ball's line until the ball is taken or
// changes state. Each early return hands over to another action; otherwise he is steered or
// carried for this call, and the last block decides whether he leaves afterwards.
void state_27_settle_step(MatchPlayer* p, std::uint16_t ba) {
  p->collision_class = 3;
  // 1.
  if (p->control_kind == 0) {
    move_toward_target_point(p);
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  // 2.
  const MatchPlayer* holder = player_if_any(g_ball_play.ball_owner);
  // He stays only if he is inside the lines, his ball angle is more than 48 off the ball's
  // direction, and the ball is within 1024, held by somebody, or moving more than 80 off the angle
  // passed in.
  const bool inside = std::fabs(p->z) < kTouchLineZ && std::fabs(p->x) < kGoalLineX;
  if (!inside || !(p->ball_dist_sq < 1024u * 1024u || holder || gap(ball_dir(), ba) > 80) ||
      gap(p->ball_angle, ball_dir()) <= 48) {
    // 3.
    move_toward_target_point(p);
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  const float f4 = static_cast<float>(st(4));
  // The sight line starts where his velocity takes him in st(4) frames, not where he stands, so a
  // fast runner's turn does not lag behind his own movement.
  const std::uint16_t a = angle_to_point(p->x + f4 * p->vx, p->z + f4 * p->vz, pred_x(0), pred_z(0));
  std::uint16_t r = ball_dir();
  // Stays 0 when somebody holds the ball, so the two tests on it further down can fire only for a
  // free ball.
  std::int32_t lateral = 0;
  if (!holder) {
    const auto dist = static_cast<std::int32_t>(std::sqrt(static_cast<double>(p->ball_dist_sq)));
    lateral = std::abs(dir_step_z(angle_distance(a, (ball_dir() + 0x8000u) & 0xffffu), dist));
  } else if (holder == p) {
    move_toward_target_point(p);
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  } else {
    // With another player on the ball, that player's wanted direction replaces the ball's as the
    // line to move across.
    r = holder->wanted_angle;
    p->wait_timer = 0;
  }
  std::uint16_t n;
  if (dist_sq_int(p->x, p->z, pred_x(st(24)), pred_z(st(24))) <= 512u * 512u || p->speed <= 3072 ||
      gap(a, r) <= 123) {
    // Both candidates lie a quarter turn from r. When he is close to the coming ball, slow, or
    // almost opposite r, the side follows from where his sight line lies.
    n = static_cast<std::uint16_t>(side_of(a, r) ? r - 0x4000 : r + 0x4000);
  } else {
    n = static_cast<std::uint16_t>(r + 0x4000);
    // A player at speed keeps to the side he is already running toward: if the first candidate is
    // more than 63 from his move angle, the other quarter turn is taken, which avoids a sharp
    // reversal.
    if (gap(p->move_angle, n) > 63) n = static_cast<std::uint16_t>(r - 0x4000);
  }
  if (std::fabs(p->x) > kGoalLineX - 128.0f || lateral > 640 || (p->speed <= 1024 && lateral > 384)) {
    const std::uint16_t to_target = angle_to_point(p->x, p->z, p->target_x, p->target_z);
    if (ball_free_frames() >= static_cast<float>(st(8)) &&
        dist_sq_int(p->x, p->z, p->target_x, p->target_z) > 1024u * 1024u && gap(to_target, a) > 64) {
      // His old target is over 1024 away and well off his line to the ball, so it is replaced by a
      // point st(16) frames ahead on his present course before the move-to-target action takes
      // over.
      const float f16 = static_cast<float>(st(16));
      p->target_x = p->x + f16 * p->vx;
      p->target_z = p->z + f16 * p->vz;
      const std::uint16_t to_new = angle_to_point(p->x, p->z, p->target_x, p->target_z);
      steer_player_motion(p, to_new, to_new, pace_limit(p, 6400), 1024);
      enter_state(p, kActMoveToTarget, kSubEntry);
      return;
    }
    carry_ball_step(p, 0);
  } else {
    steer_player_motion(p, n, a, pace_limit(p, 6400), 1024);
  }
  if (holder) {
    // He leaves once the holder stands, runs with the ball, or is receiving a pass with less than
    // st(32) frames of flight left.
    if (holder->action_state == kActStand || holder->action_state == kActRunWithBall || holder->action_state == kActRunAtSpeed ||
        (holder->action_state == kActReceivePass && ball_flight_frames_left() < st(32)))
      enter_state(p, kActMoveToTarget, kSubEntry);
  } else if (!(ball_state() >= 1 && ball_state() <= 4) && ball_state() != 8) {
    enter_state(p, kActMoveToTarget, kSubEntry);
  }
}

// Runs the numbered tests in order, and the first that fits ends or restarts the run, so their
// order is their priority. a is his run direction, h his look, r the run speed, d the distance to
// the cursor, and bds the squared distance to the ball.
int state_27_run_exit_check(MatchPlayer* p, std::uint16_t a, std::uint16_t h, std::int32_t r, std::int32_t d,
                            std::uint32_t bds) {
  const auto cap = [p](std::int32_t n) { return pace_limit(p, n); };
  // 1. A ball an opponent played out of the pitch is let go.
  const MatchPlayer* toucher = player_if_any(newest_toucher());
  const int f16 = st(16);
  // 589824 is 768 squared. He must also be nearer to the ball than the opponent who touched it
  // last, and the ball must be more than 128 beyond a line in st(16) frames.
  if (bds < 589824u &&
      (std::fabs(pred_x(f16)) > kGoalLineX + kOutMargin || std::fabs(pred_z(f16)) > kTouchLineZ + kOutMargin) &&
      toucher && (toucher->side & 1) != (p->side & 1) && bds < toucher->ball_dist_sq) {
    p->chase_timer = static_cast<std::uint8_t>(st(18));
    enter_state(p, kActEaseOff, kSubEntry);
    return 1;
  }
  // 2. A controller's player faster than the ball takes it in his stride.
  const MatchPlayer* opp = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
  if (p->control_kind == 0 && ball_free_frames() >= static_cast<float>(st(24)) &&
      (!opp || (bds < opp->ball_dist_sq && p->dist_sq[player_slot(opp->id)] >= 512u * 512u)) &&
      gap(h, ball_dir()) <= 32 && gap(p->facing, h) <= 32 && p->speed > ball_speed()) {
    const auto dist = static_cast<std::int32_t>(std::sqrt(static_cast<double>(bds)));
    // The allowed distance grows with his speed advantage, which the test above keeps positive:
    // 6400 against a ball at 3200 gives 100 + 320 = 420. The ball must be under 256 high now and
    // at both later samples.
    if (dist < (p->speed - ball_speed()) / 32 + 320 && pred_y(0) > -256.0f && pred_y(st(10)) > -256.0f &&
        pred_y(st(20)) > -256.0f) {
      // A stored return state takes precedence over the stride into running with the ball.
      if (p->return_state != kNoActionState) enter_return_state(p);
      else enter_state(p, kActRunWithBall, kStrideSubState);
      return 1;
    }
  }
  // 3. Within his motion's reach, or play stopped at his goal line.
  if ((d < 384 && ball_within_motion_reach(p, d, p->speed / 64 + 128)) ||
      (get_game_state(1) != kSituationOpenPlay && std::fabs(p->x) >= kGoalLineX + 32.0f))
    return play_within_reach(p, h);
  // 4. Running on with a low ball in play.
  if (p->speed > cap(4352) && gap(a, p->move_angle) <= 32 && ball_state() == 1 && ball_low_and_calm()) {
    p->sub_state = sub_code(RunToBallStep::kFirstApproach);
    return 1;
  }
  // 5. Running through the ball.
  if (r < cap(6400) && can_run_through_ball(p, h)) return meet_on_the_run(p);
  // 6. A high ball far from both goals: the run restarts beside it.
  if (p->sub_state != sub_code(RunToBallStep::kMainRunRetimed) && meeting_frames(p) >= st(32)) {
    const float s = side_sign_of(p);
    // The own goal is measured from the kept meeting point but the attacked goal from the player
    // himself; both must be far away for the restart.
    const std::uint32_t own_goal_sq = dist_sq_int(static_cast<float>(meet_x(p)), static_cast<float>(meet_z(p)),
                                                  -s * kGoalLineX, 0.0f);
    const std::uint32_t attacked_sq = dist_sq_int(p->x, p->z, s * kGoalLineX, 0.0f);
    // Any one of three things makes the ball contested: the team's out-of-possession mark is 0,
    // the opposing active player is within 384, or this player meets the ball in fewer frames than
    // the opponent.
    const bool contested = g_ball_play.out_of_possession[p->team & 1] == 0 ||
                           (opp && p->dist_sq[player_slot(opp->id)] < 384u * 384u) ||
                           meeting_frames(p) < opponent_meeting_frame(p);
    if (own_goal_sq > 4608u * 4608u && contested &&
        (ball_speed() < 6144 || ball_free_frames() >= static_cast<float>(fr(40))) && attacked_sq >= 5120u * 5120u &&
        r > cap(6912) && (std::abs(static_cast<std::int32_t>(ball_vspeed())) > 6016 || pred_y(0) < -384.0f) &&
        (ball_speed() < 4096 || gap(a, ball_dir()) <= 32) && gap(a, p->facing) <= 48 && p->speed >= cap(4352)) {
      // The entry step reads which sub-state to begin in from this field; 32 is the first of the
      // run beside the ball.
      run_to_ball_entry(p) = 32;
      p->sub_state = kSubEntry;
      return 1;
    }
  }
  // 7. Arriving on a slow ball he faces.
  if (r < cap(6400)) {
    // A low, calm ball leaves here with 0, so the meeting below is for slow balls that are higher
    // or still moving up or down.
    if (ball_low_and_calm()) return 0;
    if ((d < 512 || bds < 74000u) && gap(p->facing, a) <= 16 && gap(p->facing, h) <= 16 && ball_speed() < 4096 &&
        gap(a, ball_dir()) <= 16 && ball_speed() < cap(6400))
      return meet_on_the_run(p);
  }
  return 0;
}

// Runs him toward a corner at the attacked end: the cursor is put there before approach_ball_step,
// which is given no point of its own. His target is reset to his own position on each call, so the
// move-to-target action begins with him already on it.
void player_state_29_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  p->collision_class = 2;
  const float s = side_sign_of(p);
  g_ball.sim.x = s * kGoalLineX;
  // Picks the corner on his side of the aim point: with z at or below the aim point's, the
  // negative touch line.
  g_ball.sim.z = p->z <= static_cast<float>(g_pass_aim_point.aim_point_z) ? -kTouchLineZ : kTouchLineZ;
  approach_ball_step(p, p->top_speed, 0, 0);
  p->target_x = p->x;
  p->target_z = p->z;
  if (ball_not_free_for(p) || s * p->x >= kCornerRunEndX) enter_state(p, kActMoveToTarget, kSubEntry);
}

// Works down the numbered rules and returns the first mode that fits, from 0 to 4. v is the run
// speed, d the distance to the cursor and f the frames to the meeting.
int choose_locomotion_mode(MatchPlayer* p, std::int32_t d, std::int32_t v, std::uint16_t h, std::uint16_t a,
                           std::int32_t f, int computer_like) {
  const std::uint32_t gb = gap(h, a);
  const std::uint32_t gf = gap(a, p->facing);
  // The mode in use feeds back into the choice, so he does not flicker between two ways of
  // running: at v 3300 a player in mode 4 stays there, while one in another mode goes on to the
  // later rules.
  const std::int32_t m = locomotion_mode(p);
  const auto cap = [p](std::int32_t n) { return pace_limit(p, n); };
  // 1, 2.
  if (v < 3072 || (m == 4 && v < 3584)) return 4;
  if (ball_free_frames() <= static_cast<float>(st(32)) && g_ball_play.ball_controller == 0 &&
      gap(p->ball_angle, ball_dir()) > 103 && ball_speed() > 12288 && p->ball_dist_sq < 1048576)
    return 4;
  // 3.
  if (newest_toucher() == p->id) return 0;
  // 4.
  if (gf > 39 && v < cap(5888) && (d < 1024 || (p->speed <= 1024 && d < 1280))) {
    // Here he is slow and turned away from his run. At d 200 with gb 100, mode 3 is kept and the
    // others become 4; beyond 256, mode 3 is taken unless mode 4 still holds within 768.
    if (d < 768 && m == 4) return 4;
    if (d < 256 && gb < 96) return 4;
    if (d > 256) return 3;
    return m == 3 ? 3 : 4;
  }
  // 5.
  const std::uint32_t s0 = dist_sq_int(p->x, p->z, pred_x(0), pred_z(0));
  if (d < 512 && v <= cap(6144) && (ball_speed() < 8192 || gb <= 32)) return 3;
  if (p->speed <= cap(7424) && (d <= 384 || v <= cap(5888)) && d <= 640) {
    if (gb < 113 || m != 3) return 4;
    return s0 < 262144 ? 4 : 3;
  }
  // 6.
  if ((d <= 768 && gap(a, ball_dir()) > 95) || d <= 256 || computer_like != 1 || (m != 0 && d <= 512)) {
    // Mode 2 needs the ball low and slow and both body and movement within 48 of the run; this
    // path also doubles the approach timer, which the next return of 2 leaves alone.
    if (ball_speed() < 10240 && pred_y(0) > -72.0f && std::abs(static_cast<std::int32_t>(ball_vspeed())) < 3008 &&
        gap(p->move_angle, a) <= 48 && gap(p->facing, a) <= 48) {
      approach_timer(p) = static_cast<std::uint8_t>(approach_timer(p) * 2);
      return 2;
    }
    if (v > cap(6912) && ball_low_and_calm() && gap(p->move_angle, a) <= 32 && gap(p->facing, a) <= 32) return 2;
    if (v > cap(6400) && d > 512) return 3;
    if (gb > 27) {
      if (gap(h, ball_dir()) > 79) return gb > 96 ? 3 : 4;
      if (p->speed > cap(6400) && gap(p->move_angle, ball_dir()) > 31 && d < p->speed / 32 + 320) return 4;
    }
    if (m == 4 || m == 3) return 3;
    if (d < 768 && gb > 112) return 3;
    if (v > cap(4096)) return 3;
    return d <= 768 ? 1 : 3;
  }
  // 7.
  if (v < cap(6400) && d < static_cast<std::int32_t>(4 * gf) + 1536) {
    if ((m == 3 || m == 4) && d < 1152 && gb > 96) return 3;
    if ((v < cap(4096) && d < 768 && gb > 112) || (m == 1 && v < cap(5376) && d < 768)) return 1;
    // For a player in mode 3 the distance counts as 896, below the 1024 limit in the return. At d
    // 1500, v under cap(5376) and gb 120 he therefore stays in 3, where one in mode 2 gets 2.
    std::int32_t dd = d;
    if (m == 3 && d < 2048) dd = 896;
    else if (d < 512) return 3;
    if (ball_free_frames() > static_cast<float>(st(16))) return (v >= cap(5376) || gb < 113 || dd >= 1024) ? 2 : 3;
  }
  // 8, 9.
  if (d < 100 && gb > 39) return 4;
  const bool low_ahead = pred_y(st(4)) > -static_cast<float>(scale_by_ability(p, 432));
  const bool near_goal = p->own_goal_dist_sq < kNearGoalSq || p->goal_dist_sq < kNearGoalSq;
  if ((low_ahead || near_goal) && (pred_y(0) > -768.0f || pred_y(st(16)) > -768.0f) && d < 1024 &&
      dist_sq_int(p->x, p->z, pred_x(st(16)), pred_z(st(16))) < 4194304 && gb > 95)
    return 3;
  // 10.
  if (v < cap(5888)) {
    // The limits widen with the turn still to make: gf 40 gives 6 * 40 + 896 = 1136 here, and gb
    // 50 gives 4 * 50 + 576 = 776 on the next line.
    if ((d < static_cast<std::int32_t>(6 * gf) + 896 || (d < 1280 && s0 < 2621440)) && gb > 39) return 3;
    if (gb > 23 && d < static_cast<std::int32_t>(4 * gb) + 576) return 3;
  }
  // 11.
  const std::uint32_t g3 = gap(h, ball_dir());
  if (g3 < 32 || d >= 1024 || (d >= 640 && v >= cap(5888))) {
    if (gf > 95 && (d < 576 || (d < 896 && v <= cap(6656)))) return 3;
    if (gb > 47 && d < 1024 && !player_at_top_speed(p)) return 2;
    if (gap(a, h) > 95 && d <= 1024) return 2;
    return 0;
  }
  // 12.
  if (d < 640 && p->speed > cap(6400) && gb >= 41 && gb <= 95) return 4;
  if (v < 8704 && f <= st(24)) return 3;
  return 2;
}

// Mode 1 is entered inside the narrow goal lane but kept across the wider penalty-area lane, so a
// player near the edge does not switch back and forth. Leaving it also takes an opponent within
// 2048. Depth uses absolute x, so both ends count.
void update_approach_zone(MatchPlayer* p) {
  if (g_match_frame.frame_counter % 16 == 0) return;
  std::uint8_t& mode = contest_mode(p);
  const bool deep = ball_state() == 3 || std::fabs(pred_x(st(10))) > kBoxLineX || std::fabs(p->x) > kDepthBand3X;
  const float width = mode == 1 ? kBoxHalfWidth : kGoalLaneHalfWidth;
  const bool in_lane = deep && std::fabs(p->z) < width;
  if (mode == 1) {
    if (!in_lane && dist_sq_to_opposing_active(p) < 2048u * 2048u) mode = 2;
  } else if (in_lane &&
             (ball_free_frames() <= static_cast<float>(fps()) || gap(p->move_angle, ball_dir()) > 48)) {
    mode = 1;
  }
}

// Returns 0 only for a cursor point inside the pitch, within 384 of him, with a ball slower than
// 6144 and no opponent near. The opponent limit adds squares: at 512 from the cursor, an opponent
// within about 724 counts as a threat.
int opponent_threat_check(MatchPlayer* p) {
  const std::uint32_t dc = dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  if (dist_sq_to_opposing_active(p) < dc + 262144u) return 1;
  if (std::fabs(g_ball.sim.x) > kGoalLineX || std::fabs(g_ball.sim.z) > kTouchLineZ) return 1;
  if (ball_speed() < 6144 && dc < 147456u) return 0;
  return 1;
}

// Fits a ball coming up from behind: it lies more than 95 off his movement, travels within 16 of
// his direction at least as fast as he does, and will be low and within 176 of his present spot in
// st(12) frames.
int try_hop_alongside_ball(MatchPlayer* p, std::uint16_t ba) {
  const int k = st(12);
  if (gap(p->facing, p->move_angle) > 15 || p->speed > ball_speed() || ball_speed() < 4096 ||
      gap(ba, p->move_angle) <= 95 || dist_sq_int(p->x, p->z, pred_x(k), pred_z(k)) > 176u * 176u ||
      !(pred_y(k) > -static_cast<float>(scale_by_ability(p, 448))) || gap(p->move_angle, ball_dir()) > 16)
    return 0;
  MotionPlayer* mp = motion_player_of(*p);
  start_motion(p, kHopMotion, 0);
  reblend(p, 4);
  if (mp) {
    mp->rate *= kHopRate;
    // The subtraction wraps at 16 bits, so the side comes out right across zero: ball direction
    // 0x1000 and ball angle 0xF000 differ by 0x2000, giving 1.
    mp->mirror = static_cast<std::uint16_t>(ball_dir() - ba) <= 0x8000 ? 1 : 0;
  }
  p->speed = p->speed * 95 / 100;
  p->move_speed = p->speed;
  // The current sub-state must be saved before the hop's number overwrites it below.
  p->work_byte_d = static_cast<std::uint8_t>(p->sub_state);  // entry_sub_state
  p->collision_class = 3;
  p->sub_state = kHopSubState;
  return 1;
}

namespace {
constexpr std::uint32_t kAlternativeCommand = 0x200;
constexpr std::uint16_t kCloseSubState = 98;
constexpr std::uint16_t kShootingWaitSubState = 33;
constexpr std::uint32_t kNearAttackedGoalSq = 4352u * 4352u;

// Only x is compared with the marker, so a landing point must be set or cleared through x.
bool landing_point_exists() { return g_ball_play.landing_point_x != kNoPoint; }
// The last touches close to the ball: his view is dropped so that the
// close sub-state searches afresh.
void go_close(MatchPlayer* p) {
  clear_player_ball_view(p);
  enter_state(p, kRunToBallState, kCloseSubState);
}
}  // namespace

// Acts on a player at moderate speed with the ball coming at him: it raises his reach, restarts
// the run in the close sub-state, or sets contest mode 2. d is the distance to the cursor.
void adjust_reach_height(MatchPlayer* p, std::uint16_t h, std::int32_t d) {
  // The ball comes at him: a ball at rest keeps the direction of its last
  // run, which says nothing of where it goes.
  if (!(p->speed < pace_limit(p, 7424) && p->speed <= pace_limit(p, 6400)) || ball_state() == 6 ||
      ball_speed() <= 0 || gap(p->facing, h) > 63 || gap(h, ball_dir()) < 104)
    return;
  const std::uint32_t db = dist_sq_int(p->x, p->z, pred_x(0), pred_z(0));
  // 1. A computer player (one no controller drives decides as one): only
  // with the opposing active player close.
  if (p->control_kind != 0 || !is_pad_controlled(p)) {
    const std::uint32_t o = dist_sq_to_opposing_active(p);
    // Nothing changes while the opponent is both 512 away and clearly farther than the ball. With
    // the ball 300 away the limit is 90000 + 262144 = 352144, so an opponent at 600 is ignored and
    // one at 550 is not.
    if (o >= 262144u && o >= db + 262144u) return;
    if (landing_point_exists()) reach_height(p) = std::max(reach_height(p), scale_by_ability(p, 384));
    else go_close(p);
    return;
  }
  // 2. A pad player.
  const bool pad = pad_direction_held(p);
  if (p->goal_dist_sq < kNearAttackedGoalSq && (p->command_bits & kAlternativeCommand) != 0) {
    // dc is measured to the cursor and db to the ball itself: the point must be within 512 of him
    // while the ball is still more than 768 away.
    const std::uint32_t dc = dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
    if (side_sign_of(p) * p->x > kBoxLineX && std::fabs(p->z) < kBoxHalfWidth && pad &&
        ball_high_or_fast_vertical(p) && ball_free_frames() >= static_cast<float>(st(32)) && dc <= 262144u &&
        db > 768u * 768u && db >= dc) {
      p->target_x = static_cast<float>(static_cast<std::int32_t>(p->x));
      p->target_z = static_cast<float>(static_cast<std::int32_t>(p->z));
      p->wait_timer = 0;
      meeting_frames(p) = 0;
      p->action_param_c = 0;
      enter_state(p, kActRunWithBall, kShootingWaitSubState);
    }
  }
  if (!landing_point_exists() && ball_speed() < 4096) {
    go_close(p);
    return;
  }
  // From here on the stick must be held within 47 of the reverse of the ball's direction, that is,
  // against its travel.
  if (p->wait_timer != 0 || !pad || gap(pad_direction(p), static_cast<std::uint16_t>(ball_dir() + 0x8000)) > 47) return;
  // A player already at pace goes on only if the ball's path points almost straight at him, with a
  // gap above 119.
  if (p->speed >= pace_limit(p, 5376) && gap(p->ball_angle, ball_dir()) <= 119) return;
  if (landing_point_exists() || (d >= 512 && ball_speed() >= 8192 && p->sub_state != sub_code(RunToBallStep::kWaiting) && p->sub_state != sub_code(RunToBallStep::kLastSteps))) {
    contest_mode(p) = 2;
    return;
  }
  go_close(p);
  // If the ball lies 40 or more off his movement, the close approach starts in mode 4, with the
  // approach timer set to st(8).
  if (gap(p->move_angle, p->ball_angle) >= 40) {
    locomotion_mode(p) = 4;
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
  }
}
