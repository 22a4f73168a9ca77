/*
 * Decides whether a player takes an arriving ball with a reception motion, and starts that motion
 * as action state 14. The ball is predicted K frames ahead; its height and distance at that moment
 * pick a class, the class and the ball's course pick a motion, and tests of speed, angle and
 * timing can still refuse it. Each stage reads values settled by the one before, and the block
 * that writes the player's new state stands after the last test. Two bits of the shared
 * player-frame memo block a repeated attempt.
 */
#include "match/actions/first_touch_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/ability_scaling.h"
#include "match/actions/action_local.h"
#include "match/actions/all_players.h"
#include "match/actions/ball_gates.h"
#include "match/actions/meeting_fields.h"
#include "match/actions/meeting_rules.h"
#include "match/actions/meeting_start.h"
#include "match/actions/motion_meets_ball.h"
#include "match/actions/player_predicates.h"
#include "match/actions/return_states.h"
#include "match/actions/squared_distance.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

constexpr std::uint32_t kMemoFirstTouchChoice = 0x1;
constexpr std::uint32_t kMemoReception = 0x40;
constexpr std::uint32_t kDashCommand = 0x800;
constexpr std::uint8_t kNoReception = 255;
constexpr int kHeightClasses = 15;
constexpr int kDistanceClasses = 17;

// Row r is height class 14 - r, column c distance class 16 - c.
constexpr std::uint8_t kReceptionTable[kHeightClasses][kDistanceClasses] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 3, 7, 7, 7, 7, 7, 7, 7},
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 3, 7, 7, 7, 7, 7, 7, 7},
    {0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7},
    {0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7},
    {0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7},
    {0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 12, 12, 12, 12, 12, 12, 12},
    {1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 12, 12, 12, 12, 12, 12, 12},
    {1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8},
    {1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8},
    {1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 9, 9, 9},
    {1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 9, 9, 9, 9, 9, 9, 9},
    {2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 8, 8, 8, 7, 7, 7, 7},
    {2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 10, 10, 10, 10, 10, 10, 10},
    {2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 10, 10, 10, 10, 10, 10, 10},
    {2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 10, 10, 10, 10, 10, 10, 10},
};

std::uint16_t toward(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
bool pad_held() { return g_player_frame.current_direction_bits != 0; }
bool in_state(const MatchPlayer* p, std::initializer_list<std::uint16_t> states) { return is(p->action_state, states); }
bool beyond_pitch(float x, float z) { return std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ; }

// The reception motion of a class with its mirror flag; 0 for none.
struct Reception {
  // Zero doubles as the refusal value, so callers must test it before using the motion.
  std::uint16_t motion = 0;
  int mirror = 0;
};

struct ReceptionView {
  MatchPlayer* p;
  std::uint16_t O;     // the turned facing
  std::uint16_t bd;    // the ball's direction
  std::int32_t bs;     // the ball's speed
  float vz;            // its vertical speed
  std::uint32_t m;     // gap(ball direction, O)
  // A difference of exactly 0 or 0x8000 counts as side 1, here and for flag4.
  int side;            // the side of O toward which the ball travels
  int flag4;           // the side of O on which the ball lies
  // Look-ahead in frames; the height, distance and contact tests must all use this same value.
  int K;
};

// The first motion of a pair for the preferred foot equal to the side (mirror
// side), else the second with the mirror flipped.
Reception by_foot(const ReceptionView& v, std::uint16_t first, std::uint16_t second) {
  // With side 1 and foot bit 0 the result is the second motion with mirror 0; with foot bit 1 it
  // is the first motion with mirror 1.
  const int foot = static_cast<int>(squad_word(v.p, 84) & 1u);
  if (foot == v.side) return {first, v.side};
  return {second, v.side ^ 1};
}

// Turns a class into a motion, or into motion 0 when the ball's course or the held pad direction
// does not suit it. Class 255 and any value without a case end in the default refusal.
Reception reception_motion(const ReceptionView& v, std::uint8_t cls) {
  MatchPlayer* p = v.p;
  const bool pad = pad_held();
  const std::uint16_t pd = pad_direction(p);
  const float avz = std::fabs(v.vz);
  const bool from_opp = ball_from_opponents(p);
  switch (cls) {
    case 0:
    case 3:
      return by_foot(v, 497, 494);
    case 2: {
      if (pad && gap(v.O, pd) <= 32) return {};
      // Either a fast ball or a strong vertical speed is enough to go on; the class is refused
      // when both are low.
      if (v.bs < 9216 && avz < 4512.0f) return {};
      if (v.m <= 16 || v.m >= 96) return {};
      if (v.m <= 32 && v.bs < p->speed) return {};
      if (g_ball.state == 1 && v.m <= 32 && pad && !from_opp) return {};
      return by_foot(v, 495, 492);
    }
    case 1:
    case 4:
    case 5: {
      // A ball running nearly along the facing needs twice the speed: at 6000 it is refused with a
      // gap of 20 and passes this test with a gap of 40.
      if (v.bs < 4096 || (v.bs < 8192 && v.m <= 32)) return {};
      const Reception r = by_foot(v, 496, 493);
      if (pad && gap(pd, v.O) <= 32) return {};
      return r;
    }
    case 6: {
      Reception r;
      // A fast forward run uses the footed pair and its stricter ball speed floor of 9216;
      // otherwise 889 is used and the floor below, 6144, applies.
      if (running_forward_fast(p)) {
        r = by_foot(v, 495, 492);
        if (pad && gap(v.O, pd) <= 32) return {};
        if (v.bs < 9216 && avz < 4512.0f) return {};
      } else {
        r = {889, v.side};
      }
      if (g_ball.state == 1 && v.m <= 32 && pad && !from_opp) return {};
      if (v.bs < 6144 && avz < 4512.0f) return {};
      if (v.m <= 16) return {};
      return r;
    }
    case 7: {
      const bool aside = (gap(v.O, v.bd) > 31 && v.bs > 5120) || gap(p->facing, p->ball_angle) > 31;
      // Reads the vertical speed predicted for the contact frame, not the present one, because the
      // ball's flight can change before then.
      if (static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(v.K)]) < -3008.0f) return {};
      return {static_cast<std::uint16_t>(aside ? 874 : 876), v.flag4};
    }
    case 8:
    case 9:
      if (gap(v.O, p->ball_angle) > 47) return {};
      return {845, v.flag4};
    case 10:
      if (newest_toucher() == p->id || !from_opp) return {};
      return {793, v.side};
    case 12:
      if (gap(v.O, p->ball_angle) > 63) return {};
      return {863, v.flag4};
    default:
      return {};
  }
}

