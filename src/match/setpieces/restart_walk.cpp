/*
 * Walks a player to his place for a restart, one step of a state machine per call, and hands him
 * to another action once the walk is over. walk_to_restart_positions is the way in: it measures
 * the distance to the place, lets leave_restart_walk end the walk, sets the pressure mode and then
 * runs the step named by sub_state. The steps get the place from update_restart_place and their
 * heading from restart_walk_aim, which bends the line round the restart area. They hand over to
 * one another through the player's own fields: sub_state, walk_counter, wait_timer, aim and
 * target. The checks at the pitch edge and the goal frame come after the step, since they act on
 * the movement it has just chosen.
 */
#include "match/setpieces/restart_walk.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "core/fade.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/restarts.h"

using namespace restart_walk_fields;

namespace {

// The usual path is entry, then run, walk or step-turn, then arrive, stopped and arrived; the
// taker and the wall end at the spot. A value run_sub_state has no case for goes back to entry.
enum : std::uint16_t {
  kSubEntry = 0,
  kSubRun = 1,
  kSubHold = 2,
  kSubStopping = 4,
  kSubWalk = 5,
  kSubSlow = 7,
  kSubArrive = 8,
  kSubStopped = 9,
  kSubTurnMotion = 10,
  kSubStepTurn = 18,
  kSubHalted = 19,
  kSubComeBack = 20,
  kSubArrived = 22,
  kSubAtSpot = 25,
  kSubBackInside = 30,
};

constexpr std::uint8_t kSituationGoalScored = 7;
constexpr std::uint8_t kJobThrowIn = 3;
constexpr std::uint8_t kJobManMarking = 39;
constexpr std::uint16_t kStandMotion = 447;
constexpr std::uint16_t kRunMotion = 17;
constexpr std::uint16_t kJogMotion = 704;
constexpr std::uint16_t kWalkMotion = 701;
// The same motion as kJogMotion. What sets a jogging player apart is that jog_run_switch can lift
// him from it into kRunMotion.
constexpr std::uint16_t kSlowWalkMotion = 704;
constexpr std::uint16_t kFaceAwayMotion = 711;
constexpr std::uint16_t kComeBackMotion = 913;
constexpr std::uint16_t kArrivedMotion = 908;
constexpr std::uint8_t kOffBallArrived = 28;
constexpr std::uint8_t kOffBallBackIn = 11;
constexpr std::int32_t kReachMargin = 192;
constexpr float kKeeperLineX = 13209.0f;
constexpr float kGoalBandZ = 939.0f;
constexpr std::uint32_t kRunSteer = 512;
// The walk looks this far ahead along its aim for the restart area.
constexpr std::int32_t kDetourLookAhead = 640;
// At a goal kick the others standing in the goal are sent out as far along
// x as the touch line lies across.
constexpr float kGoalKickOthersX = kTouchLineZ;

std::uint8_t situation() { return get_game_state(1); }
bool open_play() { return situation() == kSituationOpenPlay; }
float dir_of(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
// Lowers the speed a player needs in entry_step to go on running without stopping first: a
// speed_cap of 50 takes 600 off 4864, leaving 4264.
std::int32_t handicap(const MatchPlayer& p) { return 12 * p.speed_cap; }
bool is_taker(const MatchPlayer& p) { return p.id == g_match_flow.restart_taker; }
bool is_set_piece_situation(std::uint8_t s) { return s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoalKick; }
// The taker, and at a free kick the men of the wall, run to their places and
// stand there for the kick.
bool is_set_piece_man(const MatchPlayer& p) { return is_taker(p) || is_in_set_piece_list(&p); }

// Distances stay squared, so limits are written as products such as 1024u * 1024u; distance_of
// takes the root only where a call needs the plain length.
std::uint32_t dist_sq_to_target(const MatchPlayer& p) { return squared_distance(p.x, p.z, p.target_x, p.target_z); }
std::int32_t distance_of(std::uint32_t d2) { return static_cast<std::int32_t>(std::sqrt(static_cast<double>(d2))); }
std::uint16_t angle_to_target(const MatchPlayer& p) { return angle_to_point(p.x, p.z, p.target_x, p.target_z); }
std::uint16_t angle_to_ball(const MatchPlayer& p) { return angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z); }

bool reach_test(MatchPlayer& p, std::uint32_t d2) { return ball_within_motion_reach(&p, distance_of(d2), kReachMargin); }

// A player behind a goal line near the goal whose place lies across the
// goal-mouth band faces into the pitch before he walks.
std::uint16_t facing_across_goal_band(const MatchPlayer& p, std::uint16_t aim_angle) {
  // Splits z into the goal mouth (0) and the two sides of it (1 and -1). From z 500 to a place at
  // z 2000 the bands are 0 and 1, so a player behind the line at positive x gets 0x8000, straight
  // back toward the pitch, and not the slanting line to his place.
  auto band = [](float z) { return std::fabs(z) < kGoalBandZ ? 0 : (z > 0.0f ? 1 : -1); };
  if (band(p.z) == band(p.target_z)) return aim_angle;
  if (std::fabs(p.z) < 2088.0f && std::fabs(p.x) > kGoalLineX) return p.x > 0.0f ? 0x8000 : 0;
  return aim_angle;
}

std::uint16_t walk_aim(MatchPlayer& p) {
  // The heading is kept in aim as well as returned, because some steps read the field again after
  // this call.
  aim(p) = restart_walk_aim(facing_across_goal_band(p, angle_to_target(p)), &p);
  return aim(p);
}

void set_state(MatchPlayer& p, std::uint8_t state, std::uint16_t sub) {
  p.action_state = state;
  p.sub_state = sub;
}

// Open play ends the walk; a throw-in runner at his run's end and a player
// given a man to mark go back to the off-ball move.
bool leave_restart_walk(MatchPlayer& p) {
  const std::uint8_t s = situation();
  if (open_play()) {
    // These three steps outlast the return to open play, so that a player who was halted or is
    // outside the pitch finishes that first. Once such a step moves him on to walk or step-turn,
    // the next call ends the walk here.
    if (p.sub_state == kSubHalted || p.sub_state == kSubComeBack || p.sub_state == kSubBackInside) return false;
    set_state(p, kActMoveToTarget, 0);
    return true;
  }
  if (s == kSituationThrowIn && p.job == kJobThrowIn &&
      (p.job_phase == 3 || p.job_phase == 4 || p.job_phase == 7 || p.job_phase == 8) && std::fabs(p.x) <= 13337.0f &&
      std::fabs(p.z) <= 8601.0f) {
    set_state(p, kActMoveToTarget, 0);
    return true;
  }
  const MatchFlowValues& f = g_match_flow;
  // The men at the restart itself keep walking even when they have an opponent to mark, and at a
  // goal kick or an offside this holds for everyone.
  if (p.id == f.restart_taker || p.id == f.restart_second || s == kSituationGoalKick || s == kSituationOffside) return false;
  // The opponent the restart markers gave him (the keep-clear record's
  // team-mate is another byte).
  const std::uint8_t opponent = defending_fields::marking_target_of(&p);
  if (!is_player_id(opponent)) return false;
  // The opponent was read before the job change and is written back after it, so the mark holds
  // whatever set_player_job does to that field. A player already on the marking job is left as he
  // is.
  if (p.job != kJobManMarking) {
    set_player_job(&p, kJobManMarking);
    defending_fields::marking_target(&p) = opponent;
  }
  set_state(p, kActMoveToTarget, 0);
  return true;
}

void stop_at_pitch_edge(MatchPlayer& p) {
  const std::uint16_t sub = p.sub_state;
  if (!(sub == kSubRun || sub == kSubWalk || sub == kSubStopped || sub == kSubTurnMotion || sub == 16)) return;
  // At a throw-in, corner or goal kick a place can lie at or over a line, so the edge must not
  // stop anyone there.
  if (is_set_piece_situation(situation())) return;
  // Above 4863 a move more than 768 over the line goes to the stoppage action. A slower player, or
  // one between 256 and 768 over, is stopped on the spot and stands for eight calls before
  // kSubHalted looks up his place again.
  if (p.speed > 4863 && move_leaves_pitch(p, 768.0f)) {
    set_state(p, kActStoppage, 0);
  } else if (move_leaves_pitch(p, 256.0f)) {
    p.speed = 0;
    if (MotionPlayer* mp = motion_player_of(p)) start_motion_blend(mp, kStandMotion, 0, 6);
    walk_counter(p) = 8;
    p.sub_state = kSubHalted;
  }
}

// Heading for his own goal's near post, he turns his facing along the line.
void turn_along_goal_line(MatchPlayer& p) {
  const float s = dir_of(p);
  // His own goal lies at negative x for side 0 and at positive x for side 1, hence the sign from
  // dir_of; the post is the one on his side of z 0.
  const std::uint16_t post = angle_to_point(p.x, p.z, -kGoalLineX * s, sign_of(p.z) * kGoalBandZ);
  if (angle_gap(p.move_angle, post) > 8) return;
  p.facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(p.z > 0.0f ? 0xC000u : 0x4000u, p.facing, 512));
}

