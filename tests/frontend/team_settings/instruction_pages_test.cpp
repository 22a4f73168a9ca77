// The player instruction pages: the instruction menu closes what a keeper
// cannot have, the mentality and the run directions (never more than two),
// the marking with its opponent, a role change that ends strategy mode 1
// for its chosen player, and the other side's man-markers losing a player
// who can no longer play.
#include <gtest/gtest.h>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/instruction_pages.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "ts_fixture.h"

namespace {

// Drives the direction pad, the role alternatives and the instruction pages, partly by direct
// calls and partly by button presses on an open screen. The page tests set bytes in the current
// formation block, open the instruction menu for one line-up position, press through a sub-page
// and read the same block back. The block and the global team settings are shared by the test and
// the pages, so bytes a page reads on opening have to be set before open_for. The sub_state and
// step checks along the way keep later presses from landing on the wrong page.
TEST(DirectionSelector, NeighboursPicksAndTheRestrictedPad) {
  struct Case {
    int cell, way, want;  // way: 0 left, 1 right, 2 up, 3 down
  } cases[] = {{0, 0, 1}, {0, 1, 5}, {0, 2, 3}, {0, 3, 7}, {1, 1, 0}, {2, 1, 3}, {3, 3, 0}, {4, 3, 5},
               {6, 0, 7}, {8, 2, 1}, {5, 1, 5}, {7, 3, 7}};
  // Cell 0 is the middle and 1 to 8 run clockwise from the left, so 3 is up, 5 right and 7 down. A
  // move past the rim stays put (5 to the right gives 5), and moving inwards from 1 or 3 returns
  // to 0.
  for (const Case& c : cases) EXPECT_EQ(direction_neighbour(c.cell, c.way), c.want) << c.cell << " " << c.way;
  EXPECT_EQ(direction_glyph_index(1, 0), 1);
  EXPECT_EQ(direction_glyph_index(1, 1), 5) << "mirrored: the opposite direction's glyph";
  // Mirroring is half a turn, four cells on within 1 to 8: 1 becomes 5, and 6 becomes 10, which
  // wraps to 2.
  EXPECT_EQ(direction_glyph_index(6, 1), 2);

  DirectionSelector d;
  open_direction_selector(d, 0);
  set_direction_picked(d, 2, 1);
  set_direction_picked(d, 6, 1);
  set_direction_picked(d, 7, 1);
  EXPECT_EQ(d.picked[0], 2);
  EXPECT_EQ(d.picked[1], 6) << "a third pick changes nothing but the cell's colour";
  // Clearing the first pick leaves a gap instead of moving 6 forward; the next pick fills that
  // gap, so the two slots do not keep the order of picking.
  set_direction_picked(d, 2, 0);
  EXPECT_EQ(d.picked[0], 0);
  set_direction_picked(d, 7, 1);
  EXPECT_EQ(d.picked[0], 7) << "the freed slot takes the next pick";
  set_direction_restricted(d, 1);
  // The restricted pad leaves only the middle, left and right cells open, whichever were open
  // before.
  for (int c = 0; c < kSelectorCells; ++c) EXPECT_EQ(d.available[c], c == 0 || c == 1 || c == 5 ? 1 : 0) << c;
  set_direction_restricted(d, 0);
  EXPECT_EQ(d.available[3], 0) << "leaving the restricted mode keeps the marks";
  reset_direction_selector(d);
  EXPECT_EQ(d.available[3], 1);
  EXPECT_EQ(d.picked[1], 0);
}

class SelectorInput : public tstest::TeamSettingsWorld {};

TEST_F(SelectorInput, RestrictedUpAndDownDoNothingAndALockedCellIsRefused) {
  DirectionSelector d;
  open_direction_selector(d, 0);
  set_direction_restricted(d, 1);
  // The result tells the caller what the press did: 0 nothing, 1 back, 2 confirm on an open cell,
  // 3 the cursor moved, 4 confirm on a closed cell. The press has to be set before the selector
  // reads it.
  auto input = [&](std::uint32_t word) {
    tstest::press(0, word);
    return direction_selector_input(d, 0);
  };
  EXPECT_EQ(input(kDirUp), 0);
  EXPECT_EQ(input(kDirDown), 0);
  EXPECT_EQ(input(kDirRight), 3);
  EXPECT_EQ(direction_selector_cell(d), 5);
  EXPECT_EQ(input(kButtonConfirm), 2);
  set_direction_restricted(d, 0);
  // Cell 3 is still closed, since leaving the restricted mode does not reopen cells; placing the
  // cursor there directly makes the confirm hit a closed cell.
  select_direction_cell(d, 3);
  EXPECT_EQ(input(kButtonConfirm), 4);
  EXPECT_EQ(input(kButtonBack), 1);
  DirectionSelector m;
  open_direction_selector(m, 1);
  // The comma operator runs the press before the selector reads it, both inside one expectation.
  EXPECT_EQ((tstest::press(0, kDirLeft), direction_selector_input(m, 0)), 3);
  EXPECT_EQ(direction_selector_cell(m), 5) << "a mirrored side turns the stick with the pad";
}

TEST(RoleAlternatives, ByTheLineOfTheRole) {
  std::uint8_t codes[8];
  for (std::uint8_t role : {std::uint8_t{1}, std::uint8_t{20}, std::uint8_t{38}}) {
    const int n = role_alternatives(role, codes);
    const int line = role_line(role);
    EXPECT_EQ(n, line == 1 ? 3 : line == 2 ? 7 : 4) << int(role);
    // Codes and roles are numbered differently, so each code is turned back into a role before its
    // line is compared. The longest answer is 7 codes, which fits the array of 8.
    for (int i = 0; i < n; ++i) EXPECT_EQ(role_line(representative_role(codes[i])), line) << int(codes[i]);
  }
}

// Adds the walk from the main menu to one player's instruction menu, and builds a fixed formation
// once the screen is open, so the positions have known roles. An ASSERT inside a helper ends only
// that helper, which is why the tests wrap these calls in ASSERT_NO_FATAL_FAILURE.
class InstructionPages : public tstest::OpenScreenWorld {
 public:
  void SetUp() override {
    OpenScreenWorld::SetUp();
    build_formation(nullptr, current_block(home().work), 2, 1, 0);
  }
  // The instruction menu of the player at line-up position `row`.
  void open_for(int row) {
    // The limit of 12 presses lets a missing menu entry fail at the sub_state check below instead
    // of looping forever.
    for (int i = 0; i < 12 && home().menu.cursor != 5; ++i) step(kDirDown);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 19);
    while (home().list.cursor_row != row) step(home().list.cursor_row < row ? kDirDown : kDirUp, 10);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 20);
  }
  void choose(int entry) {
    while (home().menu.options.cursor != entry) step(kDirDown);
    step(kButtonConfirm);
  }
  // The second argument is an offset within the field, not always a position: the run bytes need
  // nine per position, so position 4 starts at 9 * 4 = 36.
  static std::uint8_t* byte(std::size_t field, int p) { return current_block(home().work) + field + p; }
  // Rolls the marking page's opponent picker down (each roll left to end)
  // until it offers the other side's line-up position `pos`.
  void roll_picker_to(int pos) {
    const OpponentPicker& p = side_opponent_picker(0);
    // One full turn of the drum is enough to reach any opponent on offer; an absent one ends the
    // loop and fails the check below.
    for (int i = 0; i < kOpponentRows && p.selected != pos; ++i) step(kDirDown, 10);
    ASSERT_EQ(p.selected, pos);
    EXPECT_EQ(home().board.highlighted, pos) << "the board shows the picker's opponent";
  }
};

