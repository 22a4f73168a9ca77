// The main menu's overlay in the running game: four badges join the menu
// once it has stood for five seconds (and their pictures have loaded), play
// their entrance again when a sub-list closes, and go with the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "graphics/device/graphics_device.h"
#include "shell/game_main.h"
#include "support/png_out.h"
#include "support/shell_run.h"
#include "ui2d/layouts.h"
#include "ui2d/textures_2d.h"
#include "writers/demo_front_end.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0;

// The gold rim pixels of badge i, where the generated layout puts it.
int badge_rim_pixels(const std::vector<std::uint32_t>& frame, int i) {
  const float y = writers::kMenuOverlayTop + writers::kMenuOverlayPitch * static_cast<float>(i);
  return kvtest::count_in(frame, writers::kMenuOverlayX, y, writers::kMenuOverlaySize, writers::kMenuOverlaySize,
                          kvtest::gold);
}

int badges_drawn(const std::vector<std::uint32_t>& frame) {
  int n = 0;
  for (int i = 0; i < kMainMenuOverlayItems; ++i) n += badge_rim_pixels(frame, i) > 20;
  return n;
}

TEST(MainMenuOverlayGame, FourBadgesJoinTheMenuAfterFiveSecondsAndGoWithIt) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  const MainMenuOverlay& o = g_main_menu_overlay;
  const int delay = frames_per_second() * 5;

  // Just under five seconds of the menu: nothing of the overlay yet.
  for (int i = 0; i < 3000 && !(g_main_menu.step == 2 && o.frames >= delay - 30); ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2);
  ASSERT_LE(o.frames, delay) << "the menu took more than five seconds to appear";
  EXPECT_EQ(o.items[0], nullptr);
  EXPECT_EQ(badges_drawn(kvtest::draw_2d_screen()), 0);

  // Past five seconds the four items exist, on sets 1 to 4, with their
  // pictures registered, and once their entrance has played all four show.
  shell.frames(40);
  for (int i = 0; i < kMainMenuOverlayItems; ++i) {
    ASSERT_NE(o.items[i], nullptr) << i;
    EXPECT_EQ(o.items[i]->set_index, 1 + i);
    EXPECT_NE(find_texture(writers::kMenuOverlayFirstTexture + static_cast<std::uint32_t>(i)), nullptr) << i;
  }
  shell.frames(40);
  const std::vector<std::uint32_t> shown = kvtest::draw_2d_screen();
  EXPECT_EQ(badges_drawn(shown), kMainMenuOverlayItems);
  if (const char* dir = std::getenv("KV_SCREENSHOTS"))
    testsupport::write_png(std::string(dir) + "/main_menu_overlay.png", shown, backbuffer_width(), backbuffer_height());
  // The menu's own items keep their places beside them.
  EXPECT_GT(kvtest::count_in(shown, -40, -150, 250, 26, kvtest::gold), 2000) << "item 0 holds the cursor";

  // A sub-list closing starts the badges' entrance again.
  shell.press_key(kDikDown, 1);
  shell.frames(10);
  shell.press_key(kDikEnter, 1);
  shell.frames(20);
  ASSERT_EQ(g_main_menu.sub_list_open, 1);
  shell.press_key(kDikEscape, 1);
  shell.frames(1);
  ASSERT_EQ(g_main_menu.sub_list_open, 0);
  EXPECT_LT(o.items[kMainMenuOverlayItems - 1]->key_index, 2) << "the last badge waits offscreen again";
  shell.frames(60);
  EXPECT_EQ(badges_drawn(kvtest::draw_2d_screen()), kMainMenuOverlayItems);

  // Leaving the menu (item 0's match) frees the overlay and its pictures.
  for (int i = 0; i < 2; ++i) {
    shell.press_key(kDikDown, 1);
    shell.frames(10);
  }
  ASSERT_EQ(g_front_end.main_menu_choice[0], 0);
  shell.press_key(kDikEnter, 1);
  shell.frames(20);
  shell.press_key(kDikEnter, 1);
  for (int i = 0; i < 600 && g_front_end.menu_screen == 0; ++i) shell.frames(1);
  ASSERT_NE(g_front_end.menu_screen, 0);
  for (int i = 0; i < kMainMenuOverlayItems; ++i) {
    EXPECT_EQ(o.items[i], nullptr) << i;
    EXPECT_EQ(find_texture(writers::kMenuOverlayFirstTexture + static_cast<std::uint32_t>(i)), nullptr) << i;
  }
  EXPECT_EQ(o.step, 0);
}

}  // namespace
