// The play-on watch with players down, and the pitch splashes.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/tactics/team_analysis.h"
#include "graphics/characters/match_models.h"
#include "match/core/out_of_play.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/scenario.h"
#include "match/core/action_steps.h"

// Puts player id down, lying injured (what the players-down mask reads).
inline void lay_player_down(int id) {
  g_match_players.slots[id].action_state = kActPlayerDown;
  g_match_players.slots[id].sub_state = sub_code(PlayerDownStep::kLyingInjured);
}

namespace {

class PlayOnWatchTest : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }
};

TEST_F(PlayOnWatchTest, StartsOnlyWithSomebodyDown) {
  g_ball.state = 0;
  start_play_on_watch();
  EXPECT_EQ(open_play_flag(), 0);
  lay_player_down(15);  // id 15 of side 1
  g_ball_play.touch_ids[0] = 3;
  start_play_on_watch();
  EXPECT_EQ(open_play_flag(), 1);
  EXPECT_EQ(g_play_on_watch.watch_kind, 2);  // only the other side
  EXPECT_EQ(g_play_on_watch.awaiting_ball_out, 1);
}

TEST_F(PlayOnWatchTest, EndsAtTheFourthTouch) {
  lay_player_down(15);
  g_ball.state = 0;
  g_ball_play.touch_ids[0] = 3;
  start_play_on_watch();
  g_ball.state = 2;
  g_ball_play.landing_point_x = 0;  // landing well inside the pitch
  g_ball_play.landing_point_z = 0;
  for (std::uint8_t id : {4, 5, 6}) {
    record_ball_touch(id);
    update_play_on_watch(1);
    ASSERT_EQ(open_play_flag(), id == 6 ? 0 : 1) << int(id);
  }
  // Ended without the ball leaving play: the watch counts as expired.
  EXPECT_TRUE(watch_expired());
}

TEST_F(PlayOnWatchTest, BallLeavingPlayAndExpiry) {
  lay_player_down(1);
  g_ball.state = 0;
  g_ball_play.touch_ids[0] = 3;
  start_play_on_watch();
  g_ball.state = 2;
  g_ball_play.landing_point_x = 6000;  // beyond 5401 toward side 0's attack
  g_ball_play.landing_point_z = 0;
  EXPECT_TRUE(ball_leaving_play());
  g_ball_play.landing_point_x = 0;
  g_ball_play.landing_point_z = 9000;
  EXPECT_TRUE(ball_leaving_play());
  g_ball_play.landing_point_z = 0;
  EXPECT_FALSE(ball_leaving_play());
  g_play_on_watch.watch_timer = 300;
  EXPECT_FALSE(watch_expired());
  g_play_on_watch.watch_timer = 301;
  EXPECT_TRUE(watch_expired());
  EXPECT_EQ(same_side_code(3, 4), 2);
  EXPECT_EQ(same_side_code(3, 14), 1);
}

TEST(PitchSplashes, BallSplashSize) {
  EXPECT_FLOAT_EQ(ball_splash_size(0.0f, 40.0f, 0.0f), 1.8f);  // a hard drop
  EXPECT_EQ(ball_splash_size(1.0f, 2.0f, 0.0f), 0.0f);         // too small
  const float s = ball_splash_size(60.0f, 20.0f, 0.0f);
  EXPECT_NEAR(s, std::sqrt(4000.0f) / std::sqrt(2700.0f), 1e-5f);
}

}  // namespace

namespace {

TEST(PitchSplashes, FootstepRule) {
  const struct {
    bool looping;
    int cls;
    bool in_window;
    std::uint16_t facing, move;
    std::int32_t progress;
    bool due;
  } cases[] = {
      {true, 99, false, 0, 0x8000, 100, true},   {true, 99, false, 0, 0, 1000, false},
      {false, 3, true, 0x100, 0x100 + 8 * 256, 5000, true}, {false, 3, true, 0, 9 * 256, 5000, false},
      {false, 6, true, 0, 0, 9900, false},       {false, 5, false, 0, 0, 9900, false},
      {false, 0, true, 0xff00, 0x0400, 200, true}, {false, 0, true, 0, 0, 201, false},
      {true, 0, false, 0, 0, 4800, true},        {true, 0, false, 0, 0, 5201, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(footstep_due(c.looping, c.cls, c.in_window, c.facing, c.move, c.progress), c.due)
        << c.cls << " " << c.progress;
  EXPECT_FLOAT_EQ(footstep_splash_size(1.0f, 0.0f, 0.0f), 0.2f);
  EXPECT_FLOAT_EQ(footstep_splash_size(100.0f, 0.0f, 0.0f), 1.5f);
}

TEST(PitchSplashes, DryRunningRaisesNothingAndTheWetBallSplashes) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  set_model_rendering(1);
  save_ball_position_marks();
  for (int i = 1; i <= 22; ++i) g_match_players.slots[i].x += 40.0f;  // a normal running step
  kvtest::OutputRecorder outputs;
  update_pitch_splashes();
  g_match_frame.frame_counter += 1;
  update_pitch_splashes();
  EXPECT_TRUE(outputs.of(kvtest::Out::kDust).empty());
  EXPECT_TRUE(outputs.of(kvtest::Out::kSplash).empty());
  // A ball landing on a wet pitch.
  g_pitch_condition.pitch_condition_bits = 1;
  kvtest::place_ball(100.0f, -60.0f, 0.0f);
  save_ball_position_marks();
  kvtest::place_ball(130.0f, -28.0f, 0.0f);
  update_pitch_splashes();
  EXPECT_EQ(outputs.of(kvtest::Out::kSplash).size(), 1u);
  set_model_rendering(0);
}

// The match frame runs the splash step: a ball dropped from high up and
// moving on comes down on a wet pitch with a splash at its ground point, and
// on a dry pitch with none. (The harness's figures show no models, so
// their feet raise nothing.)
TEST(PitchSplashes, ABallComingDownInPlaySplashesOnAWetPitchOnly) {
  for (const bool wet : {true, false}) {
    SCOPED_TRACE(wet ? "wet" : "dry");
    kvtest::reset_match_world();
    kvtest::start_open_play();
    set_model_rendering(1);
    g_pitch_condition.pitch_condition_bits = wet ? 1 : 0;
    kvtest::place_moving_ball(0.0f, -700.0f, 3000.0f, 0x4000, 3000);
    g_ball.m.flight_state = kBallInFlight;
    save_ball_position_marks();
    kvtest::OutputRecorder outputs;
    kvtest::run_match_frames_until([&] { return !outputs.of(kvtest::Out::kSplash).empty(); }, 120);
    const auto splashes = outputs.of(kvtest::Out::kSplash);
    if (wet) {
      ASSERT_FALSE(splashes.empty()) << "the ball came down at " << g_ball.m.y;
      EXPECT_EQ(g_ball.m.y, kBallRestHeight) << "raised on the frame the ball lands";
      EXPECT_GE(splashes.front().a, 77) << "a splash of at least 0.3 (in 1/256)";
    } else {
      EXPECT_TRUE(splashes.empty());
    }
    set_model_rendering(0);
  }
}

}  // namespace
