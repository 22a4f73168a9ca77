// The off-ball move to the target point (action state 7): the run to the
// target, the stop and stand facing the ball, the restart when the target
// moves off, and the hand-over when the controls take the player.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/core/match_random.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

struct RateCase {
  int fps_kind;
  int fps;
};

class MoveToTarget : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  // A computer-driven outfield player in state 7 with his target 1500 units
  // ahead and the ball off to his left.
  static MatchPlayer& runner() {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -3000.0f, .z = 0.0f, .facing = 0, .speed = 0,
                                                    .motion = 0, .action_state = 7, .sub_state = 0});
    p.target_x = -1500.0f;
    p.target_z = 400.0f;
    p.tackle_limit = 0x2000;
    p.action_param_a = 4864;
    // The ball's predicted path lies where it rests: the players who go for
    // it run to it, not to a stale path at the centre spot.
    kvtest::place_ball_held_path(-1500.0f, kBallRestHeight, 3000.0f, 0, 0);
    return p;
  }
  static void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      kvtest::refresh_player_geometry();
      update_all_players();
    }
  }
};

// He arrives, stops and stands turned toward the ball, at either rate, in
// about the same match time.
TEST_P(MoveToTarget, ReachesTheTargetAndFacesTheBall) {
  ASSERT_EQ(g_sim_rate.sim_fps, GetParam().fps);
  MatchPlayer& p = runner();
  run(12 * GetParam().fps);
  EXPECT_EQ(p.action_state, 7);
  // Within the arrival margin and the stopping slide.
  EXPECT_LT(std::hypot(p.x - p.target_x, p.z - p.target_z), 200.0f);
  EXPECT_EQ(p.speed, 0);
  EXPECT_TRUE(p.sub_state == 4 || p.sub_state == 5) << p.sub_state;
  kvtest::refresh_player_geometry();
  // Standing, he turns on the spot only for a ball more than 45 degrees off.
  EXPECT_LT(angle_gap(p.facing, p.ball_angle), 64u);
}

// A standing player sets off again only when the target has moved off by
// more than the arrival margin; a small shift leaves him standing.
TEST_P(MoveToTarget, TargetShiftRestartsTheRunOnlyBeyondTheMargin) {
  MatchPlayer& p = runner();
  run(12 * GetParam().fps);
  ASSERT_TRUE(p.sub_state == 4 || p.sub_state == 5);
  const float home_x = p.target_x;
  p.target_x = home_x + 60.0f;
  p.wait_timer = 0;
  run(2);
  EXPECT_TRUE(p.sub_state == 4 || p.sub_state == 5) << p.sub_state;
  p.target_x = home_x + 1200.0f;
  p.wait_timer = 0;
  run(2);
  EXPECT_FALSE(p.sub_state == 4 || p.sub_state == 5) << p.sub_state;
  run(10);
  EXPECT_GT(p.speed, 0);
}

// A player standing at his target turns on the spot only when the ball
// lies more than 8191 off his facing and no wait runs.
TEST_P(MoveToTarget, StandingPlayerTurnsOnTheSpotOnlyForAWideGapAfterTheWait) {
  struct Case {
    const char* name;
    std::uint16_t ball_off;
    std::uint8_t wait;
    bool turns;
  };
  const Case cases[] = {{"30 degrees", 0x1555, 0, false},
                        {"just past 8191", 0x2100, 0, true},
                        {"60 degrees", 0x2aaa, 0, true},
                        {"60 degrees while waiting", 0x2aaa, 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 5, .x = 0.0f, .z = 0.0f, .facing = 0, .motion = 0, .action_state = 7, .sub_state = 5});
    p.target_x = p.x;
    p.target_z = p.z;
    p.tackle_limit = 0x2000;
    place_ball_at_rest(static_cast<float>(dir_step_x(c.ball_off, 3000)), static_cast<float>(dir_step_z(c.ball_off, 3000)));
    kvtest::refresh_player_geometry();
    p.aim_angle_c = p.ball_angle;
    p.wait_timer = c.wait;
    move_to_target_update(&p);
    const std::uint16_t m = motion_player_of(p)->motion_id;
    EXPECT_EQ(p.sub_state == 26, c.turns) << p.sub_state;
    EXPECT_EQ(m >= 897 && m <= 900, c.turns) << m;
    if (c.turns) {
      EXPECT_EQ(p.stored_direction, p.ball_angle);
      EXPECT_GT(p.wait_timer, 0);
    }
  }
}

