// The goalkeeper's control step and interception choice: the guard point,
// the per-keeper reference point, the scripted loose-ball cases and the
// least keeper states that keep him in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_step.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/action_codes.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"

namespace {

constexpr std::uint32_t kGoToTarget = 0x10000;
constexpr std::uint16_t kTowardPlusX = 0;
constexpr std::uint16_t kTowardMinusX = 0x8000;
constexpr std::uint8_t kKeeper0 = 1;
constexpr std::uint8_t kKeeper1 = 12;
constexpr std::uint8_t kForward1 = 20;  // a side-1 attacker
constexpr std::uint8_t kForward0 = 9;   // a side-0 attacker
constexpr float kGuardOriginX = kGoalLineX + 64.0f;
// A controller index that names no pad.
constexpr std::uint8_t kNoPad = 8;

float distance(float x1, float z1, float x2, float z2) { return std::hypot(x1 - x2, z1 - z2); }

class KeeperStep : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    reset_keeper_step_state();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // A keeper of side (0 or 1) in state 130, on the line from his guard
  // origin toward (bx, bz) at depth `along`, with an attacker standing on a
  // ball at rest there; s mirrors the whole scene for side 1.
  static MatchPlayer& guard_scene(int side, float bx, float bz, float along) {
    const float s = side == 0 ? 1.0f : -1.0f;
    const std::uint8_t keeper = side == 0 ? kKeeper0 : kKeeper1;
    const std::uint8_t forward = side == 0 ? kForward1 : kForward0;
    const float gx = -kGuardOriginX * s;
    const float x = s * bx, z = bz;
    const float d = distance(gx, 0.0f, x, z);
    MatchPlayer& k = kvtest::place_scenario_player({.id = keeper,
                                                    .x = gx + (x - gx) * along / d,
                                                    .z = z * along / d,
                                                    .facing = side == 0 ? kTowardPlusX : kTowardMinusX,
                                                    .action_state = 130});
    k.attack_angle = k.facing;
    kvtest::place_scenario_player({.id = forward, .x = x + 40.0f * s, .z = z, .facing = k.facing, .action_state = 1});
    // The ball at rest, pointing away from the goal the keeper guards.
    kvtest::place_moving_ball(x, kBallRestHeight, z, side == 0 ? kTowardPlusX : kTowardMinusX, 0);
    record_ball_touch(forward);
    g_loose_ball.frames_since_touch = 60.0f;
    g_active_player_pair[side ^ 1].active = forward;
    g_active_player_pair[side].active = 255;
    g_team_analysis.no_cover_flag[side] = 1;
    kvtest::refresh_player_geometry();
    return k;
  }
};

// The guard point lies on the line from the guard origin toward the play,
// never nearer the origin than 939 nor farther than 3840, for both sides.
TEST_F(KeeperStep, GuardPointStaysWithinItsBand) {
  struct Case {
    float bx, bz, along;
  };
  const Case cases[] = {{-5000, 0, 1500},    {-9000, 3000, 1500}, {-11000, -2000, 300},
                        {-7000, 4500, 2500}, {-12000, 4000, 100}, {-3000, -1000, 3500}};
  for (int side = 0; side < 2; ++side) {
    for (const Case& c : cases) {
      SetUp();
      MatchPlayer& k = guard_scene(side, c.bx, c.bz, c.along);
      const MatchPlayer& t = player_by_id(side == 0 ? kForward1 : kForward0);
      k.command_bits = 0;
      keeper_guard_point(&k, &t);
      ASSERT_EQ(k.command_bits, kGoToTarget) << side << ": " << c.bx << ", " << c.bz;
      const float gx = side == 0 ? -kGuardOriginX : kGuardOriginX;
      const float r = distance(g_ball.sim.x, g_ball.sim.z, gx, 0.0f);
      EXPECT_GE(r, 938.0f) << side << ": " << c.bx << ", " << c.bz;
      EXPECT_LE(r, 3841.0f) << side << ": " << c.bx << ", " << c.bz;
      // On the keeper's side of the goal, toward the ball.
      EXPECT_LT((side == 0 ? 1.0f : -1.0f) * g_ball.sim.x, -kGoalLineX + 3841.0f);
    }
  }
}

// The mirrored scene gives the mirrored guard point (within the few units
// the other side's chasers, chosen in id order, shift it).
TEST_F(KeeperStep, GuardPointIsMirroredForTheOtherSide) {
  guard_scene(0, -9000, 3000, 1500);
  keeper_guard_point(&player_by_id(kKeeper0), &player_by_id(kForward1));
  const float x0 = g_ball.sim.x, z0 = g_ball.sim.z;
  SetUp();
  guard_scene(1, -9000, 3000, 1500);
  keeper_guard_point(&player_by_id(kKeeper1), &player_by_id(kForward0));
  EXPECT_NEAR(g_ball.sim.x, -x0, 32.0f);
  EXPECT_NEAR(g_ball.sim.z, z0, 32.0f);
}

