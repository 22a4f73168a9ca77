// The team tactics pages and their two panels: the strategy list's value
// rules (level ranges, the mode that needs a defender, the letters), the
// loading of a chosen player who is no defender, writing the values back,
// the mode page's defender choice and the question before changes are
// dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"
#include "ui2d/ui_node.h"

namespace {

// A list loaded from a 4-4-2 set whose values are given.
StrategyList loaded(TeamEditWork& w, int mode, int chosen, int level) {
  // The formation goes in before the four tactic values, and the list is loaded last because it
  // takes the block as it stands then.
  build_formation(nullptr, current_block(w), 2, 1, 0);
  std::uint8_t* b = current_block(w);
  b[tactics::kMode] = static_cast<std::uint8_t>(mode);
  b[tactics::kChosen] = static_cast<std::uint8_t>(chosen);
  b[tactics::kLevel] = static_cast<std::uint8_t>(level);
  for (int i = 0; i < 4; ++i) b[tactics::kLetters + i] = 2;
  StrategyList l;
  load_strategy_values(l, w);
  return l;
}

TEST(StrategyList, LevelRangesModesAndLetters) {
  TeamEditWork w;
  StrategyList l = loaded(w, 0, 1, 0);
  int levels[5];
  // The comma expression notes the level before each step, so five notes cover a whole lap: 0, 1,
  // 2, 3 and 0 again. No row is selected first, as the list starts on the level.
  for (int& v : levels) v = l.level, change_strategy_value(l, 1);
  EXPECT_EQ((std::vector<int>{levels, levels + 5}), (std::vector<int>{0, 1, 2, 3, 0}));
  l.alternative_range = 1;
  l.level = 1;
  for (int& v : levels) v = l.level, change_strategy_value(l, 1);
  EXPECT_EQ((std::vector<int>{levels, levels + 5}), (std::vector<int>{1, 2, 3, 1, 2}));
  // Letters: right on C gives B, left on C gives A.
  select_strategy_row(l, 3);
  // A step of +1 lowers the letter, here 2 to 1, the reverse of the level row. Row 3 edits
  // letters[0] and row 4 letters[1], so the index is the row minus 3.
  change_strategy_value(l, 1);
  EXPECT_EQ(l.letters[0], 1);
  select_strategy_row(l, 4);
  change_strategy_value(l, -1);
  EXPECT_EQ(l.letters[1], 0);
  // The mode skips 1 while no player is chosen.
  select_strategy_row(l, 1);
  l.chosen = kEditNone;
  l.mode = 0;
  change_strategy_value(l, 1);
  EXPECT_EQ(l.mode, 2);
  change_strategy_value(l, 1);
  EXPECT_EQ(l.mode, 0);
}

TEST(StrategyList, TheChosenPlayerIsAlwaysADefender) {
  TeamEditWork w;
  StrategyList l = loaded(w, 1, 9, 2);
  const std::uint8_t* b = current_block(w);
  // Checked first because the index is used to read a role, and a list without a chosen player
  // holds kEditNone instead.
  ASSERT_LT(l.chosen, kEditStarters);
  const std::uint8_t role = b[formation::kRoles + l.chosen];
  EXPECT_TRUE(role >= 1 && role <= 7) << "a forward's row moves on to a defender";
  EXPECT_EQ(l.mode, 1);
  // Up and down skip the chosen player's row unless mode 1 has one.
  select_strategy_row(l, 1);
  // An input that moves the cursor answers 3. Mode 1 lets it go from row 1 to 2, while mode 0
  // below sends it from 1 to 3.
  ASSERT_EQ(strategy_list_input(l, 0, kDirDown), 3);
  EXPECT_EQ(l.cursor, 2);
  l.mode = 0;
  select_strategy_row(l, 1);
  strategy_list_input(l, 0, kDirDown);
  EXPECT_EQ(l.cursor, 3);
  // Stepping the chosen player visits only defenders.
  l.mode = 1;
  select_strategy_row(l, 2);
  // Twelve steps are more than a side has starters, so the search has to wrap round at least once.
  for (int i = 0; i < 12; ++i) {
    change_strategy_value(l, 1);
    const std::uint8_t r = b[formation::kRoles + l.chosen];
    EXPECT_TRUE(r >= 1 && r <= 7);
  }
  // Without a defender the chosen player is none and mode 1 falls to 0.
  std::uint8_t* m = current_block(w);
  // Starter 0 keeps his role, and 20 lies outside 1 to 7, so no defender is left although the
  // block was set up with mode 1.
  for (int p = 1; p < kEditStarters; ++p) m[formation::kRoles + p] = 20;
  StrategyList none;
  load_strategy_values(none, w);
  EXPECT_EQ(none.chosen, kEditNone);
  EXPECT_EQ(none.mode, 0);
}

TEST(StrategyList, WritingBackTurnsSweepersIntoCentreBacksOnlyWithAMode) {
  TeamEditWork w;
  StrategyList l = loaded(w, 0, 1, 2);
  std::uint8_t* b = current_block(w);
  // The role changes after the list was loaded, and the comparison still reports no change: it
  // looks at the strategy values, not at the roles.
  b[formation::kRoles + 2] = 5;
  EXPECT_FALSE(strategy_values_changed(l, w));
  l.letters[2] = 0;
  EXPECT_TRUE(strategy_values_changed(l, w));
  apply_strategy_values(l, w);
  EXPECT_EQ(b[tactics::kLetters + 2], 0);
  EXPECT_EQ(b[formation::kRoles + 2], 5) << "mode 0 keeps the sweeper";
  EXPECT_FALSE(strategy_values_changed(l, w));
  l.mode = 2;
  // With mode 2 the same call rewrites role 5 as well as the mode, so applying a strategy can
  // alter the formation.
  apply_strategy_values(l, w);
  EXPECT_EQ(b[tactics::kMode], 2);
  EXPECT_NE(b[formation::kRoles + 2], 5);
}

TEST(TacticLetters, RightAndLeftCycleTheLetters) {
  TeamEditWork w;
  std::uint8_t* b = current_block(w);
  for (int i = 0; i < 4; ++i) b[tactics::kLetters + i] = static_cast<std::uint8_t>(5 + i);  // read modulo 3
  TacticLetters p;
  load_tactic_letters(p, &w);
  EXPECT_EQ(p.letters[0], 2);
  // The stored byte is 5 and the panel holds 2, yet nothing counts as changed, so the comparison
  // has to reduce the stored byte modulo 3 too.
  EXPECT_FALSE(tactic_letters_changed(p, w));
  tactic_letters_input(p, 0, kDirRight);
  EXPECT_EQ(p.letters[0], 1) << "right on C gives B";
  tactic_letters_input(p, 0, kDirUp);
  EXPECT_EQ(p.cursor, 3);
  tactic_letters_input(p, 0, kDirLeft);
  EXPECT_EQ(p.letters[3], 0) << "left on C gives A";
  EXPECT_TRUE(tactic_letters_changed(p, w));
  apply_tactic_letters(p, w);
  EXPECT_EQ(b[tactics::kLetters + 0], 1);
  EXPECT_EQ(b[tactics::kLetters + 3], 0);
}

class TacticsPages : public tstest::OpenScreenWorld {
 public:
  // The limit of 12 presses makes a cursor that does not arrive fail the assertion below instead
  // of looping for ever. Item n opens sub-state 13 + n, so item 2 gives 15. A failed ASSERT leaves
  // just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void open_item(int item) {
    for (int i = 0; i < 12 && home().menu.cursor != 3; ++i) step(kDirDown);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 12);
    for (int i = 0; i < item; ++i) step(kDirDown);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 13 + item);
  }
};

