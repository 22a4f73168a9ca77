// The task list: the frame's drawing schedule.
//
// An ordered ring of callbacks with priorities 0..55, walked once per drawn
// frame by render_frame. Nodes come from a fixed pool of 56; a node is free
// while its callback is null. Walking from the sentinel, priorities never
// decrease and equal priorities keep insertion order, so priority order is
// draw order. A skip request makes the next walk run only the tasks whose
// skippable flag (bit 0) is clear.
#pragma once

#include <cstdint>

using TaskCallback = void (*)();

constexpr int kTaskPoolSize = 56;
constexpr int kTaskTableSize = 31;
constexpr std::uint8_t kTaskSkippable = 1;
constexpr std::uint8_t kTaskMinPriority = 3;
constexpr std::uint8_t kTaskMaxPriority = 44;

struct TaskEntry {
  TaskCallback callback;
  std::uint8_t priority;
  std::uint8_t flags;
};

struct TaskNode {
  TaskNode* previous = nullptr;
  TaskNode* next = nullptr;
  TaskCallback callback = nullptr;
  std::uint8_t priority = 0;
  std::uint8_t flags = 0;
};

// Lifetime: built once at start-up; nodes added and removed at run time.
struct TaskList {
  TaskNode sentinel;
  TaskNode pool[kTaskPoolSize];
  std::uint32_t count = 0;
  std::uint32_t skip_request = 0;
};

extern TaskList g_task_list;
extern const TaskEntry kTaskTable[kTaskTableSize];

// The callback of the table's and start-up's placeholder tasks.
void empty_task();

void build_task_list();
TaskNode* add_task(TaskCallback callback, int priority);
TaskNode* add_task_with_flags(TaskCallback callback, int priority, std::uint8_t flags);
void remove_task(TaskCallback callback);
void request_task_skip();
void run_task_list();
