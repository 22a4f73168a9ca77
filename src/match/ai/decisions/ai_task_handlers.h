// The handlers of the computer player's tasks (the rows of the task table
// in ai_task_record.cpp). Each returns true when it decided something this
// frame.
#pragma once

#include <cstdint>

// The services of the passing tasks (long ball open, reasons to keep the
// ball, the switch after a hold) live with those tasks.
#include "match/ai/decisions/long_ball.h"
#include "match/ai/decisions/pass_task.h"

struct MatchPlayer;

// Task 0, the task choice (task_choice.cpp): true when it set a task.
bool ai_choose_task(MatchPlayer* player);
bool ai_task_carry(MatchPlayer* player);
bool ai_task_pressed_carry(MatchPlayer* player);
bool ai_task_flank_attack(MatchPlayer* player);
bool ai_task_take_on(MatchPlayer* player);
bool ai_task_runner_pass(MatchPlayer* player);
bool ai_task_hold_and_relay(MatchPlayer* player);
bool ai_task_skill_sequence(MatchPlayer* player);
bool ai_task_build_up(MatchPlayer* player);
bool ai_task_pass(MatchPlayer* player);
bool ai_task_play_to_mate(MatchPlayer* player);
bool ai_task_lay_off(MatchPlayer* player);
bool ai_task_shot(MatchPlayer* player);
bool ai_task_long_ball(MatchPlayer* player);
bool ai_task_forward_pass(MatchPlayer* player);
bool ai_task_ball_out(MatchPlayer* player);
bool ai_task_goal_line_out(MatchPlayer* player);
