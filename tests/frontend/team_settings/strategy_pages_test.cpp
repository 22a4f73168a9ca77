// The formation-set menu and the strategy buttons: an alternative set is
// made from the main set when first edited, copying the main set replaces
// an alternative entirely, only a strategy already on a button can be
// picked, the picked button takes any strategy, strategy 7 waits for a
// defender, and the cursor wraps.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"

namespace {

TEST(StrategyWheel, TheCursorWraps) {
  // The wheel has 13 entries, 0 to 12, so a step past either end comes out at the other.
  EXPECT_EQ(strategy_wheel_step(12, 1), 0);
  EXPECT_EQ(strategy_wheel_step(0, -1), 12);
  EXPECT_EQ(strategy_wheel_step(5, 1), 6);
}

// These tests drive the open settings screen with button steps and then read the home side's
// state: sub_state names the page, step the stage within it, and the edit work holds the result.
class StrategyPages : public tstest::OpenScreenWorld {
 public:
  void SetUp() override {
    OpenScreenWorld::SetUp();
    build_formation(nullptr, formation_set_block(home().work, 0), 2, 1, 0);
    std::uint8_t* b = home().work.edit.work + lineup::kStrategyButtons;
    // Strategies 0, 1, 3 and 9 are on the buttons, so strategy 2 is on none and serves as the one
    // that must be refused.
    b[0] = 0, b[1] = 1, b[2] = 3, b[3] = 9;
  }
  void open_sets() {
    for (int i = 0; i < 12 && home().menu.cursor != 4; ++i) step(kDirDown);
    step(kButtonConfirm);
    // A failed ASSERT only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(home().sub_state, 17);
  }
  // Moves down only and has no step limit, so the item must be one the cursor can reach.
  void choose(int item) {
    while (home().menu.cursor != item) step(kDirDown);
    step(kButtonConfirm);
  }
  static std::uint8_t* buttons() { return home().work.edit.work + lineup::kStrategyButtons; }
};

TEST_F(StrategyPages, AnAlternativeSetStartsAsACopyOfTheMainSet) {
  // Set 1 is marked unused, so opening it has to create it from set 0. Set 2 is valid and holds a
  // depth of its own, so that the later copy has something to replace.
  formation_set_block(home().work, 1)[formation::kValid] = 0;
  formation_set_block(home().work, 2)[formation::kValid] = 1;
  formation_set_block(home().work, 2)[formation::kDepths] = 47;
  ASSERT_NO_FATAL_FAILURE(open_sets());
  choose(2);
  ASSERT_EQ(home().sub_state, 1);
  EXPECT_EQ(home().work.edit.formation_set, 1);
  // Byte 0 is left out of this comparison, and the valid flag gets its own check below. The later
  // copy over set 2 is compared whole.
  EXPECT_EQ(std::memcmp(formation_set_block(home().work, 0) + 1, formation_set_block(home().work, 1) + 1, kFormationBlockSize - 1), 0);
  EXPECT_EQ(formation_set_block(home().work, 1)[formation::kValid], 1);
  step(kButtonBack);  // the set's menu goes back to the formation-set menu
  ASSERT_EQ(home().sub_state, 17);
  // Copying the main set over set 2 replaces all of it.
  formation_set_block(home().work, 0)[formation::kLevels] = 2;
  choose(5);
  EXPECT_EQ(std::memcmp(formation_set_block(home().work, 0), formation_set_block(home().work, 2), kFormationBlockSize), 0);
  EXPECT_NE(strategy_copy_marks(0), nullptr) << "the copy item is marked";
  // The page stays in step 2 for a while after the copy; back is sent only once that has ended,
  // with a limit of 30 steps.
  for (int i = 0; i < 30 && home().step == 2; ++i) step();
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(strategy_copy_marks(0), nullptr) << "the mark leaves with the menu";
  EXPECT_EQ(home().work.edit.formation_set, 0);
}

TEST_F(StrategyPages, OnlyAStrategyOnAButtonCanBePickedAndSevenNeedsADefender) {
  ASSERT_NO_FATAL_FAILURE(open_sets());
  choose(1);
  ASSERT_EQ(home().sub_state, 18);
  EXPECT_EQ(home().work.edit.button_mode, 1);
  StrategyWheel& g = side_strategy_wheel(0);
  step(kDirDown);
  EXPECT_EQ(g.cursor, 0) << "no input while the wheel slides in";
  // The wheel ignores input until it has reached its target, so the moves below would be lost
  // without this wait.
  for (int i = 0; i < 120 && g.x != g.target_x; ++i) step();
  ASSERT_EQ(g.x, g.target_x);
  step(kDirDown);  // strategy 1 (button 2)
  step(kDirDown);  // strategy 2: on no button
  step(kButtonConfirm);
  EXPECT_EQ(g.picked, kNoButton) << "refused";
  step(kDirDown);  // 3 (button 3)
  step(kButtonConfirm);
  // `picked` is the button's index from 0, not the strategy: strategy 3 is on the third button.
  ASSERT_EQ(g.picked, 2);
  // Nine steps from 3 lead to 12, and the edited set changes with the cursor alone, before
  // anything is confirmed.
  for (int i = 0; i < 9; ++i) step(kDirDown);  // 12
  EXPECT_EQ(home().work.edit.formation_set, 2) << "strategy 12 previews set 2";
  step(kDirDown);
  EXPECT_EQ(g.cursor, 0);
  step(kButtonConfirm);
  // Strategy 0 is now on the first and the third button. Placing it also ends the pick, so the
  // next confirm picks again.
  EXPECT_EQ(buttons()[2], 0) << "a strategy may sit on several buttons";
  EXPECT_EQ(g.picked, kNoButton);
  // Strategy 7 on button 4.
  for (int i = 0; i < 9; ++i) step(kDirDown);
  ASSERT_EQ(g.cursor, 9);
  step(kButtonConfirm);
  ASSERT_EQ(g.picked, 3);
  step(kDirUp);
  step(kDirUp);
  ASSERT_EQ(g.cursor, 7);
  // Strategy 7 also needs a player, so confirming opens the list and the button keeps its 9 until
  // a defender is chosen.
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2) << "the defenders' list";
  EXPECT_NE(defender_list_caption(0).root, nullptr) << "the list's caption";
  step(kButtonBack);
  EXPECT_EQ(defender_list_caption(0).root, nullptr) << "the caption leaves with the list";
  EXPECT_EQ(buttons()[3], 9) << "no defender chosen: nothing stored";
  // Leaving the list kept both the pick and the cursor, so one confirm opens it again.
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2);
  const std::uint8_t* b = current_block(home().work);
  int forward = -1, defender = -1;
  for (int p = 0; p < kEditStarters; ++p) {
    const int r = b[formation::kRoles + p];
    // Roles 1 to 7 count as defenders. `forward` is just the first position with a higher role,
    // which is enough to test the refusal.
    if (r > 7 && forward < 0) forward = p;
    if (r >= 1 && r <= 7 && defender < 0) defender = p;
  }
  ASSERT_GE(forward, 0);
  ASSERT_GE(defender, 0);
  while (home().list.cursor_row != forward) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().step, 2) << "a forward is refused";
  while (home().list.cursor_row != defender) step(kDirDown, 10);
  step(kButtonConfirm);
  EXPECT_EQ(home().step, 1);
  EXPECT_EQ(buttons()[3], 7);
  // The chosen defender's position is stored beside the strategy number, so both change together.
  EXPECT_EQ(home().work.edit.work[lineup::kStrategyPlayer], defender);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 17);
}

}  // namespace
