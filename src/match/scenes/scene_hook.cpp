/*
 * Keeps one callback with its two values and, while one is installed, passes it the on or off
 * value.
 */
#include "match/scenes/scene_hook.h"

SceneHook g_scene_hook;

void reset_scene_hook() { g_scene_hook = SceneHook{}; }

void set_scene_hook(SceneHookFunction function, int off_value, int on_value) {
  g_scene_hook = SceneHook{function, off_value, on_value};
}

void call_scene_hook(bool on) {
  const SceneHook& h = g_scene_hook;
  if (h.function) h.function(on ? h.on_value : h.off_value);
}
