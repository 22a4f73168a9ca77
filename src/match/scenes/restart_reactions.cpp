/*
 * Plays the reactions of players in action state 71 while a restart is prepared. On entry a
 * chooser for the current situation writes a reaction code, a countdown and a target facing;
 * set_reaction_substate then turns the code into a first sub-state, and the step functions run
 * lead, follow-up and end motions from there. Such a chain usually ends by handing the player to
 * the walk to his restart place. Choosers read the codes other players show to avoid repeats, and
 * need the target facing set before they test a code. After the step, checks for the pitch edge,
 * the close-up and the restart's progress may overrule it.
 */
#include "match/scenes/restart_reactions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "match/core/figure_motion.h"
#include "match/actions/contest/getting_up.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/bone_query.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/restart_scene.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/shootout_scenes.h"
#include "match/setpieces/restart_walk.h"
#include "match/setpieces/restarts.h"

using namespace match_shorthands;
using namespace scene_fields;

namespace {

constexpr std::uint16_t kStand = 447, kGetUp = 1161, kWalkOff = 701, kJogOff = 704;
constexpr std::uint16_t kWalkSlow = 908, kWalkSlowScene = 1166;
// Tells lead_motion_step to keep the countdown that the choice already drew.
constexpr int kCountdownRandomTaken = -1;
constexpr std::int32_t kClampStep = 512;
constexpr std::uint32_t k45Degrees = 0x2000, k90Degrees = 0x4000;
constexpr float kPitchInsideX = kGoalLineX, kPitchInsideZ = kTouchLineZ;
// The sub-state of the walk to the restart places that follows a reaction.
constexpr std::uint16_t kWalkToRestartAfterReaction = 5;

bool in(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }
std::uint32_t rnd(std::uint32_t n) { return match_random_below(n); }

std::uint8_t situation() { return get_game_state(1); }
bool set_piece_situation() {
  const std::uint8_t s = situation();
  return s == 3 || s == 4 || s == 9 || s == 12;
}

MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
std::uint16_t motion_of(MatchPlayer* p) { return figure_motion_id(*p); }
bool finished(MatchPlayer* p) { return figure_motion_finished(*p); }
PlayerControl& ctl(MatchPlayer* p) { return *player_entry(p).control; }
std::uint8_t& code_of(MatchPlayer* p) { return ctl(p).reaction_code; }

std::uint8_t last_ball_player() { return g_ball_play.touch_ids[0]; }
bool is_last_ball_player(const MatchPlayer* p) { return p->id == last_ball_player(); }
bool is_taker(const MatchPlayer* p) { return p->id == g_match_flow.restart_taker; }
bool keeper_holds_ball() { return g_ball_play.keeper_ball_flag != 0; }

// Leaves state 71. pitch_edge_check and end_checks, which run later in the same update, test
// action_state for this reason.
void to_walk_to_place(MatchPlayer* p, std::uint16_t sub = kSubEntry) {
  p->action_state = kActWalkToRestart;
  p->sub_state = sub;
}

void start_motion(MatchPlayer* p, std::uint16_t motion, int blend, std::uint8_t frame = 0) {
  if (MotionPlayer* mp = mp_of(p)) {
    set_motion(mp, motion, frame);
    if (blend) reblend_motion(mp, blend);
  }
}

// Enters the motion at the start of its window and not at frame 0, so the run-in before the window
// is skipped.
void start_at_loop(MatchPlayer* p, std::uint16_t motion, int blend) {
  if (MotionPlayer* mp = mp_of(p)) {
    set_motion_at_frame(mp, motion, static_cast<float>(motion_window_start(motion)));
    if (blend) reblend_motion(mp, blend);
  }
}

void mirror_toward_target(MatchPlayer* p) { mirror_toward_target_facing(p); }

// One frame of the motion with the speed held within 512 of the frame
// before.
void clamped_motion(MatchPlayer* p) {
  // From a speed of 3000 the result stays within 2488 to 3512, whatever the motion asks for.
  const std::int32_t before = p->speed;
  player_motion_update(p);
  p->speed = std::clamp(p->speed, before - kClampStep, before + kClampStep);
}

void loop_motion(MatchPlayer* p) { loop_motion_by_countdown(p, false); }

// The stop takes several frames: stop_then_place_step goes on with it and then sends him to his
// place.
void stop_into_walk(MatchPlayer* p) {
  turn_and_stop_motion(p, p->facing);
  if (motion_of(p) == 0) start_motion(p, kStand, 8);
  p->sub_state = kReactStopThenPlace;
}

// Returned as 0 or 1 so that it can be added to a motion number, as in 1072 + 1.
int near_bonus(MatchPlayer* p) { return facing_near_target(player_entry(p)) ? 1 : 0; }

bool late() { return minute_near_period_end(); }
// Positive when the player's own side leads: 2 to 1 gives 1, and -1 for a player of the other
// side.
int side_lead(const MatchPlayer* p) { return team_score(p->side & 1, 0) - team_score((p->side & 1) ^ 1, 0); }
bool not_winning(const MatchPlayer* p) { return side_lead(p) <= 0; }
bool in_own_half(const MatchPlayer* p) { return (p->side & 1) == 0 ? p->x < 0.0f : p->x >= 0.0f; }
bool allowed(MatchPlayer* p, int code) { return facing_allows_restart_motion(player_entry(p), code) != 0; }
// Counts both sides, and includes the asking player's own old code while he is in state 71, so
// choosers write the new code after this test.
int taken(int code) { return count_state71_with_role(static_cast<std::uint8_t>(code), 0); }

// Capped at 4.0e9 because a float beyond the 32-bit range has no defined conversion to an unsigned
// integer. Callers compare with sq() of a distance, which saves the square root.
std::uint32_t dist_sq_to(const MatchPlayer* p, float x, float z) {
  const float dx = x - p->x, dz = z - p->z;
  return static_cast<std::uint32_t>(std::min(dx * dx + dz * dz, 4.0e9f));
}
std::uint32_t ball_dist_sq(const MatchPlayer* p) { return dist_sq_to(p, g_ball.m.x, g_ball.m.z); }
constexpr std::uint32_t sq(std::uint32_t d) { return d * d; }

bool ball_ahead(const MatchPlayer* p) {
  return angle_gap(p->facing, angle_to_point(p->x, p->z, g_ball.m.x, g_ball.m.z)) < k90Degrees;
}
bool straight(const MatchPlayer* p, std::uint32_t gap) { return angle_gap(p->move_angle, p->facing) < gap; }

// The countdown is one byte, so n has to stay below 256; the turn after a reaction uses fps * 3 /
// 2, which is 90 at 60 frames.
void set_countdown(MatchPlayer* p, std::uint32_t n) { reaction_countdown(p) = static_cast<std::uint8_t>(n); }

// Move off: a walk at the progress of the current motion.
void move_off(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  // A player on one of these two motions keeps it. Others switch to the walk at the same fraction
  // of the cycle, so the stride does not jump.
  if (m == kJogOff || m == 17) return;
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, kWalkOff, motion_progress(mp));
}


// --- the keeper-holding choice ---

