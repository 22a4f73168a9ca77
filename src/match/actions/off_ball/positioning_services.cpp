/*
 * Runs action state 7, which brings a player to his target point and lets him stand, turn, sprint,
 * slow down or back off around it. move_to_target_update measures the squared distance to the
 * target once, charges stamina, passes control to the handler of the current sub_state and
 * finishes with a tail that may hand the player to another state. Handlers choose the next step by
 * writing sub_state, so a change usually takes effect on the next call. They share wait_timer, the
 * two cached bearings and the playing motion. walk_direction_step steers the walking motions and
 * also serves states other than 7.
 */
#include "match/actions/off_ball/positioning_services.h"

#include <algorithm>
#include <cmath>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/off_ball/target_move_local.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/core/action_codes.h"
#include "match/setpieces/restarts.h"
#include "match/core/abilities.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"



namespace target_move {

// One of the two bearings is renewed per call, chosen by the parity of frame and id, so half the
// work is done and the other value is a little old. For id 3, frame 10 gives 9, odd, and renews
// the ball bearing; frame 11 gives 8 and renews the target bearing.
Bearings refresh_bearings(MatchPlayer* p) {
  if (((g_match_frame.frame_counter ^ p->id) & 1u) != 0) p->aim_angle_c = p->ball_angle;
  else cache_bearing(p, bearing_to_target(p));
  return {cached_bearing(p), p->aim_angle_c};
}

// s is a squared distance. Speed widens the margin so that a fast player begins to stop earlier:
// at speed 3072 the term adds 3072, at 1536 it adds 768. The 64-bit product cannot overflow.
bool arrived(const MatchPlayer* p, std::uint32_t s) {
  const std::int64_t margin = static_cast<std::int64_t>(p->tackle_limit) + static_cast<std::int64_t>(p->speed) * p->speed / 3072;
  return static_cast<std::int64_t>(s) < margin;
}

// The target must be more than 256 away (65536 is 256 squared) and past 1.2 times the limit. For a
// standing player, arrived ends at the limit itself, so the band between keeps him from starting
// and stopping over a small shift.
bool target_moved_off(const MatchPlayer* p, std::uint32_t s) {
  return s >= 65537 && static_cast<float>(s) > 1.2f * static_cast<float>(p->tackle_limit);
}

}  // namespace target_move

namespace {
using action_local::motion_of;
using action_local::start_motion;
using namespace target_move;

// The wanted speed W of a fresh start: full pace while the run command is
// held.
void set_wanted_speed(MatchPlayer* p) {
  // The old wanted speed is kept where it lies between the two levels; the run command overrides
  // it with the upper one.
  const std::int32_t top = level(p, 6400);
  p->action_param_a = (p->command_bits & kDashCommand) != 0 ? top : std::clamp(p->action_param_a, level(p, 2816), top);
}

// Sub-state 12: a fresh start toward the target.
void start_move(MatchPlayer* p) {
  p->sharpness = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 84, 16), 20));
  p->touch_value = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 88, 0), 50));
  // Both bearings are renewed here because refresh_bearings would renew just one, and the first
  // moving step runs in the same call.
  p->aim_angle_c = p->ball_angle;
  const std::uint16_t w = bearing_to_target(p);
  cache_bearing(p, w);
  p->wanted_angle = w;
  // A slow player may change direction at once; from 2048 up he keeps his heading and has to turn
  // out of it.
  if (p->speed < 2048) p->move_angle = w;
  set_wanted_speed(p);
  p->y = 0;
  timer_d(p) = 0;
  p->wait_timer = 0;
  p->sub_state = sub_code(MoveToTargetStep::kMoving);
}

bool in_motion_pack(std::uint16_t m) { return m >= 1482 && m <= 1505; }

// The turn on the spot toward t: motion m, the turn spread over the motion,
// then the watch wait.
void start_spot_turn(MatchPlayer* p, std::uint16_t m, std::uint16_t t) {
  start_motion(p, m, 0);
  // The 16-bit difference wraps, so the shorter way decides the mirror: facing 0xF000 with t
  // 0x1000 gives 0x2000 and mirror 1, the reverse gives 0xE000 and mirror 0. An exact half turn
  // counts as mirrored.
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = ((t - p->facing) & 0xffffu) <= 0x8000u ? 1 : 0;
  p->stored_direction = t;
  set_turn_rate_for_motion(p, t);
  p->sub_state = sub_code(MoveToTargetStep::kTurningOnSpot);
  p->wait_timer = watch_wait_period(p);
}

