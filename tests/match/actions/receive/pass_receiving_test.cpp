// Receiving a pass (action state 11) and the receiver's movement choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "match/actions/kick/after_kick.h"
#include "match/actions/kick/kick_release.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/pass_receiving.h"
#include "match/actions/receive/receive_fields.h"
#include "match/actions/shared/shared_fields.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kReceiver = 7;
constexpr std::uint8_t kPresser = 15;
constexpr std::uint8_t kPasser = 3;
constexpr std::uint16_t kPassInFlight = 1;

class ReceiverFixture : public ::testing::Test {
 protected:
  // The figures move by the motions of the demo data's base banks.
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// A pass along +x from (-1800, 0) to a receiver standing at (1500, 0).
MatchPlayer& pass_to_receiver(std::int32_t speed) {
  MatchPlayer& b = kvtest::place_scenario_player(
      {.id = kReceiver, .x = 1500.0f, .z = 0.0f, .facing = 0x8000, .action_state = 11, .sub_state = 0});
  kvtest::place_moving_ball(-1800.0f, -28.0f, 0.0f, 0, speed);
  g_pass_aim_point = PassAimPoint{1500, 0};
  g_ball.arrival_frames = 60;
  g_loose_ball.frames_since_touch = 1.0f;
  // A team-mate's pass in flight: the ball is his to take and not contested.
  g_ball_play.touch_ids[0] = kPasser;
  g_ball.state = kPassInFlight;
  return b;
}

TEST_F(ReceiverFixture, ReceiverHoldsTheStateWhileThePassTravelsAndThenPlaysIt) {
  MatchPlayer& b = pass_to_receiver(9000);
  std::set<int> states_in_flight;
  bool played = false;
  for (int frame = 0; frame < 240 && !played; ++frame) {
    kvtest::run_scenario_frames(1);
    played = g_ball_play.ball_owner == kReceiver || g_ball_play.ball_controller == kReceiver ||
             b.action_state == 1 || b.action_state == 3 || b.action_state == 14;
    if (!played) states_in_flight.insert(b.action_state);
  }
  // Through the re-aims of the flight he stays the receiver until he plays
  // the ball (his meeting motion starts some frames before it arrives).
  EXPECT_EQ(states_in_flight, std::set<int>{11});
  // The aim point was moved onto the ball's line (it runs along z = 0).
  EXPECT_LE(std::abs(g_pass_aim_point.aim_point_z), 64);
  EXPECT_TRUE(played) << "state " << int(b.action_state) << " sub " << b.sub_state;
}

// The aim point of a long curling pass lies on the path the ball takes: the
// simulated copy keeps the ball's side spin (both rates, both spin sides).
class CurlingPassAim : public ReceiverFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CurlingPassAim, AimPointLiesOnTheCurlingBallsPath) {
  set_sim_rate(GetParam());
  for (const std::uint8_t side : {0, 1}) {
    // A pass struck with a little loft: the curl bends it while it flies
    // and at its bounces.
    kvtest::place_moving_ball(-4000.0f, -28.0f, 0.0f, 0, 14000);
    g_ball.m.flight_state = kBallInFlight;
    g_ball.m.vertical_speed = -188.0f * 16.0f;
    g_ball.m.curl = 120;  // a pass kick's side spin
    g_ball.m.curl_side = side;
    simulate_ball_frames(prediction_length());
    // A receiver 4500 away, beside the straight line.
    simulate_ball_to_point(g_ball.m.direction, 0x8000, g_ball.m.speed, 500.0f, 300.0f, g_ball.m.vertical_speed,
                           kReceiver, 0);
    const float ax = g_ball.sim.x, az = g_ball.sim.z;
    float nearest = 1e9f;
    for (int i = 0; i < prediction_length(); ++i)
      nearest = std::min(nearest, std::hypot(g_ball.prediction.x[i] - ax, g_ball.prediction.z[i] - az));
    EXPECT_LE(nearest, 48.0f) << "spin side " << int(side) << ", aim (" << ax << ", " << az << ")";
  }
  reset_sim_rate();
}

