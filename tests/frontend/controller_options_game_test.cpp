// The controller options reached from the main menu of the running game: the
// keyboard in slot 0, a key captured for an input with the mouse, the map
// saved and read back after a restart of the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "frontend/button_config.h"
#include "frontend/controller_settings.h"
#include "frontend/device_slots.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/menu_screens.h"
#include "graphics/device/graphics_device.h"
#include "shell/console/pad_records.h"
#include "shell/game_main.h"
#include "support/png_out.h"
#include "support/shell_run.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0, kDikZ = 0x2C;

void key(kvtest::ShellRun& shell, int dik) {
  shell.press_key(dik, 1);
  shell.frames(12);
}

// Puts the pointer on the centre of the region with hit id `id` (moved on
// one frame) and, with `click`, clicks the left button on the next.
bool point_at(kvtest::ShellRun& shell, std::int32_t id, bool click) {
  const HitRegion* region = nullptr;
  for (int i = 0; i < g_hit_regions.count; ++i)
    if (g_hit_regions.regions[i].id == id) region = &g_hit_regions.regions[i];
  if (!region) return false;
  plat::MouseReading& m = shell.input.mouse;
  m.window_active = m.window_under_cursor = true;
  m.client_x = static_cast<int>((region->x + region->w / 2) * requested_backbuffer_width() / 512);
  m.client_y = static_cast<int>((region->y + region->h / 2) * requested_backbuffer_height() / 448);
  shell.frames(2);
  if (click) {
    m.left = true;
    shell.frames(1);
    m.left = false;
    shell.frames(2);
  }
  return true;
}

template <typename Done>
bool run_until(kvtest::ShellRun& shell, Done done, int limit = 900) {
  for (int i = 0; i < limit && !done(); ++i) shell.frames(1);
  return done();
}

// From the title to the main menu, then item 6, its sub-item 2: the device
// slots, taking input.
void to_device_slots(kvtest::ShellRun& shell) {
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_TRUE(run_until(shell, [] { return g_main_menu.step == 2; }, 3000));
  shell.frames(30);
  key(shell, kDikDown);
  key(shell, kDikEnter);
  ASSERT_EQ(g_front_end.main_menu_choice[1], 2);
  key(shell, kDikEnter);
  ASSERT_TRUE(run_until(shell, [] { return g_device_slots.step == 2; }));
}

using kvtest::caption_lit;
using kvtest::count_in;
using kvtest::gold;
using kvtest::red;
using kvtest::white;

// The next frame as the game presents it.
kvtest::Picture screen(kvtest::ShellRun& shell, const char* name) {
  kvtest::Picture frame = shell.presented_frame();
  if (const char* dir = std::getenv("KV_SCREENSHOTS"))
    testsupport::write_png(std::string(dir) + "/" + name, frame.pixels, frame.width, frame.height);
  return frame;
}

TEST(ControllerOptionsGame, TheKeyboardsButtonMapIsChangedWithTheMouseAndSurvivesARestart) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  std::filesystem::remove(settings_path());
  ASSERT_NO_FATAL_FAILURE(to_device_slots(shell));
  EXPECT_EQ(g_device_slots.current[0].id, kSysKeyboardGuid) << "slot 0 shows the keyboard";
  EXPECT_GT(g_hit_regions.count, 0) << "the slot rows came from the layout's points";

  // Decide on slot 0, unchanged: straight to its button configuration.
  key(shell, kDikEnter);
  ASSERT_TRUE(run_until(shell, [] { return g_button_config.step == 2; }));
  EXPECT_EQ(g_button_config.device, kSysKeyboardGuid);
  ASSERT_EQ(get_button_map_entry(kSysKeyboardGuid, 8), kDikZ);

  // Click the row of input bit 15, press Escape (never captured), then Z,
  // which input bit 8 held until now.
  ASSERT_TRUE(point_at(shell, kFirstRowHit + kBitHotspot[15], true));
  ASSERT_EQ(g_button_config.capture_mode, 1);
  shell.press_key(kDikEscape, 2);
  EXPECT_EQ(g_button_config.capture_mode, 1) << "Escape is not taken";
  shell.press_key(kDikZ, 2);
  EXPECT_EQ(g_button_config.capture_mode, 0);
  EXPECT_EQ(get_button_map_entry(kSysKeyboardGuid, 15), kDikZ);
  EXPECT_EQ(get_button_map_entry(kSysKeyboardGuid, 8), kNoButton) << "the key moved from bit 8";

  // OK: changed, so saved behind the saving window, then the controller
  // settings of slot 0; back there, and back out of the device slots.
  ASSERT_TRUE(point_at(shell, kConfirmHit, true));
  ASSERT_TRUE(run_until(shell, [] { return g_controller_settings.step == 2; }));
  EXPECT_TRUE(std::filesystem::exists(settings_path()));
  EXPECT_EQ(g_controller_settings.edit_pad, 0);
  key(shell, kDikEscape);
  ASSERT_TRUE(run_until(shell, [] { return g_device_slots.step == 2; }));
  key(shell, kDikEscape);
  ASSERT_TRUE(run_until(shell, [] { return g_front_end.menu_screen == 0; }));

  reset_settings_state();
  load_settings();
  ButtonMap stored;
  device_button_map(kSysKeyboardGuid, &stored);
  EXPECT_EQ(stored[15], kDikZ) << "read back after a restart of the settings";
  EXPECT_EQ(stored[8], kUnmapped);
}

