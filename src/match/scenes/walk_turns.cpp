// Turn motions of the scripted walks and the walk that turns a player to a
// spot. A reaction motion (595, 596, 901, 1208) has its own turn out of it;
// a walking player draws a gait turn by his scene part: part 1 and part 2
// first try their own picker while he moves at about walking speed, then
// the part's list; parts 3 and 4 have no turn for a medium angle and one
// draw in five gives none for a small one.
#include "match/scenes/walk_turns.h"

#include <cstdint>
#include <cmath>
#include <span>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

using match_shorthands::a16;
using scene_fields::request_work;
using scene_fields::target_facing;

namespace {

// 50 and 110 degrees (9102.22 and 20024.89): the whole angles up to these.
constexpr std::uint32_t kSmallTurn = 9102;
constexpr std::uint32_t kMediumTurn = 20024;
// 22.5 degrees: within this of the spot, walk_to_spot ends without a turn.
constexpr std::uint32_t kFacingSpot = 0x1000;
constexpr std::int32_t kStepAhead = 1280;
constexpr float kPickerEdgeX = 12185.0f;
constexpr float kStepLimitX = 12953.0f, kStepLimitZ = 8217.0f;
constexpr std::int32_t kWalkingSpeed = 1664;
// The same control_flags bit that lets ordinary gesture loops end in walk_gestures.cpp.
constexpr std::uint32_t kFlagTurnSet = 1u << 5;
constexpr std::uint32_t kFlagScripted = 1u << 4;
constexpr std::uint8_t kTurnBlend = 10;
constexpr std::uint16_t kStepOffMotion = 1117;
constexpr int kStepOffRatio = 6029;

using List = std::span<const std::uint16_t>;

// One row of a turn table: the draws for a small or medium turn and those
// for a wide one.
struct TurnLists {
  // An empty list means no turn for that class.
  List small, medium, wide;
};

constexpr std::uint16_t kA2Mid[] = {1361}, kA2Edge[] = {1225, 1250}, kA2End[] = {1249};
constexpr std::uint16_t kA3Mid[] = {1258, 1259, 1347}, kA3Edge[] = {1225}, kA3End[] = {1223};
constexpr std::uint16_t kA6Set[] = {1413, 1403, 1409}, kA6SetEnd[] = {1414, 1404, 1410};
constexpr std::uint16_t kA6[] = {1403}, kA6End[] = {1404};
constexpr std::uint16_t kB2[] = {1250, 1248}, kB3[] = {1251, 1289}, kB3End[] = {1291, 1292};
constexpr std::uint16_t kP1G2[] = {1233}, kP1G2End[] = {1353, 1352, 1240, 1243, 1338};
constexpr std::uint16_t kP1G3[] = {1224, 1233}, kP1G3End[] = {1222, 1232, 1255, 1242};
constexpr std::uint16_t kP1G6[] = {1224, 1225, 1356}, kP1G6End[] = {1222, 1223, 1388};
constexpr std::uint16_t kP2G1[] = {1026}, kP2G1End[] = {1027, 1246, 1247};
constexpr std::uint16_t kP2G2Small[] = {1238, 1297, 1298, 1299, 1300}, kP2G2Medium[] = {1023},
                        kP2G2End[] = {1024, 1243, 1274};
constexpr std::uint16_t kP2G3Small[] = {1237, 1297, 1298, 1299, 1300}, kP2G3Medium[] = {1233, 1224, 1239, 1285},
                        kP2G3End[] = {1232, 1255};
constexpr std::uint16_t kP2G6[] = {1224, 1225}, kP2G6End[] = {1222, 1223};
// The closing 0 is a real draw meaning no turn; removing it would make a small turn certain
// whenever this list is used.
constexpr std::uint16_t kP34Small[] = {1297, 1298, 1299, 1300, 0}, kP34G2End[] = {1274, 1240, 1243},
                        kP34G3End[] = {1243};
constexpr std::uint16_t kFollowUpTurns[] = {1023, 1024, 1026, 1027, 1238, 1409, 1410, 1413, 1414};
// These occur only in the small and medium lists of picker_a away from the edge, for gaits 2 and
// 3. turn_motion_facing aims them from a point further on, so a new turn that steps off first
// belongs here too.
constexpr std::uint16_t kStepOffTurns[] = {1258, 1259, 1347, 1361};

bool in(List list, std::uint16_t m) {
  for (std::uint16_t v : list)
    if (v == m) return true;
  return false;
}

// Choices for part 1. From 12185 either side of the middle in x, gaits 2 and 3 lose the turns that
// step off first. Gait 1 gets empty lists, which sends pick_gait_turn_motion on to the part's own
// list.
TurnLists picker_a(int gait, float x, bool turn_set) {
  const bool edge = std::abs(x) >= kPickerEdgeX;
  switch (gait) {
    case 2: return edge ? TurnLists{kA2Edge, kA2Edge, kA2End} : TurnLists{kA2Mid, kA2Mid, kA2End};
    case 3: return edge ? TurnLists{kA3Edge, kA3Edge, kA3End} : TurnLists{kA3Mid, kA3Mid, kA3End};
    case 4:
    case 5: return {kA3Edge, kA3Edge, kA3End};
    case 6: return turn_set ? TurnLists{kA6Set, kA6Set, kA6SetEnd} : TurnLists{kA6, kA6, kA6End};
    default: return {};
  }
}

TurnLists picker_b(int gait) {
  switch (gait) {
    case 2: return {kB2, kB2, kA2End};
    case 3: return {kB3, kB3, kB3End};
    case 4:
    case 5:
    case 6: return {kA3Edge, kA3Edge, kA3End};
    default: return {};
  }
}

TurnLists part_lists(int part, int gait) {
  const bool mid_gait = gait >= 3 && gait <= 5;
  switch (part) {
    case 1:
      if (gait == 2) return {kP1G2, kP1G2, kP1G2End};
      if (mid_gait) return {kP1G3, kP1G3, kP1G3End};
      if (gait == 6) return {kP1G6, kP1G6, kP1G6End};
      return {};
    case 2:
      if (gait == 1) return {kP2G1, kP2G1, kP2G1End};
      if (gait == 2) return {kP2G2Small, kP2G2Medium, kP2G2End};
      if (mid_gait) return {kP2G3Small, kP2G3Medium, kP2G3End};
      if (gait == 6) return {kP2G6, kP2G6, kP2G6End};
      return {};
    case 3:
    case 4:
      // The empty medium list makes start_gait_turn_motion return false, and walk_to_spot then
      // ends without a turn.
      if (gait == 2) return {kP34Small, {}, kP34G2End};
      if (mid_gait) return {kP34Small, {}, kP34G3End};
      return {};
    default: return {};
  }
}

List column(const TurnLists& t, int cls) { return cls == 0 ? t.small : cls == 1 ? t.medium : t.wide; }

// A draw from the list, drawn again while a near team-mate plays it (a
// bounded number of times; the last draw stands).
std::uint16_t draw_turn(List list, PlayerTableEntry e) {
  if (list.empty()) return 0;
  std::uint16_t m = 0;
  for (int tries = 0; tries < 16; ++tries) {
    m = list[static_cast<std::size_t>(match_random_below(static_cast<std::int32_t>(list.size())))];
    // A drawn 0 is accepted at once, as there is no motion for a neighbour to share.
    if (m == 0 || !neighbour_plays_motion(e, m, 2)) break;
  }
  return m;
}

// The mirror comes from target_facing, so callers must store the final target facing before
// calling this.
void start_turn(MatchPlayer* p, MotionPlayer* mp, std::uint16_t motion, std::uint16_t start_frame) {
  mp->mirror = turn_mirror(p->facing, target_facing(p));
  start_motion_blended(motion, mp, start_frame, kTurnBlend);
}

}  // namespace