// Sub-state 4: standing and watching the ball; a wide gap to the ball after
// the wait turns him on the spot, a target that moved off sets him going.
void standing_watching(MatchPlayer* p, std::uint32_t s) {
  const Bearings b = refresh_bearings(p);
  const std::uint16_t O = b.o;
  if (motion_of(p) == 897 || motion_of(p) == 0) p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
  if (action_local::ball_in_play()) {
    if (in_motion_pack(motion_of(p))) {
      if (MotionPlayer* mp = motion_player_of(*p)) start_motion_blended(447, mp, 0, 8);
    }
    // 0x400000 is 2048 squared: with the ball nearer than that, or well off his facing, he drops
    // the watching motion for the plain stand, from which the turning step works.
    if (p->ball_dist_sq < 0x400000 || action_local::gap(p->facing, O) > 63) {
      start_motion(p, 0, 0);
      reblend(p, 4);
      p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
    }
  }
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  if (motion_of(p) == 0) p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
  if (motion_of(p) == 447 && p->wait_timer == 0 && angle_distance(p->facing, O) > 8191) {
    // One turn covers at most 0x6000, or 135 degrees. With the ball straight behind, 0x2000
    // remains, which still exceeds 8191, so a second turn follows after the next wait.
    const auto t = static_cast<std::uint16_t>(turn_angle_toward(O, p->facing, 0x6000));
    start_spot_turn(p, 900, t);
  }
  reduce_player_speed(p, 1024);
  if (p->speed == 0) p->move_angle = p->facing;
  // This comes last on purpose of order: its sub_state overrides a change to kStandTurning made
  // above. It needs a full stop and an expired wait.
  if (p->wait_timer == 0 && s >= 65537 && p->speed == 0 && target_moved_off(p, s)) {
    p->move_angle = b.w;
    p->sub_state = sub_code(MoveToTargetStep::kStartMove);
  }
}

// Sub-state 5: standing and turning to the ball; during a restart wait with
// its motion set loaded he plays a waiting motion instead.
void standing_turning(MatchPlayer* p, std::uint32_t s) {
  Bearings b = refresh_bearings(p);
  // With the wait one below its full period the ball bearing is read directly, since
  // refresh_bearings may have renewed the other bearing on this frame.
  if (watch_wait_period(p) == p->wait_timer + 1) {
    p->aim_angle_c = p->ball_angle;
    b.o = p->ball_angle;
  }
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) wrap_motion_end(mp);
  const std::uint32_t c = angle_distance(p->facing, b.o);
  if (motion_of(p) == 447) p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
  else if (motion_of(p) != 0) start_motion(p, 0, 0);
  reduce_player_speed(p, 1024);
  if (p->speed != 0) return;
  p->move_angle = p->facing;
  if (restart_wait_set_loaded()) {
    choose_restart_wait_motion(p, 1);
    p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
    return;
  }
  // He normally faces the ball to within 45 degrees before leaving; a target more than 1024 away
  // lets a player with attack_byte set go without that.
  if ((c < 8193 || (s > 0x100000 && p->attack_byte != 0)) && target_moved_off(p, s)) {
    p->sub_state = sub_code(MoveToTargetStep::kStartMove);
    return;
  }
  if ((motion_of(p) == 0 || motion_of(p) == 447) && p->wait_timer == 0 && c >= 8192) {
    // Out of the stand the size of the turn picks the motion: a gap of 0x2800 takes 897, one of
    // 0x3000 or more takes 899.
    const std::uint16_t m = motion_of(p) == 447 ? 900 : (c < 0x3000 ? 897 : 899);
    start_spot_turn(p, m, b.o);
  }
}

// Sub-state 26: turning on the spot; a target far off breaks the turn.
void turning_on_spot(MatchPlayer* p, std::uint32_t s) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  p->facing = static_cast<std::uint16_t>(turn_angle_toward(p->stored_direction, p->facing, p->turn_step));
  player_motion_step(p);
  if (far_target_urgent(p, s) && motion_interruptible(p)) {
    p->sub_state = sub_code(MoveToTargetStep::kStartMove);
    return;
  }
  if (!motion_finished(mp)) return;
  // The id is read before start_motion replaces it, because it decides which stand follows: 897
  // and 899 return to the turning stand, others to the watching one.
  const std::uint16_t m = mp->motion_id;
  p->wait_timer = watch_wait_period(p);
  if (m == 897 || m == 899) {
    start_motion(p, 0, 0);
    p->sub_state = sub_code(MoveToTargetStep::kStandTurning);
  } else {
    start_motion(p, 447, 0);
    p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
  }
}

