// The run to the ball's own decisions: the exit checks, case by case (each
// ends the run in its own state or sub-state, and a run that meets none goes
// on), the fading of a controller's shift of the meeting point, and the
// settling after a shot.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/receive/run_to_ball.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kRunner = 5;    // side 0, attacking +x
constexpr std::uint8_t kOpponent = 16;  // side 1

struct ExitCase {
  const char* name;
  float ball_x, ball_z;
  std::uint16_t ball_direction;
  std::int32_t ball_speed;
  std::uint8_t last_toucher;
  std::uint8_t control_kind;
  float runner_z;
  std::int32_t runner_speed;
  std::uint16_t runner_facing;
  std::int32_t run_speed;  // r
  std::uint8_t state, sub_state;
};

// The runner stands at (0, runner_z); his opponent far off at (-3000, 3000).
constexpr ExitCase kExits[] = {
    // An opponent's ball rolling over the touch line, the runner nearer it.
    {"lets it go out", 0.0f, 8500.0f, 0x4000 * 3, 9000, kOpponent, 1, 8000.0f, 3000, 0xC000, 3000, 24, 0},
    // A controller's player running faster than the ball rolling his way.
    {"takes it in his stride", 400.0f, 0.0f, 0, 1000, kOpponent, 0, 0.0f, 6000, 0, 6000, 1, 18},
    // A computer player at running pace behind a low ball in play.
    {"runs on with it", 1500.0f, 0.0f, 0, 6000, kOpponent, 1, 0.0f, 6000, 0, 7000, 27, 1},
    // Too slow for any of them, the ball far and fast: the run goes on.
    {"goes on", 3000.0f, 0.0f, 0, 9000, kOpponent, 1, 0.0f, 2000, 0, 7000, 27, 2},
};

TEST(RunExitCheck, EachExitEndsTheRunItsOwnWay) {
  for (const ExitCase& c : kExits) {
    kvtest::reset_scenario(7, 0);
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z, c.ball_direction, c.ball_speed);
    set_ball_state(1);
    g_ball_play.touch_ids[0] = c.last_toucher;
    g_loose_ball.frames_since_touch = 120.0f;
    kvtest::place_scenario_player({.id = kOpponent, .x = -3000.0f, .z = 3000.0f});
    g_active_player_pair[1].active = kOpponent;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .z = c.runner_z, .facing = c.runner_facing, .speed = c.runner_speed,
                                                    .action_state = 27, .sub_state = 2});
    p.control_kind = c.control_kind;
    p.move_angle = c.runner_facing;
    p.return_state = 255;
    meet_point_height(&p) = 32767;
    kvtest::refresh_player_geometry();
    const std::uint16_t a = angle_to_point(p.x, p.z, c.ball_x, c.ball_z);
    const auto d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(p.ball_dist_sq)));
    const int changed = state_27_run_exit_check(&p, a, p.facing, c.run_speed, d, p.ball_dist_sq);
    EXPECT_EQ(changed, c.state == 27 && c.sub_state == 2 ? 0 : 1) << c.name;
    EXPECT_EQ(p.action_state, c.state) << c.name;
    EXPECT_EQ(p.sub_state, c.sub_state) << c.name;
    if (c.state == 24) {
      EXPECT_EQ(p.chase_timer, g_scaled_frames.entry[18]) << c.name;
    }
  }
}

// Let go, the stick's shift fades by a tenth a frame and small components
// drop to nothing; the meeting point itself stays. A computer player has
// no shift to apply.
TEST(RunPadShift, ReleasedShiftFadesAndLeavesTheCursor) {
  kvtest::reset_scenario(7, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .action_state = 27});
  p.control_kind = 0;
  p.command_bits = 0;
  pad_shift_x(&p) = 100;
  pad_shift_z(&p) = -50;
  g_ball.sim.x = 1000.0f;
  g_ball.sim.z = 500.0f;
  apply_pad_point_shift(&p);
  EXPECT_EQ(pad_shift_x(&p), 90);
  EXPECT_EQ(pad_shift_z(&p), 0);
  EXPECT_EQ(g_ball.sim.x, 1000.0f);
  EXPECT_EQ(g_ball.sim.z, 500.0f);
  p.control_kind = 1;
  apply_pad_point_shift(&p);
  EXPECT_EQ(pad_shift_x(&p), 90);
}

// Settling after a shot: a controller's player hands back to his stick at
// once; a computer player far from a ball that runs away from him goes back
// to his place.
TEST(RunSettle, ControllersPlayerAndFarComputerPlayerLeave) {
  struct Case {
    const char* name;
    std::uint8_t control_kind;
    std::uint8_t state;
  };
  for (const Case& c : {Case{"controller's player", 0, 1}, Case{"computer player", 1, 7}}) {
    kvtest::reset_scenario(7, 0);
    kvtest::place_moving_ball(3000.0f, kBallRestHeight, 0.0f, 0, 4000);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kRunner, .action_state = 27, .sub_state = 64});
    p.control_kind = c.control_kind;
    kvtest::refresh_player_geometry();
    state_27_settle_step(&p, p.ball_angle);
    EXPECT_EQ(p.action_state, c.state) << c.name;
    EXPECT_EQ(p.sub_state, 0) << c.name;
    EXPECT_EQ(p.collision_class, 3) << c.name;
  }
}

}  // namespace
