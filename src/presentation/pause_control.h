// Pause control: the "Pausesetup" objects that watch for a pause and drive
// it. Least behaviour so far: the set-up sequence and the match end call
// these. The "Resultsetup" object lives with the result flow
// (result/result_flow.h).
#pragma once

#include <cstdint>

void setup_pause_objects();
void teardown_pause_objects();

// The replay overlay's drawing task: kept in the task list at priority 10
// while the replay's overlay is enabled, taken out once it is not. The task
// list belongs to the shell, which hands over its insert and remove calls.
using OverlayTaskInsert = void (*)(void (*callback)(), int priority);
using OverlayTaskRemove = void (*)(void (*callback)());
inline constexpr int kReplayOverlayTaskPriority = 10;
// Lifetime: the run; reset_replay_overlay_task (tests) forgets the calls.
struct ReplayOverlayTask {
  OverlayTaskInsert insert = nullptr;
  OverlayTaskRemove remove = nullptr;
  // 1 while the task is not in the list, 0 while it is.
  std::uint8_t absent = 1;
};
extern ReplayOverlayTask g_replay_overlay_task;
void reset_replay_overlay_task();
void set_overlay_task_list(OverlayTaskInsert insert, OverlayTaskRemove remove);
// Once per play frame: the task in the list while the overlay is enabled.
void update_replay_overlay_task();
// The overlay off and its task out of the list (the match's tear-down).
void stop_replay_overlay();
