// The formation pages on the running screen: the formation menu's lists,
// a stock formation picked on the wheel and built into the main set (or
// kept as the pending choice of an alternative set), the preview that
// leaves the data alone until a confirmation, and one player moved on the
// diagram.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/position_editor.h"
#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

class Pages : public tstest::OpenScreenWorld {
 public:
  // A press and the frames the wheel needs to come to rest.
  static void press(std::uint32_t word, int rest = 12) {
    step(word);
    for (int i = 0; i < rest; ++i) step();
  }
  void to_formation_menu() {
    ASSERT_EQ(home().sub_state, 1);
    press(kDirDown, 0);
    press(kDirDown, 0);
    press(kButtonConfirm, 0);
    ASSERT_EQ(home().sub_state, 5);
  }
  // From the formation menu: the picker, group `group` and its first entry.
  void pick_first_of_group(int group) {
    press(kButtonConfirm, 0);  // item 0: the picker
    ASSERT_EQ(home().sub_state, 6);
    for (int i = 0; i <= group; ++i) press(kDirDown);
    press(kButtonConfirm);
    ASSERT_EQ(home().step, 2) << "the group's formations";
    press(kButtonConfirm);
  }
};

TEST_F(Pages, APickedFormationIsBuiltIntoTheMainSet) {
  to_formation_menu();
  EXPECT_EQ(home().menu.count, 5) << "list B: before a match the computer's line-up can be chosen too";
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 6);
  press(kDirDown);  // 4-5-1
  press(kDirDown);  // 4-4-2
  EXPECT_EQ(home().picker.group, 1);
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0) << "moving only previews";
  EXPECT_EQ(home().board.role[5], [] {
    std::uint8_t b[kFormationBlockSize] = {};
    build_formation(nullptr, b, 2, 1, 0);
    return b[kRoles + 5];
  }()) << "the board shows the group's first formation";
  press(kButtonConfirm);
  press(kDirDown);
  press(kDirRight);  // A-2L
  press(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 5);
  std::uint8_t want[kFormationBlockSize];
  std::memcpy(want, before, sizeof want);
  build_formation(&home().work, want, 2, 2, 1);
  EXPECT_EQ(std::memcmp(want, current_block(home().work), sizeof want), 0);
  EXPECT_EQ(home().picker.root, nullptr) << "the picker is freed";
  EXPECT_EQ(home().menu_depth, 1);
}

TEST_F(Pages, TheClosingRowAndBackLeaveTheDataAsItWas) {
  to_formation_menu();
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  press(kButtonConfirm, 0);
  press(kDirDown);
  press(kDirDown);
  press(kButtonConfirm);
  press(kDirUp);  // the closing row of the group
  press(kButtonConfirm);
  EXPECT_EQ(home().step, 1) << "back on the group list";
  EXPECT_EQ(home().picker.shown_group, 9);
  press(kButtonBack);
  EXPECT_EQ(home().sub_state, 5);
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0);
  EXPECT_EQ(std::memcmp(home().board.role, before + kRoles, 11), 0) << "the board shows the real data again";
}

TEST_F(Pages, AnAlternativeSetKeepsThePickAsItsPendingChoice) {
  home().work.edit.formation_set = 1;
  press(kButtonConfirm, 0);  // the set menu's item 0: the formation menu
  ASSERT_EQ(home().sub_state, 5);
  EXPECT_EQ(home().menu.count, 3) << "list A: no automatic line-up";
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  pick_first_of_group(2);  // 4-3-3, A-1
  EXPECT_EQ(home().sub_state, 5);
  EXPECT_EQ(home().pending_type, 5);
  EXPECT_EQ(home().pending_variant, 2);
  EXPECT_EQ(home().pending_kind, 0);
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0);
  EXPECT_EQ(home().board.mode, 8) << "the board previews the pending formation";
  press(kButtonBack);
  EXPECT_EQ(home().pending_type, 255) << "back from the menu drops it";
}

