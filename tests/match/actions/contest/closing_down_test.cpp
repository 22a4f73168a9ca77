// Closing down (action state 22), the contest point, the commitment and
// challenge starts it hands over to, and the run toward the attacked corner
// (action state 29) with the run-to-ball locomotion choice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/actions/contest/challenge_start.h"
#include "match/actions/contest/closing_down.h"
#include "match/actions/contest/contest_choice.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/team_data.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/shared_fields.h"

namespace {

constexpr std::uint8_t kCarrier = 5;
constexpr std::uint8_t kDefender = 14;
constexpr std::uint8_t kRunner = 8;
// Side 1 defends the goal at +x.
constexpr float kSide1GoalX = kGoalLineX;

float dist(const MatchPlayer& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

using kvtest::kRates;
using kvtest::RateCase;

class ClosingDownFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    // The motion banks, so that the locomotion motions play out.
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // Side 0's player 5 on the ball at (x, z), running at the +x goal.
  static MatchPlayer& carrier_at(float x, float z, std::int32_t speed) {
    MatchPlayer& c = kvtest::place_scenario_player({.id = kCarrier, .x = x, .z = z, .speed = speed});
    kvtest::place_moving_ball(x + 60.0f, kBallRestHeight, z, 0, speed);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.touch_ids[0] = kCarrier;
    g_ball_play.out_of_possession[1] = 1;
    g_active_player_pair[0].active = kCarrier;
    kvtest::refresh_player_geometry();
    return c;
  }
  // A slow ball rolling across the pitch, last touched by side 0's computer
  // player 5, who stands well away from it.
  static void loose_ball_across_the_pitch() {
    kvtest::place_moving_ball(1500.0f, kBallRestHeight, 0.0f, 0x4000, 1500);
    g_ball_play.touch_ids[0] = kCarrier;
    g_loose_ball.frames_since_touch = 120.0f;
    MatchPlayer& o = kvtest::place_scenario_player({.id = kCarrier, .x = -3000.0f, .z = -3000.0f});
    o.control_kind = 2;
    g_active_player_pair[0].active = kCarrier;
  }
  static MatchPlayer& defender_at(float x, float z, std::uint16_t facing) {
    MatchPlayer& d = kvtest::place_scenario_player(
        {.id = kDefender, .x = x, .z = z, .facing = facing, .action_state = 22, .sub_state = 0});
    d.control_kind = 2;
    g_active_player_pair[1].active = kDefender;
    kvtest::refresh_player_geometry();
    return d;
  }
};

// In a real match frame, a defender in state 22 gets goal-side of a slow
// carrier and within touching distance of him inside three seconds.
TEST_P(ClosingDownFixture, HolderIsClosedDownFromTheGoalSide) {
  const MatchPlayer& c = carrier_at(0.0f, 0.0f, 1024);
  // A pad that gives no input drives the carrier: the computer would pass
  // the ball away before he is closed down.
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = c.team;
  row.driven_player_id = kCarrier;
  const MatchPlayer& d = defender_at(3500.0f, 1800.0f, 0x8000);
  const float before = dist(d, c.x, c.z);
  float nearest = before;
  bool goal_side = false;
  for (int i = 0; i < 3 * g_sim_rate.sim_fps; ++i) {
    kvtest::run_scenario_frames(1);
    const float now = dist(d, g_ball.m.x, g_ball.m.z);
    if (now < nearest) nearest = now;
    if (now < 1200.0f && d.x > g_ball.m.x) goal_side = true;
  }
  EXPECT_LT(nearest, 1200.0f) << GetParam().name << " from " << before;
  EXPECT_TRUE(goal_side) << GetParam().name;
}

// A loose ball rolling slowly across the pitch is run to: the defender
// closes in on it, whatever state the contest hands him to.
TEST_P(ClosingDownFixture, LooseBallIsRunTo) {
  loose_ball_across_the_pitch();
  const MatchPlayer& d = defender_at(3000.0f, 1500.0f, 0x8000);
  float nearest = 1e9f;
  for (int i = 0; i < 3 * g_sim_rate.sim_fps; ++i) {
    kvtest::run_scenario_frames(1);
    nearest = std::min(nearest, dist(d, g_ball.m.x, g_ball.m.z));
  }
  EXPECT_LT(nearest, 400.0f) << GetParam().name;
}

// On a loose ball he looks for his meeting point at his running speed for
// the turn onto the ball's line: at pace when he already runs with the ball,
// slower when he must turn about, so that he meets it later.
TEST_P(ClosingDownFixture, LooseBallSearchUsesTheSpeedForHisTurn) {
  std::uint16_t frames[2] = {};
  for (int about = 0; about < 2; ++about) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    loose_ball_across_the_pitch();
    MatchPlayer& d = defender_at(3000.0f, 1500.0f, 0x8000);
    d.fatigue = 0;
    d.top_speed = 8000;
    d.speed = 7000;
    d.move_angle = static_cast<std::uint16_t>(g_ball.m.direction + (about ? 0x8000 : 0));
    clear_player_ball_view(&d);
    player_state_22_update(&d);
    const PlayerBallView* view = player_ball_view(&d);
    ASSERT_NE(view, nullptr);
    frames[about] = view->own_frames;
  }
  EXPECT_GT(frames[1], frames[0]) << GetParam().name << ": " << frames[0] << " and " << frames[1];
}