int keeper_variant(MatchPlayer* p, bool set_piece) {
  // Picks the code by how the player is moving: on motion 670 or 901, running straight after a
  // shot, or neither. The caller has set the target facing, which both the gap test and allowed()
  // read. It returns 1 on every path.
  const std::uint16_t m = motion_of(p);
  const bool a = m == 670 || m == 901;
  const bool b = !a && g_ball.state == kBallShot && p->speed > 2047 && angle_gap(p->move_angle, p->facing) <= 16;
  std::uint8_t& code = code_of(p);
  if (a) {
    const MotionPlayer* mp = mp_of(p);
    code = 33;
    // 20480 is 112.5 degrees, added to or taken from his facing according to the mirror flag.
    target_facing(p) = a16(p->facing + (mp && mp->mirror ? -20480 : 20480));
    return 1;
  }
  if (!set_piece) {
    if (b) {
      code = angle_gap(p->facing, target_facing(p)) >= k90Degrees ? (rnd(2) ? 30 : 9) : 29;
      set_countdown(p, 0);
    } else {
      constexpr std::uint8_t kCodes[5] = {34, 11, 21, 22, 54};
      code = kCodes[rnd(5)];
      set_countdown(p, 0);
      // 54 has no facing rule, so it needs no second test. The one-in-five draw for 32 in the late
      // minutes comes after and is not tested either.
      if (!allowed(p, code)) code = 54;
      if (late() && rnd(5) == 0) code = 32;
    }
    return 1;
  }
  if (b) {
    // A side that is level or behind late in a period draws from its own list. The fallbacks 7 and
    // 51 appear in none of the facing rules, so they can be taken untested.
    if (late() && not_winning(p)) {
      constexpr std::uint8_t kCodes[5] = {7, 3, 31, 18, 26};
      code = kCodes[rnd(5)];
      if (!allowed(p, code)) code = 7;
    } else {
      constexpr std::uint8_t kCodes[6] = {29, 57, 30, 9, 54, 51};
      code = kCodes[rnd(6)];
      if (!allowed(p, code)) code = 51;
    }
    set_countdown(p, 0);
    return 1;
  }
  // From here on the player is treated as standing, whatever speed he had left.
  p->speed = 0;
  constexpr std::uint8_t kDraw8[8] = {34, 21, 19, 11, 54, 22, 4, 6};
  if (!late()) {
    code = kDraw8[rnd(8)];
    set_countdown(p, 0);
    if (!allowed(p, code)) code = 34;
    return 1;
  }
  if (rnd(2) && g_match_frame.period != 0 && not_winning(p)) {
    constexpr std::uint8_t kCodes[3] = {25, 31, 5};
    code = kCodes[rnd(3)];
    set_countdown(p, 0);
  } else if (side_lead(p) > 0) {
    code = kDraw8[rnd(8)];
    set_countdown(p, 0);
    if (!allowed(p, code)) code = 34;
  } else {
    code = rnd(2) ? 8 : 32;
    if (!allowed(p, code)) code = 32;
  }
  return 1;
}

// --- the near-ball choice (throw-ins, corners, goal kicks) ---

struct Pressers {
  std::uint8_t first[2];
};
// Refills the pressing pairs of both sides for the ball's position and copies out the first of
// each, so a later refill of the shared table does not alter the result.
Pressers pressers_toward_ball() {
  for (int side = 0; side < 2; ++side) set_pressing_pair_to_point(side, g_ball.m.x, g_ball.m.z);
  return {{g_team_positions.pressing_pair[0][0], g_team_positions.pressing_pair[1][0]}};
}

bool pressers_close(const Pressers& ps) {
  // True when the last player on the ball is one of the two first pressers and they are less than
  // 768 apart. Both ids are checked before player_by_id looks them up.
  const std::uint16_t s = g_ball.state;
  if (s == 2 || s == 4 || s == 7 || s == 9) return false;
  const std::uint8_t last = last_ball_player();
  if (last != ps.first[0] && last != ps.first[1]) return false;
  if (!is_player_id(ps.first[0]) || !is_player_id(ps.first[1])) return false;
  const MatchPlayer& a = player_by_id(ps.first[0]);
  return dist_sq_to(&a, player_by_id(ps.first[1]).x, player_by_id(ps.first[1]).z) < sq(768);
}

int close_choice(MatchPlayer* p) {
  // One player showing any of these three codes, on either side, is enough to block this choice.
  // Past this test the function finds a code in every case, with 51 as the last resort.
  if (taken(39) || taken(49) || taken(48)) return 0;
  std::uint8_t& code = code_of(p);
  set_pressing_pair_near_player((p->side & 1) ^ 1, p, 0);
  const std::uint8_t o = g_team_positions.pressing_pair[(p->side & 1) ^ 1][0];
  // The nearby opponent counts within 512 units. The coin is tossed inside the condition, so a
  // random number is used up only if the tests before it hold; reordering them would change later
  // draws.
  if (is_player_id(o) && dist_sq_to(p, player_by_id(o).x, player_by_id(o).z) < sq(512) && !is_last_ball_player(p) &&
      angle_gap(p->facing, target_facing(p)) > 55 && rnd(2) && !in(g_ball.state, {2, 4, 9})) {
    code = rnd(2) ? 48 : 47;
    set_countdown(p, 0);
    // Replaces the facing toward the restart place with one toward the figure in slot 0, which
    // lies outside the players 1..22.
    const MatchPlayer& r = g_match_players.slots[0];
    target_facing(p) = angle_to_point(p->x, p->z, r.x, r.z);
    return 1;
  }
  const std::uint8_t last = last_ball_player();
  // The ball was last with a team mate. 46 is for a side not winning; 39 or 49 is for a player in
  // the other half whose side is not behind, outside the late minutes.
  if (is_player_id(last) && side_of_id(last) == (p->side & 1) && !is_last_ball_player(p)) {
    if (rnd(2) && not_winning(p) && allowed(p, 46)) {
      code = 46;
      return 1;
    }
    if (!in_own_half(p) && !late() && side_lead(p) >= 0) {
      const std::uint8_t c = rnd(2) ? 39 : 49;
      if (allowed(p, c)) {
        code = c;
        return 1;
      }
    }
  }
  move_off(p);
  code = 51;
  set_countdown(p, rnd(20));
  return 1;
}

// If a mate had the ball last, a code is drawn by the half he is in; otherwise just 9 is possible,
// and for one player at a time. Example at a corner: 9 is drawn with a gap of 15000, which fails
// the 110 degree rule, so it becomes 51; if someone already shows 51 it becomes 29, and if 29 is
// taken too the choice fails.
int near_choice(MatchPlayer* p) {
  std::uint8_t& code = code_of(p);
  const std::uint8_t last = last_ball_player();
  if (is_player_id(last) && side_of_id(last) == (p->side & 1)) {
    std::uint8_t c;
    if (in_own_half(p)) {
      constexpr std::uint8_t kCodes[5] = {9, 29, 51, 50, 59};
      c = kCodes[rnd(5)];
    } else {
      // The last player on the ball has 51 in the list twice, so he draws it 2 times in 6 and
      // cannot draw 17.
      const std::uint8_t fourth = is_last_ball_player(p) ? 51 : 17;
      const std::uint8_t codes[6] = {9, 29, 30, fourth, 51, 59};
      c = codes[rnd(6)];
    }
    if (!allowed(p, c)) c = 51;
    if (taken(c)) {
      if (taken(29)) return 0;
      c = 29;
    }
    code = c;
  } else {
    if (!allowed(p, 9) || taken(9)) return 0;
    code = 9;
  }
  move_off(p);
  set_countdown(p, rnd(15));
  return 1;
}

// 59 stands in for a code that is refused or already shown. It has no facing rule, so being taken
// is the one thing that stops it.
int challenge_choice(MatchPlayer* p) {
  constexpr std::uint8_t kCodes[3] = {47, 48, 60};
  std::uint8_t c = kCodes[rnd(3)];
  if (!allowed(p, c) || taken(c)) {
    if (taken(59)) return 0;
    c = 59;
  }
  code_of(p) = c;
  set_countdown(p, rnd(15));
  move_off(p);
  return 1;
}

// 61 needs the player within 70 degrees of his target facing, so turn_toward_restart_place must
// have run before.
int walking_challenge_choice(MatchPlayer* p) {
  if (!allowed(p, 61) || taken(61)) return 0;
  code_of(p) = 61;
  move_off(p);
  set_countdown(p, rnd(15));
  return 1;
}