INSTANTIATE_TEST_SUITE_P(BothRates, CurlingPassAim, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

// A receiver who reaches the aim point in one of the carry turns his run
// there gave him stands and receives: the turn gives way to the stand and
// he waits on the aim point, where the ball comes, instead of gliding off
// along his old run (both rates).
class ReceiverAtTheAim : public ReceiverFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ReceiverAtTheAim, HeStopsOnTheAimPointWhateverCarryTurnBroughtHimThere) {
  for (const std::uint16_t motion : {283, 284, 285, 286, 287, 296, 297, 298, 299, 300, 301, 420, 421, 978}) {
    kvtest::reset_scenario(12345, GetParam());
    MatchPlayer& b = kvtest::place_pass_to_receiver();
    kvtest::place_moving_ball(-1800.0f, -28.0f, 0.0f, 0, 14000);  // a firm pass
    b.sub_state = 32;      // stand and receive
    b.action_param_c = 0;  // an ordinary reception
    MotionPlayer* mp = motion_player_of(b);
    mp->motion_id = motion;
    mp->frame = 6.0f;
    // Still at the speed of the sideways run that brought him, a little
    // more than a quarter turn off the ball.
    b.speed = b.move_speed = 4000;
    b.move_angle = static_cast<std::uint16_t>(b.facing + 0x4800);
    float off_aim = 0.0f;
    int frames = 0;
    for (; frames < 240 && b.action_state == 11 && g_ball.m.x < b.x - 384.0f; ++frames) {
      kvtest::run_scenario_frames(1);
      off_aim = std::max(off_aim, std::hypot(b.x - 1500.0f, b.z));
    }
    EXPECT_LE(off_aim, 96.0f) << "motion " << motion;
    EXPECT_LT(b.speed, 1024) << "motion " << motion;
    EXPECT_LT(frames, 240) << "motion " << motion << " ball " << g_ball.m.x << " speed " << g_ball.m.speed;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ReceiverAtTheAim, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

// Coming to the ball (sub-state 4) with the opposing active player standing
// in his way, close enough to press him, the receiver takes short steps:
// the close-control mode, chosen again only after twice the usual frames.
// Without him there the usual modes stay (both rates).
class ReceiverComingToTheBall : public ReceiverFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ReceiverComingToTheBall, TakesShortStepsWithAnOpponentInHisWay) {
  struct Case {
    const char* name;
    float presser_x;  // 0: no presser on the pitch
    bool tight;
  };
  for (const Case& c : {Case{"presser 300 in front", 1200.0f, true}, Case{"presser 250 in front", 1250.0f, true},
                        Case{"presser 600 in front", 900.0f, false}, Case{"no presser", 0.0f, false}}) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(12345, GetParam());
    MatchPlayer& b = kvtest::place_pass_to_receiver();
    b.sub_state = 4;  // come to the ball
    receive_fields::approach_timer(&b) = 0;  // the mode is chosen this frame
    // Turned off his facing, so his own run does not rule the short steps out.
    b.move_angle = static_cast<std::uint16_t>(b.facing + 0x4000);
    if (c.presser_x != 0.0f) {
      MatchPlayer& o = kvtest::place_scenario_player({.id = kPresser, .x = c.presser_x, .z = 0.0f, .facing = 0});
      g_active_player_pair[1].active = o.id;
    } else {
      g_active_player_pair[1].active = 255;
    }
    kvtest::refresh_player_geometry();
    player_state_11_update(&b);
    ASSERT_EQ(b.action_state, 11);
    ASSERT_EQ(b.sub_state, 4);
    const int mode = shared_fields::locomotion_mode(&b);
    const int timer = receive_fields::approach_timer(&b);
    if (c.tight) {
      EXPECT_EQ(mode, 5);
      EXPECT_EQ(timer, 2 * scaled_frames(8));
    } else {
      EXPECT_NE(mode, 5);
      EXPECT_EQ(timer, scaled_frames(8));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, ReceiverComingToTheBall, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

// A computer's ground pass to a mate who stands near the touch line, for
// him to run onto: the kick release paces the ball for him and the pass's
// aim point is the point it was paced for, not the one of the pass before
// (which the passer took himself, at his own feet). So the receiver runs to
// meet this ball and plays it before it runs out of play (both rates).
class PassToTheTouchLine : public ReceiverFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PassToTheTouchLine, TheReceiverMeetsTheBallTheKickWasPacedFor) {
  struct Case {
    const char* name;
    float mate_x, mate_z;
  };
  const Case cases[] = {{"up the line", 2400.0f, 8000.0f},
                        {"up the line, on it", 2400.0f, 8450.0f},
                        {"across to the line", 1400.0f, 8300.0f},
                        {"across to the line, on it", 1400.0f, 8450.0f}};
  constexpr float kPasserX = 0.0f, kPasserZ = 6900.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(12345, GetParam());
    const std::uint16_t d = angle_to_point(kPasserX, kPasserZ, c.mate_x, c.mate_z);
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kPasser, .x = kPasserX - 100.0f, .z = kPasserZ, .facing = d, .motion = 100, .action_state = 5});
    MatchPlayer& m = kvtest::place_scenario_player(
        {.id = kReceiver, .x = c.mate_x, .z = c.mate_z, .facing = static_cast<std::uint16_t>(d + 0x8000), .action_state = 7});
    kvtest::place_ball_held_path(kPasserX, kBallRestHeight, kPasserZ, d, 0);
    g_ball_play.touch_ids[0] = kPasser;
    k.control_kind = 2;
    k.kick_kind = 0;  // to his feet
    k.receiver = kReceiver;
    k.kick_aim_angle = d;
    k.kick_state_byte = 0;
    k.action_param_a = 0;
    k.action_param_b = 0;
    k.action_flags = static_cast<std::int32_t>(c.mate_x);
    k.action_param_d = static_cast<std::int32_t>(c.mate_z);
    k.action_param_f = 1;  // he is to run onto it
    // Where the pass before reached him.
    g_pass_aim_point = PassAimPoint{static_cast<std::int32_t>(kPasserX), static_cast<std::int32_t>(kPasserZ)};
    kvtest::refresh_player_geometry();
    kick_release(&k);
    after_kick_bookkeeping(&k);
    ASSERT_EQ(m.action_state, 11);
    const float aim_off = std::hypot(static_cast<float>(g_pass_aim_point.aim_point_x) - m.x,
                                     static_cast<float>(g_pass_aim_point.aim_point_z) - m.z);
    EXPECT_LT(aim_off, 768.0f) << "aim (" << g_pass_aim_point.aim_point_x << ", " << g_pass_aim_point.aim_point_z << ")";
    const std::int32_t pace = g_ball.m.speed;
    bool played = false, out = false;
    for (int frame = 0; frame < 300 && !played && !out; ++frame) {
      kvtest::run_scenario_frames(1);
      played = g_ball_play.touch_ids[0] == kReceiver;
      out = std::fabs(g_ball.m.z) > kTouchLineZ || std::fabs(g_ball.m.x) > kGoalLineX;
    }
    EXPECT_TRUE(played) << "pace " << pace << ", ball (" << g_ball.m.x << ", " << g_ball.m.z << "), receiver in "
                        << int(m.action_state) << "." << m.sub_state << " at (" << m.x << ", " << m.z << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, PassToTheTouchLine, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

// Taking up the pass drops any kick request he had pending.
TEST_F(ReceiverFixture, ReceiverDropsAPendingKickRequest) {
  MatchPlayer& b = pass_to_receiver(9000);
  b.state_bytes[2] = 90;  // the power gauge
  b.state_bytes[6] = 1;   // the gauge's request mode
  player_state_11_update(&b);
  EXPECT_EQ(b.state_bytes[2], 0);
  EXPECT_EQ(b.state_bytes[6], 0);
  EXPECT_EQ(b.sub_state, 1);
}

// Whenever the ball has been free for a positive count or more than 8
// frames back, the wait starts at 8 frames; -3 starts it at 3.
TEST_F(ReceiverFixture, ReceiverWaitStartsAtEightFramesOrTheKickDelay) {
  auto wait_for = [](float free_frames) {
    kvtest::reset_scenario(777);
    MatchPlayer& b = kvtest::place_scenario_player({.id = kReceiver, .x = 0.0f});
    g_loose_ball.frames_since_touch = free_frames;
    set_receiver_wait(&b, b.ball_angle);
    return static_cast<int>(b.wait_timer);
  };
  const int base = wait_for(5.0f);
  EXPECT_EQ(wait_for(1.0f), base);
  EXPECT_EQ(wait_for(-9.0f), base);
  EXPECT_EQ(wait_for(-3.0f), base - 5);
  EXPECT_EQ(wait_for(-8.0f), base);
}

TEST_F(ReceiverFixture, StandingModeNeverPicksThePlainRunForAFastBallFarAway) {
  MatchPlayer& b = kvtest::place_scenario_player({.id = kReceiver});
  b.action_param_c = 1;  // running onto the ball
  b.work_short_a = 2;    // and already in the plain run
  for (std::uint32_t g1 = 0; g1 <= 128; g1 += 8)
    for (std::uint32_t g2 = 0; g2 <= 128; g2 += 8)
      for (std::int32_t da : {513, 800, 1535, 1536, 4000}) {
        const int mode = choose_locomotion_mode_standing(&b, g1, g2, 7424 - 12 * b.speed_cap, da);
        EXPECT_NE(mode, 2) << g1 << " " << g2 << " " << da;
        EXPECT_TRUE(mode == 0 || mode == 4);
      }
  // Near or slow, the plain run is kept.
  EXPECT_EQ(choose_locomotion_mode_standing(&b, 0, 0, 3000, 900), 2);
}

TEST_F(ReceiverFixture, SpeedToTheDropTakesTheLastFrameWhenTheBallNeverComesDown) {
  MatchPlayer& b = kvtest::place_scenario_player({.id = kReceiver, .x = 0.0f});
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = 2550.0f;
    g_ball.prediction.z[i] = 0.0f;
    g_ball.prediction.y[i] = -600.0f;  // high all the way
    g_ball.prediction.speed[i] = 4000;
  }
  g_ball.arrival_frames = 10;
  const int last = frames_for_sim_rate(kPredictionFrames) - 1;
  EXPECT_EQ(speed_to_ball_drop(&b), std::lround(2550.0 * 256.0 / last));
  // A low slow frame after the flight is taken at its own index.
  g_ball.prediction.y[20] = -28.0f;
  EXPECT_EQ(speed_to_ball_drop(&b), std::lround(2550.0 * 256.0 / 20));
}

