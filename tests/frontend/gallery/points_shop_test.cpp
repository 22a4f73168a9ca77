// The points shop's rules on a system data record of the test's own: what
// each offer costs and when it is sold out, the entry list's cursor, the
// purchases of features, players and hidden teams, and the two options
// stored only when the player leaves with OK.
#include "frontend/gallery/points_shop.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_area.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "frontend/unlocks.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "sound/sound_commands.h"
#include "ui2d/menu_sounds.h"

namespace {

// Bits of the button word, passed as the second argument of purchase(). The pages of the player
// grid wrap, so previous from page 0 shows page 12.
constexpr std::int32_t kPreviousPage = 0x100, kNextPage = 0x200;

// Looks for a sound command in queue 2. The scan also stops at kSoundQueueEntries, so a length
// larger than the array can't take it past the end.
bool played(std::uint32_t id) {
  const SoundCommandQueue& q = g_sound_queues.queue[2];
  for (int i = 0; i < q.length && i < kSoundQueueEntries; ++i)
    if (q.entries[i].code == id) return true;
  return false;
}

// Sets up one frame of input for controller 0, with no key left from the frame before. The sound
// queues are emptied too, so played() answers for the latest frame alone; without that, a cursor
// sound from an earlier press would still be found.
void keys(std::int32_t dir, std::int32_t button) {
  g_menu_words = MenuPadWords{};
  g_menu_words.dir[0] = dir;
  g_menu_words.button[0] = button;
  g_sound_queues = SoundQueues{};
}

// Each test starts with the shop just opened and the cursor on OK, entry 0. Entries 1 and 2 are
// the options and entries 3 to 20 the offers, where entry n goes with feature flag n - 3: entry 5
// with flag 2, entry 20 with flag 17. Entries 3 and 4 lead to a choice of players and teams, and
// their flags are set once the last one is sold.
class PointsShop : public ::testing::Test {
 protected:
  // The memory areas come first because the image is allocated from the heap, and the shop is
  // opened last, over the laid-out game data and a reset front end.
  void SetUp() override {
    init_memory_areas();
    reset_game_data();
    image_ = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
    layout_game_data_image(image_);
    reset_front_end();
    reset_points_shop();
    open_points_shop();
  }
  // The image is freed last: the game data was laid out over it, so the resets run while its
  // memory is still there.
  void TearDown() override {
    reset_points_shop();
    reset_front_end();
    g_menu_words = MenuPadWords{};
    g_sound_queues = SoundQueues{};
    reset_game_data();
    heap_free(image_);
  }
  static std::uint32_t word(std::size_t at) { return plat::load_u32_le(system_data() + at); }
  // One frame of the entry list's keys.
  static std::int32_t press(std::int32_t dir, std::int32_t button) {
    keys(dir, button);
    return points_shop_input();
  }
  // One frame of the running purchase.
  static void purchase(std::int32_t dir, std::int32_t button) {
    keys(dir, button);
    shop_purchase_step();
  }
  // Counts presses from OK, so the cursor must be on entry 0 at the call. A failed ASSERT ends
  // only this helper; the calling test runs on.
  static void to_entry(int entry) {
    for (int i = 0; i < entry; ++i) press(kMenuDown, 0);
    ASSERT_EQ(g_points_shop.entry, entry);
  }
  std::uint8_t* image_ = nullptr;
};

TEST_F(PointsShop, OffersSellAtTheirPricesAndNotOnceSoldOut) {
  struct Case {
    std::int32_t points;
    int entry;
    int sold_feature;  // -1 none
    int buyable;
  };
  // Rows lie around each price: one point short, exactly enough, and enough with the offer's flag
  // already set. Entry 3 costs 150, entry 4 1000, entry 5 100 and entry 20 10000. OK and the
  // options cost nothing, so they pass with 0 points.
  const Case cases[] = {
      {149, 3, -1, 0},   {150, 3, -1, 1},     {150, 3, 0, 0},      {999, 4, -1, 0},   {1000, 4, -1, 1},
      {1000, 4, 1, 0},   {99, 5, -1, 0},      {100, 5, -1, 1},     {100, 5, 2, 0},    {9999, 20, -1, 0},
      {10000, 20, -1, 1}, {10000, 20, 17, 0}, {0, 0, -1, 1},       {0, 1, -1, 1},     {0, 2, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, entry " << c.entry);
    reset_shop_progress();
    set_points(c.points);
    if (c.sold_feature >= 0) set_feature_flag(c.sold_feature, 1);
    EXPECT_EQ(shop_entry_buyable(c.entry), c.buyable);
  }
}

TEST_F(PointsShop, TheCursorScrollsThePriceListAndStopsAtBothEnds) {
  press(kMenuDown, 0);
  press(kMenuDown, 0);
  press(kMenuDown, 0);
  EXPECT_EQ(g_points_shop.entry, 3);
  EXPECT_EQ(g_points_shop.list_row, 0);
  // On the offers, entry = 3 + list_scroll + list_row. Six presses take the row from 0 to 6
  // without scrolling; the next eleven scroll instead, up to 3 + 11 + 6 = 20.
  for (int i = 0; i < 6; ++i) press(kMenuDown, 0);
  EXPECT_EQ(g_points_shop.list_row, 6);
  EXPECT_EQ(g_points_shop.list_scroll, 0);
  for (int i = 0; i < 11; ++i) press(kMenuDown, 0);
  EXPECT_EQ(g_points_shop.entry, 20);
  EXPECT_EQ(g_points_shop.list_scroll, 11);
  press(kMenuDown, 0);
  EXPECT_EQ(g_points_shop.entry, 20) << "down from the last offer does nothing";
  EXPECT_EQ(g_points_shop.list_scroll, 11);
  EXPECT_FALSE(played(kSoundMenuCursor));
  // Up: the row first, then the list.
  for (int i = 0; i < 6; ++i) press(kMenuUp, 0);
  EXPECT_EQ(g_points_shop.list_row, 0);
  EXPECT_EQ(g_points_shop.list_scroll, 11);
  press(kMenuUp, 0);
  EXPECT_EQ(g_points_shop.list_scroll, 10);
  EXPECT_TRUE(played(kSoundMenuCursor));
}

TEST_F(PointsShop, UpFromTheFirstOfferUnscrolledGoesToTheSecondOption) {
  to_entry(3);
  press(kMenuUp, 0);
  EXPECT_EQ(g_points_shop.entry, 2);
  EXPECT_EQ(g_points_shop.list_row, 0);
  EXPECT_EQ(g_points_shop.list_scroll, 0);
}

TEST_F(PointsShop, BackReturnsToOkUnscrolledAndBackOnOkLeaves) {
  // Entry 15 is twelve places below the first offer, with the row at 6 and the list scrolled by 6,
  // so back has both to undo.
  to_entry(15);
  EXPECT_EQ(press(0, kMenuBack), 0);
  EXPECT_EQ(g_points_shop.entry, 0);
  EXPECT_EQ(g_points_shop.list_row, 0);
  EXPECT_EQ(g_points_shop.list_scroll, 0);
  // The return value tells how the shop is left: 0 stays, 1 leaves with back, 2 leaves with OK.
  EXPECT_EQ(press(0, kMenuBack), 1);
  EXPECT_EQ(press(0, kMenuDecide), 2) << "accept on OK leaves with OK";
}

TEST_F(PointsShop, AFeatureIsBoughtOnceAndItsPointsAreSpentAtOnce) {
  set_points(150);
  to_entry(5);
  press(0, kMenuDecide);
  ASSERT_EQ(g_points_shop.sub_step, 1);
  // The first purchase frame opens the window. It reads the keys as well, so other tests here send
  // decide or back without an idle frame first.
  purchase(0, 0);
  EXPECT_EQ(g_points_shop.confirm_window, 1);
  purchase(0, kMenuDecide);
  EXPECT_EQ(g_points_shop.sub_step, 0);
  EXPECT_EQ(g_points_shop.confirm_window, 0);
  EXPECT_EQ(points(), 50);
  EXPECT_EQ(feature_unlocked(2), 1);
  // Sold out: refused, and it stays on the list.
  set_points(5000);
  // 5000 points cover the price, so the refusal comes from flag 2 alone.
  press(0, kMenuDecide);
  EXPECT_TRUE(played(kSoundMenuRefused));
  EXPECT_EQ(g_points_shop.sub_step, 0);
}

TEST_F(PointsShop, BackOutOfTheConfirmationSpendsNothing) {
  set_points(600);
  to_entry(7);
  press(0, kMenuDecide);
  purchase(0, kMenuBack);
  EXPECT_EQ(g_points_shop.sub_step, 0);
  EXPECT_EQ(points(), 600);
  EXPECT_EQ(feature_unlocked(4), 0);
}

TEST_F(PointsShop, WithEveryFeatureSoldTheOptionsReadOff) {
  for (int f = 0; f < kFeatureFlags; ++f)
    if (f != 17) set_feature_flag(f, 1);
  set_points(10000);
  // Both options start at 1, or reading 0 after the last sale would prove nothing.
  g_points_shop.option_a = g_points_shop.option_b = 1;
  to_entry(20);
  press(0, kMenuDecide);
  purchase(0, kMenuDecide);
  EXPECT_EQ(feature_unlocked(17), 1);
  EXPECT_EQ(g_points_shop.option_a, 0);
  EXPECT_EQ(g_points_shop.option_b, 0);
}

TEST_F(PointsShop, OneCataloguePlayerIsBoughtWithOneHundredAndFiftyPoints) {
  set_points(149);
  to_entry(3);
  press(0, kMenuDecide);
  EXPECT_EQ(g_points_shop.sub_step, 0) << "149 points refuse the catalogue";
  set_points(150);
  press(0, kMenuDecide);
  ASSERT_EQ(g_points_shop.sub_step, 1);
  purchase(0, 0);  // the grid is built on page 0
  EXPECT_EQ(g_points_shop.player_sub_step, 1);
  // In player_sub_step, 1 is choosing from the grid and 2 is confirming. The first decide picks
  // player 0, the second pays, and the grid then stays open for another purchase.
  purchase(0, kMenuDecide);
  EXPECT_EQ(g_points_shop.player_sub_step, 2);
  purchase(0, kMenuDecide);
  EXPECT_EQ(item_unlocked(0), 1);
  EXPECT_EQ(points(), 0);
  EXPECT_EQ(g_points_shop.player_sub_step, 1);
  // An owned player is refused.
  set_points(1000);
  purchase(0, kMenuDecide);
  EXPECT_EQ(g_points_shop.player_sub_step, 1);
  EXPECT_TRUE(played(kSoundMenuRefused));
}

TEST_F(PointsShop, TheLastPlayerSellsTheCatalogueOutAndClosesTheGrid) {
  for (int n = 0; n < kShopPlayers - 1; ++n) unlock_item(n);
  set_points(150);
  to_entry(3);
  press(0, kMenuDecide);
  purchase(0, 0);
  purchase(0, kPreviousPage);
  EXPECT_EQ(g_points_shop.player_page, 12);
  // Player 127 is cell 7: column 1, row 2.
  purchase(kMenuRight, 0);
  purchase(kMenuDown, 0);
  purchase(kMenuDown, 0);
  ASSERT_EQ(g_points_shop.player_grid[g_points_shop.player_column * 5 + g_points_shop.player_row], 127);
  purchase(0, kMenuDecide);
  purchase(0, kMenuDecide);
  EXPECT_EQ(item_unlocked(127), 1);
  EXPECT_EQ(feature_unlocked(0), 1);
  // Step 3 closes the grid, and it takes one more frame before sub_step is back at 0.
  EXPECT_EQ(g_points_shop.player_sub_step, 3);
  purchase(0, 0);
  EXPECT_EQ(g_points_shop.sub_step, 0);
  EXPECT_EQ(shop_entry_buyable(3), 0);
}

TEST_F(PointsShop, PageTwelveHoldsTheLastEightPlayersAndEmptyCellsMoveTheCursorHome) {
  fill_player_grid(12);
  for (int c = 0; c < kShopGridCells; ++c) EXPECT_EQ(g_points_shop.player_grid[c], 120 + c);
  set_points(150);
  to_entry(3);
  press(0, kMenuDecide);
  purchase(0, 0);
  // Page 11, cursor on column 1, row 4 (player 119), then page 12 where
  // that cell is empty.
  purchase(0, kPreviousPage);
  purchase(0, kPreviousPage);
  // Up from row 0 wraps to row 4, which is cell 1 * 5 + 4 = 9. A page starts at ten times its
  // number, so that cell is 119 on page 11 and would be 129 on page 12, past the last player, 127.
  purchase(kMenuRight, 0);
  purchase(kMenuUp, 0);
  EXPECT_EQ(g_points_shop.player_column, 1);
  EXPECT_EQ(g_points_shop.player_row, 4);
  purchase(0, kNextPage);
  EXPECT_EQ(g_points_shop.player_page, 12);
  EXPECT_EQ(g_points_shop.player_column, 0);
  EXPECT_EQ(g_points_shop.player_row, 0);
}

TEST_F(PointsShop, TheSeventhHiddenTeamSellsTheTeamsOut) {
  // Unlocks every team on sale but the last, number 63, which is where cursor 6 points.
  for (int t = kFirstShopHiddenTeam; t < kFirstShopHiddenTeam + kShopHiddenTeams - 1; ++t) unlock_hidden_team(t);
  set_points(1000);
  to_entry(4);
  press(0, kMenuDecide);
  purchase(0, 0);
  purchase(kMenuRight, 0);
  EXPECT_EQ(g_points_shop.team_cursor, 1);
  purchase(0, kMenuDecide);
  EXPECT_EQ(g_points_shop.team_sub_step, 1) << "an unlocked team is refused";
  purchase(kMenuLeft, 0);
  purchase(kMenuLeft, 0);
  EXPECT_EQ(g_points_shop.team_cursor, 6) << "left from the first team wraps";
  purchase(0, kMenuDecide);
  purchase(0, kMenuDecide);
  EXPECT_EQ(hidden_team_unlocked(63), 1);
  EXPECT_EQ(points(), 0);
  EXPECT_EQ(feature_unlocked(1), 1);
  EXPECT_EQ(g_points_shop.team_sub_step, 3);
  purchase(0, 0);
  EXPECT_EQ(g_points_shop.sub_step, 0);
}

TEST_F(PointsShop, TheOptionsAreStoredOnlyWhenLeavingWithOk) {
  for (std::uint8_t result : {1, 2}) {
    SCOPED_TRACE(static_cast<int>(result));
    plat::store_u32_le(system_data() + 52, 0);
    plat::store_u32_le(system_data() + 48, 0);
    // The first pass leaves both options at 1, so the stored words are cleared and the shop is
    // opened again before each pass.
    open_points_shop();
    press(kMenuDown, 0);
    press(kMenuRight, 0);
    press(kMenuDown, 0);
    press(kMenuLeft, 0);
    EXPECT_EQ(g_points_shop.option_a, 1);
    EXPECT_EQ(g_points_shop.option_b, 1);
    g_front_end.screen_result = result;
    // Puts the screen straight into its leaving step, with the result it would have had from the
    // entry list.
    g_points_shop.step = 3;
    g_points_shop.exit_state = 0;
    points_shop_screen();
    EXPECT_EQ(word(52), result == 2 ? 1u : 0u) << "option A";
    EXPECT_EQ(word(48), result == 2 ? 1u : 0u) << "option B";
  }
}

}  // namespace
