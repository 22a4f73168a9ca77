// The stopping step of the run with the ball (state 1, sub-state 24): a
// player whose motion has played out brakes and stands, even when that
// motion has no frame from which it may be broken off, on the ball or off
// it; while a keeper holds the ball no motion is broken off. A computer man
// brought to a stand off the ball while a team-mate keeps it goes back to
// his positioning job through the stand.
#include <gtest/gtest.h>

#include "match/actions/carry/running_with_ball.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kHolder = 7;
constexpr std::uint8_t kMate = 9;
constexpr std::uint8_t kKeeper = 1;
constexpr std::uint8_t kStand = 0;
constexpr std::uint8_t kRunWithBall = 1;
constexpr std::uint8_t kMoveToTarget = 7;
constexpr std::uint16_t kStopping = 24;
// The running turn that brings a man to a stand facing the ball; it has no
// interrupt frame.
constexpr std::uint16_t kStopFacingBall = 276;

// Who is on the ball while he stops.
enum class OnBall { kNobody, kHim, kMate, kKeeper };

struct StopCase {
  const char* what;
  std::uint16_t motion;
  float frame;
  bool played_out;
  OnBall on_ball;
  std::uint8_t state_after;
};

class StoppingOnTheBall : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(StoppingOnTheBall, APlayedOutMotionLetsHimStandUnlessTheKeeperHoldsTheBall) {
  const StopCase cases[] = {
      // 108 (a half turn from a stand into a run) has no interrupt frame.
      {"played out, on the ball", 108, 32.0f, true, OnBall::kHim, kStand},
      {"still playing, on the ball", 108, 12.0f, false, OnBall::kHim, kRunWithBall},
      {"played out, off a loose ball", 108, 32.0f, true, OnBall::kNobody, kStand},
      {"played out, a team-mate on the ball", 108, 32.0f, true, OnBall::kMate, kStand},
      {"stop facing the ball played out, a team-mate on the ball", kStopFacingBall, 32.0f, true, OnBall::kMate,
       kStand},
      {"still playing, a team-mate on the ball", 108, 12.0f, false, OnBall::kMate, kRunWithBall},
      {"played out, the keeper holding the ball", kStopFacingBall, 32.0f, true, OnBall::kKeeper, kRunWithBall},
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
    if (c.on_ball == OnBall::kHim) g_ball_play.ball_owner = kHolder;
    if (c.on_ball == OnBall::kMate) {
      kvtest::place_player(kMate, 40.0f, 60.0f);
      g_ball_play.ball_owner = kMate;
    }
    if (c.on_ball == OnBall::kKeeper) {
      g_ball_play.ball_owner = kKeeper;
      g_ball_play.keeper_ball_flag = 1;
    }
    kvtest::refresh_player_geometry();
    player_state_1_update(&p);
    EXPECT_EQ(p.action_state, c.state_after);
  }
}

// A computer man outside his side's active pair, brought to a stand off the
// ball in the running turn toward it (played out, no interrupt frame),
// while a team-mate far off keeps the ball: the stop hands him to the stand
// and the stand to his positioning job's move to its target on the next
// frame. He used to stand in the turn's last frame for as long as anybody
// kept the ball.
TEST_P(StoppingOnTheBall, AManStoppedOffTheBallGoesBackToHisJobWhileAMateKeepsIt) {
  const struct {
    const char* what;
    float x, z;
    std::uint16_t facing;
  } starts[] = {
      {"facing the ball", 2000.0f, 2500.0f, 0xa000},
      {"turned away from it", 2500.0f, -3000.0f, 0x2000},
      {"level with the holder", -2000.0f, 4000.0f, 0x4000},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::open_play_with_team_on_ball(0, 4546, GetParam().fps_kind);
    kvtest::place_player(kMate, -2000.0f, 0.0f);
    kvtest::place_ball(-1940.0f, kBallRestHeight, 0.0f);
    g_ball_play.ball_owner = kMate;
    g_ball_play.ball_controller = kMate;
    // The mate's touch is the newest: a man whose side touched the ball last
    // makes no run for it while somebody keeps it.
    g_ball_play.touch_ids[0] = kMate;
    // He has had it at his feet for a second: the claim rule's wait after a
    // fresh touch is over.
    g_loose_ball.frames_since_touch = static_cast<float>(g_sim_rate.sim_fps);
    refresh_control_kinds();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHolder,
                                                    .x = start.x,
                                                    .z = start.z,
                                                    .facing = start.facing,
                                                    .motion = kStopFacingBall,
                                                    .action_state = kRunWithBall,
                                                    .sub_state = kStopping});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->frame = 32.0f;
    mp->played = kMotionPlayedToEnd;
    g_active_player_pair[0] = {kMate, kNoPlayer};
    kvtest::refresh_player_geometry();
    ASSERT_FALSE(is_near_ball_player(&p));
    // The stop's frame, then the stand's.
    const bool back = kvtest::run_match_frames_until([&] { return p.action_state == kMoveToTarget; }, 2);
    EXPECT_TRUE(back) << "state " << int(p.action_state) << "." << p.sub_state;
    EXPECT_EQ(g_ball_play.ball_owner, kMate);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, StoppingOnTheBall, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
