/*
 * Steers a player through his last steps to a point with short turn motions. approach_motion_step
 * first lets a running turn keep the frame, then turns the gap between facing and moving direction
 * into a band, and the band picks a motion from speed, distance and the motion already playing.
 * The sharp, half, wide and cut bands are those of the ball carry, called with a motion chosen
 * here, which switches off their own choice; the small band has its own step. The choice depends
 * on the current motion_id, so nothing may reset the motion between calls.
 */
#include "match/actions/carry/approach_motion.h"

#include <algorithm>

#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/carry_bands.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/ball.h"
#include "match/core/out_of_play.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_local.h"

using namespace movement;
using namespace carry_bands;

namespace {

constexpr std::uint16_t kStepTurn = 299, kShortStep = 422, kKeeperStep = 643;
constexpr std::uint16_t kSharpTurnFast = 286, kSharpTurnMid = 300, kSharpTurn = 301;
constexpr std::uint16_t kHalfTurn = 298, kHalfTurnFast = 284;
constexpr std::uint16_t kWideTurn = 420, kWideSide = 421, kWideSideFast = 978;
constexpr std::uint8_t kKeeperWalkState = 157;
constexpr std::uint8_t kKeeperWalkMode = 3;

// A keeper waiting for a goal kick of his own: the fast sideways turn is
// not played.
bool keeper_flag(const MatchPlayer* p) {
  return p->role == kKeeperRole && g_ball.state == 4 && check_out_of_play() == kGoalAtMinusX;
}

void small_step(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance) {
  MotionPlayer* mp = motion_of_player(p);
  const std::uint32_t face_gap = gap(p->facing, b);
  // Too fast, or turned too far from b for a short step: the general locomotion brings him round
  // first.
  if (player_at_top_speed(p) || (p->speed < 1024 && face_gap > 47) || face_gap > 71) {
    update_locomotion(p, a, b, m, distance);
    return;
  }
  if (p->role == kKeeperRole && p->action_state == kKeeperWalkState && pass_aim_counter(p) == kKeeperWalkMode) {
    // The keeper's step is looped by hand: its frame goes back to 0 at the end, and he moves
    // straight along his facing without turning to b.
    if (mp->motion_id != kKeeperStep) set_motion(mp, kKeeperStep, 0);
    else if (motion_finished(mp)) mp->frame = 0.0f;
    p->move_angle = p->facing;
    approach_speed(p, std::min(m, 4096), p->fatigue + 12);
    return;
  }
  const std::uint16_t w = distance < 160 || m < 2048 ? kShortStep : kStepTurn;
  if (mp->motion_id != w) {
    // A player already moving at 2048 or more joins the turn step at frame 12, past its start from
    // standing.
    set_motion(mp, w, w == kStepTurn && p->speed >= 2048 ? 12 : 0);
    reblend_motion(mp, 6);
  }
  p->facing = toward(b, p->facing, 2048);
  // He may not bend his run by more than 80 at once: he brakes along the old direction until the
  // gap is small enough to take a.
  if (gap(p->move_angle, a) > 80) {
    brake_player(p, 512);
  } else {
    p->move_angle = a;
    p->move_speed = std::min(m, level(p, 6400));
    player_motion_step(p);
  }
  p->run_base_angle = p->move_angle;
}

std::uint16_t sharp_motion(MatchPlayer* p, std::int32_t m, std::int32_t distance) {
  const std::uint16_t id = motion_id_of(p);
  // The limits differ by current motion so that he does not flicker between two. At distance 600,
  // with m above the levels asked for, 301 goes to 286, while 300 stays 300 until the distance
  // passes 640 and 286 stays 286.
  const bool slow = m < 2048 || distance < 128;
  if (id == kSharpTurnFast) return slow ? kSharpTurn : kSharpTurnFast;
  if (id == kSharpTurnMid) {
    if (slow) return kSharpTurn;
    return distance < 641 || m <= level(p, 4864) ? kSharpTurnMid : kSharpTurnFast;
  }
  if (id == kSharpTurn) {
    if (m < 2561 || distance < 257) return kSharpTurn;
    return distance > 512 && m > level(p, 4352) ? kSharpTurnFast : kSharpTurnMid;
  }
  if (m > level(p, 4352) && distance > 224) return distance < 513 ? kSharpTurnMid : kSharpTurnFast;
  return kSharpTurn;
}

std::uint16_t half_motion(MatchPlayer* p, std::int32_t m, std::int32_t distance) {
  // Starting the fast half turn needs more than 224 units to go; once it plays, speed alone keeps
  // it.
  return m > level(p, 4352) && (motion_id_of(p) == kHalfTurnFast || distance > 224) ? kHalfTurnFast : kHalfTurn;
}

std::uint16_t wide_motion(MatchPlayer* p, std::int32_t m, std::int32_t distance) {
  const std::uint16_t id = motion_id_of(p);
  // Wide turns step up and down one motion at a time. At distance 240 both 420 and 421 keep
  // themselves, since 420 needs more than 256 to leave and 421 no more than 224 to fall back.
  if (id == kWideTurn) return m <= level(p, 4352) || distance <= 256 ? kWideTurn : kWideSide;
  if (id == kWideSide) {
    if (distance > 384 && m > level(p, 4096) && !keeper_flag(p)) return kWideSideFast;
    return distance <= 224 && m <= level(p, 3328) ? kWideTurn : kWideSide;
  }
  if (id == kWideSideFast) return distance > 256 || m > level(p, 3840) ? kWideSideFast : kWideSide;
  if (distance < 129 || (m <= level(p, 4352) && m <= level(p, 3328) && distance <= 224)) return kWideTurn;
  return distance > 512 && !keeper_flag(p) ? kWideSideFast : kWideSide;
}

void sharp_step(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance) {
  sharp_band(p, a, b, m, distance, sharp_motion(p, m, distance));
}

void by_band(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
             std::uint32_t f) {
  if (f <= 16) return small_step(p, a, b, m, distance);
  if (f <= 32) return sharp_step(p, a, b, m, distance);
  if (f <= 48) return half_band(p, a, b, m, distance, half_motion(p, m, distance));
  if (f <= 80) return wide_band(p, a, b, m, distance, wide_motion(p, m, distance));
  cut_band(p, a, b, m, distance, f, true);
}

}  // namespace

