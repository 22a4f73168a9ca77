// The position editor: the line rules that decide where a player may be
// confirmed, the cursor's steps and limits, back, the mirrored side and
// the writing of the spot into the current set.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/position_editor.h"
#include "modes/team_records.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

// Each test first fills set 0 with a known formation, points the editor at a player and then sends
// single pad words through position_editor_input. The editor keeps its own cursor, and the test
// that stores a spot finds the set's block changed only after store_edited_position.
class Editor : public tstest::TeamSettingsWorld {
 public:
  PositionEditor e;
  TeamEditWork w;
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    load_edit_work(0, w, 0, 2);
    w.edit.formation_set = 0;
  }
  void TearDown() override {
    free_position_editor(e);
    TeamSettingsWorld::TearDown();
  }
  // The block has to be built before load_position_editor runs, so that the editor starts from
  // this formation and not from the one load_edit_work brought in.
  void use(int row, int variant, int kind) {
    build_formation(nullptr, current_block(w), row, variant, kind);
    create_position_editor(e, 0, 0, 0, 0, 0, 7000);
    load_position_editor(e, w);
  }
  // One pad word lasts for exactly one input call, and the pads are cleared so that nothing stays
  // held for the next. The tests rely on these results: 0 nothing happened, 1 leave the editor, 2
  // confirmed, 3 the cursor moved, 4 the spot was refused, 5 confirmed with the extra button.
  int press(std::uint32_t word) {
    tstest::press(0, word);
    const int r = position_editor_input(e, 0);
    tstest::clear_pads();
    return r;
  }
  // The first position whose role plays in a line (1 defence ...).
  int first_in_line(int line) {
    // Position 0 is the keeper and belongs to no outfield line, so the search starts at 1. Callers
    // pass the result straight on, so the chosen formation needs a player in the wanted line.
    for (int p = 1; p <= 10; ++p)
      if (role_line(current_block(w)[kRoles + p]) == line) return p;
    return -1;
  }
  // Ends only if every press brings the cursor nearer. The target must lie inside the editor's
  // area, and the editor must not be mirrored, because there right lowers cursor_x and the first
  // loop would run to the edge and never finish.
  void move_to(int x) {
    while (e.cursor_x < x) press(kDirRight);
    while (e.cursor_x > x) press(kDirLeft);
  }
};

TEST_F(Editor, WithFiveDefendersAMidfielderCannotJoinThem) {
  use(15, 0, 0);  // 5-4-1
  int defenders = 0;
  for (int p = 1; p <= 10; ++p) defenders += role_line(current_block(w)[kRoles + p]) == 1;
  ASSERT_EQ(defenders, 5);
  select_edited_player(e, first_in_line(2));
  // Column 10 belongs to the defence, which ends at column 15, so the midfielder is refused.
  // Column 20 lies in the midfield's 16 to 34 and is accepted.
  move_to(10);
  EXPECT_EQ(press(kButtonConfirm), 4);
  move_to(20);
  EXPECT_EQ(press(kButtonConfirm), 2);
  EXPECT_EQ(press(kButtonExtra), 5) << "the second button confirms too";
}

TEST_F(Editor, ALineAtItsMinimumKeepsItsPlayersIn) {
  use(0, 0, 0);  // 4-5-1: one forward
  select_edited_player(e, first_in_line(3));
  EXPECT_EQ(e.line_open[2], 1);
  EXPECT_EQ(e.line_open[0] + e.line_open[1], 0) << "the only forward may not leave the attack";
  // Column 30 is still midfield and is refused; 40 is past the border at 35 and is accepted.
  move_to(30);
  EXPECT_EQ(press(kButtonConfirm), 4);
  move_to(40);
  EXPECT_EQ(press(kButtonConfirm), 2);
  // A defender of four may move up into the midfield while it has room.
  select_edited_player(e, first_in_line(1));
  EXPECT_EQ(e.line_open[1], 1);
  EXPECT_EQ(e.line_open[2], 1);
}

TEST_F(Editor, TheCursorStepsStopsAtTheAreaAndGoesBack) {
  use(2, 1, 0);
  const int p = first_in_line(1);
  select_edited_player(e, p);
  const int x0 = e.cursor_x, y0 = e.cursor_y;
  EXPECT_EQ(press(kDirRight), 3);
  EXPECT_EQ(e.cursor_x, x0 + 1);
  EXPECT_EQ(press(kDirRight | kButtonFast), 3);
  EXPECT_EQ(e.cursor_x, x0 + 3) << "doubled while the fast button is held";
  EXPECT_EQ(press(kDirDown), 3);
  // One vertical press moves two grid rows, against one column for a horizontal press.
  EXPECT_EQ(e.cursor_y, y0 + 2);
  // Sixty presses are more than the area has columns, so the cursor reaches the last one, 47, from
  // any start.
  for (int i = 0; i < 60; ++i) press(kDirRight);
  EXPECT_EQ(e.cursor_x, 47);
  EXPECT_EQ(press(kDirRight), 0) << "no move at the edge";
  for (int i = 0; i < 80; ++i) press(kDirUp);
  EXPECT_EQ(e.cursor_y, 6);
  EXPECT_EQ(press(kButtonBack), 3) << "the first back returns to the stored spot";
  EXPECT_EQ(e.cursor_x, x0);
  EXPECT_EQ(e.cursor_y, y0);
  EXPECT_EQ(press(kButtonBack), 1);
}