// Sub-state 7: the sprint, looking aside at the ball when it lies off the
// run; it ends when he turns off, slows or nears the target.
void sprinting(MatchPlayer* p, std::uint32_t s) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const Bearings b = refresh_bearings(p);
  const bool loose = g_ball_play.ball_owner == 0 && action_local::ball_free_frames() < static_cast<float>(action_local::st(16));
  // While the ball has just come free he runs straight on along his present heading instead of
  // bending toward the target.
  const std::uint16_t t = loose ? p->move_angle : b.w;
  const auto slow_down = [&](std::uint8_t wait, std::uint16_t next_sub) {
    // The replacement motion takes over at the current frame, so the stride does not restart.
    change_motion_blended(mp, mp->motion_id == 190 ? 182 : 704, mp->frame);
    p->wait_timer = wait;
    p->sub_state = next_sub;
  };
  if (action_local::gap(p->facing, t) > 22 || p->speed < level(p, 5376)) {
    slow_down(watch_wait_period(p), 1);
    return;
  }
  const std::uint16_t d = p->ball_angle;
  const std::uint16_t m = mp->motion_id;
  const std::int32_t step = p->fatigue_fine - acceleration_rating(*p) / 10 + 40;
  if (action_local::gap(t, d) > (m == 21 ? 24u : 32u)) {
    // With the ball almost straight behind, a tiny change would flip the sign of the difference,
    // so the present side is kept.
    const std::uint8_t side = action_local::gap(t, d) > 122 ? mp->mirror : (((t - d) & 0xffffu) <= 0x8000u ? 1 : 0);
    // Changing sides goes through motion 17 for one call with the new mirror; the next call can
    // then return to 190 on that side.
    const std::uint16_t next = (m == 190 && side != mp->mirror) ? 17 : 190;
    if (m != next || side != mp->mirror) change_motion_keep_phase(mp, next, side);
    approach_speed(p, p->top_speed - 1024, step);
  } else {
    if (m != 17) change_motion_keep_phase(mp, 17, mp->mirror);
    approach_speed(p, p->top_speed, step);
  }
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(t, p->facing, 256));
  p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(t, p->move_angle, 384));
  p->run_base_angle = p->move_angle;
  // An expired wait ends the sprint unless the run command is held and the target is at least 512
  // away (0x40000 is 512 squared). Nearness ends it in either case and also drops the held command
  // bits.
  if (near(s) || (p->wait_timer == 0 && !((p->command_bits & kDashCommand) != 0 && s > 0x3FFFF))) {
    if (near(s)) p->held_command_bits = 0;
    p->wanted_angle = t;
    p->aim_angle_b = static_cast<std::uint16_t>(action_local::gap(d, t));
    slow_down(static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2), 8);
  }
}

// Sub-state 8: slowing after the sprint.
void slowing_after_sprint(MatchPlayer* p, std::uint32_t s) {
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  p->move_speed = level(p, 6400);
  player_motion_step(p);
  p->run_base_angle = p->move_angle;
  const bool off_pitch = std::fabs(p->x) > kGoalLineX || std::fabs(p->z) > kTouchLineZ;
  // Leaving the pitch ends the slowing early. Near the target he turns to a stop, otherwise step
  // 12 starts a fresh move.
  if (p->wait_timer == 0 || off_pitch) p->sub_state = near(s) ? 10 : 12;
}

// Sub-state 9: turning while slowing, the turn easing off after frame 14.
void turning_while_slowing(MatchPlayer* p) {
  reduce_player_speed(p, 1024);
  p->facing = static_cast<std::uint16_t>(mirrored(p) ? p->facing + p->aim_angle_b : p->facing - p->aim_angle_b);
  // The turn per frame shrinks by a factor on each call, for example 1000, 700, 490, and the
  // truncation lets it reach 0.
  if (frame(p) > 14.0f) p->aim_angle_b = static_cast<std::uint16_t>(static_cast<float>(p->aim_angle_b) * 0.7f);
  if (finished(p)) {
    start(p, 447, 0);
    p->wait_timer = watch_wait_period(p);
    p->sub_state = sub_code(MoveToTargetStep::kStandWatching);
  }
}

