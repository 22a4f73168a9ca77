#include "match/keeper/shot_stopping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/contest/getting_up.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_body_contact.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_rush.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/spring_smother.h"
#include "match/actions/receive/ball_chase.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "platform/math_constants.h"

namespace {

using namespace action_local;
using keeper_fields::keeper_look_angle;
using keeper_fields::reach_base;
using keeper_fields::s_of;
namespace kf = keeper_fields;

constexpr float kGoalLine = kGoalLineX;
constexpr std::uint16_t kGetUpMotion = 670;
constexpr std::uint16_t kHoldingPoseMotion = 344;
constexpr std::int32_t kSaveReach = 112;
// The hands test the ball up to this many frames past the key frame.
constexpr int kReachFramesPastKey = 8;
constexpr int kGridRows = 23;
constexpr int kGridColumns = 15;
// The saves at or near the body (grid columns 6..14, the ones he may hold)
// are the motions up to this one.
constexpr std::uint16_t kLastHoldingSave = 322;
// The blocks at the body the intercept starts: over the head (339), the
// standing block and its turned start (341, 343), and on the run: down onto
// a low ball (598), at the chest (599) and stretched out (600).
constexpr std::uint16_t kBlockHigh = 339, kBlockStand = 341, kBlockTurned = 343;
constexpr std::uint16_t kBlockDown = 598, kBlockOnRun = 599, kBlockStretch = 600;
// The punch and the late block the choice takes when the keeper is already
// in a block (357, 363), and the punch kept on his feet (356).
constexpr std::uint16_t kLatePunch = 357, kLateBlock = 363, kKeptPunch = 356;
// A choice made while a block plays starts its motion this far in, and the
// grid column and row it takes are at least these.
constexpr std::uint8_t kLateStartFrame = 8;
// The turned block goes on as the standing block from this share of its
// length (1/10000).
constexpr int kTurnedBlockOnAt = 3500;
// The second effort out of a block: the spring's window and start frames.
constexpr int kStandBlockSpringFrom = 48, kStandBlockSpringStart = 4;
constexpr int kKeptBlockSpringFrom = 40, kKeptBlockSpringStart = 20;
constexpr std::uint16_t kSecondEffortTurn = 0x1000;
// From this frame of the standing block he may scramble at a low ball with
// the standing tackle; the ball is not played at his body in it.
constexpr int kStandBlockScrambleFrom = 28;
constexpr std::uint16_t kScrambleMotion = 601;
// The saves straight at him (308..315); the one that turns him about (313)
// by its turn step; the rest lie down at their end. He leaves the ground
// in them when the ball is higher than this (scaled by his size).
constexpr std::uint16_t kFirstDive = 308, kTurningDive = 313, kLastDive = 315;
// The blocks at the body follow the dives; the low reaching dive sends a
// low ball back off him.
constexpr std::uint16_t kFirstBlock = 316, kLowReachDive = 312;
// A fast ball rising at least this fast off a save straight at him may be
// lifted on, more by this dive; the leaps at a high ball and under the bar
// lift a fast ball at least by their frame speed.
constexpr float kLiftedRise = 1504.0f;
constexpr std::uint16_t kDiveLiftHigh = 311;
constexpr std::initializer_list<std::uint16_t> kLeapsLiftingTheBall = {326, 327, 329, 330};
constexpr std::uint16_t kBallStatePenalty = 9;
constexpr std::int32_t kDiveLeapHeight = 549;
// The saves to his side whose steps have a rule of their own: the high
// reach (319); the wide dives at a low ball (323), at the chest (324), at a
// high ball (325, 326, 327), along the ground (328), under and at the bar
// (329, 330), just off the ground (331) and at the knee (332, 333); the
// slow keeper's saves (334..338), of which 336 goes down on his side. A
// ball in the widest columns of the grid is out of reach standing.
constexpr std::uint16_t kHighReach = 319, kWideLowReach = 323, kWideChestDive = 324, kWideHighSlide = 325,
                        kWideHighReach = 326, kWideHighLong = 327, kWideGroundDive = 328, kWideBarLeap = 329,
                        kWideBarGlide = 330, kWideLowDive = 331, kWideKneeDive = 332, kWideKneeDiveLong = 333;
constexpr std::uint16_t kFirstSlowSave = 334, kGroundSideSave = 336, kLastSlowSave = 338;
constexpr int kWideGroundColumns = 4;
// The side-step into a save to his side: taken straight when he comes out
// of a stop, a turn (419) or a run (1000); the saves nearest his body
// (317..319) step less far; over this height he leaves the ground.
constexpr std::int16_t kShuffleFromTurn = 419, kShuffleFromStop = 423, kShuffleFromRun = 1000;
constexpr std::uint16_t kShuffleSmallFirst = 317, kShuffleSmallLast = 319;
constexpr std::int32_t kShuffleLeapHeight = 544;
// From this frame a save to his side plays at 1.2 times the base rate.
constexpr float kSideSaveQuickFrom = 12.0f;
// The quick set of his feet on the move: from a step across (slower than a
// run) and on the run; only farther than this from the ball.
constexpr std::uint16_t kQuickSetAcross = 983, kQuickSetOnRun = 982;
constexpr float kQuickSetFrom = 384.0f;
// The follow-ups that decide how a save to his side ends.
constexpr std::uint16_t kStopFollow = 423, kStandFollow = 447;
// The down state's step for a keeper lying after a dive: he may look at
// the ball again and reach for it from the ground.
constexpr std::uint16_t kDownAfterDive = 35;

// clang-format off
constexpr std::uint8_t kSaveGrid[kGridRows][kGridColumns] = {
    { 8,  8,  9,  9,  9,  9,  9, 16, 16, 16, 16, 27, 27, 27, 27},
    { 8,  8,  8,  8,  8,  8,  8, 16, 16, 16, 16, 16, 16, 27, 27},
    { 6,  6,  6,  6,  6,  8,  8, 16, 16, 16, 16, 16, 16, 27, 27},
    { 5,  5,  5,  6,  6,  7,  7, 15, 15, 15, 15, 26, 26, 26, 26},
    { 4,  5,  5,  5,  6,  6,  6, 15, 15, 14, 25, 25, 25, 25, 25},
    { 4,  4,  4,  5,  5,  6,  6, 14, 14, 14, 25, 25, 25, 25, 25},
    { 4,  4,  4,  4,  4,  5, 14, 14, 14, 14, 25, 25, 25, 25, 25},
    { 4,  4,  4,  4,  4,  4, 14, 14, 14, 14, 25, 25, 25, 25, 25},
    { 4,  4,  4,  4,  4,  4, 13, 14, 13, 13, 24, 24, 24, 24, 24},
    { 3,  4,  4,  4,  4,  4, 13, 13, 13, 13, 24, 24, 24, 24, 24},
    { 3,  3,  3,  3,  3,  3, 13, 13, 13, 13, 23, 24, 24, 24, 24},
    { 3,  3,  3,  3,  3, 13, 13, 13, 13, 13, 23, 23, 23, 23, 23},
    { 2,  3,  3,  3,  3, 12, 12, 12, 12, 12, 23, 23, 23, 23, 23},
    { 2,  2,  2,  2,  2, 12, 12, 12, 12, 12, 23, 23, 23, 23, 23},
    { 2,  2,  2,  2,  2, 12, 12, 12, 12, 22, 22, 22, 22, 22, 22},
    {28, 28, 28, 28, 28, 12, 12, 12, 12, 22, 22, 22, 22, 22, 22},
    { 1,  1,  1,  1,  1,  1, 11, 11, 11, 11, 22, 22, 22, 22, 22},
    { 1,  1,  1,  1,  1,  1, 11, 11, 11, 11, 21, 21, 21, 21, 21},
    { 1,  1,  1,  1,  1,  1, 11, 11, 10, 10, 21, 21, 21, 21, 21},
    { 0,  0,  0,  0,  0,  0, 10, 10, 10, 10, 20, 20, 20, 20, 20},
    { 0,  0,  0,  0,  0,  0, 10, 10, 10, 10, 20, 20, 20, 20, 20},
    { 0,  0,  0,  0,  0,  0, 10, 10, 10, 10, 20, 20, 20, 20, 20},
    { 0,  0,  0,  0,  0,  0, 10, 10, 10, 10, 20, 20, 20, 20, 20},
};
// The save motion of each kind (0..28) for a keeper in time, and for a slow
// one (0: the same motion).
constexpr std::uint16_t kSaveMotion[29] = {
    328, 331, 333, 323, 324, 325, 326, 327, 329, 330,
    320, 321, 322, 316, 317, 318, 319,   0,   0,   0,
    310, 314, 315, 308, 309, 311, 312, 313, 332};
constexpr std::uint16_t kSlowSaveMotion[29] = {
    336, 337,   0,   0, 335, 335, 334, 334,   0,   0,
      0,   0, 337,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0};
// clang-format on

// Heights are negative upward: the ball at y is higher than h over the
// ground when y < -h.
bool higher(float y, std::int32_t h) { return y < -static_cast<float>(h); }
std::int32_t grade_frames(const MatchPlayer* k, std::int32_t n) { return fr(n - ability_grade(k)); }
std::int32_t body_height(const MatchPlayer* k) { return reach_base(k); }
std::uint32_t ability_20(const MatchPlayer* k) { return rescale_percent(goalkeeping_ability(k), 20); }
std::uint32_t ability_50(const MatchPlayer* k) { return rescale_percent(goalkeeping_ability(k), 50); }
std::uint16_t guard_angle(const MatchPlayer* k) { return angle_to_point(0.0f, 0.0f, s_of(k), 0.0f); }
std::uint16_t own_goal_direction(const MatchPlayer* k) { return angle_to_point(0.0f, 0.0f, -s_of(k), 0.0f); }
float dsq(float x1, float z1, float x2, float z2) { return (x1 - x2) * (x1 - x2) + (z1 - z2) * (z1 - z2); }
float sqf(std::int32_t v) { return static_cast<float>(v) * static_cast<float>(v); }
float fsince() { return ball_free_frames(); }
std::uint8_t mirror_of(const MatchPlayer* k) {
  const MotionPlayer* mp = motion_player_of(*k);
  return mp ? mp->mirror : 0;
}


// The keeper's slow reaction for a save kind.
bool keeper_slow_reaction(const MatchPlayer* k, int kind) {
  const std::uint32_t r = ability_20(k);
  if (k->speed >= pace_limit(k, 4352) || r >= 80) return false;
  if (r < 40) return true;
  if (kind < 9 && fsince() <= static_cast<float>(st(12))) return true;
  return fsince() >= static_cast<float>(st(18)) && !match_random_chance(static_cast<std::int32_t>(r));
}

// The side of a save: 1 when the direction a lies counter-clockwise of b
// within a half turn.
using match_shorthands::side_of;


// The direction the ball leaves a save straight at him (308-315): off his
// facing turned away from the ball's side, turned back toward the pitch
// when that points at his goal, or rebounded when he stands in his goal
// mouth; round the near post when he can. A penalty goes off his facing
// with a wide spread. His own ball rebounds off him.
std::uint16_t dive_contact_direction(MatchPlayer* k) {
  if (newest_toucher() == k->id) return rebound_direction(k);
  const std::uint16_t m = motion_of(k);
  const std::uint16_t to_ball = angle_to_point(k->x, k->z, g_ball.m.x, g_ball.m.z);
  const std::int32_t reflexes = ability_20(k);
  std::uint16_t dir = 0;
  if (g_ball.state == kBallStatePenalty) {
    if (match_random_below(4) == 0) {
      dir = u16(k->facing + match_random_spread(0x3e00));
    } else {
      const std::int32_t turn = 0x2000 + match_random_below(0x1e00);
      dir = u16(match_random_below(2) == 0 ? k->facing + turn : k->facing - turn);
    }
  } else if (std::fabs(k->x) > 13209.0f || (m == kLowReachDive && !higher(g_ball.m.y, scale_by_ability(k, 480)))) {
    dir = rebound_direction(k);
  } else {
    const std::int32_t turn = 0x5800 + match_random_below(0x1000);
    dir = u16(side_of(to_ball, k->facing) != 0 ? k->facing + turn : k->facing - turn);
  }
  if (gap(dir, own_goal_direction(k)) <= 32 &&
      (newest_toucher() == k->id || fsince() >= static_cast<float>(st(28)) || match_random_chance(reflexes - 40)))
    dir = u16(turn_angle_toward(angle_to_point(k->x, k->z, 0.0f, 0.0f), dir,
                                static_cast<std::uint32_t>(0x1000 + match_random_below(0x800))));
  return keeper_aim_near_post(k, dir);
}

// The direction the ball leaves a save to his side (316-339): off his
// facing turned away from the ball's side (the side mirrored when he faces
// well off his watch), pulled in toward his facing for a quick fast ball,
// and round the near post when he can. His own ball rebounds off him.
std::uint16_t block_contact_direction(MatchPlayer* k) {
  if (newest_toucher() == k->id) return rebound_direction(k);
  const std::uint16_t to_ball = angle_to_point(k->x, k->z, g_ball.m.x, g_ball.m.z);
  const std::int32_t reflexes = ability_20(k);
  const std::uint16_t look = keeper_look_angle(k);
  bool left = side_of(to_ball, k->facing) != 0;
  if (gap(k->facing, look) >= 112) left = motion_player_of(*k) != nullptr && motion_player_of(*k)->mirror != 0;
  const std::int32_t turn = 0x4800 + match_random_below(0x1000);
  std::uint16_t dir = u16(left ? k->facing + turn : k->facing - turn);
  const float since = fsince();
  const float late = static_cast<float>(higher(g_ball.m.y, scale_by_ability(k, 144)) ? st(20) : st(32));
  if (since <= static_cast<float>(st(16)) ||
      (since < late && ball_speed() > 0x5000 && gap(k->facing, look) < 96)) {
    const std::uint16_t wide = u16(left ? k->facing + 0x7000 : k->facing - 0x7000);
    dir = u16(turn_angle_toward(k->facing, wide, static_cast<std::uint32_t>(0x4800 + match_random_below(0x26f0 - 80 * reflexes))));
  }
  if (newest_toucher() == k->id || since >= static_cast<float>(st(28)) || g_ball.state == kBallStatePenalty ||
      match_random_chance(reflexes - 20))
    dir = keeper_aim_near_post(k, dir);
  return dir;
}

// The direction the ball leaves his hands: as a save straight at him or to
// his side sends it, by the save he plays.
std::uint16_t hands_parry_direction(MatchPlayer* k) {
  return motion_of(k) < kFirstBlock ? dive_contact_direction(k) : block_contact_direction(k);
}

// The way the ball goes off his body this frame, by the step of the save:
// as the save straight at him or to his side sends it, else it rebounds.
// The lift: a save straight at him lifts a fast rising ball now and then
// (the low reaching dive more), else the rebound's; a save to his side
// lifts as a parry does, the leaps at a high ball and under the bar at
// least by the motion's frame speed for a fast ball somebody else played.
// The speed his motion's frame data gives him at its present frame.
std::int32_t motion_frame_speed(const MatchPlayer* k) {
  const std::uint16_t m = motion_of(k);
  const TravelStep step = motion_travel_step(m, static_cast<int>(motion_frame_of(k)));
  return static_cast<std::int32_t>(record_travel_speed(motion_record(m))) * step.speed_fraction / 255;
}

struct BodyContactAim {
  std::uint16_t direction = 0;
  std::int32_t loft = 0;
};
BodyContactAim body_contact_aim(MatchPlayer* k) {
  BodyContactAim aim;
  switch (static_cast<KeeperSaveStep>(k->sub_state)) {
    case KeeperSaveStep::kDive: {
      aim.direction = dive_contact_direction(k);
      const std::uint16_t m = motion_of(k);
      const bool lifted = match_random_below(3) == 0 && ball_speed() > 0x3fff &&
                          g_ball.m.vertical_speed <= -kLiftedRise;
      aim.loft = lifted ? (m == kDiveLiftHigh ? 32 : 20) + match_random_below(24) : rebound_loft(k, aim.direction);
      return aim;
    }
    case KeeperSaveStep::kReach:
    case KeeperSaveStep::kShuffle:
    case KeeperSaveStep::kReachOn: {
      aim.direction = block_contact_direction(k);
      aim.loft = keeper_parry_lift();
      if (is(motion_of(k), kLeapsLiftingTheBall) && ball_speed() > 0x5000 && newest_toucher() != k->id)
        aim.loft = std::max(aim.loft, motion_frame_speed(k));
      return aim;
    }
    default:
      aim.direction = rebound_direction(k);
      aim.loft = rebound_loft(k, aim.direction);
      return aim;
  }
}

// Sends the ball away off the hands.
void parry_off_hands(MatchPlayer* k) {
  parry_ball(k, hands_parry_direction(k), keeper_parry_lift(), 0, 17);
  keeper_settle_deflection(k);
}

// The ball at the hands: held when he may handle it, meets it at or near
// the body and need not parry it, else parried.
void save_at_hands(MatchPlayer* k) {
  const bool near_body = motion_of(k) <= kLastHoldingSave;
  if (near_body && keeper_may_handle_ball(k) && !keeper_must_parry(k)) {
    keeper_catch_ball(k);
    enter_state(k, kActKeeperLanding, static_cast<std::uint16_t>(KeeperLandingStep::kWithBall));
    return;
  }
  parry_off_hands(k);
}

// The least grid column and row, and the start frame, of a save chosen
// while the keeper already plays a block (0: none).
struct LateChoice {
  int least_column = 0, least_row = 0;
  std::uint8_t start_frame = 0;
};
LateChoice late_choice(std::uint16_t playing) {
  if (playing == kBlockStand) return {8, 4, kLateStartFrame};
  if (playing == kBlockTurned || playing == kBlockDown || playing == kBlockOnRun) return {6, 6, kLateStartFrame};
  return {};
}

// The save kinds whose motion always starts at its first frame: the wide
// saves and the ones the slow keeper plays instead.
bool starts_at_frame_0(int kind, bool slow, bool late) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 28: return true;
    case 12: return slow;
    case 13: case 14: return !late;
    default: return false;
  }
}

