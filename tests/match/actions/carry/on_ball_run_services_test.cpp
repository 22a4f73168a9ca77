// A runner at the ball does not outrun it: the two speed caps by distance
// to the ball's point. When he has room to turn under a ball in the air, and
// when the ball runs away from him along his way to it. Whose ball the
// runner may treat as his; when his run cannot take a turn; what a runner
// who lost the ball does next; the run-on after a stop with nobody ahead.
#include <gtest/gtest.h>

#include "match/actions/carry/carry_fields.h"
#include "match/core/action_steps.h"
#include "match/motion/motion_player.h"

#include "match/actions/carry/on_ball_run_services.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/actions/shared/player_services.h"
#include "match/core/match_frame.h"
#include "match/motion/match_pad_records.h"
#include "match/harness/rate_cases.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/shared/all_players.h"

namespace {

TEST(OnBallRunServices, SpeedIsHeldToTheBallsNearItsPoint) {
  struct Case {
    std::uint32_t dist_sq;
    std::int32_t near_cap, to_cap;
  };
  constexpr std::int32_t kRun = 6000, kBall = 2500;
  const Case cases[] = {
      {0, kBall, kBall},
      {136u * 136u - 1, kBall, kBall},
      {136u * 136u, kRun, kBall},
      {0xc400, kRun, kBall},
      {0xc401, kRun, kRun},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7});
    g_ball.m.speed = kBall;
    p.ball_dist_sq = c.dist_sq;
    EXPECT_EQ(cap_near_ball_speed(&p, kRun), c.near_cap) << c.dist_sq;
    EXPECT_EQ(cap_to_ball_speed(&p, kRun), c.to_cap) << c.dist_sq;
    // A slower run is never raised.
    EXPECT_EQ(cap_to_ball_speed(&p, 1000), 1000) << c.dist_sq;
  }
}

// A runner at (0, 0) facing 0, the opposing active player (15) at the given
// squared distance, the ball's whole path at (bx, height, 0) with the given
// direction and vertical speed.
struct BallScene {
  std::uint32_t opponent_sq = 600u * 600u;
  float height = 0.0f, vertical = 0.0f;
  std::uint16_t ball_direction = 0, ball_angle = 0;
  std::uint16_t pad = 0;  // pad direction angle; 0xffff none
  bool pad_given = true;
};

MatchPlayer& set_ball_scene(int fps_kind, const BallScene& b) {
  kvtest::reset_scenario(12345, fps_kind);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7});
  g_active_player_pair[1].active = 15;
  p.dist_sq[player_slot(15)] = b.opponent_sq;
  p.ball_angle = b.ball_angle;
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = 1000.0f;
    g_ball.prediction.y[i] = b.height;
    g_ball.prediction.z[i] = 0.0f;
  }
  g_ball.m.vertical_speed = b.vertical;
  g_ball.m.direction = b.ball_direction;
  g_match_pads.current_direction = b.pad_given ? angle_to_pad_bits(b.pad) : 0;
  return p;
}

class BallAboveRunner : public ::testing::TestWithParam<int> {};

TEST_P(BallAboveRunner, RoomToTurnNeedsSpaceABallInTheAirAndThePadOffHisFacing) {
  struct Case {
    const char* name;
    BallScene scene;
    bool room;
  };
  const Case cases[] = {
      {"dropping fast, pad square off", {.vertical = 3100.0f, .pad = 0x4000}, true},
      {"already above his raised reach", {.height = -1000.0f, .pad = 0x4000}, true},
      {"opponent at 512", {.opponent_sq = 512u * 512u, .vertical = 3100.0f, .pad = 0x4000}, false},
      {"dropping at 3008", {.vertical = 3008.0f, .pad = 0x4000}, false},
      {"low and going up", {.vertical = -3100.0f, .pad = 0x4000}, false},
      {"pad near his facing", {.vertical = 3100.0f, .pad = 0x2000}, false},
      {"no pad", {.vertical = 3100.0f, .pad_given = false}, false},
  };
  for (const Case& c : cases) {
    const MatchPlayer& p = set_ball_scene(GetParam(), c.scene);
    EXPECT_EQ(room_to_turn(&p), c.room) << c.name;
  }
  g_match_pads.current_direction = 0;
}

