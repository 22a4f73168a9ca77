// Action state 27: running to meet the ball.
#include <gtest/gtest.h>

#include <set>

#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 4;
constexpr std::uint8_t kOpponent = 15;
constexpr std::uint16_t kTowardMinusX = 0x8000;

// A loose ball rolling toward -x from (600, 300); the runner stands 2,000
// behind its line, the opposing active player far away. The runner is his
// side's active player, sent into state 27 by a setter asking for no
// particular sub-state.
MatchPlayer& loose_ball_runner(int fps_kind, std::int32_t ball_speed) {
  kvtest::reset_scenario(777, fps_kind);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kRunner, .x = -1800.0f, .z = -600.0f, .facing = 0, .action_state = 27, .sub_state = 0});
  run_to_ball_entry(&p) = 255;
  p.top_speed = 6400;
  kvtest::place_scenario_player({.id = kOpponent, .x = 9000.0f, .z = 6000.0f, .facing = kTowardMinusX});
  kvtest::place_moving_ball(600.0f, kBallRestHeight, 300.0f, kTowardMinusX, ball_speed);
  record_ball_touch(18);
  g_loose_ball.frames_since_touch = 30.0f;
  g_active_player_pair[0] = {.active = kRunner, .second = 255};
  g_active_player_pair[1] = {.active = kOpponent, .second = 255};
  g_team_positions.near_ball_pair[0][0] = kRunner;
  kvtest::refresh_player_geometry();
  return p;
}

