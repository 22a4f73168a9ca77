// The quit question in the running game: the main menu's last item opens a
// window that asks it and offers the two answers, read from the generated
// texts and drawn; backing out closes it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "shell/game_main.h"
#include "support/shell_run.h"
#include "ui2d/text_banks.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikUp = 0xC8;

// White text in the middle of the screen, where the window opens.
int centre_text_pixels(const std::vector<std::uint32_t>& frame) {
  return kvtest::count_in(frame, -160, -90, 320, 180, kvtest::white);
}

TEST(QuitQuestionGame, TheQuestionAndItsAnswersAreShown) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && g_main_menu.step != 2; ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2);
  shell.frames(20);

  // The texts the question asks for are in the banks the front end loaded.
  EXPECT_STREQ(get_text(0x3850017), "Quit the game?");
  EXPECT_STREQ(get_text(0x6C0006), "Yes");
  EXPECT_STREQ(get_text(0x6C0007), "No");

  // Up from item 0 is the last item; deciding it opens the question.
  shell.press_key(kDikUp, 1);
  shell.frames(20);
  ASSERT_EQ(g_front_end.main_menu_choice[0], 8);
  const int before = centre_text_pixels(kvtest::draw_2d_screen());
  shell.press_key(kDikEnter, 1);
  shell.frames(40);
  ASSERT_EQ(g_main_menu.step, 100);
  ASSERT_NE(g_quit_confirm.window, nullptr);
  const int open = centre_text_pixels(kvtest::draw_2d_screen());
  EXPECT_GT(open, before + 150) << "the question and its two answers drawn in the window";

  // Back keeps the game and the menu takes the pad again.
  shell.press_key(kDikEscape, 1);
  shell.frames(30);
  EXPECT_EQ(g_main_menu.step, 2);
  EXPECT_EQ(g_quit_confirm.window, nullptr);
  EXPECT_EQ(get_system_mode(0), kModeFrontEnd);
}

}  // namespace
