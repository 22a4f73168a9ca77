// The keep-clear target position of off-ball figures (mark_target_position).
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/off_ball/positioning_services.h"
#include "match/ai/tactics/target_setters.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kOnBall = 5;
constexpr std::uint8_t kMate = 7;
constexpr std::uint8_t kTaker = 16;

float dist(float x1, float z1, float x2, float z2) { return std::hypot(x1 - x2, z1 - z2); }

class KeepClearFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  // Side 0's player 5 on the ball at (0, 0); his team-mate 7 at (x, z)
  // walking to the target point (tx, tz).
  static MatchPlayer& mate_at(float x, float z, float tx, float tz) {
    kvtest::place_scenario_player({.id = kOnBall, .x = 0.0f, .z = 0.0f});
    kvtest::place_moving_ball(40.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = kOnBall;
    g_active_player_pair[0].active = kOnBall;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kMate, .x = x, .z = z, .action_state = 7});
    p.target_x = tx;
    p.target_z = tz;
    kvtest::refresh_player_geometry();
    return p;
  }
};

// The cycle's point goes through the keep-clear setter, which gives the
// figure its own pressure mode; while the cycle holds him, the job's next
// target leaves that mode and his run speed alone.
TEST_F(KeepClearFixture, AFigureInTheCycleKeepsHisModeThroughTheJobsSetter) {
  for (const int fps_kind : {0, 1}) {
    kvtest::reset_scenario(12345, fps_kind);
    MatchPlayer& p = mate_at(-600.0f, -1200.0f, -300.0f, -900.0f);
    p.pressure_mode = 2;
    p.command_bits = 0;
    mark_target_position(&p, kNoPlayer);
    ASSERT_NE(p.mark_step, 0) << fps_kind;
    EXPECT_EQ(p.pressure_mode, 4) << "the keep-clear setter's mode, rate " << fps_kind;
    p.job = 45;  // would ask for mode 5 this far from the point
    p.action_param_a = 1234;
    set_target_position(&p, p.x - 4000.0f, p.z);
    EXPECT_EQ(p.target_x, p.x - 4000.0f) << fps_kind;
    EXPECT_EQ(p.pressure_mode, 4) << fps_kind;
    EXPECT_EQ(p.action_param_a, 1234) << fps_kind;
    EXPECT_EQ(p.command_bits, 0u) << fps_kind;
  }
}

// A team-mate who would walk into the ball player's room is given a point
// on the circle around him (2304 while his side has the ball), on his own
// side of the ball player, never nearer than he stands; the cycle moves on
// one step and a standing figure is flagged.
TEST_F(KeepClearFixture, TargetInsideTheRadiusMovesOntoTheCircle) {
  const struct {
    float x, z, tx, tz;
  } cases[] = {{800.0f, 300.0f, 900.0f, 300.0f}, {-600.0f, -1200.0f, -300.0f, -900.0f}, {0.0f, 2000.0f, 0.0f, 1500.0f}};
  for (const auto& c : cases) {
    SetUp();
    MatchPlayer& p = mate_at(c.x, c.z, c.tx, c.tz);
    const std::uint16_t bearing = angle_to_point(0.0f, 0.0f, c.x, c.z);
    mark_target_position(&p, kNoPlayer);
    EXPECT_EQ(p.mark_step, 2) << c.x << "," << c.z;
    EXPECT_EQ(p.marked_player, 255) << c.x << "," << c.z;
    EXPECT_EQ(p.stand_timer, 1) << c.x << "," << c.z;
    const float d = dist(p.target_x, p.target_z, 0.0f, 0.0f);
    EXPECT_GE(d, 2304.0f - 128.0f - 2.0f) << c.x << "," << c.z;
    EXPECT_GE(d, dist(c.x, c.z, 0.0f, 0.0f)) << c.x << "," << c.z;
    EXPECT_LT(angle_distance(angle_to_point(0.0f, 0.0f, p.target_x, p.target_z), bearing), 0x2000u)
        << c.x << "," << c.z;
  }
}

