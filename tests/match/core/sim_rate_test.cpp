/*
 * Checks frame-rate conversion, the lookup of player slots by id, and the values a kick-off
 * derives for the players, fatigue among them. The state under test is global, so tests that
 * depend on it begin with kvtest::reset_match_world. Kick-off tests then write squad or sheet data
 * and call reset_play_state, which turns that data into the player slots they read. The order
 * matters: data written after that call would not be in the slots.
 */
#include <gtest/gtest.h>

#include "match/core/abilities.h"
#include "match/harness/match_harness.h"
#include "shell/game_main.h"

namespace {

TEST(SimRate, SixtyFramesPerSecondIsIdentity) {
  kvtest::reset_match_world();
  set_sim_rate(0);
  fill_scaled_frame_table();
  EXPECT_EQ(g_sim_rate.sim_fps, 60);
  EXPECT_EQ(g_sim_rate.speed_divisor, 256.0f);
  for (int i = 0; i < kScaledFrameEntries; ++i) EXPECT_EQ(g_scaled_frames.entry[i], i);
  for (int n : {0, 1, 20, 224, 1000}) {
    EXPECT_EQ(frames_for_sim_rate(n), n);
    EXPECT_EQ(scale_by_sim_rate(n), n);
  }
}

TEST(SimRate, FiftyFramesPerSecondConversions) {
  kvtest::reset_match_world();
  set_sim_rate(1);
  EXPECT_EQ(g_sim_rate.sim_fps, 50);
  EXPECT_FLOAT_EQ(g_sim_rate.motion_rate, 1.2f);
  EXPECT_NEAR(g_sim_rate.speed_divisor, 213.33f, 0.01f);
  // Expected counts are n * 50 / 60 with these fractions taken up: 20 gives 16.67 and so 17, 224
  // gives 186.67 and so 187. Truncating would give 16 and 186, and would turn a one-frame wait
  // into none.
  const struct {
    int n, expected;
  } cases[] = {{0, 0}, {1, 1}, {6, 5}, {20, 17}, {30, 25}, {32, 27}, {60, 50}, {224, 187}};
  for (auto c : cases) EXPECT_EQ(frames_for_sim_rate(c.n), c.expected) << c.n;
  // This conversion runs the other way, multiplying by 60 / 50: 10 becomes 12.
  EXPECT_EQ(scale_by_sim_rate(10), 12);
  fill_scaled_frame_table();
  EXPECT_EQ(g_scaled_frames.entry[6], 5);
  EXPECT_EQ(g_scaled_frames.entry[32], 27);
  // Counts beyond the 33-entry table go through the conversion.
  EXPECT_EQ(scaled_frames(224), 187);
  EXPECT_EQ(prediction_length(), 187);
}

TEST(SimRate, SetSimRateOnlyReachesFiftyAndSixty) {
  kvtest::reset_match_world();
  set_sim_rate(2);
  // Mode 2 is stored as given, yet the simulation runs at 60; 30 and 15 are reached through
  // apply_sim_rate.
  EXPECT_EQ(g_sim_rate.sim_fps, 60);
  EXPECT_EQ(sim_rate_mode_value(), 2);
  apply_sim_rate(2);
  EXPECT_EQ(g_sim_rate.sim_fps, 30);
  apply_sim_rate(3);
  EXPECT_EQ(g_sim_rate.sim_fps, 15);
  set_clock_fps(1);
  EXPECT_EQ(g_sim_rate.clock_fps, 50);
}

// player_slot cannot tell "no player" from player 1, as both give slot 1. Callers that must know
// the difference need player_if_any, which gives null.
TEST(MatchPlayerSlots, NoPlayerIdReadsSlotOne) {
  EXPECT_EQ(player_slot(kNoPlayer), 1);
  EXPECT_EQ(player_slot(0), 0);
  EXPECT_EQ(player_slot(22), 22);
  EXPECT_EQ(&player_by_id(kNoPlayer), &g_match_players.slots[1]);
  EXPECT_EQ(player_if_any(kNoPlayer), nullptr);
  EXPECT_EQ(player_if_any(22), &g_match_players.slots[22]);
}

// An id above 22 other than 255 is a caller's fault: it is reported and read
// as none, never as another figure's slot.
TEST(MatchPlayerSlots, FaultyIdIsReportedAndReadsAsNone) {
  // A lambda without captures can reach only static locals. They outlive the test body, so they
  // are zeroed again below in case the test is repeated in one process.
  static int faults = 0;
  static std::uint8_t last = 0;
  faults = 0;
  set_player_id_fault_hook([](std::uint8_t id) {
    ++faults;
    last = id;
  });
  EXPECT_EQ(player_slot(23), 1);
  EXPECT_EQ(player_if_any(200), nullptr);
  // The hook is global; left in place, it would go on counting faults raised by later tests.
  set_player_id_fault_hook(nullptr);
  EXPECT_EQ(faults, 2);
  EXPECT_EQ(last, 200);
}

TEST(KickoffSetup, WritesIdentityAndDerivedValues) {
  kvtest::reset_match_world();
  kvtest::set_squad_ability(0, 0, 1, 14, 70);  // top speed ability
  kvtest::set_squad_ability(0, 0, 4, 7, 99);   // control ability above 95 after rescale
  g_team_data.squads[0][0].form = 4;
  reset_play_state();
  const MatchPlayer& keeper = g_match_players.slots[1];
  EXPECT_EQ(keeper.id, 1);
  EXPECT_EQ(keeper.side, 0);
  EXPECT_EQ(keeper.team, 0);
  EXPECT_EQ(keeper.squad_slot, 0);
  EXPECT_EQ(keeper.attack_angle, 0);
  EXPECT_EQ(keeper.top_speed, 12 * 50 + 7542);
  const std::int32_t o = static_cast<std::int32_t>(rescale_percent(99, 30));
  // The last two terms are the bonus above 95: 768 * 95 is 72960, so they cancel at 95 and add 768
  // for each point beyond it.
  EXPECT_EQ(keeper.control_value, static_cast<std::uint16_t>(o * 80 + 24576 + o * 768 - 72960));
  EXPECT_EQ(keeper.form_value, 62 + 10);  // rescale_percent(70, 20) + 5 x 4 - 10
  EXPECT_EQ(keeper.tackle_limit, 16681 - 3 * 62);
  const MatchPlayer& other = g_match_players.slots[12];
  EXPECT_EQ(other.side, 1);
  EXPECT_EQ(other.team, 1);
  EXPECT_EQ(other.attack_angle, 0x8000);
  EXPECT_EQ(g_match_players.slots[0].action_state, kRefereeActionState);
  EXPECT_EQ(motion_player_of(g_match_players.slots[0])->active, 0);
  EXPECT_EQ(g_ball.contact_part, 255);
  EXPECT_EQ(g_ball.state_history[0], 255);
  EXPECT_EQ(g_ball_play.touch_ids[9], 255);
}

TEST(KickoffSetup, HalfTimeChangesTeamsNotSides) {
  kvtest::reset_match_world();
  // Squad slot 20 marks team 1's line-up, so finding it in slot 1 after the period change shows
  // that the sheet is read again for the new team.
  g_team_data.sheets[1].line_up[0] = 20;
  reset_play_state();
  set_match_period(1);
  reset_play_state();
  const MatchPlayer& one = g_match_players.slots[1];
  EXPECT_EQ(one.team, 1);
  EXPECT_EQ(one.side, 0);
  EXPECT_EQ(one.attack_angle, 0);
  EXPECT_EQ(one.squad_slot, 20);
  EXPECT_EQ(g_match_players.slots[12].team, 0);
  EXPECT_EQ(g_match_players.slots[12].attack_angle, 0x8000);
}

TEST(KickoffSetup, PlayerOffTheSheetIsHiddenOffThePitch) {
  kvtest::reset_match_world();
  g_team_data.squads[0][3].on_sheet = 0;
  reset_play_state();
  const MatchPlayer& p = g_match_players.slots[4];
  EXPECT_EQ(motion_player_of(p)->model_visible, 0);
  EXPECT_EQ(p.x, kOffPitchX);
  EXPECT_EQ(p.z, kOffPitchZ);
  EXPECT_FALSE(player_is_fielded(&p));
  EXPECT_EQ(motion_player_of(g_match_players.slots[5])->model_visible, 1);
}

TEST(Fatigue, FromStamina) {
  // Fatigue starts below half stamina and grows evenly to 20, or 30 for the fine value. At 50
  // frames per second these maxima shrink like frame counts, to 17 and 25.
  const struct {
    int fps_kind;
    std::int32_t stamina;
    int fatigue, fine;
  } cases[] = {
      {0, 50000, 0, 0},     // exactly half the maximum
      {0, 0, 20, 30},       // empty: the maximum
      {1, 0, 17, 25},       // the maximum at 50 frames per second
      {0, 25000, 10, 15},   // a quarter: half way
      {0, 100000, 0, 0},
  };
  for (auto c : cases) {
    kvtest::reset_match_world(1, c.fps_kind);
    g_team_data.squads[0][0].stamina = c.stamina;
    g_team_data.squads[0][0].max_stamina = 100000;
    reset_play_state();
    EXPECT_EQ(g_match_players.slots[1].fatigue, c.fatigue) << c.stamina;
    EXPECT_EQ(g_match_players.slots[1].fatigue_fine, c.fine) << c.stamina;
  }
}

TEST(Fatigue, TinyMaximumDoesNotDivideByZero) {
  kvtest::reset_match_world();
  g_team_data.squads[0][0].stamina = 3;
  g_team_data.squads[0][0].max_stamina = 10;
  refresh_player_fatigue();
  // Proportion alone would give 8 for 3 out of 10; the 2 pins the separate result for a tiny
  // maximum.
  EXPECT_EQ(g_match_players.slots[1].fatigue, 2);
}

TEST(Fatigue, ResetAndLogicIntervalRequest) {
  kvtest::reset_match_world();
  reset_player_fatigue();
  // After a reset the fine value is 129 while the coarse one is 0, so neither can be worked out
  // from the other here.
  EXPECT_EQ(g_match_players.slots[7].fatigue_fine, 129);
  EXPECT_EQ(g_match_players.slots[7].fatigue, 0);
  g_end_frame_hooks.logic_interval_request = 0;
  request_logic_interval(1);
  EXPECT_EQ(g_end_frame_hooks.logic_interval_request, 1);
  g_end_frame_hooks.logic_interval_request = 0;
}

TEST(Abilities, RescalePercent) {
  // A value below the base gives 0; the unsigned result must not wrap. Above it, the span from
  // base to 100 is stretched: 70 is 30 of the 60 points over 40, hence 50.
  EXPECT_EQ(rescale_percent(30, 40), 0u);
  EXPECT_EQ(rescale_percent(70, 40), 50u);
  EXPECT_EQ(rescale_percent(40, 40), 0u);
}

}  // namespace
