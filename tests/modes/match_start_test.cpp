// Match start (mode 5) on the generated data: kit clash, kit textures,
// emblems and the environment of the chosen stadium, weather and time.
#include "modes/match_start.h"

#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "modes/match_fixture.h"
#include "ui2d/textures_2d.h"

namespace {

using kvtest::MatchStartGame;

// Two generated clubs whose first kits clash: the away side must change.
bool find_clashing_clubs(TeamId* home, TeamId* away) {
  for (TeamId a = kFirstClub; a <= kLastClub; ++a)
    for (TeamId b = static_cast<TeamId>(a + 1); b <= kLastClub; ++b) {
      g_match_teams.ids[0] = a;
      g_match_teams.ids[1] = b;
      if (kit_clash_score(0, 0) < 10 && kit_clash_score(1, 0) >= 10) {
        *home = a;
        *away = b;
        return true;
      }
    }
  return false;
}

TEST_F(MatchStartGame, ClashingHomeKitsStartAMatchWithTheAwayKitOneEmblemEachAndTheChosenEnvironment) {
  ASSERT_GT(boot(), 0);
  TeamId home = 0, away = 0;
  ASSERT_TRUE(find_clashing_clubs(&home, &away));
  // Stadium 1 at night in the rain, a league match.
  choose_match(home, away, 1, 1, 1, 1);
  g_match_settings.start_sequence = 0;  // straight into the match, no presentation
  EXPECT_EQ(g_kit_choice.choice[0] & kOutfieldBits, 0);
  EXPECT_EQ(g_kit_choice.choice[1] & kOutfieldBits, 7);

  ASSERT_GT(run_match_start(), 0);
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
  // The away side's outfield picture is built from its second kit: its
  // tinted palette is the second kit's, and differs from the home side's.
  EXPECT_TRUE(side_kit_textures_built(home, 0));
  EXPECT_TRUE(side_kit_textures_built(away, 1));
  EXPECT_NE(find_texture(kSideKitTexture + 4 + 2), nullptr);

  // Each side's emblem once, in the cache and in the registry.
  EXPECT_EQ(emblem_cache_count(), 2);
  EXPECT_EQ(emblem_references(team_emblem_id(home), 0), 1);
  EXPECT_EQ(emblem_references(team_emblem_id(away), 0), 1);

  // The environment of stadium 1, night weather 1: base 0x1255e + 4 x 11.
  const FileId base = 0x1255e + 4 * 11;
  EXPECT_EQ(environment_base(1, 1, 1), base);
  EXPECT_EQ(g_environment_setup.stadium_kind, 1);
  EXPECT_EQ(g_environment_setup.night, 1);
  EXPECT_EQ(g_environment_setup.weather, 1);
  EXPECT_EQ(g_environment_loader.files[1], base + 8);
  EXPECT_EQ(g_environment_loader.files[2], base + 10);
  EXPECT_EQ(g_environment_loader.files[0], kEnvironmentFixedFile);
  for (int slot = 0; slot < 10; ++slot) EXPECT_NE(environment_block(slot, 0), nullptr) << slot;
  for (int b = 0; b < kSlotBlocks; ++b) EXPECT_NE(environment_block(1, b), nullptr) << b;
  EXPECT_EQ(g_match_setup.environment_loaded, 1);
  EXPECT_EQ(g_environment_loader.effects_enabled, 1);
  // The crowd flags are coloured from the flag-colour file.
  EXPECT_NE(find_texture(kCrowdFlagTexture), nullptr);
}

TEST_F(MatchStartGame, OptionFifteenChoosesThePresentationAndTheEnvironmentStaysForTheNextMatch) {
  ASSERT_GT(boot(), 0);
  choose_match(70, 80, 0, 0, 0, 0);
  g_match_settings.start_sequence = 1;
  ASSERT_GT(run_match_start(), 0);
  EXPECT_EQ(get_system_mode(0), kModeMatchSequence);
  EXPECT_EQ(emblem_cache_count(), 2);
  // The presentation plays its scenes and hands over to the match.
  int frames = 0;
  while (get_system_mode(0) == kModeMatchSequence && frames < 6000) {
    dispatch_system_mode();
    frame();
    ++frames;
  }
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
  EXPECT_EQ(g_sequence.step, 0);

  // The match ends: the kit textures and their emblems go.
  for (int side = 0; side < 2; ++side) free_side_kit_textures(side);
  EXPECT_EQ(emblem_cache_count(), 0);

  // A second match in the same stadium: no environment stage, mode 8.
  const FileId first_files = g_environment_loader.files[1];
  choose_match(90, 100, 0, 0, 0, 0);
  g_match_settings.start_sequence = 0;
  reset_environment_loader();
  ASSERT_GT(run_match_start(), 0);
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
  EXPECT_EQ(g_environment_loader.files[1], 0u);  // not loaded again
  EXPECT_NE(first_files, 0u);
  EXPECT_EQ(emblem_references(team_emblem_id(90), 0), 1);
  EXPECT_EQ(emblem_references(team_emblem_id(100), 0), 1);
  EXPECT_EQ(emblem_cache_count(), 2);
}

TEST(MatchSetupSteps, BackgroundLoaderNotInterleavedStopsAfterStageFive) {
  reset_match_start();
  g_match_setup.load_stage = 3;
  g_match_setup.environment_loaded = 1;
  EXPECT_EQ(match_background_load(0), 1);
  EXPECT_EQ(g_match_setup.load_stage, 6);
  EXPECT_EQ(g_match_setup.motion_banks, 1);
  EXPECT_EQ(g_match_setup.players_prepared, 0);
  // Interleaved, the stages after it run one a call; the binder ends the
  // loader after its 88 bindings.
  g_match_setup.idle_frames = 0;
  g_team_data.sheets[1].line_up[0] = 9;
  EXPECT_EQ(match_background_load(1), 0);  // motion bank 3
  EXPECT_EQ(match_background_load(1), 0);  // the players
  EXPECT_EQ(g_match_setup.players_prepared, 1);
  EXPECT_EQ(player_by_id(12).team, 1);
  EXPECT_EQ(player_by_id(12).squad_slot, 9);
  EXPECT_EQ(player_by_id(11).team, 0);
  EXPECT_EQ(match_background_load(1), 1);  // 88 bindings with an idle queue
  EXPECT_EQ(g_match_setup.bindings, 88);
  g_team_data = TeamData{};
  // Stage 1 goes straight to 3 when the environment is loaded.
  g_match_setup.load_stage = 1;
  EXPECT_EQ(match_background_load(0), 0);
  EXPECT_EQ(g_match_setup.load_stage, 3);
}

}  // namespace
