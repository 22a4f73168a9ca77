// The standing state (0), the running state (1) and their touch routines on
// small scenes: the player on the ball shields a challenger coming at his
// back and turns away from one in front, a pad direction sets him off with
// the ball, only the player whose touch is due pushes it (along an eighth
// of a turn), a wanted direction is kept inside the lines, and a received
// pass is carried on with every touch within reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/carry/running_with_ball.h"
#include "match/actions/carry/standing_state.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint8_t kHolder = 6, kChallenger = 17;
constexpr std::uint16_t kOnBallStep = 2, kShieldStep = 3, kTurnStep = 5;
constexpr std::uint32_t kPadUp = 0x10;

class OnBallStates : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(59, 0);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The holder stands over the ball at the centre spot facing +x; the
  // challenger stands `dist` away at angle `from` (seen from the holder),
  // running at him.
  MatchPlayer& holder_with_challenger(std::uint16_t from, float dist) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kHolder, .x = -60.0f, .z = 0.0f, .facing = 0, .motion = 25, .action_state = 0, .sub_state = kOnBallStep});
    const float ox = -60.0f + static_cast<float>(dir_step_x(from, static_cast<std::int32_t>(dist)));
    const float oz = static_cast<float>(dir_step_z(from, static_cast<std::int32_t>(dist)));
    const std::uint16_t at_him = angle_to_point(ox, oz, p.x, p.z);
    MatchPlayer& o = kvtest::place_scenario_player(
        {.id = kChallenger, .x = ox, .z = oz, .facing = at_him, .speed = 3000, .motion = 554, .action_state = 100});
    o.move_angle = at_him;
    o.vx = static_cast<float>(dir_step_x(at_him, 4)) / 4.0f;
    o.vz = static_cast<float>(dir_step_z(at_him, 4)) / 4.0f;
    place_ball_at_rest(0.0f, 0.0f);
    g_ball_play.ball_owner = kHolder;
    // The computer's active player: he has a control level.
    p.control_kind = kControlComputerTeam;
    g_active_player_pair[0] = {.active = kHolder, .second = 7};
    g_active_player_pair[1] = {.active = kChallenger, .second = 18};
    g_loose_ball.frames_since_touch = 100.0f;
    kvtest::refresh_player_geometry();
    return p;
  }
};

// A challenger at his back is shielded with the back turned (sub-state 3);
// one in front is turned away from (sub-state 5), with the challenger kept.
TEST_F(OnBallStates, ShieldsFromBehindAndTurnsFromInFront) {
  struct Case {
    const char* what;
    std::uint16_t from;  // where the challenger comes from
    std::uint16_t step;
    std::uint16_t motion;
  };
  const Case cases[] = {
      {"challenger behind", 0x8000, kShieldStep, 111},
      {"challenger in front, off to one side", 0x3000, kTurnStep, 819},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = holder_with_challenger(c.from, 200.0f);
    g_team_positions.pressing_pair[1][0] = kChallenger;
    player_state_0_update(&p);
    EXPECT_EQ(p.action_state, 0) << c.what;
    EXPECT_EQ(p.sub_state, c.step) << c.what;
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion) << c.what;
    EXPECT_EQ(p.aim_angle_b, kChallenger) << c.what;
  }
}

// No challenger near: he keeps standing over the ball.
TEST_F(OnBallStates, KeepsStandingWithTheChallengerFar) {
  MatchPlayer& p = holder_with_challenger(0x8000, 2000.0f);
  for (int i = 0; i < 5; ++i) player_state_0_update(&p);
  EXPECT_EQ(p.action_state, 0);
  EXPECT_EQ(p.sub_state, kOnBallStep);
}

// While shielding, the facing turns at most 0x200 a frame toward the turn
// target and stops 0x1000 short of it; a pad direction then sets him off
// with the ball (state 1, sub-state 72, motion 106).
TEST_F(OnBallStates, ShieldingStopsShortOfTheTargetAndThePadStartsTheRun) {
  MatchPlayer& p = holder_with_challenger(0x8000, 200.0f);
  g_team_positions.pressing_pair[1][0] = kChallenger;
  player_state_0_update(&p);
  ASSERT_EQ(p.sub_state, kShieldStep);
  const MatchPlayer& o = player_by_id(kChallenger);
  p.facing = 0x3000;
  for (int i = 0; i < 40 && p.action_state == 0 && p.sub_state == kShieldStep; ++i) {
    const std::uint16_t before = p.facing;
    p.wait_timer = 10;
    player_state_0_update(&p);
    const std::uint16_t target = angle_to_point(o.x + o.vx, o.z + o.vz, g_ball.m.x, g_ball.m.z);
    EXPECT_LE(angle_distance(before, p.facing), 0x200u);
    EXPECT_GE(angle_distance(p.facing, target), 0x1000u - 1) << "frame " << i;
  }
  EXPECT_EQ(angle_distance(p.facing, 0), 0x1000u);
  p.wait_timer = 0;
  p.return_state = kNoActionState;
  g_match_pads.current_direction = kPadUp;
  p.command_bits = kPadUp;
  // Far from the challenger now: the shielding ends on the pad.
  player_by_id(kChallenger).x = 4000.0f;
  kvtest::refresh_player_geometry();
  player_state_0_update(&p);
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 72);
  EXPECT_EQ(motion_player_of(p)->motion_id, 106);
}

