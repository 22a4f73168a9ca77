// The shoot-out's kicking-order panel: the sides order their kickers with
// their own controllers until both are ready; a side without one is ready
// at once; fewer kickers after a sending-off keep the goalkeeper among
// them; swaps that would take an absent player or push the goalkeeper out
// of the kickers are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "match/core/controller_rows.h"
#include "match/core/match_state.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "presentation/hud_fixture.h"
#include "core/fade.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "presentation/hud_core.h"
#include "presentation/pause/shootout_order.h"
#include "ui2d/ui2d.h"

namespace {

class ShootoutOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].team_index = 0;
    reset_shootout_panel();
  }
  void TearDown() override {
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    reset_shootout_panel();
    reset_match_state();
    reset_screen_fade();
  }
  // The kick-off preparation of the shoot-out period at its step 2, on the
  // black screen its first step leaves.
  static void enter_prep() {
    constexpr std::uint8_t kShootoutPeriod = 4;
    g_match_frame.period = kShootoutPeriod;
    set_game_state(0, kPhaseKickoffPrep);
    set_game_state(1, 2);
    for (int i = 0; i < 64 && !request_screen_fade(kFadeKindOut, 16); ++i) draw_screen_fade();
  }
  static MatchOutputs panel_outputs() {
    MatchOutputs o;
    o.shootout_order_open = request_shootout_order_open;
    o.shootout_order_waiting = shootout_order_waiting;
    o.shootout_order_close = request_shootout_order_close;
    return o;
  }
  static void open_panel() {
    request_shootout_order_open();
    shootout_panel_step();
  }
  static void press(std::uint32_t pressed, std::uint32_t repeat = 0) { shootout_order_side_step(0, repeat, pressed); }
  static std::uint8_t entry(int side, int row) { return g_team_data.sheets[side].kicker_order[static_cast<std::size_t>(row)]; }
};

TEST_F(ShootoutOrderTest, ASideWithoutAControllerIsReadyAtOnceAndBothReadyEndThePanel) {
  open_panel();
  ASSERT_TRUE(shootout_order_active());
  EXPECT_EQ(g_shootout_order.sides[0].pad, 0);
  EXPECT_EQ(g_shootout_order.sides[1].pad, kOrderNoPad);
  EXPECT_EQ(g_shootout_order.sides[1].state, kOrderReady);
  EXPECT_EQ(g_shootout_order.kick_rows, 11);
  EXPECT_STREQ(g_shootout_order.labels[0], "P.K.");
  press(kOrderButtonB);  // ordering finished
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderFinished);
  EXPECT_EQ(g_shootout_order.sides[0].tag_line, 1);
  press(kOrderButtonA);  // ready
  ASSERT_EQ(g_shootout_order.sides[0].state, kOrderReady);
  press(kOrderButtonB);  // back from ready: the panel stays open
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderChoose);
  EXPECT_EQ(g_shootout_order.sides[0].tag_line, 2) << "the side reorders under the second line";
  shootout_panel_step();
  EXPECT_TRUE(shootout_order_active());
  press(kOrderButtonA);  // a swap chosen and dropped keeps the line
  press(kOrderButtonB);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderChoose);
  EXPECT_EQ(g_shootout_order.sides[0].tag_line, 2);
  press(kOrderButtonB);
  EXPECT_EQ(g_shootout_order.sides[0].tag_line, 1);
  press(kOrderButtonA);
  shootout_panel_step();
  EXPECT_FALSE(shootout_order_active());
  request_shootout_order_close();
  shootout_panel_step();
  EXPECT_EQ(g_shootout_order.built, 0);
  EXPECT_EQ(g_shootout_order.request, 0u);
}