// From their places: a controller's player stands on the ball, and the
// computer side's player nearest it is sent to close him down from the goal
// side by the positioning of the side out of possession.
TEST_P(ClosingDownFixture, NearestDefenderLeavesHisPlaceToCloseDown) {
  carrier_at(0.0f, 0.0f, 0);
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = player_by_id(kCarrier).team;
  row.driven_player_id = kCarrier;
  for (std::uint8_t id = 13; id <= 22; ++id) {
    MatchPlayer& q = player_by_id(id);
    q.control_kind = 1;
    q.action_state = 7;
  }
  kvtest::place_scenario_player({.id = kDefender, .x = 2500.0f, .z = 1500.0f, .facing = 0x8000, .action_state = 7});
  player_by_id(kDefender).control_kind = 1;
  g_active_player_pair[1] = ActivePlayerPair{};
  bool contest = false;
  float nearest = 1e9f;
  for (int i = 0; i < 4 * g_sim_rate.sim_fps; ++i) {
    kvtest::run_scenario_frames(1);
    const MatchPlayer& d = player_by_id(kDefender);
    contest = contest || d.action_state == 22;
    if (d.x > g_ball.m.x) nearest = std::min(nearest, dist(d, g_ball.m.x, g_ball.m.z));
  }
  EXPECT_TRUE(contest) << GetParam().name;
  EXPECT_LT(nearest, 1200.0f) << GetParam().name;
}

// The state keeps the figure on the ground and counts its frames.
TEST_P(ClosingDownFixture, FrameGroundsThePlayerAndStartsTheCloseIn) {
  carrier_at(0.0f, 0.0f, 1024);
  MatchPlayer& d = defender_at(3000.0f, 1000.0f, 0x8000);
  d.y = -50.0f;
  player_state_22_update(&d);
  EXPECT_EQ(d.y, 0.0f);
  if (d.action_state == 22) {
    EXPECT_GE(d.sub_state, 1);
  }
}

// Play stopped: the computer defender eases off; on the ball he carries it.
TEST_P(ClosingDownFixture, LeavesWhenPlayStopsOrTheBallIsHis) {
  carrier_at(0.0f, 0.0f, 1024);
  MatchPlayer& d = defender_at(3000.0f, 1000.0f, 0x8000);
  g_ball_play.ball_owner = kDefender;
  player_state_22_update(&d);
  EXPECT_EQ(d.action_state, 1);
  EXPECT_EQ(d.sub_state, 18);
  d.action_state = 22;
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.keeper_ball_flag = 1;
  player_state_22_update(&d);
  EXPECT_EQ(d.action_state, 24);
}


