// A pass along the ground is received and controlled, a defender closes the
// receiver down and tackles him, and the ball runs loose: the whole play in
// real match frames, with every player in the states the machine gives him,
// at both logic rates, the same twice over for one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/actions/carry/ball_carry.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/ai/tactics/team_positions.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"

namespace {

constexpr std::uint8_t kReceiver = 7;
constexpr std::uint8_t kDefender = 15;
constexpr std::uint8_t kClosingDown = 22;
constexpr std::uint8_t kChallenge = 12;

struct Play {
  int received = -1;  // the frame the receiver had the ball
  int closed = -1;    // the frame the defender was within 400 of him
  int tackled = -1;   // the frame the defender's challenge started
  int loose = -1;     // the frame the ball left the receiver after it
  std::uint64_t hash = 0;
};

Play play_pass_and_tackle(int fps_kind, std::uint32_t seed) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(seed, fps_kind);
  // Side 0 plays a pass along +x to the receiver, facing it; side 1's
  // defender stands goal-side of the receiver and closes him down.
  MatchPlayer& r = kvtest::place_pass_to_receiver();
  MatchPlayer& d = kvtest::place_scenario_player(
      {.id = kDefender, .x = 2400.0f, .z = 300.0f, .facing = 0x8000, .action_state = kClosingDown});
  d.control_kind = 2;
  g_active_player_pair[1] = {.active = kDefender, .second = 16};
  kvtest::refresh_player_geometry();
  Play play;
  const int frames = 8 * g_sim_rate.sim_fps;
  for (int f = 0; f < frames && play.loose < 0; ++f) {
    kvtest::run_scenario_frames(1);
    if (play.received < 0 && g_ball_play.ball_owner == kReceiver) {
      play.received = f;
      // From here a pad without input drives him, so that he keeps the ball
      // for the defender to win: the computer would play it on.
      ControllerSlot& row = g_controller_slots.rows[0];
      row.controller_index = 0;
      row.team_index = r.team;
      row.driven_player_id = kReceiver;
    }
    if (play.received < 0) continue;
    const float dx = d.x - r.x, dz = d.z - r.z;
    if (play.closed < 0 && dx * dx + dz * dz < 400.0f * 400.0f) play.closed = f;
    if (play.tackled < 0 && d.action_state == kChallenge) play.tackled = f;
    if (play.tackled >= 0 && g_ball_play.ball_owner != kReceiver) play.loose = f;
  }
  play.hash = match_state_hash();
  kvtest::reset_motion_world();
  return play;
}

class ReceiveAndTackle : public ::testing::TestWithParam<kvtest::RateCase> {};

// The receiver meets the pass and takes it on; the defender closes him down
// and challenges, and the ball runs loose from the receiver. Whether the
// challenge wins the ball is the seed's draws (a tackle may miss), so the
// play takes the first seed from 4545 whose tackles run the ball loose;
// every seed tried must bring the controlled pass, the closing down and
// the tackle.
TEST_P(ReceiveAndTackle, PassIsControlledThenTheDefenderTacklesAndTheBallRunsLoose) {
  const int rate = GetParam().fps_kind == 0 ? 60 : 50;
  Play a;
  const kvtest::SeedScan scan =
      kvtest::find_seed(4545, 10, rate, "a tackle that runs the ball loose", [&](std::uint32_t seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        a = play_pass_and_tackle(GetParam().fps_kind, seed);
        EXPECT_GE(a.received, 0) << "the pass was never controlled";
        EXPECT_GE(a.closed, 0) << "the defender never closed him down";
        EXPECT_GE(a.tackled, 0) << "the defender never tackled";
        return a.received >= 0 && a.closed >= 0 && a.tackled >= 0 && a.loose >= 0;
      });
  ASSERT_TRUE(scan.found) << scan.failure();
  EXPECT_GE(a.loose, a.tackled) << "the ball left the receiver before the tackle";
  const Play b = play_pass_and_tackle(GetParam().fps_kind, scan.seed);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.loose, b.loose);
}