// The turn step of a save to his side, which turns him toward its mirror
// side as it plays. The wide dive along the ground (328) turns him most; a
// slow keeper far from a ball wide on the ground, late or slow to react,
// goes down on his side for it (336) instead.
void set_side_save_turn(MatchPlayer* k, MotionPlayer* mp, int column) {
  const std::uint16_t m = mp->motion_id;
  const std::int32_t steps = safe_divisor(motion_length(m) - 2);
  switch (m) {
    case kWideGroundDive: {
      k->turn_step = static_cast<std::uint16_t>(0x9ff6 / safe_divisor(frames_to_cover(static_cast<float>(steps), mp->rate)));
      if (column < kWideGroundColumns && k->speed < pace_limit(k, 4352) &&
          (match_random_chance(static_cast<std::int32_t>(ability_20(k)) - 50) || fsince() > static_cast<float>(st(24)))) {
        const std::uint8_t mirror = mp->mirror;
        const float rate = mp->rate;
        set_motion(mp, kGroundSideSave, 0);
        mp->mirror = mirror;
        mp->rate = rate;
      }
      return;
    }
    case kHighReach: k->turn_step = static_cast<std::uint16_t>(0x7c6a / steps); return;
    case kWideChestDive: k->turn_step = 0x266; return;
    case kWideLowDive: k->turn_step = 0x100; return;
    case kWideKneeDive: k->turn_step = 0; return;
    case kWideKneeDiveLong: k->turn_step = 0x2d2; return;
    default: k->turn_step = static_cast<std::uint16_t>(0x2000 / steps); return;
  }
}

