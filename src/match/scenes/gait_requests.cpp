/*
 * Walks and runs a figure towards a target point at a requested gait from 0 to 6, keeping its
 * speed, its direction and the motion it plays in step. request_motion stores the wanted gait in
 * the player's request record; start_gait reconciles the motion already playing with the real
 * speed, and run_gait then picks and carries out one movement mode per call. The mode is kept
 * between calls through gait_mode, and request_phase, written by start_gait and run_gait, decides
 * whether request_motion takes a new gait at once or parks it in pending_gait. steer_around_goal
 * and finish_held_motion stand apart: one bends a target point, the other plays out motions that
 * must end before walking.
 */
#include "match/scenes/gait_requests.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <span>

#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/team_data.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_motion.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

using match_shorthands::a16;
using namespace scene_fields;

namespace {

// Nominal speeds and motions of the gaits 0..6.
constexpr std::int32_t kGaitSpeeds[kGaitCount] = {0, 1664, 3328, 4864, 6400, 7424, 8192};
// gait_of_motion searches these lists in order to tell the gait of a playing motion, so a motion
// id may stand in one list only; a second entry would never be found.
constexpr std::uint16_t kGait0[] = {1090};
constexpr std::uint16_t kGait1[] = {1166, 1167, 1168};
constexpr std::uint16_t kGait2[] = {1033};
constexpr std::uint16_t kGait3[] = {1034, 1035, 1036};
constexpr std::uint16_t kGait4[] = {1032, 1159, 1160};
constexpr std::uint16_t kGait5[] = {1158};
constexpr std::uint16_t kGait6[] = {1028};
// Indexed by gait like kGaitSpeeds; both tables must keep the same order.
constexpr std::span<const std::uint16_t> kGaitMotions[kGaitCount] = {kGait0, kGait1, kGait2, kGait3,
                                                                       kGait4, kGait5, kGait6};

// Movement modes.
enum : std::uint16_t { kJustRequested, kStopping, kSlowing, kSteering, kSpeedingUp, kTurning, kSideStep, kVeering };

// The goal frame: a walker this far out is behind the goal; the corner
// points the path bends to; the bent target lies this far along.
constexpr float kBehindGoalX = 13209.0f;
// 128 nearer the halfway line than kBehindGoalX, so the bent path leads out from behind the goal.
constexpr float kCornerX = 13081.0f;
constexpr float kMouthZ = 951.0f, kSideNetZ = 2344.0f;
constexpr float kInnerCornerZ = 683.0f, kOuterCornerZ = 1219.0f;
constexpr std::int32_t kDetour = 2560;

// Angles count 65536 to the full turn: 50 / 360 * 65536 is about 9102.
constexpr std::uint32_t kWideTurn = 9102;     // 50 degrees
constexpr std::uint32_t kTurn70 = 12743;      // 70 degrees
constexpr std::uint32_t kTurn110 = 20024;     // 110 degrees
constexpr std::uint32_t kTurnStep = 128;
constexpr std::int32_t kSpeedRate = 32;
// Squared, because it is compared with the stored dist_sq and no root is taken.
constexpr std::uint32_t kInTheWaySq = 1024u * 1024u;
// 11.25 degrees to either side of the move direction.
constexpr std::uint32_t kInTheWayBearing = 2048;
// Stride positions run from 0 to 10000 over one pass of a motion.
constexpr int kStrideHalf = 5000, kStrideWhole = 10000;
constexpr int kBlend = 8;

// Stopping motions by speed level, with the distance inside which they may start.
constexpr std::uint16_t kStandStill = 1161, kStopWalking = 1117, kStopRunning = 1163;
// Just under 384 and 768 squared: a runner needs twice the distance of a walker to stop.
constexpr float kStopNearSq = 147455.0f, kStopFarSq = 589823.0f;

// May be null; the helpers below test for it, and motion_of then answers 0.
MotionPlayer* mp_of(PlayerTableEntry e) { return motion_player_of(*e.player); }
std::uint16_t motion_of(PlayerTableEntry e) {
  const MotionPlayer* mp = mp_of(e);
  return mp ? mp->motion_id : 0;
}

void start_at(PlayerTableEntry e, std::uint16_t motion, int frame) {
  if (MotionPlayer* mp = mp_of(e)) set_motion(mp, motion, static_cast<std::uint8_t>(frame));
}

// The gait motion restarted at the stride position of the current motion.
void start_at_stride(PlayerTableEntry e, std::uint16_t motion) {
  MotionPlayer* mp = mp_of(e);
  if (!mp) return;
  // Position and mirror are read before the new motion is set and the mirror is put back after it,
  // so the legs carry on from where they were.
  const int position = motion_progress(mp);
  const std::uint8_t mirror = mp->mirror;
  set_motion_at_ratio(mp, motion, position);
  mp->mirror = mirror;
}

// The motion follows the real speed, not the wish: with gait 4 requested but a speed of 3000,
// level 2 gives motion 1033. Only when the level equals the requested gait is the variant already
// chosen for the request used.
void restart_gait_motion(PlayerTableEntry e) {
  PlayerRequest& r = e.control->request;
  const int s = speed_level(e.player->speed);
  const std::uint16_t m = s == r.gait ? r.gait_motion : gait_motion(s);
  if (m) start_at_stride(e, m);
}

float dist_sq_to(const MatchPlayer* p, float x, float z) {
  const float dx = x - p->x, dz = z - p->z;
  return dx * dx + dz * dz;
}

// The stop test: a stopping motion by speed level when the target is near.
bool stop_starts(PlayerTableEntry e, float x, float z) {
  const PlayerRequest& r = e.control->request;
  // Gait 0 has no target to reach: a distance of zero passes whichever test fits the speed level,
  // so the stop always starts.
  const float q = r.gait == 0 ? 0.0f : dist_sq_to(e.player, x, z);
  const int s = speed_level(e.player->speed);
  std::uint16_t m = 0;
  // A standing player stops only near the target as a walking one does:
  // stopped wherever he stands, a walk that may stop would never start.
  if (s == 0 && q <= kStopNearSq) m = kStandStill;
  else if (s >= 1 && s <= 2 && q <= kStopNearSq) m = kStopWalking;
  else if (s >= 3 && q <= kStopFarSq) m = kStopRunning;
  if (!m) return false;
  start_at(e, m, 0);
  return true;
}

// Picks the turning motion by speed level and by h, the angle still to turn. At level 1 an h of
// 15000 lies between 70 and 110 degrees and gives 1119. The figure does not turn here;
// turn_with_motion does that over the following calls.
bool turn_starts(PlayerTableEntry e, std::uint16_t a, std::uint32_t h) {
  MatchPlayer* p = e.player;
  const int s = speed_level(p->speed);
  std::uint16_t m = 0;
  // Speeds above 7424 are level 6; steer slows such a runner down instead.
  if (p->speed > kGaitSpeeds[5]) return false;  // too fast to turn by motion
  switch (s) {
    case 0: m = h >= kTurn110 ? (match_random_below(2) == 0 ? 1120 : 1195) : 1118; break;
    case 1: m = h >= kTurn110 ? 1121 : h >= kTurn70 ? 1119 : 1082; break;
    case 2: m = h >= kTurn110 ? 1204 : 1203; break;
    default: m = h < kTurn70 ? 1068 : h < kTurn110 ? 1200 : 1201; break;
  }
  start_at(e, m, 0);
  // One motion serves both directions: it is mirrored when the target lies on the side of falling
  // angles.
  if (MotionPlayer* mp = mp_of(e)) mp->mirror = a16(p->facing - a) <= 0x8000 ? 1 : 0;
  target_facing(p) = a;
  return true;
}

// Only the step from walking to a faster gait has its own motion; from other levels steer raises
// the speed gradually.
bool speed_up_starts(PlayerTableEntry e) {
  if (speed_level(e.player->speed) != 1 || e.control->request.gait < 2) return false;
  start_at(e, match_random_below(2) == 0 ? 1044 : 1198, 0);
  return true;
}

bool slow_down_starts(PlayerTableEntry e) {
  const MotionPlayer* mp = mp_of(e);
  // The motion fits only at the start of a stride. Until then the caller goes on steering and asks
  // again on the next call.
  if (speed_level(e.player->speed) != 3 || !mp || motion_progress(mp) != 0) return false;
  start_at(e, 1197, 0);
  return true;
}

// Goes by the gait of the motion now playing, not the requested one. Gaits 0 and 1, and gaits 2
// and 3 in the wrong speed band, have no side step; the caller then veers instead.
bool side_step_starts(PlayerTableEntry e, std::uint8_t other, int band) {
  std::uint16_t m = 0;
  switch (gait_of_motion(motion_of(e))) {
    case 2:
      if (band == 1) m = match_random_below(2) == 0 ? 1205 : 1206;
      break;
    case 3:
      if (band != 0) m = match_random_below(2) == 0 ? 1151 : 1152;
      break;
    case 4:
    case 5: m = match_random_below(2) == 0 ? 1151 : 1152; break;
    case 6: m = 1151; break;
    default: break;
  }
  if (!m) return false;
  start_at(e, m, 0);
  if (MotionPlayer* mp = mp_of(e)) mp->mirror = static_cast<std::uint8_t>(faces_other_player(e, other));
  return true;
}

// The first opponent ahead in the move direction within 1024.
std::uint8_t opponent_in_the_way(const MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  for (std::uint8_t id : p->near_ids[other]) {
    // The first id that is no player ends the list.
    if (!is_player_id(id)) break;
    const int slot = player_slot(id);
    if (angle_distance(p->bearings[slot], p->move_angle) < kInTheWayBearing && p->dist_sq[slot] < kInTheWaySq) return id;
  }
  return kNoPlayer;
}

void steer(PlayerTableEntry e, std::uint16_t a, std::uint32_t h) {
  MatchPlayer* p = e.player;
  const PlayerRequest& r = e.control->request;
  // A sprinter who has to turn more than 50 degrees aims for the speed of gait 3, 4864 instead of
  // 8192, until he faces closer to the target.
  const int g = r.gait == 6 && h > kWideTurn ? 3 : r.gait;
  p->move_angle = a16(turn_angle_toward_scaled(a, p->move_angle, kTurnStep));
  p->facing = p->move_angle;
  const int before = speed_level(p->speed);
  approach_speed(p, kGaitSpeeds[g], kSpeedRate);
  // Restarted only when the speed crosses into another level; doing so on every call would keep
  // drawing new variants.
  if (speed_level(p->speed) != before) restart_gait_motion(e);
}

// Bends the path slightly away while leaving the speed alone. run_gait decides afresh on each call
// in this mode, so the opponent passed in is always a real player.
void veer(PlayerTableEntry e, std::uint8_t other) {
  MatchPlayer* p = e.player;
  const std::uint16_t aim = a16(p->move_angle + (faces_other_player(e, other) ? -256 : 256));
  p->move_angle = a16(turn_angle_toward_scaled(aim, p->facing, kTurnStep));
  p->facing = p->move_angle;
}

void swap_stride(PlayerTableEntry e, int position) {
  MotionPlayer* mp = mp_of(e);
  if (!mp || gait_of_motion(mp->motion_id) == kNoGait || motion_progress(mp) != position) return;
  // Jumps half a stride as the mirror changes, so that the swapped legs meet the pose they left:
  // position 7000 becomes 12000 % 10000 = 2000.
  set_motion_at_ratio(mp, mp->motion_id, (position + kStrideHalf) % kStrideWhole);
  mp->mirror = e.control->request.stride_mirror;
}

// A turning motion turns the figure to the target facing by its end.
void turn_with_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MotionPlayer* mp = mp_of(e);
  const std::uint16_t t = target_facing(p);
  // Without a motion player the whole turn is made in one call.
  std::int32_t left = 1;
  if (mp) {
    const std::int32_t length = g_motion_table.lengths[mp->motion_id];
    const float rate = mp->rate > 0.0f ? mp->rate : 1.0f;
    left = static_cast<std::int32_t>((static_cast<float>(length) - mp->frame) / rate);
  }
  if (left < 1) left = 1;
  // Spreads the remaining angle over the remaining frames: 12000 with 12 frames left gives 1000.
  // The division rounds down, so 1 is added below to arrive in time.
  const std::uint32_t step = angle_distance(p->facing, t) / static_cast<std::uint32_t>(left);
  p->facing = a16(turn_angle_toward(t, p->facing, step + 1));
  p->move_angle = p->facing;
}

