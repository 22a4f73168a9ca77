// Cover behind the challenger (action state 23).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/ai/decisions/challenge_decisions.h"
#include "match/actions/contest/cover.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/core/rule_event.h"

namespace {

constexpr std::uint8_t kCarrier = 5;
constexpr std::uint8_t kChallenger = 14;
constexpr std::uint8_t kCover = 16;
constexpr std::uint8_t kRunner = 8;
// Side 1 defends the goal at +x.
constexpr float kOwnGoalX = 13465.0f;

using kvtest::kRates;
using kvtest::RateCase;

class CoverFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // Side 0's player 5 on the ball at (x, z), running at the +x goal; side 1
  // closes him down with player 14 and has nobody else covering its goal.
  static void carrier_at(float x, float z, std::int32_t speed) {
    // He is held on the ball in a state without a handler: standing without
    // a command he would walk off to his position at once and leave the
    // ball to the challenger. A pad that gives no input drives him, so the
    // computer does not play his ball away either.
    MatchPlayer& c =
        kvtest::place_scenario_player({.id = kCarrier, .x = x, .z = z, .speed = speed, .action_state = 100});
    ControllerSlot& row = g_controller_slots.rows[0];
    row.controller_index = 0;
    row.team_index = c.team;
    row.driven_player_id = kCarrier;
    kvtest::place_moving_ball(x + 60.0f, kBallRestHeight, z, 0, speed);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.touch_ids[0] = kCarrier;
    g_ball_play.out_of_possession[1] = 1;
    g_active_player_pair[0].active = kCarrier;
    MatchPlayer& m = kvtest::place_scenario_player(
        {.id = kChallenger, .x = x + 700.0f, .z = z + 300.0f, .facing = 0x8000, .action_state = 22});
    m.control_kind = 2;
    g_active_player_pair[1].active = kChallenger;
    g_team_analysis.no_cover_flag[1] = 1;
    g_rule_event.open_lane[0] = 1;
  }
  static MatchPlayer& cover_at(float x, float z, std::uint16_t sub_state = 0) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kCover, .x = x, .z = z, .facing = 0x8000, .action_state = 23, .sub_state = sub_state});
    p.control_kind = 2;
    g_active_player_pair[1].second = kCover;
    kvtest::refresh_player_geometry();
    return p;
  }
};

// A cover player caught level with the ball runs back and holds a point
// between the ball and his own goal, neither on the ball nor far off it.
TEST_P(CoverFixture, CoverPlayerGetsAndStaysGoalSideOfTheBall) {
  carrier_at(0.0f, 0.0f, 1024);
  // With no marking analysis he is never told to press the carrier himself
  // for lack of cover behind him: he keeps to the cover run.
  g_team_analysis.marking_analysis_result = 0;
  const MatchPlayer& p = cover_at(-300.0f, -1500.0f);
  // The duel ends with the challenger's winning touch (the winner may then
  // carry the ball away or play it on) or when he leaves the cover. Once he
  // has got goal-side of the ball he stays there up to that end.
  int goal_side_frames = 0, judged = 0;
  bool won = false;
  float from_ball = 0.0f;
  const int frames = 5 * g_sim_rate.sim_fps;
  for (int i = 0; i < frames; ++i) {
    kvtest::run_scenario_frames(1);
    won = side_of_id(g_ball_play.touch_ids[0]) == 1;
    if (won || p.action_state != 23) break;
    const float to_goal = std::hypot(kOwnGoalX - p.x, p.z);
    const float ball_to_goal = std::hypot(kOwnGoalX - g_ball.m.x, g_ball.m.z);
    if (judged == 0 && to_goal >= ball_to_goal) continue;
    ++judged;
    if (to_goal < ball_to_goal) ++goal_side_frames;
    from_ball = std::hypot(p.x - g_ball.m.x, p.z - g_ball.m.z);
  }
  if (!won) {
    EXPECT_EQ(p.action_state, 23) << GetParam().name;
  }
  // However the duel ends, he got goal-side and stayed there, and at its
  // end he stood neither on the ball (beyond two reaches) nor far off it.
  EXPECT_GT(judged, 0) << GetParam().name;
  EXPECT_EQ(goal_side_frames, judged) << GetParam().name;
  EXPECT_GT(from_ball, 512.0f) << GetParam().name;
  EXPECT_LT(from_ball, 3500.0f) << GetParam().name;
}

