// The keeper at a penalty: at the strike he guesses a corner (or stands),
// and the guess against the zone the kick is aimed at sends him into a dive,
// a late dive, a run across his line or a stand; whichever it is, he moves
// toward the side he guessed. Also the landed keeper who waits at a
// stoppage for a ball coming down into his reach.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "match/actions/kick/penalty_kick.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/core/play_modes.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/penalty_keeper.h"
#include "match/motion/motion_geometry.h"

namespace {

constexpr std::uint8_t kKeeper = 1;  // side 0, his goal line at x = -13465
constexpr std::uint8_t kTaker = 20;  // side 1
constexpr float kKeeperX = -13300.0f;
constexpr float kSpotX = -10649.0f;
constexpr std::uint16_t kBallStruck = 9;
constexpr std::uint8_t kComputerDriven = 8;  // no controller drives him

struct Kick {
  std::uint8_t code = 0;      // the keeper's guess
  std::uint8_t state = 0;     // the state it put him in
  std::uint8_t dive_side = 0;
  float moved_z = 0.0f;       // his move across the goal 40 frames on
  std::uint8_t state_after = 0;
  float x = 0.0f, z = 0.0f;
};

// The penalty struck toward the zone (0-5: top/bottom rows, left to right
// seen by the taker) with the keeper set on his line facing the taker.
Kick take_penalty(std::uint32_t seed, int fps_kind, std::uint8_t zone) {
  kvtest::reset_keeper_scenario(seed, fps_kind);
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
  kvtest::give_humanoid_body(k);
  k.controller_index = kComputerDriven;
  MatchPlayer& t = kvtest::place_scenario_player({.id = kTaker, .x = kSpotX + 200.0f, .z = 0.0f, .facing = 0x8000});
  g_penalty_kick.aim_zone = zone;
  const float aim_z = (zone % 3 == 0 ? 600.0f : zone % 3 == 2 ? -600.0f : 0.0f);
  kvtest::place_moving_ball(kSpotX, -20.0f, 0.0f, angle_to_point(kSpotX, 0.0f, -13465.0f, aim_z), 0x5000);
  simulate_ball_frames(prediction_length());
  record_ball_touch(kTaker);
  set_ball_state(kBallStruck);
  choose_penalty_dive(&t);
  Kick r;
  r.code = g_keeper_step.penalty_dive_code;
  r.state = k.action_state;
  r.dive_side = keeper_fields::dive_side(&k);
  const float z0 = k.z;
  kvtest::run_scenario_frames(40);
  r.moved_z = k.z - z0;
  r.state_after = k.action_state;
  r.x = k.x;
  r.z = k.z;
  return r;
}

class PenaltyKeeper : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Every guess leads where the table of guesses and zones allows; a guess of
// a corner always sets the dive side of that corner and moves him toward
// it; over the seeds each guess and the stand occur.
TEST_P(PenaltyKeeper, HisGuessSendsHimToItsSideAtTheStrike) {
  std::set<int> codes;
  for (std::uint32_t seed = 1; seed <= 36; ++seed) {
    const std::uint8_t zone = static_cast<std::uint8_t>(seed % 6);
    const Kick r = take_penalty(seed, GetParam().fps_kind, zone);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " zone " << int(zone) << " code " << int(r.code) << " state "
                                    << int(r.state) << " moved " << r.moved_z);
    codes.insert(r.code);
    std::set<std::uint8_t> allowed;
    switch (r.code) {
      case 32:
        allowed = zone == 2 ? std::set<std::uint8_t>{kActKeeperDiveHigh} : std::set<std::uint8_t>{kActKeeperDiveHigh, kActKeeperRush};
        break;
      case 96:
        allowed = zone == 5 ? std::set<std::uint8_t>{kActKeeperDiveLow} : std::set<std::uint8_t>{kActKeeperDiveLow, kActKeeperRush};
        break;
      case 128:
        allowed = zone == 0 ? std::set<std::uint8_t>{kActKeeperDiveHigh} : std::set<std::uint8_t>{kActKeeperDiveHigh, kActKeeperRush};
        break;
      case 192:
        allowed = zone == 3 ? std::set<std::uint8_t>{kActKeeperDiveLow} : std::set<std::uint8_t>{kActKeeperDiveLow, kActKeeperRush};
        break;
      default:
        allowed = zone == 1 || zone == 4 ? std::set<std::uint8_t>{kActKeeperStance} : std::set<std::uint8_t>{kActKeeperJump};
        break;
    }
    EXPECT_TRUE(allowed.count(r.state));
    if (r.code == 32 || r.code == 96) {
      EXPECT_EQ(r.dive_side, 1);
      EXPECT_LT(r.moved_z, -60.0f);  // toward -z, his right
    } else if (r.code == 128 || r.code == 192) {
      EXPECT_EQ(r.dive_side, 0);
      EXPECT_GT(r.moved_z, 60.0f);
    }
  }
  EXPECT_EQ(codes, (std::set<int>{0, 32, 96, 128, 192}));
}

