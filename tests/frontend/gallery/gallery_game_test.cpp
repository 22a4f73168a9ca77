// The gallery's shows and the points shop in the running game on the
// generated data: each is reached from the main menu's choice, takes its
// keys and leads back to the main menu.
#include <gtest/gtest.h>

#include <functional>

#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "frontend/frontend.h"
#include "frontend/gallery/credits.h"
#include "frontend/gallery/gallery.h"
#include "frontend/gallery/points_shop.h"
#include "frontend/gallery/trophy_room.h"
#include "frontend/layout_items.h"
#include "frontend/menu_screens.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "shell/game_main.h"
#include "support/shell_run.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01;

// Runs single frames until the condition holds or the limit is used up. The condition is asked
// once more after the loop, so one that comes true in the last frame still counts, and it must not
// have side effects.
template <typename Fn>
bool frames_until(kvtest::ShellRun& shell, int limit, Fn&& done) {
  for (int i = 0; i < limit && !done(); ++i) shell.frames(1);
  return done();
}

// The main menu hands over the choice as its own decide would.
void choose(kvtest::ShellRun& shell, int sub_item, int value) {
  // The ASSERT macros return from the enclosing function, so this helper has to be void. Waiting
  // for the menu's step 2 ensures the choice is written while the main menu is actually taking
  // input.
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
  shell.frames(10);
  g_front_end.main_menu_choice[0] = 6;
  g_front_end.main_menu_choice[1] = sub_item;
  g_front_end.main_menu_choice[2] = value;
  // The step changes only after the three choice words are in place, since it is what sends the
  // menu on to screen 13 with them.
  g_main_menu.step = 4;
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_front_end.menu_screen == 13; }));
}

TEST(GalleryGame, EveryShowAndTheShopRunAndLeadBackToTheMainMenu) {
  kvtest::ShellRun shell;
  // Declared after the shell, so it is destroyed first, also when an ASSERT leaves the test early.
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
  // Reads end in the frame that polls them, so the loads take a fixed
  // number of frames.
  set_load_reads_settle(true);
  set_feature_flag(2, 1);
  // Flag 3 opens the stadium tour; without it the options group picks no show for that choice.
  set_feature_flag(3, 1);
  // Trophy 0 won: the room loads its models.
  plat::store_u32_le(system_data() + 24, 1);

  const auto back_in_menu = [] { return g_front_end.menu_screen == 0; };
  {
    SCOPED_TRACE("credits");
    choose(shell, 5, kShowCredits);
    ASSERT_TRUE(frames_until(shell, 2000, [] { return g_credits.step == 3; }));
    LayoutInstance* first = g_credits.items[kCreditsBlockTable[0].item];
    ASSERT_NE(first, nullptr);
    const float y = item_y(first);
    shell.frames(30);
    // Screen y grows downwards, so a smaller value means the block has moved up.
    EXPECT_LT(item_y(first), y) << "the first block rises";
    shell.press_key(kDikEnter, 2);
    EXPECT_TRUE(frames_until(shell, 2000, back_in_menu));
  }
  {
    SCOPED_TRACE("trophy room");
    choose(shell, 5, kShowTrophyRoom);
    ASSERT_TRUE(frames_until(shell, 2000, [] { return g_trophy_room.step == 6; }));
    EXPECT_EQ(g_trophy_room.models_loaded, 1);
    ASSERT_NE(g_trophy_room.items[0], nullptr);
    const float angle = g_trophy_room.angle;
    shell.frames(10);
    EXPECT_NE(g_trophy_room.angle, angle) << "the won trophy turns";
    shell.press_key(kDikEscape, 2);
    EXPECT_TRUE(frames_until(shell, 2000, back_in_menu));
  }
  {
    SCOPED_TRACE("points shop");
    // The shop is a sub-item of its own, unlike the shows, which share sub-item 5 and differ by
    // value.
    choose(shell, 6, 0);
    ASSERT_TRUE(frames_until(shell, 2000, [] { return g_points_shop.step == 2; }));
    EXPECT_NE(g_points_shop.items[0], nullptr);
    shell.press_key(kDikEscape, 2);
    EXPECT_TRUE(frames_until(shell, 2000, back_in_menu));
  }
  {
    SCOPED_TRACE("stadium tour");
    choose(shell, 5, kShowStadiumTour);
    ASSERT_TRUE(frames_until(shell, 4000, [] { return g_stadium_tour.step == 6; }))
        << "the tour stands in step " << g_stadium_tour.step << " at place " << g_stadium_tour.position;
    const int stadium = g_match_settings.stadium;
    shell.press_key(kDikEnter, 2);
    // Right after the key the tour still stands in step 6, so the step alone would pass at once;
    // the stadium must differ as well.
    EXPECT_TRUE(frames_until(shell, 2000, [&] { return g_stadium_tour.step == 6 && g_match_settings.stadium != stadium; }))
        << "decide shows the next stadium";
    shell.press_key(kDikEscape, 2);
    EXPECT_TRUE(frames_until(shell, 4000, back_in_menu));
  }
  {
    SCOPED_TRACE("hand-off");
    choose(shell, 5, kShowHandOff);
    // No key is sent here: the hand-off returns to the menu by itself and leaves its mark in
    // play_mode.
    EXPECT_TRUE(frames_until(shell, 2000, back_in_menu));
    EXPECT_EQ(g_match_settings.play_mode, 6u);
  }
}

}  // namespace
