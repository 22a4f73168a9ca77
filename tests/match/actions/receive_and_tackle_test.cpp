// A pass along the ground is received and controlled, a defender closes the
// receiver down and tackles him, and the ball runs loose: the whole play in
// real match frames, with every player in the states the machine gives him,
// at both logic rates, the same twice over for one seed.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/ai/team_positions.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPasser = 3;
constexpr std::uint8_t kReceiver = 7;
constexpr std::uint8_t kDefender = 15;
constexpr std::uint8_t kPassState = 11;
constexpr std::uint8_t kClosingDown = 22;
constexpr std::uint8_t kChallenge = 12;
constexpr std::uint16_t kPassInFlight = 1;

struct Play {
  int received = -1;  // the frame the receiver had the ball
  int closed = -1;    // the frame the defender was within 400 of him
  int tackled = -1;   // the frame the defender's challenge started
  int loose = -1;     // the frame the ball left the receiver after it
  std::uint64_t hash = 0;
};

Play play_pass_and_tackle(int fps_kind) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(4545, fps_kind);
  // Side 0 plays a pass along +x to the receiver, facing it; side 1's
  // defender stands goal-side of the receiver and closes him down.
  MatchPlayer& r = kvtest::place_scenario_player(
      {.id = kReceiver, .x = 1500.0f, .z = 0.0f, .facing = 0x8000, .action_state = kPassState});
  r.control_kind = 2;
  MatchPlayer& d = kvtest::place_scenario_player(
      {.id = kDefender, .x = 2400.0f, .z = 300.0f, .facing = 0x8000, .action_state = kClosingDown});
  d.control_kind = 2;
  kvtest::place_moving_ball(-1800.0f, kBallRestHeight, 0.0f, 0, 9000);
  g_pass_aim_point = PassAimPoint{1500, 0};
  g_ball.arrival_frames = 60;
  g_loose_ball.frames_since_touch = 1.0f;
  g_ball_play.touch_ids[0] = kPasser;
  g_ball_play.out_of_possession[1] = 1;
  g_ball.state = kPassInFlight;
  g_active_player_pair[0] = {.active = kReceiver, .second = kPasser};
  g_active_player_pair[1] = {.active = kDefender, .second = 16};
  kvtest::refresh_player_geometry();
  Play play;
  const int frames = 8 * g_sim_rate.sim_fps;
  for (int f = 0; f < frames && play.loose < 0; ++f) {
    kvtest::run_scenario_frames(1);
    if (play.received < 0 && g_ball_play.ball_owner == kReceiver) play.received = f;
    if (play.received < 0) continue;
    const float dx = d.x - r.x, dz = d.z - r.z;
    if (play.closed < 0 && dx * dx + dz * dz < 400.0f * 400.0f) play.closed = f;
    if (play.tackled < 0 && d.action_state == kChallenge) play.tackled = f;
    if (play.tackled >= 0 && g_ball_play.ball_owner != kReceiver) play.loose = f;
  }
  play.hash = match_state_hash();
  kvtest::reset_motion_world();
  return play;
}

class ReceiveAndTackle : public ::testing::TestWithParam<kvtest::RateCase> {};

// Not yet met, so not run: the receiver controls the pass (ball owner, the
// on-ball state 1, sub-state 64) but the ball runs on behind him within 40
// frames and he walks back to his place (state 7) instead of following it;
// meanwhile the defender in state 22 runs back toward his goal at full pace
// before he turns to the ball, and wins it only once it is loose.
TEST_P(ReceiveAndTackle, DISABLED_PassIsControlledThenTheDefenderTacklesAndTheBallRunsLoose) {
  const Play a = play_pass_and_tackle(GetParam().fps_kind);
  ASSERT_GE(a.received, 0) << "the pass was never controlled";
  ASSERT_GE(a.closed, 0) << "the defender never closed him down";
  ASSERT_GE(a.tackled, 0) << "the defender never tackled";
  EXPECT_GE(a.loose, a.tackled) << "the ball stayed with the receiver";
  const Play b = play_pass_and_tackle(GetParam().fps_kind);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.loose, b.loose);
}

INSTANTIATE_TEST_SUITE_P(Rates, ReceiveAndTackle, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
