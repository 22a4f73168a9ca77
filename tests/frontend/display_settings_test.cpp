/*
 * Drives the display settings screen one frame at a time through pad 0's words and checks the
 * values, the settings applied and the settings file. The screen's step shows its progress: 3
 * takes input, 50 shows the saving message, 100 leaves without saving and 0 is closed. A test
 * opens the screen, sends presses, then runs it until it closes, since the result is set some
 * frames before that.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_home.h"
#include "core/fade.h"
#include "core/memory_area.h"
#include "core/settings.h"
#include "core/system_values.h"
#include "frontend/display_settings.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "sound/sound_commands.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint32_t> g_sounds;
// Passes the command on to the default hook, so recording leaves the sound handling as it was.
void record_sound(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::int32_t* handled) {
  g_sounds.push_back(code);
  default_command_hook(code, a, b, c, handled);
}

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kvtest::make_temp_home("kv_display");
    init_memory_areas();
    switch_current_area(2);
    reset_settings_state();
    reset_system_values();
    // A fixed list makes indices 0, 1 and 2 the 640, 800 and 1024 wide modes, whatever display the
    // test runs on.
    build_display_mode_list_from({{640, 480}, {800, 600}, {1024, 768}},
                                 {{640, 480, true}, {800, 600, true}, {1024, 768, true}});
    reset_display_settings();
    reset_screen_cover();
    g_menu_words = MenuPadWords{};
    g_sound_config.hook = record_sound;
    g_sounds.clear();
  }
  void TearDown() override {
    reset_display_settings();
    // The hook is global and would otherwise go on recording after this fixture's tests.
    g_sound_config.hook = default_command_hook;
    fs::remove_all(root_);
  }

  // One frame of the screen with pad 0's direction and button words.
  static void frame(std::int32_t dir = 0, std::int32_t button = 0) {
    // Clearing the words first makes a press last one frame, and two calls in a row with the same
    // direction move two steps.
    g_menu_words = MenuPadWords{};
    g_menu_words.dir[0] = dir;
    g_menu_words.button[0] = button;
    display_settings_screen();
    draw_screen_fade();
  }
  // Opens the screen and runs it until it takes input.
  static void open() {
    for (int i = 0; i < 200 && g_display_settings.step != 3; ++i) frame();
    // A failure here ends only open(), so the calling test still runs on.
    ASSERT_EQ(g_display_settings.step, 3);
  }
  // Runs the screen until it has closed; the frames it took.
  static int run_to_close() {
    // Counts from 1 so that the closing frame is included. A screen still open after 399 frames
    // gives -1, which the callers' checks against 0 catch.
    for (int i = 1; i < 400; ++i) {
      frame();
      if (g_display_settings.step == 0) return i;
    }
    return -1;
  }
  static bool settings_file_exists() { return fs::exists(settings_path()); }
  static int value_sounds() {
    int n = 0;
    for (std::uint32_t s : g_sounds) n += s == kSoundMenuValue;
    return n;
  }

  fs::path root_;
};

TEST_F(DisplaySettingsTest, ReadingFindsTheModeIndexAndAnUnlistedSizeLeavesItAtZero) {
  DisplaySettingsWork work;
  read_display_settings(&work);
  EXPECT_EQ(work.values.width, 800u);
  EXPECT_EQ(work.mode_count, 3u);
  EXPECT_EQ(work.mode_index, 1u);
  // Preset because the search writes no index for a size that is not listed, here 1280 x 1024.
  work.mode_index = 0;
  find_display_mode_index(1280, &work, 1024);
  EXPECT_EQ(work.mode_index, 0u);
  read_display_settings(nullptr);  // nothing happens
}

TEST_F(DisplaySettingsTest, RowsStepWithinTheirBoundsAndDecideOffRowZeroOnlyMovesTheCursor) {
  open();
  frame(kMenuDown);
  frame(kMenuDown);
  EXPECT_EQ(g_display_settings.cursor_row, 2);
  frame(kMenuRight);
  EXPECT_EQ(g_display_settings.values.width, 1024u);
  // Drops the sound of the step that did move, so only the refused one is counted.
  g_sounds.clear();
  frame(kMenuRight);  // the last mode: nothing moves, no value sound
  EXPECT_EQ(g_display_settings.values.width, 1024u);
  EXPECT_EQ(g_display_settings.mode_index, 2u);
  EXPECT_EQ(value_sounds(), 0);
  frame(kMenuDown);
  // More presses than the row has levels, so the value must stop at 2 and not wrap.
  for (int i = 0; i < 4; ++i) frame(kMenuRight);
  EXPECT_EQ(g_display_settings.values.effect_level, 2u);
  frame(kMenuUp);
  frame(kMenuUp);
  frame(kMenuUp);
  frame(kMenuUp);  // from row 0 the cursor wraps to row 4
  EXPECT_EQ(g_display_settings.cursor_row, 4);
  frame(0, kMenuDecide);
  EXPECT_EQ(g_display_settings.cursor_row, 0);
  EXPECT_EQ(g_display_settings.step, 3) << "decide off row 0 stays on the screen";
}

TEST_F(DisplaySettingsTest, BackRestoresTheEntryBrightnessAndWritesNothing) {
  open();
  frame(kMenuUp);  // from row 0 up to row 4
  EXPECT_EQ(g_display_settings.cursor_row, 4);
  frame(kMenuRight);
  // Two steps up from the opening brightness of 8.
  frame(kMenuRight);
  EXPECT_EQ(get_brightness(), 10) << "brightness is applied at once";
  frame(0, kMenuBack);
  EXPECT_EQ(get_brightness(), 8);
  EXPECT_EQ(g_front_end.screen_result, 1);
  EXPECT_GT(run_to_close(), 0);
  EXPECT_FALSE(settings_file_exists());
}

TEST_F(DisplaySettingsTest, AcceptingWithoutChangesWritesNothing) {
  open();
  frame(0, kMenuDecide);
  EXPECT_EQ(g_front_end.screen_result, 2);
  EXPECT_EQ(g_display_settings.step, 100);
  EXPECT_GT(run_to_close(), 0);
  EXPECT_FALSE(settings_file_exists());
}

TEST_F(DisplaySettingsTest, AcceptedChangesAreAppliedSavedOnceAndReadBackAfterARestart) {
  open();
  frame(kMenuDown);
  frame(kMenuDown);
  frame(kMenuLeft);  // 640 x 480
  frame(kMenuDown);
  frame(kMenuRight);  // level 2
  // The cursor is on row 3, so the first decide only returns it to row 0 and the second one
  // accepts.
  frame(0, kMenuDecide);
  frame(0, kMenuDecide);
  EXPECT_EQ(g_front_end.screen_result, 2);
  EXPECT_EQ(g_display_settings.step, 50);
  // The settings are already in force on the accepting frame, while the file is written one frame
  // later.
  EXPECT_EQ(settings_resolution(), (std::pair<float, float>{640.0f, 480.0f}));
  EXPECT_EQ(get_effect_quality(), 2);
  frame();
  ASSERT_TRUE(settings_file_exists()) << "written on the saving message's first frame";
  // Kept to show after closing that the remaining frames of the message did not write the file
  // again.
  const auto written = fs::last_write_time(settings_path());
  EXPECT_GT(run_to_close(), 30) << "the saving message stays 30 frames";
  EXPECT_EQ(fs::last_write_time(settings_path()), written);

  // Stands in for the restart: the level falls back to 1, so the 2 read afterwards can only come
  // from the file.
  reset_settings_state();
  EXPECT_EQ(get_effect_quality(), 1);
  load_settings();
  EXPECT_EQ(settings_resolution(), (std::pair<float, float>{640.0f, 480.0f}));
  EXPECT_EQ(get_effect_quality(), 2);
}

TEST_F(DisplaySettingsTest, DefaultsThenAcceptAppliesTheDefaultModeAndSaves) {
  PcSettings s;
  get_settings(&s);
  // Mode and level both start away from their defaults, so restoring the defaults is a real change
  // and accepting it leads to the saving step 50.
  s.screen_width = 1024;
  s.screen_height = 768;
  s.effect_quality = 0;
  set_settings(s);
  open();
  EXPECT_EQ(g_display_settings.mode_index, 2u);
  frame(0, kMenuEdit);
  EXPECT_EQ(g_display_settings.values, DisplayValues{});
  // The index has to follow the restored size, from 2 for 1024 x 768 to 1 for 800 x 600.
  EXPECT_EQ(g_display_settings.mode_index, 1u);
  frame(0, kMenuDecide);
  EXPECT_EQ(g_display_settings.step, 50);
  EXPECT_EQ(settings_resolution(), (std::pair<float, float>{800.0f, 600.0f}));
  EXPECT_EQ(get_effect_quality(), 1);
  EXPECT_GT(run_to_close(), 0);
  EXPECT_TRUE(settings_file_exists());
}

}  // namespace