TEST_P(BallAboveRunner, BallRunsAwayAlongHisWayWhenHighOrDroppingAndHeIsFree) {
  const std::uint16_t to_path = angle_to_point(0.0f, 0.0f, 1000.0f, 0.0f);
  struct Case {
    const char* name;
    BallScene scene;
    bool away;
  };
  const Case cases[] = {
      {"high, along his angle to it", {.height = -400.0f, .ball_direction = 0x1000, .ball_angle = 0x1000}, true},
      {"opponent at 512 still free", {.opponent_sq = 512u * 512u, .height = -400.0f}, true},
      {"opponent nearer than 512", {.opponent_sq = 511u * 511u, .height = -400.0f}, false},
      {"off his way", {.height = -400.0f, .ball_direction = 0x3000}, false},
      {"along his way to its later point",
       {.height = -400.0f, .ball_direction = to_path, .ball_angle = static_cast<std::uint16_t>(to_path + 0x6000)},
       true},
      {"low, dropping at 2256", {.vertical = 2256.0f}, false},
      {"low, dropping faster", {.vertical = 2300.0f}, true},
  };
  for (const Case& c : cases) {
    const MatchPlayer& p = set_ball_scene(GetParam(), c.scene);
    EXPECT_EQ(ball_running_away(&p), c.away) << c.name;
  }
  g_match_pads.current_direction = 0;
}

INSTANTIATE_TEST_SUITE_P(BothRates, BallAboveRunner, ::testing::Values(0, 1));

// The runner (7) at (0, 0), 400 from the ball; another player (the holder
// or the opposing active player, 15) placed by the case.
TEST(OnBallRunServices, RunnerTreatsTheBallAsHisOnlyWhenNobodyHasTheBetterClaim) {
  struct Case {
    const char* name;
    std::uint8_t owner;
    std::uint32_t other_ball_sq;
    std::uint16_t other_facing, other_ball_angle;
    float landing_x;  // the other player stands at (2000, 0)
    bool his;
  };
  constexpr std::uint32_t kRunnerSq = 400u * 400u;
  const Case cases[] = {
      {"he is on it", 7, 0, 0, 0, 0.0f, true},
      {"holder faces away, farther", 15, kRunnerSq + 1, 0, 0x8000, 0.0f, true},
      {"holder faces away, nearer", 15, kRunnerSq - 1, 0, 0x8000, 0.0f, false},
      {"holder faces it, farther", 15, kRunnerSq + 1, 0, 0x1000, 0.0f, false},
      {"loose, he is nearer its landing point", 0, 0, 0, 0, 900.0f, true},
      {"loose, the opponent is nearer its landing point", 0, 0, 0, 0, 1100.0f, false},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7});
    MatchPlayer& o = kvtest::place_scenario_player({.id = 15, .x = 2000.0f, .facing = c.other_facing});
    g_active_player_pair[1].active = 15;
    p.ball_dist_sq = kRunnerSq;
    o.ball_dist_sq = c.other_ball_sq;
    o.ball_angle = c.other_ball_angle;
    g_ball_play.ball_owner = c.owner;
    g_ball_play.landing_point_x = static_cast<std::int32_t>(c.landing_x);
    g_ball_play.landing_point_z = 0;
    EXPECT_EQ(ball_claim_check(&p, 0), c.his) << c.name;
  }
}

// A runner moving along 0 in a run motion with most of it played.
TEST(OnBallRunServices, SharpTurnOnlyForADirectionWellOffHisRunThatTheRunCannotTake) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .speed = 5000, .motion = 554});
  p.move_angle = 0;
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  mp->frame = static_cast<float>(motion_length(554)) - 2.0f;
  EXPECT_FALSE(needs_sharp_turn(&p, 5120, 5120)) << "within 5120 of his run";
  EXPECT_TRUE(needs_sharp_turn(&p, 0x2000, 0x2000)) << "an eighth of a turn at the end of the motion";
  // The same turn with the whole motion still to play is taken in the run.
  mp->frame = 0.0f;
  EXPECT_FALSE(needs_sharp_turn(&p, 0x2000, 0x2000));
  kvtest::reset_motion_world();
}