namespace {
// The middle mode's set-up at a rate (a reader below 70, the marking analysis done): a
// still ball at (bx, bz) held by side 0's carrier, and side 1's computer
// defender closing down 600 behind it toward his goal, deep and wide (the
// challenge with little cover ruled out).
MatchPlayer& middle_mode_defender(int fps_kind, float bx, float bz) {
  kvtest::reset_scenario(12345, fps_kind);
  g_computer_players.skill_setting = 2;
  g_team_analysis.marking_analysis_result = 1;
  kvtest::place_scenario_player({.id = kCarrier, .x = bx - 60.0f, .z = bz});
  kvtest::place_moving_ball(bx, kBallRestHeight, bz, 0, 0);
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.touch_ids[0] = kCarrier;
  g_active_player_pair[0].active = kCarrier;
  MatchPlayer& d = kvtest::place_scenario_player(
      {.id = kDefender, .x = bx + 600.0f, .z = bz, .facing = 0x8000, .action_state = 22, .sub_state = 2});
  d.control_kind = 2;
  d.zone_code = 4;
  g_active_player_pair[1].active = kDefender;
  return d;
}
}  // namespace

// The commitment choice of a computer defender at the middle commitment
// mode: near his own goal he goes into the hunt within a radius that grows
// with his side's back-line percentage (setting 0: 83, 33 and 0 percent at
// the formation levels 0, 1 and 2, so 5024, 4544 and 4224 units).
TEST_P(ClosingDownFixture, MiddleModeHuntRadiusFollowsTheBackLineLevel) {
  struct Case {
    std::uint8_t level;
    float from_goal;  // the ball's distance from the defender's goal centre
    bool hunts;
  };
  const Case cases[] = {{0, 4900.0f, true}, {1, 4900.0f, false}, {1, 4400.0f, true},
                        {2, 4400.0f, false}, {2, 4150.0f, true}};
  for (const Case& k : cases) {
    // 2900 off the axis, at the case's distance from the defender's goal.
    const float bz = 2900.0f;
    MatchPlayer& d = middle_mode_defender(GetParam().fps_kind, kSide1GoalX - std::sqrt(k.from_goal * k.from_goal - bz * bz), bz);
    g_team_data.setups[d.team & 1].back_line_level = k.level;
    kvtest::refresh_player_geometry();
    choose_contest_action(&d, d.ball_angle);
    EXPECT_EQ(d.action_state == 15, k.hunts) << "level " << int{k.level} << " at " << k.from_goal;
  }
}

// The last word of the middle mode, away from the goal: a defender with
// the trait goes into the hunt when the newest rule event is the other
// side's and his own side's newest one is his; otherwise he does not.
TEST_P(ClosingDownFixture, MiddleModeLastWordHuntsAfterHisOwnEvent) {
  struct Case {
    bool trait;
    std::uint8_t own_side_event;  // the player of side 1's newest event
    bool hunts;
  };
  const Case cases[] = {{true, kDefender, true}, {true, 15, false}, {false, kDefender, false}};
  for (const Case& k : cases) {
    MatchPlayer& d = middle_mode_defender(GetParam().fps_kind, 2000.0f, 2900.0f);
    SquadPlayer& squad = const_cast<SquadPlayer&>(squad_player_of(d));
    squad.ability[9] = k.trait ? (squad.ability[9] | 1u) : (squad.ability[9] & ~1u);
    g_rule_event.history[0].player = kCarrier;
    g_rule_event.history[1].player = k.own_side_event;
    kvtest::refresh_player_geometry();
    choose_contest_action(&d, d.ball_angle);
    EXPECT_EQ(d.action_state == 15, k.hunts) << "trait " << k.trait << " event " << int{k.own_side_event};
  }
}