// The face of a player arriving: the ball in situations 2, 3, 4 and 9, the
// focus player at a foul, else his facing.
std::uint16_t arrive_face(const MatchPlayer& p) {
  const std::uint8_t s = situation();
  if (s == kSituationFreeKick || is_set_piece_situation(s)) return angle_to_ball(p);
  // With no valid taker there is nobody to look up, and he keeps his facing.
  if (s == kSituationFoul && is_player_id(g_match_flow.restart_taker)) {
    const MatchPlayer& t = player_by_id(g_match_flow.restart_taker);
    return angle_to_point(p.x, p.z, t.x, t.z);
  }
  return p.facing;
}

void entry_step(MatchPlayer& p, MotionPlayer* mp) {
  kick_flag(p) = 3;
  // The place is forced up to date before the aim is taken, as the target may still belong to his
  // previous action.
  update_restart_place(&p, 1);
  walk_aim(p);
  // Leaves sub_state at entry, so in this drill each call comes back here and he does not set off.
  if (g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 1) return;
  if (situation() == kSituationGoalScored) {
    set_state(p, kActScripted, 0);
    return;
  }
  // While this motion plays he only moves toward his target and stays in entry; the choice of gait
  // waits until another motion is on.
  if (mp && mp->motion_id == kFaceAwayMotion) {
    move_toward_target_point(&p);
    return;
  }
  // A player who still controls the ball plays it off along his facing at 1.2 times his speed,
  // 2400 for a speed of 2000, before he walks away.
  if (g_ball_play.ball_controller == p.id) kick_ball(&p, p.facing, p.speed * 12 / 10, 0);
  // Overrides the place just looked up: unless he takes the restart himself, the player with role
  // 0 heads for the middle of his own goal line.
  if (p.role == 0 && !is_taker(p)) p.target_x = -kKeeperLineX * dir_of(p), p.target_z = 0.0f;
  if (p.role != 0) {
    // Three times in four an outfield player already moving the way he faces carries on without a
    // stop. The roll is drawn before speed and angle are tested, so this draw happens whatever
    // they are.
    const bool roll = match_random_chance(75);
    if (roll && p.speed >= 1664 && angle_gap(p.facing, p.move_angle) <= 16) {
      gait(p) = 0;
      if (p.speed > 2560) {
        // Gives -106 to -7, stored in an unsigned byte; jog_run_switch casts it back to signed. A
        // draw of 6 makes -100, held as 156. Reading it without the cast would turn it into a
        // large positive value.
        pace(p) = static_cast<std::uint8_t>(match_random_below(100) - 106);
        walk_counter(p) = 0;
        p.sub_state = kSubRun;
      } else if (angle_gap(p.facing, angle_to_target(p)) < 64) {
        p.sub_state = kSubWalk;
      } else {
        walk_counter(p) = static_cast<std::uint8_t>(10 + match_random_below(20));
        p.sub_state = kSubStepTurn;
      }
      return;
    }
  }
  // Whoever did not carry on above has to stop first if he is slow, not free or moving at an angle
  // to his facing; only a fast, straight mover goes directly into the run.
  if (p.speed <= 4864 - handicap(p) || !player_free_for_scene(&p) || angle_distance(p.facing, p.move_angle) > 511) {
    gait(p) = 0;
    turn_and_stop_motion(&p, p.facing);
    p.wait_timer = static_cast<std::uint8_t>(1 + match_random_below(8));
    p.sub_state = kSubStopping;
    return;
  }
  gait(p) = 0;
  walk_counter(p) = static_cast<std::uint8_t>(10 + match_random_below(20));
  p.sub_state = kSubRun;
}

