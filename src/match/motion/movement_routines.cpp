/*
 * Steers a running player and times his motions to the predicted ball. run_turn_step first offers
 * the change of direction to choose_run_turn_motion, which may start a full turn motion; if it
 * declines, run_turn_step starts motion 43, 194 or 196, and run_steer_step has the cases that
 * carry these on, turning the facing and setting the speed. The steer_to_ball and rise_to_ball
 * functions bend speed, course and height so that the motion's contact point meets the ball at the
 * key frame. All of them work on the player record, his motion player and the shared g_ball
 * prediction, and contact points come back through g_bone_world_position.
 */
#include "match/motion/movement_routines.h"

#include <algorithm>
#include <climits>

#include "graphics/data/skeleton_post.h"
#include "match/motion/motion_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"
#include "match/core/team_data.h"

using namespace movement;

namespace {

// Percentages indexed by a three-bit grade: the lower the grade number, the larger the factor.
constexpr std::int32_t kGradeFactor[8] = {130, 120, 110, 108, 106, 104, 102, 101};
constexpr std::int32_t kLongestPrediction = 224;

using motion_fields::last_move_angle;
using motion_fields::side_step_timer;
using motion_fields::slow_turn_timer;

const SquadPlayer& squad(const MatchPlayer* p) { return squad_player_of(*p); }
std::int32_t ability(const MatchPlayer* p, int w, int b) { return static_cast<std::int32_t>(squad_ability(squad(p), w, b)); }

std::uint16_t direction_to_ball_point(const MatchPlayer* p, int ahead) {
  // Frames before the start or past the end of the prediction use its first or last point.
  const int i = std::clamp(ahead, 0, kPredictionFrames - 1);
  return angle_to_point(p->x, p->z, g_ball.prediction.x[i], g_ball.prediction.z[i]);
}

// The running rate term c of the motion-rate rules.
std::int32_t running_rate_term(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(static_cast<std::uint32_t>(ability(p, 2, 14)), 40)) + ability(p, 2, 7);
}

bool anyone_controls_ball() { return g_ball_play.ball_controller != 0; }

}  // namespace

std::int32_t scale_by_grade(const MatchPlayer* p, std::int32_t value) {
  const int grade = static_cast<int>((squad(p).ability[7] >> 13) & 7u);
  // The grade is bits 13 to 15 of the ability word. A value of 200 at grade 2 becomes 200 * 110 /
  // 100 = 220, so ability_bonus_amount gives 20.
  return value * kGradeFactor[grade] / 100;
}

std::int32_t ability_bonus_amount(const MatchPlayer* p, std::int32_t value) { return scale_by_grade(p, value) - value; }

float player_motion_rate(const MatchPlayer* p) {
  const float r0 = g_motion_table.base_rate;
  const std::int32_t c = running_rate_term(p);
  // The term adds c / 1024 of the base rate, so c = 128 gives 1.125 times base_rate. At 120 or
  // below it adds nothing, which makes the rate jump rather than grow smoothly at the limit.
  return c > 120 ? r0 * static_cast<float>(c + 1024) / 1024.0f : r0;
}

void apply_player_motion_rate(MatchPlayer* p, float minimum) {
  MotionPlayer* mp = motion_of_player(p);
  const float r0 = g_motion_table.base_rate;
  const std::int32_t c = running_rate_term(p);
  // The limit is 100 here but 120 in player_motion_rate: with c = 110 this motion is sped up while
  // that function still returns the plain base rate.
  mp->rate = c > 100 ? r0 * static_cast<float>(c + 1024) / 1024.0f : r0;
  if (mp->rate < minimum) mp->rate = minimum;
}

std::int32_t ball_flight_frames_left() {
  // The ball record keeps no flight counter yet: the whole prediction.
  note_neighbour_call("ball_flight_counter");
  return frames_for_sim_rate(kLongestPrediction) - 1;
}

namespace {
BallMeetingPlanner g_meeting_plan_by_goal = nullptr;
}  // namespace

void install_meeting_plan_by_goal(BallMeetingPlanner planner) { g_meeting_plan_by_goal = planner; }