// The last resort for a runner: it finds a code whatever the situation, since 51 is accepted even
// when others show it.
int running_in_choice(MatchPlayer* p) {
  if (!in_own_half(p) && allowed(p, 9) && !taken(9)) {
    code_of(p) = 9;
    set_countdown(p, rnd(15));
  } else {
    code_of(p) = 51;
    set_countdown(p, rnd(20));
  }
  move_off(p);
  return 1;
}

// Needs a moving player in the other half. 20 and 35 may each be shown by one player at a time;
// lead_plays_step later turns them into 19 and 34.
int jogging_in_choice(MatchPlayer* p) {
  if (in_own_half(p) || p->speed == 0) return 0;
  std::uint8_t c = 20;
  if (taken(20)) {
    if (taken(35)) return 0;
    c = 35;
  }
  code_of(p) = c;
  set_countdown(p, rnd(15));
  // A player already on this walk keeps his place in it, so the stride does not restart.
  if (motion_of(p) != kWalkSlow) start_at_loop(p, kWalkSlow, 6);
  return 1;
}

// A moving player's reaction by his pace: a walker slows into 53 within
// `slow_wait` frames, a runner moves off into 51 within 20.
void moving_reaction(MatchPlayer* p, int slow_wait) {
  // The pace may change before the countdown ends; walk_countdown_step then swaps 53 and 51 around
  // the same limit of 2560.
  if (p->speed <= 2560) {
    code_of(p) = 53;
    set_countdown(p, rnd(slow_wait));
  } else {
    move_off(p);
    code_of(p) = 51;
    set_countdown(p, rnd(20));
  }
}

int default_choice(MatchPlayer* p) {
  if (p->speed == 0) {
    code_of(p) = rnd(2) ? 34 : 54;
    set_countdown(p, 0);
  } else {
    moving_reaction(p, 20);
  }
  return 1;
}

// A player in the fall motion goes on lying down, and one in the waiting
// motion goes to his wait: true when either took him.
bool fallen_or_waiting_reaction(MatchPlayer* p) {
  // Both cases move the player out of the reaction, so a caller has to return without setting a
  // sub-state. choose_step checks for this before it maps the code.
  const std::uint16_t m = motion_of(p);
  if (m == 670) {
    p->action_state = kActDown;
    p->sub_state = sub_code(DownStep::kAfterFallMotion);
    return true;
  }
  if (m == 901) {
    enter_state_17_wait(p);
    return true;
  }
  return false;
}

// Sorts players by pace and by distance to the ball. A runner 1500 away has a squared distance of
// 2250000, above 768 squared and below 2048 squared, so near_choice is asked first. A failed
// choice falls through to the next wider one, and running_in_choice ends the row.
int near_ball_choice(PlayerTableEntry e, bool keepers_too) {
  MatchPlayer* p = e.player;
  if (fallen_or_waiting_reaction(p)) return 1;
  const std::uint16_t m = motion_of(p);
  if (in(m, {36, 706, 709})) return 0;
  if (p->role == 0 && !keepers_too) return 0;
  // The ball must lie within 90 degrees of his facing, and he must move within 2048, or 11.25
  // degrees, of where he faces.
  if (!ball_ahead(p) || !straight(p, 2048)) return 0;
  // 31 draws in 100 skip the choices by distance and react by pace alone, so a group near the ball
  // does not act as one.
  if (rnd(100) < 31) {
    turn_toward_restart_place(e);
    if (p->speed == 0) {
      code_of(p) = 54;
      set_countdown(p, 0);
    } else {
      moving_reaction(p, 15);
    }
    return 1;
  }
  const std::uint32_t d = ball_dist_sq(p);
  if (p->role != 0 && p->speed > 2560 && ball_ahead(p)) {
    // Has to come before the choices, because their facing tests compare with the target facing
    // set here.
    turn_toward_restart_place(e);
    if (d < sq(768) && close_choice(p)) return 1;
    if (d < sq(2048) && near_choice(p)) return 1;
    const Pressers ps = pressers_toward_ball();
    if (d < sq(6400) && !is_last_ball_player(p) && pressers_close(ps) && challenge_choice(p)) return 1;
    return running_in_choice(p);
  }
  if (p->role != 0 && p->speed > 0 && ball_ahead(p)) {
    const Pressers ps = pressers_toward_ball();
    turn_toward_restart_place(e);
    // A walker may take 61 from 2048 up to 6400 units away. Nearer or farther, or if 61 is
    // refused, jogging_in_choice decides, and it may still give 0.
    if (d >= sq(2048) && d < sq(6400) && pressers_close(ps) && walking_challenge_choice(p)) return 1;
    return jogging_in_choice(p);
  }
  // Reached by standing players, and by keepers at any speed when the caller lets them in.
  turn_toward_restart_place(e);
  return default_choice(p);
}

// For field players of the side that did not touch the ball last, within 4096 units of it. It is
// tried before the keeper and near-ball choices, so a 0 here just passes the player on.
int goal_kick_side_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t last = last_ball_player();
  if (p->role == 0 || !is_player_id(last) || side_of_id(last) == (p->side & 1)) return 0;
  if (ball_dist_sq(p) >= sq(4096) || !in(g_ball.state, {4, 9})) return 0;
  turn_toward_restart_place(e);
  std::uint8_t& code = code_of(p);
  // Fast players show 9 if turned more than 90 degrees away, else 51, one of each at a time. Slow
  // ones take 34, or 54 when 34 is already shown, and so cannot fail.
  if (!taken(9) && p->speed >= 2048 && angle_gap(p->facing, target_facing(p)) > k90Degrees) code = 9;
  else if (!taken(51) && p->speed >= 2048) code = 51;
  else if (p->speed < 2048) code = taken(34) ? 54 : 34;
  else return 0;
  set_countdown(p, 0);
  return 1;
}

// --- the keepers' own reactions at corners and goal kicks ---

// The motions a reaction may start from, and the plays after which none
// starts: a set-piece kick (8) or the kind 15 play, or a first-time strike
// still on the ball.
bool can_start_restart_motion(MatchPlayer* p) {
  const std::uint8_t kind = g_ball_play.last_kick_kind;
  return in(motion_of(p), {0, 274, 276, 285, 302, 447, 749, 897, 899, 1161}) && kind != 8 && kind != 15 &&
         g_ball.state != kBallStruckFirstTime;
}

// He stands on the ground with his foot (body point 12) low.
bool keeper_stands_low(const MatchPlayer* p) {
  return p->y == 0.0f && figure_bone_position(*p, 12).y >= static_cast<float>(scale_by_ability(p, -160));
}

// The point has his own z, so the facing runs straight along the pitch: 0 from a negative x,
// 0x8000 from a positive one.
void face_halfway_line(MatchPlayer* p) { target_facing(p) = angle_to_point(p->x, p->z, 0.0f, p->z); }

// Facing the halfway line, the turn whose side his mirror flag already
// takes (73), else the other (64); without the test always 64.
std::uint8_t halfway_turn_code(MatchPlayer* p, bool mirror_test) {
  // The target facing comes first because the side test below uses it. Facing 0x2000 with target 0
  // gives a difference of 0x2000, so a mirrored player gets 73 and an unmirrored one 64.
  face_halfway_line(p);
  if (!mirror_test) return 64;
  const MotionPlayer* mp = mp_of(p);
  const bool mirrored = mp && mp->mirror;
  return mirrored == (a16(p->facing - target_facing(p)) <= 0x8000) ? 73 : 64;
}

// The test chain: a keeper standing low reacts by the ball and the clock.
int keeper_test_chain(MatchPlayer* p) {
  // A first-time strike is tested before the clock, so it gives 70 even in the opening two
  // minutes.
  if (!keeper_stands_low(p)) return 0;
  std::uint8_t& code = code_of(p);
  if (g_ball.state == kBallStruckFirstTime) {
    face_halfway_line(p);
    code = 70;
  } else if ((g_ball.state == kBallDeflected || is_last_ball_player(p)) && match_minute() < 2) {
    if (rnd(2)) {
      face_halfway_line(p);
      code = 69;
    }
  } else {
    code = halfway_turn_code(p, rnd(2) == 0);
  }
  return 1;
}

