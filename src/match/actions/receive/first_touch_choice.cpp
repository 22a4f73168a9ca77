/*
 * Decides whether a player starts a motion to meet the ball, and which one, from the predicted
 * ball path, his facing and speed, the pad and nearby opponents. choose_first_touch_motion is the
 * way in: it tries the table-driven reception of try_start_state_14 first, then walks three start
 * offsets, sorts the ball by height into a family and hands an Offset to that family's branch. A
 * branch reports that it started, that the next offset may try, or that the whole choice ends.
 * Both paths first test candidates against the prediction and then write the player's motion,
 * speed and states. Memo bits in g_player_frame let each path run once until they are cleared.
 */
#include "match/actions/receive/first_touch_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/first_touch_starters.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/carry/running_touches.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

// Each search has its own bit, so choose_first_touch_motion can mark itself as done and still call
// try_start_state_14.
constexpr std::uint32_t kMemoFirstTouchChoice = 0x1;
constexpr std::uint32_t kMemoReception = 0x40;
// No case in reception_motion handles 255, so it ends in the default there and yields motion 0, a
// refusal.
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

bool in_state(const MatchPlayer* p, std::initializer_list<std::uint16_t> states) { return is(p->action_state, states); }
// The pitch is centred on the origin, so one magnitude test covers both ends; a point exactly on a
// line still counts as inside.
bool beyond_pitch(float x, float z) { return std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ; }

// The reception motion of a class with its mirror flag; 0 for none.
struct Reception {
  std::uint16_t motion = 0;
  int mirror = 0;
};

// Values taken once in try_start_state_14, so that the first pick and the slowed-down replacement
// judge the same ball and facing.
struct ReceptionView {
  MatchPlayer* p;
  std::uint16_t O;     // the turned facing
  std::uint16_t bd;    // the ball's direction
  std::int32_t bs;     // the ball's speed
  float vz;            // its vertical speed
  std::uint32_t m;     // gap(ball direction, O)
  int side;            // the side of O toward which the ball travels
  int flag4;           // the side of O on which the ball lies
  int K;
};

// The first motion of a pair for the preferred foot equal to the side (mirror
// side), else the second with the mirror flipped.
Reception by_foot(const ReceptionView& v, std::uint16_t first, std::uint16_t second) {
  // In both results the mirror flag comes out equal to foot, while the side decides between first
  // and second. With foot 1, side 1 gives first with mirror 1, and side 0 gives second with mirror
  // 0 ^ 1 = 1.
  const int foot = static_cast<int>(squad_word(v.p, 84) & 1u);
  if (foot == v.side) return {first, v.side};
  return {second, v.side ^ 1};
}

// Turns a table class into a motion, or into motion 0 when the ball's speed, its angle to O or the
// held pad speaks against it. It writes nothing, so a refusal leaves the player as he was.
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
      // Either enough speed or enough vertical speed is sufficient; the ball is refused when it
      // lacks both.
      if (v.bs < 9216 && avz < 4512.0f) return {};
      // Leaves gaps of 17 to 95: the ball has to cross O, neither running along it nor coming
      // nearly straight against it.
      if (v.m <= 16 || v.m >= 96) return {};
      // At a narrow crossing angle a ball slower than the player is refused.
      if (v.m <= 32 && v.bs < p->speed) return {};
      if (g_ball.state == kBallSetPieceKick && v.m <= 32 && pad && !from_opp) return {};
      return by_foot(v, 495, 492);
    }
    case 1:
    case 4:
    case 5: {
      if (v.bs < 4096 || (v.bs < 8192 && v.m <= 32)) return {};
      const Reception r = by_foot(v, 496, 493);
      if (pad && gap(pd, v.O) <= 32) return {};
      return r;
    }
    case 6: {
      // A fast forward runner gets the motion pair and the speed limits of class 2, anyone else
      // 889. The 6144 test below therefore matters for the non-runner: at ball speed 7000 and
      // vertical speed 3000 a runner is refused here, while the other player goes on.
      Reception r;
      if (running_forward_fast(p)) {
        r = by_foot(v, 495, 492);
        if (pad && gap(v.O, pd) <= 32) return {};
        if (v.bs < 9216 && avz < 4512.0f) return {};
      } else {
        r = {889, v.side};
      }
      if (g_ball.state == kBallSetPieceKick && v.m <= 32 && pad && !from_opp) return {};
      if (v.bs < 6144 && avz < 4512.0f) return {};
      if (v.m <= 16) return {};
      return r;
    }
    case 7: {
      const bool aside = (gap(v.O, v.bd) > 31 && v.bs > 5120) || gap(p->facing, p->ball_angle) > 31;
      // Uses the vertical speed predicted for the contact frame, not the present one in v.vz.
      // Heights are negative upward, so a strongly negative speed means a ball still rising at
      // contact.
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
  // Makes one step down and does not chain: 495 becomes 889 and stays so, although 889 has its own
  // replacement. Motions without a case, such as 492 or 563, are refused.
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
      // Besides returning the sub-state this sets the contact mode, so the caller has to clear
      // ball_contact_mode before the call, not after it.
      ball_contact_mode(p) = 3;
      return 17;
    case 863: return 176;
    case 873: case 874: return 160;
    default: return 144;
  }
}

}  // namespace