void approach_motion_step(MatchPlayer* p, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                          std::int32_t distance) {
  const std::int32_t m = std::min(speed, level(p, 6400));
  if (turn_took_frame(p, a, b, distance)) return;
  std::uint32_t f = gap(b, a);
  MotionPlayer* mp = motion_of_player(p);
  // Each motion stretches or shrinks the bands at its own edges, so that a gap wavering about a
  // border does not restart motions.
  switch (mp->motion_id) {
    case 1:
      // cut_band uses the gap it is given only to admit its cut turn, from 113 up. Passing 97
      // therefore keeps that turn out however wide the real gap is.
      if (f > 87) return cut_band(p, a, b, m, distance, 97, true);
      break;
    case 182: case 198: case 554: case 692:
      if (f >= 22 && f <= 30) return small_step(p, a, b, m, distance);
      break;
    case 276:
      if (f >= 32 && f <= 104) return sharp_step(p, a, b, m, distance);
      break;
    case 287:
      if ((f >= 44 && f <= 48) || (f >= 80 && f <= 84)) return wide_band(p, a, b, m, distance, wide_motion(p, m, distance));
      break;
    case kWideTurn: case kWideSide: case kWideSideFast:
      // A wide turn holds on four beyond its borders: a gap of 46 is counted as 49 and one of 82
      // as 79, both inside the wide band.
      if (f >= 44 && f <= 48) f = 49;
      else if (f >= 80 && f <= 84) f = 79;
      break;
    case 283: case 296:
      if (f >= 108) return cut_band(p, a, b, m, distance, 113, true);
      break;
    case 284: case 297:
      if (f >= 76 && f <= 80) return cut_band(p, a, b, m, distance, 81, true);
      if (f >= 112 && f <= 116) return cut_band(p, a, b, m, distance, 111, true);
      break;
    case 285:
      if (f < 37) return small_step(p, a, b, m, distance);
      break;
    case 286:
      if (f >= 28 && f <= 32) return small_step(p, a, b, m, distance);
      if (f >= 48 && f <= 52) return sharp_step(p, a, b, m, distance);
      break;
    case kStepTurn:
      if (f < 21) return small_step(p, a, b, m, distance);
      break;
    case kSharpTurnMid: case kSharpTurn:
      if (f >= 12 && f <= 16) return small_step(p, a, b, m, distance);
      if (f >= 48 && f <= 52) return sharp_step(p, a, b, m, distance);
      break;
    case kShortStep:
      // Short distances become 128, below small_step's mark of 160, so the short step goes on
      // until he is 208 away.
      if (distance < 208) distance = 128;
      if (f < 33) return small_step(p, a, b, m, distance);
      if (f <= 48) return sharp_step(p, a, b, m, distance);
      break;
    default:
      break;
  }
  by_band(p, a, b, m, distance, f);
}