void choose_save(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const std::int32_t f = shot_interception_frame(k);
  const float fx = pred_x(f), fy = pred_y(f), fz = pred_z(f);
  float qx = k->x + k->vx * static_cast<float>(f), qz = k->z + k->vz * static_cast<float>(f);
  const std::uint16_t from_q = angle_to_point(qx, qz, fx, fz), from_k = angle_to_point(k->x, k->z, fx, fz);
  if (gap(from_q, from_k) <= 32 && dsq(k->x, k->z, fx, fz) < dsq(qx, qz, fx, fz)) {
    qx = k->x;
    qz = k->z;
  }
  const std::uint16_t to_ball = angle_to_point(qx, qz, fx, fz);
  const std::uint8_t mirror = side_of(to_ball, k->wanted_angle);
  const std::uint16_t aside = u16(k->wanted_angle + (mirror ? 0x4000 : 0xc000));
  float offset = 0.0f;
  if (gap(to_ball, ball_dir()) <= 123) {
    const float d = std::sqrt(dsq(qx, qz, fx, fz));
    const float a = static_cast<float>(static_cast<std::int16_t>(u16(to_ball - aside))) * kPi / 32768.0f;
    offset = std::fabs(d * std::cos(a));
  }
  const float h = static_cast<float>(body_height(k));
  int column = 14 - std::min(14, static_cast<int>(offset * 1830.0f / 256.0f / h));
  int row = 22 - std::min(22, static_cast<int>(std::fabs(fy) * 1830.0f / h / 256.0f));
  // Already in a block: a save nearer the body, started part way in.
  const LateChoice late = late_choice(motion_of(k));
  column = std::max(column, late.least_column);
  row = std::max(row, late.least_row);
  const int kind = keeper_save_kind(row, column);
  const bool slow = keeper_slow_reaction(k, kind);
  const bool is_late = late.start_frame != 0;
  std::uint16_t motion = keeper_save_motion(kind);
  if (slow && kSlowSaveMotion[kind] != 0) {
    motion = kSlowSaveMotion[kind];
    if (kind == 4 && !higher(fy, scale_by_ability(k, 336))) motion = 338;
  } else if (is_late && (kind == 13 || kind == 14)) {
    motion = kLateBlock;
  } else if (is_late && kind == 12) {
    motion = kLatePunch;
  }
  const std::uint8_t start = starts_at_frame_0(kind, slow, is_late) ? 0 : late.start_frame;
  const std::int32_t f11 = fr(11);
  const std::int32_t t = grade_frames(k, 11);
  const std::int32_t u = static_cast<std::int32_t>(fsince());
  const std::int32_t rate = std::clamp((f11 + t - u) * 256 / std::max(f11, 1), 256, 320);
  kf::start_frame(k) = 1;
  set_motion(mp, motion, start);
  mp->mirror = mirror;
  mp->rate = mp->rate * 256.0f / static_cast<float>(rate);
  if (fsince() <= static_cast<float>(t) && motion != kLatePunch && motion != kLateBlock)
    mp->rate = mp->rate * static_cast<float>(ability_50(k) + 900) / 1000.0f;
  if (motion >= kFirstDive && motion <= kLastDive) {
    if (higher(pred_y(f11), scale_by_ability(k, kDiveLeapHeight))) k->vy = -static_cast<float>(ability_50(k)) / 100.0f;
    if (motion == kTurningDive) {
      mp->mirror = side_of(k->wanted_angle, angle_to_point(k->x, k->z, k->target2_x, k->target2_z));
      k->turn_step = static_cast<std::uint16_t>(0x8000 / safe_divisor(motion_length(motion) - 2));
    }
  }
  if (motion > kLastDive && motion != kLatePunch && motion != kLateBlock) set_side_save_turn(k, mp, column);
  k->facing = k->wanted_angle;
  reblend(k, is_late ? 10 : 6);
  if (motion == kLatePunch || motion == kLateBlock) {
    kf::start_frame(k) = 0;
    k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kKept);
    return;
  }
  k->sub_state = static_cast<std::uint16_t>(motion <= 315 ? KeeperSaveStep::kDive : KeeperSaveStep::kReach);
}

