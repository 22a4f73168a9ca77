/*
 * Runs a player to his target point, stops him, turns him to the ball and sets him off again when
 * the target moves away. move_to_target_update measures the squared distance once, lets sub_state
 * pick the handler, and move_to_target_tail then decides whether he leaves the state. start_move
 * leads into the run, which may rise to a sprint and fall back. The handlers share wait_timer,
 * aim_angle_c as the watch angle and the low half of action_param_d as the bearing, so start_move
 * fills these before moving reads them. walk_direction_step separately turns a figure by the
 * walking motion he plays.
 */
#include "match/actions/positioning_services.h"

#include <algorithm>
#include <cmath>

#include "match/actions/action_local.h"
#include "match/actions/action_states.h"
#include "match/actions/ball_carry.h"
#include "match/actions/kick_power.h"
#include "match/actions/player_services.h"
#include "match/actions/stopping.h"
#include "match/actions/turn_motions.h"
#include "match/actions/turn_moves.h"
#include "match/actions/walking.h"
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


void mark_target_position(MatchPlayer*, std::uint8_t) { note_neighbour_call("mark_target_position"); }

namespace {
using action_local::motion_of;
using action_local::reblend;
using action_local::start_motion;

constexpr std::uint32_t kSprintBit = 0x800;

// A speed cap written N: N less 12 for each point of fatigue.
std::int32_t fatigue_cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }

// Needs lo <= hi. The fatigue caps passed as bounds keep that, since fatigue takes the same amount
// off both.
std::int32_t clamp_speed(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Players refresh the bearing to the target and the watch angle on
// alternate frames, staggered by id: one bearing per player per frame.
bool watch_frame(const MatchPlayer* p) { return ((g_match_frame.frame_counter ^ p->id) & 1u) != 0; }

struct Bearings {
  std::uint16_t w;  // bearing to the target
  std::uint16_t o;  // watch angle
};

Bearings refresh_bearings(MatchPlayer* p) {
  if (watch_frame(p)) {
    p->aim_angle_c = p->ball_angle;
  } else {
    // Only the low 16 bits hold the bearing; the upper half belongs to other data and must survive
    // the write.
    p->action_param_d = static_cast<std::int32_t>((static_cast<std::uint32_t>(p->action_param_d) & 0xffff0000u) |
                                                  bearing_to_target(p));
  }
  // One of the two angles was refreshed in this call, the other is left from an earlier one.
  return {static_cast<std::uint16_t>(p->action_param_d & 0xffff), p->aim_angle_c};
}

// The wanted speed W of a fresh start.
void set_wanted_speed(MatchPlayer* p) {
  // With fatigue 50 the top is 6400 - 600 = 5800 and the floor 2816 - 600 = 2216, so a stored
  // speed of 2000 becomes 2216, while the sprint command gives 5800 outright.
  const std::int32_t top = fatigue_cap(p, 6400);
  p->action_param_a = (p->command_bits & kSprintBit) != 0 ? top : clamp_speed(p->action_param_a, fatigue_cap(p, 2816), top);
}

// Compares squared distances, so the margin grows with the square of the speed and a fast runner
// begins his stop earlier: speed 6144 adds 6144 * 6144 / 3072 = 12288 to tackle_limit. The 64-bit
// sum keeps the square from overflowing.
bool arrived(const MatchPlayer* p, std::uint32_t s) {
  const std::int64_t margin = static_cast<std::int64_t>(p->tackle_limit) + static_cast<std::int64_t>(p->speed) * p->speed / 3072;
  return static_cast<std::int64_t>(s) < margin;
}

// The target has moved far enough off for a standing player to set off.
bool target_moved_off(const MatchPlayer* p, std::uint32_t s) {
  // 65537 is just over 256 squared. The factor 1.2 keeps a standing player from hovering between
  // stop and start: with tackle_limit 100000 he counts as arrived below 100000 but sets off again
  // only above 120000.
  return s >= 65537 && static_cast<float>(s) > 1.2f * static_cast<float>(p->tackle_limit);
}

void start_move(MatchPlayer* p) {
  p->sharpness = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 84, 16), 20));
  p->touch_value = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 88, 0), 50));
  p->aim_angle_c = p->ball_angle;
  const std::uint16_t w = bearing_to_target(p);
  p->action_param_d = static_cast<std::int32_t>((static_cast<std::uint32_t>(p->action_param_d) & 0xffff0000u) | w);
  p->wanted_angle = w;
  // A slow player may set off straight at the target; from 2048 up he keeps his direction of
  // travel, so a fast one does not change course in a single frame.
  if (p->speed < 2048) p->move_angle = w;
  set_wanted_speed(p);
  p->y = 0;
  p->locomotion_timer = 0;
  // A zero wait lets moving, called right after this, test for a sprint in the same frame.
  p->wait_timer = 0;
  p->sub_state = 1;
}