std::uint8_t reception_class(int height_class, int distance_class) {
  // Out-of-range classes give the refusal value instead of reading outside the table.
  if (height_class < 0 || height_class >= kHeightClasses || distance_class < 0 || distance_class >= kDistanceClasses)
    return kNoReception;
  // Both indices run backwards. Height class 7 and distance class 13 read row 7, column 3, which
  // is class 1; height 0 and distance 0 read the last cell, class 10.
  return kReceptionTable[14 - height_class][16 - distance_class];
}

// Runs a chain of refusals, picks a motion from the table, checks its reach and speed against the
// ball, and then commits. The player's own fields are written directly here from step 34 on; code
// that can refuse belongs before that point.
bool try_start_state_14(MatchPlayer* p) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoReception) return false;
  // Set before the tests, so a refusal is remembered too, and a second call returns false even if
  // the first one started a motion.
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
  // The last toucher may not receive his own ball unless it has been deflected since.
  if (newest_toucher() == p->id && g_ball.state != kBallDeflected) return false;
  if (bs < 4096 && avz < 6016.0f) return false;
  if (p->speed > pace_limit(p, 3328) && gap(p->facing, p->move_angle) <= 32 && (p->command_bits & kDashCommand))
    return false;
  if (ball_arrives_at_upper_body(p) && gap(p->facing, J) >= 56) return false;
  // 8-12.
  const int K = frames_to_cover(8.0f, player_motion_rate(p));
  if (ball_point_contested(p, K, 0x4000)) return false;
  const float bx = pred_x(K), bz = pred_z(K), hb = pred_y(K);
  const std::uint16_t Pa = angle_to_point(p->x, p->z, bx, bz);
  if (gap(Pa, bd) >= 96 && p->speed < 1536) return false;
  // When the ball is hard to meet, the pad tests inside are waived and the reception may go on
  // against the held direction.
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
  // Heights are negative upward, so a predicted height greater than the scaled -160 means the ball
  // is lower than that mark.
  if (bs < 8192 && static_cast<float>(scale_by_ability(p, -160)) < hb && gap(O, bd) <= 32 && avz < 6016.0f)
    return false;
  if (static_cast<float>(scale_by_ability(p, -144)) < hb && vz > 0.0f && vz < 3008.0f &&
      (bs < 8192 || gap(O, bd) <= 16) && gap(J, O) <= 16)
    return false;
  // Marks a fast ball crossing a fast player who can hardly meet it otherwise. It lifts the speed
  // window and the speed caps of steps 28 to 33.
  const bool flag3 = g_ball.prediction.speed[prediction_frame(K)] >= pace_limit(p, 6400) &&
                     p->speed > pace_limit(p, 5376) && gap(O, bd) >= 32 && ball_hard_to_meet(p, O, K);
  // 18-20. The classes.
  const std::uint32_t dsq = squared_distance(p->x, p->z, bx, bz);
  // 16384 is 128 squared: a contact point this close, or a turned facing too far from the present
  // one, is refused.
  if (dsq <= 16384 || gap(p->facing, O) > 32) return false;
  // Six bits, so a is 0 to 63 and the divisor a + 148 below lies between 148 and 211 and cannot be
  // zero. A larger a puts the same distance or height into a lower class.
  const std::int32_t a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  const auto d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dsq)));
  // Takes off the way the player covers by himself in K frames, then scales. With d 400, speed
  // 2560, K 10 and a 32: 400 - 50 = 350, 350 * 1830 / 256 = 2501, and 2501 / 180 gives class 13.
  std::int32_t dclass = ((d - p->speed * K / 512) * 1830 / 256) / (a + 148);
  // A run longer than the distance left puts the contact point on the ball:
  // the nearest class.
  if (dclass < 0) dclass = 0;
  const std::uint32_t m = gap(bd, O);
  if (m >= 112 || dclass >= kDistanceClasses) return false;
  // 7.1484375 is 1830 / 256, so heights and distances share one scale. A height of -200 with a 32
  // gives 1429.7 / 180, class 7.
  const auto hclass = static_cast<std::int32_t>(std::fabs(hb) * 7.1484375f / static_cast<float>(a + 148));
  if (hclass >= kHeightClasses) return false;
  // 21.
  const std::uint16_t l = toward(pad_direction(p), O, 0x2000);
  // The spot 512 units on from the contact along the steered direction has to stay on the pitch,
  // and the touch must not lead into the own goal.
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
  // If 495 asks for more than a modest gain in speed, 563 takes its place. The reach depends on
  // the motion, so c and t have to be worked out again.
  if (r.motion == 495 && last_touch_not_own_side(p) && (t > p->speed + 1024 || t > p->top_speed * 95 / 100)) {
    r.motion = 563;
    c = contact_reach(p, r.motion, O, r.mirror, K);
    t = c.speed;
  }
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
  // Looks one frame past the contact: the bearing from the contact point, moved by the player's
  // velocity, to the ball at K + 1.
  const std::uint16_t Z = angle_to_point(c.x + p->vx, c.z + p->vz, pred_x(K + 1), pred_z(K + 1));
  if (!((t <= p->speed + 2048 && t >= 4096) || flag3)) return false;
  if ((r.motion == 887 || r.motion == 888) && g_ball.prediction.speed[prediction_frame(K)] < pace_limit(p, 6400))
    return false;
  const std::int32_t top95 = p->top_speed * 95 / 100;
  // The speed the player may reach: a gain of 1024, at least 4096, at most 95 percent of top
  // speed. Speed 5000 with top speed 7000 gives min(6024, 6650) = 6024, so without flag3 the
  // contact speed t has to lie between 4096 and 6024.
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
  // The cap comes before move_speed is copied, which keeps the two speeds equal.
  p->speed = std::min(p->speed, top95);
  p->move_speed = p->speed;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, O, K));
  ball_contact_mode(p) = 0;
  // Has to come before remember_return_state, so that a return state of 5 or 6 is already dropped
  // when that call runs.
  if (p->control_kind != 0 && (p->return_state == 5 || p->return_state == 6)) p->return_state = 255;
  remember_return_state(p);
  p->action_state = kActMeetBall;
  meet_speed_gap(p) = std::abs(before - p->speed);
  // Runs after the contact mode was cleared, because for 845 it sets the mode to 3.
  p->sub_state = reception_sub_state(p, r.motion);
  return true;
}