// Sub-state 11: stopping; a far target sets him going again.
void stopping_at_target(MatchPlayer* p, std::uint32_t s) {
  // With the target 1024 or more away a completed stop leads straight into a new move; nearer, the
  // true result simply ends the call.
  if (s > 0xFFFFF) {
    if (stop_player_motion(p, 0)) {
      p->sub_state = sub_code(MoveToTargetStep::kStartMove);
      return;
    }
  } else if (stop_player_motion(p, 1)) {
    return;
  }
  const std::uint16_t m = motion_of(p);
  if (!far_target_urgent(p, s) || !(m == 910 || motion_interruptible(p))) return;
  // These corrections depend on the motion being cut short, so they come before start_motion
  // replaces it. 6144 is 33.75 degrees.
  if (m == 182) p->facing = static_cast<std::uint16_t>(mirrored(p) ? p->facing + 6144 : p->facing - 6144);
  if (m == 910) p->facing = player_play_facing(p);
  reduce_player_speed(p, 1024);
  start_motion(p, 0, 0);
  reblend(p, 4);
  p->sub_state = sub_code(MoveToTargetStep::kStartMove);
}

// Sub-state 27: a side step into a run, the mirror on the ball's side.
void side_step_into_run(MatchPlayer* p) {
  const Bearings b = refresh_bearings(p);
  // The mirror is left alone while target and ball lie in nearly the same direction, where the
  // side would flicker.
  if (action_local::gap(b.w, b.o) > 22) set_mirror(p, side(static_cast<std::uint32_t>(b.w - b.o)));
  player_motion_step(p);
  if (finished(p)) {
    play_next_motion(mp_of(p));
    p->sub_state = sub_code(MoveToTargetStep::kMoving);
  }
}

// Sub-state 28: backing off 592 toward his own goal, after a stop (29).
void start_back_off(MatchPlayer* p) {
  // The target point itself is overwritten: with side sign 1, x 1000 becomes 408. The distance and
  // the frame guard of this call were taken from the old point.
  p->target_x = p->x - 592.0f * action_local::side_sign_of(p);
  p->target_z = p->z;
  const std::uint16_t w = bearing_to_target(p);
  cache_bearing(p, w);
  p->wanted_angle = w;
  timer_d(p) = 0;
  p->wait_timer = 0;
  if (p->speed < 2048) p->move_angle = w;
  set_wanted_speed(p);
  p->sub_state = sub_code(MoveToTargetStep::kStopBeforeBackOff);
}

void stop_before_back_off(MatchPlayer* p) {
  stop_player_motion(p, 1);
  if (p->speed <= 1023) p->sub_state = sub_code(MoveToTargetStep::kShuffleWalk);
}

// Sub-states 48 and 49: the back-turn, first leaning away from the run
// direction, then turning into it.
void back_turn(MatchPlayer* p) {
  p->facing = movement::toward_scaled(static_cast<std::uint16_t>(p->stored_direction + 0x8000), p->facing, 1024);
  p->move_speed = W(p);
  player_motion_step(p);
  p->run_base_angle = p->stored_direction;
  // Until frame 20 he faces opposite to the stored direction while moving. Then motion 3 starts,
  // and the mirror is set before the first turn step because that step's sign depends on it.
  if (frame(p) < 20.0f) return;
  start(p, 3, 0);
  set_turn_rate_for_motion(p, p->stored_direction);
  set_mirror(p, side(static_cast<std::uint32_t>(p->move_angle - p->ball_angle)));
  p->facing = static_cast<std::uint16_t>(mirrored(p) ? p->facing + p->turn_step : p->facing - p->turn_step);
  p->sub_state = sub_code(MoveToTargetStep::kFinishBackTurn);
}

void finishing_back_turn(MatchPlayer* p) {
  movement::step_facing_to_target(p, p->stored_direction, false);
  player_motion_step(p);
  if (finished(p)) {
    play_next_motion(mp_of(p));
    p->sub_state = sub_code(MoveToTargetStep::kStartMove);
  }
}