void jog_run_switch(MatchPlayer& p, MotionPlayer* mp, std::uint16_t a, std::uint32_t d2) {
  const std::uint16_t to_ball = angle_to_ball(p);
  if (mp && mp->motion_id == kRunMotion) {
    // The run drops to a jog inside 1024 units, but a jog becomes a run only from 1536 units on.
    // The gap keeps a player near one limit from switching back and forth. Both switches pass on
    // the current frame, so the stride goes on where it was.
    if (d2 < 1024u * 1024u || angle_gap(p.facing, to_ball) > 4) {
      set_motion_at_frame(mp, kJogMotion, mp->frame);
    } else {
      approach_speed(&p, p.top_speed, static_cast<std::int8_t>(pace(p)) - acceleration_rating(p) / 10 + 40);
      // The run loop keeps its line: it is held on the aim here.
      p.move_angle = static_cast<std::uint16_t>(turn_angle_toward(a, p.move_angle, kRunSteer));
      p.facing = p.move_angle;
    }
    return;
  }
  walk_to_point_turn(&p, a, kJogMotion);
  if (mp && mp->motion_id == kJogMotion && d2 >= 1536u * 1536u && !screen_shown() && angle_gap(p.facing, a) <= 4)
    set_motion_at_frame(mp, kRunMotion, mp->frame);
}