namespace {

constexpr std::uint32_t kSecondManRequest = 0x200;
constexpr std::uint32_t kFarBallPointSq = 1638400;  // 1280 squared
// 256 squared, the distance within which a marker spoils a dropping touch.
constexpr std::uint32_t kMarkedPointSq = 65536;
constexpr float kOwnGoalAreaZ = 963.0f;
// Written for one side of the pitch; choose_first_touch_motion flips the sign of x for the other
// side before it compares.
constexpr float kOwnGoalAreaX = -(kGoalLineX - 512.0f);

// Heights are negative upward: a smaller value is a higher ball, which turns around the
// comparisons with contact heights below.
float pred_h(int n) { return pred_y(n); }
float pred_vz(int n) { return static_cast<float>(g_ball.prediction.vertical_speed[prediction_frame(n)]); }
std::int32_t pred_s(int n) { return g_ball.prediction.speed[prediction_frame(n)]; }
// The ball at frame n lies above the scaled height v.
bool above_scaled(const MatchPlayer* p, int n, std::int32_t v) {
  return pred_h(n) < static_cast<float>(-scale_by_ability(p, v));
}
// The unsigned 16-bit difference handles the wrap at zero. From b 0xF000 to a 0x1000 the
// difference is 0x2000, giving 1; swapped it is 0xE000, giving 0. Equal and exactly opposite
// angles both give 1.
int side_flag(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint16_t>(a - b) <= 0x8000 ? 1 : 0; }
bool is_trap_family(std::uint16_t m) { return is(m, {835, 840, 841, 864}); }

// The values one start offset k of the choice works with.
struct Offset {
  MatchPlayer* p;
  // ref is the caller's direction, ba the ball's angle from the player, b its travel direction, w
  // the pad direction or facing. pt is the bearing to the predicted ball, d the same unless a
  // special case replaces it, and t the resulting touch direction.
  std::uint16_t ref, ba, b, w, t, pt, d;
  std::int32_t bs, spd0;
  // dso is the squared distance to the opposing active player, ad the angle between touch
  // direction and facing.
  std::uint32_t dso, ad;
  // k is the number of motion frames before the contact and kk the frame the motion starts at;
  // they add up to 10. f is k converted to prediction frames.
  int k, kk, f, fb, move_side_flag, same;
  float rate;
  bool in_state, faked;
};

bool feasible(const Offset& o, std::uint16_t m, std::uint16_t d, std::int32_t v, int mirror, int n) {
  return motion_meets_ball(o.p, m, d, v, mirror, o.kk, n, 10, o.rate, o.same);
}
std::int32_t speed90(const MatchPlayer* p) { return p->speed * 9 / 10; }

// Result of a family branch: started, go on with the next offset, or end
// the whole choice.
enum class Branch { kStarted, kNext, kEnd };

// The last step of a start: it compares the speed from before the choice with the present one, so
// it has to follow the calls that start and aim the motion.
void start_in_state_14(MatchPlayer* p, std::int32_t spd0, int blend, std::uint16_t sub_state) {
  remember_return_state(p);
  reblend(p, blend);
  meet_speed_gap(p) = std::abs(spd0 - p->speed);
  ball_contact_mode(p) = 3;
  p->action_state = kActMeetBall;
  p->sub_state = sub_state;
}

// Replaces a motion just started. The aim is repeated because it was made for the previous motion.
void restart_with(MatchPlayer* p, std::uint16_t m, int s, int mirror, int f, std::uint16_t d) {
  start_meeting_motion_at(p, m, s, mirror, f);
  aim_motion_at_ball_point(p, d, 0, f, 0);
}

// Tries the special touches in order, about-turn, turned run, ball against the facing, run-on, and
// falls back on a plain trap. The first that starts wins, so the order sets their priority.
Branch trap_branch(Offset& o, std::uint16_t family) {
  MatchPlayer* p = o.p;
  const float avz = std::fabs(g_ball.m.vertical_speed);
  if (gap(p->facing, o.ref) > 47 || (g_ball_play.ball_owner == p->id && std::fabs(std::trunc(avz)) < 2256.0f))
    return Branch::kNext;
  // The starter gives three answers: 1 has started, 2 rules out this offset, and 0 lets the branch
  // go on. It is asked only while carried first touches are open.
  const int about = carried_first_touches_open() ? start_about_turn_touch(p, o.w, o.k, o.f, o.rate) : 0;
  if (about == 1) return Branch::kStarted;
  if (about == 2) return Branch::kNext;
  if (o.fb == o.move_side_flag && turned_run_meet_test(p, o.ref) &&
      start_turned_run_touch(p, family, o.t, o.t, o.fb, o.f, o.spd0, o.k, o.same))
    return Branch::kStarted;
  // A ball against the facing does not fall through to the plain trap: one of the three starters
  // takes it or the offset is given up.
  if (ball_against_facing(p, o.f, o.ref, o.t, o.ad)) {
    if ((carried_first_touches_open() && start_turning_touch(p, o.w, gap(o.w, o.b + 0x8000))) ||
        start_cushioned_first_touch(p, family, o.f, o.t, o.ref, o.d, o.w, o.spd0, o.k, o.same) ||
        start_deflecting_touch(p))
      return Branch::kStarted;
    return Branch::kNext;
  }
  const std::uint16_t t2 = toward(o.t, p->facing, 0x1800);
  if (run_on_touch_allowed(p, p->facing, o.ref) &&
      start_run_on_first_touch(p, t2, p->facing, o.ref, o.f, o.spd0, o.k, o.same))
    return Branch::kStarted;
  const int mirror = closer_contact_variant(p, family, 0, t2, o.f);
  // A player already in one of these motions ends the whole choice, so the motion is not started
  // afresh.
  if (is(motion_of(p), {835, 839, 841, 845})) return Branch::kEnd;
  std::uint16_t m = family;
  // A fast player moving along his facing does not use the standing trap; he gets 793, 839 or 845,
  // unless the ball runs the same way.
  if (p->speed > pace_limit(p, 4352) && gap(p->facing, p->move_angle) <= 32) {
    if (gap(o.b, p->facing) <= 32) return Branch::kNext;
    m = family == 840 ? 793 : closer_contact_frame(p, pred_h(o.f), 839, 845);
  }
  if (!feasible(o, m, t2, speed90(p), mirror, o.f)) return start_deflecting_touch(p) ? Branch::kStarted : Branch::kNext;
  // Holds for the four trap motions; the running motions chosen above pass.
  if (is_trap_family(m) &&
      (gap(p->facing, o.b) <= 32 || (gap(t2, o.b) <= 32 && gap(t2, p->facing) >= 32)))
    return Branch::kNext;
  if ((m == 840 || m == 841) && p->speed < pace_limit(p, 4352) &&
      static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40)) > 80)
    m = 454;
  turn_toward_by_motion(p, t2);
  start_meeting_motion_at(p, m, o.kk, mirror, o.f);
  p->wanted_angle = t2;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, t2, o.f));
  // Kept because the aiming below can turn the move. A running motion follows only if the move
  // stayed within 56 of this angle.
  const std::uint16_t m0 = p->move_angle;
  aim_motion_at_ball_point(p, t2, 0, o.f, 0);
  // Second refinement, judged by the speed and direction left after aiming: a trap that still
  // moves at more than 3072 becomes its running counterpart. 454 has none and stays.
  if (p->speed > 3072 && gap(p->move_angle, m0) <= 56 && gap(p->wanted_angle, p->move_angle) <= 32) {
    std::uint16_t run = 0;
    if (m == 835 || m == 864) run = 839;
    if (m == 841) run = 845;
    if (m == 840) {
      run = 793;
      p->facing = t2;
    }
    if (run != 0) {
      m = run;
      restart_with(p, m, o.kk, mirror, o.f, t2);
    }
  }
  start_in_state_14(p, o.spd0, 3, m == 793 ? 8 : 17);
  return Branch::kStarted;
}