// Stamina each sub-state takes on top of the 100 of every frame.
std::int32_t extra_stamina_cost(std::uint16_t sub) {
  switch (sub) {
    case 7: case 8: return 200;
    case 1: case 9: case 10: case 11: case 13: case 23: case 27: case 29: case 32: case 33: case 40: case 64:
      return 100;
    default: return 0;
  }
}
}  // namespace

namespace {
// Turns the facing toward a target by the turn step, taking the target once
// within a step.
void facing_toward_by_turn_step(MatchPlayer* p, std::uint16_t target) {
  p->facing = static_cast<std::uint16_t>(turn_angle_toward(target, p->facing, p->turn_step));
}

// The body direction of a walking motion that moves toward dir; false for a
// motion that is not one of the walks.
bool walk_body_direction(const MatchPlayer* p, std::uint16_t m, std::uint16_t dir, std::uint16_t watch,
                         std::uint16_t* body) {
  const MotionPlayer* mp = motion_player_of(*p);
  const bool mirrored = mp && mp->mirror != 0;
  // Mirrored motions turn the body the other way: for direction 0x1000, motion 281 gives 0x5000
  // plain and 0xD000 mirrored.
  auto off = [&](std::uint16_t d) {
    return static_cast<std::uint16_t>(mirrored ? dir - d : dir + d);
  };
  switch (m) {
    case 279: case 285: case 292: *body = dir; return true;
    case 277: *body = static_cast<std::uint16_t>(dir + 0x8000); return true;
    case 278: case 283: case 290: *body = watch; return true;
    case 280: case 286: case 293: *body = off(0x2000); return true;
    case 281: case 287: case 294: *body = off(0x4000); return true;
    case 284: case 291: *body = off(0x6000); return true;
    default: return false;
  }
}
}  // namespace

// Returns 1 while motion 183 or 188 plays out its own turn, or when 913 has just requested a stop;
// otherwise 0, also when there is no motion player. dir is the wanted direction of travel, and the
// body follows from the motion.
int walk_direction_step(MatchPlayer* p, std::uint16_t dir, std::uint32_t /*gap_watch*/) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const std::uint16_t m = mp->motion_id;
  // Other states watch the ball itself; state 7 keeps its watch angle.
  const std::uint16_t watch = p->action_state == kActMoveToTarget ? p->aim_angle_c : p->ball_angle;
  switch (m) {
    case 183:
      facing_toward_by_turn_step(p, p->locomotion_angle);
      p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(p->stored_direction, p->move_angle, 0x2000));
      approach_speed(p, 2048, p->fatigue + 32);
      player_motion_step(p);
      if (motion_finished(mp)) {
        // Motion 913 takes over at frame 18 with the present speed and heading carried along;
        // after 188 it begins at frame 0 from a standstill.
        set_motion(mp, 913, 18);
        p->move_speed = p->speed;
        p->stored_direction = p->move_angle;
      }
      return 1;
    case 188:
      if (mp->frame < 20.0f) facing_toward_by_turn_step(p, p->locomotion_angle);
      player_motion_step(p);
      if (motion_finished(mp)) {
        p->speed = 0;
        set_motion(mp, 913, 0);
      }
      return 1;
    case 913:
      if (p->speed > 2048 && action_local::gap(p->move_angle, dir) > 63) {
        p->sub_state = sub_code(MoveToTargetStep::kTurnToStop);
        return 1;
      }
      p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(dir, p->move_angle, 1024));
      // Above 1152 the body is turned to face away from the travel, so he moves backward; slower
      // than that the facing is left as it is.
      if (p->speed > 1152)
        p->facing = static_cast<std::uint16_t>(
            turn_angle_toward_scaled(static_cast<std::uint16_t>(p->move_angle + 0x8000), p->facing, 512));
      player_motion_step(p);
      return 0;
    case 915:
      p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(dir, p->facing, 256));
      p->move_speed = 2048;
      player_motion_step(p);
      return 0;
    default:
      break;
  }
  std::uint16_t body = dir;
  // Motions outside the walk table are merely played on, without steering.
  if (!walk_body_direction(p, m, dir, watch, &body)) {
    player_motion_step(p);
    return 0;
  }
  wrap_motion_end(mp);
  p->stored_direction = dir;
  const std::uint32_t move_gap = action_local::gap(p->move_angle, dir);
  // Motions 287 and 294 tolerate a smaller change of direction: a gap of 70 makes them slow down,
  // while 281 still curves into it. Below speed 1024 the new direction is taken at once.
  const bool slow_side_step = (m == 287 || m == 294) && move_gap > 64;
  if (move_gap > 80 || slow_side_step) {
    reduce_player_speed(p, 1024);
    if (p->speed < 1024) p->move_angle = dir;
    return 0;
  }
  if (m == 279) set_motion_speed(mp, match_random_spread(10));
  const std::uint32_t move_turn = m == 278 ? 512 : 1024;
  p->move_angle = p->speed < 1024 ? dir
                                  : static_cast<std::uint16_t>(turn_angle_toward_scaled(dir, p->move_angle, move_turn));
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(body, p->facing, 1024));
  player_motion_step(p);
  return 0;
}

