// The run beside the ball and the meeting-point decisions around it: which
// sub-state the run beside the ball hands over to, the locomotion mode of
// that run, how a player coming at the ball adjusts his reach or goes to
// the last touches, and when a chasing player takes a new meeting point.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 5;     // side 0, attacking +x
constexpr std::uint8_t kOpponent = 16;  // side 1

// The runner at the centre running +x beside a ball that runs +x 300 to his
// left; the opposing active player far away.
MatchPlayer& set_up_run_beside(std::int32_t speed, std::int32_t ball_speed) {
  kvtest::reset_scenario(41, 0);
  kvtest::place_scenario_player({.id = kOpponent, .x = -4000.0f, .z = 4000.0f});
  g_active_player_pair[1].active = kOpponent;
  kvtest::place_moving_ball(200.0f, kBallRestHeight, 300.0f, 0, ball_speed);
  set_ball_state(1);
  g_loose_ball.frames_since_touch = 100.0f;
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kRunner, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = speed, .action_state = 27, .sub_state = 32});
  p.move_angle = 0;
  p.control_kind = 1;
  meet_point_height(&p) = 32767;
  kvtest::refresh_player_geometry();
  return p;
}

TEST(RunBesideBall, EachWayOutOfTheRunTakesItsSubState) {
  const std::int32_t fps2 = 2 * g_sim_rate.sim_fps;
  struct Case {
    const char* name;
    std::int32_t speed, ball_speed;
    std::int32_t r, f, D;
    std::uint32_t bd;
    int result;
    std::uint16_t sub_state;
  };
  const Case cases[] = {
      // Walking pace with the ball well away: re-timed into the main run.
      {"too slow to stay with it", 2000, 9000, 2000, 100, 900, 700, 1, 8},
      // The ball slower than he can run and close beside him: he drops in
      // behind it.
      {"drops in behind", 5000, 4000, 4000, 30, 500, 300, 1, 40},
      // Running hard beside a fast ball, the meeting point ahead: the run
      // goes on.
      {"runs on beside it", 7000, 9000, 7000, 30, 600, 400, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& p = set_up_run_beside(c.speed, c.ball_speed);
    const int got = run_alongside_step(&p, 0, 0, c.r, c.f, c.D, c.bd);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(p.sub_state, c.sub_state);
    if (c.sub_state == 8) {
      // Re-timing starts the reach and the contest afresh.
      EXPECT_EQ(reach_height(&p), scale_by_ability(&p, 240));
      EXPECT_EQ(p.chase_timer, fps2);
      EXPECT_EQ(contest_mode(&p), 0);
    }
    if (c.sub_state == 40) {
      EXPECT_EQ(approach_lane(&p), 0);
    }
  }
}

TEST(RunBesideBall, LocomotionNearTheBall) {
  MatchPlayer& p = set_up_run_beside(5000, 9000);
  approach_lane(&p) = 1;
  // Far from the point he approaches it (mode 0) whatever his pace.
  EXPECT_EQ(choose_locomotion_mode_near(&p, 2100, 3000, 0, 0, 0, 30, 1), 0);
  // A fast run with a lane but the ball not straight ahead: the ordinary run.
  EXPECT_EQ(choose_locomotion_mode_near(&p, 1300, 6000, 0, 0, 0x2000, 30, 1), 2);
  // Slow and close without a lane: the run-to-ball choice decides (below
  // 3072 it is the steered run).
  approach_lane(&p) = 0;
  EXPECT_EQ(choose_locomotion_mode_near(&p, 300, 2000, 0, 0, 0, 30, 1), 4);
}

// A defender facing a ball that comes at him along the ground; the opposing
// active player at the given distance behind the ball.
MatchPlayer& set_up_ball_at_him(std::uint8_t control_kind, float opponent_x) {
  kvtest::reset_scenario(42, 0);
  kvtest::place_scenario_player({.id = kOpponent, .x = opponent_x, .z = 0.0f, .facing = 0x8000});
  g_active_player_pair[1].active = kOpponent;
  kvtest::place_moving_ball(1200.0f, kBallRestHeight, 0.0f, 0x8000, 6000);
  set_ball_state(1);
  g_ball_play.landing_point_x = kNoPoint;
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kRunner, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 2000, .action_state = 27, .sub_state = 2});
  p.move_angle = 0;
  p.control_kind = control_kind;
  reach_height(&p) = 64;
  kvtest::refresh_player_geometry();
  return p;
}