// A defender closing down beside a ball that has come to rest 131 from him
// (he holds his contain position, nobody near, the opposing active player
// 3000 away) takes it at once when somebody else touched it last. When he
// touched it last he leaves it where it lies: he is within 160 of his
// meeting point, so his hold does not turn back into the close-in; the
// ground-control motions cap the last toucher's speed at his own (0 when
// he stands) plus 256, short of the 987 and more the 131 need; and the
// first-touch choice leaves a low, flat ball to anybody but its last
// toucher. The end-to-end game shows the stand that follows (3 s, until the
// opposing active player came within 256 of him).
TEST_P(ClosingDownFixture, AStillBallBesideHimIsTakenUnlessHeTouchedItLast) {
  // Slower than this a figure stands (the match observer's figure).
  constexpr std::int32_t kStandingSpeed = 1024;
  struct Case {
    std::uint8_t last_toucher;
    bool taken_within_a_second;
  };
  for (const Case& k : {Case{kCarrier, true}, Case{kDefender, false}}) {
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    kvtest::place_moving_ball(6430.0f, kBallRestHeight, 897.0f, 0, 0);
    g_ball.state = kBallTouched;
    g_ball_play.touch_ids[0] = k.last_toucher;
    g_loose_ball.frames_since_touch = 120.0f;
    MatchPlayer& o = kvtest::place_scenario_player({.id = kCarrier, .x = 3000.0f, .z = 0.0f});
    ControllerSlot& row = g_controller_slots.rows[0];
    row.controller_index = 0;
    row.team_index = o.team;
    row.driven_player_id = kCarrier;
    g_active_player_pair[0].active = kCarrier;
    MatchPlayer& d = kvtest::place_scenario_player(
        {.id = kDefender, .x = 6303.0f, .z = 866.0f, .facing = 0x3000, .action_state = 22, .sub_state = 2});
    d.control_kind = 2;
    shared_fields::challenge_mode(&d) = 2;  // not pressing
    g_active_player_pair[1].active = kDefender;
    kvtest::refresh_player_geometry();
    int taken_at = -1;
    for (int i = 0; i < 2 * g_sim_rate.sim_fps && taken_at < 0; ++i) {
      kvtest::run_scenario_frames(1);
      if (g_ball_play.ball_owner == kDefender || g_ball.m.speed != 0) taken_at = i;
    }
    const std::string what = std::string(GetParam().name) + " last toucher " + std::to_string(k.last_toucher);
    if (k.taken_within_a_second) {
      EXPECT_GE(taken_at, 0) << what;
      EXPECT_LE(taken_at, g_sim_rate.sim_fps) << what;
    } else {
      EXPECT_EQ(taken_at, -1) << what;
      EXPECT_LT(d.speed, kStandingSpeed) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClosingDownFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

class ContestFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// The contain point lies between the ball and the defender's own goal, v
// from the ball, for a carrier anywhere across the pitch.
TEST_F(ContestFixture, ContainPointLiesGoalSideOfTheBall) {
  struct Case {
    float bx, bz;
    std::int32_t v;
  };
  const Case cases[] = {{0.0f, 0.0f, 512}, {4000.0f, 3000.0f, 768}, {-2000.0f, -6000.0f, 1024}, {8000.0f, 0.0f, 256}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& c = kvtest::place_scenario_player({.id = kCarrier, .x = k.bx - 60.0f, .z = k.bz, .speed = 1024});
    kvtest::place_moving_ball(k.bx, kBallRestHeight, k.bz, 0, 1024);
    g_ball_play.ball_owner = kCarrier;
    g_active_player_pair[0].active = kCarrier;
    MatchPlayer& d = kvtest::place_scenario_player(
        {.id = kDefender, .x = k.bx + 1500.0f, .z = k.bz + 400.0f, .facing = 0x8000, .action_state = 22, .sub_state = 1});
    g_active_player_pair[1].active = kDefender;
    kvtest::refresh_player_geometry();
    g_ball.sim.x = c.x;
    g_ball.sim.z = c.z;
    set_contain_point(&d, k.v, d.ball_angle);
    // Measured from the ball's next predicted point, where the carrier has it.
    const float bx = g_ball.prediction.x[0], bz = g_ball.prediction.z[0];
    const float to_goal_ball = std::hypot(kSide1GoalX - bx, bz);
    const float to_goal_point = std::hypot(kSide1GoalX - g_ball.sim.x, g_ball.sim.z);
    EXPECT_LT(to_goal_point, to_goal_ball) << k.bx << "," << k.bz;
    EXPECT_NEAR(std::hypot(g_ball.sim.x - bx, g_ball.sim.z - bz), static_cast<float>(k.v), 2.0f)
        << k.bx << "," << k.bz;
  }
}

// An opponent in line will get to a loose ball first: the contest point is
// goal-side of his point, and the defender's own point is restored when he
// gets there first himself.
TEST_F(ContestFixture, ContestPointLiesGoalSideOfTheOpponentsPoint) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 2048);
  g_ball_play.touch_ids[0] = kRunner;  // side 0 played it
  g_loose_ball.frames_since_touch = 120.0f;
  MatchPlayer& o = kvtest::place_scenario_player({.id = kCarrier, .x = -600.0f, .z = 0.0f, .speed = 3000});
  g_active_player_pair[0].active = kCarrier;
  MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = 3000.0f, .z = 0.0f, .facing = 0x8000});
  d.attack_angle = 0x8000;
  d.move_angle = 0x8000;
  g_active_player_pair[1].active = kDefender;
  kvtest::refresh_player_geometry();
  // His own meeting point far on, reached late.
  g_ball.sim.x = -1500.0f;
  g_ball.sim.z = 0.0f;
  g_ball.target_frame = 200;
  ASSERT_EQ(try_start_ball_contest(&d, 1), 1);
  EXPECT_GT(g_ball.sim.x, o.x) << "goal-side of the opponent";
  EXPECT_LT(g_ball.sim.x, kSide1GoalX);
}