TEST_F(Pages, OnePlayerMovedOnTheDiagramChangesOnlyHisSpot) {
  to_formation_menu();
  pick_first_of_group(1);  // 4-4-2, A-1
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  press(kDirDown, 0);
  press(kButtonConfirm, 0);  // item 1: move a player
  ASSERT_EQ(home().sub_state, 7);
  press(kDirDown, 12);
  press(kDirDown, 12);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 21);
  // The editor slides in from above and the banner out past the left edge.
  const std::int16_t banner_home = home().banner.x;
  EXPECT_LT(home().editor.y, -300);
  for (int i = 0; i < 40 && home().step != 2; ++i) step();
  ASSERT_EQ(home().step, 2);
  EXPECT_EQ(home().editor.y, -178);
  EXPECT_EQ(home().banner.x, banner_home - 256);
  ASSERT_EQ(home().editor.edited, 2);
  ASSERT_EQ(role_line(before[kRoles + 2]), 1);
  // Side 0's diagram is mirrored: up on the screen is down the grid.
  press(kDirUp, 0);
  press(kDirUp, 0);
  press(kDirRight, 0);  // one step back toward the own goal
  press(kButtonConfirm, 0);
  step();
  EXPECT_EQ(home().sub_state, 21) << "the editor and the banner first go back";
  EXPECT_NE(home().editor.root, nullptr);
  for (int i = 0; i < 40 && home().sub_state == 21; ++i) step();
  EXPECT_EQ(home().sub_state, 7) << "back on the player page";
  EXPECT_EQ(home().banner.x, banner_home);
  std::uint8_t want[kFormationBlockSize];
  std::memcpy(want, before, sizeof want);
  want[kDepths + 1] = static_cast<std::uint8_t>(before[kDepths + 1] - 1);
  want[kWidths + 1] = static_cast<std::uint8_t>(before[kWidths + 1] + 4);
  EXPECT_EQ(std::memcmp(want, current_block(home().work), sizeof want), 0);
  EXPECT_EQ(home().editor.root, nullptr);
  press(kButtonBack, 0);
  EXPECT_EQ(home().sub_state, 5);
  press(kButtonBack, 0);
  EXPECT_EQ(home().sub_state, 1);
}

TEST_F(Pages, AMoveIntoAFullLineIsRefused) {
  to_formation_menu();
  pick_first_of_group(6);  // 5-4-1
  press(kDirDown, 0);
  press(kButtonConfirm, 0);
  int mid = 0;
  for (int p = 1; p <= 10 && !mid; ++p)
    if (role_line(current_block(home().work)[kRoles + p]) == 2) mid = p;
  ASSERT_GT(mid, 0);
  for (int i = 0; i < mid; ++i) press(kDirDown, 12);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 21);
  for (int i = 0; i < 40 && home().step != 2; ++i) step();
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  while (home().editor.cursor_x > 12) press(kDirRight, 0);  // mirrored: right goes back
  press(kButtonConfirm, 0);
  EXPECT_EQ(home().sub_state, 21) << "the defence is full";
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0);
}

// A defender moved up into the midfield does not fit his position there:
// the positions of the midfield are offered beside his dot, and the one
// chosen is stored with his new spot.
TEST_F(Pages, APlayerMovedIntoAnotherLineTakesAPositionOfThatLine) {
  to_formation_menu();
  pick_first_of_group(1);  // 4-4-2, A-1
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  ASSERT_EQ(role_line(before[kRoles + 2]), 1);
  press(kDirDown, 0);
  press(kButtonConfirm, 0);  // move a player
  press(kDirDown, 12);
  press(kDirDown, 12);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 21);
  for (int i = 0; i < 40 && home().step != 2; ++i) step();
  PositionEditor& e = home().editor;
  while (e.cursor_x < 22) press(kDirLeft, 0);  // mirrored: left goes up the pitch
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().step, 4) << "the positions of the midfield";
  OptionPopupList& box = home().menu.options;
  ASSERT_GT(box.count, 0);
  for (int i = 0; i < box.count; ++i) EXPECT_EQ(role_line(representative_role(box.values[i])), 2) << i;
  // The box stands beside the dot, inside the editor.
  const Rect at = place_popup_at_dot(e, box.box.w, box.box.h);
  EXPECT_GE(at.x, 0);
  EXPECT_LE(at.x + at.w, 282);
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0) << "nothing stored while choosing";
  int guard = 0;
  while (!box.enabled[box.cursor] && guard++ < 8) press(kDirDown, 0);
  ASSERT_TRUE(box.enabled[box.cursor]);
  const int code = box.values[box.cursor];
  const std::uint8_t x = static_cast<std::uint8_t>(e.cursor_x), y = static_cast<std::uint8_t>(e.cursor_y);
  press(kButtonConfirm, 0);
  EXPECT_EQ(home().step, 2) << "back on the diagram";
  const std::uint8_t* set = current_block(home().work);
  EXPECT_EQ(set[kRoles + 2], representative_role(code));
  EXPECT_EQ(set[kDepths + 1], x);
  EXPECT_EQ(set[kWidths + 1], y);
  press(kButtonBack, 0);  // the cursor is on his stored spot: leave
  for (int i = 0; i < 40 && home().sub_state == 21; ++i) step();
  EXPECT_EQ(home().sub_state, 7);
}

