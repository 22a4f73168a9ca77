// The option screens opened from the pause menu of a match: the controller
// options and the sound settings. A host covers the match, hides the pause
// menu and the match picture, loads what the screen needs into the match's
// memory (area 11), hands the menu pad bindings over, runs the screen and
// gives everything back. Each host frees only what it loaded itself: the
// menu header's layout stays when the match had it already.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct UiNode;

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

// The shared resources of the system screens (the menu texture pack, the
// option texts and the language's layout bundle, on heaps {11, 23}).
// Lifetime: the loader's step, from its step 0 to its return of 1.
struct SystemScreenLoader {
  int step = 0;
};
extern SystemScreenLoader g_system_screen_loader;
// One step a frame; 1 once everything is loaded and the kept textures are
// registered.
int load_system_screen_resources();
// Gives back everything the loader took, with the screen frame, the menu
// header and the guides; 1.
int release_system_screen_resources();

// A small framed panel built from 2D nodes: a root, a group at the panel's
// depth and a two-part frame in it. Lifetime: from open_panel_frame to
// close_panel_frame.
struct PanelFrame {
  UiNode* root = nullptr;
  UiNode* group = nullptr;
  UiNode* frame = nullptr;
};
extern PanelFrame g_panel_frame;
void open_panel_frame(float x, float y, float depth, float width0, float height0, float width1, float height1);
void set_panel_frame_opacity(int alpha);
void close_panel_frame();