TEST_F(ContestFixture, NoContestNearTheGoalHeAttacks) {
  kvtest::place_moving_ball(-10000.0f, kBallRestHeight, 0.0f, 0x8000, 2048);
  MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = -9000.0f, .z = 0.0f, .facing = 0x8000});
  kvtest::refresh_player_geometry();
  g_ball.sim.x = -9500.0f;
  const float before = g_ball.sim.x;
  EXPECT_EQ(try_start_ball_contest(&d, 1), 0);
  EXPECT_EQ(g_ball.sim.x, before);
}

// At the lowest match level a defender never goes for the ball himself
// through the attack test, wherever he stands.
TEST_F(ContestFixture, AttackTestIsFalseAtTheLowestLevels) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 3000);
  g_loose_ball.frames_since_touch = 300.0f;
  for (std::uint8_t level : {0, 1}) {
    g_computer_players.skill_setting = level;
    for (float x : {300.0f, 1500.0f, 4000.0f}) {
      MatchPlayer& d =
          kvtest::place_scenario_player({.id = kDefender, .x = x, .z = 0.0f, .facing = 0x8000, .speed = 7000});
      kvtest::refresh_player_geometry();
      EXPECT_FALSE(should_attack_ball(&d, d.ball_angle, d.ball_angle, static_cast<std::int32_t>(x)))
          << "level " << int{level} << " x " << x;
    }
  }
}

// An ordinary match plays at the computer skill its settings screen offers
// (level 2): there the defender running at the loose ball from 4000 units
// goes for it, where the lowest levels hold him back.
TEST_F(ContestFixture, OrdinaryMatchLevelLetsTheRunnerAttack) {
  ASSERT_EQ(g_computer_players.skill_setting, 2);
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 3000);
  g_loose_ball.frames_since_touch = 300.0f;
  MatchPlayer& d =
      kvtest::place_scenario_player({.id = kDefender, .x = 4000.0f, .z = 0.0f, .facing = 0x8000, .speed = 7000});
  kvtest::refresh_player_geometry();
  EXPECT_TRUE(should_attack_ball(&d, d.ball_angle, d.ball_angle, 4000));
}

