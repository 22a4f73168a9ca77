// The walks and trots of the off-ball move to the target point (action
// state 7): sub-state 13 after a walk start, the shuffle (40) and the trot
// (32, 33). Both pick their motion from the gap m between the bearing to
// the target and the watch angle, so the body stays turned toward the ball:
// facing the way he goes for a small gap, side-on in the middle, backward
// for a ball behind. Each motion keeps itself a few steps past its band
// (the stay bands below) so a gap on a boundary does not switch the motion
// every frame.
#include <cstddef>

#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/off_ball/target_move_local.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"

// Both tests must hold: a speed of at least 0x600 (1536) and one of the listed motions. The second
// parameter is ignored, so the angle a caller passes changes nothing.
bool running_in_run_motion(MatchPlayer* p, std::uint16_t) {
  return p->speed >= 0x600 &&
         action_local::is(target_move::motion(p), {17, 18, 20, 43, 45, 182, 190, 191, 194, 195, 196, 197, 692, 704});
}

namespace target_move {
namespace {
using action_local::gap;
using movement::dist;
using movement::toward;
using movement::toward_scaled;

// The stay band is wider than the choosing band, so neighbouring rows overlap. A gap of 18 keeps
// 279 going if it is already playing, but picks 280 otherwise.
struct GaitBand {
  std::uint16_t motion;
  std::uint8_t lo, hi;            // the band the motion is chosen in
  std::uint8_t stay_lo, stay_hi;  // the band it keeps itself in
};
constexpr GaitBand kShuffleBands[] = {
    {279, 0, 15, 0, 20}, {280, 16, 47, 12, 52}, {281, 48, 79, 44, 84}, {278, 80, 111, 76, 116}, {277, 112, 128, 108, 128}};
constexpr GaitBand kTrotBands[] = {
    {292, 0, 15, 0, 20}, {293, 16, 47, 12, 52}, {294, 48, 79, 44, 84}, {291, 80, 111, 76, 116}, {290, 112, 128, 108, 128}};

// First asks whether the current motion may go on, then looks the gap up afresh. With 280 playing,
// a gap of 50 lies inside 12 to 52 and keeps it; 53 lies outside and gives 281, which then holds
// down to 44.
template <std::size_t N>
std::uint16_t gait_motion(const GaitBand (&bands)[N], std::uint16_t current, std::uint32_t m) {
  for (const GaitBand& b : bands)
    if (b.motion == current && m >= b.stay_lo && m <= b.stay_hi) return current;
  for (const GaitBand& b : bands)
    if (m >= b.lo && m <= b.hi) return b.motion;
  return bands[N - 1].motion;
}

void stop_at_target(MatchPlayer* p, std::uint16_t c) {
  p->held_command_bits = 0;
  turn_and_stop_motion(p, c);
  p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
}
}  // namespace

// Motions 188 and 189 have to play out before anything else happens; other motions go straight to
// the speed test. The shuffle takes over once he is no longer running.
void after_walk_start(MatchPlayer* p) {
  const std::uint16_t m = motion(p);
  if (m == 188 || m == 189) {
    if (frame(p) < 20.0f) {
      p->facing = toward(p->locomotion_angle, p->facing, p->turn_step);
      player_motion_step(p);
    } else {
      p->speed = 0;
    }
    if (!finished(p)) return;
  }
  if (running_in_run_motion(p, p->aim_angle_c)) {
    // Still running: he eases down until the walk can take over.
    reduce_player_speed(p, 512);
    return;
  }
  p->sub_state = sub_code(MoveToTargetStep::kShuffleWalk);
}

}  // namespace target_move

using namespace target_move;

