// The referee on the pitch: he takes the field at the kick-off, stands at
// his place until play runs and then follows play on the diagonal, at both
// rates; without a referee in the match he stays hidden.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch_condition.h"
#include "match/core/referee_model.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/referee_walk.h"

namespace {

constexpr int kRates[] = {0, 1};

MatchPlayer& referee() { return g_match_players.slots[0]; }
bool referee_active() { return motion_player_of(referee()) && motion_player_of(referee())->active; }
bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

void start_kick_off(bool with_referee, int fps_kind) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  g_referee_model.in_use = with_referee ? 1 : 0;
  reset_play_state();
  g_ball_play.ball_owner = 2;
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationKickOff);
}

TEST(Referee, TakesTheFieldAtTheKickOffAndFollowsPlay) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    start_kick_off(true, fps_kind);
    // The kick-off reset hides him until the placement stands him at his
    // place: 2560 below the centre spot, facing -z, held there.
    EXPECT_FALSE(referee_active());
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until(referee_active, 2 * fps));
    MatchPlayer& r = referee();
    EXPECT_EQ(r.action_state, kActRefereeWalkToRestart);
    EXPECT_EQ(r.job, kRefereeJob);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.z, -2560.0f);
    EXPECT_EQ(r.facing, 0xC000);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * fps));
    EXPECT_FLOAT_EQ(r.x, 0.0f) << "he holds his place until play runs";
    EXPECT_FLOAT_EQ(r.z, -2560.0f);
    // Play runs toward a wing: his place follows it along the diagonal and
    // he sets off for it (the walk itself plays the motion data, which the
    // whole game's test sees move him).
    kvtest::place_ball(6000.0f, -28.0f, 3000.0f);
    g_ball.m.speed = 0;
    kvtest::run_match_frames(scaled_frames(22) + 1);
    EXPECT_NEAR(r.target_x, 4499.0f, 2.0f);
    EXPECT_NEAR(r.target_z, -2512.0f, 2.0f);
    EXPECT_EQ(r.sub_state, 16) << "he walks to his place";
    EXPECT_GT(motion_player_of(r)->motion_id, 0);
    EXPECT_NE(motion_player_of(r)->motion_id, 447) << "he does not stand while play runs";
    EXPECT_TRUE(referee_active());
  }
}

TEST(Referee, WithoutARefereeHeStaysHiddenAndStillGetsHisJob) {
  start_kick_off(false, 0);
  ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * g_sim_rate.sim_fps));
  EXPECT_FALSE(referee_active());
  EXPECT_EQ(motion_player_of(referee())->model_visible, 0);
  EXPECT_EQ(referee().job, kRefereeJob);
}

// The open-play place from the follow point: 2048 units from it on his
// side, pulled onto the diagonal z = (x + 9241) x -0.558 + 5160 and kept
// within x +-6681; mirrored play gives the mirrored place. A keeper holding
// the ball sends the follow point 768 units toward the middle.
TEST(Referee, OpenPlayPlaceLiesOnTheDiagonal) {
  struct Case {
    float ball_x, ball_z;
    bool keeper_has_ball;
    float want_x, want_z;
  };
  const Case cases[] = {
      {4000.0f, 0.0f, false, 1952.0f, -1090.0f},
      {-4000.0f, 0.0f, false, -1952.0f, 1090.0f},
      {10000.0f, 0.0f, false, 6681.0f, -4440.0f},
      {-10000.0f, 0.0f, false, -6681.0f, 4440.0f},
      {12000.0f, 100.0f, true, 680.0f, -380.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ball_x);
    kvtest::reset_match_world(4242, 0);
    set_game_state(1, kSituationOpenPlay);
    kvtest::place_player(0, 0.0f, 0.0f);
    kvtest::place_ball(c.ball_x, -28.0f, c.ball_z);
    g_ball.m.speed = 0;
    g_ball_play.keeper_ball_flag = c.keeper_has_ball ? 1 : 0;
    referee_restart_target(&referee(), 1);
    EXPECT_NEAR(referee().target_x, c.want_x, 2.0f);
    EXPECT_NEAR(referee().target_z, c.want_z, 2.0f);
  }
}

// Without force the open-play place is renewed on his schedule turn only.
TEST(Referee, OpenPlayPlaceWaitsForHisTurn) {
  kvtest::reset_match_world(4242, 0);
  set_game_state(1, kSituationOpenPlay);
  kvtest::place_player(0, 0.0f, 0.0f);
  kvtest::place_ball(4000.0f, -28.0f, 0.0f);
  g_ball.m.speed = 0;
  const int turn = scaled_frames(22);
  referee().target_x = 77.0f;
  g_match_frame.frame_counter = static_cast<std::uint32_t>(turn + 1);
  referee_restart_target(&referee(), 0);
  EXPECT_EQ(referee().target_x, 77.0f);
  g_match_frame.frame_counter = static_cast<std::uint32_t>(2 * turn);
  referee_restart_target(&referee(), 0);
  EXPECT_NEAR(referee().target_x, 1952.0f, 2.0f);
}

}  // namespace
