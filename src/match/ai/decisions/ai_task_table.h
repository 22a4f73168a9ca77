// The task table of the computer ball player: one row per task number,
// naming the handler that runs the task each frame.
//
// run_ai_task lets task 0 choose first (task_choice.h), then runs the row
// of the player's task. A handler answers true when it decided something
// this frame; one that answers false (a sub-task number its task does not
// have) decided nothing, and the player keeps his commands until the next
// frame. Task 16 and any number outside the table end the task (task 0).
#pragma once

#include <cstdint>

struct MatchPlayer;

using AiTaskHandler = bool (*)(MatchPlayer*);
struct AiTaskRow {
  std::int32_t task;
  AiTaskHandler handler;
};
// The row of a task number; numbers outside 0..18 read as row 16.
const AiTaskRow& ai_task_row(std::int32_t task);
// Runs the handler of the player's task; true when it decided something.
bool run_ai_task_handler(MatchPlayer* player);