// Code 42 facing within 22.5 degrees of the halfway line, 43 (turned to
// it) within 90; 0 when he faces farther away.
int halfway_facing_code(MatchPlayer* p) {
  const std::uint16_t halfway = angle_to_point(p->x, p->z, 0.0f, p->z);
  const std::uint32_t gap = angle_gap(p->facing, halfway);
  if (gap < 0x1000) {
    code_of(p) = 42;
  } else if (gap < k90Degrees) {
    target_facing(p) = halfway;
    code_of(p) = 43;
  } else {
    return 0;
  }
  set_countdown(p, 0);
  return 1;
}

// The keeper reacts toward his mates only inside this x (the restart
// spots' limit).
constexpr float kKeeperReactionX = 13337.0f;

// Mode 1 at a corner, 0 at a goal kick. The defending keeper is, at a
// corner, the keeper of the last player on the ball's side, at a goal kick
// the other side's.
int choose_keeper_restart_reaction(PlayerTableEntry e, int mode) {
  MatchPlayer* p = e.player;
  if (p->role != 0) return 0;
  const std::uint8_t last = last_ball_player();
  if (!is_player_id(last)) return 0;
  const int defending = mode == 1 ? side_of_id(last) : side_of_id(last) ^ 1;
  std::uint8_t& code = code_of(p);
  // The other keeper has no mates or opponents to react to here: he turns by his mirror flag, or
  // does nothing if he is not standing low.
  if ((p->side & 1) != defending) {
    if (!keeper_stands_low(p)) return 0;
    code = halfway_turn_code(p, true);
    return 1;
  }
  const int side = p->side & 1;
  // Both pairs are filled again around this keeper, so whatever an earlier choice left in the
  // shared table is lost.
  set_pressing_pair_near_player(side, p, 0);
  set_pressing_pair_near_player(side ^ 1, p, 0);
  const std::uint8_t m_id = g_team_positions.pressing_pair[side][1];
  const std::uint8_t o_id = g_team_positions.pressing_pair[side ^ 1][0];
  const MatchPlayer* m = is_player_id(m_id) ? &player_by_id(m_id) : nullptr;
  const MatchPlayer* o = is_player_id(o_id) ? &player_by_id(o_id) : nullptr;
  const bool inside = std::fabs(p->x) < kKeeperReactionX;
  // A missing player counts as the farthest possible distance, so he loses the comparison below
  // and also fails the range test.
  const auto dist_to = [p](const MatchPlayer* q) { return q ? dist_sq_to(p, q->x, q->z) : 0xffffffffu; };
  // Code 27, facing his mate, when the mate stands near in front of him.
  const auto face_mate = [&]() {
    if (!inside || !m || dist_to(m) > sq(1024)) return false;
    const std::uint16_t toward = angle_to_point(p->x, p->z, m->x, m->z);
    if (angle_gap(p->facing, toward) >= k90Degrees) return false;
    target_facing(p) = toward;
    code = 27;
    set_countdown(p, 0);
    return true;
  };
  // With an even chance, a keeper who has an opponent nearer than his mate turns his attention to
  // the halfway line.
  if (rnd(2) && inside && dist_to(o) < dist_to(m)) {
    if (is_getting_up_motion(e)) {
      code = 0;
      // Sets the sub-state itself; choose_step keeps it, because it maps the code just while the
      // sub-state is still kReactChoose.
      p->sub_state = kReactWaitUntilUp;
      return 1;
    }
    if (can_start_restart_motion(p)) return halfway_facing_code(p);
    if (motion_of(p) == kWalkSlow) {
      // Taking his own facing as the target keeps the walking keeper on his course while code 10
      // plays.
      target_facing(p) = p->facing;
      code = 10;
      return 1;
    }
    return keeper_test_chain(p);
  }
  if (rnd(2)) {
    if (can_start_restart_motion(p) && face_mate()) return 1;
    return keeper_test_chain(p);
  }
  // 21 to 99 are 79 of the 100 values, so the gestures below are left for about one case in five
  // of those that get here.
  if (rnd(100) > 20) return keeper_test_chain(p);
  if (can_start_restart_motion(p)) return face_mate() ? 1 : halfway_facing_code(p);
  if (motion_of(p) == kWalkSlow) {
    target_facing(p) = p->facing;
    code = 10;
    return 1;
  }
  return keeper_test_chain(p);
}

// --- the offside choices ---

int offside_taker_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  turn_toward_restart_place(e);
  std::uint8_t c, fallback;
  // A player who is slow, or who moves more than 11.25 degrees off his facing, is put on the
  // standing motion. The others keep moving and draw from lists of their own.
  if (!straight(p, 2048) || p->speed < 2049) {
    start_motion(p, kStand, 8);
    set_countdown(p, rnd(10));
    if (late() && not_winning(p)) {
      constexpr std::uint8_t kCodes[4] = {32, 15, 4, 0};
      c = kCodes[rnd(4)];
      fallback = 15;
    } else {
      constexpr std::uint8_t kCodes[8] = {34, 11, 21, 19, 6, 54, 23, 2};
      c = kCodes[rnd(8)];
      // Code 2 needs a gap of more than 90 degrees, so the target is moved 16384 to 24575 away
      // from his facing. A draw of exactly 0 gives 16384, which is not above the limit, and the
      // fallback 11 is used.
      if (c == 2) target_facing(p) = a16(p->facing + 0x4000 + static_cast<std::int32_t>(rnd(8192)));
      fallback = 11;
    }
  } else {
    start_at_loop(p, kWalkOff, 8);
    p->move_angle = p->facing;
    set_countdown(p, 1 + rnd(50));
    ctl(p).request.request_step = 135;
    if (late() && not_winning(p)) {
      constexpr std::uint8_t kCodes[6] = {7, 3, 1, 18, 58, 31};
      c = kCodes[rnd(6)];
      // Code 1 is measured against the fixed direction 0x4000 and not against the way to the
      // restart place.
      if (c == 1) target_facing(p) = 0x4000;
      fallback = 7;
    } else {
      constexpr std::uint8_t kCodes[9] = {29, 30, 9, 39, 49, 51, 48, 17, 57};
      c = kCodes[rnd(9)];
      fallback = 29;
    }
  }
  // In his own half the drawn code is dropped even if the facing would allow it. The fallback is
  // used without another test.
  if (!allowed(p, c) || in_own_half(p)) c = fallback;
  code_of(p) = c;
  return 1;
}

int offside_mate_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  turn_toward_restart_place(e);
  const std::uint8_t t = g_match_flow.restart_taker;
  if (!is_player_id(t) || side_of_id(t) != (p->side & 1)) return 0;
  const MatchPlayer& taker = player_by_id(t);
  // Limits the reaction to mates within 2048 units of the taker.
  if (dist_sq_to(p, taker.x, taker.z) > sq(2048)) return 0;
  // Keeps the group small: no new mate joins once two figures are in either of these sub-states,
  // on whichever side.
  if (count_state71_with_substate(kReactWalkCountdown, 0) >= 2 || count_state71_with_substate(kReactLeadPlays, 0) >= 2) return 0;
  std::uint8_t c, first, second;
  // Three paces: 513 to 2048 in a straight line is a walk with codes of its own, slower or
  // sideways means standing, and the rest is a run.
  if (straight(p, 512) && p->speed >= 513 && p->speed <= 2048) {
    start_motion(p, kWalkSlow, 8);
    set_countdown(p, 10 + rnd(5));
    constexpr std::uint8_t kCodes[4] = {20, 35, 53, 55};
    code_of(p) = kCodes[rnd(4)];
    return 1;
  }
  if (!straight(p, 512) || p->speed < 513) {
    start_motion(p, kGetUp, 8);
    set_countdown(p, 12 + rnd(2));
    constexpr std::uint8_t kCodes[6] = {34, 11, 21, 19, 6, 54};
    c = kCodes[rnd(6)];
    first = 34;
    second = 19;
  } else {
    start_at_loop(p, kJogOff, 8);
    p->move_angle = p->facing;
    set_countdown(p, 1 + rnd(50));
    constexpr std::uint8_t kCodes[3] = {29, 30, 9};
    c = kCodes[rnd(3)];
    if (!allowed(p, c)) c = 29;
    first = 29;
    second = 30;
  }
  // One swap without a second check. For a standing mate, a taken 21 becomes 34 and a taken 34
  // becomes 19, so two players can still end up with the same code.
  if (taken(c)) c = c == first ? second : first;
  code_of(p) = c;
  return 1;
}

