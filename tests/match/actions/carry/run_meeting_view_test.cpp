// The run with the ball (state 1) takes the dribbling touch every frame of
// the run proper, the chase of a long push and the start from a stand: the
// runner's meeting point with the ball is searched afresh each frame, so his
// view of the ball (which the men around him read too) is that frame's, not
// the one the first touch or the last stop left.
#include <gtest/gtest.h>

#include "match/actions/carry/running_with_ball.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kRunner = 7;
constexpr std::uint8_t kRunWithBall = 1;

class RunMeetingView : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(RunMeetingView, TheRunnerSearchesHisMeetingPointEveryFrameOfTheRun) {
  const struct {
    const char* what;
    std::uint16_t sub_state, motion;
    std::int32_t speed;
    float ball_ahead, ball_speed;
  } cases[] = {
      {"running with the ball", 16, 554, 5000, 90.0f, 5200.0f},
      {"chasing his long push", 56, 555, 4000, 200.0f, 7000.0f},
      {"starting from a stand", 64, 106, 400, 50.0f, 1500.0f},
      {"setting off from a stand with the pad", 72, 106, 400, 50.0f, 1500.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4547, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner,
                                                    .x = -1000.0f,
                                                    .z = 2000.0f,
                                                    .facing = 0,
                                                    .speed = c.speed,
                                                    .motion = c.motion,
                                                    .action_state = kRunWithBall,
                                                    .sub_state = c.sub_state});
    p.move_angle = 0;
    p.control_kind = kControlComputerTeam;
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->frame = 3.0f;
    kvtest::place_ball(p.x + c.ball_ahead, kBallRestHeight, p.z);
    g_ball.m.speed = static_cast<std::int32_t>(c.ball_speed);
    g_ball.m.direction = 0;
    g_ball.m.flight_state = kBallRolling;
    g_ball_play.ball_owner = kRunner;
    g_active_player_pair[0] = {.active = kRunner, .second = kNoPlayer};
    g_loose_ball.frames_since_touch = 30.0f;
    g_match_frame.frame_counter = 500;
    kvtest::refresh_player_geometry();
    // The view the last touch left, long out of date.
    clear_player_ball_view(&p);
    player_state_1_update(&p);
    const PlayerBallView* v = player_ball_view(&p);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->state, 0) << "no view searched this frame (state " << int(p.action_state) << "." << p.sub_state
                           << ")";
    EXPECT_EQ(v->stamp, g_match_frame.frame_counter);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RunMeetingView, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