TEST_F(TacticsPages, TheLevelBoxStoresTheLevel) {
  // Stored before the page opens, since the box takes its starting cursor from the block. One
  // press down then goes from 2 to 3, which confirm stores.
  current_block(home().work)[tactics::kLevel] = 2;
  ASSERT_NO_FATAL_FAILURE(open_item(0));
  EXPECT_EQ(home().menu.options.cursor, 2) << "on the stored level";
  step(kDirDown);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 12);
  EXPECT_EQ(current_block(home().work)[tactics::kLevel], 3);
}

TEST_F(TacticsPages, ModeOneNeedsADefender) {
  std::uint8_t* b = current_block(home().work);
  build_formation(nullptr, b, 2, 1, 0);
  b[tactics::kMode] = 0;
  ASSERT_NO_FATAL_FAILURE(open_item(1));
  step(kDirDown);
  step(kButtonConfirm);  // mode 1: the defenders' list
  ASSERT_EQ(home().step, 2);
  EXPECT_NE(defender_list_caption(0).root, nullptr) << "the list's caption";
  step(kButtonBack);
  EXPECT_EQ(defender_list_caption(0).root, nullptr);
  EXPECT_EQ(home().step, 1);
  EXPECT_EQ(b[tactics::kMode], 0) << "no defender picked: the mode stays";
  // The cursor is still on mode 1, so confirm opens the defenders' list again.
  step(kButtonConfirm);
  // -1 means not found. The two assertions below must come before the loops that wait for these
  // rows, as a row that does not exist would keep them running for ever.
  int keeper_or_forward = -1, defender = -1;
  for (int p = 0; p < kEditStarters; ++p) {
    const int r = b[formation::kRoles + p];
    if ((r == 0 || r > 7) && keeper_or_forward < 0) keeper_or_forward = p;
    if (r >= 1 && r <= 7 && defender < 0) defender = p;
  }
  ASSERT_GE(keeper_or_forward, 0);
  ASSERT_GE(defender, 0);
  while (home().list.cursor_row != keeper_or_forward) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().step, 2) << "refused";
  while (home().list.cursor_row != defender) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 12);
  EXPECT_EQ(b[tactics::kMode], 1);
  EXPECT_EQ(b[tactics::kChosen], defender);
}