TEST_F(InstructionPages, TheKeeperGetsOnlyRunsAndAMentality) {
  ASSERT_NO_FATAL_FAILURE(open_for(0));
  const OptionPopupList& box = home().menu.options;
  ASSERT_EQ(box.count, 5);
  EXPECT_EQ(box.enabled[0], 1);
  EXPECT_EQ(box.enabled[1], 1);
  // Entries 2 to 4 stay in the keeper's menu but closed, so entry numbers mean the same for every
  // player.
  EXPECT_EQ(box.enabled[2], 0);
  EXPECT_EQ(box.enabled[3], 0);
  EXPECT_EQ(box.enabled[4], 0);
  choose(1);
  ASSERT_EQ(home().sub_state, 24);
  while (home().menu.options.cursor != 2) step(kDirDown);
  step(kButtonConfirm);
  EXPECT_EQ(*byte(formation::kLines, 0), 2);
  ASSERT_EQ(home().sub_state, 20);
  EXPECT_EQ(home().menu.options.cursor, 1) << "back on the mentality entry";
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 19);
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1);
}

TEST_F(InstructionPages, TheShoulderButtonsChangeThePlayerWhileTheMenuIsOpen) {
  ASSERT_NO_FATAL_FAILURE(open_for(0));
  const OptionPopupList& box = home().menu.options;
  step(kDirDown);
  const std::uint8_t page = home().list.column_page;
  step(kPageForward, 8);
  EXPECT_EQ(home().list.cursor_row, 1);
  EXPECT_EQ(home().list.column_page, page) << "the column page stays";
  EXPECT_EQ(home().sub_state, 20);
  EXPECT_EQ(box.cursor, 1) << "on the same entry";
  EXPECT_EQ(box.enabled[2], 1) << "an outfield player may mark";
  step(kPageBack, 8);
  // From row 1 the first press reaches the keeper at row 0 and the second wraps past him.
  step(kPageBack, 8);
  EXPECT_EQ(home().list.cursor_row, kEditStarters - 1) << "round to the last starter";
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 19);
  EXPECT_EQ(home().list.page_switching, 1);
}