TEST(OnBallRunServices, RunnerWhoLostTheBallGoesForItAgain) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = 7, .speed = 3000, .motion = 0, .action_state = 1, .sub_state = sub_code(RunWithBallStep::kRunning)});
  dribble_followup_step(&p, 1, 0x2000, 0);
  EXPECT_EQ(p.sub_state, sub_code(RunWithBallStep::kGoForBall));
  ASSERT_NE(motion_player_of(p), nullptr);
  EXPECT_EQ(motion_player_of(p)->motion_id, 554);
  EXPECT_EQ(motion_player_of(p)->mirror, 1);
  EXPECT_EQ(p.facing, 0x2000);
  // Already in a run motion he keeps it and his facing.
  p.sub_state = sub_code(RunWithBallStep::kRunning);
  dribble_followup_step(&p, 0, 0x6000, 0);
  EXPECT_EQ(p.sub_state, sub_code(RunWithBallStep::kGoForBall));
  EXPECT_EQ(p.facing, 0x2000);
}

TEST(OnBallRunServices, RunOnAfterAStopOnlyWithNobodyAhead) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .speed = 3000});
  p.run_speed = 0;
  EXPECT_EQ(set_run_state_if_clear(&p, 6), 0);
  EXPECT_EQ(p.run_speed, 3000);
  EXPECT_EQ(carry_fields::run_on_counter(&p), g_scaled_frames.entry[16]);
  kvtest::place_scenario_player({.id = 16, .x = 600.0f});
  p.run_speed = 0;
  carry_fields::run_on_counter(&p) = 0;
  EXPECT_EQ(set_run_state_if_clear(&p, 6), 1);
  EXPECT_EQ(p.run_speed, 0);
  EXPECT_EQ(carry_fields::run_on_counter(&p), 0);
}

// The stop's step halts him; his motion gives way to the stand on the spot
// only when it may be broken off (motion 188 from its frame 15), otherwise
// it plays on and the step reports 1.
TEST(OnBallRunServices, CarryStepHaltsAndStandsOnlyFromAMotionThatMayBeBrokenOff) {
  for (const float frame : {10.0f, 20.0f}) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .speed = 2000, .motion = 188});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->frame = frame;
    const bool breaks_off = frame >= 15.0f;
    EXPECT_EQ(carry_ball_step(&p, 0), breaks_off ? 0 : 1) << frame;
    EXPECT_EQ(p.speed, 0) << frame;
    EXPECT_EQ(motion_player_of(p)->motion_id, breaks_off ? 0 : 188) << frame;
  }
}

// The runner (7) 150 from the opposing active player (15): every 4 scaled
// frames the margin of the runner's dribbling over the opponent's ability
// (1, 0) comes off the opponent's second skill percentage, the margin
// against him off his speed, 16 a point; beyond 208 nothing changes.
TEST(OnBallRunServices, PressureTakesTheDuelMarginOffTheLoser) {
  struct Case {
    const char* name;
    std::uint32_t dribbling, opponent;
    std::uint32_t dist_sq;
    std::int32_t speed;
    std::uint8_t pct;
  };
  // Rescaled at 50: 99 -> 98, 50 and below -> 0.
  const Case cases[] = {
      {"runner the better", 99, 1, 150u * 150u, 4000, 0},
      {"runner a little the better", 60, 1, 150u * 150u, 4000, 40 - 20},
      {"opponent the better", 1, 99, 150u * 150u, 4000 - 98 * 16, 40},
      {"level", 50, 50, 150u * 150u, 4000, 40},
      {"beyond 208", 1, 99, 209u * 209u, 4000, 40},
  };
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      kvtest::reset_scenario(12345, fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .speed = 4000, .motion = 554});
      MatchPlayer& o = kvtest::place_scenario_player({.id = 15, .x = 150.0f});
      g_active_player_pair[1].active = 15;
      kvtest::set_squad_ability(p.team, p.squad_slot, 2, 21, c.dribbling);
      kvtest::set_squad_ability(o.team, o.squad_slot, 1, 0, c.opponent);
      p.dist_sq[player_slot(15)] = c.dist_sq;
      carry_fields::second_skill_pct(&o) = 40;
      g_match_frame.frame_counter = 0;
      challenge_pressure_step(&p);
      EXPECT_EQ(p.speed, c.speed) << c.name << fps_kind;
      EXPECT_EQ(carry_fields::second_skill_pct(&o), c.pct) << c.name << fps_kind;
      // Off the 4-frame beat nothing changes.
      const std::int32_t speed = p.speed;
      g_match_frame.frame_counter = 1;
      challenge_pressure_step(&p);
      EXPECT_EQ(p.speed, speed) << c.name << fps_kind;
    }
  }
}


