// The keeper's gather at his feet (133), his set stance (134) and his jump
// state (150), each entered directly: where each goes on to, at both rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_gather.h"
#include "match/keeper/keeper_rush.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kKeeper = 1;  // side 0, his goal line at x = -13465
constexpr float kKeeperX = -13000.0f;
constexpr std::uint8_t kComputerDriven = 8;

class KeeperGather : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(31, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static MatchPlayer& keeper_in(std::uint8_t state, std::uint16_t sub = 0) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = state, .sub_state = sub});
    kvtest::give_humanoid_body(k);
    k.controller_index = kComputerDriven;
    return k;
  }
  // The states he passes through in up to n frames, in order, repeats dropped.
  static std::vector<int> states_over(const MatchPlayer& k, int n) {
    std::vector<int> seen{k.action_state};
    for (int i = 0; i < n; ++i) {
      kvtest::run_scenario_frames(1);
      if (k.action_state != seen.back()) seen.push_back(k.action_state);
    }
    return seen;
  }
};

// A gather with the ball at his feet ends with the ball in his hands (129),
// or with the kick out of the hands at a shoot-out (148); without the ball
// he stands set (134) and is back in his positioning (130).
TEST_P(KeeperGather, TheGatherEndsInHisHandsOrSetAndBackInPosition) {
  struct Case {
    const char* what;
    bool on_ball;
    std::uint8_t situation;
    std::vector<int> states;
  };
  const Case cases[] = {
      {"ball at his feet", true, kSituationOpenPlay, {kActKeeperGather, kActKeeperHolding}},
      {"no ball", false, kSituationOpenPlay, {kActKeeperGather, kActKeeperSet, kActKeeperPosition}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperGather);
    kvtest::place_ball_held_path(c.on_ball ? kKeeperX + 40.0f : 0.0f, -20.0f, 0.0f, 0, 0);
    if (c.on_ball) ball_caught(&k);
    set_game_state(1, c.situation);
    std::vector<int> seen = states_over(k, 6 * 60);
    // The states after the one he ends in are the ball's play: cut there.
    seen.resize(std::min(seen.size(), c.states.size()));
    EXPECT_EQ(seen, c.states);
    TearDown();
  }
}

// A ball resting at his feet in open play, his to play (he touched it last,
// and it counts as his): he takes it in his hands or plays it within ten
// seconds, never stands on it. Played is the ball taken well away from where
// it lay, kicked or carried: a computer keeper who plays it as a field
// player may run it out of his area with nobody near. Given the carry he
// chases his own push onto a ball still within his reach, which must not
// hold him on the spot.
TEST_P(KeeperGather, ABallAtHisFeetIsTakenOrPlayedNotStoodOn) {
  struct Case {
    const char* what;
    std::uint8_t touch_run;
  };
  const Case cases[] = {{"first touch", 0}, {"three touches", 3}, {"four touches", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_in(kActKeeperPosition);
    set_game_state(1, kSituationOpenPlay);
    constexpr float kBallX = kKeeperX + 60.0f;
    kvtest::place_moving_ball(kBallX, -28.0f, 0.0f, 0, 0);
    g_ball_play.ball_owner = kKeeper;
    g_ball_play.ball_controller = kKeeper;
    g_ball_play.touch_run = c.touch_run;
    record_ball_touch(kKeeper);
    bool dealt_with = false;
    int frames = 0;
    for (; frames < 10 * match_shorthands::fps() && !dealt_with; ++frames) {
      kvtest::run_scenario_frames(1);
      const bool in_hands = k.action_state == kActKeeperHolding || g_ball.m.flight_state == kBallHeld;
      const bool played = std::abs(g_ball.m.x - kBallX) + std::abs(g_ball.m.z) > 1200.0f;
      dealt_with = in_hands || played;
    }
    EXPECT_TRUE(dealt_with) << "state " << int(k.action_state) << " sub " << k.sub_state << " ball " << g_ball.m.x << ","
                            << g_ball.m.z << " keeper " << k.x << "," << k.z << " flag "
                            << int(g_ball_play.keeper_ball_flag);
    std::printf("%s: %d frames\n", c.what, frames);
    TearDown();
  }
}

// State 150 watching a penalty struck past his facing turns and jumps after
// it; a slow ball sends him back to his positioning at once.
TEST_P(KeeperGather, TheJumpStateTurnsForABallPastHimOrGivesUpASlowOne) {
  {
    MatchPlayer& k = keeper_in(kActKeeperJump);
    set_game_state(1, kSituationPenalty);
    kvtest::place_moving_ball(-10649.0f, -60.0f, 0.0f, angle_to_point(-10649.0f, 0.0f, -13465.0f, -700.0f), 0x5000);
    g_loose_ball.frames_since_touch = 0.0f;
    // At a penalty the situation holds the others: his handler runs alone.
    keeper_state_150_update(&k);
    keeper_state_150_update(&k);
    EXPECT_EQ(k.action_state, kActKeeperJump);
    const MotionPlayer* mp = motion_player_of(k);
    ASSERT_NE(mp, nullptr);
    EXPECT_TRUE(mp->motion_id == 479 || mp->motion_id == 424) << mp->motion_id;
  }
  SetUp();
  {
    MatchPlayer& k = keeper_in(kActKeeperJump, static_cast<std::uint16_t>(KeeperJumpStep::kWatch));
    kvtest::place_moving_ball(-11000.0f, -20.0f, 0.0f, 0x8000, 0x800);
    kvtest::run_scenario_frames(1);
    EXPECT_NE(k.action_state, kActKeeperJump);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperGather, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
