/*
 * Decides whether a running player can take a moving ball in his stride, and starts the motion
 * that does so. Each starter predicts the ball some frames ahead, picks a motion and a touch
 * direction, and then turns the touch down if height, speed, angles or other players do not suit.
 * A successful starter sets the motion, remembers the state to return to, enters the ball-meeting
 * state and returns true; a refusal returns false so the caller can try something else. Heights
 * grow more negative upward, so a smaller value means a higher ball.
 */
#include "match/actions/carry/running_touches.h"

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/receive/touch_services.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;


namespace {
constexpr std::uint16_t kTurnTouchMotion = 802;
constexpr int kTurnTouchStartFrame = 2;
constexpr std::uint32_t kSecondManRequest = 0x200;
constexpr float kSideTouchLineX = 13593.0f;

using match_shorthands::side_of;
// Only the low byte counts, and 255 there means that no state is waiting to be returned to.
bool has_return_state(const MatchPlayer* p) { return (p->return_state & 0xff) != 255; }
float pred_speed(int k) { return static_cast<float>(g_ball.prediction.speed[prediction_frame(k)]); }
// True when h lies above the scaled limit, that is, when its value is more negative.
bool ball_higher(const MatchPlayer* p, std::int32_t v, float h) { return static_cast<float>(scale_by_ability(p, v)) > h; }

// Starts a running touch: the common end of the starters entering state 14.
void start_touch(MatchPlayer* p, std::uint16_t m, int s, int d, int K, std::uint16_t facing) {
  start_meeting_motion_at(p, m, s, d, K);
  p->wanted_angle = facing;
  // Spreads the turn over the K frames before contact, so K must be the count the motion was
  // started with.
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, facing, K));
}

// The height adjustment of step 3: the 823 family picked by height; false
// when the touch is refused.
bool adjust_to_823(MatchPlayer* p, std::uint16_t& M, std::uint16_t& Pa, int K) {
  const float hb = pred_y(K);
  // M is written even when the touch is refused, and Pa may be too. Callers must give up on false
  // and not use them further.
  M = height_pick_823(p, K);
  if (M == 824 && contact_height(p, 824) - 32.0f > hb) return false;
  Pa = toward(Pa, p->facing, 0x1000);
  if (g_ball.m.speed > p->top_speed &&
      (gap(g_ball.m.direction, Pa) <= 32 || g_ball.m.vertical_speed < -3008.0f))
    return false;
  return true;
}
}  // namespace

