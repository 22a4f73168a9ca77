// HUD support: the team panels' descriptor table, the featured player of a side, the replay panel's buttons
// turned into commands, and its legend's visibility and blinking.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/side_select.h"
#include "hud_fixture.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_panels.h"
#include "presentation/hud_support.h"
#include "shell/game_main.h"
#include "ui2d/layouts.h"

namespace {

// Tests the HUD's helper functions by writing the match and replay globals they read, calling
// them, and checking the returned value or the changed state. The fixture gives both sides a known
// set of players and an active player, and starts from a reset replay control. The replay tests
// feed button masks through press, which keeps the held and changed masks in step from one
// simulated frame to the next. The descriptor tests need no fixture, but they share one selected
// row, so they select a row before reading its entries.
class HudSupportTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    reset_replay_control();
    // Ids 1 to 11 belong to side 0 and 12 to 22 to side 1, so the active players set below, 5 and
    // 15, each belong to their own side.
    for (int id = 1; id <= 22; ++id) player_slot_record(id).side = id <= 11 ? 0 : 1;
    g_active_player_pair[0].active = 5;
    g_active_player_pair[1].active = 15;
  }
  void TearDown() override {
    // The replay control is global and outlives the test, so each pointer is cleared once its
    // instance is freed; otherwise the next test would start with dangling pointers.
    for (LayoutInstance*& in : g_replay_control.instances) free_layout_instance(in), in = nullptr;
    set_system_mode(0, 0);
    hudtest::HudTest::TearDown();
  }
};

TEST_F(HudSupportTest, FeaturedPlayerPrefersTheDrivenBallHolderThenTheActivePlayer) {
  struct Case {
    // Names the rule the row checks; it is printed when the row fails.
    const char* what;
    std::vector<int> driven;  // players driven by rows 0, 1, ...
    // 255 in active or taker means there is none. Owner 0 matches no player, as ids start at 1.
    int owner, active, in_match, situation, taker, side, expected;
  };
  const Case cases[] = {
      {"no controller: the active player", {}, 0, 5, 0, 0, 255, 0, 5},
      {"one driven player", {7}, 9, 5, 0, 0, 255, 0, 7},
      {"the other side's driven player is no candidate", {14}, 0, 5, 0, 0, 255, 0, 5},
      {"two driven, the ball holder among them", {7, 9}, 9, 5, 0, 0, 255, 0, 9},
      {"two driven, the active player among them", {7, 9}, 20, 9, 0, 0, 255, 0, 9},
      {"two driven, neither: the first", {7, 9}, 20, 5, 0, 0, 255, 0, 7},
      {"penalty in match mode: the taker", {}, 0, 5, 1, kSituationPenalty, 3, 0, 3},
      {"penalty, taker of the other side", {}, 0, 15, 1, kSituationPenalty, 3, 1, 15},
      {"penalty outside match mode", {}, 0, 5, 0, kSituationPenalty, 3, 0, 5},
      {"no active player: 1", {}, 0, 255, 0, 0, 255, 0, 1},
  };
  for (const Case& c : cases) {
    // Clears the driven players of the previous case; a row left over from it would add a
    // candidate.
    g_controller_slots = ControllerSlotTable{};
    for (std::size_t i = 0; i < c.driven.size(); ++i)
      g_controller_slots.rows[i].driven_player_id = static_cast<std::uint8_t>(c.driven[i]);
    g_ball_play.ball_owner = static_cast<std::uint8_t>(c.owner);
    // Only the asked side's active player is written; the other side keeps what an earlier case or
    // SetUp left.
    g_active_player_pair[c.side].active = static_cast<std::uint8_t>(c.active);
    set_system_mode(0, c.in_match ? kModeInMatch : kModeFrontEnd);
    set_game_state(1, static_cast<std::uint8_t>(c.situation));
    // The taker counts just for his own side: player 3 is on side 0, so asking for side 1 in the
    // same penalty falls back to its active player 15.
    g_match_flow.restart_taker = static_cast<std::uint8_t>(c.taker);
    EXPECT_EQ(featured_player(c.side), c.expected) << c.what;
  }
}

