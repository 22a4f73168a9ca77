// The team lines, the back-line depth and the attack-level buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/harness/pad_script.h"
#include "match/core/pad_remap.h"
#include "match/core/match_state.h"
#include "match/core/match_scores.h"
#include "match/core/player_match_records.h"
#include "match/core/match_statistics.h"
#include "match/core/match_random.h"
#include "match/core/controlled_players.h"
#include "match/core/active_player_pair.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/ai/tactics/side_formation_data.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/match_observer.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint32_t kLineBit = 4u;

// Side 0 from its own goal line: keeper 1 at -12000, then 4 and 3 level at
// -9000 (the tie keeps the earlier id first), 2 at -8000; the others up to
// +6000. Side 1 mirrored with its players' z turned. Both teams play the
// plain back-line level (percentage 33).
void place_sides() {
  kvtest::reset_scenario(1, 0);
  g_team_data.setups[0].back_line_level = g_team_data.setups[1].back_line_level = 1;
  const float xs[11] = {-12000, -8000, -9000, -9000, -5000, -3000, -1000, 1000, 3000, 5000, 6000};
  const float zs[11] = {0, -3000, 1000, -1000, 4000, -6000, 2000, 0, -2000, 7000, 500};
  for (int i = 0; i < 11; ++i) {
    kvtest::place_player(static_cast<std::uint8_t>(1 + i), xs[i], zs[i]);
    kvtest::place_player(static_cast<std::uint8_t>(12 + i), -xs[i], -zs[i]);
  }
}

TEST(TeamLines, LineSearchOnBothSidesMirrored) {
  place_sides();
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].rethink_flags |= kLineBit;
  find_offside_line();
  const TeamLinesRecord& L = g_team_positions.lines;
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const float s = side == 0 ? 1.0f : -1.0f;
    const int first = side == 0 ? 1 : 12;
    EXPECT_EQ(L.offside_x[side], -9000.0f * s);
    EXPECT_EQ(L.line_player[side], first + 2) << "of two level players the earlier id is the deeper";
    EXPECT_EQ(L.third_x[side], -9000.0f * s);
    EXPECT_EQ(L.third_player[side], first + 3);
    EXPECT_EQ(L.front_x[side], 6000.0f * s);
    EXPECT_EQ(L.mid_x[side], -1500.0f * s);
    EXPECT_EQ(L.near_flank_z[side], -6000.0f * s);
    EXPECT_EQ(L.far_flank_z[side], 7000.0f * s);
    // Near-flank third: z (in the side's frame) below -6000 + 13000/3; the
    // players 6 (-6000), 2 (-3000) and 9 (-2000) are in it.
    EXPECT_EQ(L.channel_back_x[0][side], -8000.0f * s);
    EXPECT_EQ(L.channel_front_x[0][side], 3000.0f * s);
    // Centre third: 3, 4, 7, 8 and 11, from -9000 to 6000.
    EXPECT_EQ(L.channel_back_x[2][side], -9000.0f * s);
    EXPECT_EQ(L.channel_front_x[2][side], 6000.0f * s);
    // Far-flank third: above 7000 - 13000/3: players 5 (4000) and 10 (7000).
    EXPECT_EQ(L.channel_front_x[1][side], 5000.0f * s);
    EXPECT_EQ(L.channel_back_x[1][side], -5000.0f * s);
  }
  // Bit 2 only on the line player of the side out of possession.
  for (int id = 1; id <= 22; ++id)
    EXPECT_EQ((g_match_players.slots[id].rethink_flags & kLineBit) != 0, id == 3) << id;
  // The view most callers read.
  const TeamLines view = team_lines_of_side(1);
  EXPECT_EQ(view.offside_line_x, 9000.0f);
  EXPECT_EQ(view.most_advanced_x, -6000.0f);
  EXPECT_EQ(view.offside_player, 14);
  EXPECT_EQ(view.lateral_z[0], -7000.0f);
  EXPECT_EQ(view.lateral_z[1], 6000.0f);
}

TEST(TeamLines, SideWithOneActivePlayerFallsBack) {
  place_sides();
  for (int id = 2; id <= 22; ++id)
    if (id != 12) motion_player_of(g_match_players.slots[id])->active = 0;
  find_offside_line();
  const TeamLinesRecord& L = g_team_positions.lines;
  // Side 0: only its keeper, so the second value is his.
  EXPECT_EQ(L.offside_x[0], -12000.0f);
  // Side 1: only its keeper too: its second falls back to the first; with
  // no outfield player its front is side 0's line plus 1024.
  EXPECT_EQ(L.offside_x[1], 12000.0f);
  EXPECT_EQ(L.front_x[1], -12000.0f + 1024.0f);
}

