// The main menu's option lists, the music switch and the music selection in
// the running game.
#include <gtest/gtest.h>

#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/menu_screens.h"
#include "frontend/option_screens.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "shell/game_main.h"
#include "support/shell_run.h"
#include "ui2d/sub_menu.h"

namespace {

constexpr int kDikEnter = 0x1C, kDikEscape = 0x01, kDikDown = 0xD0, kDikUp = 0xC8, kDikRight = 0xCD;

std::uint16_t input_step() { return g_front_end.menu_control[0][4]; }

void key(kvtest::ShellRun& shell, int dik) {
  shell.press_key(dik, 1);
  shell.frames(12);
}

// Runs until `done` holds; false after `limit` frames.
template <typename Fn>
bool frames_until(kvtest::ShellRun& shell, int limit, Fn&& done) {
  for (int i = 0; i < limit && !done(); ++i) shell.frames(1);
  return done();
}

void start_front_end(kvtest::ShellRun& shell, std::uint32_t play_mode) {
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
  g_match_settings.play_mode = play_mode;
  for (int i = 0; i < 800 && get_system_mode(0) == kModeTitle; ++i) shell.press_key(kDikEnter, 2);
  ASSERT_EQ(get_system_mode(0), kModeFrontEnd);
}

TEST(MainMenuListsGame, TheGalleryReturnBuildsTheMenuOnTheGalleryListWithItsValueAndCount) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  // Back from the gallery's hand-off (play mode 10): the options group's
  // gallery, then the main menu built again on the gallery's option list.
  start_front_end(shell, 10);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
  shell.frames(30);
  EXPECT_EQ(g_front_end.main_menu_choice[0], 6);
  EXPECT_EQ(g_front_end.main_menu_choice[1], 5) << "the gallery's sub-item survives the sub-list's opening";
  EXPECT_EQ(g_front_end.main_menu_choice[2], 1);
  ASSERT_EQ(input_step(), 2);
  ASSERT_NE(g_main_menu.option_list, nullptr);
  EXPECT_EQ(g_main_menu.option_list->cursor, 1);
  EXPECT_EQ(g_main_menu.music_step, 255) << "the gallery's music already plays: no switch";
  EXPECT_EQ(g_main_menu.option_list->item_count, 5 - !feature_unlocked(2) - !feature_unlocked(3));
}

TEST(MainMenuListsGame, SubItemsOpenTheirOptionListsAPendingMusicSwitchHoldsDecideAndBackAndTheMusicValueRunsTheMusicSelection) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  start_front_end(shell, 0);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_main_menu.step == 2; }));
  shell.frames(30);
  // Item 6's sub-list; the cases set the sub-item the flows leave behind.
  key(shell, kDikDown);
  key(shell, kDikEnter);
  ASSERT_EQ(input_step(), 1);
  const int gallery = 5 - !feature_unlocked(2) - !feature_unlocked(3);
  const bool special = feature_unlocked(5) != 0;
  struct Case {
    int item, sub_item, count;  // 0: no list, the choice is confirmed
  };
  const Case cases[] = {
      {6, 0, 4}, {6, 5, gallery}, {6, 9, 2}, {4, 2, 2}, {4, 3, special ? 2 : 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " sub-item " << c.sub_item);
    if (c.count == 0) continue;
    g_front_end.main_menu_choice[0] = c.item;
    g_front_end.main_menu_choice[1] = c.sub_item;
    key(shell, kDikEnter);
    ASSERT_EQ(input_step(), 2);
    EXPECT_EQ(g_front_end.main_menu_choice[3], c.count);
    ASSERT_NE(g_main_menu.option_list, nullptr);
    EXPECT_EQ(g_main_menu.option_list->item_count, c.count);
    for (int i = 0; i < c.count; ++i) key(shell, kDikDown);
    EXPECT_EQ(g_front_end.main_menu_choice[2], 0) << "the values wrap";
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
    key(shell, kDikEscape);
    ASSERT_EQ(input_step(), 1);
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
  }

  // A pending switch holds a decide in the sub-list and a back in the list.
  g_front_end.main_menu_choice[0] = 6;
  g_front_end.main_menu_choice[1] = 0;
  g_main_menu.music_step = 0;
  key(shell, kDikEnter);
  EXPECT_EQ(input_step(), 1) << "decide held while the music switches";
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
  key(shell, kDikEnter);
  ASSERT_EQ(input_step(), 2);
  g_main_menu.music_step = 0;
  key(shell, kDikEscape);
  EXPECT_EQ(input_step(), 2) << "back held while the music switches";
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
  key(shell, kDikEscape);
  EXPECT_EQ(input_step(), 1);

  // The gallery's list as its return leaves it (its hand-off unlocked, so
  // the music's value is on the list): the music value opens the music
  // selection, worked by keys; the list waits inactive meanwhile.
  set_feature_flag(2, 1);
  g_front_end.main_menu_choice[1] = 5;
  key(shell, kDikEnter);
  ASSERT_EQ(input_step(), 2);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
  const int music = feature_unlocked(3) ? 4 : 3;
  for (int i = 0; i < 5 && g_front_end.main_menu_choice[2] != music; ++i) key(shell, kDikDown);
  ASSERT_EQ(g_front_end.main_menu_choice[2], music);
  EXPECT_EQ(g_main_menu.option_list->cursor, music);
  key(shell, kDikEnter);
  EXPECT_EQ(input_step(), 3);
  EXPECT_EQ(g_main_menu.option_list->dimmed, 1);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_music_selection.step == 1; }));
  const int track = g_music_selection.track;
  key(shell, kDikRight);
  EXPECT_EQ(g_music_selection.track, (track + 1) % kMusicTracks);
  key(shell, kDikEnter);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_music_selection.is_playing == 1; }));
  EXPECT_EQ(g_music_selection.playing, kMusicTrackSounds[(track + 1) % kMusicTracks]);
  key(shell, kDikEscape);
  EXPECT_EQ(g_music_selection.is_playing, 0) << "back stops the track and stays";
  EXPECT_EQ(input_step(), 3);
  key(shell, kDikEscape);
  ASSERT_TRUE(frames_until(shell, 600, [] { return input_step() == 2; }));
  EXPECT_EQ(g_main_menu.option_list->dimmed, 0);
  EXPECT_EQ(g_front_end.menu_screen, 0) << "still the main menu";
  // Back from the gallery's list: the menu music comes back.
  key(shell, kDikEscape);
  EXPECT_EQ(input_step(), 1);
  EXPECT_EQ(g_main_menu.option_list, nullptr);
  EXPECT_EQ(g_front_end.main_menu_choice[2], 0);
  ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
}

