// First-time plays on the arriving ball (action states 13, 55 and 68).
//
// A player running at a ball that is about to arrive, or at an opponent who
// is about to receive or carries it, plays it with one special motion instead
// of first controlling it. The one handler of the three states works in
// steps:
//
//   sub-state 0    choose the play (choose_first_time_play); no play sends
//                  him to the run for the ball (state 27), a team-mate's
//                  ball that is not heading for his own goal to state 1
//   2              first-touch flick down the line (728)
//   3              side volley, or a shot in front of goal (731, 732)
//   5              wait, counting the fourth state byte down
//   7              high reaching touch turned away (727)
//   8              ball-point volley (774)
//   12             reaching touch (733, 734, 735)
//   16             turning touch (729, 730)
//   17             turn after the play
//   18, 19         follow turn toward the ball (653, 654)
//   20, 21         poke and sliding challenge on the holder (725, 726)
//   129            run onto the kept target point
//
// Every play times its motion so that the contact frame meets the ball's
// predicted path; the contact itself (first_time_contact) either controls
// the ball, strikes it (a shot near goal, else a deflection toward goal) or
// knocks it off the holder, and may put the opponent into a contact
// reaction.
//
// State 13 is entered by the receive decision and by the computer player's
// interception decision (choose_intercept_run), 55 by the same decision when
// he arrives after the opposing marker, 68 by the running-volley entry
// (try_running_volley_entry), which chooses its play at once.
//
// Player members the states use: action_param_b and action_flags (1 while
// the play may still touch the ball), action_param_e (1 in state 13),
// action_param_f (the ball owner at the start), receiver (the opponent the
// play is aimed against, 0 or 255 none), state_bytes[3] (the wait of
// sub-state 5), wanted_angle (the facing before the contact), aim_angle_c
// (the gap between the opponent's bearing to him and the opponent's facing),
// frame_guard_x/z (the flick's ball point).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The plan of one choice of play: the ball's predicted point a short
// look-ahead ahead, the direction to it and its gap from the facing.
struct FirstTimePlan {
  std::uint8_t plan_player = 0;
  std::uint8_t plan_opponent = 255;
  std::uint8_t plan_switched = 0;
  std::uint16_t plan_opponent_bearing = 0;
  std::uint16_t plan_frames = 0;
  float plan_rate = 1.0f;
  float plan_ball_x = 0.0f, plan_ball_y = 0.0f, plan_ball_z = 0.0f;
  std::uint16_t plan_direction = 0;
  std::uint16_t plan_gap = 0;
  std::uint16_t plan_touch_bearing = 0;
};

// --- The states ------------------------------------------------------------
void first_time_play_update(MatchPlayer* player);
// Kind 0 a strike, 1 and 2 a controlling touch (2 also registers a received
// pass for the offside watch).
void first_time_contact(MatchPlayer* player, int kind);
// 1 when the player turned to follow the ball (sub-state 18 or 19).
int follow_ball_turn(MatchPlayer* player);
// Points the ball's kept target at half the path (flag set) or ten frames
// on, then refreshes his ball view and the active pair.
void refresh_ball_target(int flag, MatchPlayer* player);
bool teammate_in_state_13(const MatchPlayer* player);
bool low_ball_playable(const MatchPlayer* player, std::uint32_t dist_sq);
// The gate of the first-touch flick: a low free ball running out over the
// touch line near him.
bool low_ball_running_out(MatchPlayer* player);
// An opponent facing a kicker may go into the block reaction (state 18).
int start_block_reaction(MatchPlayer* kicker, MatchPlayer* opponent);

// --- Services of the per-player update the plays ask -----------------------
// The ball's predicted point ten, fifteen or four frames on lies behind his
// own goal line inside the width of the penalty area.
bool ball_heading_for_own_goal(const MatchPlayer* player);
// The arriving ball is too hard to play first time at that frame: it runs
// out over a goal line ahead of him, or comes at him fast and high.
// Least form: the finer limits on a ball crossing him are not applied.
bool arriving_ball_too_hard(MatchPlayer* player, std::uint16_t facing, int frame);
// The nearest figure of the other side (by his distance table), or null.
MatchPlayer* nearest_opponent_figure(const MatchPlayer* player);

// --- The choice of the play -------------------------------------------------
int choose_first_time_play(MatchPlayer* player);
int plan_first_time_play(MatchPlayer* player, MatchPlayer* opponent, FirstTimePlan* plan);
int try_slide_challenge(MatchPlayer* player, MatchPlayer* opponent);
int try_poke_challenge(MatchPlayer* player, MatchPlayer* opponent);
int try_first_touch_flick(MatchPlayer* player, FirstTimePlan* plan);
int try_side_volley(MatchPlayer* player, FirstTimePlan* plan);
int try_touch_interception(MatchPlayer* player, FirstTimePlan* plan);
void adjust_plan_for_holder(MatchPlayer* player, FirstTimePlan* plan);
int try_ball_point_volley(MatchPlayer* player, FirstTimePlan* plan);
int try_reaching_touch(FirstTimePlan* plan, MatchPlayer* player);
void start_reaching_touch(FirstTimePlan* plan, MatchPlayer* player);
int try_turning_touch(MatchPlayer* player, FirstTimePlan* plan);

// --- The entries of the computer players ------------------------------------
// 1 when it put the player into state 13 (arriving before the opposing
// marker) or 55 (after), sub-state 0.
bool choose_intercept_run(MatchPlayer* player);
// 1 when a running play of state 68 started; 0 otherwise (he may then be in
// state 27).
int try_running_volley_entry(MatchPlayer* player, int plan_meeting, int goal_chance);