// Takes the family 877: a pick by pick_first_touch_motion is tested, started and aimed, and may
// then be changed for a running motion according to the angle between move and touch.
Branch dropping_branch(Offset& o) {
  MatchPlayer* p = o.p;
  const int about = carried_first_touches_open() ? start_about_turn_touch(p, o.w, o.k, o.f, o.rate) : 0;
  if (about == 1) return Branch::kStarted;
  if (about == 2) return Branch::kNext;
  // A slow ball with a marker within 256 of the spot 224 beyond the contact ends the choice
  // altogether; later offsets are not tried.
  if (g_ball.m.speed < 5120 && marker_dist_sq(p, pred_x(o.f) + static_cast<float>(dir_step_x(o.t, 224)),
                                              pred_z(o.f) + static_cast<float>(dir_step_z(o.t, 224))) <= kMarkedPointSq)
    return Branch::kEnd;
  FirstTouchPick pick = pick_first_touch_motion(p, o.t, o.t, o.w, o.pt, o.ref, o.f, o.dso, true);
  bool ok = pick.motion != 0 && feasible(o, pick.motion, pick.direction, speed90(p), pick.mirror, o.f);
  if (!ok) {
    if (pick.motion == 861 && pad_held() && gap(o.w, p->move_angle) <= 32) return Branch::kNext;
    // Second pick with the last argument false, made if the first gave no motion or one that does
    // not meet the ball.
    pick = pick_first_touch_motion(p, o.t, o.t, o.w, o.pt, o.ref, o.f, o.dso, false);
    ok = pick.motion != 0 && feasible(o, pick.motion, pick.direction, speed90(p), pick.mirror, o.f);
    if (!ok) return Branch::kNext;
  }
  std::uint16_t m = pick.motion;
  std::uint16_t D = pick.direction;
  int mirror = pick.mirror;
  // Fits 877 to the ball's height. With a contact height of -200, a ball at -170 is lower than
  // -176 and takes 457, one at -250 is higher than -240 and takes 886.
  if (m == 877) {
    const float c = contact_height(p, 877);
    if (pred_h(o.f) > c + 24.0f) m = 457;
    else if (pred_h(o.f) < c - 40.0f) m = 886;
  }
  if (is(m, {877, 457, 886, 878, 879, 880, 881, 885})) p->facing = toward(o.b + 0x8000, p->facing, 0x2000);
  start_meeting_motion_at(p, m, o.kk, mirror, o.f);
  p->wanted_angle = D;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, D, o.f));
  aim_motion_at_ball_point(p, D, 0, o.f, 0);
  if (is(m, {877, 880, 885})) {
    // Measured after the aim, as that settles the move angle. Angles between 0x2000 and 0x2800
    // match no case and keep the motion.
    const std::uint32_t g = angle_distance(D, p->move_angle);
    std::uint16_t run = 0;
    if (g <= 0x2000 && p->speed > 3072) {
      run = p->speed > pace_limit(p, 4352) ? 871 : 866;
      if (run == 871) {
        // 871 is played toward the ball point, so the wanted angle and the turn steps have to be
        // set again for the new D.
        D = o.pt;
        p->wanted_angle = D;
        p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, D, o.f));
      }
      mirror = side_flag(o.ref, o.pt);
    } else if (g >= 0x2800 && g <= 0x5800 && p->speed > 2048) {
      run = g <= 3840 ? 884 : 883;
      mirror = side_flag(p->move_angle, D);
    } else if (g > 0x5800 && p->speed > 3072) {
      run = 865;
      mirror = side_flag(o.ba, D);
    }
    if (run != 0) {
      // Read before the restart replaces the motion, so the new one goes in at the frame the old
      // one had reached.
      const float frame = motion_frame_of(p);
      m = run;
      restart_with(p, m, static_cast<int>(frame), mirror, o.f, D);
    }
  }
  std::uint16_t sub = 19;
  int blend = 4;
  if (m == 861 || m == 876) sub = 8;
  else if (is(m, {878, 879, 881})) sub = 20;
  else if (is(m, {455, 867, 871, 873, 874})) {
    sub = 160;
    blend = 5;
  }
  start_in_state_14(p, o.spd0, blend, sub);
  return Branch::kStarted;
}