// A new choice out of a block: the keeper has reacted already.
void choose_again(MatchPlayer* k) {
  k->wait_timer = 0;
  k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kChoose);
}

// The second effort out of a block: a spring at the ball in the motion's
// window, else a new look at the ball, else a chase once the motion may be
// broken off. True when he left the block.
bool second_effort(MatchPlayer* k, std::uint16_t a, int from, int start) {
  if (keeper_spring_at_ball(k, a, from, start)) return true;
  if (keeper_react_again(k, from, from)) return true;
  return start_ball_chase_when_free(k);
}

// The ball passes the block: it comes at him now and is beyond him in 11
// frames, slowly, nobody's ball, well after the last touch, while the block
// may still choose again and is past its first frames.
bool ball_passing_him(MatchPlayer* k) {
  const std::int32_t f11 = fr(11);
  const std::uint16_t to_f11 = angle_to_point(k->x, k->z, pred_x(f11), pred_z(f11));
  return gap(to_f11, ball_dir()) <= 64 && gap(k->ball_angle, ball_dir()) >= 96 && kf::start_frame(k) != 0 &&
         motion_frame_of(k) > 10.0f && g_ball_play.ball_owner == 0 && ball_speed() < 0x5000 &&
         fsince() >= static_cast<float>(st(5));
}

// The hands meet the ball while they are out at the save point; true when
// they did (caught or parried).
bool hands_meet_ball(MatchPlayer* k) {
  const std::int32_t key = key_frame_of(motion_of(k));
  const bool hands_out = motion_frame_of(k) <= static_cast<float>(key + kReachFramesPastKey);
  if (!hands_out || g_ball_play.ball_controller == k->id || !keeper_ball_contact_test(k, kSaveReach)) return false;
  save_at_hands(k);
  return true;
}

// The blocks' own steps in a save that plays on from the block (sub-state
// 8): a new choice at the key frame of the block down onto the ball (and of
// the block on the run while it may still choose again), the second effort
// out of the standing blocks, the chase out of the high block. True when he
// left the step.
bool block_step(MatchPlayer* k) {
  const std::uint16_t m = motion_of(k);
  const bool late_ball = at_motion_key_frame(k) && fsince() >= static_cast<float>(st(3));
  switch (m) {
    case kBlockDown:
      if (late_ball) {
        choose_again(k);
        return true;
      }
      return false;
    case kBlockOnRun:
    case kBlockStand: {
      if (m == kBlockOnRun && late_ball && kf::start_frame(k) != 0) {
        choose_again(k);
        return true;
      }
      const std::uint16_t a = u16(mirror_of(k) ? k->facing + kSecondEffortTurn : k->facing - kSecondEffortTurn);
      return second_effort(k, a, kStandBlockSpringFrom, kStandBlockSpringStart);
    }
    case kBlockHigh: return start_ball_chase_when_free(k);
    default: return false;
  }
}

// Off the ground: he rises by his vertical speed up to the flight frame,
// then comes back down to the ground.
void flight_height_step(MatchPlayer* k, float frame, float flight) {
  if (frame < flight) {
    k->y += k->vy;
    return;
  }
  set_landing_speed(k);
  k->y = std::min(0.0f, k->y - k->vy);
}

// One frame of a save motion: the speed falls away, the hands meet the ball
// while they are out, and at its end he lands; the blocks end on their
// feet, or play on into their follow-up.
// A save at his body (sub-state 8), each frame: the turning dive turns him
// by its turn step toward its mirror side, the others to his wanted angle.
// Up to twice the motion's flight frame (record byte 2) he slows to 97% a
// frame, rising by his vertical speed up to the flight frame and coming
// back down after it, to land at twice it; past that he slows to 90% on
// the ground.
void dive_flight_step(MatchPlayer* k) {
  const std::uint16_t m = motion_of(k);
  if (m == kTurningDive) k->facing = u16(mirror_of(k) ? k->facing + k->turn_step : k->facing - k->turn_step);
  else turn_facing_to_wanted_fast(k);
  const float flight = static_cast<float>(record_window_end_half(motion_record(m)));
  const float frame = motion_frame_of(k);
  if (frame > 2.0f * flight) {
    k->speed = k->speed * 90 / 100;
    k->y = 0.0f;
    return;
  }
  k->speed = k->speed * 97 / 100;
  flight_height_step(k, frame, flight);
}

