// The sound and display settings screens reached from the main menu of the
// running game.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "core/system_values.h"
#include "frontend/display_settings.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/menu_screens.h"
#include "frontend/sound_settings.h"
#include "modes/game_data.h"
#include "modes/system_data_file.h"
#include "shell/game_main.h"
#include "sound/sound_commands.h"
#include "support/shell_run.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0, kDikUp = 0xC8, kDikRight = 0xCD;

void to_main_menu(kvtest::ShellRun& shell) {
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2);
  shell.frames(30);
}

void key(kvtest::ShellRun& shell, int dik) {
  shell.press_key(dik, 1);
  shell.frames(12);
}

// From the main menu: item 6, its sub-list, sub-item 4, the sound settings,
// then down to the first volume row, one step up (down at the top).
void open_sound_settings_and_move_a_volume(kvtest::ShellRun& shell, int* stored) {
  key(shell, kDikDown);
  key(shell, kDikEnter);
  key(shell, kDikDown);
  ASSERT_EQ(g_front_end.main_menu_choice[1], 4);
  key(shell, kDikEnter);
  for (int i = 0; i < 600 && g_sound_settings.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.menu_screen, 13);
  ASSERT_EQ(g_sound_settings.step, 2);
  *stored = sound_options()[2];
  for (int i = 0; i < 4; ++i) key(shell, kDikDown);
  key(shell, *stored < 15 ? kDikRight : 0xCB);
}

TEST(OptionScreensGame, SoundAndDisplaySettingsOpenFromTheOptionsAndBackOrSaveAsTheyShould) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  EXPECT_EQ(get_system_value(kSystemTextLanguage), 0u) << "one language installed: the start-up took it";
  to_main_menu(shell);
  int stored = 0;
  ASSERT_NO_FATAL_FAILURE(open_sound_settings_and_move_a_volume(shell, &stored));
  EXPECT_NE(g_sound_config.volume_c, stored) << "heard at once";
  {
    // The music row under the cursor: its caption and its slider, filled in
    // gold up to the volume (a full bar is 140 wide).
    const kvtest::Picture picture = shell.presented_frame();
    EXPECT_GT(kvtest::count_in(picture, -180, 2, 200, 24, kvtest::caption_lit), 40) << "the music row's caption";
    const int volume = g_sound_settings.rows[4].value;
    const float filled = 140.0f * static_cast<float>(volume) / 15.0f;
    EXPECT_GT(kvtest::count_in(picture, 30, 10, filled, 6, kvtest::gold), static_cast<int>(filled)) << "the slider at " << volume;
    EXPECT_EQ(kvtest::count_in(picture, 30 + filled + 2, 10, 136 - filled, 6, kvtest::gold), 0) << "and no further";
  }
  key(shell, kDikEscape);
  key(shell, kDikEscape);
  for (int i = 0; i < 600 && g_front_end.menu_screen != 0; ++i) shell.frames(1);
  EXPECT_EQ(g_front_end.menu_screen, 0);
  EXPECT_EQ(g_sound_config.volume_c, stored) << "back put the old volume back";
  EXPECT_EQ(sound_options()[2], stored);

  // Back in the main menu: the same sub-list, sub-item 7, the display
  // settings; brightness up twice and accept saves the settings file.
  for (int i = 0; i < 600 && g_main_menu.step != 2; ++i) shell.frames(1);
  shell.frames(30);
  std::filesystem::remove(settings_path());
  if (g_main_menu.sub_list_open == 0) key(shell, kDikEnter);
  for (int i = 0; i < 4 && g_front_end.main_menu_choice[1] != 7; ++i) key(shell, kDikDown);
  ASSERT_EQ(g_front_end.main_menu_choice[1], 7);
  key(shell, kDikEnter);
  for (int i = 0; i < 600 && g_display_settings.step != 3; ++i) shell.frames(1);
  ASSERT_EQ(g_display_settings.step, 3);
  {
    // The first item (set 3) lies 4096 further back than the layout puts it.
    LayoutInstance* plain = create_layout_item(g_display_settings.layout, 3, 0, 0, 0, 0);
    ASSERT_NE(plain, nullptr);
    float at[4], laid[4];
    get_item_position(g_display_settings.items[0], at);
    get_item_position(plain, laid);
    free_layout_item(plain);
    EXPECT_FLOAT_EQ(at[2], laid[2] + 4096.0f);
  }
  const int brightness = get_brightness();
  key(shell, kDikUp);  // row 0 up to row 4, the brightness
  key(shell, brightness < 16 ? kDikRight : 0xCB);
  EXPECT_NE(get_brightness(), brightness);
  // The screen's picture: the brightness row's caption and value on the
  // panel, in the cursor's colour.
  const kvtest::Picture picture = shell.presented_frame();
  EXPECT_GT(kvtest::count_in(picture, -180, 30, 200, 26, kvtest::caption_lit), 40) << "the brightness row's caption";
  EXPECT_GT(kvtest::count_in(picture, 30, 30, 140, 26, kvtest::caption_lit), 20) << "its value";
  EXPECT_GT(kvtest::count_in(picture, -180, 0, 200, 26, kvtest::caption_lit), 40) << "the effects row's caption";
  EXPECT_GT(kvtest::count_in(picture, 170, 30, 24, 26, kvtest::gold), 10) << "the value's right arrow, over the panel";
  const int changed = get_brightness();
  key(shell, kDikEnter);  // to row 0
  key(shell, kDikEnter);  // accept
  for (int i = 0; i < 600 && g_front_end.menu_screen != 0; ++i) shell.frames(1);
  EXPECT_EQ(g_front_end.menu_screen, 0);
  ASSERT_TRUE(std::filesystem::exists(settings_path()));
  reset_settings_state();
  load_settings();
  EXPECT_EQ(get_brightness(), changed) << "read back after a restart of the settings";
}

TEST(OptionScreensGame, AnAcceptedVolumeIsWrittenAndReadBackAtTheNextStart) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  to_main_menu(shell);
  std::filesystem::remove(system_data_path());
  int stored = 0;
  ASSERT_NO_FATAL_FAILURE(open_sound_settings_and_move_a_volume(shell, &stored));
  const int changed = sound_options()[2] == stored ? g_sound_config.volume_c : sound_options()[2];
  key(shell, kDikEscape);  // to the accept row
  key(shell, kDikEnter);   // accept
  for (int i = 0; i < 600 && g_front_end.menu_screen != 0; ++i) shell.frames(1);
  ASSERT_EQ(g_front_end.menu_screen, 0);
  EXPECT_EQ(sound_options()[2], changed);
  ASSERT_TRUE(std::filesystem::exists(system_data_path())) << "written on the way back to the main menu";

  // The next start reads it over the defaults.
  reset_system_data_file();
  sound_options()[2] = static_cast<std::uint8_t>(stored);
  ASSERT_TRUE(load_system_data());
  EXPECT_EQ(sound_options()[2], changed);
  EXPECT_EQ(g_sound_config.volume_c, changed) << "and the sound system hears it";
}

}  // namespace
