// The split-squad line-up menu and the starter flags page: enough flags
// stay set, the keeper's can always be switched, and back leads to the
// page that opened them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/team_settings/team_settings.h"
#include "ui2d/sprites.h"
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

// The row under the list's cursor shows its player on the board: his
// marker pulses and the zones of the positions he can play are lit, the
// same as the board shows for his ability words.
TEST_F(LineupPages, TheRowsPlayerShowsHisZonesOnTheBoard) {
  // The keeper plays in goal, the player in slot 5 in central midfield
  // (word 2 bit 28) and anywhere across (word 3 bits 30-31 = 2).
  std::uint8_t* data = home().work.player_data;
  ASSERT_NE(data, nullptr);
  std::memset(data, 0, 16);
  data[3] = 0x40;
  std::uint8_t* five = data + 5 * kPlayerDataBytes;
  std::memset(five, 0, 16);
  five[11] = 0x10;
  five[15] = 0x80;
  home().lineup_return = 1;
  side_goto(home(), 4);
  step();
  auto lit = [&] {
    std::vector<int> out;
    for (int z = 0; z < kBoardZones; ++z)
      for (int v = 0; v < kZoneVariants; ++v)
        if (home().board.zone_sprites[z][v]->visible) out.push_back(2 * z + v);
    return out;
  };
  for (int row : {0, 5}) {
    to_row(row);
    EXPECT_EQ(home().board.highlighted, row);
    const std::vector<int> shown = lit();
    EXPECT_FALSE(shown.empty()) << row;
    FormationBoard& b = home().board;
    show_board_zones(b, position_abilities(home(), row));
    EXPECT_EQ(lit(), shown) << row;
  }
  EXPECT_EQ(lit(), (std::vector<int>{10, 11, 14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29}))
      << "zones 5, 7, 8, 9, 12, 13 and 14 on both flanks";
  to_row(0);
  EXPECT_EQ(lit(), (std::vector<int>{0, 1})) << "the keeper's goal area";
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