// The dives but the turning one end lying: a quick recovery when one
// applies, else on into the motion's follow-up, played faster with his
// agility, down on the ground.
bool ends_lying(std::uint16_t m) { return m >= kFirstDive && m <= kLastDive && m != kTurningDive; }
void lie_after_dive(MatchPlayer* k, MotionPlayer* mp) {
  if (chain_fall_recovery(k)) return;
  enter_state(k, kActDown, kDownAfterDive);
  play_next_motion(mp);
  mp->rate = g_motion_table.base_rate * static_cast<float>(1200 + 2 * ability_20(k)) / 1000.0f;
}

void run_save(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  const bool at_body = k->sub_state == static_cast<std::uint16_t>(KeeperSaveStep::kDive);
  if (at_body) dive_flight_step(k);
  else k->speed = k->speed * 95 / 100;
  if (hands_meet_ball(k)) return;
  if (at_body && block_step(k)) return;
  if (mp && !motion_finished(mp)) return;
  const std::uint16_t m = motion_of(k);
  if (m == kBlockHigh || m == kBlockStand) {
    start_walk_to_point(k);
  } else if (mp && (m == kBlockDown || m == kBlockOnRun || m == kBlockStretch)) {
    play_next_motion(mp);
  } else if (mp && ends_lying(m)) {
    lie_after_dive(k, mp);
  } else {
    keeper_dive_end(k);
  }
}

// The second effort out of a save to his side: a spring at the ball,
// started from the motion's frame `from`, aimed from his facing turned by
// `turn` toward the motion's mirror side; else a chase once the ball is
// free. True when he left the save.
bool side_save_reach(MatchPlayer* k, std::uint16_t turn, int from, int start) {
  const std::uint16_t a = u16(mirror_of(k) ? k->facing + turn : k->facing - turn);
  if (keeper_spring_at_ball(k, a, from, start)) return true;
  return start_ball_chase_when_free(k);
}

void turn_by_mirror(MatchPlayer* k) {
  k->facing = u16(mirror_of(k) ? k->facing + k->turn_step : k->facing - k->turn_step);
}

void slow_to(MatchPlayer* k, int percent) { k->speed = k->speed * percent / 100; }
// From motion frame `from` he slows by `late` percent a frame; before it
// only once the side-step is over, by 98.
void slow_from(MatchPlayer* k, float f, float from, int late, bool after_shuffle) {
  if (f >= from) slow_to(k, late);
  else if (after_shuffle) slow_to(k, 98);
}

// A save to his side (sub-states 16..18), one frame of its motion's own
// steps: whether it turns him by its turn step, how his speed falls away,
// and the second effort or the chase it may break off into. `after_shuffle`
// is true once the side-step is over (sub-state 18). True when he left the
// save.
bool side_save_step(MatchPlayer* k, bool after_shuffle) {
  const std::uint16_t m = motion_of(k);
  const MotionRecord* rec = motion_record(m);
  const float f = motion_frame_of(k);
  const float window = 2.0f * static_cast<float>(record_window_end_half(rec));
  const float key = 2.0f * static_cast<float>(record_key_frame_half(rec));
  switch (m) {
    case kHighReach:
      turn_by_mirror(k);
      if (f < window) {
        const TravelStep step = motion_travel_step(m, static_cast<int>(f));
        k->speed = static_cast<std::int32_t>(record_travel_speed(rec)) * step.speed_fraction / 255;
      } else {
        slow_to(k, 90);
      }
      return start_ball_chase_when_free(k);
    case kWideLowReach:
      turn_by_mirror(k);
      if (f >= 30.0f) slow_to(k, 90);
      else if (f >= 20.0f) slow_to(k, 97);
      return side_save_reach(k, 0, 40, 20);
    case kWideChestDive:
      if (f <= 40.0f) turn_by_mirror(k);
      slow_from(k, f, window, 90, after_shuffle);
      if (side_save_reach(k, 0x1000, 70, 4)) return true;
      return f >= 76.0f && start_ball_chase(k);
    case kWideHighSlide:
      turn_by_mirror(k);
      slow_from(k, f, 30.0f, 90, after_shuffle);
      return false;
    case kWideHighReach:
      turn_by_mirror(k);
      slow_from(k, f, 34.0f, 96, after_shuffle);
      if (side_save_reach(k, 0x2800, 68, 20)) return true;
      return f > 69.0f && start_ball_chase(k);
    case kWideHighLong:
      turn_by_mirror(k);
      slow_from(k, f, 34.0f, 96, after_shuffle);
      return false;
    case kWideGroundDive:
      if (f > 12.0f) turn_by_mirror(k);
      if (after_shuffle || f >= 15.0f) slow_to(k, 97);
      if (f > 40.0f && scramble_for_low_ball(k)) return true;
      return side_save_reach(k, 0x2000, 54, 4);
    case kWideBarLeap:
      turn_by_mirror(k);
      if (f > window) {
        slow_to(k, 96);
        k->y = 0.0f;
      } else if (after_shuffle) {
        slow_to(k, 98);
        k->y = 0.0f;
      } else {
        flight_height_step(k, f, window / 2.0f);
      }
      return false;
    case kWideBarGlide:
      turn_by_mirror(k);
      if (f <= window) slow_to(k, 99);
      else player_motion_step(k);
      return f > 79.0f && start_ball_chase(k);
    case kWideLowDive:
      if (f >= key && f < 32.0f) turn_by_mirror(k);
      slow_from(k, f, 14.0f, 95, after_shuffle);
      return side_save_reach(k, 0x3000, 40, 4);
    case kWideKneeDive:
      if (f >= key) {
        MotionPlayer* mp = mp_of(k);
        const float rate = mp ? mp->rate : 1.0f;
        k->turn_step = static_cast<std::uint16_t>(
            0x6000 / safe_divisor(frames_to_cover(static_cast<float>(motion_length(m) - 2), rate)));
        turn_by_mirror(k);
      }
      slow_from(k, f, window, 90, after_shuffle);
      return start_ball_chase_when_free(k);
    case kWideKneeDiveLong:
      if (f < 34.0f) turn_by_mirror(k);
      slow_from(k, f, 30.0f, 90, after_shuffle);
      return start_ball_chase_when_free(k);
    default:
      if (m >= kFirstSlowSave && m <= kLastSlowSave) {
        k->turn_step = turn_step_for_motion(k, m == kGroundSideSave ? 90 : 30);
        turn_by_mirror(k);
        player_motion_step(k);
        return start_ball_chase_when_free(k);
      }
      if (f >= 8.0f) slow_to(k, 95);
      return false;
  }
}