int choose_for_situation(PlayerTableEntry e) {
  switch (situation()) {
    case 3: return choose_throw_in_reaction(e);
    case 4: return choose_corner_reaction(e);
    case 9: return choose_goal_kick_reaction(e);
    case 12: return choose_offside_reaction(e);
    default: return 0;
  }
}

// --- the sub-states ---

void choose_step(MatchPlayer* p) {
  const PlayerTableEntry e = player_entry(p);
  const std::uint16_t m = motion_of(p);
  // His motion is a standing one but he still has speed, so he is brought to a stop before
  // anything is chosen. The last player on the ball is let through.
  if ((m == kGetUp || m == kStand || m == 0) && p->speed > 0 && !is_last_ball_player(p)) {
    stop_into_walk(p);
    return;
  }
  // Looked at before the situation. If no reaction fits while the keeper has the ball, the player
  // leaves for his place at once.
  if (keeper_holds_ball()) {
    if (!choose_keeper_holding_reaction(e)) {
      to_walk_to_place(p);
      return;
    }
    set_reaction_substate(e);
  }
  if (choose_for_situation(e)) {
    // A choice that sent him on (to another state, or to wait until he is
    // up) keeps the sub-state it gave.
    if (p->action_state == kActStoppage && p->sub_state == kReactChoose) set_reaction_substate(e);
    return;
  }
  // No reaction was found, and his path leads off the pitch within 768 units: code 41 turns him
  // toward his restart place.
  if (move_leaves_pitch(*p, 768.0f)) {
    turn_toward_restart_place(e);
    code_of(p) = 41;
    set_reaction_substate(e);
  } else if (p->speed > 0) {
    stop_into_walk(p);
  } else {
    to_walk_to_place(p);
  }
}

void stop_step(MatchPlayer* p) {
  // Repeats until the stop is complete, then goes straight to the lead motion with 61, so neither
  // the facing test nor the code mapping is run for it.
  if (!stop_player_motion(p, 0)) return;
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = static_cast<std::uint8_t>(rnd(2));
  set_countdown(p, 0);
  code_of(p) = 61;
  p->sub_state = kReactLead;
}

void walk_countdown_step(MatchPlayer* p) {
  const PlayerTableEntry e = player_entry(p);
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
  std::uint8_t& n = reaction_countdown(p);
  // Held at 0, since the byte would wrap to 255 and delay the reaction that is waiting for 0.
  if (n > 0) n -= 1;
  const std::uint16_t m = motion_of(p);
  if ((m == 0 || m == kStand || m == kGetUp) && p->speed > 0) {
    stop_into_walk(p);
    return;
  }
  // While facing and movement are more than 45 degrees apart, the turning form of the movement is
  // used; once they agree he goes over to the plain walk.
  if (m == kWalkOff || m == kJogOff) {
    if (angle_gap(p->facing, p->move_angle) > k45Degrees) update_locomotion_turning(p, p->facing, p->facing, 4352, 1024);
    else walk_to_point_turn(p, p->facing, kWalkOff);
  } else {
    walk_toward_point(p, p->facing);
  }
  if (n != 0) return;
  std::uint8_t& code = code_of(p);
  // Code 60 needs a gap above 100 degrees, so the target is pushed 4096 further from his facing.
  // With facing 0x4000 and target 0 the gap grows from 16384 to 20480, which passes the limit of
  // 18204.4.
  if (code == 60)
    target_facing(p) = a16(target_facing(p) + (a16(p->facing - target_facing(p)) <= 0x8000 ? -4096 : 4096));
  // Asked again because he has kept walking since the choice and the gap may have changed.
  if (allowed(p, code)) {
    if (p->speed > 2560 && code == 53) code = 51;
    else if (p->speed < 2560 && code == 51) code = 53;
    set_reaction_substate(e);
  } else if (p->speed > 5376) {
    code = 51;
    set_reaction_substate(e);
  } else {
    stop_into_walk(p);
  }
  if (code == 59) set_countdown(p, rnd(2));
}

void walk_to_target_step(MatchPlayer* p) {
  const PlayerTableEntry e = player_entry(p);
  // The taker's target is put 2048 ahead of him on each call, so he walks straight on and does not
  // reach it.
  if (situation() == 12 && is_taker(p)) {
    p->target_x = p->x + static_cast<float>(dir_step_x(p->facing, 2048));
    p->target_z = p->z + static_cast<float>(dir_step_z(p->facing, 2048));
  }
  scripted_walk_step(e, p->target_x, p->target_z);
  const MotionPlayer* mp = mp_of(p);
  // Tested at the start of a walk cycle. Of the values 0 to 99, 34 divide by 3, so the last man on
  // the ball or the taker changes to motion 1044 about once in three tries.
  if ((situation() == 9 || situation() == 12) && mp && mp->motion_id == kWalkSlowScene && mp->frame < 1.0f &&
      rnd(100) % 3 == 0 && (is_last_ball_player(p) || is_taker(p))) {
    start_motion(p, 1044, 8);
    reset_and_request_motion(e, 3);
    p->sub_state = kReactWalkOn;
    return;
  }
  face_away_from_edge(e);
  // The reaction may begin just when the walk reaches the point that fits its code; until then he
  // walks on, as long as the scene shot lasts.
  if (motion_at_key_point(e, code_of(p))) {
    set_countdown(p, 0);
    set_reaction_substate(e);
    return;
  }
  // Unless a scene shot shows the walk, he walks to his place.
  if (scene_shot_flags() == 0) to_walk_to_place(p);
}

void turn_step(MatchPlayer* p) {
  // Code 49 keeps its own motion and skips the turning walk.
  if (code_of(p) != 49) walk_to_point_turn(p, target_facing(p), motion_of(p));
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
  std::uint8_t& n = reaction_countdown(p);
  if (n > 0) {
    n -= 1;
    // Repeated while he waits, since walking may bring him to an edge that was far off when the
    // turn began.
    face_away_from_edge(player_entry(p));
    return;
  }
  to_walk_to_place(p);
}

void wait_until_up_step(MatchPlayer* p) {
  // Two conditions in turn: he must be up, and then within 64 units, about a third of a degree, of
  // facing the halfway line. Then 42 starts without a countdown.
  if (!is_standing_motion(p) && !finish_getting_up(p)) return;
  const std::uint16_t to_line = angle_to_point(p->x, p->z, 0.0f, p->z);
  if (angle_gap(p->facing, to_line) >= 64) return;
  set_countdown(p, 0);
  code_of(p) = 42;
  set_reaction_substate(player_entry(p));
}

void back_onto_pitch_step(MatchPlayer* p) {
  walk_to_point_and_stop(p, target_facing(p), target_facing(p));
  // Both coordinates must be inside the lines before he is released; exactly on a line does not
  // count.
  if (std::fabs(p->x) < kPitchInsideX && std::fabs(p->z) < kPitchInsideZ) to_walk_to_place(p);
}

