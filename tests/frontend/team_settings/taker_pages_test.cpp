// The set-piece taker pages: the takers menu leads by the kicker count,
// the kind cells move in their pairs, a chosen starter becomes the kind's
// taker, the two kickers of a free kick swap when one is chosen for the
// other, and the sixth taker.
#include <gtest/gtest.h>

#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"

namespace {

// Slots 0 to 4 hold the takers of the five kinds, slot 5 the sixth taker.
std::uint8_t taker(const TeamEditWork& w, int i) { return w.edit.work[lineup::kTakers + static_cast<std::size_t>(i)]; }

// The columns run 0/1, 4/5, 2/3 from left to right, and sideways moves wrap: right from 0 gives 4,
// then 2, then 0. Up and down change the cell within a pair except in 4/5, whose two cells edit
// the same kind. The out-of-range cell 9 moves as cell 0 does, giving 1 for down.
TEST(TakerKinds, TheSixCellsMoveInTheirPairs) {
  struct Case {
    int cell;
    std::uint32_t dir;
    int want;
  } cases[] = {{0, kDirDown, 1}, {1, kDirUp, 0},   {2, kDirDown, 3},  {3, kDirDown, 2},  {4, kDirDown, 4},
               {5, kDirUp, 5},   {0, kDirRight, 4}, {4, kDirRight, 2}, {2, kDirRight, 0}, {5, kDirRight, 3},
               {0, kDirLeft, 2}, {4, kDirLeft, 0},  {1, kDirLeft, 3}, {9, kDirDown, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(taker_kind_move(c.cell, c.dir), c.want) << c.cell << " " << c.dir;
}

TEST(TakerKinds, ChoosingTheOtherKickerSwapsTheTwoAndTheKindFollowsKickerOne) {
  TeamEditWork w;
  w.edit.taker1 = 7, w.edit.taker2 = 9, w.edit.taker_count = 2, w.edit.set_piece_kind = 3;
  // Index 1 replaces the second kicker. Player 7 is already kicker one, so 9 takes that place
  // instead of 7 standing twice, and slot 3, the kind in progress, gets the new kicker one.
  choose_second_kicker(w, 1, 7);
  EXPECT_EQ(w.edit.taker2, 7);
  EXPECT_EQ(w.edit.taker1, 9) << "swapped";
  EXPECT_EQ(taker(w, 3), 9);
  // Player 4 is neither of the two kickers, so this is a plain replacement and kicker two stays.
  choose_second_kicker(w, 0, 4);
  EXPECT_EQ(w.edit.taker1, 4);
  EXPECT_EQ(w.edit.taker2, 7);
  EXPECT_EQ(taker(w, 3), 4);
  w.edit.set_piece_kind = 255;
  choose_second_kicker(w, 0, 5);
  EXPECT_EQ(taker(w, 3), 4) << "no kind in progress: no taker slot changes";
}

class TakerPages : public tstest::OpenScreenWorld {
 public:
  void open_menu() {
    for (int i = 0; i < 12 && home().menu.cursor != 6; ++i) step(kDirDown);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 26);
  }
};

TEST_F(TakerPages, AStarterChosenOnAKindCellBecomesThatKindsTaker) {
  ASSERT_NO_FATAL_FAILURE(open_menu());
  // The count of 0 is what makes the first item open the kind cells; counts of 1 and 2 lead to
  // other pages in the next test.
  ASSERT_EQ(home().work.edit.taker_count, 0);
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 27) << "no set piece in progress: the five kinds";
  step();
  EXPECT_NE(taker_kind_panel(0), nullptr) << "the kind cells are shown";
  step(kDirDown);  // cell 1 (the other corner)
  EXPECT_EQ(home().taker_cell, 1);
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2);
  while (home().list.cursor_row != 6) step(kDirDown, 10);
  step(kButtonConfirm);
  // The list is picked by row, but the taker slot stores what slot_at gives for that row, so the
  // row number itself is not the expected value.
  EXPECT_EQ(taker(home().work, 1), slot_at(home().work, 6));
  EXPECT_EQ(home().step, 1) << "back on the kind cells";
  // Cell 5 edits the fifth kind's taker as cell 4 does.
  step(kDirLeft);  // 1 -> 3
  step(kDirLeft);  // 3 -> 5
  ASSERT_EQ(home().taker_cell, 5);
  step(kButtonConfirm);
  while (home().list.cursor_row != 9) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(taker(home().work, 4), slot_at(home().work, 9));
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 26);
  EXPECT_EQ(taker_kind_panel(0), nullptr) << "and leave with the page";
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(home().menu_depth, 0);
}

TEST_F(TakerPages, TheKickerCountChoosesThePageAndTheSixthTakerHasItsOwn) {
  // Set before the menu opens: count 1 leads to sub-state 28, and kind 2 names the taker slot that
  // must follow kicker one.
  home().work.edit.taker_count = 1;
  home().work.edit.taker1 = slot_at(home().work, 4);
  home().work.edit.set_piece_kind = 2;
  ASSERT_NO_FATAL_FAILURE(open_menu());
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 28);
  step();
  EXPECT_EQ(home().list.cursor_row, 4) << "the cursor starts on the kicker";
  // The marks are one bit a row, so row 4 gives 16.
  EXPECT_EQ(home().list.shown_marks, 1u << 4);
  step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 26);
  EXPECT_EQ(home().work.edit.taker1, slot_at(home().work, 5));
  EXPECT_EQ(taker(home().work, 2), slot_at(home().work, 5)) << "the kind in progress takes him too";
  EXPECT_EQ(home().list.shown_marks, 0u) << "the mark leaves with the page";
  // Two kickers: the one being replaced stands marked while he is.
  home().work.edit.taker_count = 2;
  home().work.edit.taker2 = slot_at(home().work, 7);
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 29);
  step();
  // Kicker one stands on row 5 since the choice above, so one press passes over row 6 and lands on
  // 7.
  step(kDirDown);
  ASSERT_EQ(home().list.cursor_row, 7) << "the cursor only visits the two kickers";
  step(kButtonConfirm);
  EXPECT_EQ(home().list.shown_marks, 1u << 7);
  // The first back gives up the replacement and clears the mark; the second leaves the page.
  step(kButtonBack);
  EXPECT_EQ(home().list.shown_marks, 0u);
  step(kButtonBack);
  ASSERT_EQ(home().sub_state, 26);
  step(kDirDown);
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 30);
  while (home().list.cursor_row != 8) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 26);
  EXPECT_EQ(taker(home().work, 5), slot_at(home().work, 8));
}

}  // namespace