TEST_F(ReceiverFixture, DodgeStepActsOnlyWithAnOpponentNearAndShiftsTheCursorOffTheBallLine) {
  MatchPlayer& b = kvtest::place_scenario_player({.id = kReceiver, .x = 1000.0f, .z = 0.0f});
  kvtest::place_moving_ball(0.0f, -28.0f, 0.0f, 0, 4000);
  g_ball.sim.x = 1200.0f;
  g_ball.sim.z = 0.0f;
  const MatchPlayer before = b;
  EXPECT_EQ(dodge_opponent_step(&b, b.ball_angle), 0);
  EXPECT_EQ(b, before);
  EXPECT_EQ(g_ball.sim.x, 1200.0f);

  // A presser coming from the side (+z): the cursor moves 128 toward him.
  kvtest::place_scenario_player({.id = kPresser, .x = 1200.0f, .z = 500.0f});
  g_team_positions.pressing_pair[1][0] = kPresser;
  kvtest::refresh_player_geometry();
  b.near_ids[1][0] = kPresser;
  EXPECT_EQ(dodge_opponent_step(&b, b.ball_angle), 1);
  EXPECT_NEAR(g_ball.sim.z, 128.0f, 1.0f);
  EXPECT_EQ(b.work_short_a, 5);

  // A presser straight along the ball's line: he still steps, the cursor stays.
  kvtest::place_scenario_player({.id = kPresser, .x = 1500.0f, .z = 0.0f});
  kvtest::refresh_player_geometry();
  b.near_ids[1][0] = kPresser;
  g_ball.sim.x = 1200.0f;
  g_ball.sim.z = 0.0f;
  EXPECT_EQ(dodge_opponent_step(&b, b.ball_angle), 1);
  EXPECT_EQ(g_ball.sim.x, 1200.0f);
  EXPECT_EQ(g_ball.sim.z, 0.0f);
}

