// After a match the game goes back to its main menu, drawn on the front
// end's own background (the menu's pitch backdrop), not over the last
// picture of the stadium: the frame the device presents is read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "match/core/match_frame.h"
#include "modes/match_modes.h"
#include "shell/game_main.h"
#include "support/png_out.h"
#include "support/shell_run.h"

namespace {

using kvtest::blue;
using kvtest::green;
using kvtest::red;

// The menu backdrop's mown stripes, two dark greens.
bool backdrop_green(std::uint32_t p) {
  return green(p) >= 70 && green(p) <= 130 && green(p) > red(p) + 35 && green(p) > blue(p) + 30;
}

// The left column of the main menu: only the backdrop is drawn there.
constexpr float kColumn[4] = {-250.0f, -160.0f, 150.0f, 290.0f};

int backdrop_share_percent(const kvtest::Picture& p) {
  const int total = kvtest::count_in(p, kColumn[0], kColumn[1], kColumn[2], kColumn[3], [](std::uint32_t) { return true; });
  const int greens = kvtest::count_in(p, kColumn[0], kColumn[1], kColumn[2], kColumn[3], backdrop_green);
  return total > 0 ? greens * 100 / total : 0;
}

void save(const kvtest::Picture& p, const char* name) {
  if (const char* dir = std::getenv("KV_SCREENSHOTS")) testsupport::write_png(std::string(dir) + "/" + name, p.pixels, p.width, p.height);
}

TEST(AfterMatchMenuGame, TheMainMenuAfterAMatchStandsOnTheFrontEndsBackground) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 2400 && !(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff); ++i)
    shell.frames(1);
  ASSERT_EQ(get_game_state(0), kPhasePlay);
  shell.frames(120);
  const kvtest::Picture match = shell.presented_frame();
  ASSERT_FALSE(match.pixels.empty());
  save(match, "after_match_stadium.png");
  // The stadium's own picture is not the menu's backdrop.
  ASSERT_LT(backdrop_share_percent(match), 80);

  g_in_match.end_request = 1;
  for (int i = 0; i < 1500 && get_system_mode(0) != kModeFrontEnd; ++i) shell.frames(1);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  for (int i = 0; i < 3000 && !(g_front_end.menu_screen == 0 && g_main_menu.step == 2); ++i) shell.frames(1);
  ASSERT_EQ(g_main_menu.step, 2) << "the main menu takes input";
  shell.frames(30);
  const kvtest::Picture menu = shell.presented_frame();
  ASSERT_FALSE(menu.pixels.empty());
  save(menu, "after_match_menu.png");
  EXPECT_GE(backdrop_share_percent(menu), 90);
}

}  // namespace
