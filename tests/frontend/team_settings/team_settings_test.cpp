// The team settings screen: its states from opening to the commit, both
// sides on one controller taking turns, the main menu's back, the
// controller-to-player choice, and what the commit writes.
#include <gtest/gtest.h>

#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"

namespace {

// Steps the team settings screen directly, without the running game around it. A test sets the
// controller rows, side pads and plugged ports it wants before the open call, because that call
// already decides each side's controller. It then steps to state 3, where the halves take input,
// and presses pad words one step at a time. The commit is a separate call the tests make
// themselves, so they can compare the side's work with what reached the sheets and rows.
constexpr std::uint16_t kPreMatch = 2, kInMatch = 0;

class Screen : public tstest::TeamSettingsWorld {
 public:
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    // Each port starts unplugged, so a side can only get a controller that the test plugs in
    // itself.
    for (PadPort& p : g_pad_library.ports) p.connection = 0;
  }
  static void plug(int controller) {
    // Ports do not follow controller order: controller 1 sits on port 4 and controllers 2 to 4 on
    // ports 1 to 3.
    static constexpr int kSlotOf[8] = {0, 4, 1, 2, 3, 5, 6, 7};
    g_pad_library.ports[kSlotOf[controller]].connection = 6;
  }
  // Steps the screen with `word` pressed on controller c; 1 when it ended.
  static int step(int c = 0, std::uint32_t word = 0) {
    // Both branches clear the pads first, so a word lasts one step and the same word in the next
    // step is a new press.
    if (word) tstest::press(c, word);
    else tstest::clear_pads();
    return team_settings_step();
  }
  static int run_until_open() {
    int n = 0;
    while (g_team_settings.state < 3 && n < 700) step(), ++n;
    return n;
  }
  TeamSettingsSide& side(int s) { return g_team_settings.sides[s]; }
};

TEST_F(Screen, BothSidesWithoutAControllerCloseAtOnce) {
  team_settings_open(kInMatch, -1);
  // Starts at 1 to count the call that ends the loop: four calls return 0 and the fifth does not,
  // giving 5.
  int steps = 1;
  while (team_settings_step() == 0 && steps < 20) ++steps;
  EXPECT_EQ(steps, 5) << "states 0, 1, 2 and 3 a step each, then 4 leaves through 5 and 6 in one step";
  EXPECT_EQ(g_team_settings.state, 6);
  team_settings_commit();
}

TEST_F(Screen, OneControllerOnBothSidesTakesTurns) {
  plug(0);
  row(0, 0, 0);
  row(1, 1, 1);
  g_side_menu_pad[0] = 0;
  g_side_menu_pad[1] = 1;
  team_settings_open(kPreMatch, -1);
  EXPECT_EQ(side(0).controller, 0);
  EXPECT_EQ(side(1).controller, 0) << "controller 1 is not plugged in";
  run_until_open();
  ASSERT_EQ(g_team_settings.state, 3);
  EXPECT_EQ(side(0).active, 1);
  EXPECT_EQ(side(1).active, 0);
  EXPECT_NE(side(1).waiting.root, nullptr) << "the waiting notice";
  step(0, kButtonSwitch);
  EXPECT_EQ(side(0).active, 0);
  EXPECT_EQ(side(1).active, 1) << "handed over once in the step, not straight back";
  EXPECT_EQ(side(1).waiting.root, nullptr);
  step(0, kButtonSwitch);
  EXPECT_EQ(side(0).active, 1);
}

TEST_F(Screen, BackOnTheFirstItemFinishesOnlyOutsideThePreMatchModes) {
  plug(0);
  row(0, 0, 0);
  g_side_menu_pad[0] = 0;
  team_settings_open(kPreMatch, -1);
  run_until_open();
  ASSERT_EQ(side(0).sub_state, 1);
  step(0, kButtonBack);
  EXPECT_EQ(side(0).sub_state, 1) << "before the match item 0 must be chosen";
  step(0, kButtonConfirm);
  EXPECT_EQ(side(0).sub_state, 0);
  int n = 0;
  while (step() == 0 && n < 700) ++n;
  EXPECT_EQ(g_team_settings.state, 6);

  // The in-match half: the same back press on the first item now finishes the side.
  reset_team_settings();
  g_menu_pad_slot = 0;  // the controller that paused works the side
  team_settings_open(kInMatch, -1);
  run_until_open();
  ASSERT_EQ(side(0).sub_state, 1);
  step(0, kButtonBack);
  EXPECT_EQ(side(0).sub_state, 0);
}

