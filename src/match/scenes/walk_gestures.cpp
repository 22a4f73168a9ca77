// Gestures inside a scripted walk: with a gesture held (held_motion) the
// walk waits for the gait motion's key ratio of that gesture and starts it
// when the target lies ahead (try_special_motion); the walk's hold step
// plays it out and resumes the gait (run_special_motion). Without one a
// gesture is drawn from the lists of the player's scene part and gait, or
// from the running list with control flag bit 6, never the last one played
// nor one a near team-mate plays.
#include <cstdint>
#include <iterator>
#include <span>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

using match_shorthands::a16;

namespace {

// Lies outside the 0..9999 range of real ratios, so a motion without a table entry can be told
// from one that starts at ratio 0.
constexpr std::uint16_t kNoKeyRatio = 0xffff;
// walk_turns.cpp reads the same bit of control_flags as kFlagTurnSet, so setting it to release a
// loop also widens the gait 6 turn choice of part 1.
constexpr std::uint32_t kFlagLoopMayEnd = 1u << 5;
constexpr std::uint32_t kFlagRunning = 1u << 6;
// 3072 squared plus one, so with whole coordinates a target exactly 3072 away still counts as
// near.
constexpr float kGestureFarSq = 9437185.0f;  // beyond 3072
constexpr std::uint32_t kAheadBearing = 5461;  // 30 degrees
constexpr std::uint32_t kRunningGestureTurn = 20024;
constexpr std::uint32_t kGestureTurnStep = 176;

struct KeyRatio {
  std::uint16_t motion, ratio;
};
// Ratios are ten-thousandths of the gait motion. Every gesture in the lists below needs an entry
// here: one without it would stay in held_motion and never start, because a new draw is made only
// while held_motion is 0.
constexpr KeyRatio kKeyRatios[] = {
    {1016, 5588}, {1042, 9411}, {1230, 0},    {1231, 0},    {1275, 0},    {1333, 0},    {1360, 0},
    {1235, 9500}, {1315, 9500}, {1236, 4500}, {1293, 9000}, {1313, 9000}, {1314, 9000}, {1316, 9000},
    {1294, 3500}, {1302, 8333}, {1359, 8333}, {1336, 4166}, {1337, 4166}, {1350, 4166}, {1346, 5000},
    {1362, 5000}, {1348, 4000}, {1355, 4000}, {1357, 4000}, {1351, 2000}, {1354, 9166}, {1358, 3000},
    {1389, 1000}, {1390, 7000}, {1391, 6000}, {1405, 7500}, {1406, 7500}, {1407, 1250}, {1412, 1250},
    {1421, 8750}, {1422, 3750}, {1423, 3750},
};

constexpr std::uint16_t kFootMirror[] = {1042, 1230, 1231, 1235, 1302, 1337, 1350, 1355, 1421, 1422};
constexpr std::uint16_t kCentreMirror[] = {1293, 1294, 1313, 1314, 1315, 1406};
constexpr std::uint16_t kMateMirror[] = {1316, 1389, 1390, 1391, 1405, 1412};

// Gesture lists by scene part (1..4) and gait (1, 2, 3, 4, 6).
constexpr std::uint16_t kP1G1[] = {1042, 1275}, kP1G2[] = {1354, 1350, 1337, 1336},
                        kP1G3[] = {1293, 1294, 1313, 1355, 1360, 1235, 1236, 1314, 1315, 1362},
                        kP1G4[] = {1294, 1313, 1230, 1231}, kP1G6[] = {1423, 1422, 1333, 1406, 1407, 1412, 1421, 1405};
constexpr std::uint16_t kP2G1[] = {1016, 1275}, kP2G2[] = {1337, 1336, 1358, 1359},
                        kP2G3[] = {1235, 1236, 1357, 1358, 1348}, kP2G4[] = {1230, 1231};
constexpr std::uint16_t kP3G1[] = {1042, 1275}, kP3G2[] = {1350, 1337, 1336},
                        kP3G3[] = {1293, 1294, 1313, 1351, 1355, 1360, 1235, 1236, 1348, 1314, 1315},
                        kP3G4[] = {1294, 1313, 1230, 1231};
constexpr std::uint16_t kP4G1[] = {1016, 1275}, kP4G2[] = {1302, 1337, 1336, 1358, 1359},
                        kP4G3[] = {1235, 1236, 1357, 1358, 1348}, kP4G4[] = {1230, 1231};
constexpr std::uint16_t kRunningAside[] = {1390, 1389, 1316};

template <std::size_t N>
bool in(const std::uint16_t (&list)[N], std::uint16_t m) {
  for (std::uint16_t v : list)
    if (v == m) return true;
  return false;
}

// The result is empty for gait 5, for a part outside 1..4 and for gait 6 in parts 2 to 4;
// draw_from turns an empty list into 0, no gesture.
std::span<const std::uint16_t> part_list(int part, int gait) {
  // Columns: gaits 1, 2, 3, 4, 6 (gait 5 has no list).
  static const std::span<const std::uint16_t> kLists[4][5] = {
      {kP1G1, kP1G2, kP1G3, kP1G4, kP1G6},
      {kP2G1, kP2G2, kP2G3, kP2G4, {}},
      {kP3G1, kP3G2, kP3G3, kP3G4, {}},
      {kP4G1, kP4G2, kP4G3, kP4G4, {}},
  };
  if (part < 1 || part > 4) return {};
  int column = -1;
  if (gait >= 1 && gait <= 4) column = gait - 1;
  else if (gait == 6) column = 4;
  if (column < 0) return {};
  return kLists[part - 1][column];
}

std::uint16_t special_motion_key_ratio(std::uint16_t m) {
  for (const KeyRatio& k : kKeyRatios)
    if (k.motion == m) return k.ratio;
  return kNoKeyRatio;
}

// The nearest team-mate (none: the player himself).
std::uint8_t nearest_mate(const MatchPlayer* p) {
  const std::uint8_t id = p->near_ids[p->side & 1][0];
  return is_player_id(id) && id != p->id ? id : p->id;
}

// Angles are compared as 16-bit differences, so they wrap. With facing 0x1000 and the pitch centre
// at bearing 0x2000 the difference is 0xF000, above half a turn, and a centre gesture gets mirror
// 1; a mate gesture with the mate at that bearing gets 0, as its test runs the other way. A motion
// in none of the three lists keeps the stride's mirror.
std::uint8_t special_motion_mirror(PlayerTableEntry e, std::uint16_t m) {
  const MatchPlayer* p = e.player;
  if (in(kFootMirror, m)) return squad_player_of(*p).foot & 1;
  if (in(kCentreMirror, m)) return a16(p->facing - angle_to_point(p->x, p->z, 0.0f, 0.0f)) > 0x8000 ? 1 : 0;
  if (in(kMateMirror, m)) {
    const std::uint8_t mate = nearest_mate(p);
    return a16(p->facing - p->bearings[player_slot(mate)]) <= 0x8000 ? 1 : 0;
  }
  return e.control->request.stride_mirror;
}

std::uint16_t draw_from(std::span<const std::uint16_t> list, PlayerTableEntry e) {
  if (list.empty()) return 0;
  const std::uint16_t last = e.control->request.last_gesture;
  std::uint16_t m = 0;
  // The draws repeat while the gesture would repeat the last one or a near
  // team-mate plays it; a bounded number of redraws keeps the last one.
  for (int tries = 0; tries < 16; ++tries) {
    m = list[static_cast<std::size_t>(match_random_below(static_cast<std::int32_t>(list.size())))];
    // A list with one entry is exempt, or all 16 draws would be spent rejecting the only choice.
    if (list.size() > 1 && m == last) continue;
    if (neighbour_plays_motion(e, m, 2)) continue;
    break;
  }
  return m;
}

std::uint16_t pick_special_motion(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const PlayerRequest& r = e.control->request;
  if (r.control_flags & kFlagRunning) {
    // Returning 0 leaves held_motion empty, so the next try_special_motion call picks again.
    if (r.gait < 4) return 0;
    const std::uint8_t mate = nearest_mate(p);
    // A mate within 110 degrees of the running direction fixes the gesture at 1391; this path
    // skips the checks in draw_from, so 1391 may follow itself.
    if (angle_distance(p->move_angle, p->bearings[player_slot(mate)]) < kRunningGestureTurn) return 1391;
    return draw_from(kRunningAside, e);
  }
  return draw_from(part_list(e.control->scene_part, r.gait), e);
}

// Decides whether a running gesture may leave its loop: no gait change pending, the target more
// than 3072 away and within 30 degrees of the facing, the point 2048 ahead still on the pitch, and
// no neighbour reported for the other side's index along the way he moves.
bool special_loop_may_end(PlayerTableEntry e, float x, float z) {
  const MatchPlayer* p = e.player;
  const PlayerRequest& r = e.control->request;
  if (!(r.control_flags & kFlagRunning) || r.pending_gait != kNoGait) return false;
  const float dx = x - p->x, dz = z - p->z;
  if (dx * dx + dz * dz <= kGestureFarSq) return false;
  if (angle_distance(angle_to_point(p->x, p->z, x, z), p->facing) >= kAheadBearing) return false;
  const float ax = p->x + static_cast<float>(dir_step_x(p->move_angle, 2048));
  const float az = p->z + static_cast<float>(dir_step_z(p->move_angle, 2048));
  if (ax < -kGoalLineX || ax > kGoalLineX || az < -kTouchLineZ || az > kTouchLineZ) return false;
  return neighbour_in_direction(e, p->move_angle, 1024, (p->side & 1) ^ 1) == 0;
}

}  // namespace

