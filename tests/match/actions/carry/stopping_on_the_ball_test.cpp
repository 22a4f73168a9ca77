// The stopping step of the run with the ball (state 1, sub-state 24): the
// player on the ball whose motion has played out brakes and stands, even
// when that motion has no frame from which it may be broken off.
#include <gtest/gtest.h>

#include "match/actions/carry/running_with_ball.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kHolder = 7;
constexpr std::uint8_t kRunWithBall = 1;
constexpr std::uint16_t kStopping = 24;

struct StopCase {
  const char* what;
  std::uint16_t motion;
  float frame;
  bool played_out;
  bool on_ball;
  std::uint8_t state_after;
};

class StoppingOnTheBall : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(StoppingOnTheBall, APlayedOutMotionLetsTheHolderStand) {
  const StopCase cases[] = {
      // 108 (a half turn from a stand into a run) has no interrupt frame.
      {"played out, on the ball", 108, 32.0f, true, true, 0},
      {"still playing, on the ball", 108, 12.0f, false, true, kRunWithBall},
      {"played out, off the ball", 108, 32.0f, true, false, kRunWithBall},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4545, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kHolder, .speed = 2000, .motion = c.motion, .action_state = kRunWithBall, .sub_state = kStopping});
    p.control_kind = 2;
    MotionPlayer* mp = motion_player_of(p);
    mp->frame = c.frame;
    mp->played = c.played_out ? kMotionPlayedToEnd : 6;
    kvtest::place_ball(40.0f, kBallRestHeight, 0.0f);
    if (c.on_ball) g_ball_play.ball_owner = kHolder;
    kvtest::refresh_player_geometry();
    player_state_1_update(&p);
    EXPECT_EQ(p.action_state, c.state_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, StoppingOnTheBall, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
