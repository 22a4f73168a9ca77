// The computer's ball-attack mode of a side's active player: the switch
// between the ground and the air with its hold, the ground control's states
// and presses, the race for the ball, and the air step machine's gates and
// planners, at both rates.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/decisions/aerial_plans.h"
#include "match/ai/decisions/challenge_decisions.h"
#include "match/actions/contest/motion_kind_speed.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_views.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kCarrier = 5;    // side 0, attacking +x
constexpr std::uint8_t kDefender = 14;  // side 1, defending the +x goal
constexpr std::uint32_t kPressMark = 0x40000;
constexpr std::uint32_t kKickPress = 0x8000;

using kvtest::kRates;
using kvtest::RateCase;

std::int32_t sf(int n) { return g_scaled_frames.entry[n]; }

class AttackMode : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override { kvtest::reset_scenario(12345, GetParam().fps_kind); }

  // Side 1's active player at (x, z), computer-driven, in the given state;
  // side 0's player 5 is its opposing active player.
  static MatchPlayer& defender(float x, float z, std::uint8_t state) {
    MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = x, .z = z, .facing = 0, .action_state = state});
    d.control_kind = 1;
    g_active_player_pair[1].active = kDefender;
    g_active_player_pair[0].active = kCarrier;
    return d;
  }
  // Side 0's player 5 on the ball at (x, z).
  static MatchPlayer& carrier(float x, float z) {
    MatchPlayer& c = kvtest::place_scenario_player({.id = kCarrier, .x = x, .z = z, .action_state = 100});
    kvtest::place_moving_ball(x + 60.0f, kBallRestHeight, z, 0, 0);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    return c;
  }
  // A high ball crossed into side 1's box from side 0 (nobody on it).
  static void high_cross() {
    kvtest::place_moving_ball(6000.0f, -900.0f, 0.0f, 0, 9000);
    g_ball.state = kBallPassedIntoBox;
    g_ball_play.ball_owner = 0;
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    g_loose_ball.frames_since_touch = 10.0f;
  }
};

// With an opponent on the ball the ground mode presses: the active player
// goes into the hunt when the opponent is within 288, else he closes down,
// each with the computer's press mark; the switch from the start phase holds
// no frames.
TEST_P(AttackMode, GroundPressByOpponentDistance) {
  struct Case {
    const char* name;
    float defender_x;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"opponent within 288", 200.0f, kActBallHunt},
      {"opponent farther", 1500.0f, kActCloseDown},
  };
  for (const Case& c : cases) {
    SetUp();
    carrier(0.0f, 0.0f);
    MatchPlayer& d = defender(c.defender_x, 0.0f, kActStand);
    kvtest::refresh_player_geometry();
    choose_ball_attack_mode(&d);
    EXPECT_EQ(d.action_state, c.expected) << c.name << " " << GetParam().name;
    EXPECT_EQ(d.sub_state, 0) << c.name;
    EXPECT_EQ(d.attack_mode_phase, kAttackModeGround) << c.name;
    EXPECT_EQ(d.attack_mode_hold, 0) << c.name;
    EXPECT_NE(d.command_bits & kPressMark, 0u) << c.name;
  }
}

// Nothing at all while his own team has a throw-in, and nothing from the
// ground control while his own team has the ball.
TEST_P(AttackMode, NothingWhileHisTeamHasTheBall) {
  MatchPlayer& d = defender(1500.0f, 0.0f, kActStand);
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball.state = kBallThrownIn;
  g_ball_play.out_of_possession[d.team & 1] = 0;
  g_ball_play.out_of_possession[(d.team & 1) ^ 1] = 1;
  kvtest::refresh_player_geometry();
  choose_ball_attack_mode(&d);
  EXPECT_EQ(d.attack_mode_phase, kAttackModeStart);
  EXPECT_EQ(d.action_state, kActStand);

  g_ball.state = kBallPassed;
  g_ball_play.ball_owner = 15;  // a team-mate on the ball
  control_active_player_press(&d);
  EXPECT_EQ(d.action_state, kActStand);
  EXPECT_EQ(d.command_bits, 0u);
}