TEST_F(TacticsPages, AChangedPanelAsksBeforeTheChangesAreDropped) {
  std::uint8_t* b = current_block(home().work);
  for (int i = 0; i < 4; ++i) b[tactics::kLetters + i] = 0;
  ASSERT_NO_FATAL_FAILURE(open_item(2));
  // Lets the panel slide in before a key is pressed: the loop ends when x meets target_x, or after
  // 60 steps at the latest.
  for (int i = 0; i < 60 && home().step == 1 && side_tactic_letters(0).x != side_tactic_letters(0).target_x; ++i) step();
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 12) << "unchanged: leaves at once";
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 15);
  for (int i = 0; i < 60 && side_tactic_letters(0).x != side_tactic_letters(0).target_x; ++i) step();
  const TacticLetters& panel = side_tactic_letters(0);
  const auto shown = [&] { return std::vector<int>{panel.meanings[0]->visible, panel.meanings[1]->visible, panel.meanings[2]->visible}; };
  EXPECT_EQ(shown(), (std::vector<int>{1, 0, 0})) << "the meaning of A";
  step(kDirLeft);
  EXPECT_EQ(side_tactic_letters(0).letters[0], 1);
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 0})) << "the meaning of B";
  // With a changed letter, back leads to step 2 instead of leaving. A second back returns to step
  // 1 with the letter kept, and confirm there writes it to the block and leaves.
  step(kButtonBack);
  ASSERT_EQ(home().step, 2) << "the question";
  step(kButtonBack);
  EXPECT_EQ(home().step, 1) << "back keeps the changes on screen";
  EXPECT_EQ(side_tactic_letters(0).letters[0], 1);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 12);
  EXPECT_EQ(b[tactics::kLetters], 1);
}

}  // namespace
