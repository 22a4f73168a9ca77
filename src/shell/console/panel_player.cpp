/*
 * Runs one overlay panel at a time through its table handlers, with g_panel_player.current naming
 * the open entry and 0 meaning none. Selecting opens or closes a panel, and the update closes it
 * once its handler returns 1.
 */
#include "shell/console/panel_player.h"

#include "modes/panel_substitution.h"

// The in-match interface fills entries 1..11 at start-up.
PanelTableEntry g_panel_table[kPanelEntries];
PanelPlayerState g_panel_player;

void panel_player_reset() { g_panel_player = PanelPlayerState{}; }

void panel_player_select(int index, int mode) {
  if (index < 0 || index >= kPanelEntries) return;
  if (index == 1 && panel1_substitution_test()) index = 12;
  PanelPlayerState& s = g_panel_player;
  if (mode == 1) {
    if (index == s.current) return;
    if (g_panel_table[s.current].close) g_panel_table[s.current].close();
    // While open runs, current is 0 and pending holds the new entry. The argument must be in the
    // state beforehand and serves one opening.
    s.current = 0;
    s.pending = index;
    if (g_panel_table[s.pending].open) g_panel_table[s.pending].open(s.argument);
    s.current = s.pending;
    s.pending = 0;
    s.argument = 0;
  } else if (mode == 0) {
    if (index != s.current) return;
    if (g_panel_table[s.current].close) g_panel_table[s.current].close();
    s.current = 0;
    s.argument = 0;
  }
}

int panel_player_update() {
  PanelPlayerState& s = g_panel_player;
  const PanelTableEntry& h = g_panel_table[s.current];
  if (!h.update) return 0;
  int r = h.update();
  if (r != 1) return r;
  // Close's result replaces the 1, so callers never see the handler's own finish code.
  int closed = h.close ? h.close() : 0;
  s.current = 0;
  return closed;
}

void panel_player_fade(int value) {
  const PanelTableEntry& h = g_panel_table[g_panel_player.current];
  if (h.set_fade) h.set_fade(value);
}