TEST_F(ContestFixture, EqualBallDistanceCountsAsNotFarther) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::place_scenario_player({.id = kCarrier, .x = -500.0f, .z = 0.0f});
  g_active_player_pair[0].active = kCarrier;
  MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = 500.0f, .z = 0.0f, .facing = 0x8000});
  kvtest::refresh_player_geometry();
  ASSERT_EQ(d.ball_dist_sq, player_by_id(kCarrier).ball_dist_sq);
  d.facing = 0x4000;  // 64 off the ball's direction
  EXPECT_TRUE(no_challenge_needed(&d));
  d.x = 510.0f;
  kvtest::refresh_player_geometry();
  EXPECT_FALSE(no_challenge_needed(&d));
}

// The closing-down run: beside a slow carrier, running with him, the
// challenger starts the run of state 12 and never aims below 6400 - 12c.
TEST_F(ContestFixture, ClosingDownRunStartsAtLeastAtRunningPace) {
  MatchPlayer& z = kvtest::place_scenario_player({.id = kCarrier, .x = 0.0f, .z = 0.0f, .speed = 3000});
  kvtest::place_moving_ball(60.0f, kBallRestHeight, 0.0f, 0, 3000);
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.touch_ids[0] = kCarrier;
  g_loose_ball.frames_since_touch = 100.0f;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = -100.0f, .z = 200.0f, .speed = 3000});
  p.vx = 11.0f;
  kvtest::refresh_player_geometry();
  const float px = g_ball.prediction.x[g_scaled_frames.entry[8]], pz = g_ball.prediction.z[g_scaled_frames.entry[8]];
  p.move_angle = angle_to_point(p.x, p.z, px, pz);
  for (std::uint8_t penalty : {std::uint8_t{0}, std::uint8_t{40}}) {
    p.action_state = 22;
    p.speed_cap = penalty;
    ASSERT_TRUE(try_start_challenge(&p)) << int(penalty);
    EXPECT_EQ(p.action_state, 12);
    EXPECT_TRUE(p.sub_state == 8 || p.sub_state == 202);
    EXPECT_GE(p.action_param_c, 6400 - 12 * penalty);
    EXPECT_EQ(p.stored_direction, kCarrier);
  }
  // Never against a busy opponent, nor on a ball his own side played last.
  p.action_state = 22;
  g_ball_play.touch_ids[0] = kDefender;
  EXPECT_FALSE(try_start_challenge(&p));
  EXPECT_EQ(p.action_state, 22);
  (void)z;
}

// State 29: the run to the corner flag of the goal line he attacks, on the
// side of the pass's aim point, until he reaches the line. In open play the
// set-piece aim point is "none" and plays no part.
TEST_F(ContestFixture, CornerRunHeadsForTheAttackedCornerAndEndsAtTheLine) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  g_pass_aim_point = PassAimPoint{6000, 1000};
  MatchPlayer& r = kvtest::place_scenario_player({.id = kRunner, .x = 9000.0f, .z = 1500.0f, .action_state = 29});
  r.control_kind = 2;
  player_state_29_update(&r);
  EXPECT_EQ(g_ball.sim.x, kGoalLineX);
  EXPECT_EQ(g_ball.sim.z, kTouchLineZ);  // he stands beyond the aim point
  EXPECT_EQ(r.action_state, 29);
  r.z = 500.0f;
  player_state_29_update(&r);
  EXPECT_EQ(g_ball.sim.z, -kTouchLineZ);
  r.x = kGoalLineX - 100.0f;
  player_state_29_update(&r);
  EXPECT_EQ(r.action_state, 7);
}

TEST_F(ContestFixture, LocomotionChoiceOrdersItsFirstRules) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 2000);
  MatchPlayer& r = kvtest::place_scenario_player({.id = kRunner, .x = -2000.0f, .z = 0.0f, .speed = 5000});
  kvtest::refresh_player_geometry();
  struct Case {
    std::int32_t d, v;
    std::int16_t mode;
    std::uint8_t toucher;
    int want;
  };
  const Case cases[] = {
      {5000, 3071, 0, 255, 4},         // any speed below 3072
      {5000, 3583, 4, 255, 4},         // keeps the steered run below 3584
      {5000, 3584, 4, kRunner, 0},     // his own touch: the approach step
      {5000, 3072, 0, kRunner, 0},
  };
  for (const Case& k : cases) {
    r.work_short_a = k.mode;
    g_ball_play.touch_ids[0] = k.toucher;
    EXPECT_EQ(choose_locomotion_mode(&r, k.d, k.v, 0, 0, 30), k.want) << k.d << " " << k.v;
  }
}