bool start_running_touch(MatchPlayer* p, std::uint16_t family) {
  const float rate = player_motion_rate(p);
  // Contact falls on motion frame 10, and K is the number of game frames needed to get there at
  // his motion rate. The predictions, reach and turn below all use this K.
  const int K = frames_to_cover(10.0f, rate);
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  const float vz = g_ball.m.vertical_speed;
  const std::uint16_t J = p->ball_angle;
  const float hb = pred_y(K);
  // 1, 2.
  if (gap(p->facing, p->move_angle) >= 32 || gap(p->facing, bd) >= 96 || p->speed <= pace_limit(p, 2816)) return false;
  // Kept because starting the motion may change p->speed, and the difference is stored at the end.
  const std::int32_t speed0 = p->speed;
  std::uint16_t Pa = angle_to_point(p->x, p->z, pred_x(K), pred_z(K));
  const std::uint16_t Pn = angle_to_point(p->x, p->z, pred_x(K + 1), pred_z(K + 1));
  const std::uint32_t Q = gap(p->facing, Pa);
  std::uint16_t M = family;
  // 3. A ball point swinging toward his facing: only the 933 family.
  if (Q > 8 && gap(p->facing, Pn) < Q) {
    if (family != 933 || !adjust_to_823(p, M, Pa, K)) return false;
  }
  // 4.
  if (std::fabs(g_ball.m.x + static_cast<float>(dir_step_x(Pa, 1024))) >= kGoalLineX ||
      std::fabs(g_ball.m.z + static_cast<float>(dir_step_z(Pa, 1024))) > kTouchLineZ || gap(p->facing, Pa) > 32)
    return false;
  // 5.
  const MotionPlayer* mp = motion_player_of(*p);
  // The mirror side of the current motion stays in use unless a branch below picks a side from the
  // ball or the stick.
  int d = mp ? mp->mirror : 0;
  const bool family_823 = M >= 823 && M <= 831;
  if (M == 933 || M == 936 || family_823) {
    // 6.
    if (M == 936) M = closer_contact_frame(p, hb, 936, 937);
    if (M == 933 && gap(p->facing, J) >= 80 && !adjust_to_823(p, M, Pa, K)) return false;
    if (gap(Pa, bd) > 80) return false;
    // A slow ball rolling along the touch direction is left alone unless he holds the stick
    // roughly that way.
    if (pred_speed(K) < static_cast<float>(pace_limit(p, 7424)) && gap(Pa, bd) <= 32 &&
        !(pad_held() && gap(pad_direction(p), Pa) < 64))
      return false;
    if (gap(Pa, bd) <= 24 && is(M, {793, 936, 937})) return false;
    // The two families take the side with the arguments swapped, so their mirror values are
    // opposite for the same ball. Motion 827 keeps the current side.
    if (M >= 823 && M <= 831 && M != 827) d = side_of(J, Pa);
    else if (is(M, {933, 936, 937})) d = side_of(Pa, J);
  } else {
    // 7. The 871 family.
    const std::uint16_t S = pad_direction_or_facing(p);
    // The family passed in only selects this branch; the motion itself now comes from the ball's
    // height.
    M = height_pick_820(p, K);
    if (M == 820 && gap(Pa, S) > 16) {
      M = 821;
      d = side_of(S, Pa);
      // Motion 821 sends the touch along the stick, while 872 below changes motion and side but
      // keeps the direction to the ball.
      Pa = S;
    } else if (M == 863) {
      d = side_of(J, Pa);
    } else if (M == 871 && gap(Pa, S) > 16) {
      M = 872;
      d = side_of(S, Pa);
    }
    const std::uint32_t U = gap(p->facing, J);
    // At a gap of 70 the motions 871, 872 and 875 turn into 874, while 820 is refused by the next
    // test. From 80 on, all of them are refused.
    if (U > 18 && U < 80 && is(M, {871, 872, 875})) {
      M = 874;
      d = gap(p->facing, bd) > 16 ? side_of(p->facing, bd) : side_of(J, p->facing);
    } else if (U >= 64) {
      return false;
    }
    // The ball is more than 64 below the contact point of the chosen motion.
    if (contact_height(p, M) + 64.0f < hb) {
      // The low form 160; its direction test is made on the touch direction.
      if (gap(bd, Pa) <= 32 || gap(J, Pa) >= 80) return false;
      M = 160;
      if (contact_height(p, 160) + 88.0f < hb) return false;
    }
  }
  // 8.
  if (is(M, {793, 936, 937})) {
    // A lower ball turns 936 or 937 into 793, which is accepted only for a fast ball coming from
    // the opponents.
    if (static_cast<float>(scale_by_ability(p, -160)) < hb) {
      M = 793;
      if (!ball_from_opponents(p) || bs < 8192) return false;
    }
    if (newest_toucher() == p->id) return false;
  }
  // 9-11.
  ContactReach cp = contact_reach(p, M, Pa, d, K);
  if ((hb < static_cast<float>(scale_by_ability(p, -496)) || hb > static_cast<float>(scale_by_ability(p, -176))) &&
      !is(M, {793, 826, 828, 829, 830, 831, 936, 937}))
    return false;
  if (gap(pad_direction(p), Pa) >= 48) return false;
  // 12.
  if (is(M, {793, 936, 937})) {
    if (gap(Pa, bd) <= 16 && vz > 0.0f && vz < 4512.0f) return false;
  } else if (M == 933) {
    // The ball is more than 32 above the contact point of 933, so 863 is tried, which allows 48. A
    // ball more than 32 below it is refused.
    if (contact_height(p, 933) - 32.0f > hb) {
      M = 863;
      if (gap(Pa, J) >= 64) return false;
      if (gap(Pa, bd) <= 32 && bs + 1024 > p->speed && gap(Pa, J) >= 16) return false;
      // The reach belongs to one motion, so it has to be worked out again whenever M changes;
      // direction, speed and height are read from it below.
      cp = contact_reach(p, M, Pa, d, K);
      if (contact_height(p, 863) - 48.0f > hb) return false;
    } else if (contact_height(p, 933) + 32.0f < hb) {
      return false;
    }
  }
  // 13-15.
  std::uint16_t W = cp.direction;
  if (gap(Pa, W) >= 32) return false;
  if (point_in_own_goal(p, Pa, pred_x(K), pred_z(K), 1536)) return false;
  std::int32_t v = cp.speed;
  // The touch must not bring him almost to a stop or cost him more than 2048 of speed.
  if (v <= pace_limit(p, 3840) || v < p->speed - 2048) return false;
  // 16, 17.
  std::int32_t ac = speed_after_turn(p, Pa, p->move_angle, p->speed + 1024, 64);
  // For a slow ball and a player already quick, the touch may not make him faster than he is now.
  if (pred_speed(K) <= 4608.0f && p->speed >= pace_limit(p, 5888)) ac = std::min(ac, p->speed);
  if (v > ac || v > p->top_speed) {
    if (!is(M, {871, 872, 874, 875})) return false;
    if (gap(W, bd) <= 32 || gap(J, W) >= 80) return false;
    // Too fast a touch is retried with motion 160, for four motions only. It may exceed his top
    // speed by up to 1024 here, because the speed is capped once the touch has started.
    M = 160;
    cp = contact_reach(p, M, Pa, d, K);
    W = cp.direction;
    v = cp.speed;
    if (v < pace_limit(p, 4352) || v > ac || v > p->top_speed + 1024) return false;
  }
  // 18, 19.
  if (std::abs(static_cast<std::int32_t>(hb - cp.height)) >= 128) return false;
  if (M == 933 && gap(W, bd) <= 16) return false;
  if (M == 933 || (M >= 823 && M <= 831 && M != 827)) {
    // These motions are refused for a player who already owns the ball. Others must also be clear
    // of the ball point, with 0x40000, or 512 squared, as the limit.
    if (vz < -3008.0f || g_ball_play.ball_owner == p->id || cp.height - 128.0f > hb ||
        ball_point_contested(p, 10, 0x40000) || gap(Pa, W) >= 32)
      return false;
  } else if (is(M, {793, 863, 871, 874, 875, 936, 937})) {
    if (gap(W, bd) <= 32 && gap(W, J) <= 48) return false;
    if (gap(J, bd) <= 32 && v > p->speed * 95 / 100) return false;
    if (ball_point_contested(p, 10, 0x40000) || gap(Pa, W) >= 32) return false;
  } else if (M == 820 || M == 821) {
    if (vz < -4512.0f || cp.height - 64.0f > hb) return false;
    // This refusal holds only while the opposing active player is at least 576 away (331776 is 576
    // squared). With him closer, the touch is allowed even though the ball is running away faster.
    if (gap(Pa, bd) <= 32 && static_cast<float>(p->speed) < pred_speed(K) && dist_sq_to_opposing_active(p) >= 331776 &&
        gap(Pa, J) <= 48)
      return false;
    if (ball_point_contested(p, K, 0x9000)) return false;
  }
  // 20, 21.
  if (!motion_meets_ball(p, M, Pa, p->speed * 97 / 100, d, 0, K, 10, rate, 2)) return false;
  start_meeting_motion_at(p, M, 0, d, K);
  p->move_angle = W;
  // Must come before action_state is overwritten, or the state to return to would be lost.
  remember_return_state(p);
  p->action_state = kActMeetBall;
  // Measured before the cap below, so it records the change made by the touch and not by the cap.
  meet_speed_gap(p) = std::abs(speed0 - p->speed);
  p->sub_state = is(M, {793, 863, 933, 936, 937}) ? 176 : 160;
  aim_motion_at_ball_point(p, Pa, 0, K, 0);
  p->speed = std::min(p->speed, p->top_speed);
  p->wanted_angle = Pa;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, Pa, K));
  reblend(p, 3);
  return true;
}