void walk_on_step(MatchPlayer* p) {
  scripted_walk_step(player_entry(p), p->target_x, p->target_z);
  // In play, or with no scene shot showing him walk on, he walks to his
  // place.
  if (situation() == 1 || scene_shot_flags() == 0) to_walk_to_place(p);
}

void stop_then_place_step(MatchPlayer* p) {
  if (!stop_player_motion(p, 0)) return;
  // Speed and direction are cleared along with the motion, so the walk that follows starts from
  // rest along his facing.
  p->speed = 0;
  p->move_angle = p->facing;
  start_motion(p, kStand, 8);
  to_walk_to_place(p);
}

void lead_motion_step(MatchPlayer* p) {
  // The mirror flag is set before the motion starts, so the gesture plays toward the side he has
  // to turn to.
  mirror_toward_target(p);
  const LeadMotion lead = reaction_lead_motion(code_of(p));
  if (lead.motion) {
    start_motion(p, lead.motion, 8, lead.start_frame);
    if (lead.countdown != kCountdownRandomTaken) set_countdown(p, static_cast<std::uint32_t>(lead.countdown));
    // Replaces whatever the choice drew for 59 with 1 to 3.
    if (code_of(p) == 59) set_countdown(p, 1 + rnd(3));
  }
  p->sub_state = kReactLeadPlays;
}

// After a lead motion at a set piece; true when it chose.
bool scene_follow_up(MatchPlayer* p) {
  // Works on the motion that follows the finished one, so callers start the next motion first. A
  // true result means the code and sub-state are set; after false the caller has to send the
  // player on.
  const std::uint16_t m = motion_of(p);
  const PlayerTableEntry e = player_entry(p);
  if (m == 749 || m == kGetUp) {
    if (scene_shot_flags() == 0 || situation() == 1 || code_of(p) != 42) return false;
    turn_toward_restart_place(e);
    code_of(p) = 54;
    set_reaction_substate(e);
    return true;
  }
  // Motion 1087 belongs to code 25, which is played again with a new countdown of 0 to 3.
  if (m == 1087) {
    code_of(p) = 25;
    set_countdown(p, rnd(4));
    p->sub_state = kReactLeadPlays;
    return true;
  }
  // Slow walkers under a scene shot get a new gesture and walk until it can begin. The goal kicker
  // and the offside taker have lists of their own; others take 28 one time in ten, except while
  // the ball is in the goal kick state.
  if ((m == kWalkSlow || m == kWalkSlowScene) && scene_shot_flags() != 0) {
    std::uint8_t& code = code_of(p);
    std::uint32_t countdown = 0;
    if (g_ball.state == kBallGoalKick && is_last_ball_player(p)) {
      constexpr std::uint8_t kCodes[5] = {10, 40, 37, 38, 52};
      code = kCodes[rnd(5)];
    } else if (situation() == kSituationOffside && is_taker(p)) {
      constexpr std::uint8_t kCodes[10] = {44, 45, 10, 24, 14, 40, 37, 52, 38, 16};
      code = kCodes[rnd(10)];
    } else if (situation() == 1) {
      return false;
    } else if (g_ball.state == kBallGoalKick || rnd(10) < 9) {
      constexpr std::uint8_t kCodes[4] = {10, 40, 37, 52};
      code = kCodes[rnd(4)];
    } else {
      code = 28;
    }
    if (code == 52) countdown = rnd(3);
    set_countdown(p, countdown);
    // The walk is requested before the sub-state changes, so walk_to_target_step finds it running.
    reset_and_request_motion(e, 1);
    p->sub_state = kReactWalkToTarget;
    return true;
  }
  return false;
}

void after_lead_in_set_piece(MatchPlayer* p) {
  const PlayerTableEntry e = player_entry(p);
  // Code 41 was the turn back from the edge. He stops first and then walks until he is inside the
  // lines.
  if (code_of(p) == 41) {
    p->speed = 0;
    ctl(p).request.request_step = 0;
    p->sub_state = kReactBackOntoPitch;
    return;
  }
  const std::uint16_t m = motion_of(p);
  if (m == kWalkSlow || m == kWalkSlowScene) {
    if (!scene_follow_up(p)) to_walk_to_place(p, kWalkToRestartAfterReaction);
  } else if (m == kWalkOff || m == 1034 || code_of(p) == 49) {
    // With his own facing as the target he holds his course for a second and a half, 90 frames at
    // 60 a second, before going to his place.
    target_facing(p) = p->facing;
    set_countdown(p, static_cast<std::uint32_t>(fps() * 3 / 2));
    p->sub_state = kReactTurn;
  } else if (m == 1087) {
    scene_follow_up(p);
  } else {
    turn_toward_restart_place(e);
    code_of(p) = 54;
    set_reaction_substate(e);
  }
}

void lead_plays_step(MatchPlayer* p) {
  clamped_motion(p);
  loop_motion(p);
  if (!finished(p)) return;
  // Code 68 stays on its motion until its countdown has run out, even when the motion reports its
  // end.
  if (code_of(p) == 68 && reaction_countdown(p) != 0) return;
  const PlayerTableEntry e = player_entry(p);
  // Code 20 joins the chain of 19 at its second motion: 1073 when near the target facing and 1072
  // otherwise, the pair follow_up_step uses after 1070. Code 35 below joins the chain of 34 in the
  // same way.
  if (code_of(p) == 20) {
    turn_toward_restart_place(e);
    code_of(p) = 19;
    start_motion(p, static_cast<std::uint16_t>(1072 + near_bonus(p)), 8);
    p->sub_state = kReactEndMotion;
    return;
  }
  if (code_of(p) == 35) {
    turn_toward_restart_place(e);
    code_of(p) = 34;
    start_motion(p, static_cast<std::uint16_t>(1096 + near_bonus(p)), 8);
    p->sub_state = kReactThirdEnd;
    return;
  }
  // Comes before after_lead_in_set_piece, which decides by the motion that is now playing.
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  if (set_piece_situation()) after_lead_in_set_piece(p);
  else to_walk_to_place(p);
}

void second_lead_step(MatchPlayer* p) {
  mirror_toward_target(p);
  const bool near = near_bonus(p) != 0;
  std::uint16_t m = 0;
  switch (code_of(p)) {
    case 4: m = 1048; break;
    case 7: m = 1054; break;
    case 19: m = 1070; break;
    case 51: m = 1039; break;
    case 54: m = near ? 1118 : 1120; break;
    case 55: m = near ? 1119 : 1121; break;
    default: break;
  }
  if (m) start_motion(p, m, 8);
  // 54 and 55 have no row in the follow-up table, so at a set piece they go straight to the end
  // step. Elsewhere they pass through 16, which leaves their motion as it is.
  p->sub_state = set_piece_situation() && (code_of(p) == 54 || code_of(p) == 55) ? 17 : 16;
}

struct FollowUp {
  std::uint16_t from, when_near, otherwise;
};

void follow_up_step(MatchPlayer* p, std::initializer_list<FollowUp> table, std::uint16_t next) {
  clamped_motion(p);
  loop_motion(p);
  if (!finished(p)) return;
  // The target facing is renewed first, because it decides which of the two follow-up motions
  // fits. After 1048 a player near it gets 1130, another 1131; a motion without a row is kept.
  turn_toward_restart_place(player_entry(p));
  const std::uint16_t m = motion_of(p);
  const bool near = near_bonus(p) != 0;
  for (const FollowUp& f : table) {
    if (m != f.from) continue;
    start_motion(p, near ? f.when_near : f.otherwise, 8);
    break;
  }
  p->sub_state = next;
}

// Shared end of the motion chains. At a set piece another gesture may follow; without one the walk
// to his place starts at the sub-state meant for a player coming from a reaction.
void chain_end(MatchPlayer* p) {
  if (!set_piece_situation()) {
    to_walk_to_place(p);
  } else if (!scene_follow_up(p)) {
    to_walk_to_place(p, kWalkToRestartAfterReaction);
  }
}