// The same seed gives the same guess and the same keeper twice.
TEST_P(PenaltyKeeper, TheSameSeedGivesTheSameDive) {
  const Kick a = take_penalty(7, GetParam().fps_kind, 3);
  const Kick b = take_penalty(7, GetParam().fps_kind, 3);
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.state_after, b.state_after);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.z, b.z);
}

INSTANTIATE_TEST_SUITE_P(BothRates, PenaltyKeeper, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// A landed keeper waits for a penalty or a deflected ball that comes down
// into his reach (his reach height less 160, 12 frames ahead); not in the
// drills, not at the offside's free kick, not in another state, not for a
// ball still above that height.
TEST(KeeperWaitingForBall, OnlyALandedKeeperForABallComingIntoHisReach) {
  struct Case {
    const char* what;
    std::uint8_t state;
    std::uint16_t ball_state;
    float ball_height;
    std::uint32_t play_mode;
    std::uint8_t situation;
    bool waiting;
  };
  const Case cases[] = {
      {"landed, deflected ball low", kActKeeperLanding, 11, -100.0f, 0, kSituationOpenPlay, true},
      {"landed, penalty ball low", kActKeeperLanding, 9, -100.0f, 0, kSituationOpenPlay, true},
      {"ball far above him", kActKeeperLanding, 11, -900.0f, 0, kSituationOpenPlay, false},
      {"ball on its way as a shot", kActKeeperLanding, 4, -100.0f, 0, kSituationOpenPlay, false},
      {"positioning, not landed", kActKeeperPosition, 11, -100.0f, 0, kSituationOpenPlay, false},
      {"the drills", kActKeeperLanding, 11, -100.0f, kPlayModeDrills, kSituationOpenPlay, false},
      {"the offside's free kick", kActKeeperLanding, 11, -100.0f, 0, kSituationOffside, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario(99, 0);
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = kKeeperX, .action_state = c.state});
    kvtest::place_ball_held_path(kKeeperX + 300.0f, c.ball_height, 0.0f, 0x8000, 0x1000);
    set_ball_state(c.ball_state);
    g_match_settings.play_mode = c.play_mode;
    set_game_state(1, c.situation);
    EXPECT_EQ(keeper_waiting_for_ball(&k), c.waiting);
  }
  g_match_settings.play_mode = 0;
  // The edge: his reach height less 160 is still within, one unit higher is not.
  kvtest::reset_scenario(99, 0);
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = kKeeperX, .action_state = kActKeeperLanding});
  kvtest::set_body_height(k, 183);
  const float edge = -64.0f - 160.0f;
  kvtest::place_ball_held_path(kKeeperX, edge, 0.0f, 0x8000, 0x1000);
  set_ball_state(11);
  EXPECT_TRUE(keeper_waiting_for_ball(&k));
  kvtest::place_ball_held_path(kKeeperX, edge - 1.0f, 0.0f, 0x8000, 0x1000);
  set_ball_state(11);
  EXPECT_FALSE(keeper_waiting_for_ball(&k));
}

}  // namespace