// Step 26: a player arriving much too fast keeps only some receptions.
Reception slowed_reception(const ReceptionView& v, Reception r) {
  // Replaces a motion by one step only, so 495 becomes 889 and is not looked up again. A motion
  // without an entry ends the attempt.
  switch (r.motion) {
    case 495: return {889, r.mirror};
    case 496: return {892, r.mirror};
    case 889:
      if (!ball_from_opponents(v.p)) return {};
      return {793, r.mirror};
    case 892:
      if (gap(v.O, v.p->ball_angle) >= 48) return {};
      return {845, r.mirror};
    case 888: return {887, r.mirror};
    case 887: {
      const bool aside = gap(v.O, v.bd) >= 32 && v.bs > 5120;
      return {static_cast<std::uint16_t>(aside ? 874 : 876), v.flag4};
    }
    default: return {};
  }
}

std::uint16_t reception_sub_state(MatchPlayer* p, std::uint16_t motion) {
  switch (motion) {
    case 563: return 192;
    case 793: case 796: case 876: return 8;
    case 839: case 845:
      // Besides returning the sub-state, this case writes the contact mode, so the caller must
      // reset that field before the call, not after it.
      ball_contact_mode(p) = 3;
      return 17;
    case 863: return 176;
    case 873: case 874: return 160;
    default: return 144;
  }
}

}  // namespace

std::uint8_t reception_class(int height_class, int distance_class) {
  if (height_class < 0 || height_class >= kHeightClasses || distance_class < 0 || distance_class >= kDistanceClasses)
    return kNoReception;
  // Both axes are stored in reverse: height class 5 and distance class 3 read row 9, column 13,
  // which holds 9. The range test above keeps the two subtractions inside the table.
  return kReceptionTable[14 - height_class][16 - distance_class];
}