// The run-to-ball lane: unchanged on every sixteenth frame; entered in the
// goal-area lane of a deep ball; left near the opposing active player.
TEST_F(ContestFixture, ApproachZoneFollowsTheLaneAndSkipsEverySixteenthFrame) {
  kvtest::place_moving_ball(11000.0f, kBallRestHeight, 0.0f, 0, 3000);
  g_loose_ball.frames_since_touch = 10.0f;
  MatchPlayer& r = kvtest::place_scenario_player({.id = kRunner, .x = 10000.0f, .z = 1000.0f});
  kvtest::place_scenario_player({.id = kDefender, .x = 10500.0f, .z = 4500.0f});
  g_active_player_pair[1].active = kDefender;
  kvtest::refresh_player_geometry();
  r.state_bytes[1] = 0;
  g_match_frame.frame_counter = 32;
  update_approach_zone(&r);
  EXPECT_EQ(r.state_bytes[1], 0);
  g_match_frame.frame_counter = 33;
  update_approach_zone(&r);
  EXPECT_EQ(r.state_bytes[1], 1);
  // Out of the penalty-area lane, 2048 or less from the opponent: mode 2.
  r.z = 5500.0f;
  kvtest::refresh_player_geometry();
  update_approach_zone(&r);
  EXPECT_EQ(r.state_bytes[1], 2);
}

TEST_F(ContestFixture, ThreatCheckByOpponentDistanceAndBallSpeed) {
  struct Case {
    float ox, cx;
    std::int32_t ball_speed;
    int want;
  };
  const Case cases[] = {
      {400.0f, 300.0f, 2000, 1},    // the opponent within the point's distance plus 512 of him
      {9000.0f, 300.0f, 2000, 0},   // far opponent, slow ball, point within 384
      {9000.0f, 300.0f, 7000, 1},   // a fast ball
      {9000.0f, 600.0f, 2000, 1},   // the point 384 or more away
  };
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, k.ball_speed);
    MatchPlayer& r = kvtest::place_scenario_player({.id = kRunner, .x = 0.0f, .z = 0.0f});
    kvtest::place_scenario_player({.id = kDefender, .x = k.ox, .z = 0.0f});
    g_active_player_pair[1].active = kDefender;
    kvtest::refresh_player_geometry();
    g_ball.sim.x = k.cx;
    g_ball.sim.z = 0.0f;
    EXPECT_EQ(opponent_threat_check(&r), k.want) << k.ox << " " << k.cx << " " << k.ball_speed;
  }
}

TEST_F(ContestFixture, HopAlongsideNeverStartsForAPlayerFasterThanTheBall) {
  // The ball comes from behind him along his run and passes him.
  kvtest::place_moving_ball(-150.0f, kBallRestHeight, 60.0f, 0, 6000);
  MatchPlayer& r = kvtest::place_scenario_player({.id = kRunner, .x = 0.0f, .z = 0.0f, .speed = 5000, .action_state = 27,
                                                  .sub_state = 2});
  r.move_angle = 0;
  kvtest::refresh_player_geometry();
  const std::uint16_t behind = 0x8000;
  r.speed = 6500;
  EXPECT_EQ(try_hop_alongside_ball(&r, behind), 0);
  r.speed = 5000;
  ASSERT_EQ(try_hop_alongside_ball(&r, behind), 1);
  EXPECT_EQ(r.sub_state, 160);
  EXPECT_EQ(r.work_byte_d, 2);  // back to this sub-state after the hop
  EXPECT_EQ(r.speed, 4750);
  EXPECT_EQ(motion_player_of(r)->motion_id, 569);
}

}  // namespace