void shuffle_walk_step(MatchPlayer* p, std::uint32_t s, std::uint32_t ball_dist_sq) {
  using action_local::gap;
  // Uses state_bytes[4] as a countdown. While it runs, the cached bearing is used instead of a
  // fresh one, which keeps the reversed bearing stored further down in force.
  std::uint8_t& hold = p->state_bytes[4];
  if (hold != 0) --hold;
  std::uint16_t e = cached_bearing(p);
  if (hold == 0) e = refresh_bearings(p).w;
  else if (((g_match_frame.frame_counter ^ p->id) & 1u) != 0) p->aim_angle_c = p->ball_angle;
  const std::uint16_t c = p->aim_angle_c;
  MotionPlayer* mp = mp_of(p);
  // He may shuffle on if he is nearly standing, or if his heading lies within 48 of the bearing; a
  // faster man heading elsewhere has to stop first.
  if (!((p->speed <= 384 && p->move_speed <= 1024) || gap(e, p->move_angle) < 48)) {
    stop_at_target(p, c);
    return;
  }
  p->move_speed = W(p);
  const std::uint16_t cur = mp->motion_id;
  const int progress = motion_progress(mp);
  // In the middle of a 278 or 281 step the stored direction replaces the bearing, so a shifting
  // bearing cannot change his course in mid-step.
  if ((cur == 278 && progress >= 2000 && progress <= 7000) || (cur == 281 && progress >= 1500 && progress <= 7000))
    e = p->stored_direction;
  const std::uint16_t next = gait_motion(kShuffleBands, cur, gap(e, c));
  if (next != cur) {
    const bool keep_phase = action_local::is(cur, {277, 279, 280}) && action_local::is(next, {277, 279, 280});
    if (keep_phase) set_motion_at_ratio(mp, next, progress);
    else start(p, next, 0);
    if (next == 277 || next == 278) rate_x(p, 1.4f);
    if (next == 278) set_mirror(p, side(static_cast<std::uint32_t>(e - c)));
    if (next == 281) {
      // Side-on he faces a quarter turn off the bearing: for e = 0x5000 that is 0x1000 mirrored
      // and 0x9000 unmirrored.
      set_mirror(p, side(static_cast<std::uint32_t>(e - c)));
      p->facing = static_cast<std::uint16_t>(mirrored(p) ? e - 0x4000 : e + 0x4000);
    }
  } else if (cur == 278 && mp->mirror != side(static_cast<std::uint32_t>(e - c))) {
    // The side has flipped during a 278. He changes to 277 in phase and walks straight away from
    // the aim angle; the hold and the cached bearing must be set together, or the next call would
    // refresh the bearing and undo this.
    set_motion_at_ratio(mp, 277, progress);
    rate_x(p, 1.4f);
    hold = ts(16);
    e = static_cast<std::uint16_t>(c + 0x8000);
    cache_bearing(p, e);
    reblend(p, 8);
  }
  // The limit is raised to 0 before the cast, since a negative one would become a huge unsigned
  // value and stop him at nearly any s.
  if (s < static_cast<std::uint32_t>(std::max<std::int32_t>(p->tackle_limit, 0))) {
    stop_at_target(p, c);
    return;
  }
  walk_direction_step(p, e, gap(c, p->move_angle));
  p->run_base_angle = p->move_angle;
  if (p->wait_timer == 0 && !pressure_test_near(p, 4 * (s / 5), 5 * (ball_dist_sq / 4), 0)) p->sub_state = sub_code(MoveToTargetStep::kMoving);
}

// Motions 19, 193, 183 and 187 run under rules of their own and return early; other motions go on
// to the speed, distance and band checks.
void trot_step(MatchPlayer* p, std::uint32_t s, std::uint32_t ball_dist_sq) {
  using action_local::gap;
  using movement::dist;
  const Bearings b = refresh_bearings(p);
  const std::uint16_t e = b.w;
  const std::uint16_t c = b.o;
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t cur = mp->motion_id;
  switch (cur) {
    case 19: case 193:
      p->facing = movement::toward(p->stored_direction, p->facing, p->turn_step);
      approach_move_speed(p, W(p) * 3 / 2, p->fatigue + 32);
      p->move_angle = movement::toward_scaled(p->locomotion_angle, p->move_angle, 1024);
      player_motion_step(p);
      if (finished(p)) set_motion_at_ratio(mp, 287, 0);
      return;
    case 183:
      p->facing = movement::toward(p->locomotion_angle, p->facing, p->turn_step);
      if (p->speed < 1024) p->speed = 1024;
      player_motion_step(p);
      if (finished(p)) {
        if (arrived(p, s)) {
          start(p, 0, 0);
          p->speed = 0;
        } else {
          start(p, 2, 16);
          timer_d(p) = 0;
        }
      }
      return;
    case 187:
      timer_d(p) = ts(2);
      p->facing = static_cast<std::uint16_t>(p->facing + p->turn_step);
      player_motion_step(p);
      if (finished(p)) play_next_motion(mp);
      return;
    default:
      break;
  }
  if (p->speed > 2048 && (dist(e, p->move_angle) > 0x3fff || dist(c, p->facing) > 0x3fff)) {
    p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
    return;
  }
  p->chase_word_a = 4;
  if (s < static_cast<std::uint32_t>(std::max<std::int32_t>(p->tackle_limit, 0))) {
    stop_at_target(p, c);
    return;
  }
  const std::uint32_t m = gap(e, c);
  const std::uint16_t next = gait_motion(kTrotBands, cur, m);
  if (next != cur) {
    if (action_local::is(next, {291, 293, 294}) && trot_blocked_b(p, p->facing, p->move_angle) != 0) return;
    start(p, next, 0);
    p->move_speed = W(p);
    // The end rows 292 and 290 take no side, so the mirror is set just for the three between them.
    if (next != 292 && next != 290) set_mirror(p, side(static_cast<std::uint32_t>(e - c)));
  }
  walk_direction_step(p, e, gap(c, p->move_angle));
  p->run_base_angle = p->move_angle;
  if (p->wait_timer != 0) return;
  // Mode 0 stops him, 4 lets him go, and 3 lets him go if his heading is within 16 of c; other
  // modes leave him trotting.
  const int mode = pressure_level(p, e, m, dist(p->facing, c), s, ball_dist_sq, kPressureCallerTrot);
  if (mode == 0) {
    turn_and_stop_motion(p, c);
    p->sub_state = sub_code(MoveToTargetStep::kStopBeforeBackOff);
  } else if ((mode == 3 && gap(p->move_angle, c) <= 16) || mode == 4) {
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
  }
}
