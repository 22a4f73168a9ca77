// The loose-ball chase step, the approach run and the speed to a low ball,
// driven frame by frame for one player at 60 and at 50 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/chase_services.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kChaser = 7;

float dist_to_ball(const MatchPlayer& p) { return std::hypot(p.x - g_ball.m.x, p.z - g_ball.m.z); }

class ChaseStep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, GetParam());
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // One frame of the chase for one player: his geometry, his motion, the
  // step, then his move along his speed.
  static int frame(MatchPlayer& p, int allow_sprint = 1) {
    g_match_frame.frame_counter += 1;
    kvtest::refresh_player_geometry();
    advance_motion(motion_player_of(p));
    const int r = chase_ball_step(&p, allow_sprint);
    move_player_by_speed(&p);
    return r;
  }
  static MatchPlayer& chaser(float x, float z, std::uint16_t facing, std::uint8_t state = 4) {
    MatchPlayer& p =
        kvtest::place_scenario_player({.id = kChaser, .x = x, .z = z, .facing = facing, .action_state = state});
    p.control_kind = 2;
    p.chase_word_a = kChaseModeUnset;
    kvtest::refresh_player_geometry();
    return p;
  }
};

// A ball lying still 2,000 units away: the chaser runs it down and his aim
// point settles instead of wandering as he closes in.
TEST_P(ChaseStep, ChaserConvergesOnAStablePoint) {
  kvtest::place_ball_held_path(2000.0f, -28.0f, 300.0f, 0, 0);
  MatchPlayer& p = chaser(0.0f, 0.0f, 0);
  const float start = dist_to_ball(p);
  float last_x = 0.0f, last_z = 0.0f, wander = 0.0f;
  const int frames = GetParam() == 0 ? 240 : 200;
  for (int i = 0; i < frames; ++i) {
    frame(p);
    if (i >= frames - 30) wander = std::max(wander, std::hypot(p.target_x - last_x, p.target_z - last_z));
    last_x = p.target_x;
    last_z = p.target_z;
  }
  EXPECT_LT(dist_to_ball(p), start / 4.0f);
  EXPECT_LT(wander, 1.0f);
  EXPECT_NEAR(p.target_x, 2000.0f, 96.0f);
  EXPECT_NEAR(p.target_z, 300.0f, 96.0f);
}

// The chase marker: 128 is taken once (the next frame sees 129) and both
// values keep it; a chase without the marker leaves it at 0.
TEST_P(ChaseStep, AimMarkerIsTakenOnce) {
  kvtest::place_ball_held_path(1500.0f, -28.0f, 0.0f, 0, 0);
  MatchPlayer& p = chaser(0.0f, 0.0f, 0);
  p.walk_step = kChaseAimPending;
  frame(p);
  EXPECT_EQ(p.walk_step, kChaseAimTaken);
  frame(p);
  EXPECT_EQ(p.walk_step, kChaseAimTaken);
  MatchPlayer& q = chaser(0.0f, 2000.0f, 0);
  q.walk_step = 0;
  frame(q);
  EXPECT_EQ(q.walk_step, 0);
}

// A ball running straight at a player who is already at the aim point:
// standing, he only brakes; jogging into it, he stops and turns to face it
// instead of running on.
TEST_P(ChaseStep, BallStraightAtHimStopsHimInsteadOfRunning) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::int32_t speed;
  };
  for (const Case& c : {Case{"standing", 0, 0}, Case{"jogging", 182, 2000}}) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kChaser, .x = 0.0f, .z = 0.0f, .facing = 0x3000, .speed = c.speed, .motion = c.motion,
         .action_state = 4});
    p.control_kind = 2;
    p.move_angle = 0;
    kvtest::place_ball_held_path(10.0f, -28.0f, 0.0f, 0x8000, 3000);
    kvtest::refresh_player_geometry();
    frame(p);
    EXPECT_LE(p.speed, c.speed);
    EXPECT_LE(angle_gap(p.facing, p.ball_angle), angle_gap(0x3000, p.ball_angle));
    EXPECT_NE(motion_player_of(p)->motion_id, 182);
  }
}

// The mode word: 255 is chosen afresh (below 128) and held for entry 4
// frames; 128 is kept, and runs as the approach.
TEST_P(ChaseStep, ModeIsChosenAndHeld) {
  kvtest::place_ball_held_path(3000.0f, -28.0f, 0.0f, 0, 0);
  MatchPlayer& p = chaser(0.0f, 0.0f, 0);
  p.chase_word_a = 255;
  frame(p);
  EXPECT_LT(p.chase_word_a, kChaseModeUnset);
  EXPECT_GT(p.busy_frames, 0);
  MatchPlayer& q = chaser(0.0f, 1500.0f, 0);
  frame(q);
  EXPECT_EQ(q.chase_word_a, kChaseModeUnset);
}