// The sprint (sub-state 7) starts only from a straight run at cap 5376 or
// more, within 10 of the bearing, with the run command held and the target
// more than 147456 (squared) away.
TEST_P(MoveToTarget, SprintStartsOnlyFromAStraightFastRunWhenAllowed) {
  struct Case {
    const char* name;
    bool command;
    float target_x;
    std::int32_t speed;
    std::uint16_t facing;
    bool sprints;
  };
  const Case cases[] = {{"straight, fast, far, commanded", true, 3000.0f, 5600, 0, true},
                        {"no run command", false, 3000.0f, 5600, 0, false},
                        {"target 380 away", true, 380.0f, 5600, 0, false},
                        {"too slow", true, 3000.0f, 5000, 0, false},
                        {"facing off the run", true, 3000.0f, 5600, 0x0200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = 0.0f, .facing = c.facing,
                                                    .speed = c.speed, .motion = 182, .action_state = 7,
                                                    .sub_state = 1});
    p.move_angle = 0;
    motion_player_of(p)->frame = 10.0f;  // past the jog's loop-window start
    p.target_x = c.target_x;
    p.target_z = 0.0f;
    p.tackle_limit = 0x2000;
    p.action_param_a = 6400;
    p.action_param_d = static_cast<std::int32_t>(bearing_to_target(&p));
    if (c.command) p.command_bits |= 0x800;
    place_ball_at_rest(-4000.0f, 3000.0f);
    kvtest::refresh_player_geometry();
    p.wait_timer = 0;
    move_to_target_update(&p);
    EXPECT_EQ(p.sub_state == 7, c.sprints) << p.sub_state;
  }
}

// With the sprint command held the wanted speed is full pace.
TEST_P(MoveToTarget, SprintCommandTakesFullPace) {
  MatchPlayer& p = runner();
  p.command_bits |= 0x800;
  p.action_param_a = 2816;
  move_to_target_update(&p);
  EXPECT_EQ(p.action_param_a, 6400 - 12 * p.fatigue);
}

// Moving to his target the player watches the ball, unless a look was
// already asked of him.
TEST_P(MoveToTarget, LooksAtTheBallUnlessAskedOtherwise) {
  MatchPlayer& p = runner();
  move_to_target_update(&p);
  EXPECT_EQ(get_head_look_mode(&p), 1);
  set_head_look_at_player(&p, 3);
  move_to_target_update(&p);
  EXPECT_EQ(get_head_look_mode(&p), 2);
}

// The tail leaves the state on the frame the player becomes his side's
// active one (by his speed), and hands him the ball when it is his.
TEST_P(MoveToTarget, TailHandsOverTheActiveOrClaimingPlayer) {
  struct Case {
    const char* name;
    bool active, claimant;
    std::int32_t speed;
    std::uint8_t state;
  };
  const Case cases[] = {{"off the ball", false, false, 3000, 7},
                        {"active, running", true, false, 3000, 1},
                        {"active, standing", true, false, 0, 0},
                        {"ball is his", false, true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = runner();
    p.control_kind = kControlComputerTeam;
    p.speed = c.speed;
    p.chase_word_a = 128;
    if (c.active) g_active_player_pair[p.side & 1].active = p.id;
    if (c.claimant) g_ball_play.ball_controller = p.id;
    move_to_target_tail(&p);
    EXPECT_EQ(p.action_state, c.state);
    if (c.claimant) {
      EXPECT_EQ(p.chase_word_a, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, MoveToTarget, ::testing::Values(RateCase{0, 60}, RateCase{1, 50}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "Hz"; });

}  // namespace
