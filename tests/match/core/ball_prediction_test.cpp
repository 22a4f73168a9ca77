#include <gtest/gtest.h>

#include "match/harness/match_harness.h"

namespace {

// A lob with little run, so the rebound factor of the bounces (taken from
// the live ball's speed) is the same in the simulation and in the live ball,
// and a light wind that acts while the ball is high.
void launch_lob() {
  g_match_environment.wind_strength = 40;
  g_match_environment.wind_direction[0] = 0.6f;
  g_match_environment.wind_direction[1] = 0.8f;
  MatchPlayer& kicker = kvtest::place_player(5, 0.0f, 0.0f);
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  kick_ball(&kicker, 0x2000, 400, 40);
  // Nobody stands in the ball's way: the prediction knows no bodies.
  for (int id = 1; id <= 22; ++id) {
    g_match_players.slots[id].x = -12000.0f + 1000.0f * static_cast<float>(id);
    g_match_players.slots[id].z = -8000.0f;
  }
}

TEST(BallPrediction, MatchesTheLiveBallFrameByFrame) {
  for (int kind : {0, 1}) {
    kvtest::reset_match_world(5, kind);
    kvtest::start_open_play();
    launch_lob();
    simulate_ball_frames(prediction_length());
    const BallPrediction predicted = g_ball.prediction;
    const int n = prediction_length();
    ASSERT_EQ(n, kind == 0 ? 224 : 187);
    bool bounced = false, stopped = false;
    for (int i = 0; i < n; ++i) {
      update_ball();
      ASSERT_EQ(g_ball.m.x, predicted.x[i]) << "frame " << i;
      ASSERT_EQ(g_ball.m.y, predicted.y[i]) << "frame " << i;
      ASSERT_EQ(g_ball.m.z, predicted.z[i]) << "frame " << i;
      ASSERT_EQ(g_ball.m.speed, predicted.speed[i]) << "frame " << i;
      ASSERT_EQ(static_cast<std::int32_t>(g_ball.m.vertical_speed), predicted.vertical_speed[i]) << "frame " << i;
      bounced = bounced || g_rule_event.bounce_count > 0;
      stopped = stopped || g_ball.m.flight_state == kBallAtRest;
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(stopped);
  }
}

TEST(BallPrediction, BallAtRest) {
  kvtest::reset_match_world();
  kvtest::place_ball(100.0f, -28.0f, 200.0f);
  simulate_ball_frames(prediction_length());
  for (int i = 0; i < kPredictionFrames; ++i) {
    EXPECT_EQ(g_ball.prediction.x[i], 100.0f);
    EXPECT_EQ(g_ball.prediction.y[i], -28.0f);
  }
  EXPECT_EQ(predict_ball_path(0.0f, 1), 1);
}

TEST(BallPrediction, ResetShowsTheCentreSpot) {
  kvtest::reset_match_world();
  kvtest::place_ball(500.0f, -300.0f, 20.0f);
  simulate_ball_frames(prediction_length());
  reset_ball();
  for (int i = 0; i < prediction_length(); ++i) {
    EXPECT_EQ(g_ball.prediction.x[i], 0.0f);
    EXPECT_EQ(g_ball.prediction.y[i], -28.0f);
    EXPECT_EQ(g_ball.prediction.speed[i], 0);
  }
}

TEST(BallPrediction, LandingSearches) {
  kvtest::reset_match_world();
  MatchPlayer& kicker = kvtest::place_player(5, 0.0f, 0.0f);
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  kick_ball(&kicker, 0, 6000, 30);
  simulate_ball_frames(prediction_length());
  const int landing = predict_ball_path(0.0f, 0);
  ASSERT_GT(landing, 1);
  EXPECT_EQ(g_ball.prediction.y[landing], -28.0f);
  EXPECT_EQ(g_ball.sim.y, -28.0f);
  // The launch's simulated landing point agrees with the stored search.
  EXPECT_EQ(g_ball_play.landing_point_x, static_cast<std::int32_t>(g_ball.prediction.x[landing]));
  const int second = predict_ball_path(0.0f, 3);
  EXPECT_GT(second, landing);
  EXPECT_EQ(g_ball.prediction.y[second], -28.0f);
  // Mode 2 never reports a point in the first 48 frames.
  EXPECT_GE(predict_ball_path(-200.0f, 2), 49);
  // Down to a height of 200: the first falling frame at or below it.
  const int h = predict_ball_path(-200.0f, 0);
  EXPECT_GE(g_ball.prediction.y[h - 1], -200.0f);
  EXPECT_GT(g_ball.prediction.vertical_speed[h - 1], 0);
}

TEST(BallPrediction, StopsAtTheGoalLineInTheAir) {
  kvtest::reset_match_world();
  MatchPlayer& kicker = kvtest::place_player(5, 12000.0f, 0.0f);
  kvtest::place_ball(12000.0f, -28.0f, 0.0f);
  kick_ball(&kicker, 0, 30000, 40);
  const int frames = predict_ball_path(-10.0f, 1);
  EXPECT_GE(static_cast<std::int32_t>(g_ball.sim.x), 13465);
  EXPECT_LT(g_ball.sim.y, -100.0f);  // still high in the air
  EXPECT_LT(frames, 60);
}

TEST(BallPrediction, NothingFoundGivesTheLandingPoint) {
  kvtest::reset_match_world();
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  simulate_ball_frames(prediction_length());
  g_ball_play.landing_point_x = 321;
  g_ball_play.landing_point_z = -45;
  EXPECT_EQ(predict_ball_path(10.0f, 4), prediction_length());
  EXPECT_EQ(g_ball.sim.x, 321.0f);
  EXPECT_EQ(g_ball.sim.z, -45.0f);
}

TEST(BallPrediction, SameSeedSameBallPath) {
  auto run = [](std::uint32_t seed, int fps_kind) {
    kvtest::reset_match_world(seed, fps_kind);
    kvtest::start_open_play();
    MatchPlayer& kicker = kvtest::place_player(8, -2000.0f, 300.0f);
    kvtest::place_ball(-2000.0f, -28.0f, 300.0f);
    kick_ball(&kicker, 0x0800, 14000, 0);  // a fast roll that hops on the grass
    kvtest::run_match_frames(300);
    return kvtest::capture_match();
  };
  for (int kind : {0, 1}) {
    const kvtest::MatchSnapshot a = run(4242, kind);
    const kvtest::MatchSnapshot b = run(4242, kind);
    EXPECT_EQ(kvtest::first_difference(a, b), "") << kind;
    EXPECT_NE(a.random.state, 4242u);  // the hops drew from the stream
    EXPECT_NE(kvtest::first_difference(a, run(4243, kind)), "") << kind;
  }
}

}  // namespace