void run_step(MatchPlayer& p, MotionPlayer* mp, std::uint32_t d2) {
  const std::uint16_t a = walk_aim(p);
  int e = 0;
  const std::uint8_t s = situation();
  const std::uint8_t taker = g_match_flow.restart_taker;
  const std::uint8_t ts = is_player_id(taker) ? player_by_id(taker).action_state : 0;
  // While the taker is in one of these two action states, the others may move with an eye on the
  // ball. e picks how: 0 the plain walk or run, 1 update_locomotion, 2 sprint_toward_angle; both
  // of the latter also get the angle to the ball.
  if ((s == kSituationFreeKick || s == kSituationGoalKick) && (ts == 45 || ts == 48)) {
    // An aim close to the ball's direction needs no special movement. Otherwise distance decides:
    // 900 units gives 2, 1200 gives 1, 2000 gives 0.
    if (angle_gap(a, angle_to_ball(p)) <= 64) e = 0;
    else if (d2 > 1024u * 1024u && d2 <= 1536u * 1536u) e = 1;
    else if (d2 > 1536u * 1536u) e = 0;
    else e = 2;
  }
  if (reach_test(p, d2)) {
    p.sub_state = kSubArrive;
    return;
  }
  // Movement 2 skips the facing test and goes even when he faces away from his aim; the others
  // must be roughly in line or turn first.
  if (e == 2 || angle_gap(p.facing, a) <= 48) {
    if (e == 1) {
      update_locomotion(&p, a, angle_to_ball(p), 4352, static_cast<std::int32_t>(d2));
      set_head_look_mode(&p, 1);
    } else if (e == 2) {
      sprint_toward_angle(&p, a, angle_to_ball(p), 4352, static_cast<std::int32_t>(d2));
    } else if (p.pressure_mode == 6) {
      jog_run_switch(p, mp, a, d2);
    } else {
      walk_to_point_turn(&p, a, p.pressure_mode < 4 ? kWalkMotion : kSlowWalkMotion);
    }
    return;
  }
  // Facing away from his place he turns toward it while stepping (an
  // arrival here would stand the taker far from the spot).
  p.sub_state = kSubStepTurn;
}