// The defending side's back line climbs by an eighth and drops by a quarter
// of the distance per recompute, never past halfway; a higher attack level
// sets it further up.
TEST(TeamLines, LineDepthSmoothingAndAttackLevel) {
  auto settle = [](std::uint8_t level, int frames) {
    place_sides();
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    g_team_positions.attack_level[0] = level;
    kvtest::place_ball(-2000.0f, kBallRestHeight, 0.0f);
    find_offside_line();
    std::vector<std::int16_t> depths;
    for (int i = 0; i < frames; ++i) {
      update_line_depth();
      depths.push_back(g_team_positions.line_depth_x[0]);
    }
    return depths;
  };
  const std::vector<std::int16_t> low = settle(0, 60);
  const std::vector<std::int16_t> mid = settle(2, 60);
  const std::vector<std::int16_t> high = settle(4, 60);
  for (const auto* run : {&low, &mid, &high}) {
    for (std::size_t i = 0; i < run->size(); ++i) {
      EXPECT_LE((*run)[i], 0) << "never past halfway";
      EXPECT_GE((*run)[i], -11929);
    }
  }
  // From 0 the first step drops by a quarter toward the target.
  EXPECT_LT(mid.front(), 0);
  EXPECT_LT(low.back(), mid.back());
  EXPECT_LE(mid.back(), high.back());
  // The attacking side's depth is its own offside line (9000), but no
  // further than 13465 - 32 x 33 behind its front man (-6000).
  EXPECT_EQ(g_team_positions.line_depth_x[1], -6000 + 12409);
}

// The back-line percentage follows the level byte of the team's current
// formation (0: 83, 1: 33, 2: 0 with setting 0), and a side with the higher
// percentage holds its defending line higher up the pitch.
TEST(TeamLines, BackLineLevelOfTheFormationMovesTheDefendingLine) {
  auto settle = [](std::uint8_t level_byte) {
    place_sides();
    SideMatchSetup& setup = g_team_data.setups[0];
    setup.formation = 0;
    setup.formation_blocks[0][formation::kSetByte] = 0;
    setup.formation_blocks[0][formation::kLevels] = level_byte;
    apply_side_formation_data(0);
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    kvtest::place_ball(-2000.0f, kBallRestHeight, 0.0f);
    find_offside_line();
    for (int i = 0; i < 60; ++i) update_line_depth();
    return g_team_positions.line_depth_x[0];
  };
  const std::int16_t deep = settle(2);
  EXPECT_EQ(side_back_line_percent(0), 0);
  const std::int16_t plain = settle(1);
  EXPECT_EQ(side_back_line_percent(0), 33);
  const std::int16_t high = settle(0);
  EXPECT_EQ(side_back_line_percent(0), 83);
  EXPECT_LT(deep, plain);
  EXPECT_LT(plain, high);
}

// The setting is the strategy level byte of the side's current formation set,
// not of set 0, and each side reads its own.
TEST(TeamLines, BackLineSettingIsTheCurrentSetsStrategyLevel) {
  struct Case {
    std::uint8_t set, set_byte, level;
    std::int32_t percent;
  };
  const Case cases[] = {
      {0, 0, 1, 33}, {0, 2, 1, 41}, {0, 3, 1, 45}, {0, 2, 0, 91}, {0, 3, 0, 95},
      {0, 2, 2, 0},  {1, 1, 1, 37}, {2, 3, 1, 45}, {2, 3, 0, 95},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(1, 0);
    for (int side = 0; side < 2; ++side) {
      SideMatchSetup& setup = g_team_data.setups[side];
      for (auto& block : setup.formation_blocks) {
        block[formation::kValid] = 1;
        block[formation::kSetByte] = 0;
        block[formation::kLevels] = 1;
      }
      setup.formation = c.set;
      setup.formation_blocks[c.set][formation::kSetByte] = static_cast<std::uint8_t>(c.set_byte + side);
      setup.formation_blocks[c.set][formation::kLevels] = c.level;
      apply_side_formation_data(side);
    }
    SCOPED_TRACE(testing::Message() << "set " << int(c.set) << " byte " << int(c.set_byte) << " level " << int(c.level));
    EXPECT_EQ(side_back_line_percent(0), c.percent);
    EXPECT_EQ(side_back_line_percent(1), adjust_percent_by_level(33 + 4 * (c.set_byte + 1), c.level));
  }
}