TEST_F(InstructionPages, AThirdRunDirectionWaitsUntilOneIsCleared) {
  std::uint8_t* run = byte(formation::kRunBytes, 9 * 4);
  // Clears the runs before the page opens, so directions the formation brought along do not use up
  // the two allowed.
  for (int d = 1; d <= 8; ++d) run[d] = 0;
  ASSERT_NO_FATAL_FAILURE(open_for(4));
  choose(0);
  ASSERT_EQ(home().sub_state, 23);
  const DirectionSelector& d = side_direction_selector(0);
  // Each toggle counts on the cursor starting in the middle. An accepted pick or a clearing sends
  // it back there, but a refused one leaves it on the cell.
  auto toggle = [&](std::uint32_t dir) {
    step(dir);
    step(kButtonConfirm);
  };
  toggle(kDirUp);     // cell 3
  toggle(kDirRight);  // cell 5
  EXPECT_EQ(run[3], 1);
  EXPECT_EQ(run[5], 1);
  EXPECT_EQ(direction_selector_cell(d), 0);
  EXPECT_EQ(d.picked[0], 3);
  EXPECT_EQ(d.picked[1], 5);
  toggle(kDirDown);  // cell 7: refused
  EXPECT_EQ(run[7], 0);
  // Because the cursor still stands on the refused cell 7, back only recentres it and the page
  // stays open.
  step(kButtonBack);  // cursor back to the middle
  EXPECT_EQ(direction_selector_cell(d), 0);
  toggle(kDirUp);  // clears cell 3
  EXPECT_EQ(run[3], 0);
  toggle(kDirDown);
  EXPECT_EQ(run[7], 1);
  // Confirm on the middle cell picks no direction but closes the page.
  step(kButtonConfirm);  // done
  EXPECT_EQ(home().sub_state, 20);
}

TEST_F(InstructionPages, ManMarkingAlwaysComesWithAnOpponent) {
  *byte(formation::kMarkingKinds, 3) = 1;
  *byte(formation::kMarkedPositions, 3) = 255;
  ASSERT_NO_FATAL_FAILURE(open_for(3));
  choose(2);
  ASSERT_EQ(home().sub_state, 25);
  step(kDirDown);  // value 2: needs an opponent
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2);
  // Kind and opponent are stored together at the last step, so leaving halfway cannot give a
  // man-marker without an opponent.
  EXPECT_EQ(*byte(formation::kMarkingKinds, 3), 1) << "not stored before the opponent";
  ASSERT_NO_FATAL_FAILURE(roll_picker_to(3));  // the other side's position 3
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 3);
  step(kDirDown);  // kind 3
  step(kButtonConfirm);
  EXPECT_EQ(*byte(formation::kMarkingKinds, 3), 3);
  EXPECT_EQ(*byte(formation::kMarkedPositions, 3), 3);
  // When that opponent can no longer play, the marker falls back to kind 1.
  TeamSettingsSide& away = g_team_settings.sides[1];
  // Absence is kept by squad slot while markers name line-up positions, so position 3 is
  // translated first.
  away.work.absent[slot_at(away.work, 3)] = 1;
  // Takes the side that lost the player and corrects the marking bytes of the opposing side.
  cross_side_marking_check(away);
  EXPECT_EQ(*byte(formation::kMarkingKinds, 3), 1);
  EXPECT_EQ(*byte(formation::kMarkedPositions, 3), 255);
}

