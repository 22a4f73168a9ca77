// Routines of the neighbouring decisions that the attacking tasks call:
// the shared try routines of the carrying tasks, the skill moves and
// dribble runs, the shot, cross and clearance decisions, the dribble
// direction, the box-runner count and two pitch services. Each lives in a
// file named for it. Those whose own work has not landed here answer with
// their least behaviour (nothing decided, no move); that is said at each.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Skill moves: starts the move of the kind. Least behaviour: no move.
void ai_run_skill_move(MatchPlayer* player, int kind);
// Least behaviour: never starts a move.
bool choose_skill_move(MatchPlayer* player);
// Dribble runs. Least behaviour: never plans one.
bool plan_dribble_run(MatchPlayer* player);

// The shared try routines. Least behaviour: nothing decided.
bool try_pass(MatchPlayer* player, int mode);
bool try_pass_under_pressure(MatchPlayer* player);
bool try_quick_pass(MatchPlayer* player, int kind);
bool try_early_shot(MatchPlayer* player, std::uint16_t direction);
bool try_wing_run(MatchPlayer* player);
bool try_turn_pass(MatchPlayer* player, int mode);
bool pass_to_task_target(MatchPlayer* player, std::uint8_t target, std::uint32_t dist_sq);
// 0: no reason to keep the ball.
int keep_ball_reason(MatchPlayer* player);
bool long_ball_open(MatchPlayer* player);

// The dribble direction: 0 when it stored a direction in the side's last
// wanted angle, 0xffff when there is none.
std::uint16_t choose_dribble_direction(MatchPlayer* player);
// Fills the side's preference lists for the ball player. Least behaviour:
// the lists stay as they are.
void choose_sector_lists(MatchPlayer* player, int mode);
// d itself when 0xffff; else kept off the touch line and, for a fast loose
// ball out wide, turned toward the goal he attacks.
std::uint16_t adjust_wide_run_direction(MatchPlayer* player, std::uint16_t d);
// The octant of the lowest sector pressure (0 when all are blocked).
std::uint16_t least_pressure_direction();

// Team-mates in the penalty area he attacks, waiting for a ball in.
int count_box_runners(const MatchPlayer* player, int check_heading);
// His team leads by one goal late in the match with a player who holds the
// lead. Least behaviour: never.
bool side_leads_by_one_late(const MatchPlayer* player);

// The shot, cross and clearance decisions.
// Shoots now (false), or starts the shot task's run-on, angle or turn
// (true).
bool ai_start_shot_task(MatchPlayer* player, int mode);
// The closing cross or low ball into the box; ends the task.
void ai_cross_or_box_pass(MatchPlayer* player);
void choose_cross_variant(MatchPlayer* player);
bool should_cross(MatchPlayer* player, int forced);
// angle 0xffff when the caller has none.
bool should_clear_ball(MatchPlayer* player, std::uint16_t angle);