TEST_F(Screen, TwoStartersSwappedOnTheListAreCommittedToTheSheet) {
  plug(0);
  row(0, 0, 0);
  g_side_menu_pad[0] = 0;
  team_settings_open(kPreMatch, -1);
  run_until_open();
  step(0, kDirDown);         // the line-up item
  step(0, kButtonConfirm);   // opens the list
  ASSERT_EQ(side(0).sub_state, 2);
  // The line-up starts as the identity, so row 3 holds player 3 and row 7 player 7; the mark stays
  // on row 3 while the cursor moves on.
  for (int i = 0; i < 3; ++i) step(0, kDirDown);
  step(0, kButtonConfirm);   // picks row 3
  EXPECT_EQ(side(0).list.marked_row, 3);
  for (int i = 0; i < 4; ++i) step(0, kDirDown);
  step(0, kButtonConfirm);   // row 7
  EXPECT_EQ(slot_at(side(0).work, 3), 7);
  EXPECT_EQ(slot_at(side(0).work, 7), 3);
  step(0, kButtonBack);      // leaves the list
  EXPECT_EQ(side(0).sub_state, 1);
  step(0, kDirUp);
  step(0, kButtonConfirm);   // item 0: done
  int n = 0;
  while (step() == 0 && n < 700) ++n;
  team_settings_commit();
  EXPECT_EQ(g_team_data.sheets[0].line_up[3], 7);
  EXPECT_EQ(g_team_data.sheets[0].line_up[7], 3);
  EXPECT_EQ(g_line_up_changes.line_up_changed, 1);
}

TEST_F(Screen, ChangingOnlySubstitutesLeavesTheLineUpUnchanged) {
  team_settings_open(kPreMatch, -1);
  // Places 14 and 15 lie past the eleven starters, so the sheet changes while the line-up flag
  // must stay 0.
  std::swap(slot_at(side(0).work, 14), slot_at(side(0).work, 15));
  team_settings_commit();
  EXPECT_EQ(g_team_data.sheets[0].line_up[14], 15) << "a computer side is committed before the match";
  EXPECT_EQ(g_line_up_changes.line_up_changed, 0);
}

TEST_F(Screen, FromTheFrontEndTheChoiceOfPlayersIsAllThatIsWritten) {
  plug(0);
  row(0, 0, 0, 9);
  g_side_menu_pad[0] = 0;
  // The flag is combined with the match mode in one word; the side then opens on sub-state 35
  // instead of the main menu's 1.
  team_settings_open(kPreMatch | kOpenFromFrontEnd, -1);
  EXPECT_EQ(side(0).sub_state, 35);
  EXPECT_EQ(side(0).work.edit.controller_choices[0], 9);
  run_until_open();
  for (int i = 0; i < 9; ++i) step(0, kDirDown);
  step(0, kButtonConfirm);  // row 9: controller 0's player
  EXPECT_EQ(side(0).step, 2);
  step(0, kDirDown);
  step(0, kButtonConfirm);  // row 10: nobody drives him, the controller moves to him
  EXPECT_EQ(side(0).work.edit.controller_choices[0], 10);
  step(0, kDirUp);
  step(0, kButtonConfirm);
  EXPECT_EQ(side(0).step, 1) << "row 9 is driven by nobody now: refused";
  // A line-up change the commit must drop, while the moved choice, 10, does reach the controller
  // row.
  std::swap(slot_at(side(0).work, 1), slot_at(side(0).work, 2));
  team_settings_commit();
  EXPECT_EQ(g_controller_slots.rows[0].squad_slot, 10);
  EXPECT_EQ(g_team_data.sheets[0].line_up[1], 1) << "with bit 4 alone the line-up is not written";
}

}  // namespace