// The holder of the second play runs the ball along +x in a straight line,
// stepped by the test (an action state without a handler, under a pad that
// gives no input, so the computer never plays his ball for him), so that
// only the defender's side of the duel is under test.
constexpr std::uint8_t kCarrier = 5;
constexpr std::uint8_t kDrivenState = 100;
constexpr std::uint16_t kBallKnockedAway = 15;
constexpr std::int32_t kCarrySpeed = 3000;
constexpr float kLoftUnit = -188.0f;

// The ball struck on by a kick: a pass, a clearance, a shot or a first-time
// strike.
bool struck_on(std::uint16_t state) {
  return state == kBallPassed || state == kBallPassedIntoBox || state == kBallShot || state == kBallCleared ||
         state == kBallStruckFirstTime || state == kBallShotOnRun;
}

struct Duel {
  int closed = -1;     // the defender within 400 of the ball
  int contained = -1;  // within 1200 of the ball and goal-side of it
  int faced = -1;      // within 512 of the carrier's ball and facing it within 16
  int tackled = -1;    // the defender's challenge started
  int won = -1;        // the challenge played the ball away, or his side took it
  int fouled = -1;     // play stopped for a foul after the challenge
  int rested = -1;     // after the challenge, the ball still, nobody's, and he within 256
  bool knocked = false;  // won by the challenge's knock, with its power and loft
  std::int32_t power = 0, loft = 0;
  std::uint64_t hash = 0;
};

Duel play_carrier_and_defender(int fps_kind, int level) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(3345, fps_kind);
  g_computer_players.skill_setting = static_cast<std::uint8_t>(level);
  MatchPlayer& c = kvtest::place_scenario_player(
      {.id = kCarrier, .x = -1500.0f, .z = 200.0f, .facing = 0, .speed = kCarrySpeed, .action_state = kDrivenState});
  kvtest::place_moving_ball(-1440.0f, kBallRestHeight, 200.0f, 0, kCarrySpeed);
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.touch_ids[0] = kCarrier;
  g_ball_play.out_of_possession[1] = 1;
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = c.team;
  row.driven_player_id = kCarrier;
  MatchPlayer& d = kvtest::place_scenario_player(
      {.id = kDefender, .x = 2500.0f, .z = -400.0f, .facing = 0x8000, .action_state = kClosingDown});
  d.control_kind = 2;
  g_active_player_pair[0] = {.active = kCarrier, .second = 7};
  g_active_player_pair[1] = {.active = kDefender, .second = 16};
  kvtest::refresh_player_geometry();
  Duel duel;
  const int frames = 10 * g_sim_rate.sim_fps;
  for (int f = 0; f < frames && duel.won < 0 && duel.fouled < 0; ++f) {
    if (g_ball_play.ball_owner == kCarrier) {
      if (c.ball_dist < 64) knock_ball_on(&c, 0);
      steer_player_motion(&c, c.ball_dist > 48 && angle_gap(c.ball_angle, 0) > 32 ? c.ball_angle : 0, 0,
                          c.carry_top_speed, 2048);
    }
    kvtest::run_scenario_frames(1);
    const float gap = std::hypot(d.x - g_ball.m.x, d.z - g_ball.m.z);
    if (duel.closed < 0 && gap < 400.0f) duel.closed = f;
    if (duel.tackled >= 0 && duel.rested < 0 && g_ball_play.ball_owner == 0 && g_ball.m.speed == 0 && gap < 256.0f)
      duel.rested = f;
    if (duel.contained < 0 && gap < 1200.0f && d.x > g_ball.m.x) duel.contained = f;
    if (duel.faced < 0 && g_ball_play.ball_owner == kCarrier && gap < 512.0f && angle_gap(d.ball_angle, d.facing) <= 16)
      duel.faced = f;
    if (duel.tackled < 0 && d.action_state == kChallenge) duel.tackled = f;
    if (duel.tackled >= 0 && g_ball.state == kBallKnockedAway) {
      duel.won = f;
      duel.knocked = true;
      duel.power = g_ball.m.speed;
      duel.loft = static_cast<std::int32_t>(std::lround(g_ball.m.vertical_speed / kLoftUnit));
    } else if (duel.tackled >= 0 && is_player_id(g_ball_play.ball_owner) && side_of_id(g_ball_play.ball_owner) == 1) {
      // A challenge that blocked the ball or knocked the carrier over leaves
      // it loose for the defender to take.
      duel.won = f;
    } else if (duel.tackled >= 0 && g_ball_play.ball_owner != kCarrier && is_player_id(g_ball_play.touch_ids[0]) &&
               side_of_id(g_ball_play.touch_ids[0]) == 1 && struck_on(g_ball.state)) {
      // ... or his side plays the loose ball on first time, without taking
      // it under control: with no team-mate ahead to take a pass, the
      // defender may strike it on at once.
      duel.won = f;
    } else if (duel.tackled >= 0 && g_match_flow.foul_called != 0) {
      duel.fouled = f;
    }
  }
  duel.hash = match_state_hash();
  kvtest::reset_motion_world();
  return duel;
}

