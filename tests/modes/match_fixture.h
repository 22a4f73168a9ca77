// The booted game with what a match start needs beside it: the texture
// registry, the flag catalogues of the 2D layer and clean match-start,
// environment, kit and emblem records.
#pragma once

#include "frontend/side_select.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/controller_rows.h"
#include "modes/boot_fixture.h"
#include "modes/emblems.h"
#include "modes/kit_clash.h"
#include "modes/match_environment.h"
#include "modes/match_sequence.h"
#include "modes/match_start.h"
#include "match/core/team_data.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"
#include "shell/game_main.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/ui2d_tables.h"

namespace kvtest {

class MatchStartGame : public BootedGame {
 protected:
  void SetUp() override {
    BootedGame::SetUp();
    TexInit();
    init_fonts(kFontCount, kFontDefs);
    init_image_catalogs(3, kCatalogDefs);
    const int rows[3] = {109, 173, 12};  // the flag catalogues' groups
    set_catalog_rows(rows);
    init_emblems();
    reset_team_kits();
    reset_kit_choice();
    reset_match_start();
    reset_match_environment_setup();
    reset_match_teams();
    g_match_settings = MatchSettings{};
    clear_system_modes();
  }

  void TearDown() override {
    for (int side = 0; side < 2; ++side) free_side_kit_textures(side);
    release_environment();
    init_emblems();
    free_image_catalogs();
    free_fonts();
    TexTerm();
  }

  // The front end's part: the two teams, the play mode and the conditions,
  // the teams applied and their kits prepared.
  void choose_match(TeamId home, TeamId away, int play_mode, int stadium, int weather, int night) {
    g_match_settings.team_ids[0] = home;
    g_match_settings.team_ids[1] = away;
    g_match_settings.play_mode = static_cast<std::uint32_t>(play_mode);
    g_match_settings.stadium = static_cast<std::uint8_t>(stadium);
    g_match_settings.weather = static_cast<std::uint8_t>(weather);
    g_match_settings.time_of_day = static_cast<std::uint8_t>(night);
    apply_match_teams();
    // Two computer sides: the team settings screen before the match has
    // nobody to wait for.
    for (ControllerSlot& row : g_controller_slots.rows) row.controller_index = 255;
    g_side_menu_pad[0] = g_side_menu_pad[1] = 255;
  }

  // Runs mode 5 from its start until the top-level mode changes; the frames
  // it took, or -1 after `limit`.
  int run_match_start(int limit = 3000) {
    set_system_mode(0, kModeMatchStart);
    for (int frames = 1; frames <= limit; ++frames) {
      dispatch_system_mode();
      if (get_system_mode(0) != kModeMatchStart) return frames;
      frame();
    }
    return -1;
  }
};

}  // namespace kvtest