// One frame of the panel: the buttons held now against those held before.
int press(std::uint16_t held) {
  ReplayControlState& r = g_replay_control;
  // The old mask has to be read before it is overwritten. Going from 0x2000 to 0x3000 gives a
  // change of 0x1000, the one button that moved.
  r.changed = static_cast<std::uint16_t>(r.held ^ held);
  r.held = held;
  return replay_buttons_to_commands();
}
// Playing is a status bit that lasts across frames, unlike command, which is worked out again at
// each press.
bool playing() { return (g_replay_control.status & kReplayPlaying) != 0; }

TEST_F(HudSupportTest, PlayAndStopFollowTheHeldButtons) {
  press(0x2000);
  EXPECT_TRUE(playing());
  EXPECT_EQ(g_replay_control.command, 0x1u);
  // Both buttons are held, so both command bits are set (0x1 and 0x2 give 0x3), but stop wins over
  // play for the status.
  press(0x3000);  // stop pressed with play still held
  EXPECT_FALSE(playing());
  EXPECT_EQ(g_replay_control.command, 0x3u);
  press(0x2000);  // stop released
  EXPECT_TRUE(playing());
  EXPECT_EQ(g_replay_control.command, 0x1u);
  // The command falls to 0 with the button, while the playing status stays until something stops
  // it.
  press(0);  // playing goes on after play is let go
  EXPECT_EQ(g_replay_control.command, 0u);
  EXPECT_TRUE(playing());
}

TEST_F(HudSupportTest, ButtonsSetTheirCommandBitsWhileHeld) {
  struct Case {
    std::uint16_t button;
    std::uint32_t bits;
    int result;
  };
  const Case cases[] = {{0x800, 0x2020, 0}, {0x400, 0x1010, 0}, {0x200, 0x80, 0}, {0x100, 0x40, 0},
                        {0x80, 0x100, 0},   {0x20, 0x400, 1},   {0x40, 0x800, 0}, {0x10, 0x200, 0}};
  for (const Case& c : cases) {
    // With nothing held before, the changed mask equals exactly the button under test.
    reset_replay_control();
    // A nonzero count, so that the check for 0 below proves the press restarted it.
    g_replay_control.frames = 40;
    EXPECT_EQ(press(c.button), c.result) << std::hex << c.button;
    EXPECT_EQ(g_replay_control.command, c.bits) << std::hex << c.button;
    EXPECT_EQ(g_replay_control.frames, 0u);
    // Letting go gives the same result as pressing: button 0x20 answers 1 on both changes, the
    // others 0.
    EXPECT_EQ(press(0), c.result);
    EXPECT_EQ(g_replay_control.command, 0u) << std::hex << c.button;
  }
  // Slow motion (0x80) stops playing unless play is held.
  press(0x2000);
  press(0x2080);
  EXPECT_TRUE(playing());
  // Play is released but still running, so the next press of 0x80 alone has something to stop.
  press(0);
  press(0x80);
  EXPECT_FALSE(playing());
}

TEST_F(HudSupportTest, LegendShowsWhileInteractiveAndBlinksHeldCommands) {
  ReplayControlState& r = g_replay_control;
  LayoutFile* file = find_layout_file(0x101F2);
  ASSERT_NE(file, nullptr);
  // Every slot gets an instance of the same layout, so differences in visibility come from the
  // slot number and not from the layout.
  for (LayoutInstance*& in : r.instances) in = create_layout_instance(file);
  r.status = kReplayInteractive;
  replay_legend_visibility();
  EXPECT_EQ(layout_visible(r.instances[4]), 1);
  EXPECT_EQ(layout_visible(r.instances[13]), 1);
  EXPECT_EQ(layout_visible(r.instances[6]), 0);  // not a legend button
  // A claim state of 4 hides the legend although the status is still interactive.
  g_match_flow.ball_claim_state = 4;
  replay_legend_visibility();
  EXPECT_EQ(layout_visible(r.instances[4]), 0);

  // Two legend entries, with the command bit of the first set and that of the second clear, so one
  // blinks and the other must not.
  r.legend_count = 2;
  r.command = 0x1;
  struct Step {
    std::uint32_t frames;
    int animation, option_a;
  };
  // Counts other than 0, 1, 31 and 32 change nothing.
  const Step steps[] = {{0, 0, 0}, {1, 1, 0}, {5, 1, 0}, {31, 2, 1}, {32, 1, 1}, {64, 0, 0}};
  // The steps share one instance, so their order matters: count 5 expects animation 1 because
  // count 1 left it there. Count 64 gives the same as count 0.
  for (const Step& s : steps) {
    r.frames = s.frames;
    replay_legend_blink();
    EXPECT_EQ(layout_animation_index(r.instances[0]), s.animation) << s.frames;
    EXPECT_EQ(r.instances[0]->direction, s.option_a) << s.frames;
    EXPECT_EQ(layout_play_mode(r.instances[0]), 2) << s.frames;
    EXPECT_EQ(layout_play_mode(r.instances[1]), 0) << s.frames;  // its command bit is clear
  }
}