// A player standing on the ball (state 0, sub-state 2) with the ball
// bouncing up off the ground in front of him, rising faster than 2256:
// within the frame he meets it with a ball-meeting motion of state 14; he
// does not leave it to walk away.
class ArrivingBall : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(ArrivingBall, AStandingPlayerMeetsABallRisingOffTheGroundAtHisFeet) {
  struct Case {
    float x;
    float vertical;
    std::int32_t speed;
  };
  const Case cases[] = {{60.0f, -2600.0f, 300}, {60.0f, -4000.0f, 1500}, {150.0f, -2600.0f, 1500}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 7, .motion = 25, .action_state = kActStand, .sub_state = sub_code(StandStep::kOnBall)});
    kvtest::place_moving_ball(c.x, -60.0f, 0.0f, 0x8000, c.speed);
    g_ball.m.vertical_speed = c.vertical;
    simulate_ball_frames(prediction_length());
    g_ball_play.ball_owner = 7;
    kvtest::refresh_player_geometry();
    kvtest::run_scenario_frames(1);
    EXPECT_EQ(p.action_state, kActMeetBall) << c.x << " " << c.vertical;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ArrivingBall, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

// A running turn gives way to the run once he faces the way he wants to go
// (within 16) with a run still wanted, or once it has played out; not while
// he is still turning, nor for a stop.
TEST(OnBallRunServices, ARunningTurnHandsBackToTheRunOnceHeFacesHisWay) {
  struct Case {
    const char* name;
    std::uint16_t facing, wanted;
    std::int32_t speed;
    float frame;
    bool resumes;
  };
  constexpr float kMidTurn = 12.0f;
  const Case cases[] = {
      {"facing his way", 0x1000, 0x1000, 5000, kMidTurn, true},
      {"16 off", 0x1000, 0x1000 + 16 * 256, 5000, kMidTurn, true},
      {"17 off, still turning", 0x1000, 0x1000 + 17 * 256, 5000, kMidTurn, false},
      {"a stop wanted", 0x1000, 0x1000, 0, kMidTurn, false},
      {"played out, still off", 0x1000, 0x9000, 5000, -1.0f, true},
  };
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .facing = c.facing, .speed = 5000, .motion = 194});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    if (c.frame >= 0.0f) {
      mp->frame = c.frame;
      mp->played = 6;
    } else {
      mp->played = kMotionPlayedToEnd;
    }
    EXPECT_EQ(turn_can_resume_run(&p, c.wanted, c.speed), c.resumes) << c.name;
  }
  kvtest::reset_motion_world();
}

// At a throw-in the pad player who has reached his place turns on the spot
// to the ball and, facing it, takes up the ready stance (302); one still in
// a motion he may not break off is left in it.
TEST(OnBallRunServices, HeTurnsToTheBallFirstAndThenTakesTheStance) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .facing = 0, .motion = 0});
  g_ball_play.ball_owner = 3;  // the thrower holds the ball
  motion_player_of(p)->played = 6;
  motion_player_of(p)->frame = 12.0f;
  EXPECT_FALSE(turn_then_play_motion(&p, 0x8000, 302)) << "half a turn away";
  EXPECT_EQ(motion_player_of(p)->motion_id, 898) << "the half turn on the spot";
  MatchPlayer& facing = kvtest::place_scenario_player({.id = 9, .facing = 0x7000, .motion = 0});
  motion_player_of(facing)->played = 6;
  motion_player_of(facing)->frame = 12.0f;
  EXPECT_TRUE(turn_then_play_motion(&facing, 0x8000, 302));
  EXPECT_EQ(motion_player_of(facing)->motion_id, 302);
  // In the middle of a shot he stays in it.
  MatchPlayer& q = kvtest::place_scenario_player({.id = 8, .facing = 0x8000, .motion = 201});
  motion_player_of(q)->played = 6;
  motion_player_of(q)->frame = 12.0f;
  EXPECT_FALSE(turn_then_play_motion(&q, 0x8000, 302));
  EXPECT_EQ(motion_player_of(q)->motion_id, 201);
  kvtest::reset_motion_world();
}

}  // namespace