TEST_F(InstructionPages, ARoleChangeOfTheChosenPlayerEndsStrategyModeOne) {
  std::uint8_t* b = current_block(home().work);
  // A player with an open alternative to his own position code.
  int chosen = -1;
  // Finds a player by the same rule the page uses to enable entries, so the test does not depend
  // on which position of the formation happens to have a choice.
  for (int p = 1; p < kEditStarters && chosen < 0; ++p) {
    std::uint8_t codes[8];
    const int n = role_alternatives(b[formation::kRoles + p], codes);
    for (int i = 0; i < n; ++i)
      if (codes[i] != 1 && codes[i] != role_position_code(b[formation::kRoles + p]) && position_code_allowed(p, b, codes[i]))
        chosen = p;
  }
  ASSERT_GT(chosen, 0);
  b[tactics::kMode] = 1;
  b[tactics::kChosen] = static_cast<std::uint8_t>(chosen);
  const int own = role_position_code(b[formation::kRoles + chosen]);
  ASSERT_NO_FATAL_FAILURE(open_for(chosen));
  choose(4);
  ASSERT_EQ(home().sub_state, 22);
  const OptionPopupList& box = home().menu.options;
  ASSERT_EQ(box.values[box.cursor], own) << "on his code";
  int other = -1;
  for (int i = 0; i < box.count && other < 0; ++i)
    if (box.values[i] != 1 && box.values[i] != own && box.enabled[i]) other = i;
  ASSERT_GE(other, 0);
  while (box.cursor != other) step(kDirDown);
  // Read before the confirm, because the same popup list is filled again for the menu that comes
  // back.
  const int code = box.values[other];
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 20);
  // The page stores the code's representative role, not the code itself.
  EXPECT_EQ(b[formation::kRoles + chosen], representative_role(code));
  EXPECT_EQ(b[tactics::kMode], 0);
}


TEST_F(InstructionPages, TheMarkedOpponentIsThePickersEntryAndOnlyPlayersWhoCanPlayAreOffered) {
  TeamSettingsSide& away = g_team_settings.sides[1];
  away.work.absent[slot_at(away.work, 5)] = 1;
  *byte(formation::kMarkingKinds, 6) = 2;
  *byte(formation::kMarkedPositions, 6) = 2;
  ASSERT_NO_FATAL_FAILURE(open_for(6));
  choose(2);
  ASSERT_EQ(home().sub_state, 25);
  while (home().menu.options.cursor != 2) step(kDirDown);
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2);
  const OpponentPicker& p = side_opponent_picker(0);
  EXPECT_EQ(p.source, &away.work);
  EXPECT_EQ(p.selected, 2) << "set to his marked opponent";
  EXPECT_EQ(home().board.highlighted, 2);
  ASSERT_EQ(p.count, kOpponentRows - 1);
  for (int i = 0; i < p.count; ++i) EXPECT_NE(p.entries[i], 5) << "an absent player is never offered";
  // Rolling the whole drum never stops on him either.
  for (int i = 0; i < p.count; ++i) {
    // As many rolls as there are entries make one full turn, so every stop is seen, including the
    // wrap from last to first.
    step(kDirDown, 10);
    EXPECT_NE(p.selected, 5);
  }
  ASSERT_NO_FATAL_FAILURE(roll_picker_to(6));
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 3);
  step(kButtonBack);  // the picker comes back on the same opponent
  ASSERT_EQ(home().step, 2);
  EXPECT_NE(p.root, nullptr);
  EXPECT_EQ(p.selected, 6);
  // The first confirm accepts opponent 6 and the second accepts kind 2; only after both are the
  // two bytes read.
  step(kButtonConfirm);
  step(kButtonConfirm);  // kind 2
  EXPECT_EQ(*byte(formation::kMarkingKinds, 6), 2);
  EXPECT_EQ(*byte(formation::kMarkedPositions, 6), 6);
  EXPECT_EQ(p.root, nullptr) << "the picker is freed";
  EXPECT_EQ(home().step, 0);
}

}  // namespace