// Returns 1 only on the call that starts the gesture. A call that finds nothing held just draws
// one, so the start comes on a later call at the earliest.
int try_special_motion(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  MotionPlayer* mp = motion_player_of(*p);
  if (r.held_motion == 0) {
    r.held_motion = pick_special_motion(e);
    return 0;
  }
  const std::uint16_t ratio = special_motion_key_ratio(r.held_motion);
  if (!mp || ratio == kNoKeyRatio) return 0;
  const std::uint8_t c = special_motion_mirror(e, r.held_motion);
  // If the gesture needs the opposite mirror to the one playing, its moment lies half a cycle
  // away: ratio 9000 becomes 14000 % 10000 = 4000.
  const int at = c != mp->mirror ? (ratio + 5000) % 10000 : ratio;
  if (!motion_at_ratio(mp, at)) return 0;
  const float dx = x - p->x, dz = z - p->z;
  // The distance test is dropped for running gestures, but the target must be ahead in both cases.
  if (!(r.control_flags & kFlagRunning) && dx * dx + dz * dz < kGestureFarSq) return 0;
  if (angle_distance(angle_to_point(p->x, p->z, x, z), p->facing) >= kAheadBearing) return 0;
  mp->mirror = c;
  set_motion(mp, r.held_motion, 0);
  return 1;
}