bool try_running_touch_families(MatchPlayer* p, int allow_936) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (ball_free_frames() < static_cast<float>(st(20)) && newest_toucher() != p->id) return false;
  if (owner != 0 && owner != p->id) return false;
  const int f = fr(10 - st(4));
  const std::uint16_t c = angle_to_point(p->x, p->z, pred_x(f), pred_z(f));
  if (!pad_held() && g_ball_play.frozen_landing_x != kNoPoint && p->speed <= pace_limit(p, 4352)) return false;
  if (gap(c, g_ball.m.direction) >= 112) return false;
  // Looks 576 ahead toward the ball and refuses if a marker is within 320 of that point (102400 is
  // 320 squared).
  if (marker_dist_sq(p, p->x + static_cast<float>(dir_step_x(c, 576)), p->z + static_cast<float>(dir_step_z(c, 576))) <=
      102400)
    return false;
  // Unless the ball will be dropping fast, the touch must lead roughly toward the attacked goal
  // and must not start deep in his own end, behind the box line.
  if (static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(fr(st(8)))]) < 3008.0f &&
      (gap(c, p->attack_angle) >= 80 || g_player_frame.side_sign * p->x < -kBoxLineX))
    return false;
  // The order matters, since the first family that starts ends the search. 936 is tried last and
  // only when the caller allows it.
  if (start_running_touch(p, 871) || start_running_touch(p, 933)) return true;
  return allow_936 && start_running_touch(p, 936);
}