// Takes the family 882. The contact is planned six motion frames later than the offset says, so
// the height tests, the reach and the aim use f6 and not o.f.
Branch high_branch(Offset& o) {
  MatchPlayer* p = o.p;
  if (o.in_state) return Branch::kNext;
  const int about = carried_first_touches_open() ? start_about_turn_touch(p, o.w, o.k, o.f, o.rate) : 0;
  if (about == 1) return Branch::kStarted;
  if (about == 2) return Branch::kNext;
  // One of these is enough: he owns the ball, the ball is slow, he is not running fast, or the
  // ball has been free for long.
  if (!(g_ball_play.ball_owner == p->id || o.bs <= 8192 || p->speed <= pace_limit(p, 4352) ||
        ball_free_frames() > static_cast<float>(fr(44))))
    return Branch::kNext;
  const int f6 = frames_to_cover(static_cast<float>(o.k + 6), o.rate);
  const std::int32_t a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  // The upper limit of reach grows with a: for a 35 it is -512 - 544 = -1056, and a ball higher
  // than that is left to the next offset.
  if (pred_h(f6) < static_cast<float>(-512 - 544 * (a + 148) / 183)) return Branch::kNext;
  // A ball still high at contact is let go if it will be inside the touchlines a little later; one
  // about to cross them may still be played.
  if (above_scaled(p, f6, 544) && std::abs(static_cast<std::int32_t>(pred_z(f6 + st(8)))) < static_cast<std::int32_t>(kTouchLineZ)) return Branch::kNext;
  if (o.dso < 65536 || (o.bs + p->speed < 8704 && (gap(p->move_angle, o.b) <= 96 || gap(o.t, o.b) <= 80)))
    return Branch::kNext;
  std::uint16_t m = 0, D = 0;
  int mirror = 0;
  if (o.ad >= 0x2000 && gap(o.t, o.d) >= 48) {
    if (gap(p->facing, o.ba) >= 80) return Branch::kNext;
    m = 868;
    // The turn grows with the angle to the facing: ad 0x2000 gives half of the motion's rate,
    // 0x4000 the whole.
    D = toward(o.t, o.d, static_cast<std::uint32_t>(motion_angle_rate(882, 10, 90) * static_cast<std::int32_t>(o.ad) / 16384));
    mirror = side_flag(o.t, o.d);
  } else {
    if (gap(o.t, p->facing) >= 64 || gap(o.t, o.ba) >= 80 ||
        (p->speed > pace_limit(p, 4352) && gap(o.ba, p->facing) >= 64))
      return Branch::kNext;
    if (p->speed > pace_limit(p, 5376) && gap(p->move_angle, p->facing) <= 32) {
      D = o.pt;
      if (gap(o.ba, o.pt) > 40) {
        m = 455;
        mirror = side_flag(o.ba, o.pt);
      } else {
        m = 456;
        mirror = closer_contact_variant(p, 456, 0, o.pt, f6);
      }
    } else {
      D = o.t;
      m = 882;
      mirror = closer_contact_variant(p, 882, 0, o.t, f6);
    }
  }
  const std::int32_t v = p->speed * 8 / 10;
  if (!feasible(o, m, D, v, mirror, f6)) return Branch::kNext;
  // 869 is a different motion with its own contact, so it has to pass the test again.
  if (m == 882 && gap(D, g_player_frame.meet_direction) > 79 && g_player_frame.meet_speed > 2048) {
    m = 869;
    if (!feasible(o, m, D, v, mirror, f6)) return Branch::kNext;
  }
  const float c = contact_height(p, m);
  if (!((gap(D, o.b) > 32 || gap(D, o.ba) > 48) && pred_h(f6) <= c + 32.0f)) return Branch::kNext;
  start_meeting_motion_at(p, m, o.kk, mirror, f6);
  const ContactReach cp = contact_reach(p, m, D, mirror, f6);
  const std::uint16_t pc = cp.direction;
  if (gap(p->move_angle, pc) > 3) D = shift_by_turn_from_move(p, pc, D, 0x800);
  if (m == 868) p->facing = o.d;
  p->wanted_angle = D;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, D, f6));
  aim_motion_at_ball_point(p, D, 0, f6, 0);
  // Picked after the aim from the real approach: a moving player gets 456 or 455 by the ball's
  // side, a slow or badly aligned one gets 371 if the ball is more than 64 above the contact
  // height. c still belongs to 882 here.
  if (m == 882) {
    std::uint16_t next = 0;
    if (gap(D, pc) <= 32 && p->speed > 3584) {
      if (gap(o.ba, D) <= 40) {
        next = 456;
      } else {
        next = 455;
        mirror = side_flag(o.ba, D);
      }
    } else if (pred_h(f6) < c - 64.0f) {
      next = 371;
    }
    if (next != 0) {
      m = next;
      restart_with(p, m, o.kk, mirror, f6, D);
    }
  }
  start_in_state_14(p, o.spd0, 4, (m == 455 || m == 456) ? 160 : 21);
  return Branch::kStarted;
}

