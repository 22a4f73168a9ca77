// The option screens opened from the pause menu of a match: the controller
// options and the sound settings. A host covers the match, hides the pause
// menu and the match picture, loads what the screen needs into the match's
// memory (area 11), hands the menu pad bindings over, runs the screen and
// gives everything back. Each host frees only what it loaded itself: the
// menu header's layout stays when the match had it already.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

// How the host reaches the pause menu: show 0 hides the pause menu's items
// with the match picture, 1 brings them back. Installed by the pause menu;
// while none is installed there is nothing to hide.
struct PauseHostOps {
  void (*show_pause_display)(int show) = nullptr;
};
void set_pause_host_ops(const PauseHostOps& ops);

inline constexpr int kHostLayouts = 3;

// Lifetime: one per host, from its step 0 to its return of 1.
struct OptionHost {
  int step = 0;
  int text_key = 0;
  int text_bank = 0;
  FileId layouts[kHostLayouts] = {};
  int layout_count = 0;
  // The header layout was loaded by this host (and only then freed by it).
  int loaded_header = 0;
};
extern OptionHost g_pc_options_host;
extern OptionHost g_sound_options_host;
void reset_option_hosts();

int pause_pc_options_host();
int pause_sound_options_host();
void free_pc_options_resources();
void free_sound_options_resources();