void end_motion_step(MatchPlayer* p) {
  clamped_motion(p);
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  chain_end(p);
}

void third_lead_step(MatchPlayer* p) {
  mirror_toward_target(p);
  std::uint16_t m = 0;
  switch (code_of(p)) {
    case 3: m = 1047; break;
    case 8: m = static_cast<std::uint16_t>(near_bonus(p) ? 1056 : 1055); break;
    case 22: m = 1081; break;
    case 29: m = 1088; break;
    case 34: m = 1095; break;
    default: break;
  }
  if (m) start_motion(p, m, 8);
  // The motions of code 8 have no follow-up row, so at a set piece that step is skipped.
  p->sub_state = set_piece_situation() && code_of(p) == 8 ? 20 : 19;
}

void next_motion_step(MatchPlayer* p, std::uint16_t next) {
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  p->sub_state = next;
}

void last_motion_step(MatchPlayer* p) {
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  // 1098 is one more motion of the chain, so he stays in this sub-state until that has finished as
  // well.
  if (motion_of(p) == 1098) return;
  chain_end(p);
}

// frames is the time set_turn_speed_toward gets for the turn; 0, as for code 63, leaves the turn
// step at 0.
struct TurnRow {
  std::uint8_t code;
  std::uint16_t motion;
  int frames;
};
constexpr TurnRow kTurns[] = {{62, 1075, 70}, {63, 1076, 0},  {64, 1077, 54}, {65, 1078, 38},
                              {66, 1079, 76}, {67, 1137, 38}, {69, 1415, 36}, {70, 1416, 46},
                              {71, 1417, 48}, {72, 1418, 42}, {73, 1143, 10}};

void turning_lead_step(MatchPlayer* p) {
  for (const TurnRow& r : kTurns) {
    if (r.code != code_of(p)) continue;
    start_motion(p, r.motion, 8);
    const MotionPlayer* mp = mp_of(p);
    // The turn is scaled with the playing speed so that both end together: a step of 400 at rate
    // 1.5 becomes 600. Without a motion player or a positive rate it stays as it is.
    const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
    const std::uint16_t step = r.frames ? set_turn_speed_toward(player_entry(p), target_facing(p), r.frames) : 0;
    p->turn_step = static_cast<std::uint16_t>(static_cast<float>(step) * rate);
    break;
  }
  p->sub_state = kReactTurningPlays;
}

void turning_plays_step(MatchPlayer* p) {
  const std::int32_t speed = p->speed;
  const std::uint16_t move = p->move_angle;
  player_motion_update(p);
  MotionPlayer* mp = mp_of(p);
  // In the first 16 frames he keeps sliding in his old direction and loses an eighth of his speed
  // per update, as from 800 to 700. Both values were saved above because player_motion_update may
  // change them.
  if (mp && mp->frame < 16.0f) {
    p->move_angle = move;
    p->speed = speed - speed / 8;
  }
  // These five motions work out the turn step again on each update, so they follow a target facing
  // that changes during the turn.
  constexpr std::pair<std::uint16_t, int> kReaim[] = {{1075, 78}, {1078, 68}, {1079, 42}, {1417, 50}, {1418, 54}};
  for (const auto& [m, frames] : kReaim)
    if (motion_of(p) == m) p->turn_step = set_turn_speed_toward(player_entry(p), target_facing(p), frames);
  if (!finished(p)) return;
  if (mp) play_next_motion(mp);
  // Away from set pieces the turn is just a beginning, and a new reaction is chosen.
  if (!set_piece_situation()) {
    p->sub_state = kReactChoose;
    return;
  }
  const std::uint16_t m = motion_of(p);
  if (m == kWalkOff || m == 1034) {
    target_facing(p) = p->facing;
    if (mp) set_motion_speed(mp, 50);
    set_countdown(p, static_cast<std::uint32_t>(fps()));
    p->sub_state = kReactTurn;
  } else if (m == kWalkSlow || m == kWalkSlowScene) {
    to_walk_to_place(p, kWalkToRestartAfterReaction);
  } else if (m == 1062) {
    p->sub_state = kReactLeadPlays;
  } else {
    turn_toward_restart_place(player_entry(p));
    code_of(p) = 54;
    p->sub_state = kReactSecondLead;
  }
}

// Runs one step per update: a sub-state set inside a step is acted on at the next call. An unknown
// value does nothing, and the player stays in state 71 until end_checks releases him.
void sub_state_step(MatchPlayer* p) {
  switch (p->sub_state) {
    case kReactChoose: choose_step(p); break;
    case kReactStop: stop_step(p); break;
    case kReactWalkCountdown: walk_countdown_step(p); break;
    case kReactWalkToTarget: walk_to_target_step(p); break;
    case kReactTurn: turn_step(p); break;
    case kReactWaitUntilUp: wait_until_up_step(p); break;
    case kReactBackOntoPitch: back_onto_pitch_step(p); break;
    case kReactWalkOn: walk_on_step(p); break;
    case kReactStopThenPlace: stop_then_place_step(p); break;
    case kReactScenePlacing:
    case kReactScenePair:
    case kReactSceneGoalKick: restart_scene_actor_step(p); break;
    case kReactAssistant: player_motion_update(p); break;
    case kReactLead: lead_motion_step(p); break;
    case kReactLeadPlays: lead_plays_step(p); break;
    case kReactSecondLead: second_lead_step(p); break;
    case kReactSecondFollow: follow_up_step(p, {{1039, 1041, 1040}, {1048, 1130, 1131}, {1054, 1058, 1057}, {1070, 1073, 1072}}, 17); break;
    case kReactEndMotion: end_motion_step(p); break;
    case kReactThirdLead: third_lead_step(p); break;
    case kReactThirdFollow: follow_up_step(p, {{1047, 1050, 1049}, {1081, 1084, 1083}, {1088, 1092, 1091}, {1095, 1097, 1096}}, 20); break;
    case kReactThirdEnd: next_motion_step(p, 21); break;
    case kReactLastMotion: last_motion_step(p); break;
    case kReactTurningLead: turning_lead_step(p); break;
    case kReactTurningPlays: turning_plays_step(p); break;
    default: break;
  }
}

void pitch_edge_check(MatchPlayer* p) {
  // The step that ran just before may have sent him to another state; he is then no longer handled
  // here.
  if (p->action_state != kActStoppage || p->sub_state == kReactBackOntoPitch) return;
  const std::uint16_t m = motion_of(p);
  // These are the lead motions of codes 41 and 46, which may run on near the edge without being
  // replaced.
  const bool exempt = m == 1019 || m == 1132;
  // Two distances: 512 units ahead of the edge a fast, straight runner is given the turn 41, and
  // 256 ahead he is stopped outright. If both apply in one update, the stop decides the sub-state.
  if (!exempt && p->speed >= 2304 && angle_gap(p->facing, p->move_angle) <= k45Degrees &&
      move_leaves_pitch(*p, 512.0f)) {
    target_facing(p) = angle_to_point(p->x, p->z, 0.0f, 0.0f);
    code_of(p) = 41;
    set_reaction_substate(player_entry(p));
  }
  if (!move_leaves_pitch(*p, 256.0f)) return;
  p->speed = 0;
  if (exempt) return;
  ctl(p).request.request_step = 0;
  ctl(p).scene_word = 0;
  start_motion(p, kStand, 6);
  target_facing(p) = angle_to_point(p->x, p->z, 0.0f, 0.0f);
  p->sub_state = kReactBackOntoPitch;
}