// A transition motion that has finished hands over to its follow-up and
// the walk steers again.
bool transition_done(PlayerTableEntry e) {
  MotionPlayer* mp = mp_of(e);
  if (mp && !motion_finished(mp)) return false;
  if (mp) play_next_motion(mp);
  MatchPlayer* p = e.player;
  // steer continues from move_angle, so it must match the facing the transition ended with, or the
  // figure would swing back.
  p->stored_direction = p->facing;
  p->move_angle = p->facing;
  return true;
}

}  // namespace

// The lowest gait whose nominal speed covers the given speed: 1664 is level 1, 1665 already level
// 2, and everything above 7424 is level 6.
int speed_level(std::int32_t speed) {
  for (int g = 0; g < kGaitCount - 1; ++g)
    if (kGaitSpeeds[g] >= speed) return g;
  return kGaitCount - 1;
}

// Draws one of the gait's variants at random. Callers take 0, the answer for a gait out of range,
// as no motion.
std::uint16_t gait_motion(int gait) {
  if (gait < 0 || gait >= kGaitCount) return 0;
  const auto list = kGaitMotions[gait];
  return list[static_cast<std::size_t>(match_random_below(static_cast<std::int32_t>(list.size())))];
}

std::uint8_t gait_of_motion(std::uint16_t motion) {
  for (int g = 0; g < kGaitCount; ++g)
    for (std::uint16_t m : kGaitMotions[g])
      if (m == motion) return static_cast<std::uint8_t>(g);
  return kNoGait;
}