// The ways out of the state, each from one frame.
TEST_P(CoverFixture, LeavesForTheStateItsCaseNames) {
  struct Case {
    const char* name;
    void (*arrange)(MatchPlayer&);
    std::uint8_t state;
    std::uint16_t sub_state;
  };
  const Case cases[] = {
      {"wins the ball", [](MatchPlayer&) { g_ball_play.ball_owner = kCover; }, 1, 18},
      {"keeper holds it", [](MatchPlayer&) { g_ball_play.keeper_ball_flag = 1; }, 24, 0},
      {"enough cover", [](MatchPlayer&) { g_team_analysis.no_cover_flag[1] = 0; }, 7, 0},
      {"deep role", [](MatchPlayer& p) { p.role = 17; }, 7, 0},
      {"man-marking", [](MatchPlayer& p) { p.job_bytes[1] = kRunner; }, 7, 0},
      {"stays while his switch delay runs",
       [](MatchPlayer& p) {
         g_team_analysis.no_cover_flag[1] = 0;
         set_switch_delay(&p, 1);
       },
       23, 1},
      {"stays on the hunt button as the second active player",
       [](MatchPlayer& p) {
         g_team_analysis.no_cover_flag[1] = 0;
         p.command_bits |= 0x40000;
       },
       23, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    carrier_at(0.0f, 0.0f, 1024);
    MatchPlayer& p = cover_at(3000.0f, -1500.0f);
    c.arrange(p);
    player_state_23_update(&p);
    EXPECT_EQ(p.action_state, c.state) << c.name << ", " << GetParam().name;
    if (p.action_state == c.state) {
      EXPECT_EQ(p.sub_state, c.sub_state) << c.name << ", " << GetParam().name;
    }
  }
}

// A controller taking the player over sends him to close down with his
// sub-state kept, and the leave test then stays off for F(16) frames.
TEST_P(CoverFixture, ControllerTakeOverKeepsTheSubState) {
  carrier_at(0.0f, 0.0f, 1024);
  MatchPlayer& p = cover_at(3000.0f, -1500.0f, 2);
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = p.team;
  row.driven_player_id = kCover;
  p.control_kind = 0;
  ASSERT_TRUE(is_pad_controlled(&p));
  player_state_23_update(&p);
  EXPECT_EQ(p.action_state, 22);
  EXPECT_EQ(p.sub_state, 2);
  EXPECT_EQ(p.state_bytes[4], g_scaled_frames.entry[16]);
}

// Standing off the ball while the other side has it, the side's active
// player closes down and its second active player covers behind him.
TEST_P(CoverFixture, SecondActivePlayerIsSentToCover) {
  carrier_at(0.0f, 0.0f, 1024);
  MatchPlayer& m = player_by_id(kChallenger);
  MatchPlayer& p = cover_at(3000.0f, -1500.0f);
  m.action_state = 0;
  p.action_state = 7;
  choose_ball_attack_mode(&m);
  choose_ball_attack_mode(&p);
  EXPECT_EQ(m.action_state, 22);
  EXPECT_EQ(p.action_state, 23);
  EXPECT_EQ(p.sub_state, 0);
}

// A pass of the other side in open play flies to its receiver: the cover
// player takes his point between the point the pass aims at and his own
// goal, goal-side of it and near it, not at the receiver's meeting point nor
// far back on his goal line.
TEST_P(CoverFixture, CoverPlayerHoldsGoalSideOfAPassInOpenPlay) {
  constexpr std::uint8_t kReceiver = 8;
  constexpr float kAimX = 3000.0f, kAimZ = 1500.0f;
  MatchPlayer& r = kvtest::place_scenario_player({.id = kReceiver, .x = kAimX, .z = kAimZ, .facing = 0x8000});
  r.control_kind = 2;
  MatchPlayer& m = kvtest::place_scenario_player(
      {.id = kChallenger, .x = 1500.0f, .z = 2500.0f, .facing = 0x8000, .action_state = 22});
  m.control_kind = 2;
  const std::uint16_t to_aim = angle_to_point(-1800.0f, 0.0f, kAimX, kAimZ);
  kvtest::place_moving_ball(-1800.0f, kBallRestHeight, 0.0f, to_aim, 12000);
  g_pass_aim_point = PassAimPoint{static_cast<std::int32_t>(kAimX), static_cast<std::int32_t>(kAimZ)};
  g_ball.state = 1;  // a pass in flight
  g_ball.arrival_frames = 60;
  g_loose_ball.frames_since_touch = 1.0f;
  g_ball_play.ball_owner = 0;
  g_ball_play.touch_ids[0] = kCarrier;
  g_ball_play.out_of_possession[1] = 1;
  g_active_player_pair[0].active = kReceiver;
  g_active_player_pair[1].active = kChallenger;
  g_team_analysis.no_cover_flag[1] = 1;
  g_rule_event.open_lane[0] = 1;
  g_team_analysis.marking_analysis_result = 0;
  MatchPlayer& p = cover_at(4500.0f, -1500.0f);
  player_state_23_update(&p);
  ASSERT_EQ(p.action_state, 23) << GetParam().name;
  const float to_goal = std::hypot(kOwnGoalX - p.target_x, p.target_z);
  const float aim_to_goal = std::hypot(kOwnGoalX - kAimX, kAimZ);
  const float from_aim = std::hypot(p.target_x - kAimX, p.target_z - kAimZ);
  EXPECT_LT(to_goal, aim_to_goal - 1024.0f) << GetParam().name;
  EXPECT_LT(from_aim, 3072.0f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Rates, CoverFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

class CoverPointFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// Near the goal line the cover point is pulled back inside it: to 12953 on
// the goal's axis, up to 384 further out toward |z| 2344.
TEST_F(CoverPointFixture, CoverPointStaysInsideTheGoalLine) {
  const float zs[] = {0.0f, 1200.0f, -2400.0f, 4000.0f};
  for (float z : zs) {
    SetUp();
    kvtest::place_scenario_player({.id = kCarrier, .x = 12600.0f, .z = z, .speed = 0});
    kvtest::place_moving_ball(12660.0f, kBallRestHeight, z, 0, 0);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.touch_ids[0] = kCarrier;
    g_ball_play.out_of_possession[1] = 1;
    g_active_player_pair[0].active = kCarrier;
    g_active_player_pair[1].active = kChallenger;
    kvtest::place_scenario_player({.id = kChallenger, .x = 9000.0f, .z = -6000.0f, .action_state = 22});
    g_team_analysis.no_cover_flag[1] = 1;
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kCover, .x = 10000.0f, .z = z * 0.5f, .facing = 0x8000, .action_state = 23, .sub_state = 1});
    p.control_kind = 2;
    g_active_player_pair[1].second = kCover;
    kvtest::refresh_player_geometry();
    player_state_23_update(&p);
    ASSERT_EQ(p.action_state, 23) << z;
    const std::int32_t cx = p.action_flags, cz = p.action_param_d;
    const std::int32_t w = std::min(384, 384 * std::abs(cz) / 2344);
    EXPECT_LE(cx, 12953 + w + 1) << z;
    // On the axis the point lies beyond the line and is pulled back.
    if (z == 0.0f) {
      EXPECT_EQ(cx, 12953);
    }
  }
}

// An opponent's forward run (state 5, sub-state 129 or 130) pulls the
// cover point to 2048 ahead of him only when that lies nearer the goal.
TEST_F(CoverPointFixture, RunnerPullsTheCoverPointOnlyTowardGoal) {
  struct Case {
    std::uint16_t sub_state;
    std::uint16_t heading;
    int moved;
  };
  const Case cases[] = {{129, 0x0000, 1}, {130, 0x0000, 1}, {129, 0x8000, 0}, {128, 0x0000, 0}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kCover, .x = 6000.0f, .z = 0.0f});
    MatchPlayer& q = kvtest::place_scenario_player(
        {.id = kRunner, .x = 4000.0f, .z = 1000.0f, .action_state = 5, .sub_state = c.sub_state});
    q.wanted_angle = c.heading;
    g_ball.sim.x = 5000.0f;
    g_ball.sim.z = 0.0f;
    EXPECT_EQ(cover_runner_point(&p), c.moved) << c.sub_state << " " << c.heading;
    if (c.moved) {
      EXPECT_NEAR(g_ball.sim.x, 6048.0f, 2.0f);
      EXPECT_NEAR(g_ball.sim.z, 1000.0f, 2.0f);
    } else {
      EXPECT_EQ(g_ball.sim.x, 5000.0f);
    }
  }
}

// The steered run is used close to the point or against a ball played far
// across him; a plain run otherwise.
TEST_F(CoverPointFixture, SteeredRunByDistanceAndTurn) {
  struct Case {
    std::int32_t d;
    std::uint32_t g;
    bool steered;
  };
  const Case cases[] = {{300, 0, true}, {800, 120, true}, {500, 112, true}, {600, 112, false},
                        {2000, 60, false}, {575, 104, false}};
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball_play.ball_owner = kCarrier;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kCover, .x = 6000.0f, .z = 0.0f});
  for (const Case& c : cases) {
    EXPECT_EQ(use_steered_cover_run(&p, c.d, c.g), c.steered) << c.d << " " << c.g;
  }
}

}  // namespace