TEST(AdjustReachHeight, AComputerPlayerReactsOnlyWithTheOpponentClose) {
  {
    SCOPED_TRACE("opponent far");
    MatchPlayer& p = set_up_ball_at_him(1, 6000.0f);
    adjust_reach_height(&p, p.ball_angle, 1200);
    EXPECT_EQ(p.sub_state, 2);
    EXPECT_EQ(reach_height(&p), 64);
  }
  {
    SCOPED_TRACE("opponent close, ground ball");
    MatchPlayer& p = set_up_ball_at_him(1, 300.0f);
    adjust_reach_height(&p, p.ball_angle, 1200);
    EXPECT_EQ(p.action_state, 27);
    EXPECT_EQ(p.sub_state, 98);
  }
  {
    SCOPED_TRACE("opponent close, dropping ball");
    MatchPlayer& p = set_up_ball_at_him(1, 300.0f);
    g_ball_play.landing_point_x = 600;
    adjust_reach_height(&p, p.ball_angle, 1200);
    EXPECT_EQ(p.sub_state, 2);
    EXPECT_EQ(reach_height(&p), scale_by_ability(&p, 384));
  }
  {
    SCOPED_TRACE("ball not coming at him");
    MatchPlayer& p = set_up_ball_at_him(1, 300.0f);
    kvtest::place_moving_ball(1200.0f, kBallRestHeight, 0.0f, 0, 6000);
    kvtest::refresh_player_geometry();
    adjust_reach_height(&p, p.ball_angle, 1200);
    EXPECT_EQ(p.sub_state, 2);
  }
}

TEST(AdjustReachHeight, APadPlayerGoesToTheLastTouchesOfASlowGroundBall) {
  for (bool driven : {true, false}) {
    SCOPED_TRACE(driven ? "a controller drives him" : "no controller drives him");
    MatchPlayer& p = set_up_ball_at_him(0, 6000.0f);
    if (driven) {
      ControllerSlot& row = g_controller_slots.rows[0];
      row.controller_index = 0;
      row.team_index = p.team;
      row.driven_player_id = kRunner;
    }
    kvtest::place_moving_ball(1200.0f, kBallRestHeight, 0.0f, 0x8000, 3000);
    kvtest::refresh_player_geometry();
    adjust_reach_height(&p, p.ball_angle, 1200);
    EXPECT_EQ(p.action_state, 27);
    // Without a controller he decides as a computer player: with the
    // opponent far off the run goes on.
    EXPECT_EQ(p.sub_state, driven ? 98 : 2);
  }
}

TEST(AcceptNewChaseTarget, TheRulesInOrder) {
  kvtest::reset_scenario(43, 0);
  kvtest::place_moving_ball(2000.0f, kBallRestHeight, 0.0f, 0x8000, 5000);
  set_ball_state(1);
  g_ball_play.landing_point_x = kNoPoint;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .x = 0.0f, .z = 0.0f, .facing = 0x4000,
                                                  .speed = 3000, .action_state = 7});
  p.move_angle = 0x4000;
  kvtest::refresh_player_geometry();
  const float none = static_cast<float>(kNoPoint);
  struct Case {
    const char* name;
    std::uint16_t run_dir;
    std::uint32_t shift_sq;
    float ox, oz, nx, nz;
    int want;
  };
  const Case cases[] = {
      {"no old point", 0x4000, 100, none, 0.0f, 500.0f, 500.0f, 1},
      {"a small shift keeps the old point", 0x4000, 16000, 1000.0f, 0.0f, 1100.0f, 50.0f, 0},
      {"an old point nearer the ball gives way", 0x4000, 40000, 1900.0f, 0.0f, 1700.0f, 0.0f, 1},
      {"the new point nearer the ball, a middling shift", 0x4000, 40000, 1700.0f, 0.0f, 1900.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(accept_new_chase_target(&p, c.run_dir, c.shift_sq, c.ox, c.oz, c.nx, c.nz), c.want);
  }
}

}  // namespace