// A standing player without the ball and without a control level leaves at
// once: a field player for the walk of state 7 (sub-state 12).
TEST_F(OnBallStates, StandingWithoutControlLeavesAtOnce) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .x = -3000.0f, .z = 1000.0f, .action_state = 0});
  p.control_kind = 2;
  place_ball_at_rest(2000.0f, 0.0f);
  g_ball.state = 1;
  kvtest::refresh_player_geometry();
  player_state_0_update(&p);
  EXPECT_EQ(p.action_state, 7);
  EXPECT_EQ(p.sub_state, 12);
}

// A slow ball left lying a step from the standing player who touched it
// last, with nobody on it: his side's active player goes for it rather than
// stand beside it for good, whether the ball is still booked to him as its
// controller or as the player on it.
TEST_F(OnBallStates, ActivePlayerGoesForTheBallHeLeftLying) {
  struct Case {
    const char* booked;
    std::uint8_t owner, controller;
  };
  for (const Case c : {Case{"controller", 0, 7}, Case{"player on the ball", 7, 7}, Case{"nobody", 0, 0}}) {
    kvtest::reset_scenario(59, 0);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 7, .x = -76.0f, .z = 0.0f, .facing = 0, .motion = 0, .action_state = 0, .sub_state = 1});
    p.control_kind = kControlComputerTeam;
    kvtest::place_scenario_player({.id = 15, .x = 3000.0f, .z = 800.0f, .facing = 0x8000, .action_state = 100});
    place_ball_at_rest(0.0f, 0.0f);
    g_ball.state = 5;
    g_ball_play.touch_ids[0] = 7;
    g_ball_play.ball_owner = c.owner;
    g_ball_play.ball_controller = c.controller;
    g_active_player_pair[0] = {.active = 7, .second = 3};
    g_active_player_pair[1] = {.active = 15, .second = 16};
    g_loose_ball.frames_since_touch = 100.0f;
    kvtest::refresh_player_geometry();
    for (int f = 0; f < 4 && p.action_state == 0; ++f) player_state_0_update(&p);
    EXPECT_NE(p.action_state, 0) << "ball booked to " << c.booked;
  }
}

// His side's active player sets off after an opponent's pass for his own
// meeting point with it. His view of an earlier flight, cleared and beyond
// the touch line, still lies in the target cursor: that is not where he
// runs, at either rate.
TEST_F(OnBallStates, ActivePlayerChasesThisFlightNotAnOldView) {
  for (const kvtest::RateCase rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    kvtest::reset_scenario(59, rate.fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 11, .x = 2300.0f, .z = -300.0f, .facing = 0, .motion = 0, .action_state = 1, .sub_state = 0});
    p.control_kind = kControlComputerTeam;
    kvtest::place_scenario_player({.id = 20, .x = 5600.0f, .z = -5000.0f, .facing = 0x4000, .action_state = 100});
    kvtest::place_scenario_player({.id = 15, .x = 3500.0f, .z = 6000.0f, .facing = 0xc000, .action_state = 100});
    kvtest::place_moving_ball(5450.0f, kBallRestHeight, -3200.0f, 0x4000, 6000);
    predict_ball_path(0.0f, 0);
    g_ball.state = 2;
    g_ball_play.touch_ids[0] = 20;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_active_player_pair[0] = {.active = 11, .second = 9};
    g_active_player_pair[1] = {.active = 15, .second = 20};
    g_loose_ball.frames_since_touch = 30.0f;
    g_ball.sim.x = 2543.0f;
    g_ball.sim.y = -55.0f;
    g_ball.sim.z = -9094.0f;
    g_ball.target_frame = 186;
    refresh_player_ball_view(&p);
    clear_player_ball_view(&p);
    kvtest::refresh_player_geometry();
    player_state_1_update(&p);
    ASSERT_EQ(p.action_state, 27);
    float nearest = 1e9f;
    for (int i = 0; i < prediction_length(); ++i)
      nearest = std::min(nearest, std::hypot(g_ball.prediction.x[i] - p.target_x, g_ball.prediction.z[i] - p.target_z));
    EXPECT_LT(nearest, 1.0f) << "target (" << p.target_x << ", " << p.target_z << ") is off the ball's path";
  }
}