TEST(AttackLevelButtons, ModifierWithLevelButtonsStepsTheDrivenTeamsLevelWithinZeroToFour) {
  kvtest::reset_scenario(1, 0);
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 1;
  auto press = [](std::uint32_t button, bool modifier) {
    g_match_pads.records[0].held = modifier ? kPadModifier : 0;
    g_match_pads.records[0].pressed = button;
    poll_mentality_buttons();
  };
  g_team_positions.attack_level[1] = 2;
  press(0x10000000u, false);
  EXPECT_EQ(g_team_positions.attack_level[1], 2) << "without the modifier nothing changes";
  for (int i = 0; i < 4; ++i) press(0x10000000u, true);
  EXPECT_EQ(g_team_positions.attack_level[1], 4);
  EXPECT_EQ(g_team_positions.attack_level[0], 2) << "the other team keeps its level";
  for (int i = 0; i < 6; ++i) press(0x20000000u, true);
  EXPECT_EQ(g_team_positions.attack_level[1], 0);
}

// Row 0 drives team 1 with controller 0; team 1's slots hold codes 3, 11,
// 0 and 8, and its first alternative formation is present.
void drive_team_1_with_slots() {
  kvtest::reset_scenario(1, 0);
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 1;
  SideMatchSetup& setup = g_team_data.setups[1];
  const std::uint8_t triggers[4] = {3, 11, 0, 8};
  for (int k = 0; k < 4; ++k) setup.tactic_trigger[k] = triggers[k];
  setup.formation_blocks[1][formation::kValid] = 1;
  setup.formation_blocks[1][formation::kLevels] = 2;
  setup.formation_blocks[0][formation::kLevels] = 1;
}

void pad(int controller, std::uint32_t pressed, bool modifier) {
  g_match_pads.records[controller].held = modifier ? kPadModifier : 0;
  g_match_pads.records[controller].pressed = pressed;
}

TEST(TacticButtons, SlotButtonsToggleSlotsCodesAndTheAlternativeFormation) {
  drive_team_1_with_slots();
  const TeamPositions& t = g_team_positions;
  pad(0, 0x4000000u, false);
  poll_tactic_buttons();
  EXPECT_EQ(t.tactic_bits[1], 0) << "without the modifier nothing changes";
  pad(0, 0x4000000u | 0x8000000u, true);
  poll_tactic_buttons();
  EXPECT_EQ(t.tactic_bits[1], 1) << "only the first button pressed counts";
  pad(0, 0x8000000u, true);
  poll_tactic_buttons();
  EXPECT_EQ(t.tactic_bits[1], 3);
  EXPECT_EQ(t.tactic_codes[1][0], 3);
  EXPECT_EQ(t.tactic_codes[1][1], 11);
  EXPECT_EQ(t.tactic_codes[1][2], 0);
  EXPECT_EQ(g_team_data.setups[1].formation, 1) << "code 11 takes the first alternative formation";
  EXPECT_EQ(g_team_data.setups[1].back_line_level, 2) << "and its side settings";
  EXPECT_EQ(t.tactic_bits[0], 0) << "the other team is not driven";
  pad(0, 0x8000000u, true);
  poll_tactic_buttons();
  EXPECT_EQ(t.tactic_bits[1], 1) << "a second press switches the slot off";
  EXPECT_EQ(t.tactic_codes[1][1], 0);
  EXPECT_EQ(g_team_data.setups[1].formation, 0);
  EXPECT_EQ(g_team_data.setups[1].back_line_level, 1);
  MatchPlayer probe{};
  probe.team = 1;
  EXPECT_TRUE(side_tactic_active(&probe, 3));
  EXPECT_FALSE(side_tactic_active(&probe, 11));
  EXPECT_EQ(side_active_strategies(1), 1);
  // The slot bits of press_tactic: 16, 32 and 64 name slots 1-3 again.
  EXPECT_EQ(press_tactic(1, 64), 8 - 1);
  release_tactic(1, 64 | 1);
  EXPECT_EQ(t.tactic_bits[1], 0);
}