class CarrierAndDefender : public ::testing::TestWithParam<kvtest::RateCase> {};

// At every match level the defender gets goal-side of a carrier coming at
// him, closes him down and commits to a challenge that takes the ball off the
// carrier: knocked away within the knock's power and loft limits, played loose
// for his side to take or to strike on first time, or a foul; the same seed
// gives the same duel. With his whole side behind him he holds off until the
// carrier is close, so a late challenge may be a foul, but most duels are his
// side's ball.
TEST_P(CarrierAndDefender, DefenderClosesContainsAndWinsTheBall) {
  int committed[6] = {};
  int wins = 0;
  for (int level = 0; level <= 5; ++level) {
    SCOPED_TRACE(testing::Message() << "match level " << level);
    const Duel a = play_carrier_and_defender(GetParam().fps_kind, level);
    EXPECT_GE(a.contained, 0) << "he never got goal-side of the ball";
    EXPECT_GE(a.closed, 0) << "he never closed the carrier down";
    // Facing the ball within 16 is what the race for a holder's ball asks.
    EXPECT_GE(a.faced, 0) << "he never faced the carrier's ball";
    ASSERT_GE(a.tackled, 0) << "he never committed to a challenge";
    // A ball the challenge blocked loose and left lying still beside him is
    // his to play: he touches it within a second.
    if (a.rested >= 0 && a.fouled < 0) {
      EXPECT_GE(a.won, 0) << "the ball lay still and loose from frame " << a.rested << " and he never played it";
      if (a.won >= 0) {
        EXPECT_LE(a.won - a.rested, g_sim_rate.sim_fps) << "he took over a second to play the still ball";
      }
    }
    ASSERT_TRUE(a.won >= 0 || a.fouled >= 0) << "the carrier kept the ball through the challenge";
    if (a.won >= 0) ++wins;
    if (a.knocked) {
      EXPECT_GE(a.power, 4096);
      EXPECT_LE(a.power, 0x5800);
      EXPECT_GE(a.loft, -32);
      EXPECT_LE(a.loft, 24);
    }
    committed[level] = a.tackled;
    const Duel b = play_carrier_and_defender(GetParam().fps_kind, level);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.won, b.won);
    EXPECT_EQ(a.fouled, b.fouled);
  }
  // The strongest computer defender commits sooner than the weakest.
  EXPECT_LT(committed[5], committed[0]);
  EXPECT_GE(wins, 4);
}

INSTANTIATE_TEST_SUITE_P(Rates, CarrierAndDefender, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

INSTANTIATE_TEST_SUITE_P(Rates, ReceiveAndTackle, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
