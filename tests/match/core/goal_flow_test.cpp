// A scripted shot through the whole match frame: the ball flies into the
// net, the out-of-play check counts the goal, the clock runs on, and the
// goal situation leads to the next kick-off.
#include <gtest/gtest.h>

#include "match/core/net_cloth.h"
#include "match/core/out_of_play.h"
#include "match/harness/match_harness.h"
#include "match/situations/phase_handlers.h"

namespace {

// The goal situation (7) of the situation code, standing in until that code
// exists: the statistics count the goal for the scoring team on its first
// frame, and after two seconds the ball goes back to the centre spot for the
// kick-off.
int g_goal_frames = 0;
void goal_situation_stand_in() {
  if (g_goal_frames++ == 0) side_match_record(g_match_flow.scoring_team).goals += 1;
  if (g_goal_frames < 120) return;
  reset_ball();
  clear_touch_history();
  set_game_state(1, kSituationKickOff);
}

TEST(GoalFlow, ScriptedShotScoresAndPlayRestartsWithAKickOff) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_phase_handlers.slot[7] = goal_situation_stand_in;  // slot 7: situation 7
  g_goal_frames = 0;
  set_match_period(0);
  start_period(0);
  clear_period_clock_flags();
  g_match_clock.added_time_running = 1;
  for (int i = 0; i < 3000; ++i) run_stoppage_time();  // fifteen minutes played
  ASSERT_EQ(match_minute(), 15);

  // Player 10 of side 0 shoots from 16 metres at the goal at +x.
  MatchPlayer& shooter = kvtest::place_player(10, 9300.0f, 200.0f);
  kvtest::place_ball(9340.0f, -28.0f, 200.0f);
  kick_ball(&shooter, 0, 24000, 2);
  set_ball_state(4);

  const bool scored = kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationGoal; }, 200);
  ASSERT_TRUE(scored);
  EXPECT_EQ(net_side(), 1);
  EXPECT_EQ(g_match_flow.restart_taker, 10);
  EXPECT_EQ(g_match_flow.scoring_team, 0);
  EXPECT_EQ(g_match_flow.goal_credit_own, 0);

  const std::int32_t frames_left_at_goal = g_match_clock.frames_left;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationKickOff; }, 400));
  EXPECT_EQ(side_match_record(0).goals, 1);
  EXPECT_EQ(side_match_record(1).goals, 0);
  EXPECT_LT(g_match_clock.frames_left, frames_left_at_goal);  // the clock ran on through the goal
  EXPECT_EQ(g_ball.m.x, 0.0f);                               // the kick-off from the centre spot
  EXPECT_EQ(check_out_of_play(), kInPlay);
  EXPECT_GE(match_minute(), 15);
}

}  // namespace

namespace {

TEST(GoalFlow, OpenPlayEndsTheHalfOnceTimeIsUp) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_clock.frames_left = 3;
  g_match_clock.added_time_fixed = 1;  // no added time but the two seconds
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  set_ball_state(12);  // a dead ball: the referee blows at once
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == 10; }, 400));
  EXPECT_EQ(g_match_clock.frames_left, 0);
  EXPECT_EQ(g_match_clock.added_time, 0);
  EXPECT_EQ(match_minute(), 45);
}

}  // namespace

namespace {

TEST(GoalFlow, MatchSetUpPreparesNetPitchAndClock) {
  kvtest::reset_match_world();
  g_ball.rolling_factor = 1.0f;
  set_game_state(0, kPhaseStart);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhaseKickoffPrep; }));
  EXPECT_EQ(g_net_cloth.simulated, 1);
  EXPECT_EQ(g_net_cloth.spring_count, 413);
  EXPECT_EQ(g_ball.rolling_factor, 160.0f);  // a normal pitch
  EXPECT_EQ(pitch_condition_flag(), 0);
  EXPECT_EQ(g_match_clock.frames_left, 9000);
  EXPECT_EQ(g_match_clock.added_time, 120);
  EXPECT_EQ(match_minute(), 0);
}

}  // namespace
