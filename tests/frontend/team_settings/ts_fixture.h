// The shared set-up of the team settings tests: a match world with two
// full squads on their sheets, no controller rows, pads at rest, and a
// helper that presses pad words for one frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "frontend/side_select.h"
#include "frontend/team_settings/team_settings.h"
#include "match/core/controller_rows.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "modes/team_records.h"
#include "presentation/menu_list.h"
#include "presentation/pause/lineup_rules.h"
#include "shell/console/pad_library.h"

namespace tstest {

inline void clear_pads() {
  for (PadState& p : g_pad_library.states) p.pressed = p.repeat = p.held = 0, p.input_pressed = p.input_repeat = 0;
}

// Presses `word` on pad slot n for the next step (the directions repeat).
inline void press(int n, std::uint32_t word) {
  clear_pads();
  g_pad_library.states[n].pressed = word;
  g_pad_library.states[n].repeat = word & 0xf0;
  g_pad_library.states[n].held = word;
}

class TeamSettingsWorld : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    reset_line_up_changes();
    reset_team_settings();
    reset_team_settings_widgets();
    reset_side_input();
    reset_memory_slots();
    clear_pads();
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{}, r.controller_index = 255, r.team_index = 255;
    g_side_menu_pad[0] = g_side_menu_pad[1] = 255;
    g_menu_pad_slot = 255;
    g_match_settings.play_mode = 0;
    g_substitution_state.substitution_limit = 3;
    for (int side = 0; side < 2; ++side) {
      clear_substitution_requests(side);
      g_team_data.sheets[side].line_up = identity_line_up();
      for (int i = 0; i < kSquadSize; ++i) {
        SquadPlayer& p = g_team_data.squads[side][i];
        p.absent = p.missing = 0;
        p.on_sheet = 1;
        p.number = static_cast<std::uint8_t>(i);
        p.key = static_cast<std::uint16_t>(100 * (side + 1) + i);
        p.category = 0;
        p.yellow_count = p.red_count = 0;
        p.substituted = 0;
      }
      g_match_teams.ids[side] = static_cast<TeamId>(side == 0 ? 70 : 71);
      g_match_teams.side_record_flags[side] = 0;
    }
  }
  void TearDown() override {
    reset_team_settings();
    clear_pads();
  }
  // A controller row of a side.
  static void row(int j, int controller, int side, int slot = 0) {
    ControllerSlot& r = g_controller_slots.rows[j];
    r.controller_index = static_cast<std::uint8_t>(controller);
    r.team_index = static_cast<std::uint8_t>(side);
    r.disabled = 0;
    r.squad_slot = static_cast<std::uint8_t>(slot);
  }
};

// The screen opened before a match with pad 0 on the home side's row, run
// until its halves stand ready for input.
class OpenScreenWorld : public TeamSettingsWorld {
 public:
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    for (PadPort& p : g_pad_library.ports) p.connection = 0;
    g_pad_library.ports[0].connection = 6;
    row(0, 0, 0);
    g_side_menu_pad[0] = 0;
    team_settings_open(2, -1);
    for (int n = 0; g_team_settings.state < 3 && n < 700; ++n) step();
  }
  // One frame with pad 0 pressing the word (none: released), then `rest`
  // frames released.
  static int step(std::uint32_t word = 0, int rest = 0) {
    if (word) press(0, word);
    else clear_pads();
    const int r = team_settings_step();
    for (int i = 0; i < rest; ++i) clear_pads(), team_settings_step();
    return r;
  }
  static TeamSettingsSide& home() { return g_team_settings.sides[0]; }
};

}  // namespace tstest