bool may_start_sprint(const MatchPlayer* p, std::uint32_t s, std::uint16_t w);

// Sub-state 1: runs toward the target at the wanted speed, watching the
// ball, and stops turning toward it on arrival.
void moving(MatchPlayer* p, std::uint32_t s) {
  // Releasing the command does not lower action_param_a here; the raised speed stays stored.
  if ((p->command_bits & kSprintBit) != 0) p->action_param_a = fatigue_cap(p, 6400);
  const std::int32_t speed = clamp_speed(p->action_param_a, fatigue_cap(p, 4864), fatigue_cap(p, 6400));
  const Bearings b = refresh_bearings(p);
  p->wanted_angle = b.w;
  // Arrival is tested before the sprint, so a player already at his target cannot start one.
  // Sub-state 11 carries on the stop begun here.
  if (arrived(p, s)) {
    turn_and_stop_motion(p, b.o);
    p->sub_state = 11;
    return;
  }
  // In play the sprint test runs only when the wait has run out, and the wait is then reloaded;
  // with the ball out of play it runs on each call.
  if (p->wait_timer == 0 || !action_local::ball_in_play()) {
    p->wait_timer = static_cast<std::uint8_t>(action_local::st(8));
    if (may_start_sprint(p, s, b.w)) {
      p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
      p->sub_state = 7;
      return;
    }
  }
  // Ease in over the last stretch so the stop does not slide past the target.
  const auto d = static_cast<std::int32_t>(sqrt_f(static_cast<float>(s)));
  // The cap falls with the distance d: at 1344 it is 1024 + 5376 = 6400, so a fresh player at full
  // speed starts easing there, and at 500 it is 3024.
  update_locomotion(p, b.w, b.o, std::min(speed, 1024 + 4 * d), d);
}

// The target has moved far enough off for the player to go after it.
bool target_far_enough(const MatchPlayer*, std::uint32_t s) { return s >= 0x40000; }

bool in_motion_pack(std::uint16_t m) { return m >= 1482 && m <= 1505; }

// The turn on the spot toward t: motion m, the turn spread over the motion,
// then the watch wait.
void start_spot_turn(MatchPlayer* p, std::uint16_t m, std::uint16_t t) {
  start_motion(p, m, 0);
  // The mirror follows the shorter way round: from facing 0x1000 to 0x3000 the difference is
  // 0x2000 and gives 1, to 0xF000 it is 0xE000 and gives 0.
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = ((t - p->facing) & 0xffffu) <= 0x8000u ? 1 : 0;
  p->stored_direction = t;
  set_turn_rate_for_motion(p, t);
  p->sub_state = 26;
  p->wait_timer = watch_wait_period(p);
}