// The options reached from the options item's list come back to that list:
// the menu is built again straight onto the sub-list, its cursor on the
// controller options (the first place the cursor stops), not on the intro.
TEST(MainMenuListsGame, TheViewOptionsAndTheLanguageChangeReturnOnTheOptionsList) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  start_front_end(shell, 0);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_main_menu.step == 2; }));
  shell.frames(30);
  // The item list's cursor stops on 0, 6 and 8 only, both ways round; the
  // options list's on sub-items 2, 4 and 7.
  const auto steps = [&](int dik, std::initializer_list<int> want, int index) {
    for (int w : want) {
      key(shell, dik);
      EXPECT_EQ(g_front_end.main_menu_choice[index], w);
    }
  };
  steps(kDikDown, {6, 8, 0}, 0);
  steps(kDikUp, {8, 6}, 0);
  key(shell, kDikEnter);
  ASSERT_EQ(input_step(), 1);
  EXPECT_EQ(g_front_end.main_menu_choice[1], 2);
  steps(kDikDown, {4, 7, 2}, 1);
  steps(kDikUp, {7, 4, 2}, 1);
  struct Case {
    int sub_item;
    const char* what;
  };
  const Case cases[] = {{0, "view options"}, {9, "language change"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_front_end.main_menu_choice[1] = c.sub_item;
    key(shell, kDikEnter);
    ASSERT_EQ(input_step(), 2) << "the option list of the sub-item";
    ASSERT_TRUE(frames_until(shell, 600, [] { return g_main_menu.music_step == 255; }));
    key(shell, kDikEnter);
    ASSERT_TRUE(frames_until(shell, 1200, [] { return g_front_end.menu_screen == 13; })) << "the options group";
    EXPECT_EQ(g_front_end.main_menu_choice[0], 6);
    EXPECT_EQ(g_front_end.main_menu_choice[1], c.sub_item);
    // Escape leaves the screen (a second one only when the first came
    // before the screen took input); no key reaches the rebuilt menu.
    for (int i = 0; i < 3 && g_front_end.menu_screen != 0; ++i) {
      shell.frames(60);
      shell.press_key(kDikEscape, 1);
      frames_until(shell, 600, [] { return g_front_end.menu_screen == 0; });
    }
    ASSERT_TRUE(frames_until(shell, 3000, [] { return g_front_end.menu_screen == 0 && g_main_menu.step == 2; }));
    shell.frames(20);
    EXPECT_EQ(g_main_menu.sub_list_open, 1) << "built again on the sub-list";
    EXPECT_EQ(input_step(), 1);
    EXPECT_EQ(g_front_end.main_menu_choice[0], 6);
    EXPECT_EQ(g_front_end.main_menu_choice[1], 2) << "the cursor stops on 2, 4 and 7 only";
    ASSERT_NE(g_main_menu.sub_list, nullptr);
    EXPECT_EQ(g_main_menu.sub_list->cursor, 1) << "the controller options' row";
  }
}

// Three minutes without input on the item list end the menu: 10,800 frames
// at 60 Hz, 9,000 at 50 Hz.
TEST(MainMenuListsGame, TheIdleTimeOutCountsThreeMinutesAtEitherRate) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  start_front_end(shell, 0);
  ASSERT_TRUE(frames_until(shell, 3000, [] { return g_main_menu.step == 2; }));
  shell.frames(30);
  ASSERT_EQ(input_step(), 0);
  g_main_menu.idle_frames = 50 * 180 - 2;
  shell.frames(4);
  EXPECT_EQ(g_main_menu.step, 2) << "9,000 quiet frames are not three minutes at 60 Hz";
  g_main_menu.idle_frames = 50 * 180 - 2;
  set_system_value(kSystemRateMode, 1);
  const bool left = frames_until(shell, 4, [] { return g_main_menu.step != 2; });
  set_system_value(kSystemRateMode, 0);
  EXPECT_TRUE(left) << "they are at 50 Hz";
  ASSERT_TRUE(shell.run_to_mode(kModeTitle, 2000));
}

}  // namespace