// The pictures of the three screens, read back from the screen: each
// screen's panel, the device's name where the screen writes it, and the
// captions the layouts carry as text ids.
TEST(ControllerOptionsGame, TheThreeScreensDrawTheirPanelsTheKeyboardsNameAndTheirCaptions) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_NO_FATAL_FAILURE(to_device_slots(shell));
  shell.frames(10);

  // Device slots: eight rows from y -118, 26 apart; the device's name in
  // the middle, the slot's caption on the left, back and OK below.
  kvtest::Picture frame = screen(shell, "device_slots.png");
  EXPECT_GT(count_in(frame, 60, 102, 120, 24, gold), 1500) << "the OK button of the panel";
  EXPECT_GT(count_in(frame, -48, -118, 176, 24, caption_lit), 40) << "slot 0 names the keyboard";
  EXPECT_GT(count_in(frame, -192, -92, 120, 24, gold), 40) << "slot 1's caption";

  // Button configuration of the keyboard: its name over the panel, the
  // keys of the inputs in the rows, the captions of the inputs.
  key(shell, kDikEnter);
  ASSERT_TRUE(run_until(shell, [] { return g_button_config.step == 2; }));
  shell.frames(10);
  frame = screen(shell, "button_config.png");
  EXPECT_GT(count_in(frame, 96, 126, 120, 24, gold), 1500) << "the OK button of the panel";
  EXPECT_GT(count_in(frame, -224, -172, 448, 22, gold), 40) << "the keyboard's name";
  EXPECT_GT(count_in(frame, -94, -144, 84, 20, white), 20) << "the key of the first input";
  EXPECT_GT(count_in(frame, -222, -144, 126, 20, [](std::uint32_t p) { return red(p) > 120; }), 20)
      << "the first input's caption";

  // Controller settings of slot 0: the option rows' captions.
  ASSERT_TRUE(point_at(shell, kConfirmHit, true));
  ASSERT_TRUE(run_until(shell, [] { return g_controller_settings.step == 2; }));
  shell.frames(10);
  frame = screen(shell, "controller_settings.png");
  EXPECT_GT(count_in(frame, -212, -146, 200, 18, white), 40) << "option row 0's caption";
  EXPECT_GT(count_in(frame, 20, -40, 180, 20, white), 40) << "the defaults button's caption";

  // Back there: the device slots again, their cursor and help line in front
  // of the lowered cover.
  key(shell, kDikEscape);
  ASSERT_TRUE(run_until(shell, [] { return g_device_slots.step == 2; }));
  shell.frames(40);
  frame = screen(shell, "device_slots_again.png");
  EXPECT_GT(count_in(frame, -256, 158, 512, 28, caption_lit), 40) << "the help line";
  EXPECT_GT(count_in(frame, 60, 102, 120, 24, gold), 1500) << "the OK button of the panel";

  // The arrows of the cursor row: slot 0 can step to empty, an empty slot
  // with no free device has nothing to step to.
  EXPECT_TRUE(marker_visible(kRowLeftArrow) && marker_visible(kRowRightArrow));
  key(shell, kDikDown);
  EXPECT_EQ(g_device_slots.cursor, 1);
  EXPECT_FALSE(marker_visible(kRowLeftArrow) || marker_visible(kRowRightArrow));
}

}  // namespace
