#include "presentation/pause_control.h"

#include "match/core/neighbour_calls.h"
#include "presentation/replay_playback.h"

ReplayOverlayTask g_replay_overlay_task;

void setup_pause_objects() { note_neighbour_call("setup_pause_objects"); }
// Nothing was created to take down yet.
void teardown_pause_objects() {}

void reset_replay_overlay_task() { g_replay_overlay_task = ReplayOverlayTask{}; }

void set_overlay_task_list(OverlayTaskInsert insert, OverlayTaskRemove remove) {
  g_replay_overlay_task.insert = insert;
  g_replay_overlay_task.remove = remove;
}

void update_replay_overlay_task() {
  ReplayOverlayTask& t = g_replay_overlay_task;
  const bool enabled = g_replay_playback.overlay_enabled != 0;
  if (enabled && t.absent) {
    if (t.insert) t.insert(draw_replay_overlay, kReplayOverlayTaskPriority);
    t.absent = 0;
  } else if (!enabled && !t.absent) {
    if (t.remove) t.remove(draw_replay_overlay);
    t.absent = 1;
  }
}

void stop_replay_overlay() {
  g_replay_playback.overlay_enabled = 0;
  update_replay_overlay_task();
}