// Only the player whose touch is due pushes the ball on the run, and the
// push goes along the facing snapped to an eighth of a turn.
TEST_F(OnBallStates, OnlyTheDesignatedPlayerPushesAlongAnEighth) {
  for (const bool designated : {true, false}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHolder, .x = -70.0f, .z = 0.0f, .facing = 0x0700,
                                                    .speed = 3000, .motion = 554, .action_state = 1,
                                                    .sub_state = 16});
    p.move_angle = p.facing;
    place_ball_at_rest(0.0f, 0.0f);
    g_ball_play.ball_owner = kHolder;
    g_ball_play.ball_controller = designated ? kHolder : 0;
    kvtest::refresh_player_geometry();
    player_state_1_update(&p);
    if (designated) {
      EXPECT_GT(g_ball.m.speed, 0);
      EXPECT_EQ(g_ball.m.direction % 0x2000, 0) << g_ball.m.direction;
      EXPECT_EQ(g_ball_play.ball_owner, kHolder);
    } else {
      EXPECT_EQ(g_ball.m.speed, 0);
    }
  }
}

// Near the lines a wanted direction is kept inside the pitch: straight back
// in within 64, along the line on its own side beyond, and a direction
// straight out turns back in and drops the pad.
TEST_F(OnBallStates, SteeringAwayFromTheLines) {
  struct Case {
    const char* what;
    float x, z;
    int off;        // the direction given, off straight-in e
    int expected;   // the result, off e (kSame: unchanged)
    bool pad_cleared;
  };
  constexpr int kSame = 0x7fffffff;
  const Case cases[] = {
      {"inside the lines", 0.0f, 8840.0f, 0x6000, kSame, false},
      {"60 degrees off the touch line inward", 100.0f, 8841.0f, 0x1555, 0, false},
      {"exactly 64 off", 100.0f, 8841.0f, 0x4000, 0, false},
      {"outward to the left", 100.0f, 8841.0f, 0x9000, 0xC000, false},
      {"outward to the right", 100.0f, -8841.0f, 0x7000, 0x4000, false},
      {"straight out", 100.0f, 8900.0f, 0x8000, 0, true},
      {"over the goal line", 13577.0f, 0.0f, 0x9000, 0xC000, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHolder, .x = c.x, .z = c.z, .action_state = 1});
    const std::uint16_t e = std::fabs(c.x) >= 13577.0f ? angle_to_point(c.x, c.z, 0.0f, c.z)
                                                       : angle_to_point(c.x, c.z, c.x, 0.0f);
    const std::uint16_t a = static_cast<std::uint16_t>(e + c.off);
    g_match_pads.current_direction = kPadUp;
    const std::uint16_t r = steer_away_from_line(a, &p);
    const std::uint16_t want = c.expected == kSame ? a : static_cast<std::uint16_t>(e + c.expected);
    EXPECT_EQ(r, want) << c.what;
    EXPECT_EQ(g_match_pads.current_direction == 0, c.pad_cleared) << c.what;
  }
}

// For the player on the ball the touch power takes only the rising ball's
// share; another player against a ball slower than the power gets nothing
// more.
TEST_F(OnBallStates, TouchSpeedAddsNoCatchUpForTheOwnerOrASlowBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kHolder, .x = 0.0f, .z = 0.0f, .action_state = 2});
  place_ball_at_rest(0.0f, 0.0f);
  g_ball.m.speed = 9000;
  g_ball_play.ball_owner = kHolder;
  EXPECT_EQ(touch_speed_and_lift(2000, &p, 7), 7);
  EXPECT_EQ(g_touch_kick_speed.value, 2000);
  g_ball_play.ball_owner = 0;
  g_ball.m.speed = 1000;
  EXPECT_EQ(touch_speed_and_lift(2000, &p, 7), 7);
  EXPECT_EQ(g_touch_kick_speed.value, 2000);
}

// The received ground pass of the receive-and-tackle scene without the
// defender: once the receiver has the ball he carries it on, every touch
// within his reach, and it never runs off away from him.
class CarryAfterReceiving : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4545, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(CarryAfterReceiving, TheReceiverCarriesTheBallOn) {
  constexpr std::uint8_t kReceiver = 7;
  MatchPlayer& r = kvtest::place_pass_to_receiver();
  const int frames = 6 * g_sim_rate.sim_fps;
  int received = -1, held = 0;
  float farthest = 0.0f;
  for (int f = 0; f < frames; ++f) {
    kvtest::run_scenario_frames(1);
    if (received < 0 && g_ball_play.ball_owner == kReceiver) {
      received = f;
      // From here a pad without input drives him: the computer would play
      // the ball on within the second this measures.
      ControllerSlot& row = g_controller_slots.rows[0];
      row.controller_index = 0;
      row.team_index = r.team;
      row.driven_player_id = kReceiver;
    }
    if (received < 0 || g_ball_play.ball_owner != kReceiver) continue;
    ++held;
    const float dx = g_ball.m.x - r.x, dz = g_ball.m.z - r.z;
    farthest = std::max(farthest, std::sqrt(dx * dx + dz * dz));
  }
  ASSERT_GE(received, 0) << "the pass was never controlled";
  EXPECT_GT(held, g_sim_rate.sim_fps) << "he lost the ball within a second";
  EXPECT_LT(farthest, 640.0f);
}