TEST(TacticButtons, SingleModifierModeTogglesSlotZeroOnlyOnAPlainRelease) {
  drive_team_1_with_slots();
  g_team_data.setups[1].tactic_mode = 1;
  const TeamPositions& t = g_team_positions;
  auto frame = [](std::uint32_t pressed, bool modifier) {
    pad(0, pressed, modifier);
    team_ai_tick();
  };
  frame(0, true);
  frame(0, true);
  EXPECT_EQ(t.tactic_bits[1], 0) << "nothing while the modifier is held";
  frame(0, false);
  EXPECT_EQ(t.tactic_bits[1], 1) << "released without a level step: slot 0 on";
  frame(0x4000000u, true);
  EXPECT_EQ(t.tactic_bits[1], 1) << "the slot buttons do nothing in this mode";
  frame(0, false);
  EXPECT_EQ(t.tactic_bits[1], 0) << "a second plain release switches it off";
  const std::uint8_t level = t.attack_level[1];
  frame(0, true);
  frame(0x10000000u, true);
  frame(0, false);
  EXPECT_EQ(t.attack_level[1], level + 1);
  EXPECT_EQ(t.tactic_bits[1], 0) << "a release after a level step leaves the slot";
  EXPECT_EQ(t.level_pressed_row[0], 0) << "the release clears the hold's flags";
}

TEST(TacticButtons, ATeamsOwnTacticControllerTakesOverFromItsRows) {
  drive_team_1_with_slots();
  g_team_positions.tactic_controller[1] = 3;
  pad(0, 0x4000000u | 0x10000000u, true);
  poll_tactic_buttons();
  poll_mentality_buttons();
  EXPECT_EQ(g_team_positions.tactic_bits[1], 0) << "the row's controller no longer works them";
  EXPECT_EQ(g_team_positions.attack_level[1], 2);
  pad(0, 0, false);
  pad(3, 0x4000000u | 0x10000000u, true);
  poll_tactic_buttons();
  poll_mentality_buttons();
  EXPECT_EQ(g_team_positions.tactic_bits[1], 1);
  EXPECT_EQ(g_team_positions.attack_level[1], 3);
  EXPECT_EQ(g_team_positions.level_pressed[1], 1);
  g_team_positions.tactic_buttons_off = 1;
  poll_tactic_buttons();
  poll_mentality_buttons();
  EXPECT_EQ(g_team_positions.tactic_bits[1], 1) << "buttons off: nothing";
  EXPECT_EQ(g_team_positions.attack_level[1], 3);
}

// The timed push-up (code 10) at both rates: pressed at a restart while out
// of possession it sends the ten outfield players to push up and lasts 120
// frames of 60 Hz; pressed in possession it changes no job and ends at once.
TEST(TacticButtons, TimedPushUpSendsOutfieldPlayersUpAndRunsOut) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(1, fps_kind);
    g_team_data.setups[0].tactic_trigger[2] = 10;
    set_game_state(1, kSituationThrowIn);
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    const int first = first_id_of_side(side_of_team(0));
    EXPECT_EQ(press_tactic(0, 4), 9);
    EXPECT_EQ(g_team_positions.timed_tactic_countdown[0], frames_for_sim_rate(120));
    for (int id = 1; id <= 22; ++id) {
      const bool outfield_of_team = id > first && id < first + kPlayersPerSide;
      EXPECT_EQ(g_match_players.slots[id].job == 38, outfield_of_team) << "player " << id;
    }
    g_team_positions.tactic_codes[0][2] = 10;
    int frames = 0;
    while (g_team_positions.tactic_bits[0] != 0 && frames < 1000) {
      expire_timed_tactics();
      ++frames;
    }
    EXPECT_EQ(frames, frames_for_sim_rate(120));
    EXPECT_EQ(g_team_positions.tactic_bits[0], 0);
    // In possession: no job changes and off at the first expiry.
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].job = 36;
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    press_tactic(0, 4);
    g_team_positions.tactic_codes[0][2] = 10;
    for (int id = 1; id <= 22; ++id) EXPECT_EQ(g_match_players.slots[id].job, 36);
    expire_timed_tactics();
    EXPECT_EQ(g_team_positions.tactic_bits[0], 0);
    // After a goal code 10 starts nothing.
    set_game_state(1, kSituationGoal);
    g_ball_play.out_of_possession[0] = 1;
    g_team_positions.timed_tactic_countdown[0] = 0;
    press_tactic(0, 4);
    EXPECT_EQ(g_team_positions.timed_tactic_countdown[0], 0);
    EXPECT_EQ(g_match_players.slots[first + 1].job, 36);
  }
}