// Each keeper measures against his own reference point: the other keeper's
// decision in the same frame leaves it alone.
TEST_F(KeeperStep, ReferencePointIsKeptPerKeeper) {
  guard_scene(0, -9000, 3000, 1500);
  keeper_guard_point(&player_by_id(kKeeper0), &player_by_id(kForward1));
  const float rx = g_keeper_step.ref_x[0], rz = g_keeper_step.ref_z[0];
  EXPECT_NEAR(rx, -9000.0f, 64.0f);
  MatchPlayer& other = player_by_id(kKeeper1);
  other.x = 12000.0f;
  other.z = -500.0f;
  g_active_player_pair[0].active = kForward0;
  kvtest::place_scenario_player({.id = kForward0, .x = 6000.0f, .z = -2500.0f, .action_state = 1});
  keeper_guard_point(&other, &player_by_id(kForward0));
  EXPECT_EQ(g_keeper_step.ref_x[0], rx);
  EXPECT_EQ(g_keeper_step.ref_z[0], rz);
}

// The interception choice holds the keeper where he must not go: a driven
// keeper, a ball just played, a ball beyond the goal line (which also
// clears his mode).
TEST_F(KeeperStep, HoldsPositionInTheScriptedCases) {
  struct Case {
    const char* name;
    std::uint8_t controller;
    float free_frames;
    float ball_x;
  };
  const Case cases[] = {{"driven by a pad", 0, 60.0f, -11000.0f},
                        {"ball just played", kNoPad, 0.0f, -11000.0f},
                        {"ball beyond the goal line", kNoPad, 60.0f, -13700.0f}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper0, .x = -12800.0f, .z = 0.0f, .action_state = 130});
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, 300.0f, kTowardMinusX, 1500);
    record_ball_touch(kForward1);
    g_loose_ball.frames_since_touch = c.free_frames;
    kvtest::refresh_player_geometry();
    k.controller_index = c.controller;
    k.state_bytes[0] = 2;
    k.command_bits = kGoToTarget;
    keeper_loose_ball_choice(&k);
    EXPECT_EQ(k.command_bits, 0u) << c.name;
    if (c.ball_x < -13593.0f) {
      EXPECT_EQ(k.state_bytes[0], 0) << c.name;
    }
  }
}

// A slow ball an attacker plays into the box: the keeper goes for it, takes
// it in his hands, and after holding it kicks it back upfield.
TEST_F(KeeperStep, ClaimsALooseBallInHisAreaAndKicksItOut) {
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper0, .x = -12600.0f, .z = 200.0f, .facing = kTowardPlusX, .action_state = 130});
  kvtest::place_moving_ball(-10400.0f, kBallRestHeight, 0.0f, kTowardMinusX, 3500);
  record_ball_touch(kForward1);
  g_loose_ball.frames_since_touch = 40.0f;
  kvtest::refresh_player_geometry();
  k.controller_index = kNoPad;
  keeper_loose_ball_choice(&k);
  EXPECT_EQ(k.command_bits, kGoToTarget) << "he goes for the ball";

  bool held = false, kicked = false;
  for (int f = 0; f < 600 && !kicked; ++f) {
    kvtest::run_scenario_frames(1);
    if (k.action_state == 129) held = true;
    if (held && g_ball_play.ball_owner == 0 && g_ball.m.speed > 8000) kicked = true;
  }
  EXPECT_TRUE(held) << "state " << int(k.action_state) << " ball at " << g_ball.m.x << ", " << g_ball.m.z;
  EXPECT_TRUE(kicked);
  if (kicked) {
    EXPECT_GT(g_ball.m.x, k.x) << "kicked upfield";
  }
}