std::int32_t gait_speed(int gait) { return gait >= 0 && gait < kGaitCount ? kGaitSpeeds[gait] : 0; }

// Compares the real speed with the gait's nominal one: 0 is more than about a tenth too slow, 2
// too fast, 1 in between. For gait 1 the limits are 166 * 9 = 1494 and 166 * 11 = 1826; for gait 0
// any movement is too fast.
int speed_band_of_gait(PlayerTableEntry e, int gait) {
  const std::int32_t v = gait_speed(gait);
  const std::int32_t s = e.player->speed;
  if (s < v / 10 * 9) return 0;
  if (s > v / 10 * 11) return 2;
  return 1;
}

// Returns 1 only when the gait is taken at once. The gait must be below kGaitCount, since steer
// indexes the speed table with it directly.
int request_motion(PlayerTableEntry e, std::uint8_t gait) {
  PlayerRequest& r = e.control->request;
  int taken = 0;
  if (gait == r.gait) {
    // Asking for the current gait again also withdraws a parked one.
    r.pending_gait = kNoGait;
  } else if (r.request_phase == kPhaseStarting || r.request_phase == kPhaseTransition) {
    // A transition is not interrupted; only the latest wish is kept.
    r.pending_gait = gait;
  } else {
    // Makes the next run_gait restart the motion and decide anew.
    gait_mode(e.player) = kJustRequested;
    request_work(e.player) = 0;
    r.gait = gait;
    r.gait_motion = gait_motion(gait);
    r.pending_gait = kNoGait;
    r.held_motion = 0;
    r.gait_counter = 0;
    taken = 1;
  }
  // A walking player keeps his stride.
  const std::uint16_t m = motion_of(e);
  // Undoes the random draw: with 1167 playing and 1168 drawn, 1167 stays.
  if (gait == 1 && gait_of_motion(m) == 1 && m != r.gait_motion) r.gait_motion = m;
  return taken;
}

