// The scene hook: the function the scene states call with its on value when
// their scene begins and with its off value when it ends (game
// initialisation installs the shell's end-of-frame hook selector).
#pragma once

using SceneHookFunction = void (*)(int value);

// Lifetime: the run; installed before every match, reset_scene_hook (tests).
struct SceneHook {
  SceneHookFunction function = nullptr;
  int off_value = 0;
  int on_value = 0;
};
extern SceneHook g_scene_hook;
void reset_scene_hook();
void set_scene_hook(SceneHookFunction function, int off_value, int on_value);
// A scene begins (on) or ends: the hook, when installed, takes its value.
void call_scene_hook(bool on);