// The computer side's attack level: a step only falls out of possession and
// only rises in possession, never past the target or 4.
TEST(SideTactics, StepAttackLevelMovesOneStepTheWayPossessionAllows) {
  struct Case {
    bool out;
    std::uint8_t level;
    int target;
    std::uint8_t expected;
  };
  const Case cases[] = {{false, 2, 4, 3}, {false, 2, 0, 2}, {false, 4, 9, 4}, {false, 3, 3, 3},
                        {true, 2, 0, 1},  {true, 2, 4, 2},  {true, 0, 0, 0},  {true, 4, 9, 4}};
  for (const Case& c : cases) {
    kvtest::reset_scenario(1, 0);
    g_ball_play.out_of_possession[1] = c.out ? 1 : 0;
    g_ball_play.out_of_possession[0] = c.out ? 0 : 1;
    g_team_positions.attack_level[1] = c.level;
    step_attack_level(1, c.target);
    EXPECT_EQ(g_team_positions.attack_level[1], c.expected) << c.out << " " << int(c.level) << " " << c.target;
  }
}

// auto_attack_level draws once below 300 and, with an even attack share,
// steps toward the table's targets when the draw is at most 250: a level
// first period goes up to 3 with the ball and down to 1 without it; a side
// one goal behind late in the match goes all out (4) even without the ball.
TEST(SideTactics, AutoAttackLevelStepsTowardTheTargetsOfScoreAndClock) {
  struct Case {
    std::uint8_t period;
    int goals_for, goals_against;
    bool out;
    std::uint8_t level;
    std::uint8_t expected;
  };
  const Case cases[] = {{0, 0, 0, false, 2, 3}, {0, 0, 0, true, 2, 1}, {0, 1, 0, false, 4, 4},
                        {2, 0, 1, true, 2, 2},  {2, 0, 1, false, 2, 3}, {1, 0, 0, true, 3, 2}};
  for (const Case& c : cases) {
    kvtest::reset_scenario(1, 0);
    g_match_frame.period = c.period;
    side_match_record(0).goals = static_cast<std::int16_t>(c.goals_for);
    side_match_record(1).goals = static_cast<std::int16_t>(c.goals_against);
    g_ball_play.out_of_possession[0] = c.out ? 1 : 0;
    g_ball_play.out_of_possession[1] = c.out ? 0 : 1;
    g_team_positions.attack_level[0] = c.level;
    // A state whose first draw below 300 is at most 250.
    std::uint32_t state = 7;
    for (;; ++state) {
      set_match_random_state(state);
      if (match_random_below(300) <= 250) break;
    }
    set_match_random_state(state);
    match_random_below(300);
    const std::uint32_t after_one_draw = match_random_state();
    set_match_random_state(state);
    const MatchPlayer& p = g_match_players.slots[first_id_of_side(side_of_team(0)) + 1];
    auto_attack_level(&p);
    EXPECT_EQ(match_random_state(), after_one_draw) << "one draw";
    EXPECT_EQ(g_team_positions.attack_level[0], c.expected) << int(c.period) << " " << c.goals_for << "-" << c.goals_against;
  }
}

// The review runs on the first four frames of every two seconds only; a
// computer side's level moves there, a side of people keeps its level and
// draws nothing.
TEST(SideTactics, ReviewMovesOnlyTheComputerSidesLevelOnItsFrames) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(1, fps_kind);
    set_game_state(1, kSituationOpenPlay);
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    for (int side = 0; side < 2; ++side) g_active_player_pair[side].active = static_cast<std::uint8_t>(first_id_of_side(side) + 5);
    for (int id = 1; id <= 22; ++id) g_match_players.slots[id].control_kind = id <= 11 ? kControlComputerTeam : kControlPad;
    const auto period = static_cast<std::uint32_t>(2 * g_sim_rate.sim_fps);
    int raised_on = -1;
    for (std::uint32_t f = 1; f < 4 * period && raised_on < 0; ++f) {
      g_match_frame.frame_counter = f;
      const std::uint32_t before = match_random_state();
      side_tactics_step();
      const bool review = f % period < 4;
      if (!review) {
        EXPECT_EQ(match_random_state(), before) << f;
      }
      if (g_team_positions.attack_level[0] != 2) raised_on = static_cast<int>(f);
    }
    ASSERT_GE(raised_on, 0) << "the computer side moves its level";
    EXPECT_LT(static_cast<std::uint32_t>(raised_on) % period, 4u);
    EXPECT_EQ(g_team_positions.attack_level[1], 2) << "the people's side keeps its level";
  }
}

