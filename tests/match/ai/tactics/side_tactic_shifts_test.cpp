// The side's tactic codes as shifts of a formation target: which roles each
// code moves, in or out of possession, how far, each code once however many
// slots hold it, nothing while the keeper holds the ball; and the running
// cost of the press, the forwards' push and the side's push percent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kId = 7;  // side 0: x and z are the side's own frame

// The scenario in open play, side 0 in or out of possession, no push
// percent (tactic 1 at 0 on the middle level), the ball at (bx, bz), the opponents' offside line at 9000 and
// the player at (px, pz) with the given role and zone code.
MatchPlayer& set_up(int fps_kind, bool in_possession, float bx, float bz, float px, float pz, std::uint8_t role,
                    std::uint8_t zone = 2) {
  kvtest::reset_scenario(5, fps_kind);
  for (int team = 0; team < 2; ++team) {
    g_team_data.setups[team].tactic[0] = 0;
    g_team_data.setups[team].tactic_level = 1;
  }
  g_ball_play.out_of_possession[0] = in_possession ? 0 : 1;
  g_ball_play.out_of_possession[1] = in_possession ? 1 : 0;
  g_ball_play.keeper_ball_flag = 0;
  kvtest::place_ball(bx, 0.0f, bz);
  g_team_positions.lines.offside_x[1] = 9000.0f;
  MatchPlayer& p = player_by_id(kId);
  kvtest::place_player(kId, px, pz);
  p.role = role;
  p.zone_code = zone;
  p.speed = 0;
  return p;
}

void set_codes(std::uint8_t a, std::uint8_t b = 0, std::uint8_t c = 0, std::uint8_t d = 0) {
  std::uint8_t* codes = g_team_positions.tactic_codes[0];
  codes[0] = a, codes[1] = b, codes[2] = c, codes[3] = d;
}

float pct(float a, float b, float w) { return ((100.0f - w) * a + w * b) / 100.0f; }

class SideTacticShifts : public ::testing::TestWithParam<int> {};