// Outside the radius, and outside the situations it serves, nothing but the
// step is touched; a figure beyond a goal line in front of the goal starts a
// cycle at once without being moved.
TEST_F(KeepClearFixture, NothingMovesOutsideTheRadiusOrTheSituations) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    float x, z;
    std::uint8_t reference;
    std::uint8_t step_before, step_after;
  };
  const Case cases[] = {
      {"far, reference the ball player", kSituationOpenPlay, 6000.0f, 3000.0f, kNoPlayer, 0, 0},
      {"far, reference a player", kSituationOpenPlay, 6000.0f, 3000.0f, kOnBall, 4, 4},
      {"corner", kSituationCorner, 800.0f, 300.0f, kNoPlayer, 4, 0},
      {"beyond the goal line", kSituationOpenPlay, 13600.0f, 500.0f, kNoPlayer, 0, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = mate_at(c.x, c.z, c.x + 10.0f, c.z);
    set_game_state(1, c.situation);
    p.mark_step = c.step_before;
    mark_target_position(&p, c.reference);
    EXPECT_EQ(p.mark_step, c.step_after) << c.name;
    EXPECT_EQ(p.target_x, c.x + 10.0f) << c.name;
    EXPECT_EQ(p.target_z, c.z) << c.name;
  }
}

// At a free kick the circle is 2984 round the ball, and a figure of the
// cycle within 1024 of the taker is put 1024 from him.
TEST_F(KeepClearFixture, FreeKickKeepsOffTheBallAndTheTaker) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  set_game_state(1, kSituationFreeKick);
  MatchPlayer& t = kvtest::place_scenario_player({.id = kTaker, .x = 200.0f, .z = 0.0f});
  g_match_flow.restart_taker = kTaker;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kMate, .x = 900.0f, .z = 300.0f, .action_state = 7});
  p.target_x = 700.0f;
  p.target_z = 300.0f;
  p.speed = 1000;
  kvtest::refresh_player_geometry();
  mark_target_position(&p, kNoPlayer);
  EXPECT_EQ(p.mark_step, 2);
  EXPECT_NEAR(dist(p.target_x, p.target_z, t.x, t.z), 1024.0f, 2.0f);
  // Away from the taker the point lies on the ball's circle or beyond.
  SetUp();
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  set_game_state(1, kSituationFreeKick);
  kvtest::place_scenario_player({.id = kTaker, .x = -3000.0f, .z = 0.0f});
  g_match_flow.restart_taker = kTaker;
  MatchPlayer& q = kvtest::place_scenario_player({.id = kMate, .x = 1500.0f, .z = 1500.0f, .action_state = 7});
  q.target_x = 1400.0f;
  q.target_z = 1400.0f;
  kvtest::refresh_player_geometry();
  mark_target_position(&q, kNoPlayer);
  EXPECT_GE(dist(q.target_x, q.target_z, 0.0f, 0.0f), 2984.0f - 128.0f - 2.0f);
}

}  // namespace

namespace {

// The ball's own player sent to the off-ball walk (a computer player on the
// ball hands himself to it from the stand) is his own reference: he keeps
// to the ball instead of being put on a circle round his own feet, in open
// play and at a stoppage alike; the cycle does not start.
TEST_F(KeepClearFixture, TheBallPlayerKeepsToHisBall) {
  for (const std::uint8_t situation : {kSituationOpenPlay, kSituationFoul}) {
    SetUp();
    MatchPlayer& p = mate_at(5000.0f, 0.0f, 5000.0f, 0.0f);
    MatchPlayer& on_ball = g_match_players.slots[kOnBall];
    on_ball.action_state = 7;
    on_ball.target_x = -4000.0f;
    on_ball.target_z = -3000.0f;
    on_ball.speed = 2000;
    set_game_state(1, situation);
    mark_target_position(&on_ball, kNoPlayer);
    EXPECT_EQ(on_ball.mark_step, 0) << int{situation};
    EXPECT_NEAR(on_ball.target_x, g_ball.m.x, 1.0f) << int{situation};
    EXPECT_NEAR(on_ball.target_z, g_ball.m.z, 1.0f) << int{situation};
    // His team-mate far off is left alone.
    mark_target_position(&p, kNoPlayer);
    EXPECT_EQ(p.target_x, 5000.0f) << int{situation};
  }
}

}  // namespace