// The end of a save to his side, by the motion's follow-up: back on his feet
// to his positioning, on into the side save that follows, down to get up
// after lying, else the landing.
void end_side_save(MatchPlayer* k, MotionPlayer* mp) {
  const std::uint16_t next = record_follow_motion(motion_record(motion_of(k)));
  if (next == 0 || next == kStopFollow || next == kStandFollow) {
    start_walk_to_point(k);
  } else if (next == kGroundSideSave) {
    play_next_motion(mp);
    reblend(k, 8);
  } else if (next == kGetUpMotion) {
    play_next_motion(mp);
    reblend(k, 8);
    enter_state_17_wait(k);
  } else {
    keeper_dive_end(k);
  }
}

void run_side_save(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (mp && motion_frame_of(k) >= kSideSaveQuickFrom) mp->rate = g_motion_table.base_rate * 1.2f;
  if (k->sub_state == static_cast<std::uint16_t>(KeeperSaveStep::kReach)) {
    k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kShuffle);
    keeper_shuffle_step(k, k->wanted_angle);
  }
  const bool after_shuffle = k->sub_state == static_cast<std::uint16_t>(KeeperSaveStep::kReachOn);
  if (hands_meet_ball(k)) return;
  if (side_save_step(k, after_shuffle)) return;
  if (mp && !motion_finished(mp)) return;
  if (mp) end_side_save(k, mp);
  else keeper_dive_end(k);
}

// A block on his feet (sub-states 48, 49): turned to his aim, the hands
// meet the ball while the motion plays. A punch or a turned block the ball
// passes chooses again; the others try the second effort when it does not. He
// chases the ball once the motion may be broken off; at its end the turned
// block goes on as the standing block, the others back to his positioning.
void run_kept_block(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kKeptOn);
  turn_facing_to_wanted_fast(k);
  const std::uint16_t m = motion_of(k);
  const bool punch_or_turned = m == kKeptPunch || m == kBlockTurned;
  const bool early = motion_frame_of(k) < static_cast<float>(2 * record_window_end_half(motion_record(m)));
  k->speed = k->speed * (punch_or_turned && !early ? 90 : 97) / 100;
  // Late in the standing block he may go at a low ball in front of him.
  if (m == kBlockStand && motion_frame_of(k) >= static_cast<float>(kStandBlockScrambleFrom) && scramble_for_low_ball(k))
    return;
  if (m != kScrambleMotion && hands_meet_ball(k)) return;
  if (punch_or_turned && ball_passing_him(k)) {
    choose_again(k);
    return;
  }
  if ((m == kLateBlock || m == kBlockOnRun || m == kBlockStand) && !ball_passing_him(k) &&
      keeper_spring_at_ball(k, k->facing, kKeptBlockSpringFrom, kKeptBlockSpringStart))
    return;
  if (start_ball_chase_when_free(k)) return;
  if (mp && !motion_finished(mp)) return;
  if (mp && m == kBlockTurned) {
    set_motion_at_ratio_whole(mp, kBlockStand, kTurnedBlockOnAt);
    return;
  }
  start_walk_to_point(k);
}

// The body meets the ball whatever the hands do, sent the way `aim`
// gives; the ball off him is free of the rebound's lock at once, and his
// run turns toward the ball it met. True when it met the ball.
bool body_contact(MatchPlayer* k, const BodyContactAim& aim) {
  if (g_ball_play.ball_controller == k->id) return false;
  const std::int32_t ball_speed_then = ball_speed();
  if (!ball_contact_check(k, kContactWholeBody, aim.direction, 0, aim.loft, kContactPlay, 0)) return false;
  keeper_settle_deflection(k);
  g_ball.contact_lock = static_cast<std::uint8_t>(st(0));
  keeper_turn_to_ball(k, ball_speed_then);
  return true;
}

// The quick set of his feet the reaction test may start (sub-state 32): the
// motion plays with its own steps; he goes back to his positioning once he
// played the ball himself, the ball has slowed below 0x2000 or the motion
// has ended. True when he left the save.
bool quick_stance_step(MatchPlayer* k) {
  player_motion_update(k);
  if (newest_toucher() == k->id || ball_speed() < 0x2000 || motion_done(k)) {
    start_walk_to_point(k);
    return true;
  }
  return false;
}

// Watching a ball on its way (sub-state 240): once it is within 1280 of him
// and at the look-ahead nearer him than a frame later (past its nearest to
// him by then), he faces as he stands, takes the ball there as his save
// point and chooses his save.
void watch_ball_step(MatchPlayer* k) {
  const std::int32_t f11 = fr(11);
  constexpr float kNear = 1280.0f;
  if (dsq(k->x, k->z, pred_x(0), pred_z(0)) > kNear * kNear) return;
  if (dsq(k->x, k->z, pred_x(f11), pred_z(f11)) >= dsq(k->x, k->z, pred_x(f11 + 1), pred_z(f11 + 1))) return;
  k->wanted_angle = k->facing;
  k->target2_x = pred_x(f11);
  k->target2_z = pred_z(f11);
  k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kChoose);
}

// A ball he last played lies slow close to him: his active team-mate
// makes way for him.
void make_way_after_save(MatchPlayer* k) {
  constexpr std::uint32_t kClose = 288;
  constexpr std::int32_t kSlowBall = 0x1000;
  if (newest_toucher() != k->id || ball_speed() >= kSlowBall) return;
  if (dist_sq_int(k->x, k->z, pred_x(0), pred_z(0)) > kClose * kClose) return;
  make_way_for_keeper(k, g_active_player_pair[k->side & 1].active, 0);
}

// He rushes out at the ball, guessing the side given (state 147 from its
// first step, with a reblend of 6).
void start_rush_out(MatchPlayer* k, std::uint8_t side) {
  keeper_fields::dive_side(k) = side;
  enter_state(k, kActKeeperRush, static_cast<std::uint16_t>(KeeperRushStep::kGuess));
  reblend(k, 6);
}

}  // namespace

// The keeper is ready to choose his save: never in the first frames after
// the touch; once his reaction has run out; at once when the ball in half
// the look-ahead lies along its own way from him (it goes past him); else
// when the frames since the touch cover his reaction by his grade, longer
// for a ball above his chest, shorter for a keeper of the quickest reflexes,
// or at once after a ball he touched himself.
bool keeper_ready_to_react(const MatchPlayer* k) {
  const float since = fsince();
  if (since <= static_cast<float>(st(1))) return false;
  if (k->wait_timer == st(0)) return true;
  const std::int32_t half = fr(11) / 2;
  if (gap(ball_dir(), angle_to_point(k->x, k->z, pred_x(half), pred_z(half))) <= 56) return true;
  std::int32_t d = higher(pred_y(fr(11)), scale_by_ability(k, 416)) ? fr(3 + match_random_below(2)) : 0;
  if (ability_20(k) > 95) d -= fr(3 + match_random_below(2));
  const std::int32_t r = grade_frames(k, 11);
  return static_cast<float>(d + r) <= since || newest_toucher() == k->id;
}