std::uint8_t request_next_gait(PlayerTableEntry e) {
  PlayerRequest& r = e.control->request;
  if (r.gait < kGaitCount - 1) request_motion(e, static_cast<std::uint8_t>(r.gait + 1));
  // Still the old gait when the request was parked.
  return r.gait;
}

void set_control_flag_bit(PlayerTableEntry e, int bit, int on) {
  // Shifting a 32-bit value by more than 31 is undefined, so such bits are ignored.
  if (bit < 0 || bit > 31) return;
  std::uint32_t& f = e.control->request.control_flags;
  if (on) f |= 1u << bit;
  else f &= ~(1u << bit);
}

void set_control_mirror(PlayerTableEntry e, std::uint8_t value) {
  e.control->request.stride_mirror = value;
  // The flag makes run_gait swap the stride while steering until the mirror matches.
  e.control->request.control_flags |= kControlKeepMirror;
}

void steer_around_goal(const float in[2], PlayerTableEntry e, float out[2]) {
  const MatchPlayer* p = e.player;
  const float tx = in[0], tz = in[1];
  out[0] = tx;
  out[1] = tz;
  // In front of this line the goal is not in the way and the target stays as it is.
  if (std::fabs(p->x) < kBehindGoalX) return;
  const float az = std::fabs(p->z);
  float cz = 0.0f;
  if (az <= kMouthZ) {
    // Directly behind the goal, the corner on the target's side is taken.
    cz = tz > 0.0f ? kInnerCornerZ : -kInnerCornerZ;
  } else if (az < kSideNetZ && ((p->z > 0.0f && p->z > tz) || (p->z < 0.0f && p->z < tz))) {
    // Beside it, a detour is needed only when the target lies further in than the walker; the
    // corner is on his own side.
    cz = p->z > 0.0f ? kOuterCornerZ : -kOuterCornerZ;
  } else {
    return;
  }
  const float cx = p->x > 0.0f ? kCornerX : -kCornerX;
  const bool negative = p->x < 0.0f;
  const std::uint16_t d = angle_to_point(p->x, p->z, tx, tz);
  std::uint16_t c = angle_to_point(p->x, p->z, cx, cz);
  if (negative) c = a16(c + 0x8000);
  const bool crosses = (d < 0x8000 && d < c) || (d >= 0x8000 && d > c);
  if (!crosses) return;
  // Takes back the half turn added for the comparison, so the path leads to the corner at either
  // end.
  const std::uint16_t along = negative ? a16(c + 0x8000) : c;
  // The point lies a fixed distance along the line, not on the corner itself, so the target does
  // not shrink to nothing as the walker gets there.
  out[0] = p->x + static_cast<float>(dir_step_x(along, kDetour));
  out[1] = p->z + static_cast<float>(dir_step_z(along, kDetour));
}