// A high ball crossed into the box switches the ground to the air: phase 2,
// the air step machine starts, and the switch holds 4 scaled frames; while
// the hold runs the mode stays, and once it is over a low slow cross brings
// him back to the ground with a fresh hold.
TEST_P(AttackMode, HighCrossSwitchesToTheAirAndTheHoldKeepsIt) {
  MatchPlayer& d = defender(9000.0f, 0.0f, kActMoveToTarget);
  kvtest::place_scenario_player({.id = kCarrier, .x = -3000.0f, .z = 3000.0f});
  high_cross();
  kvtest::refresh_player_geometry();
  choose_ball_attack_mode(&d);
  EXPECT_EQ(d.attack_mode_phase, kAttackModeAir) << GetParam().name;
  EXPECT_EQ(d.attack_mode_hold, sf(4));
  EXPECT_EQ(d.aerial_step, 0);

  // The hold runs: a low ball does not bring him back yet.
  kvtest::place_moving_ball(6000.0f, kBallRestHeight, 0.0f, 0, 1000);
  g_ball.state = kBallPassedIntoBox;
  choose_ball_attack_mode(&d);
  EXPECT_EQ(d.attack_mode_phase, kAttackModeAir);
  // The hold is over.
  d.attack_mode_hold = 0;
  choose_ball_attack_mode(&d);
  EXPECT_EQ(d.attack_mode_phase, kAttackModeGround);
  EXPECT_EQ(d.attack_mode_hold, sf(4));
}

// The race is only run on the frames whose countdown byte is a multiple of
// 10 scaled frames, and never while a player is on the ball.
TEST_P(AttackMode, RaceAnswersNoClaimBetweenItsFrames) {
  MatchPlayer& d = defender(9000.0f, 0.0f, kActCloseDown);
  high_cross();
  kvtest::refresh_player_geometry();
  d.chase_timer = static_cast<std::uint8_t>(sf(10) + 1);
  EXPECT_EQ(race_to_ball_point(&d), 1) << GetParam().name;
  d.chase_timer = 0;
  g_ball_play.ball_owner = kCarrier;
  EXPECT_EQ(race_to_ball_point(&d), 1);
  // A ball dropping right onto him: clearly first.
  g_ball_play.ball_owner = 0;
  kvtest::place_ball_held_path(9000.0f, -300.0f, 0.0f, 0, 0);
  g_ball_play.landing_point_x = 9000;
  g_ball_play.landing_point_z = 0;
  d.top_speed = 6400;
  EXPECT_EQ(race_to_ball_point(&d), 0);
}

// The race counts the frames each needs to the ball's point at the rate the
// match runs: an opponent a fixed way behind him loses the race by the same
// time at both rates, so the answer does not change with the rate.
TEST_P(AttackMode, TheRaceIsTheSameAtBothRates) {
  struct Case {
    float behind;       // how much farther the opponent is from the ball's point
    int clearly_first;  // 1 when the defender is clearly first
  };
  const Case cases[] = {{150.0f, 0}, {195.0f, 0}, {300.0f, 1}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& d = defender(9000.0f, 0.0f, kActCloseDown);
    high_cross();
    kvtest::place_moving_ball(8200.0f, -900.0f, 0.0f, 0, 9000);
    g_ball.state = kBallPassedIntoBox;
    d.top_speed = 1000;  // the ball comes down beyond his reach in time
    d.chase_timer = 0;
    const float ax = 8200.0f + 4.0f * 9000.0f / 256.0f;  // about the ball 4 frames on
    const float mine = 9000.0f - ax;
    kvtest::place_scenario_player({.id = kCarrier, .x = ax - mine - c.behind, .z = 0.0f});
    kvtest::refresh_player_geometry();
    const int answer = race_to_ball_point(&d);
    EXPECT_EQ(answer == 0, c.clearly_first == 1) << GetParam().name << ", " << c.behind << " behind";
  }
}

// The kick press of the run to the ball: a computer player in his own box
// with an opponent close and the ball at his feet clears it.
TEST_P(AttackMode, RunToBallPressesTheClearance) {
  MatchPlayer& d = defender(12000.0f, 0.0f, kActRunToBall);
  kvtest::place_scenario_player({.id = kCarrier, .x = 11000.0f, .z = 0.0f});
  kvtest::place_moving_ball(12100.0f, kBallRestHeight, 0.0f, 0x8000, 2000);
  g_ball.state = kBallPassed;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  kvtest::refresh_player_geometry();
  control_active_player_press(&d);
  EXPECT_EQ(d.new_press_bits & kKickPress, kKickPress) << GetParam().name;
  // A pad player never wants the clearance.
  d.control_kind = 0;
  EXPECT_FALSE(wants_clearance(&d, g_ball.m.x, g_ball.m.z));
}