// Out of possession a side gives up its slots of codes 1-7 (a side of
// people keeps slot 0) and keeps code 8, then draws once below 100 for each
// slot against its chance (four draws, slot 0's only outside mode 1).
TEST(SideTactics, SwitchingGivesUpAttackingCodesOutOfPossession) {
  for (bool computer : {true, false}) {
    SCOPED_TRACE(computer);
    kvtest::reset_scenario(1, 0);
    SideMatchSetup& setup = g_team_data.setups[0];
    const std::uint8_t triggers[4] = {3, 8, 5, 0};
    std::copy(triggers, triggers + 4, setup.tactic_trigger);
    g_team_positions.tactic_bits[0] = 1 | 2 | 4;
    std::copy(triggers, triggers + 4, g_team_positions.tactic_codes[0]);
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    const MatchPlayer& p = g_match_players.slots[first_id_of_side(side_of_team(0)) + 1];
    EXPECT_EQ(tactic_chance_defending(&p, 8), 20);
    EXPECT_EQ(tactic_chance_defending(&p, 3), 1);
    EXPECT_EQ(tactic_chance_defending(&p, 10), 2);
    EXPECT_EQ(tactic_chance_defending(&p, 6), 0);
    // A state whose four draws below 100 are all 25 or more: nothing is
    // switched on again.
    std::uint32_t state = 3;
    for (;; ++state) {
      set_match_random_state(state);
      bool high = true;
      for (int k = 0; k < 4; ++k) high = high && match_random_below(100) >= 25;
      if (high) break;
    }
    const std::uint32_t after = match_random_state();
    set_match_random_state(state);
    switch_side_tactics(&p, computer);
    EXPECT_EQ(match_random_state(), after) << "four draws";
    EXPECT_EQ(g_team_positions.tactic_bits[0], computer ? 2 : 1 | 2);
  }
  kvtest::reset_scenario(1, 0);
  const MatchPlayer& p = g_match_players.slots[first_id_of_side(side_of_team(0)) + 1];
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  EXPECT_EQ(tactic_chance_defending(&p, 8), 0) << "nothing while in possession";
  EXPECT_EQ(tactic_chance_attacking(&p, 2), 2 * g_team_positions.attack_level[0] + 8);
  EXPECT_EQ(tactic_chance_attacking(&p, 8), 15);
}

// The console bit of the pad library that reaches the match as the given
// record bit for controller 0.
std::uint32_t console_bit_for(std::uint32_t record_bit) {
  for (int b = 0; b < 32; ++b)
    if ((remap_controller_bits(0, expand_pad_word(1u << b)) & record_bit) != 0) return 1u << b;
  return 0;
}

// Team 0's back line: the mean x of its defenders (roles 1-9), measured
// up-field for the half of the pitch it plays in.
float back_line_of_team_0() {
  float sum = 0.0f;
  int n = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != 0 || p.role < 1 || p.role > 9 || !player_is_active(&p)) continue;
    sum += p.x;
    ++n;
  }
  const float s = side_of_team(0) == 0 ? 1.0f : -1.0f;
  return n == 0 ? 0.0f : s * sum / static_cast<float>(n);
}

// The last seed the attack-level moments below may come from, and the most
// moments a rate may take.
constexpr std::uint32_t kLevelSeedsLast = 12;
constexpr int kLevelMoments = 5;

