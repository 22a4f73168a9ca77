#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/menu_screens.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/device/graphics_device.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_table.h"
#include "modes/title_screen.h"
#include "platform/input_scripted.h"
#include "platform/system.h"
#include "platform/win.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "shell/task_list.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "support/shell_run.h"
#include "ui2d/loading_screen.h"
#include "ui2d/ui2d.h"

namespace {

// The main state machine from the first turn to the front end, on a hidden
// window, with a generated installation.
std::vector<std::uint32_t> screen() { return kvtest::draw_2d_screen(); }

// Mostly green: the pitch of the title picture.
bool greenish(std::uint32_t p) {
  int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return g > 80 && g > r + 40 && g > b + 40;
}

TEST(StartupFlow, FirstTurnInitialisesThenStartupModesRunToTheTitleAndAPressEntersTheFrontEndThroughTheLoadingScreen) {
  kvtest::ShellRun shell;
  ASSERT_TRUE(shell.start());
  plat::ScriptedInput& input = shell.input;
  EXPECT_EQ(g_shell.main_state, 1);
  EXPECT_EQ(is_active(), 1);
  EXPECT_EQ(plat::current_directory() + "/", shell.install);
  EXPECT_EQ(g_task_list.count, 45u);  // 31 + 13 placeholders + the 2D layer's task

  // Each start-up picture group shows for 180 frames at 60 Hz.
  EXPECT_EQ(kvtest::startup_picture_frames(shell, 0), 180);
  EXPECT_EQ(kvtest::startup_picture_frames(shell, 1), 180);
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000)) << "after " << shell.frames_run << " frames";
  // The start-up loads reached the 2D layer: the two kept fonts, the
  // interface sheet and the system texts.
  EXPECT_EQ(font_loaded(23), 1);
  EXPECT_EQ(font_loaded(25), 1);
  EXPECT_NE(select_texture(20000), nullptr);
  EXPECT_STREQ(get_text(0x10001), "Loading...");
  // The first base motion bank is in the motion table, with its class hook.
  EXPECT_EQ(motion_bank_loaded(0), 1);
  EXPECT_NE(motion_record(kStandingMotion), nullptr);
  EXPECT_EQ(g_motion_banks.loaded_hook, &motion_bank_loaded_callback);

  // Presses while the title loads and fades in are not taken; they count
  // only once the caption blinks.
  const TitleRecord& title = g_title_screen.title;
  int presses = 0;
  for (; presses < 400 && !(g_title_screen.title_step == 3 && title.step == 2); ++presses)
    shell.press_key(0x1C, 1);
  EXPECT_GT(presses, 1);
  ASSERT_EQ(title.step, 2) << "the caption blinks";
  const int alpha = title.alpha;
  shell.frames(5);
  EXPECT_EQ(title.alpha, alpha + 20);
  EXPECT_EQ(title.pressed, 0);
  EXPECT_EQ(get_system_mode(0), kModeTitle);
  // The start-up sequence has loaded the note-trigger file and installed the
  // sound banks.
  EXPECT_EQ(setup_file_load_state(), 0);
  EXPECT_TRUE(g_sound_banks.banks[0].installed);
  EXPECT_TRUE(g_sound_banks.banks[1].installed);

  // The title shows its picture once its fade-in is over; a direction key
  // does not leave it.
  for (int i = 0; i < 120; ++i) main_state_step();
  std::vector<std::uint32_t> frame = screen();
  int green = 0;
  for (std::uint32_t p : frame) green += greenish(p);
  EXPECT_GT(green, static_cast<int>(frame.size() / 3)) << "the pitch of the title picture";
  input.set_key(0xC8, true);  // up arrow
  for (int i = 0; i < 30; ++i) main_state_step();
  input.set_key(0xC8, false);
  for (int i = 0; i < 5; ++i) main_state_step();
  EXPECT_EQ(get_system_mode(0), kModeTitle);

  // Enter on the keyboard (controller 0) leaves the title for the front end.
  input.set_key(0x1C, true);
  for (int i = 0; i < 5; ++i) main_state_step();
  input.set_key(0x1C, false);
  for (int i = 0; i < 600 && get_system_mode(0) == kModeTitle; ++i) main_state_step();
  EXPECT_EQ(get_system_mode(0), kModeFrontEnd);
  EXPECT_EQ(title_result(), 1);

  // The front end brings the loading screen up while its shared resources
  // load, and the main menu's entrance takes it down again.
  ASSERT_NE(loading_screen(), nullptr);
  for (int i = 0; i < 400 && loading_screen()->state != 4; ++i) main_state_step();
  ASSERT_EQ(loading_screen()->state, 4);
  for (int i = 0; i < 600 && g_main_menu.step != 2; ++i) main_state_step();
  EXPECT_EQ(g_main_menu.step, 2) << "the main menu takes input";
  EXPECT_EQ(loading_screen_state(), 1) << "the loading screen is gone";
  frame = screen();
  int green_now = 0;
  for (std::uint32_t p : frame) green_now += greenish(p);
  EXPECT_GT(green_now, static_cast<int>(frame.size() / 10)) << "the menu's pitch backdrop";

  shell.stop();
}

}  // namespace