// Sub-state 4: standing and watching the ball; a wide gap to the ball after
// the wait turns him on the spot, a target that moved off sets him going.
void standing_watching(MatchPlayer* p, std::uint32_t s) {
  const Bearings b = refresh_bearings(p);
  const std::uint16_t O = b.o;
  if (motion_of(p) == 897 || motion_of(p) == 0) p->sub_state = 5;
  if (action_local::ball_in_play()) {
    if (in_motion_pack(motion_of(p))) {
      if (MotionPlayer* mp = motion_player_of(*p)) start_motion_blended(447, mp, 0, 8);
    }
    // 0x400000 is 2048 squared: a ball nearer than that, or well off his facing, puts him into
    // motion 0 and over to the turning sub-state.
    if (p->ball_dist_sq < 0x400000 || action_local::gap(p->facing, O) > 63) {
      start_motion(p, 0, 0);
      reblend(p, 4);
      p->sub_state = 5;
    }
  }
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  if (motion_of(p) == 0) p->sub_state = 5;
  if (motion_of(p) == 447 && p->wait_timer == 0 && angle_distance(p->facing, O) > 8191) {
    // One turn covers at most 0x6000. With the ball straight behind, 0x2000 (8192) is left over,
    // which still exceeds 8191 and so calls for a second turn after the wait.
    const auto t = static_cast<std::uint16_t>(turn_angle_toward(O, p->facing, 0x6000));
    start_spot_turn(p, 900, t);
  }
  reduce_player_speed(p, 1024);
  if (p->speed == 0) p->move_angle = p->facing;
  if (p->wait_timer == 0 && s >= 65537 && p->speed == 0 && target_moved_off(p, s)) {
    // Only points him at the target; sub-state 12 does the real start on the next update.
    p->move_angle = b.w;
    p->sub_state = 12;
  }
}

// Sub-state 5: standing and turning to the ball.
void standing_turning(MatchPlayer* p, std::uint32_t s) {
  Bearings b = refresh_bearings(p);
  // One count into a fresh wait the watch angle is taken from the ball at once, whatever the
  // alternate-frame rule gave, so the turn below is not judged by an old angle.
  if (watch_wait_period(p) == p->wait_timer + 1) {
    p->aim_angle_c = p->ball_angle;
    b.o = p->ball_angle;
  }
  MotionPlayer* mp = motion_player_of(*p);
  if (mp) wrap_motion_end(mp);
  const std::uint32_t c = angle_distance(p->facing, b.o);
  if (motion_of(p) == 447) p->sub_state = 4;
  else if (motion_of(p) != 0) start_motion(p, 0, 0);
  reduce_player_speed(p, 1024);
  if (p->speed == 0) p->move_angle = p->facing;
  // He normally finishes facing the ball before leaving, but with attack_byte set and the target
  // over 1024 away (0x100000 is 1024 squared) he goes without turning.
  if ((c < 8193 || (s > 0x100000 && p->attack_byte != 0)) && p->speed == 0 && target_moved_off(p, s)) {
    p->sub_state = 12;
    return;
  }
  if ((motion_of(p) == 0 || motion_of(p) == 447) && p->wait_timer == 0 && c >= 8192) {
    // From motion 0 a gap of 0x2800 plays 897 and one of 0x5000 plays 899; 900 belongs to motion
    // 447. The choice also decides which standing sub-state follows the turn.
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
  // The turn is dropped only for a target at least 512 away (0x40000 is 512 squared), and only
  // where the motion allows a break.
  if (target_far_enough(p, s) && motion_interruptible(p)) {
    p->sub_state = 12;
    return;
  }
  if (!motion_finished(mp)) return;
  // Read before start_motion replaces it: 897 and 899 lead back to sub-state 5, other turns to 4.
  const std::uint16_t m = mp->motion_id;
  p->wait_timer = watch_wait_period(p);
  if (m == 897 || m == 899) {
    start_motion(p, 0, 0);
    p->sub_state = 5;
  } else {
    start_motion(p, 447, 0);
    p->sub_state = 4;
  }
}

// A sprint starts only from a straight, fast run with the run command held
// and the target well away.
bool may_start_sprint(const MatchPlayer* p, std::uint32_t s, std::uint16_t w) {
  // 0x24000 is 384 squared, so the target must be more than 384 away. The speed floor of 5376 less
  // fatigue is the one below which sprinting gives up.
  return (p->command_bits & kSprintBit) != 0 && p->move_angle == p->facing && s >= 0x24001 &&
         action_local::gap(p->move_angle, w) <= 10 && p->speed >= fatigue_cap(p, 5376);
}

// Sub-state 7: the sprint, looking aside at the ball when it lies off the
// run; it ends when he turns off, slows or nears the target.
void sprinting(MatchPlayer* p, std::uint32_t s) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const Bearings b = refresh_bearings(p);
  // While nobody owns the ball and it has been free for less than st(16), he holds his line
  // instead of bending toward the target.
  const bool loose = g_ball_play.ball_owner == 0 && action_local::ball_free_frames() < static_cast<float>(action_local::st(16));
  const std::uint16_t t = loose ? p->move_angle : b.w;
  // Leaves the sprint motion at the same frame, 190 going to 182 and others to 704, so the stride
  // does not jump. Callers do nothing to the motion afterwards.
  const auto slow_down = [&](std::uint8_t wait, std::uint16_t next_sub) {
    change_motion_blended(mp, mp->motion_id == 190 ? 182 : 704, mp->frame);
    p->wait_timer = wait;
    p->sub_state = next_sub;
  };
  if (action_local::gap(p->facing, t) > 22 || p->speed < fatigue_cap(p, 5376)) {
    slow_down(watch_wait_period(p), 1);
    return;
  }
  const std::uint16_t d = p->ball_angle;
  const std::uint16_t m = mp->motion_id;
  const std::int32_t step = p->fatigue_fine - static_cast<std::int32_t>(rescale_percent(action_local::ability(p, 88, 21), 50)) / 10 + 40;
  if (action_local::gap(t, d) > (m == 21 ? 24u : 32u)) {
    // With the ball almost straight behind, the present side is kept; otherwise small changes of
    // angle would flip the figure from side to side.
    const std::uint8_t side = action_local::gap(t, d) > 122 ? mp->mirror : (((t - d) & 0xffffu) <= 0x8000u ? 1 : 0);
    // A change of side passes through 17: from 190 with mirror 0 and side 1 this call plays 17
    // mirrored, and the next goes to 190 on the new side if the ball still lies aside.
    const std::uint16_t next = (m == 190 && side != mp->mirror) ? 17 : 190;
    if (m != next || side != mp->mirror) change_motion_keep_phase(mp, next, side);
    // Looking aside costs 1024 of the top speed.
    approach_speed(p, p->top_speed - 1024, step);
  } else {
    if (m != 17) change_motion_keep_phase(mp, 17, mp->mirror);
    approach_speed(p, p->top_speed, step);
  }
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(t, p->facing, 256));
  p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(t, p->move_angle, 384));
  p->run_base_angle = p->move_angle;
  const bool near = s < 0x4000;
  // Within 128 (0x4000 is 128 squared) the sprint ends at once. Otherwise it lasts until the wait
  // runs out, and beyond that only with the command held and the target at least 512 away; at 400
  // it ends even with the command held.
  if (near || (p->wait_timer == 0 && !((p->command_bits & kSprintBit) != 0 && s > 0x3FFFF))) {
    if (near) p->held_command_bits = 0;
    p->wanted_angle = t;
    p->aim_angle_b = static_cast<std::uint16_t>(action_local::gap(d, t));
    slow_down(static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2), 8);
  }
}