TEST_F(Editor, TheMirroredSideMovesTheOtherWayOnTheGrid) {
  build_formation(nullptr, current_block(w), 2, 1, 0);
  create_position_editor(e, 0, 0, 0, 1, 0, 7000);
  load_position_editor(e, w);
  select_edited_player(e, 2);
  const int x0 = e.cursor_x;
  float before[2];
  grid_to_diagram(e, e.cursor_x, e.cursor_y, before);
  press(kDirRight);
  // The diagram's x is counted back from column 48 on this side, so one grid column less draws the
  // dot 5.4375 units further right.
  EXPECT_EQ(e.cursor_x, x0 - 1);
  float after[2];
  grid_to_diagram(e, e.cursor_x, e.cursor_y, after);
  EXPECT_GT(after[0], before[0]) << "but to the right on the screen";
}

TEST_F(Editor, StoringWritesOnlyTheEditedPlayersDepthAndWidth) {
  use(2, 1, 0);
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(w), sizeof before);
  select_edited_player(e, 4);
  move_to(e.cursor_x + 2);
  press(kDirDown);
  store_edited_position(e, w);
  const std::uint8_t* after = current_block(w);
  for (int i = 0; i < kFormationBlockSize; ++i) {
    // Depths and widths have no entry for the keeper, so position 4 is at index 3. Two steps right
    // add 2 to the depth and one step down adds 2 to the width.
    if (i == static_cast<int>(kDepths) + 3) EXPECT_EQ(after[i], before[i] + 2);
    else if (i == static_cast<int>(kWidths) + 3) EXPECT_EQ(after[i], before[i] + 2);
    else EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
  select_edited_player(e, 0);
  EXPECT_EQ(e.edited, 255) << "the keeper is not edited";
  store_edited_position(e, w);
  EXPECT_EQ(std::memcmp(after, current_block(w), kFormationBlockSize), 0);
}

TEST(EditorGrid, LinesAndDiagramUnits) {
  EXPECT_EQ(grid_line_of(15), 0);
  EXPECT_EQ(grid_line_of(16), 1);
  EXPECT_EQ(grid_line_of(34), 1);
  EXPECT_EQ(grid_line_of(35), 2);
  PositionEditor e;
  float at[2];
  // A column is 5.4375 units wide and a row 21/13 high: 48 * 5.4375 = 261 and 104 * 21 / 13 = 168.
  // Mirrored, column 48 lands on 0.
  grid_to_diagram(e, 48, 104, at);
  EXPECT_FLOAT_EQ(at[0], 261.0f);
  EXPECT_FLOAT_EQ(at[1], 168.0f);
  e.mirror = 1;
  grid_to_diagram(e, 48, 104, at);
  EXPECT_FLOAT_EQ(at[0], 0.0f);
  const std::int16_t defence[4] = {1, 5, 14, 94};
  const Rect r = grid_rect_to_diagram(e, defence);
  // Mirrored, the left edge comes from the area's far side: 48 - 15 = 33 columns, or 179.4375
  // units, with a width of 13 columns, or 70.6875.
  EXPECT_FLOAT_EQ(r.x, (48 - 15) * 5.4375f);
  EXPECT_FLOAT_EQ(r.w, 13 * 5.4375f);
}

// A pop-up beside the edited player's dot turns to the dot's other side
// where it would reach the frame's right or bottom edge.
TEST_F(Editor, APopUpStandsBesideTheDotAndTurnsAtTheEdges) {
  use(0, 0, 0);
  // The pop-up starts 10 units right of and 6 below the cursor's spot. At column 40 that is 227.5,
  // and 100 more would pass the frame's 261, so its own width is taken off and it starts at 127.5.
  // Rows 95 and 99 turn upwards by the height of 60 in the same way.
  struct Case {
    int x, y;
    float want_x, want_y;
  } cases[] = {
      {10, 20, 10 * 5.4375f + 10, 20 * 21.0f / 13 + 6},
      {40, 20, 40 * 5.4375f + 10 - 100, 20 * 21.0f / 13 + 6},
      {10, 95, 10 * 5.4375f + 10, 95 * 21.0f / 13 + 6 - 60},
      {2, 99, 2 * 5.4375f + 10, 99 * 21.0f / 13 + 6 - 60},
  };
  for (const Case& c : cases) {
    e.cursor_x = static_cast<std::int16_t>(c.x), e.cursor_y = static_cast<std::int16_t>(c.y);
    const Rect r = place_popup_at_dot(e, 100, 60);
    EXPECT_NEAR(r.x, c.want_x, 0.01f) << c.x << "," << c.y;
    EXPECT_NEAR(r.y, c.want_y, 0.01f) << c.x << "," << c.y;
  }
  // 47 * 5.4375 + 10 - 300 is below zero, so the result is held at 0.
  e.cursor_x = 47;
  EXPECT_EQ(place_popup_at_dot(e, 300, 10).x, 0) << "never left of the editor";
}

}  // namespace