int run_special_motion(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 1;
  const std::uint16_t m = mp->motion_id;
  // At a gait other than 3 these six motions take their speed from the current gait through
  // approach_speed instead of going through player_motion_update.
  const bool gait_kept = m == 1293 || m == 1294 || m == 1313 || m == 1314 || m == 1315 || m == 1358;
  const bool running_loop = m == 1316 || (m >= 1389 && m <= 1391);
  if (gait_kept && r.gait != 3) approach_speed(p, gait_speed(r.gait), 32);
  else player_motion_update(p);
  // A gesture with a loop holds it until the walk may go on.
  const MotionRecord* rec = motion_record(m);
  // The record stores the window in half frames: stored values 12 and 30 give a loop from frame 24
  // to 60. Equal ends mean the motion has no loop.
  const int a = 2 * record_window_start_half(rec), b = 2 * record_window_end_half(rec);
  if (b > a) {
    const std::uint32_t loop_bit = running_loop ? kFlagRunning : kFlagLoopMayEnd;
    // Ordinary loops need only flag bit 5; running loops need bit 6 and the checks of
    // special_loop_may_end.
    const bool may_end = (r.control_flags & loop_bit) && (!running_loop || special_loop_may_end(e, x, z));
    // With a window of 24 to 60, frame 60 goes back to 24 until the loop may end; from then on the
    // frame runs past 60 to the motion's end.
    if (!may_end && mp->frame >= static_cast<float>(b)) mp->frame = static_cast<float>(a);
  }
  p->facing = a16(turn_angle_toward_scaled(angle_to_point(p->x, p->z, x, z), p->facing, kGestureTurnStep));
  p->move_angle = p->facing;
  if (!motion_finished(mp)) return 0;
  // Must be saved before held_motion is cleared, or draw_from would compare new draws with 0 and
  // could repeat this gesture.
  r.last_gesture = r.held_motion;
  r.held_motion = 0;
  r.gait_counter = 0;
  if (r.gait_motion) set_motion(mp, r.gait_motion, 0);
  reblend_motion(mp, 8);
  return 1;
}