// Sub-state 8: slowing after the sprint.
void slowing_after_sprint(MatchPlayer* p, std::uint32_t s) {
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  p->move_speed = fatigue_cap(p, 6400);
  player_motion_step(p);
  p->run_base_angle = p->move_angle;
  const bool off_pitch = std::fabs(p->x) > kGoalLineX || std::fabs(p->z) > kTouchLineZ;
  // After the wait, or at once when off the pitch, he stops if within 128 of the target and
  // otherwise starts a new run.
  if (p->wait_timer == 0 || off_pitch) p->sub_state = s < 0x4000 ? 10 : 12;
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
  // The mirror flips the sideways offset: for motion 280 and direction 0x4000 the body faces
  // 0x6000, or 0x2000 when mirrored.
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

// Advances the walking motion by one frame toward dir. Returns 1 while motion 183 or 188 plays, or
// when 913 breaks off for a sharp turn; returns 0 in the other cases, also without a motion
// player. The motion id is read once, so a motion set here is handled from the next call.
int walk_direction_step(MatchPlayer* p, std::uint16_t dir, std::uint32_t /*gap_watch*/) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const std::uint16_t m = mp->motion_id;
  // Other states watch the ball itself; state 7 keeps its watch angle.
  const std::uint16_t watch = p->action_state == 7 ? p->aim_angle_c : p->ball_angle;
  switch (m) {
    case 183:
      facing_toward_by_turn_step(p, p->locomotion_angle);
      p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(p->stored_direction, p->move_angle, 0x2000));
      approach_speed(p, 2048, p->fatigue + 32);
      player_motion_step(p);
      if (motion_finished(mp)) {
        set_motion(mp, 913, 18);
        // Motion 913 takes over at the speed and direction just reached, so the change causes no
        // jerk.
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
      // Too fast for so sharp a turn: sub-state 10, the stop, takes over and the motion is not
      // stepped in this call.
      if (p->speed > 2048 && action_local::gap(p->move_angle, dir) > 63) {
        p->sub_state = 10;
        return 1;
      }
      p->move_angle = static_cast<std::uint16_t>(turn_angle_toward_scaled(dir, p->move_angle, 1024));
      // In 913 the body points opposite to the travel, so he moves backwards; at 1152 or slower
      // his facing is left alone.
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
  if (!walk_body_direction(p, m, dir, watch, &body)) {
    player_motion_step(p);
    return 0;
  }
  wrap_motion_end(mp);
  p->stored_direction = dir;
  const std::uint32_t move_gap = action_local::gap(p->move_angle, dir);
  const bool slow_side_step = (m == 287 || m == 294) && move_gap > 64;
  // A sharp change of direction is made by braking first: the travel direction changes only below
  // 1024, and until then facing and motion are not advanced.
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

// Runs after the sub-state handler and may replace the action state. A keeper in possession blocks
// the exits, then a claimant of the ball starts a carry; the remaining exits need open play and a
// nonzero control level, or he stays on the move to his target.
void move_to_target_tail(MatchPlayer* p) {
  if (std::fabs(p->x) > kGoalLineX) keep_player_off_goal_frame(p);
  if (action_local::keeper_possession()) return;
  if (turn_moves::is_claimant(p)) {
    p->chase_word_a = 0;
    start_ball_carry(p, 1);
    return;
  }
  if (get_game_state(1) != kSituationOpenPlay || player_control_level(p) == 0) return;
  if (p->speed == 0) {
    action_local::enter_state(p, 0, 0);
  } else if (p->control_kind == 0) {
    action_local::enter_state(p, 22, 0);
    p->state_bytes[4] = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
  } else {
    action_local::enter_state(p, 1, 0);
  }
}

void move_to_target_update(MatchPlayer* p) {
  p->contact_kind = 2;
  // Keeps an eye on the ball unless the figure already looks somewhere.
  if (get_head_look_mode(p) == 0) set_head_look_mode(p, 1);
  const std::uint32_t s = action_local::dist_sq_int(p->x, p->z, p->target_x, p->target_z);
  p->return_state = kNoActionState;
  p->frame_guard_x = p->target_x;
  p->frame_guard_z = p->target_z;
  // The base cost of each update; the cases add to it, so running costs 200 in all, sprinting 300
  // and standing 100.
  change_player_stamina(p, -100);
  switch (p->sub_state) {
    case 1:
      change_player_stamina(p, -100);
      moving(p, s);
      break;
    case 4:
      standing_watching(p, s);
      break;
    case 5:
      standing_turning(p, s);
      break;
    case 26:
      turning_on_spot(p, s);
      break;
    case 7:
      change_player_stamina(p, -200);
      sprinting(p, s);
      break;
    case 8:
      change_player_stamina(p, -200);
      slowing_after_sprint(p, s);
      break;
    case 10:
      change_player_stamina(p, -100);
      turn_and_stop_motion(p, p->ball_angle);
      p->sub_state = 11;
      break;
    case 11:
      change_player_stamina(p, -100);
      // From 1024 away a nonzero result of the first call is enough to restart. Nearer, or when it
      // gives 0, the second call must return 0, the target must have moved off and the motion must
      // allow a break.
      if (s > 0xFFFFF && stop_player_motion(p, 0)) {
        p->sub_state = 12;
      } else if (!stop_player_motion(p, 1) && target_moved_off(p, s) && motion_interruptible(p)) {
        reduce_player_speed(p, 1024);
        start_motion(p, 0, 0);
        reblend(p, 4);
        p->sub_state = 12;
      }
      break;
    default:
      // Sub-states without a case land here, mark chase_word_a and fall through, so the start and
      // the first running step happen in the same update.
      p->chase_word_a = 128;
      [[fallthrough]];
    case 12:
      start_move(p);
      moving(p, s);
      break;
  }
  move_to_target_tail(p);
}