// The limits belong to the lower class: a difference of 9102 gives 0, 9103 gives 1, 20024 gives 1
// and 20025 gives 2. The side of the turn plays no part here; turn_mirror supplies it.
int turn_class(std::uint16_t facing, std::uint16_t wanted) {
  const std::uint32_t a = angle_distance(facing, wanted);
  return a <= kSmallTurn ? 0 : a <= kMediumTurn ? 1 : 2;
}

std::uint8_t turn_mirror(std::uint16_t facing, std::uint16_t wanted) {
  // The 16-bit difference wraps: facing 0x4000 and wanted 0x1000 give 0x3000, so 1; swapped they
  // give 0xD000, so 0. Equal angles and an exact half turn both give 1.
  return a16(facing - wanted) <= 0x8000 ? 1 : 0;
}

// Small and medium classes share one motion. Only 596 looks at with_mirror and only 1208 at the
// speed: a wide turn out of 1208 is 1209 at speed 1664 and 1210 at 1665.
std::uint16_t turn_motion_after_reaction(std::uint16_t motion, int cls, bool with_mirror, std::int32_t speed) {
  const bool wide = cls >= 2;
  switch (motion) {
    case 595: return wide ? 1227 : 1229;
    case 596:
      if (with_mirror) return wide ? 1226 : 1228;
      return wide ? 1308 : 1309;
    case 901: return wide ? 1286 : 1287;
    case 1208:
      if (speed > kWalkingSpeed) return wide ? 1210 : 1212;
      return wide ? 1209 : 1211;
    default: return 0;
  }
}

