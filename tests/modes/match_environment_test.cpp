// The match environment set-up, its file tables and the file loader.
#include "modes/match_environment.h"

#include <gtest/gtest.h>

#include "modes/match_fixture.h"
#include "core/memory_area.h"
#include "modes/team_kit_textures.h"
#include "ui2d/texture_utils.h"
#include "writers/demo_manifest.h"
#include "ui2d/textures_2d.h"
#include "graphics/renderer/texture_registry.h"
#include "presentation/stadium_slots.h"
#include "presentation/stadium_textures.h"

namespace {

using kvtest::MatchStartGame;

TEST(EnvironmentFiles, BasesByStadiumWeatherAndNight) {
  struct Case {
    int stadium, night, weather;
    FileId base;
  };
  const Case cases[] = {
      {0, 0, 0, 0x12522},  {0, 0, 2, 0x12536},  {0, 1, 0, 0x12540},  {0, 1, 2, 0x12554},
      {1, 0, 0, 0x1255e},  {1, 0, 1, 0x12569},  {1, 1, 0, 0x1257f},  {1, 1, 2, 0x12595},
      {28, 0, 0, 0x12354}, {28, 1, 2, 0x1238b}, {34, 0, 0, 0x124e0}, {34, 1, 2, 0x12517},
      {200, 1, 1, 0x1254a},  // a stadium kind outside the table reads kind 0's row
  };
  for (const Case& c : cases)
    EXPECT_EQ(environment_base(c.stadium, c.night, c.weather), c.base)
        << c.stadium << " " << c.night << " " << c.weather;
}

TEST(EnvironmentFiles, EveryFileTheTablesNameIsInTheDataManifest) {
  auto in_manifest = [](FileId id) { return writers::find_demo_file(id) != nullptr; };
  for (int kind = 0; kind < kStadiumKinds; ++kind)
    for (int night = 0; night < 2; ++night)
      for (int weather = 0; weather < 3; ++weather) {
        const FileId base = environment_base(kind, night, weather);
        for (FileId f = base; f <= base + 10; ++f) EXPECT_TRUE(in_manifest(f)) << std::hex << f;
      }
  for (int c = 0; c < 14; ++c) EXPECT_TRUE(in_manifest(crowd_class_file(c))) << c;
  EXPECT_TRUE(in_manifest(calm_wind_file(0)));
  EXPECT_TRUE(in_manifest(calm_wind_file(1)));
  EXPECT_TRUE(in_manifest(kEnvironmentFixedFile));
  EXPECT_TRUE(in_manifest(kFlagColourFile));
  for (std::uint32_t list = 0; list < 4; ++list)
    for (std::uint32_t file = 0; file < 6; ++file)
      EXPECT_TRUE(in_manifest(crowd_sound_file(list << 24 | file << 16))) << list << " " << file;
  for (int team = 0; team < kTexturePackTeams; ++team) EXPECT_TRUE(in_manifest(kTeamTexturePackBase + team)) << team;
}

TEST(EnvironmentFiles, SlotFilesOfASetUp) {
  reset_match_environment_setup();
  MatchEnvironmentSetup& e = g_environment_setup;
  e.stadium_kind = 1;
  e.night = 1;
  e.weather = 1;
  e.crowd_class = 7;
  e.crowd_levels[0] = 2;
  e.crowd_levels[1] = 9;  // out of range: level 3
  e.calm_wind = 1;
  e.crowd_sound_refs[0] = 0x2010005;   // list 2, file 1
  e.crowd_sound_refs[1] = 0x1070000;   // list 1 has five files: file 0
  e.crowd_sound_refs[2] = 0x7000002;   // no list 7: list 3
  FileId files[kEnvironmentSlots];
  environment_slot_files(files);
  const FileId base = 0x1258a;
  const FileId want[kEnvironmentSlots] = {0x12353, base + 8, base + 10, 0x12351, base + 4 + 2, base + 3,
                                          0x12344, 0x12c5c, 0x12c56, 0x12c61, base + 9};
  for (int s = 0; s < kEnvironmentSlots; ++s) EXPECT_EQ(files[s], want[s]) << s;
  EXPECT_EQ(crowd_class_file(0), 0x12348u);
  EXPECT_EQ(crowd_class_file(13), 0x1234du);
  EXPECT_EQ(calm_wind_file(0), 0x12343u);
}

TEST(EnvironmentSetUp, CrowdClassesAndFlagChoices) {
  struct ClassCase {
    int stadium, crowd_class;
  };
  for (const ClassCase c : {ClassCase{1, 5}, {3, 7}, {12, 6}, {13, 7}, {14, 8}, {15, 7}, {0, 10}, {20, 10}})
    EXPECT_EQ(crowd_class_of_stadium(c.stadium), c.crowd_class) << c.stadium;

  reset_match_environment_setup();
  struct FlagCase {
    int colour_byte;
    int first_picture;
    int colours[3];
  };
  const FlagCase flags[] = {
      {0x3a, 3, {10, 3, 0}},   // two colours: pictures 3..5
      {0x55, 0, {5, 7, 5}},    // equal nibbles: the preset row
      {0xd5, 0, {5, 7, 5}},    // high nibble = low + 8
      {0x04, 3, {4, 0, 0}},
      {0x0f, 3, {15, 0, 0}},
  };
  for (const FlagCase& f : flags) {
    int picture = -1, colours[3] = {};
    crowd_flag_choice(0, f.colour_byte, &picture, colours);
    EXPECT_EQ(picture, f.first_picture) << std::hex << f.colour_byte;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colours[i], f.colours[i]) << std::hex << f.colour_byte << " " << i;
  }
  // The picture turns with stadium kind, weather, side and night.
  g_environment_setup.stadium_kind = 1;
  g_environment_setup.night = 1;
  int picture = 0, colours[3];
  crowd_flag_choice(1, 0x3a, &picture, colours);
  EXPECT_EQ(picture, 3 + (1 + 0 + 1 + 1) % 3);
}

