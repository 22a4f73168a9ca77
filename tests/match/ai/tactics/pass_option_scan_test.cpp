// The pass-option scan of a player on the ball: which team-mates it closes
// outright, how an opponent near the lane lowers the openness, that both
// sides read a mirrored picture alike, and how many boldness rolls it draws
// by where play is. Both rates.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPasser = 7, kMate = 8, kOpponent = 15;
// Rotating the pitch half a turn gives side 1 the picture side 0 sees.
constexpr std::uint8_t kPasser1 = kPasser + 11, kMate1 = kMate + 11, kOpponent1 = kOpponent - 11;

class PassOptionScan : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { kvtest::reset_scenario(31, GetParam()); }

  // Both sides parked out of the play: every outfield man on the touch line
  // of the far side of the pitch from the scene at x (s = +1 side 0 passes,
  // -1 side 1 passes); the keepers in their goals.
  static void park_everybody(float s) {
    kvtest::place_scenario_player({.id = 1, .x = -12900.0f, .z = 0.0f});
    kvtest::place_scenario_player({.id = 12, .x = 12900.0f, .z = 0.0f, .facing = 0x8000});
    for (std::uint8_t id = 2; id <= 11; ++id)
      kvtest::place_scenario_player({.id = id, .x = -9000.0f + 400.0f * id, .z = -8800.0f * s});
    for (std::uint8_t id = 13; id <= 22; ++id)
      kvtest::place_scenario_player({.id = id, .x = -9000.0f + 400.0f * (id - 11), .z = -8800.0f * s, .facing = 0x8000});
  }

  // The passer on the ball at (x, 0) facing up the pitch, with a passing
  // ability of `passing` (word 3, bits 0..6).
  static MatchPlayer& passer_at(std::uint8_t id, float x, std::uint32_t passing) {
    const float s = id <= 11 ? 1.0f : -1.0f;
    MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = x, .z = 0.0f, .facing = s > 0 ? std::uint16_t{0} : std::uint16_t{0x8000}});
    SquadPlayer& sp = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    sp.ability[3] = (sp.ability[3] & ~0x7fu) | passing;
    kvtest::place_moving_ball(x, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = id;
    kvtest::refresh_player_geometry();
    return p;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, PassOptionScan, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// A team-mate is closed (1) when he cannot take a pass at all, open (99)
// with nobody near the lane, and in between with an opponent near it.
TEST_P(PassOptionScan, ClosesTheUnreachableAndRatesTheLane) {
  struct Case {
    const char* what;
    float mate_x, mate_z;
    std::uint8_t mate_state;
    bool opponent;
    float opp_x, opp_z;
    int lo, hi;
  };
  const Case cases[] = {
      {"free straight ahead", 5000.0f, 0.0f, 0, false, 0, 0, 99, 99},
      {"an opponent in the lane before him", 5000.0f, 0.0f, 0, true, 3000.0f, 0.0f, 1, 1},
      {"an opponent just off the lane", 5000.0f, 0.0f, 0, true, 3000.0f, 600.0f, 2, 98},
      {"an opponent well wide of the lane", 5000.0f, 0.0f, 0, true, 3000.0f, 2500.0f, 99, 99},
      {"nearer than 1280", 2200.0f, 0.0f, 0, false, 0, 0, 1, 1},
      {"just beyond 1280", 2300.0f, 0.0f, 0, false, 0, 0, 2, 99},
      {"beyond the touch line's reach", 5000.0f, 8800.0f, 0, false, 0, 0, 1, 1},
      {"too far up for an outfield man", 12100.0f, 0.0f, 0, false, 0, 0, 1, 1},
      {"farther than 9216", -8300.0f, 0.0f, 0, false, 0, 0, 0, 1},
      {"busy in a state from 128 on", 5000.0f, 0.0f, 200, false, 0, 0, 1, 1},
      {"state 130 still takes a pass", 5000.0f, 0.0f, 130, false, 0, 0, 99, 99},
  };
  for (const Case& c : cases) {
    SetUp();
    park_everybody(1.0f);
    const float px = c.mate_x > 12000.0f ? 4000.0f : 1000.0f;
    MatchPlayer& mate = kvtest::place_scenario_player({.id = kMate, .x = c.mate_x, .z = c.mate_z, .action_state = c.mate_state});
    if (c.opponent) kvtest::place_scenario_player({.id = kOpponent, .x = c.opp_x, .z = c.opp_z, .facing = 0x8000});
    MatchPlayer& p = passer_at(kPasser, px, 100);
    scan_opponents_around_player(&p);
    SCOPED_TRACE(c.what);
    EXPECT_GE(mate.pass_readiness, c.lo);
    EXPECT_LE(mate.pass_readiness, c.hi);
    EXPECT_EQ(p.pass_readiness, 1) << "the passer himself";
    EXPECT_EQ(g_computer_players.side[0].designated_player, kPasser);
  }
}

// The same play seen by side 1 (the pitch turned half round) rates every
// team-mate as side 0 does: the pass's risk is read against the side's own
// attacking direction.
TEST_P(PassOptionScan, BothSidesRateAMirroredPictureAlike) {
  struct Case {
    float mate_x, mate_z, opp_x, opp_z;
  };
  const Case cases[] = {
      {5000.0f, 0.0f, 3000.0f, 600.0f},   {4500.0f, 3000.0f, 3000.0f, 2400.0f}, {1000.0f, 5000.0f, 1400.0f, 3000.0f},
      {-1500.0f, 3000.0f, 0.0f, 1800.0f}, {2500.0f, -2000.0f, 2200.0f, -900.0f},
  };
  for (const Case& c : cases) {
    std::uint8_t seen[2] = {};
    std::uint8_t kinds[2] = {};
    for (int side = 0; side < 2; ++side) {
      SetUp();
      const float s = side == 0 ? 1.0f : -1.0f;
      park_everybody(s);
      MatchPlayer& mate = kvtest::place_scenario_player(
          {.id = side == 0 ? kMate : kMate1, .x = s * c.mate_x, .z = s * c.mate_z, .facing = side == 0 ? std::uint16_t{0} : std::uint16_t{0x8000}});
      kvtest::place_scenario_player({.id = side == 0 ? kOpponent : kOpponent1, .x = s * c.opp_x, .z = s * c.opp_z});
      MatchPlayer& p = passer_at(side == 0 ? kPasser : kPasser1, s * 1000.0f, 100);
      scan_opponents_around_player(&p);
      seen[side] = mate.pass_readiness;
      kinds[side] = mate.space_kind;
    }
    SCOPED_TRACE(testing::Message() << "mate " << c.mate_x << "," << c.mate_z);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(kinds[0], kinds[1]);
  }
}

// The boldness rolls: none deep in his own third, one elsewhere, a second
// in the opponents' third short of the box line; each roll is made whatever
// its outcome.
TEST_P(PassOptionScan, DrawsItsBoldnessRollsByWherePlayIs) {
  struct Case {
    float x;
    std::uint32_t passing;
    int draws;
  };
  const Case cases[] = {{-5000.0f, 100, 0}, {1000.0f, 100, 1}, {5000.0f, 100, 2}, {5000.0f, 0, 2}, {1000.0f, 0, 1}};
  for (const Case& c : cases) {
    SetUp();
    park_everybody(1.0f);
    MatchPlayer& p = passer_at(kPasser, c.x, c.passing);
    const std::uint32_t before = match_random_state();
    for (int k = 0; k < c.draws; ++k) match_random_chance(50);
    const std::uint32_t want = match_random_state();
    set_match_random_state(before);
    scan_opponents_around_player(&p);
    EXPECT_EQ(match_random_state(), want) << c.x << " passing " << c.passing;
  }
}

}  // namespace