std::uint16_t pick_gait_turn_motion(PlayerTableEntry e, int part, int gait, int cls, int band) {
  std::uint16_t m = 0;
  if (band == 1) {
    if (part == 1)
      m = draw_turn(column(picker_a(gait, e.player->x, (e.control->request.control_flags & kFlagTurnSet) != 0), cls), e);
    else if (part == 2)
      m = draw_turn(column(picker_b(gait), cls), e);
  }
  // Reached with 0 when the band is not 1, the part has no picker or the picker has no list for
  // this gait; for part 2 at gait 1 this gives 1026.
  if (m == 0) m = draw_turn(column(part_lists(part, gait), cls), e);
  return m;
}

std::uint16_t turn_motion_facing(std::uint16_t motion, PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  if (!in(kStepOffTurns, motion)) return target_facing(p);
  // The bearing is taken from where the step off should leave him. With the target 1280 ahead and
  // 1280 to the side, it is 45 degrees off his path from here but 90 degrees from the point 1280
  // on.
  const float ax = p->x + static_cast<float>(dir_step_x(p->move_angle, kStepAhead));
  const float az = p->z + static_cast<float>(dir_step_z(p->move_angle, kStepAhead));
  return angle_to_point(ax, az, x, z);
}

// Relies on target_facing being set already, which walk_to_spot does in step 0. On false nothing
// has been changed.
bool start_reaction_turn_motion(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const int cls = turn_class(p->facing, target_facing(p));
  const bool with_mirror = turn_mirror(p->facing, target_facing(p)) == mp->mirror;
  const std::uint16_t m = turn_motion_after_reaction(mp->motion_id, cls, with_mirror, p->speed);
  if (m == 0) return false;
  target_facing(p) = turn_motion_facing(m, e, x, z);
  start_turn(p, mp, m, 0);
  return true;
}

bool start_gait_turn_motion(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  target_facing(p) = angle_to_point(p->x, p->z, x, z);
  // The class is measured from where he stands, even for a turn that steps off first; the target
  // facing is corrected for the step only once the motion is known.
  const int cls = turn_class(p->facing, target_facing(p));
  const std::uint16_t m =
      pick_gait_turn_motion(e, e.control->scene_part, e.control->request.gait, cls, speed_band_of_gait(e, 2));
  if (m == 0) return false;
  target_facing(p) = turn_motion_facing(m, e, x, z);
  // A slow player starts further into the turn, one frame for each whole 512 of speed: 1000 starts
  // at frame 1 and 1664 at frame 3, while anything faster starts at 0.
  const std::uint16_t start = p->speed <= kWalkingSpeed ? static_cast<std::uint16_t>(p->speed / 512) : 0;
  start_turn(p, mp, m, start);
  return true;
}

// Gets him moving in a passing gait and parks the wanted one in pending_gait, which
// walk_step_to_target requests once the speed band is 1. The phase is set to at speed around
// request_motion and to starting afterwards, the same order as there.
void start_gait_from_turn(PlayerTableEntry e) {
  PlayerRequest& r = e.control->request;
  const std::uint8_t old_gait = r.gait;
  r.request_phase = kPhaseAtSpeed;
  if (speed_band_of_gait(e, 2) == 0) {
    const MotionPlayer* mp = motion_player_of(*e.player);
    // Read before request_motion, so the test below sees the motion he was playing and not the one
    // requested.
    const std::uint16_t m = mp ? mp->motion_id : 0;
    request_motion(e, 0);
    if (m == 0 || m == 447) e.player->speed = 0;
  } else {
    request_motion(e, 2);
  }
  r.pending_gait = old_gait;
  r.request_phase = kPhaseStarting;
}