// A person's side (its own tactic controller) defending in open play: two
// presses of the attack-level button with the modifier take the level from
// 2 to 4, and within 10 s its back four stand further up than in the same
// match without the presses. Both rates, up to five moments each, until two
// show the push: a moment with the ball running at team 0's goal lets the
// line's depth limit hold it (a gain of about 100), and the two plays part
// within seconds, so that one defender may press the ball in one and mark a
// man in the other, which moves the mean of the four by more than the level
// does.
TEST(AttackLevelButtons, APersonsLevelUpMovesHisBackLineUpWithinTenSeconds) {
  const std::uint32_t modifier = console_bit_for(kPadModifier);
  const std::uint32_t up = console_bit_for(0x10000000u);
  ASSERT_NE(modifier, 0u);
  ASSERT_NE(up, 0u);
  for (int rate : {60, 50}) {
    int pushed_up = 0;
    // Each moment is the first second of team 0 defending in open play
    // after the first 30 s of a seed's match; the moments come from the
    // first seeds from 1 that bring one.
    std::uint32_t next_seed = 1;
    for (int moment = 0; moment < kLevelMoments && pushed_up < 2; ++moment) {
      kvtest::ObserverOptions o;
      o.rate = rate;
      o.minutes = 10;
      std::unique_ptr<kvtest::MatchObserver> watch;
      const kvtest::SeedScan scan = kvtest::find_seed(
          next_seed, kLevelSeedsLast + 1 - next_seed, rate, "a second of team 0 defending in open play",
          [&](std::uint32_t seed) {
            o.seed = seed;
            kvtest::setup_observed_match(o);
            watch = std::make_unique<kvtest::MatchObserver>(o);
            kvtest::clear_pads();
            // Into the match, then to a frame of open play with team 0 defending.
            int frame = 0;
            for (; frame < 30 * rate; ++frame)
              if (!watch->step()) return false;
            g_team_positions.tactic_controller[0] = 0;
            int steady = 0;
            for (; steady < rate && frame < 600 * rate; ++frame) {
              if (!watch->step()) return false;
              const bool defending = get_game_state(1) == kSituationOpenPlay &&
                                     g_ball_play.out_of_possession[0] != 0 && g_ball_play.out_of_possession[1] == 0;
              steady = defending ? steady + 1 : 0;
            }
            return steady == rate;
          });
      ASSERT_TRUE(scan.found) << scan.failure();
      next_seed = scan.seed + 1;
      SCOPED_TRACE(testing::Message() << rate << " Hz seed " << scan.seed);
      kvtest::MatchObserver& observer = *watch;
      g_team_positions.attack_level[0] = 2;
      const auto saved = std::make_unique<MatchState>(g_match_state);
      auto run = [&](bool press) {
        std::vector<float> line;
        for (int f = 0; f < 10 * rate; ++f) {
          std::uint32_t held = 0;
          if (press && f < 4) held = (f % 2 == 0) ? modifier | up : modifier;
          kvtest::set_pad(0, held);
          if (!observer.step()) break;
          line.push_back(back_line_of_team_0());
        }
        kvtest::clear_pads();
        return line;
      };
      const std::vector<float> plain = run(false);
      g_match_state = *saved;
      const std::vector<float> pushed = run(true);
      EXPECT_EQ(g_team_positions.attack_level[0], 4);
      float gain = -1e9f;
      for (std::size_t i = 0; i < std::min(plain.size(), pushed.size()); ++i) gain = std::max(gain, pushed[i] - plain[i]);
      if (gain >= 200.0f) ++pushed_up;
    }
    EXPECT_GE(pushed_up, 2) << rate << " Hz";
  }
}

}  // namespace