// speed_to_low_ball floors the distance at 0, so a ball already at his feet
// gives 0 and never a negative speed; farther balls need more.
TEST_P(ChaseStep, SpeedToLowBallIsNeverNegative) {
  MatchPlayer& p = chaser(0.0f, 0.0f, 0);
  std::int32_t previous = -1;
  for (float x : {20.0f, 90.0f, 600.0f, 1500.0f}) {
    kvtest::place_ball_held_path(x, -28.0f, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    const std::int32_t v = speed_to_low_ball(&p);
    EXPECT_GE(v, 0) << x;
    EXPECT_GE(v, previous) << x;
    previous = v;
  }
}

// The same seed gives the same chase and the same random draws.
TEST_P(ChaseStep, SameSeedSameChase) {
  auto run = [&]() {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(99, GetParam());
    kvtest::place_moving_ball(800.0f, -28.0f, 600.0f, 0x2000, 5000);
    MatchPlayer& p = chaser(0.0f, 0.0f, 0);
    for (int i = 0; i < 90; ++i) frame(p);
    return std::make_pair(p, match_random_state());
  };
  const auto a = run();
  const auto b = run();
  EXPECT_TRUE(a.first == b.first);
  EXPECT_EQ(a.second, b.second);
}

// The approach run: a man in his full run (6,400), lined up with the point,
// breaks into the sprint when he is asked for more than the full run, and
// keeps his run when he is asked for less or may not sprint.
TEST_P(ChaseStep, ApproachRunSprintsOnlyWhenAskedForMoreThanAFullRun) {
  struct Case {
    const char* name;
    std::int32_t asked;
    int allow_sprint;
    bool sprints;
  };
  const Case cases[] = {{"asked for his top speed", 8142, 1, true},
                        {"asked for the sprint level", 6656, 1, true},
                        {"asked for less than the sprint level", 6400, 1, false},
                        {"asked for a jog", 4000, 1, false},
                        {"not allowed to sprint", 8142, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kvtest::place_ball_held_path(4000.0f, kBallRestHeight, 0.0f, 0, 0);
    g_loose_ball.frames_since_touch = 120.0f;
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kChaser, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 6400, .motion = 182, .action_state = 4});
    p.control_kind = 2;
    p.move_angle = 0;
    p.top_speed = 8142;
    kvtest::refresh_player_geometry();
    g_ball.sim.x = 4000.0f;
    g_ball.sim.z = 0.0f;
    approach_ball_step(&p, c.asked, c.allow_sprint, 0);
    EXPECT_EQ(motion_player_of(p)->motion_id == 20, c.sprints) << motion_player_of(p)->motion_id;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ChaseStep, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "60Hz" : "50Hz"; });

// The least services of the chase.
TEST(ChaseServices, NewAimPointIsTakenOnlyWhenItMovedOrTurned) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player({.id = kChaser, .x = 0.0f, .z = 0.0f});
  struct Case {
    const char* name;
    float nx, nz;
    int taken;
  };
  // The old point (1000, 0) lies dead ahead along angle 0 of the player.
  const std::uint16_t ahead = angle_to_point(0.0f, 0.0f, 1000.0f, 0.0f);
  const Case cases[] = {{"same point", 1000.0f, 0.0f, 0},
                        {"63 away", 1063.0f, 0.0f, 0},
                        {"64 away", 1064.0f, 0.0f, 1},
                        {"far away", 400.0f, 900.0f, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(accept_new_aim_point(&p, ahead, 4096, 1000.0f, 0.0f, c.nx, c.nz), c.taken) << c.name;
  // An old point more than 45 degrees off the angle is given up.
  EXPECT_EQ(accept_new_aim_point(&p, static_cast<std::uint16_t>(ahead + 0x4000), 4096, 1000.0f, 0.0f, 1001.0f, 0.0f),
            1);
}

// A chaser closing down (state 10) on a loose ball that an opponent in line
// will reach first aims goal-side of that opponent, not at the ball; the
// plain chase (state 4) keeps to the ball.
TEST_P(ChaseStep, ClosingDownChaserAimsAtTheContestPoint) {
  for (std::uint8_t state : {std::uint8_t{4}, std::uint8_t{10}}) {
    SCOPED_TRACE(static_cast<int>(state));
    SetUp();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 2048);
    g_ball_play.touch_ids[0] = 5;  // side 0 played it
    g_loose_ball.frames_since_touch = 120.0f;
    MatchPlayer& o = kvtest::place_scenario_player({.id = 5, .x = -600.0f, .z = 0.0f, .speed = 3000});
    g_active_player_pair[0].active = 5;
    MatchPlayer& d = kvtest::place_scenario_player(
        {.id = 14, .x = 3000.0f, .z = 0.0f, .facing = 0x8000, .action_state = state});
    d.attack_angle = 0x8000;
    d.move_angle = 0x8000;
    d.control_kind = 2;
    d.chase_word_a = kChaseModeUnset;
    g_active_player_pair[1].active = 14;
    frame(d);
    // The ball starts at x 0 rolling toward the opponent; the defender's
    // goal is at +x.
    if (state == 10) {
      EXPECT_GT(d.target_x, 0.0f) << "goal-side, waiting for the opponent " << o.x;
    } else {
      EXPECT_LT(d.target_x, 0.0f) << "out to meet the ball";
    }
  }
}

}  // namespace
