// The volley's shared tests: when a volley is a clearance, when the other
// keeper will be at the ball first, and whether the opponent who presses
// the ball's point stands off it.
#include <gtest/gtest.h>

#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/return_states.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPlayer = 5;     // side 0, his own goal at -x
constexpr std::uint8_t kOpponent = 16;  // side 1's active player

MatchPlayer& place_pair(float x, float opponent_x, std::uint8_t state, std::uint16_t return_state) {
  kvtest::reset_scenario(5, 0);
  kvtest::place_scenario_player({.id = kOpponent, .x = opponent_x, .z = 0.0f});
  g_active_player_pair[1] = {.active = kOpponent, .second = kNoPlayer};
  MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = x, .z = 0.0f, .action_state = state});
  p.return_state = return_state;
  kvtest::place_moving_ball(x + 100.0f, kBallRestHeight, 0.0f, 0, 2048);
  return p;
}

TEST(VolleyKick, ClearanceNearHisGoalUnderPressureOrFromAClearingState) {
  struct Case {
    const char* name;
    float x, opponent_x;
    std::uint8_t state;
    std::uint16_t return_state;
    bool expected;
  };
  const Case cases[] = {
      {"pressed near his goal", -9000.0f, -7000.0f, kActVolley, kNoReturnState, true},
      {"near his goal, opponent far", -9000.0f, 0.0f, kActVolley, kNoReturnState, false},
      {"pressed far from his goal", 0.0f, 1000.0f, kActVolley, kNoReturnState, false},
      {"already clearing", 0.0f, 5000.0f, kActVolleyClear, kNoReturnState, true},
      {"back to a clearing jump", 0.0f, 5000.0f, kActVolley, kActJumpClear, true},
      {"back to a first-time kick", 0.0f, 5000.0f, kActVolley, kActFirstTimeKick, true},
  };
  for (const Case& c : cases) {
    const MatchPlayer& p = place_pair(c.x, c.opponent_x, c.state, c.return_state);
    EXPECT_EQ(clearance_situation(&p), c.expected) << c.name;
  }
}

TEST(VolleyKick, KeeperNearerToTheBallAheadWhenFacingAlongIt) {
  struct Case {
    const char* name;
    float keeper_x;
    std::uint16_t face;
    bool expected;
  };
  // The ball runs along +x from 8100 at 2048: 18 frames on it is about 144
  // further; the player stands at 8000.
  const Case cases[] = {
      {"keeper just beyond the ball point", 8400.0f, 0, true},
      {"keeper far beyond", 12000.0f, 0, false},
      {"keeper near but the face turned away", 8400.0f, 0x8000, false},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = place_pair(8000.0f, 0.0f, kActVolley, kNoReturnState);
    kvtest::place_scenario_player({.id = kKeeperIdSide1, .x = c.keeper_x, .z = 0.0f});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_nearer_to_ball_point(c.face, &p), c.expected) << c.name;
  }
}

TEST(VolleyKick, PressingOpponentOffTheBallPointBeyond192) {
  struct Case {
    const char* name;
    float opponent_offset;  // from the ball's point 10 frames on, along z
    bool expected;
  };
  const Case cases[] = {{"on the point", 100.0f, false}, {"off the point", 400.0f, true}};
  for (const Case& c : cases) {
    MatchPlayer& p = place_pair(0.0f, 3000.0f, kActVolley, kNoReturnState);
    const float bx = g_ball.prediction.x[10], bz = g_ball.prediction.z[10];
    kvtest::place_scenario_player({.id = kOpponent, .x = bx, .z = bz + c.opponent_offset});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(pressing_opponent_off_ball_point(&p, 10), c.expected) << c.name;
  }
}

}  // namespace
