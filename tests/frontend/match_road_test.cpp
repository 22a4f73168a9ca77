/*
 * Checks how controllers are shared out between the two sides of a match, and the kit clash and
 * quit question that go with it. The side tests put positions into g_side_select.records, give
 * g_menu_words one frame of keys, run the input or step function and read the records back.
 * commit_side_assignment() then turns the positions into the controller rows, and those committed
 * places are also what a replugged controller returns to. All of this is global state: the fixture
 * resets the side selection and the keys, while tests that change the system mode or the pause
 * fields put them back themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "frontend/controller_config.h"
#include "frontend/figure_handoff.h"
#include "frontend/frontend.h"
#include "frontend/match_screens.h"
#include "frontend/menu_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "pad_mask_fixture.h"
#include "shell/game_main.h"

namespace {

// A side position holds two things: its sign is the side, negative for left and positive for
// right, and its size is the kind, 1 to 3. 0 is the centre, so -3 is kind 3 on the left.
class SideMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_side_select();
    g_match_settings.play_mode = 0;
    fetest::set_connected_slots(0x13);  // records 0, 1 and 2 (slots 0, 4 and 1)
    // The three connected records are marked as already seen, so the first input frame doesn't
    // take them for controllers that have just been plugged in.
    for (int i = 0; i < kPadSideRecords; ++i) g_side_select.was_connected[i] = i < 3 ? 1 : 0;
  }
  void TearDown() override {
    fetest::set_connected_slots(0);
    g_menu_words = MenuPadWords{};
    reset_side_select();
  }
  // Positions of records 0..2.
  void place(std::int8_t a, std::int8_t b, std::int8_t c) {
    g_side_select.records[0].side_position = a;
    g_side_select.records[1].side_position = b;
    g_side_select.records[2].side_position = c;
  }
  // One input frame with controller `pad` pressing `dir`.
  int press(int pad, std::int32_t dir) {
    // Clearing all the words first leaves `pad` as the one controller with a key down.
    g_menu_words = MenuPadWords{};
    g_menu_words.dir[pad] = dir;
    return side_select_input();
  }
  std::int8_t pos(int i) const { return g_side_select.records[i].side_position; }
};

TEST_F(SideMoves, TableOfMoves) {
  struct Case {
    std::int8_t start[3];
    int pad;
    std::int32_t dir;
    std::int8_t want[3];
    const char* what;
  };
  // A press away from the centre steps the kind 1, 2, 3 and round to 1, passing over a kind the
  // side can't take: 2 needs another kind 1 there, and 3 can be held once. In {0, 3, 2}, record 2
  // would go from 2 to 3, but record 1 has it, so it lands on 1. A press towards the centre goes
  // to 0 at once, and in {-1, -2, 0} the kind 2 left alone follows it.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 1, kMenuRight, {0, 1, 0}, "centre to kind 1"},
      {{0, 1, 0}, 1, kMenuRight, {0, 3, 0}, "alone on a side, kind 2 is skipped"},
      {{0, 3, 0}, 1, kMenuRight, {0, 1, 0}, "kind 3 wraps to kind 1"},
      {{0, 1, 1}, 1, kMenuRight, {0, 2, 1}, "beside another kind 1, kind 2 stands"},
      {{-1, 0, 0}, 0, kMenuLeft, {-3, 0, 0}, "outward on the left: kind 3"},
      {{-1, 0, 0}, 0, kMenuRight, {0, 0, 0}, "inward: the centre"},
      {{0, 3, 2}, 2, kMenuRight, {0, 3, 1}, "a second kind 3 on a side becomes kind 1"},
      {{-1, -2, 0}, 0, kMenuRight, {0, 0, 0}, "a side without a player loses its companions"},
  };
  for (const Case& c : cases) {
    place(c.start[0], c.start[1], c.start[2]);
    press(c.pad, c.dir);
    EXPECT_EQ(pos(0), c.want[0]) << c.what;
    EXPECT_EQ(pos(1), c.want[1]) << c.what;
    EXPECT_EQ(pos(2), c.want[2]) << c.what;
  }
}

TEST_F(SideMoves, UnpluggingLeavesTheSideAndRepluggingReturnsToTheLastCommittedPlace) {
  place(-1, 1, 0);
  // Without this commit, the replugged controller at the end would have no place on the right to
  // return to.
  commit_side_assignment();
  fetest::set_connected_slots(0x03);  // controller 1 (slot 4) is gone
  press(0, 0);
  EXPECT_EQ(pos(1), kSideUnplugged);
  // Controller 0 can hold a place for it on a side that has a player, and
  // only there.
  g_side_select.cursor = 1;
  press(0, kMenuRight);
  EXPECT_EQ(pos(1), kSideUnplugged) << "the right side has no player left";
  press(0, kMenuLeft);
  EXPECT_EQ(pos(1), -kSideHeld);
  press(0, kMenuRight);
  EXPECT_EQ(pos(1), kSideUnplugged);
  fetest::set_connected_slots(0x13);
  press(0, 0);
  // Record 1 was held on the left for a moment, but that was never committed, so the right side
  // still counts.
  EXPECT_EQ(pos(1), 1) << "back to the place of the last commit";
}

TEST_F(SideMoves, TheCommitFillsTheControllerRowsAndTheSideSummaries) {
  // Record 0 is alone on the left as a kind 1, and records 1 and 2 share the right. Both of those
  // keep one figure (option 0) and both ask for figure 3, which the commit has to settle.
  place(-1, 1, 1);
  PadSideRecord* r = g_side_select.records;
  r[0].control_option = 5;
  r[1].control_option = 0;
  r[1].figure_choice = 3;
  r[2].control_option = 0;
  r[2].figure_choice = 3;
  // Record 3 isn't among the connected ones, yet the commit counts it: the position decides.
  r[3].side_position = -3;
  commit_side_assignment();
  const ControllerSlot* rows = g_controller_slots.rows;
  EXPECT_EQ(g_side_select.human_sides, 3);
  // Each side names its kind 3 record, and 255 stands for none, as on the right.
  EXPECT_EQ(g_side_select.kind3_pad[0], 3);
  EXPECT_EQ(g_side_select.kind3_pad[1], 255);
  EXPECT_EQ(rows[0].controller_index, 0);
  EXPECT_EQ(rows[0].team_index, 0);
  EXPECT_EQ(rows[0].mode, 5);
  EXPECT_EQ(rows[0].next_row, 0) << "the only switching row of its side";
  EXPECT_EQ(rows[1].team_index, 1);
  EXPECT_EQ(rows[1].mode, 0);
  EXPECT_EQ(rows[1].squad_slot, 3) << "the lower record keeps its figure";
  // Places run from 0 to 10, and 10 is free, so record 2 gets it.
  EXPECT_EQ(rows[2].squad_slot, 10) << "the higher one moves to the highest free place";
  EXPECT_EQ(rows[3].controller_index, kNoController) << "kind 3 drives no figure";
  EXPECT_EQ(rows[4].controller_index, kNoController);
  EXPECT_EQ(rows[4].mode, 9);
  // The first kind 1 of each side gets its menus: record 0 on the left, and record 1 before record
  // 2 on the right.
  EXPECT_EQ(g_side_menu_pad[0], 0);
  EXPECT_EQ(g_side_menu_pad[1], 1);
}

TEST_F(SideMoves, DecideAndBackCloseTheScreenForItsOwner) {
  place(0, 1, 0);
  g_menu_words = MenuPadWords{};
  g_menu_words.button[0] = kMenuDecide;
  EXPECT_EQ(side_select_input(), 0) << "controller 0 does not own the screen";
  // Controller 0's decide is still down here; the result 2 comes from controller 1, the one
  // controller on a side. Back gives 1.
  g_menu_words.button[1] = kMenuDecide;
  EXPECT_EQ(side_select_input(), 2);
  g_menu_words = MenuPadWords{};
  g_menu_words.button[1] = kMenuBack;
  EXPECT_EQ(side_select_input(), 1);
}

TEST_F(SideMoves, TheExtraButtonHandsAFixedFigureToTheTeamSettingsOutsideTheFrontEndOnly) {
  struct Case {
    std::uint32_t top_mode;
    std::uint8_t option;  // record 0's control option (0 keeps one figure)
    int want_step;
    const char* what;
  };
  const std::vector<Case> cases = {
      {kModeInMatch, 0, 5, "a fixed figure outside the front end: the hand-off"},
      {kModeInMatch, 4, 2, "no fixed figure: the screen stays"},
      {kModeFrontEnd, 0, 2, "the front end ignores the extra button"},
  };
  // The system mode is outside the fixture's resets, so it is kept here and put back at the end.
  // The checks between are EXPECTs, so a failure can't skip that.
  const std::uint32_t was = get_system_mode(0);
  for (const Case& c : cases) {
    reset_side_select();
    reset_figure_handoff();
    set_system_mode(0, c.top_mode);
    place(-1, 0, 0);
    g_side_select.records[0].control_option = c.option;
    g_side_select.step = 2;
    g_menu_words = MenuPadWords{};
    g_menu_words.button[0] = kMenuExtra;
    EXPECT_EQ(side_select_step(), 0) << c.what;
    EXPECT_EQ(g_side_select.step, c.want_step) << c.what;
    if (c.want_step == 5) {
      EXPECT_EQ(g_side_select.result, 2) << "the sides are committed before the hand-off";
      EXPECT_EQ(g_controller_slots.rows[0].mode, 0);
      EXPECT_EQ(g_controller_slots.rows[0].team_index, 0);
    }
  }
  // A decision that turned a controller to a fixed figure outside the front
  // end also goes through the hand-off (step 7) before the screen ends.
  reset_side_select();
  reset_figure_handoff();
  set_system_mode(0, kModeInMatch);
  place(-1, 0, 0);
  g_side_select.records[0].control_option = 4;
  // The snapshot has to be taken while the option is still 4. The change to 0 after it is what
  // makes the figure newly fixed; taken later, the snapshot would show no difference.
  snapshot_figure_modes();
  g_side_select.records[0].control_option = 0;
  g_side_select.result = 2;
  g_side_select.step = 10;
  g_menu_words = MenuPadWords{};
  side_select_step();
  EXPECT_EQ(g_side_select.step, 7);
  set_system_mode(0, was);
}

TEST_F(SideMoves, RowsShowTheirLabelKindAndAKindOneRecordsOptions) {
  // Without the text banks every text reads as empty: the pieces and their
  // order still show which texts a row is built from.
  PadSideRecord r{};
  std::snprintf(r.name, sizeof r.name, "ANNA");
  r.label_kind = 1;
  EXPECT_STREQ(record_label(r), "ANNA") << "label kind 1 is the record's own name";
  r.name[0] = 0;
  EXPECT_STREQ(record_label(r), "");
  char out[32];
  control_option_label(3, out, sizeof out);
  EXPECT_STREQ(out, " ") << "types 2..9: a common word, a space, the number";
  control_option_label(12, out, sizeof out);
  EXPECT_STREQ(out, "") << "an out-of-range option shows nothing";

  // The guides: a fixed figure to choose adds the choice, outside the
  // front end only.
  const std::uint32_t was = get_system_mode(0);
  set_system_mode(0, kModeInMatch);
  place(-1, 1, 0);
  // Record 0 has a fixed figure and record 1 doesn't, so one such record on a side is enough for
  // the longer guides, 5. With option 2 no fixed figure is left and the answer drops to 4.
  g_side_select.records[0].control_option = 0;
  g_side_select.records[1].control_option = 3;
  EXPECT_EQ(side_select_guides(), 5);
  EXPECT_EQ(fixed_figure_present(), 0) << "the look leaves no fixed-figure mark behind";
  g_side_select.records[0].control_option = 2;
  EXPECT_EQ(side_select_guides(), 4);
  // The fixed figure is back, so the 4 that follows comes from the front end mode alone.
  g_side_select.records[0].control_option = 0;
  set_system_mode(0, kModeFrontEnd);
  EXPECT_EQ(side_select_guides(), 4);
  set_system_mode(0, was);
}

TEST_F(SideMoves, ThePausingControllerOwnsTheScreenWhenItPlays) {
  struct Case {
    std::int8_t at[3];
    std::uint8_t pause_state, pause_pad;
    std::uint8_t want;
  };
  const std::vector<Case> cases = {
      {{0, 1, 0}, 0, 0, 1},   // not paused: the first on a side
      {{-1, 1, 0}, 1, 1, 1},  // paused by controller 1 on the right
      {{-1, 0, 0}, 1, 1, 0},  // the pausing controller watches: the first on a side
      {{-1, 0, 3}, 1, 2, 2},  // kind 3 owns the screen too
  };
  for (const Case& c : cases) {
    place(c.at[0], c.at[1], c.at[2]);
    g_in_match.pause_state = c.pause_state;
    g_in_match.pause_pad = c.pause_pad;
    EXPECT_EQ(screen_owner_pad(), c.want) << int(c.pause_pad);
  }
  // The fixture doesn't touch the pause fields, and a pause left set would change the owner in
  // later tests.
  g_in_match.pause_state = 0;
  g_in_match.pause_pad = 0;
}

// Runs without the fixture, so it resets the match screens before and the teams after. Both sides
// get team 5; the home side keeps its choice of 0 and only the away side gives way.
TEST(MatchRoadValues, StadiumAndKitChoicesStepAsStated) {
  reset_match_screens();
  g_match_teams.ids[0] = 5;
  g_match_teams.ids[1] = 5;
  resolve_kit_clash();
  EXPECT_EQ(g_kit_choice.choice[0], 0);
  EXPECT_EQ(g_kit_choice.choice[1], 0x3F) << "one team on both sides: the away side's second kit";
  reset_match_teams();
}

}  // namespace

namespace {

// Quitting takes a move to the first answer and a decision; decide at once
// or back keeps the game running.
TEST(QuitConfirm, QuitIsAMoveAndADecision) {
  // Runs the question for one frame with controller 0's keys: 0 means still open, 1 stay in the
  // game, 2 quit.
  auto frame = [](std::int32_t dir, std::int32_t button) {
    g_menu_words = MenuPadWords{};
    g_menu_words.dir[0] = dir;
    g_menu_words.button[0] = button;
    return quit_confirm();
  };
  EXPECT_EQ(frame(0, 0), 0);
  EXPECT_EQ(frame(0, kMenuDecide), 1) << "decide at once stays";
  // The answer before ended the question, so this frame opens it afresh, and the cursor is again
  // on the answer that stays. The move in the next frame is therefore needed before decide can
  // quit.
  EXPECT_EQ(frame(0, 0), 0);
  EXPECT_EQ(frame(kMenuDown, 0), 0);
  EXPECT_EQ(frame(0, kMenuDecide), 2) << "one move and decide quits";
  EXPECT_EQ(frame(kMenuUp, 0), 0);
  EXPECT_EQ(frame(0, kMenuBack), 1) << "back stays";
  // An answer also gives up the window, so no pointer is kept between two questions.
  EXPECT_EQ(g_quit_confirm.window, nullptr);
  g_menu_words = MenuPadWords{};
}

}  // namespace