void walk_step(MatchPlayer& p, std::uint32_t d2) {
  std::uint16_t a = walk_aim(p);
  if (walk_counter(p) > 0) walk_counter(p) -= 1;
  // The taker of a throw-in, corner or goal kick may have to go over the line to reach his spot,
  // so he is not turned back.
  if (!(is_taker(p) && is_set_piece_situation(situation())) && move_leaves_pitch(p, 768.0f)) {
    const std::uint16_t back = angle_to_point(p.x, p.z, 0.0f, 0.0f);
    a = aim(p) = static_cast<std::uint16_t>(turn_angle_toward_scaled(back, a, 512));
    p.facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(back, p.facing, 512));
    // Besides delaying the next turn-back of the gait, this count blocks the change to a run below
    // until it is 0, so he walks for about two seconds of simulation after being steered toward
    // the centre.
    walk_counter(p) = static_cast<std::uint8_t>(2 * g_sim_rate.sim_fps);
  }
  if (angle_gap(p.facing, a) < 64) {
    walk_toward_point(&p, a);
    if (reach_test(p, d2)) p.sub_state = kSubArrive;
    else if (walk_counter(p) == 0 && angle_distance(p.facing, a) <= 512 && d2 >= 1024u * 1024u) p.sub_state = kSubRun;
    return;
  }
  p.sub_state = kSubStepTurn;
}

void step_turn_step(MatchPlayer& p, std::uint32_t d2) {
  const std::uint16_t a = walk_aim(p);
  std::uint16_t look;
  // While the count lasts at a corner, he looks at the corner the kick comes from; the signs of
  // the restart point choose which of the four it is.
  if (walk_counter(p) > 0 && situation() == kSituationCorner) {
    look = angle_to_point(p.x, p.z, sign_of(g_match_flow.restart_x) * kGoalLineX, sign_of(g_match_flow.restart_z) * kTouchLineZ);
  } else {
    look = angle_to_ball(p);
    // Close to his place with the count used up, and with the ball well off his facing, the look
    // is set to straight behind him instead of to the ball.
    if (walk_counter(p) == 0 && d2 <= 640u * 640u && angle_gap(p.facing, look) > 71) look = static_cast<std::uint16_t>(p.facing + 0x8000);
  }
  walk_to_point_and_stop(&p, a, look);
  if (walk_counter(p) > 0) walk_counter(p) -= 1;
  if (reach_test(p, d2)) {
    p.sub_state = kSubArrive;
    return;
  }
  // Walking gives way to this step at a gap of 64, but this step ends only at 15, so he does not
  // flip between the two. The new count of 10 to 19 also holds off the run in walk_step.
  if (angle_gap(p.facing, a) <= 15) {
    walk_counter(p) = static_cast<std::uint8_t>(10 + match_random_below(10));
    p.sub_state = kSubWalk;
  }
}

void arrived_step(MatchPlayer& p) {
  MotionPlayer* mp = motion_player_of(p);
  const std::uint8_t s = situation();
  if (open_play()) {
    if (mp) set_motion(mp, kArrivedMotion, 0);
    set_state(p, kActMoveToTarget, kOffBallArrived);
    return;
  }
  if (s == kSituationFreeKick || is_set_piece_situation(s)) {
    second_restart_mark(p) = 0;
    update_restart_place(&p, 1);
  }
  // kSubAtSpot has no exit of its own: these men stand there until leave_restart_walk or other
  // code changes their state. Everyone else goes on to the off-ball move at once.
  if (is_set_piece_man(p)) {
    if (mp) start_motion_blend(mp, kStandMotion, 0, 8);
    p.sub_state = kSubAtSpot;
    return;
  }
  set_state(p, kActMoveToTarget, 0);
}

void back_inside_step(MatchPlayer& p, bool from_edge) {
  MotionPlayer* mp = motion_player_of(p);
  // The come-back motion has to play out before he is steered; the call that finishes it only
  // starts the next motion.
  if (from_edge && mp && mp->motion_id == kComeBackMotion) {
    if (motion_finished(mp)) play_next_motion(mp);
    return;
  }
  std::uint16_t a = std::fabs(p.x) > kGoalLineX ? angle_to_point(p.x, p.z, 0.0f, p.z) : angle_to_point(p.x, p.z, p.x, 0.0f);
  if (from_edge) {
    a = angle_to_point(p.x, p.z, 0.0f, p.z);
    // Deep behind the line and level with the goal, going straight in would lead through it. From
    // x 14000, z 300 he first heads sideways toward positive z, and turns in toward the pitch once
    // past 1099.
    if (std::fabs(p.x) >= 13935.0f && std::fabs(p.z) <= 1099.0f) a = angle_to_point(p.x, p.z, p.x, sign_of(p.z) * kTouchLineZ);
    walk_to_point_turn(&p, a, kWalkMotion);
  } else {
    walk_toward_point(&p, a);
    if (move_leaves_pitch(p, 256.0f)) p.speed = 0;
  }
  // Coming from the edge only x is tested, against a limit of its own; the other case needs him
  // inside both pairs of lines.
  const bool inside = from_edge ? std::fabs(p.x) <= 13273.0f : (std::fabs(p.x) <= kGoalLineX && std::fabs(p.z) <= kTouchLineZ);
  if (!inside) return;
  if (open_play()) {
    turn_and_stop_motion(&p, p.facing);
    set_state(p, kActMoveToTarget, kOffBallBackIn);
  } else {
    p.sub_state = p.wait_timer ? kSubWalk : kSubStepTurn;
  }
}