std::int32_t player_intercept_frame(MatchPlayer* p) {
  // Ids outside 1 to 22 get a frame later than any other, so they lose every comparison for the
  // earliest.
  if (p->id == 0 || p->id > 22) return INT_MAX;
  // The keeper is the one of the opposite side.
  const MatchPlayer& keeper = player_by_id(side_of_id(p->id) == 0 ? kKeeperIdSide1 : kKeeperIdSide0);
  // The planner runs only when no ball view could be loaded and one is installed. The answer is
  // read from the shared g_ball.target_frame, so it has to be taken after both calls.
  if (!load_player_ball_view(p, &keeper) && g_meeting_plan_by_goal) g_meeting_plan_by_goal(p);
  return g_ball.target_frame;
}

// A motion whose key frame is already reached (or that has none) cannot be
// timed to it: it plays on at the normal pace, so it still runs to its end
// and hands its player back, where a rate of zero or below would hold him
// in it for good.
float frames_to_key_frame(MatchPlayer* p, int step) {
  const MotionPlayer* mp = motion_of_player(p);
  const float ahead = 2.0f * static_cast<float>(record_key_frame_half(motion_record(mp->motion_id))) - mp->frame;
  if (ahead <= 0.0f) return g_motion_table.base_rate;
  // The result is a playing rate, not a frame count: with the key frame at 24, the motion at frame
  // 10 and a step of 7, it is 14 / 7 = 2 motion frames per step.
  return ahead / static_cast<float>(safe_divisor(step));
}

std::int32_t turn_steps_to_angle(const MatchPlayer* p, std::uint16_t angle, std::int32_t step) {
  // Rounds down, so a last partial step is not counted: a distance of 0x1000 by steps of 0x300
  // gives 5, with 0x100 left over.
  return static_cast<std::int32_t>(angle_distance(angle, p->facing)) / safe_divisor(step);
}

std::uint16_t player_ball_approach_state(const MatchPlayer* p) {
  auto approach = [](std::uint16_t s) { return s == 4 || s == 5 || s == 6 || s == 8 || s == 9 || s == 10 || s == 65; };
  // The current state wins over the return state; when neither is an approach state the current
  // one is returned as it is.
  if (approach(p->action_state)) return p->action_state;
  if (approach(p->return_state)) return p->return_state;
  return p->action_state;
}

std::int32_t run_speed_for_distance(const MatchPlayer* p, std::int32_t distance, std::int32_t needed) {
  if (distance > 2048) return p->top_speed;
  // Between 513 and 2048 the needed speed is raised to at least 6400 less fatigue, which is 6280
  // at fatigue 10. Farther away the needed speed is ignored, and nearer it is used unchanged.
  if (distance > 512) return std::max(needed, level(p, 6400));
  return needed;
}

