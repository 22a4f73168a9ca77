// The split-squad line-up menu and the starter flags page: enough flags
// stay set, the keeper's can always be switched, and back leads to the
// page that opened them.
#include <gtest/gtest.h>

#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"

namespace {

class LineupPages : public tstest::OpenScreenWorld {
 public:
  void to_row(int r) {
    while (home().list.cursor_row < r) step(kDirDown, 12);
    while (home().list.cursor_row > r) step(kDirUp, 12);
  }
};

TEST_F(LineupPages, AtLeastTheMinimumOfFlagsStaysSet) {
  std::uint8_t* flags = home().work.edit.position_flags;
  for (int p = 0; p < 11; ++p) flags[p] = p >= 1 && p <= 3;
  home().starter_flag_minimum = 3;
  home().lineup_return = 1;
  side_goto(home(), 4);
  ASSERT_EQ(home().sub_state, 4);
  step();
  to_row(2);
  step(kButtonConfirm);
  EXPECT_EQ(flags[2], 1) << "three set, the minimum: refused";
  to_row(4);
  step(kButtonConfirm);
  EXPECT_EQ(flags[4], 1) << "setting a flag is always allowed";
  to_row(2);
  step(kButtonConfirm);
  EXPECT_EQ(flags[2], 0) << "four set: one may go";
  to_row(0);
  step(kButtonConfirm);
  EXPECT_EQ(flags[0], 1) << "the keeper's flag switches freely";
  step(kButtonConfirm);
  EXPECT_EQ(flags[0], 0);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1) << "back to the page that opened it";
}

TEST_F(LineupPages, TheLineUpMenuLeadsToBothPagesAndBack) {
  home().menu_depth = 1;
  side_goto(home(), 3);
  ASSERT_EQ(home().sub_state, 3);
  EXPECT_EQ(home().menu.count, 2);
  step(kDirDown);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 4);
  EXPECT_EQ(home().menu_depth, 2);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 3) << "the flags page returns to the menu";
  EXPECT_EQ(home().menu.cursor, 1) << "at the entry chosen before";
  step(kDirUp);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 2);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 3);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(home().menu_depth, 0);
}

}  // namespace