void run_sub_state(MatchPlayer& p, MotionPlayer* mp, std::uint32_t d2) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  switch (p.sub_state) {
    case kSubEntry: entry_step(p, mp); return;
    case kSubRun: run_step(p, mp, d2); return;
    case kSubHold: {
      if (is_set_piece_situation(situation())) {
        update_restart_place(&p, 1);
        // Measured again here because the place may have changed in the line above, while d2 dates
        // from the start of the call. Only a place more than 768 away restarts the walk, so small
        // shifts do not set him moving.
        if (dist_sq_to_target(p) > 768u * 768u) {
          p.sub_state = kSubEntry;
          return;
        }
      }
      turn_in_place_walk(&p, arrive_face(p));
      reduce_player_speed(&p, 1024);
      return;
    }
    case kSubStopping:
      // The stop is tested first so that it keeps advancing while wait_timer still runs; swapping
      // the two would hold it back until the wait was over.
      if (stop_player_motion(&p, 0) && p.wait_timer == 0) {
        if (reach_test(p, d2)) {
          p.sub_state = kSubStopped;
        } else {
          gait(p) = 0;
          // Within 4096 units he walks. Farther off it is an even chance between walk and run, and
          // only then is a random number drawn.
          p.sub_state = (d2 < 4096u * 4096u || match_random_below(2) == 1) ? kSubWalk : kSubRun;
        }
      }
      return;
    case kSubWalk: walk_step(p, d2); return;
    case kSubSlow:
      reduce_player_speed(&p, 1024);
      if (reach_test(p, d2)) {
        look_at(p) = angle_to_ball(p);
        aim(p) = p.facing;
        p.sub_state = kSubArrive;
        return;
      }
      // Not forced, so the place changes only when his update slot is due, but the aim is taken
      // afresh on each call.
      update_restart_place(&p, 0);
      walk_aim(p);
      if (p.wait_timer == 0) {
        walk_counter(p) = static_cast<std::uint8_t>(10 + match_random_below(fps));
        p.sub_state = angle_gap(p.facing, aim(p)) <= 65 ? kSubWalk : kSubStepTurn;
      }
      return;
    case kSubArrive:
      turn_and_stop_motion(&p, arrive_face(p));
      p.sub_state = kSubStopped;
      return;
    case kSubStopped:
      if (stop_player_motion(&p, 0)) {
        p.speed = 0;
        gait(p) = 0;
        update_restart_place(&p, 1);
        p.sub_state = kSubArrived;
      }
      return;
    case kSubTurnMotion:
      if (mp) advance_motion(mp);
      turn_along_goal_line(p);
      if (mp && motion_finished(mp)) {
        play_next_motion(mp);
        gait(p) = 0;
        if (situation() == kSituationGoalScored) {
          set_state(p, kActScripted, 0);
        } else if (p.role == 0 && d2 < 1536u * 1536u) {
          // A full count keeps step_turn_step from choosing the look behind him, which needs a
          // count of 0, while he settles near his place.
          walk_counter(p) = 255;
          p.sub_state = kSubStepTurn;
        } else if (angle_gap(p.facing, angle_to_target(p)) <= 65) {
          p.sub_state = kSubWalk;
        } else {
          walk_counter(p) = static_cast<std::uint8_t>(fps + match_random_below(30));
          p.sub_state = kSubStepTurn;
        }
      }
      return;
    case kSubStepTurn: step_turn_step(p, d2); return;
    case kSubHalted:
      if (walk_counter(p) > 0) {
        walk_counter(p) -= 1;
        return;
      }
      update_restart_place(&p, 1);
      gait(p) = 0;
      aim(p) = angle_to_target(p);
      if (angle_gap(p.facing, aim(p)) > 47) {
        walk_counter(p) = static_cast<std::uint8_t>(fps / 2 + match_random_below(20));
        p.sub_state = kSubStepTurn;
      } else {
        p.sub_state = kSubWalk;
      }
      return;
    case kSubComeBack: back_inside_step(p, true); return;
    case kSubArrived: arrived_step(p); return;
    case kSubAtSpot:
      if (mp) wrap_motion_end(mp);
      return;
    case kSubBackInside: back_inside_step(p, false); return;
    default: p.sub_state = kSubEntry; return;
  }
}
}  // namespace