// A ball played through toward his goal with an attacker behind it: the
// keeper comes off his line to it and has it first, at both rates.
TEST_F(KeeperStep, ComesOutToABallPlayedThroughAndHasItFirst) {
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    kvtest::open_play_with_players_on_wings(4321, fps_kind);
    reset_keeper_step_state();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper0, .x = -12900.0f, .z = 0.0f, .facing = kTowardPlusX, .action_state = 130});
    MatchPlayer& a = kvtest::place_scenario_player(
        {.id = kForward1, .x = -6400.0f, .z = 300.0f, .facing = kTowardMinusX, .speed = 4000, .motion = 17});
    kvtest::place_moving_ball(-7000.0f, kBallRestHeight, 300.0f, kTowardMinusX, 16000);
    record_ball_touch(kForward1);
    set_ball_state(kBallPassed);
    g_loose_ball.frames_since_touch = 10.0f;
    g_active_player_pair[1].active = kForward1;
    g_active_player_pair[0].active = 255;
    kvtest::refresh_player_geometry();
    k.controller_index = kNoPad;
    float furthest = k.x;
    std::uint8_t first = 0;
    for (int f = 0; f < 6 * g_sim_rate.sim_fps && first == 0; ++f) {
      kvtest::run_scenario_frames(1);
      furthest = std::max(furthest, k.x);
      const std::uint8_t last = g_ball_play.touch_ids[0];
      if (g_ball_play.ball_controller == kKeeper0 || g_ball_play.ball_owner == kKeeper0 || last == kKeeper0)
        first = kKeeper0;
      else if (g_ball_play.ball_owner == kForward1 || (last == kForward1 && g_loose_ball.frames_since_touch < 2.0f))
        first = kForward1;
    }
    EXPECT_GT(furthest - (-12900.0f), 512.0f) << "off his line";
    EXPECT_EQ(first, kKeeper0) << "ball at " << g_ball.m.x << ", " << g_ball.m.z << "; attacker at " << a.x
                               << "; last touch " << int(g_ball_play.touch_ids[0]);
  }
}

// A keeper in a field-player state who is free of the ball goes back to his
// positioning state with his position as the point to walk back to; a
// field player put into state 130 becomes a walker (state 7).
TEST_F(KeeperStep, FreeKeeperReturnsToPositioning) {
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper0, .x = -11000.0f, .z = 700.0f, .action_state = 1});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, kTowardPlusX, 0);
  record_ball_touch(kForward1);
  kvtest::refresh_player_geometry();
  player_cpu_step(&k);
  EXPECT_EQ(k.action_state, 130);
  EXPECT_EQ(k.action_param_a, -11000);
  EXPECT_EQ(k.action_param_b, 700);

  MatchPlayer& f = kvtest::place_scenario_player({.id = kForward0, .x = 0.0f, .z = 0.0f, .action_state = 130});
  special_state_dispatch(&f);
  EXPECT_EQ(f.action_state, 7);
}

// A keeper in his positioning with the ball at his feet, his own, plans
// where he meets it at the dribbling reach (his ball view, fresh) as he
// takes it on, whichever way the ball lies from him.
TEST_F(KeeperStep, AKeeperOnTheBallPlansHisTouchOfIt) {
  for (const float bz : {-150.0f, 0.0f, 150.0f}) {
    SCOPED_TRACE(bz);
    SetUp();
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper0, .x = -12000.0f, .z = 0.0f, .action_state = 130});
    k.controller_index = kNoPad;
    set_game_state(1, kSituationOpenPlay);
    kvtest::place_moving_ball(-11850.0f, kBallRestHeight, bz, kTowardPlusX, 600);
    record_ball_touch(kKeeper0);
    g_ball_play.ball_owner = kKeeper0;
    kvtest::refresh_player_geometry();
    clear_player_ball_view(&k);
    player_cpu_step(&k);
    const PlayerBallView* view = player_ball_view(&k);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state, 0) << "state " << int(k.action_state);
  }
}

// The keeper codes the game gives no handler leave a keeper as he is (his
// run, his state) until some other routine moves him; the dispatch still
// lowers his reaction countdown.
TEST_F(KeeperStep, TheCodesWithoutAHandlerLeaveTheKeeperAsHeIs) {
  for (std::uint8_t code : {139, 152, 155}) {
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper0, .x = -11000.0f, .z = 700.0f, .action_state = code});
    k.speed = 3000;
    k.move_speed = 3000;
    keeper_fields::keeper_timer(&k) = 5;
    special_state_dispatch(&k);
    EXPECT_EQ(k.action_state, code);
    EXPECT_EQ(k.speed, 3000) << int(code);
    EXPECT_EQ(k.move_speed, 3000) << int(code);
    EXPECT_EQ(keeper_fields::keeper_timer(&k), 4) << int(code);
  }
}

// A keeper carrying the ball whose ball is predicted inside his own goal
// between the posts is stopped (return state 10).
TEST_F(KeeperStep, KeeperCarryingIntoHisGoalIsStopped) {
  MatchPlayer& k =
      kvtest::place_scenario_player({.id = kKeeper0, .x = -13300.0f, .z = 0.0f, .facing = kTowardMinusX, .action_state = 11});
  kvtest::place_moving_ball(-13350.0f, kBallRestHeight, 0.0f, kTowardMinusX, 4000);
  g_ball_play.ball_owner = kKeeper0;
  kvtest::refresh_player_geometry();
  player_cpu_step(&k);
  EXPECT_EQ(k.return_state, 10);
}

}  // namespace