// The close-up of a reacting player (not in the restart cut-scene, which
// has its own camera): with no scene shot running, at half a second of the
// restart's wait (a keeper not holding the ball) his reaction may earn one.
// While the close-up shows him, a new press of a skip button on the taker's
// pads cuts the wait short, and a field player's caption comes up at two
// seconds (not at a throw-in or an offside).
void close_up_check(MatchPlayer* p) {
  const std::uint8_t s = situation();
  if (s == kSituationCornerScene) return;
  const std::int32_t frames = g_restart_wait.situation_frames;
  const std::int32_t fps = g_sim_rate.sim_fps;
  if (scene_shot_flags() == 0) {
    // The exact match limits the roll to one value of the wait. Starting the close-up sets the
    // wait to two and a half seconds, so players updated after him no longer match and it is not
    // started twice.
    if (frames == fps / 2 && !keeper_holds_ball() && roll_scene_reaction(player_entry(p)))
      start_player_close_up(player_entry(p));
    return;
  }
  // Skip and caption are handled in the update of the player being shown, so they are not repeated
  // for the others.
  if (scene_shot_subject() != p->id) return;
  scene_skip_pads_for_player(g_match_flow.restart_taker);
  // Sets the wait to 1 and not 0, which leaves the last frame to run out in the normal way.
  if ((scene_skip_pressed() & kSceneSkipButtons) && frames > 1) g_restart_wait.situation_frames = 1;
  if (p->role != 0 && g_restart_wait.situation_frames == 2 * fps && s != kSituationOffside && s != kSituationThrowIn)
    match_output().hud_player_caption(player_slot(p->id));
}

// Once the restart is about to be taken (the throw-in from its step 2, the
// corner from step 3, the goal kick from step 5) everyone still reacting
// walks to his place; once play runs, a ball-carrying gesture goes on in
// play.
void end_checks(MatchPlayer* p) {
  if (p->action_state != kActStoppage) return;
  const std::uint8_t s = situation();
  const std::uint16_t m = motion_of(p);
  bool plain = true;
  if (s == 1 && !offside_watch_running()) {
    MotionPlayer* mp = mp_of(p);
    if ((m == 1029 || m == 1109 || m == 1133 || m == 1110) && mp) {
      // Just 1110 clears this flag, so the test further down does not send that player off while
      // he plays frames 34 to 44. From frame 44 on he moves to his target.
      plain = m != 1110;
      if (mp->frame < 34.0f) {
        set_motion(mp, m, 34);
        reblend_motion(mp, 8);
        set_countdown(p, 0);
      } else if (mp->frame >= 44.0f) {
        p->action_state = kActMoveToTarget;
        p->sub_state = kSubEntry;
        return;
      }
    } else if (m == 1099) {
      p->action_state = kActMoveToTarget;
      p->sub_state = kSubEntry;
      return;
    }
  }
  // Once play runs, reacting players are released here. Those still counting down to a reaction
  // are passed over.
  if (plain && s == 1 && p->sub_state != kReactWalkCountdown) {
    to_walk_to_place(p);
    return;
  }
  const std::uint8_t step = get_game_state(2);
  if ((s == 3 && step >= 2) || (s == 4 && step >= 3) || (s == 9 && step >= 5)) to_walk_to_place(p);
}

}  // namespace

LeadMotion reaction_lead_motion(std::uint8_t code) {
  struct Row {
    std::uint8_t code;
    std::uint16_t motion;
  };
  constexpr Row kLead[] = {{0, 1045},  {1, 1046},  {2, 1115},  {5, 1052},  {6, 1053},  {9, 1059},  {10, 1060},
                           {11, 1061}, {12, 1062}, {13, 1123}, {14, 1063}, {15, 1064}, {16, 1191}, {17, 1144},
                           {18, 1069}, {20, 1071}, {21, 1080}, {23, 1085}, {24, 1086}, {25, 1087}, {26, 1194},
                           {27, 1124}, {28, 1125}, {30, 1089}, {31, 1093}, {32, 1094}, {33, 1139}, {35, 1202},
                           {37, 1013}, {38, 1112}, {39, 1015}, {40, 1017}, {41, 1019}, {42, 1419}, {43, 1136},
                           {44, 1020}, {45, 1021}, {46, 1132}, {47, 1133}, {48, 1029}, {49, 1031}, {50, 1134},
                           {52, 1114}, {53, 1117}, {56, 1163}, {57, 1141}, {58, 1108}, {59, 1109}, {60, 1110},
                           {61, 1099}};
  // 36 and 68 stand apart from the table because their countdown is endless; 36 also starts at
  // frame 48. Codes found nowhere return an empty result, and lead_motion_step then keeps the
  // current motion.
  if (code == 36) return {1187, 48, kCountdownEndless};
  if (code == 68) return {1165, 0, kCountdownEndless};
  for (const Row& r : kLead)
    if (r.code == code) return {r.motion, 0, kCountdownRandomTaken};
  return {};
}

int choose_throw_in_reaction(PlayerTableEntry e) { return near_ball_choice(e, true); }

int choose_corner_reaction(PlayerTableEntry e) {
  // The keepers' choice goes first. A keeper it turns down gets nothing from the near-ball choice
  // either, unless he is on the fall or waiting motion.
  return choose_keeper_restart_reaction(e, 1) || near_ball_choice(e, false);
}

int choose_goal_kick_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (is_last_ball_player(p) && (g_ball.state == kBallStruckFirstTime || g_ball.state == kBallShot)) {
    if (!choose_keeper_holding_reaction(e)) return 0;
    // Marks the ball as the goal kick's. The test above then fails on later calls, and
    // scene_follow_up and roll_scene_reaction recognise the kicker by this state.
    set_ball_state(kBallGoalKick);
    return 1;
  }
  if (goal_kick_side_reaction(e) || choose_keeper_restart_reaction(e, 0)) return 1;
  return near_ball_choice(e, false);
}

int choose_offside_reaction(PlayerTableEntry e) {
  return is_taker(e.player) ? offside_taker_reaction(e) : offside_mate_reaction(e);
}

int choose_keeper_holding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // With no time left and his side ahead, a player starts no new gesture; one on the fall or
  // waiting motion is still taken care of.
  if (g_match_clock.frames_left == 0 && side_lead(p) > 0) {
    return fallen_or_waiting_reaction(p) ? 1 : 0;
  }
  // Aims 4096 units along x at his own z, so the facing tests measure how far he is turned from
  // the length of the pitch. The point is not limited to the pitch as in target_point.
  p->target_x = p->x - side_sign(p) * 4096.0f;
  p->target_z = p->z;
  target_facing(p) = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  const std::uint8_t s = situation();
  return keeper_variant(p, s == 4 || s == 9);
}

void player_state_71_update(MatchPlayer* p) {
  // Kept from before the step, so the collision class and head look follow the sub-state he
  // entered with.
  const std::uint16_t sub = p->sub_state;
  collision_class(p) = sub == kReactScenePair || sub == kReactSceneGoalKick ? kCollisionStaged : kCollisionReacting;
  // A reacting player does not keep the ball: if he still owns it, he plays it along his facing
  // with half his speed.
  if (g_ball_play.ball_owner == p->id && is_player_id(p->id)) kick_ball(p, p->facing, p->speed / 2, 0);
  if (sub == kReactLeadPlays && p->role == 0 && code_of(p) == 27) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& o = g_match_players.slots[id];
      // 4194304 is 2048 squared: mates within that distance look at the keeper while he shows code
      // 27.
      if (id != p->id && o.side == p->side && dist_sq_to(&o, p->x, p->z) <= 4194304u) set_head_look_at_player(&o, p->id);
    }
  } else {
    set_head_look_mode(p, 0);
  }
  // The order matters. The checks correct what the step decided, and end_checks comes last so that
  // a restart about to be taken overrides a gesture begun in this update.
  sub_state_step(p);
  pitch_edge_check(p);
  close_up_check(p);
  keep_player_off_goal_frame(p);
  end_checks(p);
}