// His next move (a frame of his velocity) takes him more than margin
// beyond a line.
bool move_leaves_pitch(const MatchPlayer& p, float margin) {
  const float nx = p.x + p.vx, nz = p.z + p.vz;
  // The second half of each test asks that the move goes farther out. A player already beyond the
  // line who is coming back in does not count as leaving.
  const bool out_x = std::fabs(nx) > kGoalLineX + margin && std::fabs(nx) > std::fabs(p.x);
  const bool out_z = std::fabs(nz) > kTouchLineZ + margin && std::fabs(nz) > std::fabs(p.z);
  return out_x || out_z;
}


namespace {
// The clearance pushes a point out of the restart area straight away from
// the ball or the taker. Walking straight at the ball, the point ahead of
// him is pushed back along his own line to behind him, and taking that aim
// would have him step back and forth on the area's edge. He goes round the
// area instead: an eighth of a turn off the push, so that he steps out of
// the area as he goes round it, on the side of the line from his place
// through the ball that he stands on.
constexpr std::uint16_t kRoundTheArea = 0x2000;
std::uint16_t round_the_area(const MatchPlayer& p, std::uint16_t pushed, float place_x, float place_z) {
  const float ux = place_x - g_ball.m.x, uz = place_z - g_ball.m.z;
  // The sign tells on which side of the line from ball to place he stands. With the ball at 0,0,
  // the place at 1000,0 and him at -500,100, side is 100000; the push is 0x8000, and of 0xA000 and
  // 0x6000 the one that steps toward positive z is taken.
  const float side = ux * (p.z - g_ball.m.z) - uz * (p.x - g_ball.m.x);
  const auto left = static_cast<std::uint16_t>(pushed + kRoundTheArea);
  const float lean = ux * static_cast<float>(dir_step_z(left, 256)) - uz * static_cast<float>(dir_step_x(left, 256));
  const bool away_from_line = side < 0.0f ? lean < 0.0f : lean >= 0.0f;
  return away_from_line ? left : static_cast<std::uint16_t>(pushed - kRoundTheArea);
}
}  // namespace

std::uint16_t restart_walk_aim(std::uint16_t aim_angle, MatchPlayer* player) {
  MatchPlayer& p = *player;
  constexpr auto kLookAheadSq = static_cast<std::uint32_t>(kDetourLookAhead * kDetourLookAhead);
  // The taker and the wall belong at the kick, so the area does not turn them aside. Within 640
  // units the look-ahead point would lie beyond the place itself, so he goes straight there.
  if (is_set_piece_man(p) || dist_sq_to_target(p) < kLookAheadSq) return aim_angle;
  // The clearance test is run on a point a short way ahead along the aim:
  // when it has to move that point aside, the walk would cross the restart
  // area, and he heads for the moved point instead. His place stays his.
  const float place_x = p.target_x, place_z = p.target_z;
  // The clearance test works on the player's target, so the look-ahead point is lent to it. Both
  // coordinates must be put back before returning; an early return in between would leave him with
  // a false place.
  p.target_x = p.x + static_cast<float>(dir_step_x(aim_angle, kDetourLookAhead));
  p.target_z = p.z + static_cast<float>(dir_step_z(aim_angle, kDetourLookAhead));
  if (keep_restart_clearance(&p) != 0) {
    const std::uint16_t moved = angle_to_target(p);
    // A moved point behind him would turn him back.
    aim_angle = angle_distance(moved, aim_angle) > 0x4000 ? round_the_area(p, moved, place_x, place_z) : moved;
  }
  p.target_x = place_x;
  p.target_z = place_z;
  return aim_angle;
}