void steer_to_ball_at_key_frame(MatchPlayer* p, float f) {
  // Leaves speed and course alone for 16 frames at 60 Hz after another player's touch.
  if (!is_last_toucher(p) && frames_since_touch() <= static_cast<float>(E(16))) return;
  MotionPlayer* mp = motion_of_player(p);
  motion_contact_point_at(p, mp->motion_id, f, p->wanted_angle, mp->mirror);
  shift_contact_point_sideways(p, mp->motion_id, p->wanted_angle, mp->mirror);
  // Copied out at once, because the global is shared by every contact point calculation.
  const float px = g_bone_world_position.x, pz = g_bone_world_position.z;
  const int n = steps_to_motion_frame(p, f);
  // Speed and course from before the correction; the limits below are measured from them.
  const std::int32_t s = p->speed;
  const std::uint16_t m = p->move_angle;
  const int i = std::clamp(n, 0, kPredictionFrames - 1);
  if (motion_is_moving(mp->motion_id)) {
    // A running motion: run at the speed that brings its contact point to
    // the ball's point at the key frame, within 512 above and 1024 below the
    // speed he had, turning by at most 256.
    const MotionRunAim r = motion_run_to_ball_point(p, mp->motion_id, p->wanted_angle, mp->mirror, mp->frame, i,
                                                    mp->rate);
    // 16 of 256 is 22.5 degrees. An aim farther off the present course is dropped before anything
    // has been changed.
    if (gap(r.direction, m) >= 16) return;
    p->move_speed = std::min(r.speed, p->move_speed);
    player_motion_step(p);
    p->move_angle = r.direction;
    // A result above top speed is discarded for the old speed. Otherwise an old speed of 3000
    // allows 1976 to 3512; at 1024 or less there is no lower limit.
    if (p->speed > p->top_speed) {
      p->speed = s;
    } else {
      p->speed = std::min(p->speed, s + 512);
      if (s > 1024) p->speed = std::max(p->speed, s - 1024);
    }
    // move_angle holds the aim at this point, so the turn is counted from the old course m.
    p->move_angle = toward_scaled(p->move_angle, m, 256);
    return;
  }
  const float bx = g_ball.prediction.x[i], bz = g_ball.prediction.z[i];
  const std::uint16_t d = angle_to_point(px, pz, bx, bz);
  if (gap(d, m) >= 16) return;
  const float dx = bx - px, dz = bz - pz;
  const float length = sqrt_f(dx * dx + dz * dz);
  // Distance over n + 1 steps, converted to speed units: at 60 steps a second, a length of 100
  // with n = 9 gives 100 * 256 / 10 = 2560. The + 1 also keeps n = 0 from dividing by zero.
  auto speed = static_cast<std::int32_t>(length * (static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f) /
                                         static_cast<float>(n + 1));
  // Unlike the moving branch, this one can only slow him down, from 3000 to no less than 1976.
  if (speed > s) speed = s;
  if (s > 1024 && speed < s - 1024) speed = s - 1024;
  p->speed = speed;
  p->move_angle = toward_scaled(d, m, 256);
}

void steer_to_ball_before_key_frame(MatchPlayer* p) {
  const float k = 2.0f * static_cast<float>(record_key_frame_half(motion_record(motion_id_of(p))));
  // Once the key frame is reached the contact is over and the course is no longer corrected.
  if (frame_of(p) < k) steer_to_ball_at_key_frame(p, k);
}

// The rules are tried in order and the first that fits decides, so moving one changes the outcome.
// Gaps are in 1/256 turn: 32 is 45 degrees.
std::uint16_t choose_ball_chase_direction(MatchPlayer* p, int n, std::uint16_t w) {
  const MotionPlayer* mp = motion_of_player(p);
  const std::uint16_t a = p->ball_angle;
  const std::uint16_t b = g_ball.m.direction;
  if (mp->motion_id == 46) return p->facing;
  // A fast runner already moving roughly where he faces keeps his course if the ball lies within
  // 48 of his facing, or if it travels his way and stays ahead of him.
  if (gap(p->facing, p->move_angle) <= 32 && p->speed > level(p, 3584)) {
    if (gap(a, p->facing) <= 48 || (gap(p->facing, b) <= 32 && gap(p->facing, direction_to_ball_point(p, E(16))) <= 32))
      return p->move_angle;
  }
  if (is(mp->motion_id, {374, 375, 463, 464}) && mp->frame >= 6.0f) {
    const std::uint16_t q = direction_to_ball_point(p, n);
    // Half the distance from the ball's present direction to its predicted one: from 0 toward
    // 0x2000 this gives 0x1000.
    return toward(q, a, dist(a, q) / 2);
  }
  // A gap of 120 or more out of 128 means the ball travels almost exactly against the direction in
  // which it lies, so he goes straight at it.
  if (gap(a, b) >= 120 && gap(p->facing, a) <= 16) return a;
  // Takes the earliest predicted point that suits both the wanted direction and the facing, not
  // the closest match.
  for (int i = 0; i <= n && i < kPredictionFrames; ++i) {
    const std::uint16_t q = direction_to_ball_point(p, i);
    if (gap(q, w) <= 32 && gap(q, p->facing) <= 40) return q;
  }
  const std::uint16_t e = direction_to_ball_point(p, n);
  const std::uint32_t g = gap(p->facing, e);
  if (gap(p->facing, a) <= 32 && ((p->speed > 3072 && g >= 20) || (g >= 32 && g <= 64 && gap(a, b) >= 96))) return a;
  // The point n frames ahead is used only when it needs a turn of less than 40; otherwise he holds
  // his facing.
  return g < 40 ? e : p->facing;
}