// While the editor is open the shoulder button takes the next player: the
// spot of the one being edited is applied first, and a spot in a line
// without room keeps him.
TEST_F(Pages, TheShoulderButtonAppliesTheSpotAndEditsTheNextPlayer) {
  to_formation_menu();
  pick_first_of_group(1);  // 4-4-2, A-1
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  press(kDirDown, 0);
  press(kButtonConfirm, 0);  // move a player
  press(kDirDown, 12);
  press(kDirDown, 12);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 21);
  for (int i = 0; i < 40 && home().step != 2; ++i) step();
  PositionEditor& e = home().editor;
  ASSERT_EQ(e.edited, 2);
  press(kDirUp, 0);  // 2 units across the grid
  press(0x800, 0);
  EXPECT_EQ(home().step, 2);
  EXPECT_EQ(e.edited, 3) << "the next player";
  EXPECT_EQ(current_block(home().work)[kWidths + 1], before[kWidths + 1] + 2) << "the first one's spot applied";
  EXPECT_EQ(e.cursor_y, before[kWidths + 2]) << "the next one starts from his own spot";
  // Taken far up the pitch, into the attack, his position does not fit.
  while (e.cursor_x < 40) press(kDirLeft, 0);
  press(0x800, 0);
  EXPECT_EQ(home().step, 4) << "the positions of the line he stands in";
  press(kButtonBack, 0);
  EXPECT_EQ(home().step, 2);
  EXPECT_EQ(e.edited, 3) << "still him";
}

TEST_F(Pages, TheAutomaticLineUpQuestionsLeadBackToTheMenu) {
  to_formation_menu();
  press(kDirDown, 0);
  press(kDirDown, 0);
  press(kDirDown, 0);
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 9);
  press(kDirUp, 0);  // yes
  press(kButtonConfirm, 0);
  ASSERT_EQ(home().sub_state, 10) << "before a match the second question follows";
  press(kButtonBack, 0);
  EXPECT_EQ(home().sub_state, 9) << "back returns to the first question";
  press(kButtonConfirm, 0);  // no
  EXPECT_EQ(home().sub_state, 5);
  EXPECT_EQ(home().question.root, nullptr);
  EXPECT_EQ(home().menu_depth, 1);
}

// The number label: nothing while the number byte is 255; else one digit
// of (number - base) modulo 10 beside its icon, placed further right for
// text language 1.
TEST_F(Pages, TheBoardsNumberLabelShowsOneDigitOfTheNumberOverItsBase) {
  FormationBoard& b = home().board;
  board_redraw(b);
  EXPECT_EQ(b.number_label, nullptr) << "the number byte starts at 255";
  struct Case {
    int number, base, language;
    const char* digit;
    float x;
  };
  const Case cases[] = {{7, 0, 0, "7", 94}, {12, 0, 0, "2", 94}, {3, 5, 0, "8", 94}, {4, 1, 1, "3", 104}};
  const int language = text_language();
  for (const Case& c : cases) {
    set_text_language(c.language);
    b.number_byte = static_cast<std::uint8_t>(c.number);
    b.base_byte = static_cast<std::uint8_t>(c.base);
    board_redraw(b);
    EXPECT_STREQ(b.number_digit, c.digit) << c.number << "-" << c.base;
    ASSERT_NE(b.number_icon, nullptr);
    EXPECT_FLOAT_EQ(b.number_icon->corners[0][0], c.x) << c.language;
  }
  set_text_language(language);
  b.number_byte = kBoardNone;
  update_board_number_label(b);
  EXPECT_EQ(b.number_label, nullptr);
}

}  // namespace