// Each code against the target (x, z) = (2000, 4000) of a player standing
// there, the ball at (8000, -1000) unless the case says otherwise.
TEST_P(SideTacticShifts, EachCodeMovesItsRolesByItsWeight) {
  struct Case {
    const char* name;
    std::uint8_t code;
    bool in_possession;
    std::uint8_t role;
    float ball_x;
    float target_z;
    float want_x, want_z;
  };
  const float x0 = 2000.0f, z0 = 4000.0f, bz = -1000.0f;
  const float line = 9000.0f - 512.0f;
  const Case cases[] = {
      // Narrower: 18 percent toward the middle with the ball deep in their half, 5 near halfway.
      {"narrow far up", 2, true, 10, 8000.0f, z0, x0, pct(z0, 0.0f, 18)},
      {"narrow near halfway", 2, true, 5, 3000.0f, z0, x0, pct(z0, 0.0f, 5)},
      {"narrow leaves a back", 2, true, 4, 8000.0f, z0, x0, z0},
      {"narrow only with the ball", 2, false, 10, 8000.0f, z0, x0, z0},
      // The wing codes: two tenths of the way to a touch line channel.
      {"wing toward +z", 3, true, 15, 8000.0f, 0.0f, x0, 0.2f * 8729.0f},
      {"wing toward -z", 4, true, 15, 8000.0f, 0.0f, x0, -0.2f * 8729.0f},
      {"wing leaves forwards", 3, true, 30, 8000.0f, 0.0f, x0, 0.0f},
      {"wing only with the ball", 4, false, 15, 8000.0f, 0.0f, x0, 0.0f},
      {"far wing from the ball", 5, true, 15, 8000.0f, 5000.0f, x0, 0.8f * 5000.0f + 0.2f * 8729.0f},
      {"far wing inside the half-width", 5, true, 15, 8000.0f, z0, x0, z0},
      // Swapped flanks for the front roles, in or out of possession.
      {"swap a forward", 6, false, 22, 8000.0f, z0, x0, -z0},
      {"swap leaves a midfielder", 6, true, 21, 8000.0f, z0, x0, z0},
      // The press (middle setting, weight 15) out of possession.
      {"press a midfielder", 8, false, 12, 8000.0f, z0, pct(x0, 8000.0f, 10), pct(z0, bz, 5)},
      {"press a forward", 8, false, 25, 8000.0f, z0, x0, pct(z0, bz, 5)},
      // (a back without the ball steps back 768 twice: the press's step
      // and the push percent's, which holds at any percent)
      {"press a back", 8, false, 5, 8000.0f, z0, pct(x0, 8000.0f, 5) - 2.0f * 768.0f, pct(z0, bz, 15)},
      {"press leaves a wide back", 8, false, 4, 8000.0f, z0, x0, z0},
      {"press only without the ball", 8, true, 12, 8000.0f, z0, x0, z0},
      // Forwards up to just short of their line (middle level: 15).
      {"forwards up, striker", 9, true, 29, 8000.0f, z0, pct(x0, line, 40), z0},
      {"forwards up, second striker", 9, false, 25, 8000.0f, z0, pct(x0, line, 25), z0},
      {"forwards up leaves midfield", 9, true, 23, 8000.0f, z0, x0, z0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchPlayer& p = set_up(GetParam(), c.in_possession, c.ball_x, bz, x0, c.target_z, c.role);
    set_codes(c.code);
    float x = x0, z = c.target_z;
    apply_side_tactics(&p, x, z);
    EXPECT_NEAR(x, c.want_x, 0.5f);
    EXPECT_NEAR(z, c.want_z, 0.5f);
  }
}

// Side 1 gets the mirror of the wing pull and of the forwards' push.
TEST_P(SideTacticShifts, TheOtherSideMirrorsTheWingsAndThePush) {
  set_up(GetParam(), false, -8000.0f, 0.0f, 0.0f, 0.0f, 15);
  g_team_positions.lines.offside_x[0] = -9000.0f;
  MatchPlayer& q = player_by_id(18);
  q.role = 15;
  g_team_positions.tactic_codes[1][0] = 3;
  float x = 0.0f, z = 0.0f;
  apply_side_tactics(&q, x, z);
  EXPECT_NEAR(z, -0.2f * 8729.0f, 0.5f);
  q.role = 29;
  g_team_positions.tactic_codes[1][0] = 9;
  x = -2000.0f, z = 0.0f;
  apply_side_tactics(&q, x, z);
  EXPECT_NEAR(x, pct(-2000.0f, -9000.0f + 512.0f, 40), 0.5f);
}

// The level sets the forwards' push: 15 on the middle level, and on the
// low one the second strikers stay while the strikers go 30 percent (tactic
// 1 at 0 gives no push percent on either).
TEST_P(SideTacticShifts, TheTacticLevelSetsTheForwardsPush) {
  struct Case {
    std::uint8_t level, role;
    float weight;
  };
  const Case cases[] = {{1, 29, 40}, {1, 24, 25}, {2, 29, 30}, {2, 28, 0}};
  const float line = 9000.0f - 512.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << int(c.level) << " role " << int(c.role));
    const MatchPlayer& p = set_up(GetParam(), true, 0.0f, 0.0f, 0.0f, 0.0f, c.role);
    g_team_data.setups[0].tactic_level = c.level;
    set_codes(9);
    float x = 0.0f, z = 0.0f;
    apply_side_tactics(&p, x, z);
    EXPECT_NEAR(x, pct(0.0f, line, c.weight), 0.5f);
  }
}

// A code held by two slots moves the target once; with the keeper holding
// the ball no code moves it.
TEST_P(SideTacticShifts, ACodeInTwoSlotsCountsOnceAndTheKeepersBallStopsAll) {
  const MatchPlayer& p = set_up(GetParam(), true, 8000.0f, 0.0f, 0.0f, 0.0f, 15);
  float once_x = 0.0f, once_z = 0.0f;
  set_codes(3);
  apply_side_tactics(&p, once_x, once_z);
  float twice_x = 0.0f, twice_z = 0.0f;
  set_codes(3, 0, 3, 3);
  apply_side_tactics(&p, twice_x, twice_z);
  EXPECT_EQ(twice_z, once_z);
  EXPECT_EQ(twice_x, once_x);
  EXPECT_GT(once_z, 0.0f);

  g_ball_play.keeper_ball_flag = 1;
  g_team_data.setups[0].tactic[0] = 80;
  set_codes(2, 3, 6, 9);
  float x = 1234.0f, z = 4321.0f;
  apply_side_tactics(&p, x, z);
  EXPECT_EQ(x, 1234.0f);
  EXPECT_EQ(z, 4321.0f);
}