void rise_to_ball_at_key_frame(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  const int f = static_cast<int>(mp->frame);
  const int k = 2 * record_key_frame_half(motion_record(mp->motion_id));
  if (f <= k) {
    const int d = k - f;
    const std::int32_t s = static_cast<std::int32_t>((squad(p).ability[9] >> 14) & 0x3fu);
    // The height limit grows with the six-bit value s: -77 for 0, -96 for 35 and -110 for 63.
    const std::int32_t j = -((148 + s) * 96) / 183;
    const int i = std::clamp(d, 0, kPredictionFrames - 1);
    // Heights are negative upward: at or above j is at most j.
    if (g_ball.prediction.y[i] <= static_cast<float>(j)) {
      motion_contact_height(p, mp->motion_id, static_cast<std::uint8_t>(k));
      const float c = g_bone_world_position.y;
      const int i1 = std::clamp(d + 1, 0, kPredictionFrames - 1);
      const float r0 = g_motion_table.base_rate;
      // Spreads the remaining height over d + 1 calls, at most 2 units per 60 Hz frame either way:
      // a difference of -30 with d = 9 would be -3 and is held to -2 at a base rate of 1.
      p->vy = std::clamp((g_ball.prediction.y[i1] - c) / static_cast<float>(d + 1), -2.0f * r0, 2.0f * r0);
      p->y += p->vy;
    }
    return;
  }
  p->vy = 0.0f;
  // After the key frame the height returns to 0 by 2 a call, as in -5, -3, -1, 0. Snapping inside
  // the band of 2 keeps it from swinging around 0.
  if (p->y > -2.0f && p->y < 2.0f) p->y = 0.0f;
  else p->y += p->y < 0.0f ? 2.0f : -2.0f;
}

void set_landing_speed(MatchPlayer* p) {
  const MotionPlayer* mp = motion_of_player(p);
  const MotionRecord* r = motion_record(mp->motion_id);
  const int end_half = record_window_end_half(r);
  const float w = end_half ? 2.0f * static_cast<float>(end_half) : static_cast<float>(motion_length(mp->motion_id) - 2);
  // Spreads the height over the frames left to the window end, or to two frames before the
  // motion's end if the record gives none: y = -20 with 10 frames left gives -2. With no frames
  // left it takes half the height. Only vy is set; y stays.
  if (w > mp->frame) p->vy = p->y / (w - mp->frame);
  else p->vy = p->y * 0.5f;
}