// Both planners answer 0 at once for a pad player and never send him into
// the run to the ball; in the kick states the air step machine does nothing,
// not even the escape direction.
TEST_P(AttackMode, PadPlayersAndKickStatesAreLeftAlone) {
  MatchPlayer& d = defender(9000.0f, 0.0f, kActStand);
  high_cross();
  kvtest::refresh_player_geometry();
  d.control_kind = 0;
  EXPECT_EQ(plan_ball_approach(&d), kPlanNothing);
  EXPECT_EQ(plan_aerial_meeting(&d), kPlanNothing);
  EXPECT_EQ(d.action_state, kActStand);

  choose_ball_attack_mode(&d);
  EXPECT_EQ(d.attack_mode_phase, kAttackModeStart);
  EXPECT_EQ(d.command_bits, 0u);

  d.control_kind = 1;
  for (std::uint8_t s : {kActGaugeKick, kActKickRun, kActKickRunOther, kActFirstTimePass, kActFirstTimeStrike,
                         kActFirstTimeKick}) {
    d.action_state = s;
    d.command_bits = 0;
    d.new_press_bits = 0;
    d.aerial_step = 0;
    control_active_player_aerial(&d);
    EXPECT_EQ(d.command_bits, 0u) << int{s};
    EXPECT_EQ(d.aerial_step, 0) << int{s};
  }
  // A computer player standing goes into the run to the ball (the meeting
  // plan) and the planner answers 0 this frame.
  d.action_state = kActStand;
  EXPECT_EQ(plan_aerial_meeting(&d), kPlanNothing);
  EXPECT_EQ(d.action_state, kActRunToBall);
}

// Out of possession, a ball that flies over his own goal line still 768 or
// more up is left alone by both planners: it is going out. The same scene
// with the ball dropping to his reach inside the pitch is planned: cleared
// from his box with an opponent close, contested in the meeting plan.
TEST_P(AttackMode, ABallFlyingHighOverHisOwnGoalLineIsLeftAlone) {
  struct Case {
    float vertical_speed;
    std::int32_t speed;
    bool over_the_line_high;
  };
  const Case cases[] = {{-1500.0f, 30000, true}, {4000.0f, 12000, false}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& d = defender(12400.0f, 0.0f, kActRunToBall);
    kvtest::place_scenario_player({.id = kCarrier, .x = 12200.0f, .z = 200.0f});
    kvtest::place_moving_ball(11200.0f, -1000.0f, 0.0f, 0, c.speed);
    g_ball.m.vertical_speed = c.vertical_speed;
    simulate_ball_frames(prediction_length());
    g_ball.state = kBallPassed;
    g_ball_play.ball_owner = 0;
    g_ball_play.out_of_possession[0] = 0;
    g_ball_play.out_of_possession[1] = 1;
    g_ball_play.landing_point_x = 12400;
    g_ball_play.landing_point_z = 0;
    g_loose_ball.frames_since_touch = 100.0f;
    kvtest::refresh_player_geometry();
    // Where the ball comes down to his reach, or crosses his goal line first.
    predict_ball_path(static_cast<float>(scale_by_ability(&d, -544)), 0);
    ASSERT_EQ(g_ball.sim.x >= 13465.0f && g_ball.sim.y <= -768.0f, c.over_the_line_high) << GetParam().name;
    // A fresh view of where he meets the ball, for each planner.
    const auto fresh_view = [&] {
      set_player_ball_view(&d, 12400.0f, -500.0f, 0.0f, 20);
      stamp_player_ball_view(&d);
    };
    fresh_view();
    const int approach = plan_ball_approach(&d);
    fresh_view();
    const int meeting = plan_aerial_meeting(&d);
    if (c.over_the_line_high) {
      EXPECT_EQ(approach, kPlanNothing) << GetParam().name;
      EXPECT_EQ(meeting, kPlanNothing) << GetParam().name;
    } else {
      EXPECT_EQ(approach, kPlanClear) << GetParam().name;
      EXPECT_NE(meeting, kPlanNothing) << GetParam().name;
    }
  }
}

// Step 0 picks the planner by where he stands: the meeting plan (7) high up
// the pitch he attacks, the approach plan (1) in his own part.
TEST_P(AttackMode, StepZeroPicksThePlannerByPlace) {
  struct Case {
    const char* name;
    float x;  // side 1 attacks -x
    std::uint8_t expected_step;
  };
  const Case cases[] = {
      {"deep in his own half", 9000.0f, 1},
      {"high up the pitch", -8000.0f, 7},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& d = defender(c.x, 0.0f, kActCover);
    high_cross();
    kvtest::refresh_player_geometry();
    control_active_player_aerial(&d);
    EXPECT_EQ(d.aerial_step, c.expected_step) << c.name << " " << GetParam().name;
  }
}