TEST_F(ShootoutOrderTest, SwapsExchangeTheOrderAndRefuseWhatCannotKick) {
  // Side 0 lost the player at sheet position 9 (second in the order), side
  // 1 has all eleven: both sides order ten kickers.
  g_team_data.squads[0][g_team_data.sheets[0].line_up[9]].on_sheet = 0;
  open_panel();
  ASSERT_EQ(g_shootout_order.kick_rows, 10);
  const std::array<std::uint8_t, 11> moved = {10, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9};
  for (int row = 0; row < 11; ++row) EXPECT_EQ(entry(0, row), moved[static_cast<std::size_t>(row)]) << row;
  // Side 1: all present, the goalkeeper moves up to the tenth place.
  EXPECT_EQ(entry(1, 9), 0);
  EXPECT_EQ(entry(1, 10), 1);

  // Row 0 with row 2.
  press(kOrderButtonA);
  press(0, kOrderRepeatDown);  // entering the choice marks the row it left
  EXPECT_EQ(g_shootout_order.sides[0].first_choice, 0);
  press(0, kOrderRepeatDown);
  EXPECT_EQ(g_shootout_order.sides[0].cursor, 2);
  press(kOrderButtonA);
  EXPECT_EQ(entry(0, 0), 7);
  EXPECT_EQ(entry(0, 2), 10);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderChoose);
  EXPECT_EQ(g_shootout_order.sides[0].first_choice, kOrderNoChoice);
  // The first choice again: a done swap that changes nothing.
  press(kOrderButtonA);
  press(kOrderButtonA);
  EXPECT_EQ(entry(0, 2), 10);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderChoose);
  // With the absent player (row 10): refused, the choice stays open.
  press(kOrderButtonA);
  for (int i = 0; i < 8; ++i) press(0, kOrderRepeatDown);
  ASSERT_EQ(g_shootout_order.sides[0].cursor, 10);
  press(kOrderButtonA);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderSwapWith);
  EXPECT_EQ(entry(0, 10), 9);
  press(kOrderButtonB);
  // The cursor wraps round outside the shoot-out mode.
  press(0, kOrderRepeatDown);
  EXPECT_EQ(g_shootout_order.sides[0].cursor, 0);
}

TEST_F(ShootoutOrderTest, TheGoalkeeperStaysAmongTheKickers) {
  g_team_data.squads[1][g_team_data.sheets[1].line_up[4]].on_sheet = 0;  // the other side is short
  open_panel();
  ASSERT_EQ(g_shootout_order.kick_rows, 10);
  ASSERT_EQ(entry(0, 9), 0);  // side 0's goalkeeper is the tenth kicker
  // Moving him to the eleventh row is refused; within the ten it is fine.
  press(0, kOrderRepeatUp);  // wraps to row 10
  ASSERT_EQ(g_shootout_order.sides[0].cursor, 10);
  press(kOrderButtonA);
  press(0, kOrderRepeatUp);
  ASSERT_EQ(g_shootout_order.sides[0].cursor, 9);
  press(kOrderButtonA);
  EXPECT_EQ(entry(0, 9), 0);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderSwapWith);
  press(kOrderButtonB);  // start again from the goalkeeper's row
  press(kOrderButtonA);
  press(0, kOrderRepeatUp);
  press(kOrderButtonA);
  EXPECT_EQ(entry(0, 8), 0);
  EXPECT_EQ(g_shootout_order.sides[0].state, kOrderChoose);
}

TEST_F(ShootoutOrderTest, TheShootoutModeOrdersTheWholeSquadAndStopsAtTheEnds) {
  g_match_settings.play_mode = kPlayModeShootout;
  for (int slot = 20; slot < kSquadSize; ++slot) g_team_data.squads[0][slot].missing = 1;
  open_panel();
  EXPECT_EQ(g_shootout_order.kick_rows, 11);
  EXPECT_EQ(g_shootout_order.sides[0].rows, 20);
  press(0, kOrderRepeatUp);
  EXPECT_EQ(g_shootout_order.sides[0].cursor, 0);
  for (int i = 0; i < 30; ++i) press(0, kOrderRepeatDown);
  EXPECT_EQ(g_shootout_order.sides[0].cursor, 19);
  EXPECT_EQ(g_shootout_order.sides[0].first_row, 19 - kOrderShownRows + 1);
  // A swap beyond the eleven exchanges the squad slots on the sheet.
  const std::uint8_t slot19 = g_team_data.sheets[0].line_up[19];
  const std::uint8_t slot0 = g_team_data.sheets[0].line_up[static_cast<std::size_t>(entry(0, 0))];
  press(kOrderButtonA);
  for (int i = 0; i < 30; ++i) press(0, kOrderRepeatUp);
  press(kOrderButtonA);
  EXPECT_EQ(g_team_data.sheets[0].line_up[19], slot0);
  EXPECT_EQ(g_team_data.sheets[0].line_up[static_cast<std::size_t>(entry(0, 0))], slot19);
}

}  // namespace