// A result of 1 comes before facing and speed are touched, so the step has not been made; 0 means
// it has.
int run_steer_step(MatchPlayer* p, std::uint16_t w, std::int32_t v) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint32_t g = dist(p->facing, w);
  int s = side(w - p->facing);
  const std::int32_t t2 = E(2);
  auto switch_to = [&](std::uint16_t m, int position) {
    if (position >= 0) set_motion_at_ratio(mp, m, position);
    else set_motion_at_frame(mp, m, mp->frame);
    reblend(p, 4);
    // E(6) lies above the E(2) limit tested in the cases below, which keeps a pair of motions from
    // flipping back right after a switch.
    side_step_timer(p) = static_cast<std::uint8_t>(E(6));
  };
  // The motions form the pairs 43/45, 194/195 and 196/197: the first serves a remaining turn of up
  // to 0x800 (11.25 degrees), the second a larger one. While the present one still fits, the timer
  // is raised by one.
  switch (mp->motion_id) {
    case 43:
      if (g <= 32 && side_step_timer(p) == 0) return 1;
      if (mp->mirror != s) return 1;
      if (g <= 0x800) side_step_timer(p) += 1;
      else if (side_step_timer(p) <= t2) switch_to(45, -1);
      break;
    case 45:
      if (g > 0x800 && mp->mirror == s) side_step_timer(p) += 1;
      else if (side_step_timer(p) <= t2) switch_to(43, motion_progress(mp) + 1000);
      break;
    case 194:
      if (g <= 32 && side_step_timer(p) == 0) return 1;
      if (mp->mirror == s) return 1;
      // This pair is mirrored the opposite way, so the side is flipped to let the one mirror test
      // before the facing step serve all pairs.
      s ^= 1;
      if (g <= 0x800) side_step_timer(p) += 1;
      else if (side_step_timer(p) <= t2) switch_to(195, -1);
      break;
    case 195: {
      const int before = s;
      s ^= 1;
      if (g > 0x800 && mp->mirror != before) side_step_timer(p) += 1;
      else if (side_step_timer(p) <= t2) switch_to(194, -1);
      break;
    }
    case 196:
      if (g <= 32 && side_step_timer(p) == 0) return 1;
      if (mp->mirror != s) return 1;
      if (g <= 0x800) side_step_timer(p) += 1;
      else if (side_step_timer(p) <= t2) switch_to(197, motion_progress(mp));
      break;
    case 197:
      if (g > 0x800 && mp->mirror == s) side_step_timer(p) += 1;
      else if (!(side_step_timer(p) > t2 && mp->mirror == s)) switch_to(196, -1);
      break;
    default:
      break;
  }
  // The facing.
  if (mp->mirror == s) {
    // Reached only with the mirror on the side of the turn; otherwise the facing stays and only
    // the speed is worked out.
    std::int32_t step;
    const bool outside_play = get_game_state(1) != 1;
    if (p->state_byte_b || outside_play || p->action_state == kActMoveToTarget) {
      step = 0x300;
    } else {
      // Faster runners turn less: at fatigue 0 and speed 5888 the step is 1024 - 1536 / 6 = 768,
      // or 1280 in the three sharper motions.
      step = p->speed > level(p, 4352) ? 1024 - (p->speed - level(p, 4352)) / 6 : 1024;
      if (is(mp->motion_id, {45, 195, 197})) step += 512;
    }
    // A very high speed can take the step below zero, which would become a huge turn as an
    // unsigned value.
    p->facing = toward_scaled(w, p->facing, static_cast<std::uint32_t>(std::max(step, 0)));
  }
  p->move_angle = last_move_angle(p) = p->facing;
  // The speed.
  const std::int32_t k = p->fatigue;
  if (slow_turn_timer(p) || p->facing == w) {
    const std::int32_t cap = slow_turn_timer(p) ? level(p, 6400) : level(p, 5888);
    approach_speed(p, std::max(std::min(v, cap), 3072), k + 32);
  } else {
    // While he still has to turn, the cap drops by a quarter of the angle left: at fatigue 0 a
    // distance of 0x1000 gives 6400 - 1024 = 5376, never below 4352. Speed above the cap bleeds
    // off by 5 percent a call, 6000 to 5700.
    const std::int32_t cap =
        std::max(std::min(v, level(p, 6400) - static_cast<std::int32_t>(dist(p->move_angle, w) / 4)), level(p, 4352));
    if (p->speed > cap) p->speed = p->speed * 95 / 100;
    else approach_speed(p, std::max(cap, 3072), k + 32);
  }
  return 0;
}

namespace {

void medium_or_wide_common(MatchPlayer* p, std::uint16_t b, std::uint32_t h) {
  p->move_speed = p->speed;
  p->stored_direction = b;
  p->locomotion_angle = b;
  (void)h;
}

}  // namespace

