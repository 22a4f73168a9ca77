// The side select hands a controller's fixed figure to the team settings
// screen and back: outside the front end the extra button (steps 5 and 6)
// and a decision that made a controller keep one figure (steps 7 and 8) run
// the screen's choice of players, and the player chosen there becomes the
// controller's figure.
#include <gtest/gtest.h>

#include <vector>

#include "core/fade.h"
#include "frontend/figure_handoff.h"
#include "frontend/side_select.h"
#include "shell/game_main.h"
#include "ts_fixture.h"

namespace {

constexpr std::uint32_t kConfirm = 0x4000, kBack = 0x1000, kDown = 0x40;

class FigureHandoffRun : public tstest::TeamSettingsWorld {
 public:
  std::uint32_t saved_mode = 0;
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    reset_side_select();
    reset_figure_handoff();
    for (PadPort& p : g_pad_library.ports) p.connection = 0;
    g_pad_library.ports[0].connection = 6;
    g_side_select.was_connected[0] = 1;
    saved_mode = get_system_mode(0);
    set_system_mode(0, kModeInMatch);
    // Controller 1 plays on the left and keeps the first player.
    PadSideRecord& r = g_side_select.records[0];
    r.side_position = -1;
    r.control_option = 0;
    r.figure_choice = 0;
  }
  void TearDown() override {
    set_system_mode(0, saved_mode);
    reset_side_select();
    reset_figure_handoff();
    TeamSettingsWorld::TearDown();
  }
  // Runs the side select until it leaves the hand-off, choosing on the
  // team settings screen the player at `row` for controller 1: the row of
  // his present player, then `row` presses down, then confirm, then back.
  // Returns the side select's last answer; `steps` gets the steps it passed.
  int run(int row, std::vector<int>& steps) {
    enum { kPick, kMove, kDone } phase = kPick;
    int answer = 0;
    const int start = g_side_select.step;
    for (int frame = 0; frame < 3000; ++frame) {
      tstest::clear_pads();
      const TeamSettingsSide& home = g_team_settings.sides[0];
      const bool choosing = g_figure_handoff.step == 4 && g_team_settings.state == 3 && home.sub_state == 35;
      if (choosing && frame % 2 == 0) {
        if (phase == kPick && home.step == 1) tstest::press(0, kConfirm), phase = kMove;
        else if (phase == kMove && home.step == 2)
          tstest::press(0, home.list.second_cursor < row ? kDown : kConfirm), phase = home.list.second_cursor < row ? kMove : kDone;
        else if (phase == kDone && home.step == 1) tstest::press(0, kBack);
      }
      const int before = g_side_select.step;
      answer = side_select_step();
      draw_screen_fade();  // the task list's once-a-frame fade
      if (g_side_select.step != start && (steps.empty() || steps.back() != g_side_select.step)) steps.push_back(g_side_select.step);
      if (before != 0 && g_side_select.step == 0) return answer;
    }
    ADD_FAILURE() << "the hand-off did not end; side select step " << int(g_side_select.step) << ", hand-off step "
                  << int(g_figure_handoff.step) << ", screen state " << int(g_team_settings.state);
    return -1;
  }
};

TEST_F(FigureHandoffRun, BothWaysThroughTheScreenTheChosenPlayerBecomesTheControllersFigure) {
  struct Case {
    int start_step;
    std::vector<int> want_steps;
    int want_answer;
    const char* what;
  };
  const Case cases[] = {
      {5, {6, 0}, 0, "the extra button: the screen opens again afterwards"},
      {10, {7, 8, 0}, 2, "a decision that fixed a figure: the screen ends with the decision"},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.start_step == 10) {
      // The controller used to drive every figure; the decision fixed one.
      g_side_select.records[0].control_option = 4;
      snapshot_figure_modes();
      g_side_select.records[0].control_option = 0;
    }
    commit_side_assignment();
    ASSERT_EQ(g_controller_slots.rows[0].controller_index, 0) << c.what;
    g_side_select.result = 2;
    g_side_select.step = static_cast<std::int8_t>(c.start_step);
    std::vector<int> steps;
    EXPECT_EQ(run(3, steps), c.want_answer) << c.what;
    EXPECT_EQ(steps, c.want_steps) << c.what;
    EXPECT_EQ(g_side_select.records[0].figure_choice, 3) << c.what << ": the player in the fourth place";
    EXPECT_EQ(g_controller_slots.rows[0].squad_slot, 3) << c.what;
    EXPECT_EQ(g_team_data.sheets[0].line_up[0], 0) << c.what << ": the choice of players writes no line-up";
    TearDown();
  }
}

}  // namespace