std::int32_t keeper_reaction_delay(const MatchPlayer* k) { return fr(std::max(0, ability_grade(k))); }

int keeper_save_kind(int row, int column) {
  return kSaveGrid[std::clamp(row, 0, kGridRows - 1)][std::clamp(column, 0, kGridColumns - 1)];
}

std::uint16_t keeper_save_motion(int kind) { return kSaveMotion[std::clamp(kind, 0, 28)]; }

std::int32_t shot_interception_frame(const MatchPlayer* k) {
  const float s = s_of(k);
  const std::uint16_t a = angle_to_point(g_ball.m.x, g_ball.m.z, -kGoalLine * s, 0.0f);
  for (std::int32_t n = st(2); n < st(16); ++n) {
    const float px = pred_x(n), pz = pred_z(n);
    if (std::fabs(px) > kGoalLine) return n;
    const std::uint16_t d = angle_to_point(k->x + k->vx * static_cast<float>(n), k->z + k->vz * static_cast<float>(n), px, pz);
    if (gap(d, a) <= 64 || gap(d, ball_dir()) <= 63) return n;
  }
  return st(16);
}

bool keeper_ball_contact_test(const MatchPlayer* k, std::int32_t reach) {
  if (g_ball_play.ball_controller == k->id) return false;
  const MotionPlayer* mp = motion_player_of(*k);
  if (!mp) return false;
  motion_contact_point(k, mp->motion_id, static_cast<int>(mp->frame), k->facing, mp->mirror);
  const float dx = g_ball.m.x - g_bone_world_position.x, dy = g_ball.m.y - g_bone_world_position.y,
              dz = g_ball.m.z - g_bone_world_position.z;
  const float r = static_cast<float>(scale_by_ability(k, reach));
  // The ground distance to the contact point is kept for the parry that
  // may follow, and the ball's point when it is in reach.
  g_contact_scratch.contact_distance = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  if (dx * dx + dy * dy + dz * dz > r * r) return false;
  g_contact_scratch.parry_x = g_ball.m.x;
  g_contact_scratch.parry_y = g_ball.m.y;
  g_contact_scratch.parry_z = g_ball.m.z;
  return true;
}

bool keeper_shot_reaction_test(MatchPlayer* k) {
  const float s = s_of(k);
  const float since = fsince();
  const std::int32_t f11 = fr(11);
  const std::int32_t speed = ball_speed();
  const float y_now = g_ball.m.y;
  const std::int32_t H = body_height(k);
  // Too late.
  const bool low_or_slow = !higher(y_now, scale_by_ability(k, 512)) || speed < 0x5001;
  const std::int32_t late = grade_frames(k, 20) + (low_or_slow ? fr(12) + fr(10) : fr(14) + fr(12));
  if (since >= static_cast<float>(late) && !higher(pred_y(fr(12)), H * 576 / 183 - 56)) return false;
  // A shot by somebody else.
  if (speed <= 0x1fff || newest_toucher() == k->id) return false;
  // Its height.
  const float y11 = pred_y(f11);
  if (!((!higher(y_now, 240) || !higher(y11, 880)) && (speed > 0x2fff || !higher(y_now, 496) || !higher(y11, 624)) &&
        (since <= static_cast<float>(fr(12)) || speed > 0x4fff || !higher(y11, 624))))
    return false;
  // He faces the play.
  const std::uint16_t look = keeper_look_angle(k), guard = guard_angle(k);
  if (gap(look, guard) > 88 || gap(k->facing, look) > 63 || gap(ball_dir(), guard) <= 56) return false;
  if (since >= static_cast<float>(st(16)) && higher(y11, H * 832 / 180)) return false;
  // Where it will be: in his penalty area.
  const float cx = pred_x(f11), cz = pred_z(f11), cy = y11;
  if (std::fabs(cz) > kBoxHalfWidth || std::fabs(cx) < 9305.0f) return false;
  const std::int32_t kf = shot_interception_frame(k);
  const float qx = k->x + k->vx * static_cast<float>(kf), qz = k->z + k->vz * static_cast<float>(kf);
  const float d = dsq(qx, qz, cx, cz), dn = dsq(qx, qz, pred_x(f11 + 1), pred_z(f11 + 1));
  // A slow high ball that will not go in.
  if (higher(cy, H * 640 / 180) && s * cx >= -13401.0f && speed < 0x2c00) return false;
  if (s * pred_x(st(0)) < -kGoalLine && s * cx <= -13657.0f) return false;
  const std::uint16_t a_c = angle_to_point(k->x, k->z, cx, cz);
  const std::uint32_t g = gap(a_c, ball_dir());
  if (!(g < 64 || s * pred_x(f11 - st(2)) <= -13449.0f)) return false;
  if (!(d <= sqf(H * 512 / 180) || g < 48)) return false;
  if (gap(look, ball_dir()) <= 40) return false;
  if (!(gap(k->facing, k->move_angle) > 32 || gap(k->facing, ball_dir()) > 24)) return false;
  // Time left, and within reach.
  if (!(since < static_cast<float>(grade_frames(k, 15) + st(2)) || d <= sqf(H * 448 / 183))) return false;
  if (d > sqf(H * 640 / 183)) return false;
  // Moving across the ball's way, not yet within his reach of it: he rushes
  // out at it when he runs fast, else sets his feet on the move.
  const std::int32_t b = k->speed_cap;
  const std::uint32_t run_to_ball = gap(k->move_angle, ball_dir());
  if (run_to_ball >= 24 && run_to_ball <= 104 && d > sqf(H * 256 / 183)) {
    const std::uint16_t m = motion_of(k);
    const bool steps_aside = m == kShuffleFromTurn || m == kShuffleFromStop || m == kShuffleFromRun;
    if (!steps_aside && dsq(k->x, k->z, pred_x(0), pred_z(0)) > kQuickSetFrom * kQuickSetFrom && gap(k->move_angle, a_c) >= 80 &&
        k->speed > 0x600) {
      k->move_speed = k->speed;
      const std::uint8_t side = side_of(k->move_angle, look);
      if (k->speed > 6400 - 12 * b) {
        start_rush_out(k, side);
        return true;
      }
      MotionPlayer* mp = mp_of(k);
      const bool slow = k->speed < 4352 - 12 * b;
      if (mp) {
        set_motion(mp, slow ? kQuickSetAcross : kQuickSetOnRun, 0);
        mp->mirror = side;
      }
      if (!slow) k->facing = angle_to_point(k->x, k->z, pred_x(0), pred_z(0));
      enter_state(k, kActKeeperStance, static_cast<std::uint16_t>(KeeperSaveStep::kQuickStance));
      reblend(k, 6);
      return true;
    }
  }
  // The stance.
  const bool shape = (g_ball.m.vertical_speed <= 0.0f && since <= static_cast<float>(st(24))) || !higher(y11, H * 704 / 180);
  if (!shape || dsq(k->x, k->z, cx, cz) > 512.0f * 512.0f || !(d <= dn || higher(pred_y(f11 + 1), H * 832 / 180)))
    return false;
  // A low ball across him while he runs across its way: he rushes out at it.
  if (!higher(pred_y(st(18)), 592) && gap(look, ball_dir()) >= 32 && gap(look, ball_dir()) <= 80 && d > 0x40000 &&
      !higher(y_now, 384) && k->speed >= (6400 - 12 * b) / 2 && gap(k->facing, k->move_angle) <= 32 &&
      gap(k->move_angle, a_c) >= 80 && g < 96) {
    start_rush_out(k, side_of(k->move_angle, look));
    return true;
  }
  const std::uint16_t back = u16(ball_dir() + 0x8000);
  std::uint16_t dir = back;
  const bool straight = match_random_chance(static_cast<std::int32_t>(ability_20(k)) - 40) ||
                        (ability_20(k) > 80 && since > static_cast<float>(st(20)));
  if (!straight) dir = u16(turn_angle_toward(look, back, angle_distance(back, look) / 2));
  const std::int32_t slow = (57600 - 108 * k->speed_cap) / 10;
  if (k->speed > slow && gap(k->facing, dir) > 96) return false;
  k->wanted_angle = dir;
  k->collision_class = 0;
  k->vy = 0.0f;
  k->target2_x = cx;
  k->target2_z = cz;
  keeper_fields::dive_height(k) = std::trunc(cy);
  // The side the ball comes from as he will stand: the save he chooses
  // later sets its own motion's mirror, so the motion he plays now keeps its.
  const std::uint16_t q11_to_ball = angle_to_point(k->x + k->vx * static_cast<float>(f11), k->z + k->vz * static_cast<float>(f11),
                                                   g_ball.m.x, g_ball.m.z);
  keeper_fields::dive_side(k) = side_of(a_c, q11_to_ball);
  const std::int32_t spread = std::max<std::int32_t>(1, (99 - static_cast<std::int32_t>(ability_50(k))) / 20);
  k->wait_timer = static_cast<std::uint8_t>(std::clamp(fr(match_random_below(spread)) + keeper_reaction_delay(k), 0, 255));
  enter_state(k, kActKeeperStance, static_cast<std::uint16_t>(KeeperSaveStep::kChoose));
  return true;
}

