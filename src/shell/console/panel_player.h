// Panel player: shows at most one of the in-match overlay panels at a time
// outside their usual owner, through a fixed table of panel handlers.
#pragma once

inline constexpr int kPanelEntries = 13;

struct PanelHandlers {
  void (*open)(int argument) = nullptr;
  int (*update)() = nullptr;
  int (*close)() = nullptr;
  void (*set_fade)(int value) = nullptr;
  void (*spare)() = nullptr;
};

// Entries 0 and 12 are empty; 1..11 hold the overlay panels' handlers.
// Lifetime: fixed for the run (tests install their own handlers).
extern PanelHandlers g_panel_table[kPanelEntries];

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