float squared_distance_moved(float x, float z, const MatchPlayer& p) {
  return (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
}

bool has_ball(std::uint8_t id) { return g_ball_play.ball_owner == id || g_ball_play.ball_controller == id; }

class LooseBallRunToBall : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

// The loose ball is run to and controlled at both rates: the runner stays
// in state 27 until the ball comes within his ground control, which the run
// hands over to (state 14) and which takes it; the same seed gives the same
// run.
TEST_P(LooseBallRunToBall, RunnerMeetsAndControlsALooseBall) {
  std::uint64_t hashes[2] = {};
  for (int pass = 0; pass < 2; ++pass) {
    MatchPlayer& p = loose_ball_runner(GetParam(), 3000);
    const float start_x = p.x, start_z = p.z;
    std::set<int> states_before, subs;
    int frame = 0;
    for (; frame < 600 && !has_ball(kRunner); ++frame) {
      states_before.insert(p.action_state);
      if (p.action_state == 27) subs.insert(p.sub_state);
      kvtest::run_scenario_frames(1);
    }
    EXPECT_TRUE(has_ball(kRunner)) << "state " << int(p.action_state) << " sub " << p.sub_state;
    EXPECT_EQ(states_before, (std::set<int>{27, 14}));
    EXPECT_TRUE(subs.count(2) == 1) << "the main run never ran";
    EXPECT_GT(squared_distance_moved(start_x, start_z, p), 250000.0f) << "he never ran";
    hashes[pass] = match_state_hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

INSTANTIATE_TEST_SUITE_P(BothRates, LooseBallRunToBall, ::testing::Values(0, 1));

class RunToBallEntry : public ::testing::Test {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

// The sub-state the run starts in, by the setter's request; a sub-state the
// handler does not know drops the request and is handled as the entry.
TEST_F(RunToBallEntry, RequestedSubStateOrTheMainRun) {
  struct Case {
    std::uint16_t sub;
    std::uint8_t request;
    std::uint16_t expected;
  };
  const Case cases[] = {{0, 1, 1},   {0, 2, 2},   {0, 32, 32},  {0, 40, 40}, {0, 48, 48},
                        {0, 98, 2},  {0, 255, 2}, {0, 7, 2},    {77, 48, 2}, {200, 1, 2}};
  for (const Case& c : cases) {
    MatchPlayer& p = loose_ball_runner(0, 3000);
    p.sub_state = c.sub;
    run_to_ball_entry(&p) = c.request;
    player_state_27_update(&p);
    EXPECT_EQ(p.action_state, 27) << c.sub << "/" << int(c.request);
    EXPECT_EQ(p.sub_state, c.expected) << c.sub << "/" << int(c.request);
    if (c.sub != 0) {
      EXPECT_EQ(run_to_ball_entry(&p), 255);
    }
    EXPECT_EQ(meet_point_height(&p), 32767);
    EXPECT_EQ(retarget_pending(&p), 32767);
  }
}

TEST_F(RunToBallEntry, ThoseNotGoingForTheBallLeaveAtOnce) {
  {
    // A keeper who may go for the ball but is neither near it nor active.
    loose_ball_runner(0, 3000);
    MatchPlayer& k = kvtest::place_scenario_player({.id = 1, .x = -12000.0f, .z = 0.0f, .action_state = 27});
    k.walk_step = 3;
    player_state_27_update(&k);
    EXPECT_EQ(k.action_state, 130);
    EXPECT_EQ(k.sub_state, 0);
    EXPECT_EQ(k.walk_step, 0);
  }
  {
    // A field player out of the active pair and not near the ball.
    loose_ball_runner(0, 3000);
    MatchPlayer& q = kvtest::place_scenario_player({.id = 6, .x = -5000.0f, .z = 2000.0f, .action_state = 27});
    q.return_state = 4;
    player_state_27_update(&q);
    EXPECT_EQ(q.action_state, 7);
    EXPECT_EQ(q.sub_state, 0);
    EXPECT_EQ(q.return_state, 255);
  }
}

// Whether a freshly searched meeting point replaces the kept one.
TEST_F(RunToBallEntry, KeepBallMeetingTargetTakesTheFirstPointAndNeverOneOutOfReach) {
  MatchPlayer& p = loose_ball_runner(0, 3000);
  reach_height(&p) = 300;
  g_loose_ball.frames_since_touch = 200.0f;
  struct Case {
    const char* name;
    std::int32_t height, pending, cursor_height;
    int kind;
    int expected;
  };
  const Case cases[] = {
      {"no kept point yet", 32767, 0, -500, 0, 1},
      {"kind 7", 100, 0, -500, 7, 1},
      {"first test after the entry", 100, 32767, -500, 0, 1},
      {"new point above his reach", 100, 0, -301, 0, 0},
  };
  for (const Case& c : cases) {
    meet_point_height(&p) = c.height;
    retarget_pending(&p) = c.pending;
    g_ball.target_height = c.cursor_height;
    EXPECT_EQ(keep_ball_meeting_target(10, &p, 10, 1000000, c.kind), c.expected) << c.name;
    if (c.pending == 32767) {
      EXPECT_EQ(retarget_pending(&p), 0) << c.name;
    }
  }
}

// Following up a shot the other team played last: straight to the claim.
TEST_F(RunToBallEntry, ShotFollowUpGoesStraightToTheClaimWhenTheOtherTeamPlayedLast) {
  MatchPlayer& p = loose_ball_runner(1, 3000);
  p.sub_state = 48;
  p.return_state = 9;
  g_ball_play.out_of_possession[p.team & 1] = 1;
  player_state_27_update(&p);
  EXPECT_EQ(p.sub_state, 49);
  EXPECT_EQ(p.collision_class, 1);
  EXPECT_EQ(p.return_state, 255);
  EXPECT_EQ(p.wait_timer, 2 * g_sim_rate.sim_fps);
}

// The main run searches its meeting point at his running speed for the turn
// onto the ball's line: full pace straight on, eased beyond a gap of 96, and
// his top speed only once the ball has been free for more than 32 frames at
// 60 Hz (fewer at 50 Hz).
class MainRunSearchSpeed : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(MainRunSearchSpeed, TurnSpeedUntilTheBallHasBeenFreeAWhile) {
  MatchPlayer& p = loose_ball_runner(GetParam(), 3000);
  p.fatigue = 0;
  p.top_speed = 8000;
  g_ball.m.y = -300.0f;  // a raised ball: no low-ball shortcut
  const float free_limit = static_cast<float>(g_scaled_frames.entry[32]);
  EXPECT_EQ(free_limit, GetParam() == 0 ? 32.0f : 27.0f);
  struct Case {
    const char* name;
    float free_frames;
    std::int32_t speed;
    std::uint32_t gap;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"straight on at pace", 10.0f, 7000, 10, 8000},
      {"straight on, slower", 10.0f, 5000, 10, 7760},
      {"a quarter turn", 10.0f, 5000, 64, 6400},
      {"beyond 96", 10.0f, 5000, 100, 6400 * 64 / 66},
      {"almost about", 10.0f, 5000, 120, 7760 * 64 / 76},
      {"free up to the limit", free_limit, 5000, 120, 7760 * 64 / 76},
      {"free past the limit", free_limit + 1.0f, 5000, 120, 8000},
      {"30 frames free", 30.0f, 5000, 120, GetParam() == 0 ? 7760 * 64 / 76 : 8000},
  };
  for (const Case& c : cases) {
    g_loose_ball.frames_since_touch = c.free_frames;
    p.speed = c.speed;
    EXPECT_EQ(main_run_search_speed(&p, c.gap), c.expected) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, MainRunSearchSpeed, ::testing::Values(0, 1));

}  // namespace
