// The match statistics of a scene that starts in open play: a shot the
// shooter's side posts and the goal it scores reach the side's figures
// through the captured match events, at both rates.
#include <gtest/gtest.h>

#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kShooter = 10;

// Player 10 of side 0 shoots from 10 metres into the goal at +x, as the
// computer's on-ball play would: the shot event is posted as the ball leaves
// his foot.
void shoot_into_the_net(int fps_kind) {
  kvtest::reset_scenario(2468, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationOpenPlay);
  kvtest::start_match_statistics();
  kvtest::run_match_frames(10);
  // Nobody of the other side stands between the ball and the net.
  for (std::uint8_t id = 12; id <= 22; ++id) kvtest::place_player(id, -6000.0f, kTouchLineZ - 600.0f);
  MatchPlayer& shooter = kvtest::place_player(kShooter, 10900.0f, 200.0f);
  kvtest::place_ball(10940.0f, -28.0f, 200.0f);
  g_ball_play.ball_owner = kShooter;
  post_shot_event(&shooter, 1);
  kick_ball(&shooter, 0, 24000, 2);
  set_ball_state(4);
}

class StatisticsInPlay : public ::testing::TestWithParam<RateCase> {};

TEST_P(StatisticsInPlay, AShotAndItsGoalReachTheSidesFigures) {
  shoot_into_the_net(GetParam().fps_kind);
  const SideMatchRecord& side0 = g_match_statistics.sides[0];
  const bool shot_counted = kvtest::run_match_frames_until([&] { return side0.shots > 0; }, g_sim_rate.sim_fps);
  EXPECT_TRUE(shot_counted);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationGoal; }, 4 * g_sim_rate.sim_fps))
      << "the ball is at " << g_ball.m.x << ", " << g_ball.m.y << ", " << g_ball.m.z << " in situation " << int(get_game_state(1));
  kvtest::run_match_frames(2);
  EXPECT_EQ(side0.shots, 1);
  EXPECT_EQ(side0.goals, 1);
  EXPECT_EQ(g_match_statistics.sides[1].goals, 0);
  EXPECT_EQ(g_match_statistics.sides[1].shots, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, StatisticsInPlay, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
