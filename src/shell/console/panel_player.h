// Panel player: shows at most one of the in-match overlay panels at a time
// outside their usual owner, through a fixed table of panel handlers.
#pragma once

inline constexpr int kPanelEntries = 13;

struct PanelTableEntry {
  void (*open)(int argument) = nullptr;
  int (*update)() = nullptr;
  int (*close)() = nullptr;
  void (*set_fade)(int value) = nullptr;
  void (*to_loading_layer)() = nullptr;  // the panel player never calls it
};

// Entries 0 and 12 are empty; 1..11 hold the overlay panels' handlers.
// Lifetime: fixed for the run (tests install their own handlers).
extern PanelTableEntry g_panel_table[kPanelEntries];

// Lifetime: reset by panel_player_reset.
struct PanelPlayerState {
  int current = 0;
  int pending = 0;
  int argument = 0;
};
extern PanelPlayerState g_panel_player;

void panel_player_reset();
void panel_player_select(int index, int mode);
int panel_player_update();
void panel_player_fade(int value);
