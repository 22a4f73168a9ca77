// Running with the ball at speed (action state 3) on a small scene: the
// player on the ball, dash held along his run, pushes it ahead in long
// touches along one of sixteen directions and keeps it within his reach;
// a player off the ball never pushes it, and one on it whom nobody
// designates still plays it on once it is at his foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/carry/running_at_speed.h"
#include "match/actions/shared/player_geometry.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kRunner = 6;
constexpr std::uint32_t kDash = 0x800;

class RunAtSpeed : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(61, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // A computer runner of side 0 at speed toward +x in his own half, the
  // ball rolling just ahead of him, his to play.
  static MatchPlayer& runner(bool touch_due) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kRunner, .x = -4000.0f, .z = 0.0f, .facing = 0, .speed = 5000, .motion = 20, .action_state = 3});
    p.move_angle = p.run_base_angle = 0;
    p.control_kind = kControlComputerTeam;
    kvtest::place_moving_ball(-3880.0f, kBallRestHeight, 0.0f, 0, 4000);
    g_ball_play.ball_owner = kRunner;
    g_ball_play.ball_controller = touch_due ? kRunner : 0;
    g_ball_play.touch_ids[0] = kRunner;
    g_active_player_pair[0] = {.active = kRunner, .second = 7};
    g_loose_ball.frames_since_touch = 30.0f;
    kvtest::refresh_player_geometry();
    return p;
  }

  // One frame of the runner alone: the dash held along +x, his motion, the
  // state, the move and the ball.
  static void frame(MatchPlayer& p) {
    p.command_bits = kDash;
    g_match_pads.current_direction = angle_to_pad_bits(0);
    advance_motion(motion_player_of(p));
    update_player_ball_geometry(&p, 0);
    player_state_3_update(&p);
    if (p.wait_timer) --p.wait_timer;
    move_player_by_speed(&p);
    update_ball();
    g_loose_ball.frames_since_touch += 1.0f;
  }
};

TEST_P(RunAtSpeed, TheRunnerPushesAlongSixteenDirectionsAndKeepsTheBall) {
  MatchPlayer& p = runner(true);
  int pushes = 0, run_frames = 0;
  float farthest = 0.0f;
  std::int32_t last_speed = g_ball.m.speed;
  for (int f = 0; f < 2 * g_sim_rate.sim_fps && p.action_state == kActRunAtSpeed; ++f) {
    frame(p);
    ++run_frames;
    if (g_ball.m.speed > last_speed + 256) {
      ++pushes;
      EXPECT_EQ(g_ball.m.direction % 0x1000, 0) << "a push off the sixteen directions: " << g_ball.m.direction;
    }
    last_speed = g_ball.m.speed;
    farthest = std::max(farthest, std::hypot(g_ball.m.x - p.x, g_ball.m.z - p.z));
    g_ball_play.ball_controller = p.ball_dist < 160 ? kRunner : 0;
  }
  EXPECT_GE(run_frames, g_sim_rate.sim_fps) << "he left the run in state " << int{p.action_state};
  EXPECT_GE(pushes, 2);
  EXPECT_LT(farthest, 1200.0f) << "the ball ran away from him";
  EXPECT_GT(p.x, -4000.0f + 6.0f * static_cast<float>(g_sim_rate.sim_fps)) << "he did not run on with it";
  EXPECT_EQ(g_ball_play.ball_owner, kRunner);
}

// Neither on the ball nor designated, he never plays it in the run, though
// the dash asks for a push every frame.
TEST_P(RunAtSpeed, NoPushOffTheBall) {
  MatchPlayer& p = runner(false);
  p.sub_state = 3;
  g_ball_play.ball_owner = 0;
  kvtest::place_moving_ball(-4000.0f + 700.0f, kBallRestHeight, 0.0f, 0, 4000);
  kvtest::refresh_player_geometry();
  const std::uint16_t direction = g_ball.m.direction;
  std::int32_t fastest = g_ball.m.speed;
  for (int f = 0; f < g_sim_rate.sim_fps / 2 && p.action_state == kActRunAtSpeed; ++f) {
    frame(p);
    g_ball_play.ball_owner = g_ball_play.ball_controller = 0;
    fastest = std::max(fastest, g_ball.m.speed);
  }
  EXPECT_LE(fastest, 4000);
  EXPECT_EQ(g_ball.m.direction, direction);
}

// On the ball but not designated (each push leaves nobody designated), he
// still plays it on once it is at his foot, or leaves the run, or loses the
// ball, within two seconds: never runs on with the ball his and untouched.
TEST_P(RunAtSpeed, AnUndesignatedRunnerOnTheBallPlaysItOn) {
  struct Case {
    float ahead;
    std::uint16_t direction;  // the ball's, he faces 0
  };
  for (const Case c : {Case{40.0f, 0}, Case{120.0f, 0}, Case{400.0f, 0}, Case{120.0f, 0x1800}, Case{60.0f, 0xE000}}) {
    const float ahead = c.ahead;
    SetUp();
    MatchPlayer& p = runner(false);
    p.sub_state = 3;
    kvtest::place_moving_ball(-4000.0f + ahead, kBallRestHeight, 0.0f, c.direction, 4000);
    kvtest::refresh_player_geometry();
    std::int32_t last_speed = g_ball.m.speed;
    bool settled = false;
    for (int f = 0; f < 2 * g_sim_rate.sim_fps && !settled; ++f) {
      frame(p);
      g_ball_play.ball_controller = 0;
      settled = g_ball.m.speed > last_speed + 256 || p.action_state != kActRunAtSpeed ||
                g_ball_play.ball_owner != kRunner;
      last_speed = g_ball.m.speed;
    }
    EXPECT_TRUE(settled) << "ball " << ahead << " ahead, direction " << c.direction << ": still his, untouched, " << p.ball_dist << " away";
  }
}

// A computer runner told to pass (the press of one frame, as the computer's
// pass command gives it) starts the kick run in that frame, however far ahead
// of him the ball runs: the press is not kept for a later frame.
TEST_P(RunAtSpeed, ThePassPressStartsTheKickRunWhereverTheBallRuns) {
  constexpr std::uint8_t kMate = 7;  // 15 m away, free
  for (const float ahead : {120.0f, 300.0f, 500.0f, 800.0f}) {
    SetUp();
    MatchPlayer& p = runner(false);
    p.sub_state = 3;
    kvtest::place_scenario_player({.id = kMate, .x = -4000.0f + 2560.0f, .z = 2860.0f});
    kvtest::place_moving_ball(-4000.0f + ahead, kBallRestHeight, 0.0f, 0, 5200);
    kvtest::refresh_player_geometry();
    advance_motion(motion_player_of(p));
    update_player_ball_geometry(&p, 0);
    p.command_bits = kDash;
    p.new_press_bits = 0x4000;
    p.receiver = kMate;
    player_state_3_update(&p);
    EXPECT_EQ(p.action_state, kActKickRun) << "ball " << ahead << " ahead";
    EXPECT_EQ(p.receiver, kMate) << "ball " << ahead << " ahead";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RunAtSpeed, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