// Takes the family 799 and tries a turned run, then a run-on touch, then the plain low touch. A
// turned run that fails the test leads on to the next kind rather than ending the offset.
Branch low_branch(Offset& o) {
  MatchPlayer* p = o.p;
  const float vzf = pred_vz(o.f);
  // A ball nearly at rest by the contact frame, slow both along the ground and vertically, is not
  // handled here.
  if (!(std::fabs(vzf) >= 1504.0f || pred_s(o.f) > 1024)) return Branch::kNext;
  if (g_ball_play.ball_owner == p->id && std::fabs(std::trunc(g_ball.m.vertical_speed)) < 2256.0f)
    return Branch::kNext;
  const std::uint16_t ob = opponent_bearing_with_lead(p, o.t, 0x40000);
  if (gap(o.t, ob) >= 80) return Branch::kNext;
  if (gap(o.ref, o.b) > 79 && gap(p->facing, o.w) > 31) {
    if ((carried_first_touches_open() && start_turning_touch(p, o.w, gap(o.w, o.b + 0x8000)))) return Branch::kStarted;
    if (pad_held() && o.bs >= 5120 && gap(o.ref, o.b) > 111 &&
        (ball_free_frames() >= static_cast<float>(fr(40)) || !last_touch_not_own_side(p)) &&
        !(gap(o.w, o.b + 0x8000) > 96 && std::fabs(vzf) >= 3008.0f))
      return Branch::kNext;
  }
  // Turned run.
  std::uint16_t D = o.t;
  std::uint16_t v = p->facing;
  if (o.fb == o.move_side_flag && turned_run_meet_test(p, o.ref)) {
    std::uint16_t m = 0;
    if (!pad_held()) {
      m = 850;
      D = p->facing;
    } else {
      // The body turns 0x3000 to the ball's side; with facing 0 and fb 1 that is 0xD000. The three
      // motions below then depend on how near the touch direction lies to this angle or to the
      // facing.
      v = static_cast<std::uint16_t>(o.fb == 1 ? p->facing - 0x3000 : p->facing + 0x3000);
      if (gap(v, o.t) <= 40) {
        m = 848;
        D = toward(o.t, p->facing, 0xE38);
      } else if (gap(o.t, p->facing) <= 16) {
        m = 846;
        D = p->facing;
      } else {
        m = 847;
        D = toward(o.t, p->facing, 0x2400);
      }
    }
    if (feasible(o, m, D, speed90(p), o.fb, o.f)) {
      start_meeting_motion(p, D, m, v, o.k, o.f, o.fb, o.spd0);
      return Branch::kStarted;
    }
  }
  std::uint16_t u = o.t;
  if (p->speed >= pace_limit(p, 5888) && gap(p->facing, p->move_angle) <= 32 && gap(o.b, p->move_angle) <= 32 &&
      side_flag(o.ref, p->facing) != side_flag(o.t, p->facing))
    u = p->facing;
  // Run-on touch.
  if (o.k == 6 && run_on_touch_allowed(p, u, o.ref)) {
    std::uint16_t m = height_pick_823(p, o.f);
    if (m == 824 && pred_h(o.f) < contact_height(p, 824) - 32.0f) return Branch::kEnd;
    // A ball faster than the player, or a strongly rising one, needs 833, which also has the wider
    // exclusion angle of 48 below.
    if ((o.bs > 10240 && o.bs > p->speed) || pred_s(o.f) > p->top_speed) {
      if (gap(o.b, u) <= 32) m = 833;
      if (g_ball.m.vertical_speed < -3008.0f) m = 833;
    }
    const int mirror = side_flag(o.ref, u);
    bool skip = false;
    std::int32_t speed = speed90(p);
    std::uint16_t Dr = D;
    std::uint16_t vv = v;
    if (is(m, {832, 833, 834})) {
      skip = gap(D, o.b) <= (m == 833 ? 48u : 16u);
      vv = toward(o.ref, o.b, 0x1800);
      Dr = toward(D, vv, 0x800);
      speed = p->speed;
    }
    if (!skip && motion_meets_ball(p, m, Dr, speed, mirror, 4, o.f, 10, o.rate, o.same)) {
      start_meeting_motion(p, Dr, m, vv, 6, o.f, mirror, o.spd0);
      return Branch::kStarted;
    }
  }
  // Low touch.
  D = o.t;
  std::uint16_t m = 799;
  int mirror = 0;
  // A fast player moving along his facing touches in his stride, with 794 for a higher ball and
  // 793 for a lower one. If the ball runs away along his line while he dashes or holds the pad
  // forward, he is left running.
  if (gap(p->facing, p->move_angle) <= 32 && p->speed > pace_limit(p, 4352)) {
    mirror = side_flag(o.ref, u);
    D = p->move_angle;
    m = above_scaled(p, o.f, 48) ? 794 : 793;
    if (gap(o.b, o.ref) <= 32 && ((p->command_bits & kDashCommand) || (pad_held() && gap(pad_direction(p), p->facing) <= 32)))
      return Branch::kNext;
  }
  D = toward(D, p->facing, 0x3C00);
  std::int32_t speed = speed90(p);
  if (m == 799) {
    mirror = closer_contact_variant(p, 799, 0, D, o.f);
    if (!(gap(D, o.ba) < 72 || gap(p->facing, o.ba) < 72)) return Branch::kNext;
    if (pad_held() && (o.bs < 5120 || gap(D, o.b) <= 32) && gap(D, pad_direction(p)) <= 32) return Branch::kNext;
    if (angle_distance(p->facing, D) >= 0x3000) return start_deflecting_touch(p) ? Branch::kStarted : Branch::kNext;
    // The variants are tried in order. The random draw for 480 is made only when the predicted
    // speed is 6144 or more, so reordering that condition changes how many random numbers are
    // used.
    if (locomotion_mode(p) == 5) {
      m = 801;
    } else if ((pred_s(o.f) < 6144 || match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(p, 108, 0), 40)) - 30)) &&
               vzf < -1504.0f) {
      m = 480;
      D = static_cast<std::uint16_t>(mirror == 1 ? D - 0xC00 : D + 0xC00);
    } else if (std::fabs(vzf) > 3008.0f) {
      if (g_ball_play.ball_owner == p->id) return Branch::kNext;
      m = 451;
    }
    speed = p->speed * 7 / 10;
  }
  if (!feasible(o, m, D, speed, mirror, o.f)) return start_deflecting_touch(p) ? Branch::kStarted : Branch::kNext;
  // Last gate: the ball is not high now, or is at least 288 away (288 squared is 82944), or lies
  // nearly along u. A player with a substituted pad direction must also not be running fast,
  // unless the motion is 801.
  if ((pred_h(0) >= -256.0f || p->ball_dist_sq > 82943 || gap(u, o.ref) < 16) &&
      (!o.faked || p->speed <= pace_limit(p, 4352) || m == 801)) {
    start_meeting_motion(p, D, m, v, o.k, o.f, mirror, o.spd0);
    return Branch::kStarted;
  }
  return Branch::kNext;
}

}  // namespace