// Each return of 0 comes ahead of the first write to the player, so run_turn_step can go on to
// pick a motion itself.
int choose_run_turn_motion(MatchPlayer* p, std::uint16_t b, std::uint16_t a, std::int32_t d, std::int32_t v) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint32_t g = gap(b, a);
  const std::uint32_t h = dist(p->move_angle, b);
  // Read before a new motion is set, for the blend length of the sharp turn at the end.
  const int m0 = mp->mirror;
  const std::uint16_t ball_dir = g_ball.m.direction;
  // 1.
  if (p->action_state == kActChallenge && (is_last_toucher(p) || g_ball.state == kBallDeflected)) d = 512;
  // 2.
  if (anyone_controls_ball() && g_ball_play.out_of_possession[p->team & 1] && d > 640) {
    if ((g <= 64 || gap(ball_dir, b) <= 64) && h <= 0x4800) return 0;
  }
  // 3.
  if (h < 0x2000 || p->speed < 0x800 || gap(p->move_angle, p->facing) > 32) return 0;
  // 4.
  const bool sharp = h >= 0x5000 || (d < 256 && h >= 0x4000);
  // Turns from 0x5000 (112.5 degrees) are sharp, and with d below 256 those from 0x4000 (90
  // degrees); the rest are medium or wide.
  if (!sharp) {
    // 5.
    if (is_ball_controller(p) && d < 384) return 0;
    // 6.
    const std::int32_t l = 0x3000 - static_cast<std::int32_t>(dist(p->move_angle, ball_dir) / 16);
    // The limit between medium and wide runs from 0x3000 when the ball travels along his course
    // down to 0x2800 when it travels against it.
    if (static_cast<std::int32_t>(h) < l) {
      // The medium turn.
      if (d > 2048) return 0;
      std::uint16_t id;
      if (p->speed > level(p, 6912) || player_at_top_speed(p)) id = 26;
      else if (p->speed > level(p, 4864)) id = 694;
      else return 0;
      set_motion(mp, id, 4);
      mp->rate *= 1.4f;
      const int n = frames_to_cover(static_cast<float>(motion_length(id) - 2), mp->rate) - 4;
      // Divides the turn by the frames counted at the raised rate: h = 9216 over n = 12 gives 768
      // a frame.
      p->turn_step = static_cast<std::uint16_t>(h / static_cast<std::uint32_t>(safe_divisor(n)));
      mp->mirror = static_cast<std::uint8_t>(side(p->facing - b));
      medium_or_wide_common(p, b, h);
      reblend(p, 4);
      return 1;
    }
    if (d > 2048) return 0;
    if (!anyone_controls_ball() && gap(ball_dir, p->move_angle) <= 48) return 0;
    if (d > 1280 && h <= 0x4800) return 0;
    if (p->speed > level(p, 6912)) {
      if (h < 0x1800 || h > 0x6000) return 0;
      // This fast turn goes toward a, not b, and keeps the old course as its locomotion angle, so
      // it does not use medium_or_wide_common.
      start_motion_blend(mp, 19, 4, 6);
      mp->mirror = static_cast<std::uint8_t>(side(p->move_angle - a));
      p->stored_direction = a;
      p->locomotion_angle = p->move_angle;
      set_turn_rate_for_motion(p, a);
      p->move_speed = p->speed;
      return 1;
    }
    const std::uint16_t id = (p->speed > level(p, 4864) || v > level(p, 4352)) ? 695 : 698;
    set_motion(mp, id, 2);
    mp->rate *= 1.2f;
    const int n = frames_to_cover(static_cast<float>(motion_length(id) - 2), mp->rate);
    p->turn_step = static_cast<std::uint16_t>(
        h / static_cast<std::uint32_t>(safe_divisor(n - static_cast<std::int32_t>(mp->frame))));
    mp->mirror = static_cast<std::uint8_t>(side(p->facing - b));
    medium_or_wide_common(p, b, h);
    reblend(p, 4);
    return 1;
  }
  // 7. The sharp turn.
  if (p->action_state == kActMoveToTarget) {
    set_motion(mp, 193, 6);
    mp->mirror = static_cast<std::uint8_t>(side(p->facing - a));
    p->move_speed = p->speed;
    // The target is a quarter turn off the course and wraps at 16 bits: course 0x2000 with the
    // mirror set gives 0xe000. The facing takes up to 0x1800 of it at once and the turn step
    // spreads the rest over the motion.
    p->stored_direction = a16(mp->mirror ? p->move_angle - 0x4000 : p->move_angle + 0x4000);
    p->facing = toward(p->stored_direction, p->facing, 0x1800);
    p->turn_step = static_cast<std::uint16_t>(dist(p->facing, p->stored_direction) /
                                              static_cast<std::uint32_t>(safe_divisor(motion_length(193) - 2)));
    p->sub_state = 0x80;
    reblend(p, 6);
    return 1;
  }
  const std::uint16_t id = p->id == 0 ? 107 : (p->speed > level(p, 4864) ? 693 : 697);
  set_motion(mp, id, 4);
  set_turn_rate_for_motion(p, b);
  mp->rate *= 1.2f;
  // Raised by the same factor as the rate, so a motion that ends sooner still completes its turn.
  p->turn_step = static_cast<std::uint16_t>(static_cast<float>(p->turn_step) * 1.2f);
  int mirror = side(p->facing - b);
  // Motion 107 is mirrored the opposite way to 693 and 697.
  if (id == 107) mirror ^= 1;
  mp->mirror = static_cast<std::uint8_t>(mirror);
  medium_or_wide_common(p, b, h);
  // A change of mirror gets a longer blend than a turn on the same side.
  reblend(p, mirror != m0 ? 8 : 6);
  return 1;
}

