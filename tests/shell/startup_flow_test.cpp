#include <gtest/gtest.h>

#include <string>

#include "graphics/device/graphics_device.h"
#include "platform/system.h"
#include "platform/win.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "shell/task_list.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "support/test_install.h"
#include "ui2d/ui2d.h"

namespace {

// The main state machine from the first turn to the front end, on a hidden
// window, with a generated installation.
TEST(StartupFlow, FirstTurnInitialisesThenStartupModesRunToTheTitleAndAPressEntersTheFrontEnd) {
  const std::string install = kvtest::prepare_installation();
  plat::unregister_window_class(kWindowClassName);
  ASSERT_EQ(register_main_window_class(nullptr), 0);
  g_shell.main_window = create_main_window(plat::SW_HIDE, nullptr, kClientWidth, kClientHeight);
  ASSERT_NE(g_shell.main_window, nullptr);
  g_shell.main_state = 0;

  main_state_step();
  EXPECT_EQ(g_shell.main_state, 1);
  EXPECT_EQ(is_active(), 1);
  EXPECT_EQ(plat::current_directory() + "/", install);
  EXPECT_EQ(g_task_list.count, 45u);  // 31 + 13 placeholders + the 2D layer's task

  int frames = 0;
  while (get_system_mode(0) != kModeTitle && frames < 600) {
    main_state_step();
    ++frames;
  }
  ASSERT_EQ(get_system_mode(0), kModeTitle) << "after " << frames << " frames";
  // The start-up loads reached the 2D layer: the two kept fonts, the
  // interface sheet and the system texts.
  EXPECT_EQ(font_loaded(23), 1);
  EXPECT_EQ(font_loaded(25), 1);
  EXPECT_NE(select_texture(20000), nullptr);
  EXPECT_STREQ(get_text(0x10001), "Loading...");
  for (int i = 0; i < 10; ++i) main_state_step();
  EXPECT_EQ(get_system_mode(0), kModeTitle);
  // The start-up sequence has loaded the note-trigger file and installed the
  // sound banks.
  EXPECT_EQ(setup_file_load_state(), 0);
  EXPECT_TRUE(g_sound_banks.banks[0].installed);
  EXPECT_TRUE(g_sound_banks.banks[1].installed);

  // A button on pad 0 reaches the title through the latch.
  button_latch_add(static_cast<std::uint16_t>(PAD_START));
  for (int i = 0; i < 10 && get_system_mode(0) == kModeTitle; ++i) main_state_step();
  EXPECT_EQ(get_system_mode(0), kModeFrontEnd);

  shutdown_systems();
  plat::destroy_window(g_shell.main_window);
  plat::clear_message_queue();
  g_shell = ShellState{};
}

}  // namespace