TEST_F(MatchStartGame, StandardSetUpByPlayMode) {
  ASSERT_GT(boot(), 0);
  g_match_teams.ids[0] = 53;
  g_match_teams.ids[1] = 70;
  g_match_settings.play_mode = 5;
  g_match_settings.stadium = 0;
  g_match_settings.weather = 3;  // random: the default is kept
  g_match_settings.crowd_levels[0] = 2;
  prepare_match_environment(2);
  const MatchEnvironmentSetup& e = g_environment_setup;
  EXPECT_EQ(e.weather, 2);
  EXPECT_EQ(e.crowd_class, 3);  // class 10 in play mode 5
  EXPECT_EQ(e.big_crowd, 0);
  EXPECT_EQ(e.crowd_levels[0], 0);  // stadium kind 0 has no crowd levels
  EXPECT_EQ(e.level_steps[0], 6);
  EXPECT_TRUE(e.home_chant == 1 || e.home_chant == 2);
  EXPECT_EQ(e.chant_flag, 0);
  EXPECT_EQ(home_crowd_has_chant(), 1);
  EXPECT_EQ(e.crowd_colours[1], team_crowd_colours(70, 0));
  EXPECT_EQ(e.crowd_sound_refs[1], team_crowd_sound_ref(70));

  g_match_teams.ids[0] = 60;
  g_match_settings.play_mode = 0;
  g_match_settings.stadium = 14;
  g_match_settings.weather = 1;
  g_match_settings.time_of_day = 1;
  prepare_match_environment(0);
  EXPECT_EQ(e.stadium_kind, 14);
  EXPECT_EQ(e.crowd_class, 8);
  EXPECT_EQ(e.big_crowd, 0);
  EXPECT_EQ(e.night, 1);
  EXPECT_EQ(e.crowd_levels[0], 2);
  EXPECT_EQ(e.level_steps[0], 2);
  EXPECT_EQ(e.home_chant, 0);
  // Other play modes leave the set-up as it is.
  g_match_settings.play_mode = 3;
  g_match_settings.stadium = 1;
  prepare_match_environment(0);
  EXPECT_EQ(e.stadium_kind, 14);
}