void update_restart_place(MatchPlayer* player, int force) {
  MatchPlayer& p = *player;
  // Without force the place is looked up only when the player's AI update slot is due, which
  // spreads the work over time.
  if (!force && !ai_update_slot_due(&p)) return;
  const std::uint8_t s = situation();
  const MatchFlowValues& f = g_match_flow;
  // A player behind the goal line around the goal is brought out first, whatever the situation:
  // from -13600,500 he is sent to -12953,500, keeping his z. The proper place follows on a later
  // update.
  if (std::fabs(p.x) >= 13497.0f && std::fabs(p.z) <= 2344.0f) {
    float x = sign_of(p.x) * 12953.0f;
    if (s == kSituationGoalKick) x = sign_of(p.x) * (is_taker(p) ? 13209.0f : kGoalKickOthersX);
    store_place_target(&p, x, p.z);
    return;
  }
  std::uint8_t rule = s;
  // On the way back into play the kind of restart selects the rule to use; for kinds without one
  // he keeps the place he has.
  if (s == kSituationReturning) {
    switch (f.restart_kind) {
      case 0: rule = kSituationFreeKick; break;
      case 1: rule = kSituationThrowIn; break;
      case 2:
      case 3: rule = kSituationCorner; break;
      case 5:
      case 6: rule = kSituationGoalKick; break;
      default: return;
    }
  }
  const auto side_of = [](std::uint8_t id) { return is_player_id(id) ? side_of_id(id) : 0; };
  switch (rule) {
    case kSituationFreeKick: restart_position_for_player(&p, side_of(f.restart_taker)); break;
    case kSituationThrowIn: throw_in_target_for_player(&p); break;
    case kSituationCorner:
      restart_target_for_player(&p);
      if (is_taker(p)) {
        // Local copies, so the restart point in the match flow stays unchanged. They replace the
        // place found just above for the taker: x is drawn in by two per cent, 13000 becoming
        // 12740, and z is set to 8857 on the corner's side.
        float sx = f.restart_x, sz = f.restart_z;
        restart_position(sx, sz, p.id);
        g_restart_target_point.x = 0.98f * sx;
        g_restart_target_point.z = sign_of(sz) * 8857.0f;
      }
      break;
    case kSituationFoul:
    case kSituationInjury: restart_position_for_player(&p, side_of(f.restart_second)); break;
    case kSituationGoalKick: goal_kick_target_for_player(&p); break;
    default: return;
  }
  // The rules leave their result in one global point shared by all players, so it has to be stored
  // for this player before another one is worked out.
  store_place_target(&p, g_restart_target_point.x, g_restart_target_point.z);
}

void walk_to_restart_positions(MatchPlayer* player) {
  MatchPlayer& p = *player;
  MotionPlayer* mp = motion_player_of(p);
  const std::uint32_t d2 = dist_sq_to_target(p);
  if (leave_restart_walk(p)) return;
  const std::uint8_t s = situation();
  // Mode 6 lets run_step switch between jog and run; mode 4 keeps to the slower motion. At a
  // corner a player 3000 units away gets 6, and one at 2000 gets 4 unless he is the taker or in
  // the set-piece list.
  if (is_set_piece_man(p)) p.pressure_mode = 6;
  else if ((is_set_piece_situation(s) || s == kSituationRestartKind9) && d2 >= 2560u * 2560u) p.pressure_mode = 6;
  else p.pressure_mode = 4;
  const MotionId before = mp ? mp->motion_id : 0;
  run_sub_state(p, mp, d2);
  // The step may have handed him to another action, and the edge check would then overwrite the
  // new state.
  if (p.action_state != kActWalkToRestart) return;
  stop_at_pitch_edge(p);
  if (p.sub_state != kSubComeBack) keep_player_off_goal_frame(&p);
  // Compared only after everything that can change the motion, so a change made by the step or by
  // the edge check is blended once.
  if (mp && mp->motion_id != before) reblend_motion(mp, 4);
}