bool start_run_on_touch(MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  if (owner == 0 && !(ball_free_frames() > static_cast<float>(st(24)))) return false;
  if ((p->command_bits & kSecondManRequest) || owner == p->id || has_return_state(p)) return false;
  // From here on a is the stick direction drawn toward the requested one, and the tests and the
  // touch use that result.
  a = toward(pad_direction(p), a, 0x800);
  if (!run_on_touch_allowed(p, a, b)) return false;
  if (pred_speed(fr(6)) > static_cast<float>(p->top_speed) && gap(bd, a) <= 32) return false;
  if (gap(a, bd) <= 56 && std::fabs(g_ball.m.vertical_speed) > 3008.0f) return false;
  if (bs > p->speed && bs > pace_limit(p, 6400) && gap(a, bd) <= 32) return false;
  const float h = contact_height(p, 823);
  const int d = side_of(p->ball_angle, a);
  const float rate = player_motion_rate(p);
  // The step is at least 1; a step of 0 would keep the loop below from ending.
  const int step = st(2) > 0 ? st(2) : 1;
  for (int s = 0; s <= st(4); s += step) {
    // Starting later in the motion leaves fewer frames to contact. With st(4) 4 and st(2) 2, the
    // starts 0, 2 and 4 leave 10, 8 and 6 motion frames, and the first one that meets the ball is
    // used.
    const int K = frames_to_cover(static_cast<float>(10 - s), rate);
    if (h - 32.0f > pred_y(K)) continue;
    const std::uint16_t M = height_pick_823(p, K);
    if (M == 824 && contact_height(p, 824) - 32.0f > pred_y(K)) continue;
    if (!motion_meets_ball(p, M, a, p->speed * 95 / 100, d, s, K, 10, rate, 1)) continue;
    start_touch(p, M, s, d, K, a);
    aim_motion_at_ball_point(p, a, 0, K, 0);
    remember_return_state(p);
    enter_state(p, kActMeetBall, sub_code(MeetBallStep::kTurningControl));
    reblend(p, 3);
    ball_contact_mode(p) = 3;
    return true;
  }
  return false;
}

bool start_side_touch(MatchPlayer* p, std::uint16_t M, std::uint16_t b, std::uint16_t c, int m, int K) {
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  const bool pad = pad_held();
  // 1-3.
  if ((!pad && (p->command_bits & kDashCommand)) || (p->command_bits & kSecondManRequest)) return false;
  if (is(p->action_state, {4, 5, 6, 8, 9, 10, 65}) || has_return_state(p)) return false;
  if (std::fabs(pred_x(K) + static_cast<float>(dir_step_x(b, 896))) > kSideTouchLineX) return false;
  const auto reach = static_cast<std::int32_t>(std::sqrt(static_cast<double>(p->ball_dist_sq)));
  if (std::abs(dir_step_z(angle_distance(p->ball_angle, static_cast<std::uint16_t>(bd + 0x8000)), reach)) <= 64)
    return false;
  // 4, 5.
  const std::uint16_t pd = pad_direction(p);
  std::uint16_t o = toward(pd, b, 0xC00);
  // A player who already owns the ball gets this touch only if the stick agrees closely with its
  // direction.
  if (g_ball_play.ball_owner == p->id && gap(pd, o) >= 16) return false;
  if (M == 805) {
    // Beyond 288 (82944 is 288 squared) 805 becomes 806, so the later tests on 805 no longer apply
    // to it.
    if (squared_distance(p->x, p->z, pred_x(K), pred_z(K)) > 82944) M = 806;
    if (bs > pace_limit(p, 5376) && gap(o, bd) < 48) return false;
  } else {
    if (gap(c, bd) <= 72) return false;
    // Draws the touch toward a line an eighth of a circle to one side of the ball's course, with m
    // choosing the side.
    o = toward(o, static_cast<std::uint16_t>(m == 0 ? bd - 0x2000 : bd + 0x2000), 0x2000);
    if (gap(o, bd) <= 4) return false;
  }
  // 6-11.
  const ContactReach cp = contact_reach(p, M, o, m, K);
  const std::int32_t v = cp.speed;
  if (M == 811 && v > pace_limit(p, 4352) && v > p->speed + 512) return false;
  if (ball_higher(p, -96, pred_y(K)) || std::fabs(g_ball.m.vertical_speed) > 4512.0f) return false;
  if (p->speed < pace_limit(p, 6400) && !pad) return false;
  if (std::abs(p->speed - bs) >= 1536 && bs > p->speed && gap(p->facing, c) < 32) return false;
  if (gap(pd, o) > 48 || gap(p->facing, o) > 48) return false;
  if (M == 805) {
    const std::uint32_t Q = gap(o, bd);
    // The faster the ball will be, the closer the touch must follow its course: a gap of at most
    // 20 above the pace limit and 80 otherwise.
    if (pred_speed(K) > static_cast<float>(pace_limit(p, 6400)) ? Q > 20 : Q > 80) return false;
  }
  // 12, 13.
  const float rate = player_motion_rate(p);
  if (!motion_meets_ball(p, M, o, p->speed, m, 0, K, 6, rate, 1)) return false;
  start_touch(p, M, 0, m, K, o);
  reblend(p, 3);
  // He takes the speed and travel direction of the reach at once, while his facing turns toward o
  // over the K frames.
  p->speed = v;
  p->move_speed = v;
  p->move_angle = cp.direction;
  ball_contact_mode(p) = 0;
  remember_return_state(p);
  enter_state(p, kActMeetBall, sub_code(MeetBallStep::kRunOnPush));
  return true;
}