bool walk_step_to_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  if (speed_band_of_gait(e, r.gait) == 1) {
    if (r.pending_gait != kNoGait) {
      r.request_phase = kPhaseAtSpeed;
      request_motion(e, r.pending_gait);
      r.request_phase = kPhaseStarting;
    }
    return true;
  }
  // The gait is steered at a point 1280 straight on along his movement, not at the spot, so he
  // walks off without turning yet. A point beyond a pitch line is pulled to the fixed limit on the
  // same side.
  float ax = p->x + static_cast<float>(dir_step_x(p->move_angle, kStepAhead));
  float az = p->z + static_cast<float>(dir_step_z(p->move_angle, kStepAhead));
  if (std::abs(ax) > kGoalLineX) ax = ax < 0.0f ? -kStepLimitX : kStepLimitX;
  if (std::abs(az) > kTouchLineZ) az = az < 0.0f ? -kStepLimitZ : kStepLimitZ;
  run_gait(e, ax, az);
  MotionPlayer* mp = motion_player_of(*p);
  // Skips the early part of the step-off motion: progress 2000 jumps to 6029, while 7000 is left
  // alone.
  if (mp && mp->motion_id == kStepOffMotion && motion_progress(mp) < kStepOffRatio)
    set_motion_at_ratio(mp, kStepOffMotion, kStepOffRatio);
  return false;
}

void end_special_motion(PlayerTableEntry e) {
  MotionPlayer* mp = motion_player_of(*e.player);
  if (!mp || !in(kFollowUpTurns, mp->motion_id)) return;
  // Taken while motion_id is still the turn's own, before play_next_motion. The follow-up then
  // counts as held, in the same field the gestures use.
  e.control->request.held_motion = record_follow_motion(motion_record(mp->motion_id));
  play_next_motion(mp);
}

// The step is kept in step_frames between calls, so it must be 0 when a walk begins and the
// function has to be called each frame until it returns true. Steps that need no waiting fall
// through within one call.
bool walk_to_spot(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  // Steps: 0 face the spot, 1 turn out of a reaction, 2 wait for a held
  // motion, 3 already facing, 4 step off, 5 walking off, 6 gait turn,
  // 7 a turn plays, 8 done.
  switch (r.step_frames) {
    case 0:
      target_facing(p) = angle_to_point(p->x, p->z, x, z);
      [[fallthrough]];
    case 1:
      // A turn out of a reaction replaces the whole step off: the walk goes straight to step 7.
      if (start_reaction_turn_motion(e, x, z)) {
        r.step_frames = 7;
        return false;
      }
      r.step_frames = 2;
      [[fallthrough]];
    case 2:
      if (!finish_held_motion(e)) return false;
      r.step_frames = 3;
      [[fallthrough]];
    case 3:
      if (angle_distance(p->facing, target_facing(p)) <= kFacingSpot) {
        // The call still returns false; the next one does the cleanup and reports the end.
        r.step_frames = 8;
        return false;
      }
      [[fallthrough]];
    case 4:
      start_gait_from_turn(e);
      r.step_frames = 5;
      [[fallthrough]];
    case 5:
      if (!walk_step_to_target(e)) return false;
      r.step_frames = 6;
      [[fallthrough]];
    case 6:
      // The gait turn takes a fresh bearing to the spot, since walking off has moved him.
      r.step_frames = start_gait_turn_motion(e, x, z) ? 7 : 8;
      return false;
    case 7: {
      player_motion_update(p);
      const MotionPlayer* mp = motion_player_of(*p);
      // Without a motion player the turn counts as finished, so the walk can't hang here.
      if (mp && !motion_finished(mp)) return false;
      end_special_motion(e);
      // Later movement then starts along the way he now faces, not the way he walked before the
      // turn.
      p->move_angle = p->facing;
      r.step_frames = 8;
      [[fallthrough]];
    }
    // Step 8 and any unexpected value end here. Resetting step_frames lets the next walk start
    // from step 0.
    default:
      r.control_flags &= ~kFlagScripted;
      request_work(p) = 0;
      r.step_frames = 0;
      return true;
  }
}