TEST_F(ReceiverFixture, FirstTimeReturnGivesUpWhenTheBallIsNoLongerInPlayState) {
  MatchPlayer& b = pass_to_receiver(6000);
  b.sub_state = 32;
  b.action_param_c = 3;  // return it first time
  g_ball.state = 2;
  player_state_11_update(&b);
  EXPECT_EQ(b.action_state, 24);
  EXPECT_EQ(b.sub_state, 0);

  MatchPlayer& c = pass_to_receiver(6000);
  c.sub_state = 32;
  c.action_param_c = 3;
  g_ball.state = 1;
  player_state_11_update(&c);
  EXPECT_NE(c.action_state, 24);
}

// A throw-in receiver turned away from where he must go waits longer the
// less he understands the thrower: the wait reads his relation byte toward
// the last toucher, never his job bytes (the job age and pause among them),
// whatever they hold (both rates).
class ThrowInReceiverWait : public ReceiverFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ThrowInReceiverWait, FollowsTheRelationToTheThrowerAndNotTheJobBytes) {
  // The wait drawn with the same seed for a relation byte and a fill of his
  // job bytes.
  const auto wait_for = [&](std::uint8_t relation, std::uint8_t job_fill) {
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& b = pass_to_receiver(9000);
    b.control_kind = 2;
    b.sub_state = 17;  // the throw-in receiver's wait
    b.wait_timer = 0;
    // Where he must go lies behind him: his facing is half a turn off it.
    g_pass_aim_point = PassAimPoint{3500, 0};
    for (std::uint8_t& byte : b.job_bytes) byte = job_fill;
    const MatchPlayer& thrower = player_by_id(kPasser);
    g_team_data.squads[b.team & 1][b.squad_slot % kSquadSize].relations[thrower.squad_slot % 32] = relation;
    player_state_11_update(&b);
    EXPECT_EQ(b.sub_state, 18) << "relation " << int(relation) << ", job bytes " << int(job_fill);
    return static_cast<int>(b.wait_timer);
  };
  for (const std::uint8_t relation : {0, 50, 99}) {
    const int plain = wait_for(relation, 0);
    for (const std::uint8_t fill : {1, 40, 99, 200, 255})
      EXPECT_EQ(wait_for(relation, fill), plain) << "relation " << int(relation) << ", job bytes " << int(fill);
  }
  // A thrower he knows well shortens the wait.
  EXPECT_GT(wait_for(0, 0), wait_for(99, 0));
  reset_sim_rate();
}

INSTANTIATE_TEST_SUITE_P(BothRates, ThrowInReceiverWait, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Hz60" : "Hz50"; });

}  // namespace