std::uint16_t bearing_to_target(const MatchPlayer* p) { return angle_to_point(p->x, p->z, p->target_x, p->target_z); }

void move_to_target_tail(MatchPlayer* p) {
  if (std::fabs(p->x) > kGoalLineX) keep_player_off_goal_frame(p);
  if (action_local::keeper_possession()) return;
  // The ball controller is dealt with before the open-play test, so he starts his carry in other
  // situations too.
  if (is_ball_controller(p)) {
    p->chase_word_a = 0;
    start_ball_carry(p, 1);
    return;
  }
  if (get_game_state(1) != kSituationOpenPlay || player_control_level(p) == 0) return;
  // A controlled player does not stay in state 7 during open play: at rest he stands, with
  // control_kind 0 he closes down, otherwise he goes to the run state.
  if (p->speed == 0) {
    action_local::enter_state(p, kActStand, kSubEntry);
  } else if (p->control_kind == 0) {
    action_local::enter_state(p, kActCloseDown, kSubEntry);
    p->state_bytes[4] = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
  } else {
    action_local::enter_state(p, kActRunWithBall, kSubEntry);
  }
}

void move_to_target_update(MatchPlayer* p) {
  p->collision_class = 2;
  // Keeps an eye on the ball unless the figure already looks somewhere.
  if (get_head_look_mode(p) == 0) set_head_look_mode(p, 1);
  // Measured before the step runs, so the handlers judge the target as it was at the start of the
  // call.
  const std::uint32_t s = action_local::dist_sq_int(p->x, p->z, p->target_x, p->target_z);
  p->return_state = kNoActionState;
  p->frame_guard_x = p->target_x;
  p->frame_guard_z = p->target_z;
  change_player_stamina(p, -100);
  const std::int32_t extra = extra_stamina_cost(p->sub_state);
  if (extra != 0) change_player_stamina(p, -extra);
  switch (p->sub_state) {
    case 1: moving(p, s); break;
    case 4: standing_watching(p, s); break;
    case 5: standing_turning(p, s); break;
    case 7: sprinting(p, s); break;
    case 8: slowing_after_sprint(p, s); break;
    case 9: turning_while_slowing(p); break;
    case 10:
      turn_and_stop_motion(p, p->ball_angle);
      p->sub_state = sub_code(MoveToTargetStep::kStoppingAtTarget);
      break;
    case 11: stopping_at_target(p, s); break;
    case 13: after_walk_start(p); break;
    case 23: turning_run_start(p, s); break;
    case 26: turning_on_spot(p, s); break;
    case 27: side_step_into_run(p); break;
    case 28:
      // Both run in one call, so a player who is already slow goes straight on to the shuffle
      // walk.
      start_back_off(p);
      stop_before_back_off(p);
      break;
    case 29: stop_before_back_off(p); break;
    case 32: case 33: trot_step(p, s, p->ball_dist_sq); break;
    case 40: shuffle_walk_step(p, s, p->ball_dist_sq); break;
    case 48: back_turn(p); break;
    case 49: finishing_back_turn(p); break;
    case 64: running_on(p, s); break;
    case 128: recovering(p, s); break;
    default:
      // Entry step 0 and unknown steps set this code before starting; step 12 keeps the
      // chase_word_a it came with.
      p->chase_word_a = kCodeChooseAgain;
      [[fallthrough]];
    case 12:
      start_move(p);
      moving(p, s);
      break;
  }
  move_to_target_tail(p);
}