int run_turn_step(MatchPlayer* p, std::uint16_t b, std::uint16_t a, std::int32_t d, std::int32_t v) {
  if (choose_run_turn_motion(p, b, a, d, v)) return 1;
  MotionPlayer* mp = motion_of_player(p);
  const std::uint32_t g = gap(b, a);
  const int s = side(b - p->move_angle);
  if (g <= 22) {
    change_motion_keep_phase(mp, 43, static_cast<std::uint8_t>(s));
  } else if (gap(b, a) < gap(p->facing, a) && side(b - a) == side(p->facing - a)) {
    // 194 takes the opposite mirror to 43 and 196, which is what run_steer_step expects of that
    // pair.
    change_motion_keep_phase(mp, 194, static_cast<std::uint8_t>(1 - s));
  } else if (side(p->facing - p->ball_angle) == s) {
    change_motion_keep_phase(mp, 196, static_cast<std::uint8_t>(s));
  } else {
    change_motion_keep_phase(mp, 43, static_cast<std::uint8_t>(s));
  }
  reblend(p, 6);
  // The side s was measured from the course, while run_steer_step measures from the facing; making
  // them equal keeps the mirror valid for its first test.
  p->facing = p->move_angle;
  p->stored_direction = b;
  last_move_angle(p) = p->move_angle;
  side_step_timer(p) = static_cast<std::uint8_t>(E(6));
  return 1;
}

bool start_ball_control_motion(MatchPlayer* p, int position) {
  MotionPlayer* mp = motion_of_player(p);
  // Done ahead of the role test, so a false return has still turned the course to the facing.
  last_move_angle(p) = p->move_angle = p->facing;
  // 255 means no return state, the value finish_motion_and_resume leaves behind.
  if (p->return_state != 255) {
    set_motion_at_ratio(mp, 554, position);
    enter_return_state(p);
    reblend(p, 6);
    return true;
  }
  if (p->role == 0 && !is_ball_controller(p)) return false;
  if (g_match_pads.current_direction == 0 && mp->motion_id == 861) {
    set_motion(mp, 0, 0);
    reblend(p, 6);
    p->action_state = kActStand;
    p->sub_state = kSubEntry;
    return true;
  }
  set_motion_at_ratio(mp, 554, position);
  p->wait_timer = static_cast<std::uint8_t>(E(3));
  p->action_state = kActRunWithBall;
  p->sub_state = is_last_toucher(p) ? 18 : 0;
  reblend(p, 6);
  return true;
}

int finish_motion_and_resume(MatchPlayer* p) {
  MotionPlayer* mp = motion_of_player(p);
  if (!motion_finished(mp)) return 0;
  // Must come before the switch, which picks the next action by the id of the follow-up motion now
  // playing.
  play_next_motion_blended(mp);
  // Saved before the standing cases set speed to 0, so move_speed keeps the speed he had.
  p->move_speed = p->speed;
  p->return_state = 255;
  switch (mp->motion_id) {
    case 0:
    case 447:
      p->speed = 0;
      p->action_state = kActMoveToTarget;
      p->sub_state = kSubEntry;
      break;
    case 645: p->action_state = kActDown; p->sub_state = sub_code(DownStep::kAfterSlide); break;
    case 678: p->action_state = kActDown; p->sub_state = sub_code(DownStep::kAfterFallMotion); break;
    case 709: p->action_state = kActEaseOff; p->sub_state = sub_code(EaseOffStep::kSlowing); break;
    default: p->action_state = kActEaseOff; p->sub_state = sub_code(EaseOffStep::kStopFacingBall); break;
  }
  return 1;
}