// Returns 1 once the figure is free to walk and 0 while a held motion still runs. The call that
// starts a follow-up motion also returns 0, so the follow-up is judged on the next call.
int finish_held_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(e);
  if (!mp) return 1;
  switch (mp->motion_id) {
    case 0:
      p->speed = 0;
      return 1;
    case 595:
    case 596:
      if (!motion_finished(mp)) return 0;
      p->speed = 0;
      play_next_motion(mp);
      return 0;
    case 645:
    case 670:
    case 673:
    case 677:
      player_motion_update(p);
      if (motion_finished(mp)) play_next_motion(mp);
      return 0;
    case 674:
    case 675:
      p->speed = 0;
      if (motion_finished(mp)) play_next_motion(mp);
      return 0;
    case 901:
      // The next call finds 673 and plays it out with the group above.
      set_motion(mp, 673, 0);
      return 0;
    default:
      return 1;
  }
}

int start_gait(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  const int m = gait_of_motion(motion_of(e));
  const int s = speed_level(p->speed);
  // Only a gap of exactly one level is closed here by adjusting the speed. A motion outside the
  // gaits, a match, or a wider gap returns 1 straight away.
  if (m == kNoGait || m == s || std::abs(m - s) > 1) {
    if (r.pending_gait != kNoGait) request_motion(e, r.pending_gait);
    r.request_phase = kPhaseTransition;
    return 1;
  }
  if (r.step_frames == 0) {
    // Set before the request on purpose: in the starting or transition phase request_motion would
    // only park the gait.
    r.request_phase = kPhaseAtSpeed;
    const std::uint8_t old = r.gait;
    request_motion(e, static_cast<std::uint8_t>(m));
    // The gait really wanted waits while the speed is matched to the playing motion.
    if (old != r.gait) r.pending_gait = old;
    if (r.gait_motion) start_at_stride(e, r.gait_motion);
    r.step_frames = 1;
  }
  if (r.step_frames == 1) {
    const std::uint16_t a = angle_to_point(p->x, p->z, x, z);
    p->move_angle = a16(turn_angle_toward_scaled(a, p->move_angle, kTurnStep));
    p->facing = p->move_angle;
    approach_speed(p, kGaitSpeeds[m], kSpeedRate);
  }
  r.request_phase = kPhaseTransition;
  // Reaching the level is enough, not the nominal speed: for gait 3 the climb ends just above
  // 3328, not at 4864.
  if (speed_level(p->speed) != m) return 0;
  // Skips kJustRequested, so run_gait does not restart the motion just matched.
  gait_mode(p) = kSteering;
  return 1;
}