// Returns true when a motion has been started. False covers a refusal, an ended choice and a
// repeated call alike, so a caller cannot tell them apart by the result.
bool choose_first_touch_motion(MatchPlayer* p, std::uint16_t ref) {
  std::uint32_t& memo = g_player_frame.player_frame_memo;
  if (memo & kMemoFirstTouchChoice) return false;
  memo |= kMemoFirstTouchChoice;
  if (!touch_delay_passed(p) || ball_path_bearing(p, 0)) return false;
  if (try_start_state_14(p)) return true;
  // The last toucher leaves a low, nearly flat ball alone; a ball far off
  // or behind the opposing active player is not his.
  if (!above_scaled(p, st(10), 144) && std::fabs(std::trunc(g_ball.m.vertical_speed)) < 2256.0f &&
      newest_toucher() == p->id)
    return false;
  if (squared_distance(p->x, p->z, pred_x(st(8)), pred_z(st(8))) > kFarBallPointSq) return false;
  const std::uint8_t opp = opposing_active_id(p);
  if (opp != 0 && opp < kMatchPlayerSlots) {
    // The opponent has first claim when he is nearer to the player than the ball point is and
    // stands in the direction ref.
    const int slot = player_slot(opp);
    if (squared_distance(p->x, p->z, pred_x(st(2)), pred_z(st(2))) > p->dist_sq[slot] &&
        gap(ref, p->bearings[slot]) <= 16)
      return false;
  }
  Offset o{};
  o.p = p;
  o.ref = ref;
  o.ba = p->ball_angle;
  o.b = g_ball.m.direction;
  o.bs = g_ball.m.speed;
  // Taken before a branch can start a motion, as the later speed gap is measured against it.
  o.spd0 = p->speed;
  o.dso = dist_sq_to_opposing_active(p);
  o.faked = false;
  if (!pad_held() && (p->command_bits & kSecondManRequest)) {
    // Writes a direction toward the goal into the shared pad record, where it remains after the
    // return. It has to happen before pad_direction_or_facing is read below.
    g_match_pads.current_direction = angle_to_pad_bits(p->goal_angle);
    o.faked = true;
  }
  o.w = pad_direction_or_facing(p);
  o.fb = side_flag(o.b, p->facing);
  o.move_side_flag = side_flag(p->move_angle, p->facing);
  o.rate = player_motion_rate(p);
  const std::uint16_t approach = player_ball_approach_state(p);
  // Each round plans a later contact: k 6, 8 and 10 start the motion at frame 4, 2 and 0. The
  // earliest contact that works is taken.
  for (int k = 6; k <= 10; k += 2) {
    o.k = k;
    o.kk = 10 - k;
    o.f = frames_to_cover(static_cast<float>(k), o.rate);
    o.in_state = false;
    if (approach == 1 && p->sub_state == 33 && k != 10 - st(4) && meet_choice_off(p)) return false;
    if (approach == 27 && meet_choice_off(p) && gap(p->facing, o.b) <= 48) return false;
    // Bars high_branch for players in these states; the other branches do not look at it.
    if (is(approach, {4, 5, 6, 8, 9, 10, 25, 36, 37, 38, 39, 40, 65})) o.in_state = true;
    o.pt = angle_to_point(p->x, p->z, pred_x(o.f), pred_z(o.f));
    o.d = o.pt;
    if (gap(o.pt, o.b) > 111 && gap(ref, o.b) > 111) o.d = static_cast<std::uint16_t>(o.b + 0x8000);
    // Comes after the rule above and overrides it when both apply: a ball coming straight along
    // ref is met along the facing if that is close, else near ref.
    if (gap(ref, o.b + 0x8000) <= 16)
      o.d = gap(ref, p->facing) <= 16 ? p->facing : toward(ref, o.b + 0x8000, 0x800);
    o.t = toward(o.w, o.d, 0x5000);
    const float s = (p->side & 1) == 0 ? 1.0f : -1.0f;
    // Deep in front of the own goal the pad is ignored and the touch follows the body. The sign s
    // lets one comparison serve both sides.
    if (std::fabs(p->z) <= kOwnGoalAreaZ && p->x * s < kOwnGoalAreaX) o.t = body_direction(p);
    o.t = toward(o.t, p->facing, 0x5800);
    o.ad = angle_distance(o.t, p->facing);
    // A fast ball moving away along both ref and the touch direction is skipped for this offset; a
    // later one may still fit.
    if (o.bs > pace_limit(p, 6400) && gap(ref, o.b) <= 32 && gap(o.t, o.b) <= 32) continue;
    const std::uint16_t family = height_pick_882(p, o.f);
    // The next line asks whether the height family is still the same one frame later, and o.same
    // passes that on to the meeting test.
    o.same = height_pick_882(p, o.f + 1) == family ? 1 : 0;
    // A family without a branch leaves kNext standing, so the next offset is tried.
    Branch r = Branch::kNext;
    if (is_trap_family(family)) r = trap_branch(o, family);
    else if (family == 877) r = dropping_branch(o);
    else if (family == 882) r = high_branch(o);
    else if (family == 799) r = low_branch(o);
    if (r == Branch::kStarted) return true;
    if (r == Branch::kEnd) return false;
  }
  return false;
}