// Watching his chase 4,000 out in front of the goal he attacks, a forward
// goes on to follow the ball's drop point when his chance roll passes and
// the goal lies along his guide direction, the direction his side attacks
// in (as the kick-off sets it). Mirrored, a side-1 forward decides as a
// side-0 one does for the same draws.
TEST_P(AttackMode, WatchingTheChaseNearGoalFollowsTheDropForEitherSide) {
  int followed[2] = {0, 0};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    int reached[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      kvtest::reset_scenario(seed, GetParam().fps_kind);
      const float sign = side == 0 ? 1.0f : -1.0f;
      const auto attack = static_cast<std::uint16_t>(side == 0 ? 0 : 0x8000);
      const auto id = static_cast<std::uint8_t>(side == 0 ? kCarrier : kDefender);
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = id, .x = sign * 9465.0f, .z = 0.0f, .facing = attack, .action_state = kActRunToBall});
      p.control_kind = 1;
      p.attack_angle = attack;
      p.aerial_step = 2;
      kvtest::place_moving_ball(sign * 6000.0f, -900.0f, 0.0f, attack, 9000);
      g_ball_play.ball_owner = 0;
      g_ball_play.out_of_possession[p.team & 1] = 0;
      g_ball_play.out_of_possession[(p.team & 1) ^ 1] = 1;
      g_loose_ball.frames_since_touch = 10.0f;
      kvtest::refresh_player_geometry();
      control_active_player_aerial(&p);
      reached[side] = p.aerial_step == 12 ? 1 : 0;
      followed[side] += reached[side];
    }
    EXPECT_EQ(reached[0], reached[1]) << "seed " << seed << " " << GetParam().name;
  }
  EXPECT_GT(followed[0], 0) << GetParam().name;
  EXPECT_EQ(followed[0], followed[1]) << GetParam().name;
}

// Following the drop point, a forward walks to where he meets the ball: the
// point 16 sf along its path while it still rises, and once it falls the
// first point where it is lower than 256 (the two points lie well apart
// here, so a swapped rule shows).
TEST_P(AttackMode, FollowingTheDropAimsAheadWhileTheBallRisesAndAtItsFallAfter) {
  struct Case {
    const char* name;
    float height;
    float vertical_speed;  // negative rising
    bool rising;
  };
  const Case cases[] = {
      {"rising", -300.0f, -2500.0f, true},
      {"falling", -900.0f, 1200.0f, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = defender(-6000.0f, 2000.0f, kActRunToBall);  // side 1 attacks -x
    p.attack_angle = 0x8000;
    p.aerial_step = 12;
    kvtest::place_scenario_player({.id = kCarrier, .x = 5000.0f, .z = -3000.0f, .action_state = 0});
    kvtest::place_moving_ball(-4000.0f, c.height, 0.0f, 0x8000, 6000);
    g_ball.m.vertical_speed = c.vertical_speed;
    simulate_ball_frames(prediction_length());
    g_ball_play.ball_owner = 0;
    g_ball_play.out_of_possession[p.team & 1] = 0;
    g_ball_play.out_of_possession[(p.team & 1) ^ 1] = 1;
    g_loose_ball.frames_since_touch = 10.0f;
    kvtest::refresh_player_geometry();
    const BallPrediction& path = g_ball.prediction;
    int fall = 0;
    while (fall < prediction_length() && !(path.y[fall] > -256.0f)) ++fall;
    ASSERT_LT(fall, prediction_length()) << c.name;
    const int ahead = sf(16);
    ASSERT_GT(std::fabs(path.x[fall] - path.x[ahead]), 64.0f) << c.name << " " << GetParam().name;
    control_active_player_aerial(&p);
    const int want = c.rising ? ahead : fall;
    EXPECT_EQ(p.aerial_step, 12) << c.name << " " << GetParam().name;
    EXPECT_NEAR(p.target_x, path.x[want], 0.5f) << c.name << " " << GetParam().name;
    EXPECT_NEAR(p.target_z, path.z[want], 0.5f) << c.name << " " << GetParam().name;
  }
}

// The pass ahead is not looked for while his side has an open way to goal.
TEST_P(AttackMode, NoPassAheadWithAnOpenWay) {
  MatchPlayer& d = defender(0.0f, 0.0f, kActRunToBall);
  g_rule_event.open_lane[1] = 1;
  EXPECT_EQ(pick_pass_target_ahead(&d), 0);
}

// The travel speed of a motion that is no kind motion is 0.
TEST(MotionKindSpeed, PlainMotionsHaveNone) { EXPECT_EQ(motion_kind_speed(0), 0); }

INSTANTIATE_TEST_SUITE_P(Rates, AttackMode, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
