/*
 * Lets the players pick the figure that a controller in the fixed mode will drive, by way of the
 * team settings screen. Two parts share g_figure_handoff. The change tracker needs
 * snapshot_figure_modes to run before note_figure_mode_change, and figure_mode_changed then reads
 * and clears the result. The hand-off, figure_handoff_step, is a step machine to be called until
 * it returns 1. Both read g_side_select.records, where the chosen figures end up.
 */
#include "frontend/figure_handoff.h"

#include <cstdlib>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/team_settings/team_settings.h"
#include "match/core/controller_rows.h"
#include "match/core/team_data.h"
#include "modes/match_rosters.h"
#include "modes/team_tactics.h"
#include "sound/sound.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"

FigureHandoff g_figure_handoff;

namespace {

constexpr std::uint32_t kModeMatchStart = 5, kModeInMatch = 8;
constexpr int kFixedModule = 5, kOverlayModule = 3, kMenuModule = 4;
constexpr int kHandoffGuides = 27;
constexpr std::uint16_t kFromFrontEnd = 0x10, kFromGroups = 0x30;
constexpr std::uint32_t kPlayModeSplit = 5;
constexpr int kModeHostGallery = 14;
// A wait on the loads gives up after this many frames.
constexpr int kWaitBound = 600;

// A side position of 0 does not count, even with control option 0.
bool fixed_mode(const PadSideRecord& r) { return r.control_option == 0 && std::abs(r.side_position) == 1; }

// Counts just the calls that find the loads busy and lets the caller go on at the 600th. The count
// returns to 0 on success, so the waits in steps 3 and 6 each get the full bound.
bool loads_settled() {
  FigureHandoff& h = g_figure_handoff;
  if (loads_idle() || ++h.wait >= kWaitBound) {
    h.wait = 0;
    return true;
  }
  return false;
}

}  // namespace

void reset_figure_handoff() { g_figure_handoff = FigureHandoff{}; }

void snapshot_figure_modes() {
  for (int i = 0; i < kPadSideRecords; ++i) {
    g_figure_handoff.options[i] = g_side_select.records[i].control_option;
    g_figure_handoff.positions[i] = g_side_select.records[i].side_position;
  }
}

void note_figure_mode_change() {
  FigureHandoff& h = g_figure_handoff;
  if (h.changed) return;
  for (int i = 0; i < kPadSideRecords; ++i) {
    const PadSideRecord& r = g_side_select.records[i];
    // Only a record that is in the fixed mode now can raise the flag: moving from -1 to +1 with
    // option 0 does, leaving option 0 does not.
    if (fixed_mode(r) && (h.options[i] != 0 || h.positions[i] != r.side_position)) h.changed = 1;
  }
}

int figure_mode_changed() {
  FigureHandoff& h = g_figure_handoff;
  bool any = false;
  for (const PadSideRecord& r : g_side_select.records) any = any || fixed_mode(r);
  const int result = h.changed && any ? 1 : 0;
  // Cleared even when the result is 0, so a change whose record has since left the fixed mode is
  // forgotten.
  h.changed = 0;
  return result;
}

int fixed_figure_present() { return g_figure_handoff.present; }
void clear_fixed_figure_present() { g_figure_handoff.present = 0; }

void find_fixed_figures() {
  g_figure_handoff.present = 0;
  for (const PadSideRecord& r : g_side_select.records)
    if (fixed_mode(r)) g_figure_handoff.present = 1;
}

void team_settings_handoff_setup() {
  clear_pad_bindings();
  set_menu_header_text(0);
  set_screen_guides(kHandoffGuides);
  release_screen_frame();
  prepare_match_rosters();
  roll_player_conditions();
  set_side_match_setup(0, g_match_teams.ids[0]);
  set_side_match_setup(1, g_match_teams.ids[1]);
  set_queue_paused(1);
  SD_stop(kMenuMusic);
  g_front_end.team_settings_pending = 1;
}

int figure_handoff_step() {
  FigureHandoff& h = g_figure_handoff;
  const std::uint32_t top = top_level_mode();
  switch (h.step) {
    case 0:
      find_fixed_figures();
      h.step = 1;
      return 0;
    case 1:
      team_settings_load_resources(nullptr, 1);
      h.step = 2;
      return 0;
    case 2:
      // Marks the module resident and goes on: a missing module table must
      // not hold the hand-off here.
      set_module_resident(kFixedModule);
      h.step = 3;
      return 0;
    case 3: {
      if (!loads_settled()) return 0;
      int kind = top == kModeInMatch ? 0 : top == kModeHostGallery ? 3 : 2;
      // Play mode 5 overrides the kind chosen from the top-level mode. From the groups it gives 4
      // + 0x30 = 0x34; mode 8 from the front end otherwise gives 0 + 0x10 = 0x10.
      if (g_match_settings.play_mode == kPlayModeSplit) kind = 4;
      const std::uint32_t cover = screen_cover_texture();
      team_settings_open(static_cast<std::uint16_t>(kind + (h.from_groups ? kFromGroups : kFromFrontEnd)),
                         cover ? static_cast<std::int32_t>(cover) : -1);
      h.step = 4;
      return 0;
    }
    case 4:
      if (!team_settings_step()) return 0;
      team_settings_commit();
      if (top != kModeMatchStart) clear_module_slot(kMenuModule);
      h.step = 5;
      return 0;
    case 5:
      if (top != kModeMatchStart) set_module_resident(kOverlayModule);
      h.step = 6;
      return 0;
    default:
      if (!loads_settled()) return 0;
      h.present = 0;
      // Rows whose controller index is not below the record count are skipped, so they write no
      // choice.
      for (const ControllerSlot& row : g_controller_slots.rows)
        if (row.controller_index < kPadSideRecords) g_side_select.records[row.controller_index].figure_choice = row.squad_slot;
      commit_side_assignment();
      h.step = 0;
      return 1;
  }
}