// The left stick moves the cursor as the direction buttons do; the stick's
// and the buttons' moves are one word, so a side holding both moves once.
TEST_F(ShootoutOrderTest, TheLeftStickMovesTheCursorLikeTheDirectionButtons) {
  struct Case {
    std::uint32_t buttons;
    bool up, down;
    int cursor;  // from row 0 of eleven, wrapping
  };
  const Case cases[] = {
      {0, false, true, 1}, {0, true, false, 10}, {kOrderRepeatDown, false, true, 1}, {0, false, false, 0},
  };
  for (const Case& c : cases) {
    reset_shootout_panel();
    open_panel();
    press(0, order_move_word(c.buttons, c.up, c.down));
    EXPECT_EQ(g_shootout_order.sides[0].cursor, c.cursor) << c.buttons << " " << c.up << " " << c.down;
  }
}

// The match flow asks for the panel before the shoot-out, shows it on a
// screen faded in, and starts the shoot-out only once both sides are ready
// and the screen is black again; without the panel (nothing installed) the
// shoot-out starts in the same frame.
TEST_F(ShootoutOrderTest, TheShootoutStartsOnceBothSidesHaveOrdered) {
  const MatchOutputs saved = match_output();
  install_match_outputs(MatchOutputs{});
  enter_prep();
  kickoff_prep_phase();
  EXPECT_EQ(get_game_state(1), kSituationShootout) << "no panel installed";
  EXPECT_EQ(g_shootout_order.request, 0u);

  install_match_outputs(panel_outputs());
  const std::uint32_t hud_flags = g_hud.flags;
  g_hud.flags |= kHudActive;
  enter_prep();
  kickoff_prep_phase();
  EXPECT_NE(get_game_state(1), kSituationShootout);
  // While side 0 orders, the black screen the preparation left fades in
  // over the panel.
  for (int frame = 0; frame < 40; ++frame) {
    shootout_panel_step();
    kickoff_prep_phase();
    draw_screen_fade();
    EXPECT_NE(get_game_state(1), kSituationShootout) << "side 0 is still ordering";
  }
  EXPECT_TRUE(screen_shown());
  ASSERT_TRUE(shootout_order_active());
  press(kOrderButtonB);
  press(kOrderButtonA);
  // Both ready: the screen fades out, then the shoot-out starts.
  int frames = 0;
  for (; frames < 64 && get_game_state(1) != kSituationShootout; ++frames) {
    shootout_panel_step();
    kickoff_prep_phase();
    draw_screen_fade();
  }
  EXPECT_GT(frames, 1) << "the fade out comes first";
  EXPECT_FALSE(screen_shown());
  EXPECT_EQ(get_game_state(0), kPhasePlay);
  EXPECT_EQ(get_game_state(1), kSituationShootout);
  shootout_panel_step();
  EXPECT_EQ(g_shootout_order.built, 0) << "the panel is closed";
  EXPECT_EQ(g_shootout_order.request, 0u);
  g_hud.flags = hud_flags;
  install_match_outputs(saved);
}

// Two computer sides are ready as the panel opens: the screen stays black
// and the shoot-out starts on the next frame.
TEST_F(ShootoutOrderTest, TwoComputerSidesStartTheShootoutOnTheBlackScreen) {
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  const MatchOutputs saved = match_output();
  install_match_outputs(panel_outputs());
  const std::uint32_t hud_flags = g_hud.flags;
  g_hud.flags |= kHudActive;
  enter_prep();
  kickoff_prep_phase();
  shootout_panel_step();
  kickoff_prep_phase();
  EXPECT_EQ(get_game_state(1), kSituationShootout);
  EXPECT_FALSE(screen_shown());
  g_hud.flags = hud_flags;
  install_match_outputs(saved);
}