void keeper_state_137_update(MatchPlayer* k) {
  switch (static_cast<KeeperSaveStep>(k->sub_state)) {
    case KeeperSaveStep::kChoose:
      // Through his reaction he goes on keeping his place, watching along
      // the way he has set himself to face.
      if (!keeper_ready_to_react(k)) {
        keeper_recover_step(k);
        return;
      }
      choose_save(k);
      break;
    case KeeperSaveStep::kReachSoon:
      k->sub_state = static_cast<std::uint16_t>(KeeperSaveStep::kReach);
      break;
    case KeeperSaveStep::kQuickStance:
      if (quick_stance_step(k)) return;
      break;
    case KeeperSaveStep::kWatchBall:
      watch_ball_step(k);
      break;
    case KeeperSaveStep::kDive:
      run_save(k);
      break;
    case KeeperSaveStep::kReach:
    case KeeperSaveStep::kShuffle:
    case KeeperSaveStep::kReachOn:
      run_side_save(k);
      break;
    case KeeperSaveStep::kKept:
    case KeeperSaveStep::kKeptOn:
      run_kept_block(k);
      break;
    default:
      start_walk_to_point(k);
      return;
  }
  if (k->action_state != kActKeeperStance) return;
  k->collision_class = 0;
  if (motion_of(k) != kScrambleMotion && g_ball_play.ball_controller != k->id) body_contact(k, body_contact_aim(k));
  make_way_after_save(k);
}

void keeper_shuffle_step(MatchPlayer* k, std::uint16_t d) {
  const MotionPlayer* mp = motion_player_of(*k);
  const std::uint16_t aside = u16(mirror_of(k) ? d + 0x4000 : d - 0x4000);
  std::uint32_t g = gap(k->move_angle, aside);
  const std::int16_t previous = mp ? mp->blend_from_motion : 0;
  if (previous == kShuffleFromStop || previous == kShuffleFromTurn || previous == kShuffleFromRun || k->speed < 0x600) {
    g = 0;
    k->move_angle = aside;
  }
  const std::int32_t j = static_cast<std::int32_t>(ability_50(k));
  const std::uint16_t m = motion_of(k);
  std::int32_t v = m >= kShuffleSmallFirst && m <= kShuffleSmallLast ? 5 * j + 0x400 : (j + 256) * 10;
  if (g < 65) {
    const std::int32_t turned = speed_after_turn(k, aside, k->move_angle, k->speed, 64);
    if (turned > 0x1400) v = turned - 0x400;
    k->move_angle = aside;
    if (higher(pred_y(fr(11)), scale_by_ability(k, kShuffleLeapHeight))) k->vy = -2.0f - static_cast<float>(j) / 100.0f;
  }
  if (g < 65 || k->speed <= 0x800) {
    k->move_angle = aside;
    k->speed = std::min(v, pace_limit(k, 6400));
    return;
  }
  ++k->sub_state;
  k->speed = k->speed < 0x600 ? 0 : k->speed - 0x600;
}

void keeper_dive_end(MatchPlayer* k) {
  enter_state(k, kActKeeperLanding, static_cast<std::uint16_t>(KeeperLandingStep::kWithoutBall));
}

void keeper_state_132_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  switch (static_cast<KeeperLandingStep>(k->sub_state)) {
    case KeeperLandingStep::kWithoutBall:
      k->speed = k->speed * 94 / 100;
      if (!mp || motion_finished(mp)) {
        k->facing = u16(mp && mp->mirror ? k->facing + 0x4000 : k->facing - 0x4000);
        if (mp) set_motion(mp, kGetUpMotion, 0);
        reblend(k, 8);
        k->sub_state = static_cast<std::uint16_t>(KeeperLandingStep::kGetUp);
      }
      break;
    case KeeperLandingStep::kWithBall:
      k->speed = k->speed * 90 / 100;
      if (g_ball_play.ball_controller != k->id) {
        start_walk_to_point(k);
        return;
      }
      if (!mp || motion_finished(mp)) {
        if (mp) set_motion(mp, kHoldingPoseMotion, static_cast<std::uint8_t>(std::max(0, motion_length(kHoldingPoseMotion) - 2)));
        k->speed = 0;
        enter_state(k, kActKeeperHolding, kSubEntry);
      }
      return;
    case KeeperLandingStep::kGetUp:
    default:
      if (!mp || motion_finished(mp)) {
        k->speed = 0;
        start_walk_to_point(k);
        return;
      }
      break;
  }
  k->collision_class = 3;
  if (g_ball_play.ball_controller != k->id && body_contact(k, {k->facing, keeper_parry_lift()})) keeper_body_contact(k);
}
