// A penalty shoot-out played through the shell with the keyboard: before the
// first kick the kicking-order panel opens on the screen, the keyboard's
// side swaps its first two kickers and confirms, the side without a
// controller is ready at once, and the shoot-out starts with the order the
// person chose.
#include <gtest/gtest.h>

#include <functional>

#include "core/fade.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "platform/dik_codes.h"
#include "presentation/pause/shootout_order.h"
#include "support/shell_run.h"

namespace {

// The in-match frame does not step the screen fade: the test draws it after
// each frame, as the pause's whole-game test does.
void play(kvtest::ShellRun& shell, int n) {
  for (int i = 0; i < n; ++i) {
    shell.frames(1);
    draw_screen_fade();
  }
}

bool play_until(kvtest::ShellRun& shell, int limit, const std::function<bool()>& done) {
  for (int i = 0; i < limit && !done(); ++i) play(shell, 1);
  return done();
}

void key(kvtest::ShellRun& shell, int dik) {
  shell.input.set_key(dik, true);
  play(shell, 2);
  shell.input.set_key(dik, false);
  play(shell, 2);
}

// A key pressed until the panel's side reaches `state` (a loaded machine's
// catch-up steps can swallow a press).
bool key_until(kvtest::ShellRun& shell, int dik, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 5 && !done(); ++attempt) key(shell, dik);
  return done();
}

TEST(ShootoutOrderInTheGame, APersonsSideChoosesTheOrderAndTheShootoutStarts) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65, kPlayModeShootout));
  // The keyboard plays the home side.
  g_controller_slots.rows[0].mode = 9;
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 0;
  ASSERT_TRUE(play_until(shell, 3000, [] { return shootout_order_active(); })) << "the panel opens";
  const OrderSide& home = g_shootout_order.sides[0];
  EXPECT_EQ(home.pad, 0);
  EXPECT_EQ(g_shootout_order.sides[1].state, kOrderReady) << "no controller: ready at once";
  ASSERT_NE(g_shootout_order.draw.plain, nullptr) << "the panel is drawn";
  // The screen fades in over the panel (the kick-off preparation left it
  // black): the presented picture shows the title box's blue fill in the
  // header, centred at the top.
  ASSERT_TRUE(play_until(shell, 120, [] { return screen_shown() != 0; }));
  const kvtest::Picture picture = shell.presented_frame();
  const int blue_title = kvtest::count_in(picture, -30.0f, 22.0f - 224.0f, 60.0f, 26.0f,
                                          [](std::uint32_t p) { return kvtest::blue(p) > kvtest::red(p) + 20; });
  EXPECT_GT(blue_title, 1000) << "the header's title box is on the screen";
  // The home side's name, written in the match's font, in the box left of it.
  EXPECT_GT(kvtest::count_in(picture, -256.0f, 22.0f - 224.0f, 219.0f, 26.0f, kvtest::white), 50)
      << "the home side's name is written";
  // Each side's emblem over its column.
  for (int side = 0; side < 2; ++side) {
    const float left = kOrderColumnX[side] + (kOrderColumnWidth - 28.0f) / 2.0f - 256.0f;
    EXPECT_GT(kvtest::count_in(picture, left, 52.0f - 224.0f, 28.0f, 28.0f, [](std::uint32_t p) { return p != 0; }), 50)
        << side << ": the emblem";
  }

  // The first two kickers swapped: the first row, down one, the second row.
  const std::uint8_t first = g_team_data.sheets[0].kicker_order[0];
  const std::uint8_t second = g_team_data.sheets[0].kicker_order[1];
  play(shell, 4);
  ASSERT_TRUE(key_until(shell, plat::kDikEnter, [&] { return home.state == kOrderSwapWith; }));
  ASSERT_TRUE(key_until(shell, plat::kDikDown, [&] { return home.cursor == 1; }));
  ASSERT_TRUE(key_until(shell, plat::kDikEnter, [&] { return home.state == kOrderChoose; }));
  EXPECT_EQ(g_team_data.sheets[0].kicker_order[0], second);
  EXPECT_EQ(g_team_data.sheets[0].kicker_order[1], first);
  EXPECT_NE(get_game_state(1), kSituationShootout) << "the shoot-out waits for the order";

  // Finished, then ready: the panel closes and the shoot-out starts.
  ASSERT_TRUE(key_until(shell, plat::kDikW, [&] { return home.state == kOrderFinished; }));
  ASSERT_TRUE(key_until(shell, plat::kDikEnter, [&] { return !shootout_order_active(); }));
  ASSERT_TRUE(play_until(shell, 600, [] { return get_game_state(1) == kSituationShootout; }));
  EXPECT_EQ(get_game_state(0), kPhasePlay);
  ASSERT_TRUE(play_until(shell, 60, [] { return g_shootout_order.built == 0; })) << "the panel is closed";
  EXPECT_EQ(g_shootout_order.draw.plain, nullptr);
  EXPECT_EQ(g_team_data.sheets[0].kicker_order[0], second) << "the chosen order is kept for the kicks";
}

}  // namespace