namespace {

class ShootoutOrderDrawTest : public hudtest::HudDrawTest {
 protected:
  void SetUp() override {
    hudtest::HudDrawTest::SetUp();
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].team_index = 0;
  }
  void TearDown() override {
    hud_destroy();
    for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
    reset_screen_fade();
    hudtest::HudDrawTest::TearDown();
  }
  // The green channel (the same byte in either channel order) of a point
  // given in the panel's top-left screen coordinates.
  int green_at(float x, float y) {
    return static_cast<int>((pixel_at(x - 256.0f, y - 224.0f) >> 8) & 0xffu);
  }
  // How far a point's colour is from grey: its largest channel less its
  // smallest.
  int chroma_at(float x, float y) {
    const std::uint32_t p = pixel_at(x - 256.0f, y - 224.0f);
    const int c[3] = {static_cast<int>(p & 0xffu), static_cast<int>((p >> 8) & 0xffu), static_cast<int>((p >> 16) & 0xffu)};
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
  }
  // The brightest green along 40 units of a line centred on x.
  int brightest_across(float x, float y) {
    int most = 0;
    for (float dx = -20.0f; dx <= 20.0f; dx += 1.0f) most = std::max(most, green_at(x + dx, y));
    return most;
  }
  static float row_middle(int row) { return kOrderFirstRowY + kOrderRowPitch * static_cast<float>(row) + 10.0f; }
};

// The panel shows its header's title box, the two columns' row grid and the
// kicking places beside them; the cursor frame of the side with a controller
// follows its cursor; closing the panel takes it all off the screen.
TEST_F(ShootoutOrderDrawTest, ThePanelDrawsItsGridAndTheCursorFollowsThePad) {
  // The player of side 0's third row carries the second injury class; the
  // others keep their middle condition.
  const auto slot_of_row = [](int side, int row) {
    return g_team_data.sheets[side].line_up[static_cast<std::size_t>(order_row_position(side, row))];
  };
  hud_create();
  g_team_data.squads[0][slot_of_row(0, 2)].injury_class = 2;
  request_shootout_order_open();
  hud_update();
  ASSERT_TRUE(shootout_order_active());
  ASSERT_NE(g_shootout_order.draw.plain, nullptr);
  for (int i = 0; i < 2; ++i) run_display_objects();  // the frames start, then place themselves
  draw_frame();
  const float grid_x[2] = {kOrderColumnX[0] + 212.0f, kOrderColumnX[1] + 66.0f};  // clear of every text, tag and the cursor
  const float cursor_x = kOrderColumnX[0] + 110.0f;
  constexpr float kTitleProbeX = 226.0f;  // inside the title box, clear of its text
  const int title = green_at(kTitleProbeX, 45.0f);
  EXPECT_GT(title, 10);
  EXPECT_LT(title, 50);
  for (int side = 0; side < 2; ++side) {
    EXPECT_LT(green_at(grid_x[side], row_middle(0)), 50) << side << ": dark line";
    EXPECT_GT(green_at(grid_x[side], row_middle(1)), 120) << side << ": light line";
  }
  EXPECT_GT(green_at(cursor_x, row_middle(0)), 80) << "the cursor frame on row 0";
  // Each row's position tag, a coloured label on the grey row grid.
  for (int side = 0; side < 2; ++side)
    EXPECT_GT(chroma_at(kOrderColumnX[side] + kOrderTagX[side] + 2.0f, row_middle(1)), 40) << side << ": the tag";
  // Each row's condition icon beside the name: the middle condition's
  // yellow disc, the injured player's red plate.
  for (int side = 0; side < 2; ++side) {
    const float icon_x = kOrderColumnX[side] + kOrderIconX[side];
    EXPECT_GT(chroma_at(icon_x + 3.5f, row_middle(1)), 100) << side << ": the condition icon";
    EXPECT_GT(green_at(icon_x + 3.5f, row_middle(1)), 150) << side << ": the middle condition's yellow";
  }
  EXPECT_GT(chroma_at(kOrderColumnX[0] + kOrderIconX[0] + 1.5f, row_middle(2)), 100) << "the injury's plate";
  EXPECT_LT(green_at(kOrderColumnX[0] + kOrderIconX[0] + 1.5f, row_middle(2)), 80) << "red, not the condition's yellow";
  // The frame round the tag lines, for the side with a controller only.
  for (int side = 0; side < 2; ++side) {
    int lit = 0;
    for (float y = row_middle(kOrderShownRows) - 8.0f; y < row_middle(kOrderShownRows) + 12.0f; y += 1.0f)
      for (float x = kOrderColumnX[side] + 4.0f; x < kOrderColumnX[side] + 16.0f; x += 1.0f)
        lit += pixel_at(x - 256.0f, y - 224.0f) != 0 ? 1 : 0;
    if (side == 0) EXPECT_GT(lit, 20) << "side 0's tag frame";
    else EXPECT_EQ(lit, 0) << "side 1 has no controller: no tag frame";
  }
  // The kicking places, "1" to "11", beside the columns toward the edges.
  EXPECT_GT(green_at(kOrderColumnX[0] - 8.0f, row_middle(0)), 200) << "side 0's first place";
  EXPECT_GT(green_at(kOrderColumnX[1] + kOrderColumnWidth + 8.0f, row_middle(10)), 200) << "side 1's last place";
  EXPECT_LT(green_at(kOrderColumnX[0] - 8.0f, row_middle(11)), 5) << "no twelfth place";
  EXPECT_LT(green_at(kOrderColumnX[1] + 75.0f + 60.0f, row_middle(0)), 50) << "side 1 has no controller: no cursor";

  shootout_order_side_step(0, kOrderRepeatDown, 0);
  shootout_order_side_step(0, kOrderRepeatDown, 0);
  hud_update();
  draw_frame();
  EXPECT_LT(green_at(cursor_x, row_middle(0)), 50) << "the cursor left row 0";
  EXPECT_GT(green_at(cursor_x, row_middle(2)), 80) << "the cursor frame on row 2";

  // Ordering finished: the tag line under side 0's column, not under side 1's.
  const float tag_y = row_middle(kOrderShownRows) + 4.0f;
  const float middle[2] = {kOrderColumnX[0] + kOrderColumnWidth / 2.0f, kOrderColumnX[1] + kOrderColumnWidth / 2.0f};
  EXPECT_LT(brightest_across(middle[0], tag_y), 5);
  shootout_order_side_step(0, 0, kOrderButtonB);
  hud_update();
  draw_frame();
  EXPECT_GT(brightest_across(middle[0], tag_y), 200) << "the finished line";
  EXPECT_LT(brightest_across(middle[1], tag_y), 5);

  request_shootout_order_close();
  hud_update();
  EXPECT_EQ(g_shootout_order.draw.plain, nullptr);
  draw_frame();
  EXPECT_LT(green_at(kTitleProbeX, 45.0f), 5);
  EXPECT_LT(green_at(grid_x[0], row_middle(1)), 5);
}

}  // namespace

