// The fixed-figure hand-off: when a controller is set to drive one chosen
// figure for the whole match (control option 0 on a side), the team
// settings screen runs so that the figures can be chosen, and the choices
// go back into the side-select records.
//
// figure_handoff_step:
//   0  find the fixed figures
//   1  load the screen's resources
//   2  module 5 resident
//   3  loads idle: open the screen (kind + 0x10, or + 0x30 from the groups)
//   4  run it to its end and commit it
//   5  module 3 resident again (outside the match start)
//   6  loads idle: the chosen figures into the records, the sides
//      committed; returns 1
#pragma once

#include <cstdint>

// Lifetime: the snapshot and flags per session; the step per hand-off.
struct FigureHandoff {
  std::uint8_t options[8] = {};
  std::int8_t positions[8] = {};
  std::uint8_t changed = 0;
  std::uint8_t present = 0;
  std::uint8_t step = 0;
  std::uint8_t from_groups = 0;  // set by the screen groups before they run it
  std::int32_t wait = 0;
};
extern FigureHandoff g_figure_handoff;
void reset_figure_handoff();

void snapshot_figure_modes();
void note_figure_mode_change();
int figure_mode_changed();
int fixed_figure_present();
void clear_fixed_figure_present();
void find_fixed_figures();
int figure_handoff_step();
// The set-up the screen groups run before the hand-off.
void team_settings_handoff_setup();