void run_gait(PlayerTableEntry e, float x, float z) {
  MatchPlayer* p = e.player;
  PlayerRequest& r = e.control->request;
  // Measured before this call changes the speed; the phase reported at the end rests on it too.
  const int band = speed_band_of_gait(e, r.gait);
  const std::uint16_t a = angle_to_point(p->x, p->z, x, z);
  const std::uint32_t h = angle_distance(p->facing, a);
  // Remembered before anything starts, to notice a change of motion at the end.
  const std::uint16_t m0 = motion_of(e);
  const std::uint8_t other = opponent_in_the_way(p);
  std::uint16_t mode = gait_mode(p);
  bool decide = false;
  if (mode == kJustRequested) {
    restart_gait_motion(e);
    decide = true;
  } else if (mode == kSteering || mode >= kVeering) {
    decide = true;
  }
  // The order is the priority: stop, avoid an opponent, turn, then match the speed. Each of the
  // starting functions sets its motion when it returns true, so the first success must end the
  // chain. Stopping, turning, side steps and speed changes are not decided again while they run.
  if (decide) {
    if (((r.control_flags & kControlMayStop) || r.gait == 0) && stop_starts(e, x, z)) mode = kStopping;
    else if (!(r.control_flags & kControlNoSideSteps) && other != kNoPlayer)
      mode = side_step_starts(e, other, band) ? kSideStep : kVeering;
    else if (h > kWideTurn && turn_starts(e, a, h)) mode = kTurning;
    else if (band == 0) mode = speed_up_starts(e) ? kSpeedingUp : kSteering;
    else if (band == 2) mode = slow_down_starts(e) ? kSlowing : kSteering;
    else mode = kSteering;
  }
  switch (mode) {
    // Nothing here leaves this mode; the figure stands until request_motion takes a new gait.
    case kStopping: {
      const MotionPlayer* mp = mp_of(e);
      if (mp && mp->motion_id == kGait0[0]) {
        p->speed = 0;
      } else if (!mp || motion_finished(mp)) {
        // The speed is cleared first, because restart_gait_motion picks the motion by speed and
        // must find level 0.
        p->speed = 0;
        restart_gait_motion(e);
      }
      break;
    }
    case kSteering: {
      steer(e, a, h);
      const MotionPlayer* mp = mp_of(e);
      if ((r.control_flags & kControlKeepMirror) && mp && mp->mirror != r.stride_mirror) swap_stride(e, motion_progress(mp));
      break;
    }
    case kVeering: veer(e, other); break;
    case kTurning:
      turn_with_motion(e);
      if (transition_done(e)) mode = kSteering;
      break;
    case kSpeedingUp:
    case kSlowing:
      // The speed-changing motions carry the walker's speed themselves:
      // without their own step he would leave one at the speed he entered
      // it with, and the next decision would start another.
      scripted_motion_step(p);
      if (transition_done(e)) mode = kSteering;
      break;
    default:
      if (transition_done(e)) mode = kSteering;
      break;
  }
  gait_mode(p) = mode;
  // Stopped is reported only once the speed is zero, not while the stopping motion still plays.
  if (mode == kStopping) r.request_phase = p->speed == 0 ? kPhaseStopped : kPhaseTransition;
  else if (mode == kSteering) r.request_phase = band == 1 ? kPhaseAtSpeed : kPhaseAdjusting;
  else r.request_phase = kPhaseTransition;
  MotionPlayer* mp = mp_of(e);
  // Blends only when the motion id differs; the same motion restarted at another stride position
  // is left alone.
  if (mp && mp->motion_id != m0) reblend_motion(mp, kBlend);
}
