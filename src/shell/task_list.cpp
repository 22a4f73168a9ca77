/*
 * Schedules a drawn frame's work as a ring of callbacks kept in priority order. build_task_list
 * empties the shared g_task_list and fills it from kTaskTable; tasks can then be added or removed
 * while the program runs. run_task_list walks the ring from the sentinel, calls the tasks, then
 * applies the clear colour and drops any skip request. Adding, removing and running all cope with
 * a list that has not been built yet.
 */
#include "shell/task_list.h"

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_effects.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"
#include "match/core/match_frame.h"
#include "presentation/presentation.h"
#include "core/fade.h"
#include "sound/sound.h"
#include "ui2d/ui2d.h"

TaskList g_task_list;

void empty_task() {}

namespace {

void draw_2d_pass_0() { run_draw_layer(0); }
void draw_2d_pass_1() { run_draw_layer(1); }
void draw_2d_pass_2() { run_draw_layer(2); }
void draw_2d_pass_3() { run_draw_layer(3); }

// The first five entries are placed directly with their own priorities; the
// rest go through add_task_with_flags.
constexpr int kDirectEntries = 5;

// Stopping at the first larger priority puts the node behind its equals. In an empty ring, or when
// nothing is larger, the search ends on the sentinel, whose previous link is the tail, so
// appending needs no case of its own.
void insert_node(TaskNode* node) {
  TaskNode* at = g_task_list.sentinel.next;
  while (at != &g_task_list.sentinel && at->priority <= node->priority) at = at->next;
  node->next = at;
  node->previous = at->previous;
  at->previous->next = node;
  at->previous = node;
  ++g_task_list.count;
}

// A linked node must hold a non-null callback, or it would be handed out again while still in the
// ring. Placeholders therefore use empty_task, not null.
TaskNode* take_free_node() {
  for (TaskNode& n : g_task_list.pool)
    if (n.callback == nullptr) return &n;
  return nullptr;
}

}  // namespace

const TaskEntry kTaskTable[kTaskTableSize] = {
    {empty_task, 0, 1},
    {empty_task, 0, 1},
    {empty_task, 0, 1},
    {empty_task, 55, 1},
    {empty_task, 55, 1},
    {begin_model_frame, 3, 1},
    {fx_task_update, 4, 1},
    {fx_task_a, 5, 1},
    {run_update_list, 6, 1},
    {place_ball_model, 7, 0},
    {pose_all_players, 8, 0},
    {charmodel_frame_update, 9, 0},
    {model_pose_pass, 10, 1},
    {model_opaque_pass, 11, 1},
    {update_player_head_look, 12, 1},
    {set_player_model_params, 13, 1},
    {sound_frame_hook, 14, 1},
    {update_ball_trail, 15, 1},
    {fx_task_b, 16, 1},
    {draw_2d_pass_2, 17, 1},
    {model_main_pass, 18, 1},
    {fx_task_c, 19, 1},
    {draw_ball_trail, 20, 1},
    {set_skeleton_time_base, 21, 1},
    {draw_2d_pass_0, 22, 1},
    {draw_screen_fade, 23, 1},
    {end_model_frame, 24, 1},
    {depth_band_update, 25, 1},
    {draw_2d_pass_3, 26, 1},
    {draw_screen_effects, 27, 1},
    {draw_2d_pass_1, 28, 1},
};

void build_task_list() {
  g_task_list.sentinel = TaskNode{};
  g_task_list.sentinel.next = g_task_list.sentinel.previous = &g_task_list.sentinel;
  for (TaskNode& n : g_task_list.pool) n = TaskNode{};
  g_task_list.count = 0;
  g_task_list.skip_request = 0;
  // The pool has just been emptied, so a node is sure to be found here. Direct placement keeps
  // priorities 0 and 55, which the clamp in add_task_with_flags would turn into 3 and 44.
  for (int i = 0; i < kDirectEntries; ++i) {
    TaskNode* node = take_free_node();
    node->callback = kTaskTable[i].callback;
    node->priority = kTaskTable[i].priority;
    node->flags = kTaskTable[i].flags;
    insert_node(node);
  }
  for (int i = kDirectEntries; i < kTaskTableSize; ++i)
    add_task_with_flags(kTaskTable[i].callback, kTaskTable[i].priority, kTaskTable[i].flags);
}

TaskNode* add_task(TaskCallback callback, int priority) { return add_task_with_flags(callback, priority, kTaskSkippable); }

TaskNode* add_task_with_flags(TaskCallback callback, int priority, std::uint8_t flags) {
  if (!callback) return nullptr;
  // A list that was never built has an unlinked sentinel.
  if (!g_task_list.sentinel.next) g_task_list.sentinel.next = g_task_list.sentinel.previous = &g_task_list.sentinel;
  TaskNode* node = take_free_node();
  if (!node) return nullptr;
  // Keeps added tasks between the placeholders: a request for 50 becomes 44 and still runs before
  // the entries at 55, while 0 becomes 3 and runs after tasks already at 3.
  if (priority < kTaskMinPriority) priority = kTaskMinPriority;
  if (priority > kTaskMaxPriority) priority = kTaskMaxPriority;
  node->callback = callback;
  node->priority = static_cast<std::uint8_t>(priority);
  node->flags = flags;
  insert_node(node);
  return node;
}

void remove_task(TaskCallback callback) {
  if (!callback || !g_task_list.sentinel.next) return;
  for (TaskNode* n = g_task_list.sentinel.next; n != &g_task_list.sentinel; n = n->next) {
    // Only the first match goes; a callback added twice needs two calls. Resetting the node also
    // returns it to the pool.
    if (n->callback == callback) {
      n->previous->next = n->next;
      n->next->previous = n->previous;
      *n = TaskNode{};
      --g_task_list.count;
      return;
    }
  }
}

void request_task_skip() { g_task_list.skip_request = 1; }

void run_task_list() {
  if (!g_task_list.sentinel.next) return;
  TaskNode* first = g_task_list.sentinel.next;
  snapshot_view_params();
  if (g_task_list.skip_request) {
    for (TaskNode* n = first; n != &g_task_list.sentinel; n = n->next)
      if (!(n->flags & kTaskSkippable)) n->callback();
  } else {
    reset_clip_rect();
    // The next link is read after the callback returns, so a running task must stay linked until
    // then, and a task it adds further along runs in this same walk.
    for (TaskNode* n = first; n != &g_task_list.sentinel; n = n->next) n->callback();
    reset_clip_rect();
  }
  apply_fade_clear_color();
  // Cleared after the walk, so a request covers one walk only, and one made by a task during the
  // walk is dropped too.
  g_task_list.skip_request = 0;
}
