// The referee's restart (situation 28) from its set-up to play running
// again, at both simulation rates and from both halves: the taker from the
// side whose half holds the spot, 256 units toward his own goal; the nearest
// opponent 1792 units toward the goal the taker attacks; both in action
// state 76 until the referee drops the ball after the taker's (automatic)
// press, then both run on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/pitch_condition.h"
#include "match/core/referee_model.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/dropped_ball.h"

namespace {

constexpr int kRates[] = {0, 1};

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

void start_referee_restart(int fps_kind, float x, float z, bool referee) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  g_referee_model.in_use = referee ? 1 : 0;
  kvtest::place_ball(x, kBallRestHeight, z);
  g_match_flow.restart_x = x;
  g_match_flow.restart_z = z;
  set_game_state(1, kSituationRestartKind9);
  set_game_state(2, 0);
}

struct DropRun {
  std::uint8_t taker = kNoPlayer, opponent = kNoPlayer;
  float taker_x = 0.0f, taker_z = 0.0f, opponent_x = 0.0f, opponent_z = 0.0f;
  int frames_in_state = 0;   // logic frames the taker waited in state 76
  bool dropped = false;      // the ball left the referee before play ran
  std::uint8_t taker_state_after = 0, opponent_state_after = 0;
};

DropRun run_drop(int max_seconds = 30) {
  DropRun r;
  const int fps = g_sim_rate.sim_fps;
  for (int i = 0; i < max_seconds * fps && !in_open_play(); ++i) {
    kvtest::run_scenario_frames(1);
    const std::uint8_t t = g_match_flow.restart_taker;
    if (!is_player_id(t)) continue;
    const MatchPlayer& tp = player_by_id(t);
    if (tp.action_state == kActRefereeRestart && tp.sub_state == kDroppedBallSubTaker) {
      if (r.frames_in_state == 0) {
        r.taker = t;
        r.taker_x = tp.x;
        r.taker_z = tp.z;
        r.opponent = g_match_flow.restart_second;
        if (is_player_id(r.opponent)) {
          r.opponent_x = player_by_id(r.opponent).x;
          r.opponent_z = player_by_id(r.opponent).z;
        }
      }
      r.frames_in_state += 1;
    }
    if (g_ball.state == kBallWalkedToSpot && g_ball.m.flight_state == kBallInFlight) r.dropped = true;
  }
  if (in_open_play()) {
    kvtest::run_scenario_frames(1);
    if (is_player_id(r.taker)) r.taker_state_after = player_by_id(r.taker).action_state;
    if (is_player_id(r.opponent)) r.opponent_state_after = player_by_id(r.opponent).action_state;
  }
  return r;
}

TEST(DroppedBall, TheTwoTakersStandOffAndTheRefereeDropsTheBallAtBothRates) {
  struct Case {
    float x, z;
    int taking_side;
  } cases[] = {{-3000.0f, 1500.0f, 0}, {4200.0f, -2500.0f, 1}};
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " x " + std::to_string(c.x));
      start_referee_restart(fps_kind, c.x, c.z, true);
      const DropRun r = run_drop();
      ASSERT_TRUE(in_open_play()) << "play never ran again after the referee's restart";
      ASSERT_TRUE(is_player_id(r.taker)) << "no taker stood in the referee's restart state";
      EXPECT_EQ(side_of_id(r.taker), c.taking_side);
      ASSERT_TRUE(is_player_id(r.opponent));
      EXPECT_NE(side_of_id(r.opponent), c.taking_side);
      // The taker toward his own goal, the opponent toward the goal the
      // taker attacks, both on the line through the spot.
      const float own = c.taking_side == 0 ? -1.0f : 1.0f;
      EXPECT_NEAR(r.taker_x, c.x + own * kDroppedBallTakerGap, 2.0f);
      EXPECT_NEAR(r.taker_z, c.z, 2.0f);
      EXPECT_NEAR(r.opponent_x, c.x - own * kDroppedBallOpponentGap, 2.0f);
      EXPECT_NEAR(r.opponent_z, c.z, 2.0f);
      // Nobody presses: the press is made for the taker after 1.5 s.
      const int fps = g_sim_rate.sim_fps;
      EXPECT_GT(r.frames_in_state, fps * 3 / 2);
      EXPECT_LT(r.frames_in_state, fps * 3);
      EXPECT_TRUE(r.dropped) << "the ball was not dropped by the referee";
      EXPECT_EQ(g_match_flow.restart_kind, 8);
      // Both leave the state in the first frame of play.
      EXPECT_EQ(r.taker_state_after, kActRunWithBall);
      EXPECT_NE(r.opponent_state_after, kActRefereeRestart);
    }
  }
}

// Without a referee on the pitch the press gives the ball to the taker at
// once.
TEST(DroppedBall, WithoutARefereeThePressRestartsPlay) {
  start_referee_restart(0, 2000.0f, 0.0f, false);
  const DropRun r = run_drop();
  ASSERT_TRUE(in_open_play());
  EXPECT_EQ(side_of_id(r.taker), 1);
  EXPECT_GT(r.frames_in_state, 90);
}

TEST(DroppedBall, TheSameSeedGivesTheSameMatchTwice) {
  std::uint64_t hashes[2] = {};
  for (std::uint64_t& h : hashes) {
    start_referee_restart(1, -2500.0f, 3000.0f, true);
    run_drop();
    kvtest::run_scenario_frames(60);
    h = match_state_hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(DroppedBall, TheTakerIsTheLastActivePlayerOfTheSideWhoseHalfHoldsTheSpot) {
  kvtest::reset_scenario(7, 0);
  g_match_flow.restart_x = -100.0f;
  EXPECT_EQ(choose_situation28_taker(), last_id_of_side(0));
  g_match_flow.restart_x = 100.0f;
  EXPECT_EQ(choose_situation28_taker(), last_id_of_side(1));
}

}  // namespace