TEST_F(HudSupportTest, PadSideFromItsRowElseFromTheSideMenuPads) {
  g_controller_slots = ControllerSlotTable{};
  g_controller_slots.rows[0].controller_index = 3;
  g_controller_slots.rows[0].team_index = 1;
  // Pad 3 is found in a controller row and takes that row's team, 1. Pads 5 and 6 are in no row,
  // so their index in this array is the side. Pad 7 is in neither place and gives -1.
  g_side_menu_pad[0] = 5;
  g_side_menu_pad[1] = 6;
  EXPECT_EQ(side_of_pad_slot(3), 1);
  EXPECT_EQ(side_of_pad_slot(5), 0);
  EXPECT_EQ(side_of_pad_slot(6), 1);
  EXPECT_EQ(side_of_pad_slot(7), -1);
}

// The descriptor rows of the two screen sides, entry 0 the team panel and
// entry 1 its kick gauge; an entry or a row outside 0..1 reads empty.
TEST(PanelDescriptors, EachScreenSideNamesItsPanelAndGaugeParts) {
  struct Case {
    int row, entry;
    int set, kind, part_byte, flag, second, part, sprite_row;
    const HudLayoutDesc* object;
  };
  const Case cases[] = {
      {0, 0, 2, 1, 10, 1, 6, 9, 3, &kTeamPanelDescs[0]},
      {0, 1, 2, 0, 7, 1, 0, 7, kKickGaugeSprite, nullptr},
      {1, 0, 3, 1, 20, 0, 16, 19, 3, &kTeamPanelDescs[1]},
      {1, 1, 3, 0, 17, 0, 0, 17, kKickGaugeSprite + 1, nullptr},
      {1, 2, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {7, -1, 0, 0, 0, 0, 0, 0, 0, nullptr},  // row 7 reads as row 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "/" << c.entry);
    select_panel_descriptor(c.row);
    EXPECT_EQ(panel_entry_set(c.entry), c.set);
    EXPECT_EQ(panel_entry_kind(c.entry), c.kind);
    EXPECT_EQ(panel_entry_part_byte(c.entry), c.part_byte);
    EXPECT_EQ(panel_entry_flag(c.entry), c.flag);
    EXPECT_EQ(panel_entry_second(c.entry), c.second);
    // Starts at -1 so that a 0 for an empty entry shows the call wrote it.
    int sprite_row = -1;
    EXPECT_EQ(panel_entry_part(c.entry, &sprite_row), c.part);
    EXPECT_EQ(sprite_row, c.sprite_row);
    EXPECT_EQ(panel_entry_object(c.entry), c.object);
    EXPECT_EQ(panel_entry_provider(c.entry, nullptr), c.kind == 1 ? 5 : 0);
  }
  // The last case selected row 7, and the selection reads back as 0.
  EXPECT_EQ(selected_panel_descriptor(), 0);
  // The level parts and the holder's sprite parts of each side.
  const int levels[2][5] = {{11, 12, 13, 14, 15}, {21, 22, 23, 24, 25}};
  // The right-hand numbers are the left-hand ones plus 10, here and in the levels, for example 8
  // and 18.
  const int sprites[2][5] = {{10, 8, 8, 9, 6}, {20, 18, 18, 19, 16}};
  for (int row = 0; row < 2; ++row) {
    select_panel_descriptor(row);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(panel_entry_value(i), levels[row][i]);
      EXPECT_EQ(panel_entry_value2(i), sprites[row][i]);
    }
    // Valid indexes are 0 to 4; one past either end reads 0.
    EXPECT_EQ(panel_entry_value(5), 0);
    EXPECT_EQ(panel_entry_value2(-1), 0);
    // The element's providers place each sprite at the part the table names.
    const HudLayoutDesc* d = panel_entry_object(0);
    // Stops the test before the loop reads five providers from a shorter list.
    ASSERT_EQ(d->provider_count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d->providers[i].key, sprites[row][i]) << i;
  }
}

}  // namespace