// The press weight halves for a man in zone 4 (a wide channel up-field):
// 7, so a back's x keeps only the two steps back and his z goes 7 percent.
TEST_P(SideTacticShifts, ThePressHalvesInTheWideChannel) {
  const MatchPlayer& p = set_up(GetParam(), false, 8000.0f, 0.0f, 2000.0f, 4000.0f, 5, 4);
  set_codes(8);
  float x = 2000.0f, z = 4000.0f;
  apply_side_tactics(&p, x, z);
  EXPECT_NEAR(x, 2000.0f - 2.0f * 768.0f, 0.5f);
  EXPECT_NEAR(z, pct(4000.0f, 0.0f, 7), 0.5f);
}

std::int32_t stamina_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize].stamina; }

// What one call costs a player at the given speed and frame.
std::int32_t cost_of(int fps_kind, bool in_possession, std::uint8_t role, std::uint8_t code, std::uint8_t push,
                     std::int32_t speed, bool stagger_frame, std::uint8_t zone = 2) {
  MatchPlayer& p = set_up(fps_kind, in_possession, 8000.0f, 0.0f, 2000.0f, 0.0f, role, zone);
  g_team_data.setups[0].tactic[0] = push;
  set_codes(code);
  p.speed = speed;
  p.speed_cap = 0;
  g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize].stamina = 500000;
  const std::int32_t turn = std::max<std::int32_t>(1, g_scaled_frames.entry[22]);
  g_match_frame.frame_counter = static_cast<std::uint32_t>(10 * turn + kId % turn + (stagger_frame ? 0 : 1));
  float x = 2000.0f, z = 0.0f;
  apply_side_tactics(&p, x, z);
  return 500000 - stamina_of(p);
}

// The runs cost stamina on the player's stagger frame while he runs at
// least at 6400, by the weight: the press and the forwards' push alike at
// 15, the halved press less. The push percent costs a forward twice without
// the ball (both of its steps), once with it, a midfielder only without it.
TEST_P(SideTacticShifts, TacticRunsCostStaminaOnTheStaggerFrameWhileRunning) {
  const int r = GetParam();
  EXPECT_EQ(cost_of(r, false, 12, 8, 0, 7000, false), 0) << "off his stagger frame";
  EXPECT_EQ(cost_of(r, false, 12, 8, 0, 6000, true), 0) << "not running";
  const std::int32_t press = cost_of(r, false, 12, 8, 0, 7000, true);
  const std::int32_t push_up = cost_of(r, true, 29, 9, 0, 7000, true);
  EXPECT_GT(press, 0);
  EXPECT_EQ(push_up, press) << "the same weight, the same cost";
  const std::int32_t halved = cost_of(r, false, 12, 8, 0, 7000, true, 4);
  EXPECT_GT(halved, 0);
  EXPECT_LT(halved, press);
  EXPECT_EQ(cost_of(r, true, 23, 9, 0, 7000, true), 0) << "a midfielder does not push up";

  const std::int32_t forward_with = cost_of(r, true, 29, 0, 60, 7000, true);
  const std::int32_t forward_without = cost_of(r, false, 29, 0, 60, 7000, true);
  const std::int32_t mid_with = cost_of(r, true, 12, 0, 60, 7000, true);
  const std::int32_t mid_without = cost_of(r, false, 12, 0, 60, 7000, true);
  EXPECT_GT(forward_with, 0);
  EXPECT_EQ(mid_with, 0);
  EXPECT_EQ(mid_without, forward_with);
  EXPECT_EQ(forward_without, 2 * forward_with);
}

INSTANTIATE_TEST_SUITE_P(BothRates, SideTacticShifts, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "Rate60" : "Rate50"); });

}  // namespace