// The receiver of that pass, facing it with the goal behind him, meets it
// with the turning first touch of the player on the ball (state 2) and takes
// it, without falling back on the chase and the ball-meeting states after a
// touch that missed; within a second he runs on with it.
TEST_P(CarryAfterReceiving, TheFirstTouchTakesThePassAndHeRunsOnWithinASecond) {
  constexpr std::uint8_t kReceiver = 7;
  MatchPlayer& r = kvtest::place_pass_to_receiver();
  const std::uint8_t receiving = r.action_state;
  std::set<int> before;
  int received = -1, running = -1;
  for (int f = 0; f < 4 * g_sim_rate.sim_fps && running < 0; ++f) {
    kvtest::run_scenario_frames(1);
    const bool his = g_ball_play.ball_owner == kReceiver;
    if (received < 0 && !his) before.insert(r.action_state);
    if (received < 0 && his) {
      received = f;
      EXPECT_EQ(r.action_state, kActTouch) << "controlled in state " << int{r.action_state};
    }
    if (received >= 0 && his && (r.action_state == kActRunWithBall || r.action_state == kActRunAtSpeed)) running = f;
  }
  ASSERT_GE(received, 0) << "the pass was never controlled";
  EXPECT_EQ(before, (std::set<int>{receiving, kActTouch})) << "he went for the ball again after his first touch";
  ASSERT_GE(running, 0) << "he never ran on with the ball";
  EXPECT_LE(running - received, g_sim_rate.sim_fps);
}

// The player on the ball left standing with it at rest a step from him, off
// to his side or behind him, and nobody within 3000: going for it in state
// 1 he comes to a stand, turns to it and plays it on within 3 s, at either
// rate. (Beside a ball at his side he once stopped and restarted a turn
// from the stand every frame and never reached it.)
TEST(RunWithBall, APlayerOnTheBallReachesItLyingAtRestAStepAway) {
  constexpr std::uint8_t kCarrier = 6;
  for (const kvtest::RateCase rate : kvtest::kRates) {
    for (const std::uint16_t at : {std::uint16_t{0x4000}, std::uint16_t{0xc000}, std::uint16_t{0x8000}}) {
      SCOPED_TRACE(testing::Message() << rate.name << ", ball at 0x" << std::hex << at);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      kvtest::reset_scenario(59, rate.fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kCarrier, .facing = 0, .motion = 0, .action_state = kActRunWithBall, .sub_state = 1});
      p.control_kind = kControlComputerTeam;
      kvtest::place_scenario_player({.id = 17, .x = 3000.0f, .z = 800.0f, .facing = 0x8000, .action_state = 100});
      const float bx = static_cast<float>(dir_step_x(at, 128)), bz = static_cast<float>(dir_step_z(at, 128));
      place_ball_at_rest(bx, bz);
      g_ball.state = 5;
      g_ball_play.touch_ids[0] = kCarrier;
      g_ball_play.ball_owner = kCarrier;
      g_ball_play.ball_controller = kCarrier;
      g_active_player_pair[0] = {.active = kCarrier, .second = 3};
      g_active_player_pair[1] = {.active = 17, .second = 16};
      g_loose_ball.frames_since_touch = 30.0f;
      kvtest::refresh_player_geometry();
      int played = -1;
      for (int f = 0; f < 3 * g_sim_rate.sim_fps && played < 0; ++f) {
        kvtest::run_scenario_frames(1);
        if (std::hypot(g_ball.m.x - bx, g_ball.m.z - bz) > 32.0f) played = f;
      }
      EXPECT_GE(played, 0) << "he stood " << std::hypot(g_ball.m.x - p.x, g_ball.m.z - p.z)
                           << " from the ball in state " << int{p.action_state} << "/" << p.sub_state;
      // He played it himself: on with him, or (lying behind him) passed back
      // along the ground, when it runs loose from his foot.
      EXPECT_EQ(g_ball_play.touch_ids[0], kCarrier);
      EXPECT_TRUE(g_ball_play.ball_owner == kCarrier || p.action_state == kActKickRun)
          << "state " << int{p.action_state};
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CarryAfterReceiving, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