// Returns true once state 14 has been entered. Refusals return before the start block, but they
// still use up the memo bit.
bool try_start_state_14(MatchPlayer* p) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoReception) return false;
  // Set before the tests, so a refused attempt also blocks later calls while the bit stands.
  memo |= kMemoReception;
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  const float vz = g_ball.m.vertical_speed;
  const float avz = std::fabs(vz);
  const std::uint16_t J = p->ball_angle;
  const bool pad = pad_held();
  // 2-7.
  if ((owner != 0 && owner != p->id) || !touch_delay_passed(p)) return false;
  if (in_state(p, {4, 5, 6, 8, 9, 10, 42, 65})) return false;
  if (newest_toucher() == p->id && g_ball.state != 11) return false;
  if (bs < 4096 && avz < 6016.0f) return false;
  // A player already running fast along his facing with the dash command keeps running instead of
  // starting a reception.
  if (p->speed > pace_limit(p, 3328) && gap(p->facing, p->move_angle) <= 32 && (p->command_bits & kDashCommand))
    return false;
  if (ball_arrives_at_upper_body(p) && gap(p->facing, J) >= 56) return false;
  // 8-12.
  const int K = frames_to_cover(8.0f, player_motion_rate(p));
  if (ball_point_contested(p, K, 0x4000)) return false;
  const float bx = pred_x(K), bz = pred_z(K), hb = pred_y(K);
  const std::uint16_t Pa = angle_to_point(p->x, p->z, bx, bz);
  if (gap(Pa, bd) >= 96 && p->speed < 1536) return false;
  // When the ball is easy to meet, the held pad direction has priority and can refuse the
  // reception; a hard ball skips these refusals.
  if (!ball_hard_to_meet(p, Pa, K)) {
    const std::uint16_t pd = pad_direction(p);
    if (pad && gap(p->facing, pd) <= 32) return false;
    if ((gap(p->facing, bd) <= 32 || gap(Pa, bd) <= 32) && pad && p->speed > pace_limit(p, 4352) && vz < 7520.0f &&
        (gap(pd, p->facing) <= 48 || gap(pd, Pa) <= 48))
      return false;
  }
  if (gap(J, Pa) >= 96) return false;
  // 13-17.
  const std::uint32_t s = gap(p->facing, bd) <= 16 ? 2048u : static_cast<std::uint32_t>(4096 - p->speed / 4);
  const std::uint16_t O = toward(Pa, p->facing, s);
  if (bs > 8192 && gap(O, bd) >= 112) return false;
  if (bs < 8192 && static_cast<float>(scale_by_ability(p, -160)) < hb && gap(O, bd) <= 32 && avz < 6016.0f)
    return false;
  if (static_cast<float>(scale_by_ability(p, -144)) < hb && vz > 0.0f && vz < 3008.0f &&
      (bs < 8192 || gap(O, bd) <= 16) && gap(J, O) <= 16)
    return false;
  // Marks a fast ball met across the line by a fast player. It relaxes the speed limits further
  // down, so it must be settled before them.
  const bool flag3 = g_ball.prediction.speed[prediction_frame(K)] >= pace_limit(p, 6400) &&
                     p->speed > pace_limit(p, 5376) && gap(O, bd) >= 32 && ball_hard_to_meet(p, O, K);
  // 18-20. The classes.
  const std::uint32_t dsq = squared_distance(p->x, p->z, bx, bz);
  // Refuses a predicted ball within 128 units, compared as squares to avoid the root.
  if (dsq <= 16384 || gap(p->facing, O) > 32) return false;
  const std::int32_t a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  const auto d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dsq)));
  // Takes off the run made in K frames, then scales by the player's own measure. With d 400, speed
  // 4096, K 10 and a 32: 400 - 80 = 320, scaled to 2287, divided by 180, gives class 12.
  std::int32_t dclass = ((d - p->speed * K / 512) * 1830 / 256) / (a + 148);
  // A run longer than the distance left puts the contact point on the ball:
  // the nearest class.
  if (dclass < 0) dclass = 0;
  const std::uint32_t m = gap(bd, O);
  if (m >= 112 || dclass >= kDistanceClasses) return false;
  // The sign of the height is dropped and the result truncated: height -100 with a 32 gives 714.8
  // / 180, class 3.
  const auto hclass = static_cast<std::int32_t>(std::fabs(hb) * 7.1484375f / static_cast<float>(a + 148));
  if (hclass >= kHeightClasses) return false;
  // 21.
  const std::uint16_t l = toward(pad_direction(p), O, 0x2000);
  if (point_in_own_goal(p, l, bx, bz, 1024)) return false;
  if (beyond_pitch(static_cast<float>(static_cast<std::int32_t>(bx + static_cast<float>(dir_step_x(l, 512)))),
                   static_cast<float>(static_cast<std::int32_t>(bz + static_cast<float>(dir_step_z(l, 512))))))
    return false;
  // 22, 23.
  ReceptionView v{p, O, bd, bs, vz, m, static_cast<std::uint16_t>(bd - O) <= 0x8000 ? 1 : 0,
                  static_cast<std::uint16_t>(J - O) <= 0x8000 ? 1 : 0, K};
  const std::uint8_t cls = reception_class(hclass, dclass);
  Reception r = reception_motion(v, cls);
  if (r.motion == 0) return false;
  // 24-26.
  ContactReach c = contact_reach(p, r.motion, O, r.mirror, K);
  std::int32_t t = c.speed;
  // Motion 495 gives way to 563 when it would demand too much speed; the reach must then be
  // computed again, since it belongs to the motion.
  if (r.motion == 495 && last_touch_not_own_side(p) && (t > p->speed + 1024 || t > p->top_speed * 95 / 100)) {
    r.motion = 563;
    c = contact_reach(p, r.motion, O, r.mirror, K);
    t = c.speed;
  }
  // The player is much faster than the motion: at speed 8000 a contact speed of 5000 is too slow,
  // as 7560 is below 8000.
  if (t + 2560 < p->speed) {
    r = slowed_reception(v, r);
    if (r.motion == 0) return false;
  }
  // 27.
  const bool has_return = (p->return_state & 0xff) != 255;
  if (gap(O, bd) <= 32 && (has_return || gap(pad_direction(p), O) >= 32) && gap(J, O) <= 48) return false;
  if (r.motion == 496 && gap(O, bd) <= 24) return false;
  // 28-31.
  const std::uint16_t lo3 = c.direction;
  // Both ends are moved one frame on, the contact point by the player's velocity and the ball to
  // its prediction at K + 1.
  const std::uint16_t Z = angle_to_point(c.x + p->vx, c.z + p->vz, pred_x(K + 1), pred_z(K + 1));
  // Without flag3 the two bounds together need a player speed of at least 2048, otherwise no
  // contact speed fits.
  if (!((t <= p->speed + 2048 && t >= 4096) || flag3)) return false;
  if ((r.motion == 887 || r.motion == 888) && g_ball.prediction.speed[prediction_frame(K)] < pace_limit(p, 6400))
    return false;
  const std::int32_t top95 = p->top_speed * 95 / 100;
  // Without flag3 this is the tighter limit: speed 5000 allows contact speeds up to 6024 if 95
  // percent of top speed permits, although the test above accepted 7048.
  const std::int32_t aa = std::min(std::max(p->speed + 1024, 4096), top95);
  if (!((flag3 && gap(p->move_angle, Z) >= gap(p->move_angle, lo3) && gap(lo3, bd) < 60) || aa >= t)) return false;
  // 32, 33.
  const float rate = player_motion_rate(p);
  if (!motion_meets_ball(p, r.motion, O, p->speed * 95 / 100, r.mirror, 2, K, 10, rate, 2)) return false;
  if (t > top95 && !flag3) return false;
  if (t > p->speed + 2048) {
    if (!flag3) return false;
  } else if (!flag3 && aa + 1024 < g_player_frame.meet_speed) {
    return false;
  }
  // 34, 35.
  const std::int32_t before = p->speed;
  turn_toward_by_motion(p, O);
  start_meeting_motion_at(p, r.motion, 2, r.mirror, K);
  touch_frame(p) = static_cast<std::uint8_t>(K);
  p->wanted_angle = O;
  resume_player_run(p);
  reblend(p, 4);
  p->speed = std::min(p->speed, top95);
  p->move_speed = p->speed;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, O, K));
  ball_contact_mode(p) = 0;
  // Must precede remember_return_state, which would otherwise run with return state 5 or 6 still
  // set.
  if (p->control_kind != 0 && (p->return_state == 5 || p->return_state == 6)) p->return_state = 255;
  remember_return_state(p);
  p->action_state = 14;
  meet_speed_gap(p) = std::abs(before - p->speed);
  // Comes after the contact mode was reset to 0, because motions 839 and 845 set it to 3 in this
  // call.
  p->sub_state = reception_sub_state(p, r.motion);
  return true;
}

// Entry to the reception attempt with its own memo bit, separate from the one inside
// try_start_state_14. The second argument has no influence on the choice.
bool choose_first_touch_motion(MatchPlayer* p, std::uint16_t) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoFirstTouchChoice) return false;
  memo |= kMemoFirstTouchChoice;
  if (!touch_delay_passed(p) || ball_path_bearing(p, 0)) return false;
  return try_start_state_14(p);
}