bool try_start_turn_touch(MatchPlayer* p) {
  const int K = frames_to_cover(4.0f, player_motion_rate(p));
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint16_t bd = g_ball.m.direction;
  const std::uint16_t J = p->ball_angle;
  // 1-4.
  if (owner == p->id && gap(p->facing, bd) >= 32) return false;
  // The designated player is left out here; in the run at speed he pushes the ball instead.
  if (g_ball_play.ball_controller == p->id) return false;
  if (!(static_cast<float>(scale_by_ability(p, -96)) < pred_y(K))) return false;
  if (owner == 0 && p->speed < g_ball.m.speed) return false;
  if (owner == p->id && g_match_pads.current_direction != 0 && gap(p->facing, pad_direction(p)) >= 14)
    return false;
  // 5. The ball at his feet, a little aside.
  std::uint16_t c = choose_ball_chase_direction(p, K, p->facing);
  const std::uint32_t l = gap(p->facing, J);
  const std::uint32_t bds = p->ball_dist_sq;
  // What passes is a ball closer the more it lies in front: any gap under 640 squared distance, a
  // gap of 24 to 31 within 64, 32 to 55 within 96, and 56 or more at any distance.
  if (bds >= 640 && l < 56 && (l < 32 || bds >= 9216) && (l < 24 || bds >= 4096)) return false;
  // 6, 7.
  const int m = static_cast<std::uint16_t>(J - p->facing) <= 0x8000 ? 1 : 0;
  ContactReach r = contact_reach(p, kTurnTouchMotion, c, m, K);
  if (p->speed > 1024) {
    if (gap(p->facing, r.direction) >= 48) return false;
    const std::uint32_t w = gap(p->move_angle, r.direction);
    if (w >= 8) {
      // The touch is shifted to suit his movement and the reach taken again, but w keeps its first
      // value. The shift therefore counts only for a gap of 8 to 23 with an owned ball.
      c = shift_by_turn_from_move(p, r.direction, c, 4096);
      r = contact_reach(p, kTurnTouchMotion, c, m, K);
    }
    if (w >= 24 || (owner == 0 && w >= 8)) return false;
  }
  // 8.
  if (r.speed > pace_limit(p, 6400)) return false;
  // 9.
  start_meeting_motion_at(p, kTurnTouchMotion, kTurnTouchStartFrame, m, K);
  reblend(p, 3);
  // The facing jumps to the touch direction at once, unlike the other starters, which spread the
  // turn over the frames to contact.
  p->facing = c;
  p->move_angle = r.direction;
  p->speed = r.speed;
  ball_contact_mode(p) = 0;
  meet_choice_off(p) = 0;
  remember_return_state(p);
  enter_state(p, kActMeetBall, sub_code(MeetBallStep::kTurnTouch));
  return true;
}