namespace {

// A stretch of a computer-against-computer match at both rates: in every
// open-play frame (with possession as in the frame before) the formation
// targets of the side out of possession stay within 11545 whole units of the
// centre line and not up-field of the opponents' offside line, and no outfield
// player's target out of a restart job lies beyond a touch line.
TEST(TeamLines, DefendingTargetsKeepTheirLimitsThroughAMatch) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    kvtest::MatchObserver observer(kvtest::setup_observed_match(21, rate));
    std::uint8_t before[2] = {2, 2};
    int checked = 0;
    // Each player's walk target as the last restart left it: kept into open
    // play until his next positioning sets a new one, it is still the
    // restart's point.
    float restart_target_z[23] = {};
    // The dispatcher stores a player's formation target on his think turns
    // only, so each stored target is held to the opponents' line of the
    // frame that stored it (the lines are recomputed before the players).
    float stored_x[23] = {}, stored_line[23] = {};
    bool stored_defending[23] = {};
    // A target stored in a frame where possession changed may be of either
    // kind: it counts as a defending one only when the team was out of
    // possession before and after that frame.
    std::uint8_t out_before[2] = {};
    for (int frame = 0; frame < 6000 && observer.step(); ++frame) {
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = g_match_players.slots[id];
        if (p.target2_x == stored_x[id]) continue;
        stored_x[id] = p.target2_x;
        stored_line[id] = g_team_positions.lines.offside_x[(p.side & 1) ^ 1];
        stored_defending[id] = out_before[p.team & 1] != 0 && g_ball_play.out_of_possession[p.team & 1] != 0 &&
                               get_game_state(1) == kSituationOpenPlay;
      }
      out_before[0] = g_ball_play.out_of_possession[0];
      out_before[1] = g_ball_play.out_of_possession[1];
      if (get_game_state(1) != kSituationOpenPlay)
        for (int id = 1; id <= 22; ++id) restart_target_z[id] = g_match_players.slots[id].target_z;
      const std::uint8_t now[2] = {g_ball_play.out_of_possession[0], g_ball_play.out_of_possession[1]};
      const bool steady = now[0] == before[0] && now[1] == before[1];
      before[0] = now[0];
      before[1] = now[1];
      if (get_game_state(0) != kPhasePlay || get_game_state(1) != kSituationOpenPlay || !steady) continue;
      for (int id = 1; id <= 22; ++id) {
        if (id == 1 || id == 12) continue;
        const MatchPlayer& p = g_match_players.slots[id];
        // The restart jobs (1-7) set their points exactly, a throw-in's
        // support beyond the touch line too, until the job ends.
        if (p.job >= 1 && p.job <= 7) continue;
        // The throw-in taker steers himself back onto the pitch from beyond
        // the line until his throw's state ends.
        if (p.action_state == kActThrowIn) continue;
        // A challenge (state 12) aims at its contact point beside the
        // opponent, who may stand on the line; it is no positioning target.
        if (p.action_state == kActChallenge) continue;
        // A run to meet the ball (state 27) aims at the ball's meeting point,
        // which may lie beyond the line as the ball runs out.
        if (p.action_state == kActRunToBall) continue;
        // The ball player (job 12) steers by his ball task's aim point, which
        // may lie beyond the line when he runs along it; it is no
        // positioning target.
        if (p.job == 12) continue;
        if (p.target_z == restart_target_z[id]) continue;
        ASSERT_LE(std::fabs(p.target_z), kTouchLineZ) << "player " << id << " frame " << frame << " state "
                                                       << int(p.action_state) << " job " << int(p.job);
        if (now[p.team & 1] == 0 || !stored_defending[id]) continue;
        const float s = (p.side & 1) == 0 ? 1.0f : -1.0f;
        // The limit is kept on the whole units of the target, as the clamp
        // measures it: a target within the last unit (11545.9) is inside.
        ASSERT_LE(std::fabs(std::trunc(p.target2_x)), 11545.0f) << "player " << id << " frame " << frame;
        ASSERT_LE(p.target2_x * s, stored_line[id] * s) << "player " << id << " frame " << frame;
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
  }
}

// The first outfield player of the side out of possession (kind 1) or on the
// ball (kind 0), and the defending side, by the team's out-of-possession
// flag, before and after the teams change ends and blocks of ids at
// half-time.
TEST(ZoneOfPlay, SideOutOfPossessionFollowsTheTeamAcrossHalfTime) {
  kvtest::reset_scenario();
  for (const bool second_half : {false, true}) {
    SCOPED_TRACE(second_half ? "second half" : "first half");
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const int side = side_of_id(id);
      player_by_id(id).team = static_cast<std::uint8_t>(second_half ? side ^ 1 : side);
    }
    for (const int out_team : {0, 1}) {
      g_ball_play.out_of_possession[0] = out_team == 0 ? 1 : 0;
      g_ball_play.out_of_possession[1] = out_team == 1 ? 1 : 0;
      const int out_side = second_half ? out_team ^ 1 : out_team;
      const std::uint8_t out_first = out_side == 0 ? 2 : 13, in_first = out_side == 0 ? 13 : 2;
      EXPECT_EQ(side_outfield_players(1), out_first) << "team " << out_team << " out";
      EXPECT_EQ(side_outfield_players(0), in_first) << "team " << out_team << " out";
      EXPECT_EQ(defending_side(), out_side) << "team " << out_team << " out";
      EXPECT_EQ(side_of_team(out_team ^ 1), out_side ^ 1);
    }
  }
}

}  // namespace