TEST_F(MatchStartGame, StepwiseLoadIssuesItsGroupsAndUnpacksTheSlots) {
  ASSERT_GT(boot(), 0);
  g_match_teams.ids[0] = 64;
  g_match_teams.ids[1] = 65;
  g_match_settings.stadium = 28;
  prepare_match_environment(0);
  reset_environment_loader();
  int calls = 1;
  while (!load_environment_stepwise()) {
    ++calls;
    // After each group only the slots of the groups so far are asked for.
    if (calls == 3) {
      EXPECT_NE(g_environment_loader.files[0], 0u);
      EXPECT_EQ(g_environment_loader.files[1], 0u);
    }
    ASSERT_LT(calls, 20);
  }
  EXPECT_EQ(calls, 9);
  for (int i = 0; i < 400 && !loads_idle(); ++i) frame();
  // Stepwise: the raw files are kept until unpacked.
  EXPECT_NE(g_environment_loader.raw[1], nullptr);
  EXPECT_EQ(environment_block(1, 0), nullptr);
  unpack_environment_files();
  EXPECT_EQ(g_environment_loader.raw[1], nullptr);
  for (int b = 0; b < kSlotBlocks; ++b) EXPECT_NE(environment_block(1, b), nullptr);
  EXPECT_NE(environment_block(2, 1), nullptr);
  EXPECT_EQ(environment_block(0, 1), nullptr);
  release_environment();
  EXPECT_EQ(environment_block(1, 0), nullptr);
  EXPECT_EQ(find_texture(kCrowdFlagTexture), nullptr);
}

// The match loading sets the stadium up with its stand models and side
// pictures, and adds the second screen's models with the big screen's
// match-day picture; releasing the environment takes all of it down before
// the blocks that hold it go.
TEST_F(MatchStartGame, TheStadiumComesUpWithItsScreensAndGoesWithTheBlocks) {
  ASSERT_GT(boot(), 0);
  g_match_teams.ids[0] = 64;
  g_match_teams.ids[1] = 65;
  prepare_match_environment(0);
  load_environment_all();
  for (int i = 0; i < 400 && !loads_idle(); ++i) frame();
  setup_stadium_effects();
  for (int slot : {3, 7, 14, 18, 21}) EXPECT_TRUE(stadium_slot_drawable(slot)) << "slot " << slot;
  const auto* crowd_block = static_cast<const std::uint8_t*>(environment_block(1, 6));
  const auto* screen = reinterpret_cast<const std::uint8_t*>(TexGet(kTexScreen));
  ASSERT_NE(crowd_block, nullptr);
  EXPECT_TRUE(screen >= crowd_block && screen < crowd_block + environment_block_size(1, 6))
      << "the match-day picture of the crowd and screen lists";
  EXPECT_NE(TexGet(10200), nullptr);
  release_environment();
  EXPECT_EQ(TexGet(kTexScreen), nullptr);
  EXPECT_EQ(TexGet(10200), nullptr);
  EXPECT_EQ(stadium_slot(0), nullptr);
}

TEST_F(MatchStartGame, CrowdFlagsTakeTheFlagColours) {
  ASSERT_GT(boot(), 0);
  g_match_teams.ids[0] = 64;
  g_match_teams.ids[1] = 65;
  prepare_match_environment(0);
  g_environment_setup.crowd_colours[0] = 0x21;  // colours 1 and 2 of the flag-colour file
  load_environment_all();
  for (int i = 0; i < 400 && !loads_idle(); ++i) frame();
  RegisteredTexture* flag = find_texture(kCrowdFlagTexture);
  ASSERT_NE(flag, nullptr);
  std::uint8_t palette[1024];
  ASSERT_NE(read_texture_palette(flag, palette), nullptr);
  // Two colours (c = 1, g = 2): entries 0, 1, 2 take the flag-colour
  // palette's colours 1 (red), 2 (blue) and 0 (white).
  EXPECT_EQ(palette[0], 200);
  EXPECT_EQ(palette[2], 30);
  EXPECT_EQ(palette[4 + 2], 180);
  EXPECT_EQ(palette[8 + 0], 240);
  EXPECT_EQ(palette[3 * 4 + 3], 0);
  // Loaded all at once: every slot is unpacked on arrival.
  EXPECT_NE(environment_block(1, 4), nullptr);
  EXPECT_EQ(g_environment_loader.raw[1], nullptr);
}

using EnvironmentDeath = MatchStartGame;

TEST_F(EnvironmentDeath, AFileThatCannotBeLoadedEndsWithTheLoadPathsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LoadCompletionRecord failed;
  failed.words[0] = 1;
  failed.words[kCompletionFileIdWord] = 0x12363;
  // The fatal path ends the process with exit code 0, as the game does.
  EXPECT_EXIT(environment_file_loaded(&failed), ::testing::ExitedWithCode(0), "0_text.afs");
}

}  // namespace