namespace {

// Ordering the whole squad, each column carries a scroll bar whose thumb
// covers the shown eleven's share and moves down as the rows scroll.
TEST_F(ShootoutOrderDrawTest, TheWholeSquadsOrderScrollsItsThumb) {
  g_match_settings.play_mode = kPlayModeShootout;
  for (int slot = 22; slot < kSquadSize; ++slot) g_team_data.squads[0][slot].missing = 1;
  hud_create();
  request_shootout_order_open();
  hud_update();
  ASSERT_EQ(g_shootout_order.sides[0].rows, 22);
  const float bar_x = kOrderColumnX[0] + kOrderScrollX[0] + 2.0f;
  // Eleven of 22 rows: the thumb fills the top half of the eleven rows' track.
  draw_frame();
  EXPECT_GT(green_at(bar_x, row_middle(0)), 200);
  EXPECT_GT(green_at(bar_x, row_middle(4)), 200);
  EXPECT_LT(green_at(bar_x, row_middle(7)), 200);
  for (int i = 0; i < 21; ++i) shootout_order_side_step(0, kOrderRepeatDown, 0);
  ASSERT_EQ(g_shootout_order.sides[0].first_row, 11);
  hud_update();
  draw_frame();
  EXPECT_LT(green_at(bar_x, row_middle(3)), 200);
  EXPECT_GT(green_at(bar_x, row_middle(6)), 200);
  EXPECT_GT(green_at(bar_x, row_middle(10)), 200);
}

}  // namespace
