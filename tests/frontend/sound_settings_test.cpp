/*
 * Runs the sound settings screen frame by frame over a small stored record and checks when a
 * change takes effect: a moved volume reaches the sound configuration at once, while the option
 * bytes are written on accept. Input goes in through the menu pad words, and the fade is stepped
 * after each screen call. The tests then read the rows, the cursor, the option bytes and the
 * screen's result.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "frontend/sound_settings.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "shell/game_main.h"
#include "sound/sound_commands.h"
#include "ui2d/screen_cover.h"

namespace {

std::vector<std::pair<std::uint32_t, std::uint32_t>> g_commands;
// Passes the command on to the default hook after noting it, so recording does not change how it
// is handled.
void record_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::int32_t* handled) {
  g_commands.push_back({code, a});
  default_command_hook(code, a, b, c, handled);
}

class SoundSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    reset_system_values();
    reset_screen_cover();
    g_game_data = GameDataTable{};
    record_ = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
    game_data_block(record_, kDataSystemRecord);
    std::uint8_t* o = sound_options();
    ASSERT_NE(o, nullptr);
    // Byte 0 is the output mode of row 1, byte 1 belongs to row 2, byte 2 to row 4, byte 4 to row
    // 6 and byte 6 to row 3. Byte 5 is the commentary language, which this screen must leave
    // alone.
    const std::uint8_t stored[7] = {1, 2, 10, 9, 8, 3, 1};
    for (int i = 0; i < 7; ++i) o[i] = stored[i];
    reset_sound_settings();
    g_in_match = InMatchState{};
    g_side_menu_pad[0] = 0;
    g_menu_words = MenuPadWords{};
    g_sound_config.hook = record_command;
    g_commands.clear();
    set_system_mode(0, kModeFrontEnd);
  }
  void TearDown() override {
    reset_sound_settings();
    g_sound_config.hook = default_command_hook;
    set_system_mode(0, 0);
    g_game_data = GameDataTable{};
  }

  // One frame with controller `pad`'s words; the screen's result.
  static int frame(std::int32_t dir = 0, std::int32_t button = 0, int pad = 0) {
    g_menu_words = MenuPadWords{};
    g_menu_words.dir[pad] = dir;
    g_menu_words.button[pad] = button;
    const int r = sound_settings_screen();
    draw_screen_fade();
    return r;
  }
  static void open(int pad = 0) {
    for (int i = 0; i < 200 && g_sound_settings.step != 2; ++i) frame(0, 0, pad);
    ASSERT_EQ(g_sound_settings.step, 2);
  }
  // Runs until the screen has closed; its last result.
  static int run_to_close(int pad = 0) {
    // Step 0 means closed. A return of -1 means the screen was still running after 400 frames.
    for (int i = 0; i < 400; ++i) {
      const int r = frame(0, 0, pad);
      if (g_sound_settings.step == 0) return r;
    }
    return -1;
  }

  std::uint8_t* record_ = nullptr;
};

// The volume goes from 10 to 12 and the sound configuration follows each step. Backing out must
// put 10 back there, and the stored byte never leaves 10.
TEST_F(SoundSettingsTest, ARaisedVolumeIsHeardAtOnceAndTheOldOneAgainAfterBack) {
  open();
  EXPECT_EQ(g_sound_settings.rows[4].value, 10);
  for (int i = 0; i < 4; ++i) frame(kMenuDown);
  ASSERT_EQ(g_sound_settings.cursor, 4);
  frame(kMenuRight);
  EXPECT_EQ(g_sound_config.volume_c, 11);
  frame(kMenuRight);
  EXPECT_EQ(g_sound_config.volume_c, 12);
  frame(0, kMenuBack);
  EXPECT_EQ(g_sound_settings.cursor, 0) << "back off row 0 goes to row 0";
  frame(0, kMenuBack);
  run_to_close();
  EXPECT_EQ(g_sound_config.volume_c, 10);
  EXPECT_EQ(sound_options()[2], 10);
  EXPECT_EQ(g_front_end.screen_result, 1);
}

// Row 3 shows its stored values 1 and 2 swapped, and the same mapping serves both ways: stored 1
// appears as 2, and the row left on 1 is stored as 2.
TEST_F(SoundSettingsTest, AcceptStoresTheRowsWithRowThreeInItsDisplayOrderAndLeavesByteFive) {
  EXPECT_EQ(sound_row3_value(0), 0);
  EXPECT_EQ(sound_row3_value(1), 2);
  EXPECT_EQ(sound_row3_value(2), 1);
  open();
  EXPECT_EQ(g_sound_settings.rows[3].value, 2) << "stored 1 shows as the third value";
  frame(kMenuDown);
  frame(kMenuRight);  // output mode wraps 1 -> 0
  frame(kMenuDown);
  frame(kMenuRight);  // row 2: 2 -> 3
  frame(kMenuRight);  // at its maximum: stays
  EXPECT_EQ(g_sound_settings.rows[2].value, 3);
  frame(kMenuDown);
  frame(kMenuLeft);  // row 3: 2 -> 1, stored 2
  // Three downs lead from row 3 to row 6. That row starts at 8, so 20 presses also show that it
  // stops at 15.
  for (int i = 0; i < 3; ++i) frame(kMenuDown);
  for (int i = 0; i < 20; ++i) frame(kMenuRight);  // row 6 to 15
  frame(0, kMenuDecide);
  EXPECT_EQ(g_sound_settings.cursor, 0) << "decide off row 0 goes to row 0";
  frame(0, kMenuDecide);
  run_to_close();
  const std::uint8_t* o = sound_options();
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(o[1], 3);
  EXPECT_EQ(o[6], 2);
  EXPECT_EQ(o[4], 15);
  EXPECT_EQ(o[5], 3) << "the commentary language is not this screen's";
  EXPECT_EQ(g_front_end.screen_result, 2);
}

// Controller 3 paused the match, so the screen takes over the side's menu pad while open and gives
// back the earlier value, 1, on closing.
TEST_F(SoundSettingsTest, FromAPausedMatchThePausingControllerWorksItAndTheOutputRowIsSkipped) {
  set_system_mode(0, kModeInMatch);
  g_in_match.pause_state = 1;
  g_in_match.pause_pad = 3;
  g_side_menu_pad[0] = 1;
  open(3);
  EXPECT_EQ(g_side_menu_pad[0], 3);
  frame(kMenuDown, 0, 3);
  EXPECT_EQ(g_sound_settings.cursor, 2) << "row 1 is skipped";
  // Up skips row 1 as well and lands on row 0, where a single back closes the screen.
  frame(kMenuUp, 0, 3);
  frame(0, kMenuBack, 3);
  EXPECT_EQ(run_to_close(3), 1) << "outside the front end the screen returns 1";
  EXPECT_EQ(g_side_menu_pad[0], 1);
}

}  // namespace
