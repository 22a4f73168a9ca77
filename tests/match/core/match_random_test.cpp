/*
 * Checks the match's seeded random stream, the 16-bit angle arithmetic and two player helpers
 * built on the match world. The random tests save and restore the generator state to replay a
 * draw, which shows both its value and how many steps it consumed. The angle tests use a full turn
 * of 65536, with angle 0 along +x and a quarter turn along -z, and they pin exact integer results
 * including wrap-around. The player tests need a reset world first, because they write into its
 * player slots.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "match/harness/match_harness.h"
#include "match/motion/motion_geometry.h"

namespace {

TEST(MatchRandom, DrawSequenceAndZeroState) {
  set_match_random_state(0);
  const std::int32_t a = match_random_below(32767);
  set_match_random_state(1);
  const std::int32_t b = match_random_below(32767);
  EXPECT_EQ(a, b);  // a state of 0 counts as 1
  // First step from 1: x = 1 ^ (1 << 17) = 0x20001; x ^= x >> 15 -> 0x20005.
  EXPECT_EQ(match_random_state(), 0x20005u);
  // The state is scaled to the bound as a fraction of 2^32: 131077 * 32767 / 4294967296 is just
  // above 1, and the cast cuts it to 1.
  EXPECT_EQ(a, static_cast<std::int32_t>(0x20005 / 4294967296.0 * 32767));
}

TEST(MatchRandom, BelowSpreadAndChance) {
  set_match_random_state(777);
  const std::uint32_t before = match_random_state();
  EXPECT_EQ(match_random_below(1), 0);
  EXPECT_NE(match_random_state(), before);  // still advances
  bool negative_seen = false;
  for (int i = 0; i < 200; ++i) {
    const std::int32_t v = match_random_below(10);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
    // A negative bound gives -(|m| - 1)..0; a bound of 0 gives 0 (and
    // still draws).
    const std::uint32_t at = match_random_state();
    const std::int32_t n = match_random_below(-10);
    EXPECT_GE(n, -9);
    EXPECT_LE(n, 0);
    negative_seen = negative_seen || n < 0;
    set_match_random_state(at);
    EXPECT_EQ(match_random_below(10), -n);  // the same draw, negated
    set_match_random_state(at);
    EXPECT_EQ(match_random_below(0), 0);
    EXPECT_NE(match_random_state(), at);
    const std::int32_t s = match_random_spread(3);
    EXPECT_GE(s, -3);
    EXPECT_LE(s, 3);
  }
  EXPECT_TRUE(negative_seen);
  const std::uint32_t s0 = match_random_state();
  EXPECT_EQ(match_random_spread(-1), 0);
  // Rewinding to s0 lets the steps be counted: a spread of -1 returns 0 but must leave the stream
  // exactly where two plain draws leave it, or later draws would shift.
  set_match_random_state(s0);
  match_random_below(5);
  match_random_below(5);
  const std::uint32_t two_draws = match_random_state();
  set_match_random_state(s0);
  match_random_spread(-1);
  EXPECT_EQ(match_random_state(), two_draws);
  EXPECT_FALSE(match_random_chance(0));
  EXPECT_TRUE(match_random_chance(100));
}

TEST(Angles, TurnAndGap) {
  // The target comes first, then the current angle and the largest step. From 0 toward 0x9000 the
  // short way is backward, so a step of 0x100 wraps to 0xff00.
  EXPECT_EQ(turn_angle_toward(100, 90, 10), 100u);
  EXPECT_EQ(turn_angle_toward(0, 65530, 10), 0u);
  EXPECT_EQ(turn_angle_toward(30000, 0, 10), 10u);
  EXPECT_EQ(turn_angle_toward(0x9000, 0, 0x100) & 0xffff, 0xff00u);
  // The gap is counted in units of 256, so half a turn is 128, and it takes the short way across
  // zero: 0xF000 to 0x1000 is 0x20.
  EXPECT_EQ(angle_gap(0, 0x8000), 128u);
  EXPECT_EQ(angle_gap(0x8000, 0), 128u);
  EXPECT_EQ(angle_gap(0xF000, 0x1000), 0x20u);
  // A gap of 10 still counts as near when the limit is 10, so the angle stays at 90. A gap of 110
  // turns by the step of 5.
  EXPECT_EQ(turn_angle_unless_near(100, 90, 5, 10), 90u);
  EXPECT_EQ(turn_angle_unless_near(200, 90, 5, 10), 95u);
  EXPECT_EQ(turn_angle_toward_coarse(1000, 0, 1), 256u);
  // The one-way turn ignores the short way: the target lies 100 above, yet the angle goes down by
  // 10 and wraps to 65526.
  EXPECT_EQ(turn_angle_one_way(100, 0, 10, 1) & 0xffff, 65526u);
}

TEST(Angles, ScaledTurnFollowsTheRate) {
  kvtest::reset_match_world(1, 1);
  // At rate kind 1 the step of 100 is scaled by 1.2 to 120.
  EXPECT_EQ(turn_angle_toward_scaled(1000, 0, 100), 120u);
}

TEST(Angles, Arctangent) {
  EXPECT_EQ(atan2_angle16(0, 100), 0);
  EXPECT_EQ(atan2_angle16(100, 0), 0x4000);
  EXPECT_EQ(atan2_angle16(0, -100), 0x8000);
  EXPECT_EQ(atan2_angle16(-100, 0), 0xC000);
  EXPECT_EQ(atan2_angle16(100, 100), 0x2000);
  // The exact angle would be about 104, so the result of 80 pins the routine's coarse resolution.
  EXPECT_EQ(atan2_angle16(1, 100), 80);
  EXPECT_EQ(atan2_angle16(0, 0), 0);
  EXPECT_EQ(angle_to_point(0, 0, 100, 0), 0);
  EXPECT_EQ(angle_to_point(0, 0, 0, -100), 0x4000);
  EXPECT_EQ(angle_distance(0x8001, 0), 0x7FFFu);
}

// Every octant's edges, the halving of magnitudes from 2^23 up and the
// extremes of 32 bits, as the first version of the routine gave them.
TEST(Angles, ArctangentOctantEdgesAndExtremes) {
  struct Case {
    std::int32_t s, c;
    std::uint16_t angle;
  };
  // INT32_MIN has no positive counterpart in 32 bits, which makes its magnitude an edge case.
  // INT32_MAX against INT32_MIN is off the diagonal by one, and the result lands 0x20 beyond
  // 0x6000.
  const Case cases[] = {
      {INT32_MIN, 0, 0xc000},          {0, INT32_MIN, 0x8000},      {INT32_MIN, INT32_MIN, 0xa000},
      {INT32_MAX, INT32_MIN, 0x6020},  {INT32_MIN, INT32_MAX, 0xdfe0}, {8388608, 8388613, 0x1fe0},
      {-16777213, 1073741824, 0xff90}, {7, -3, 0x5060},             {-7, -7, 0xa000},
      {-3, 7, 0xefa0},                 {5, -5, 0x6000},             {-5, 5, 0xe000},
      {-1, -100000, 0x8000},
  };
  for (const Case& k : cases) EXPECT_EQ(atan2_angle16(k.s, k.c), k.angle) << k.s << ", " << k.c;
}

TEST(Angles, DirectionSteps) {
  EXPECT_EQ(dir_step_x(0, 1000), 1000);
  EXPECT_EQ(dir_step_z(0, 1000), 0);
  EXPECT_EQ(dir_step_z(0x4000, 1000), -1000);
  EXPECT_EQ(dir_step_x(0x8000, 1000), -1000);
  EXPECT_EQ(dir_step_z(0xC000, 1000), 1000);
  // Arithmetic shift: negative results round toward minus infinity.
  EXPECT_EQ(dir_step_x(0x8000, 1), -1);
}

// A speed of 256 is one pitch unit per 60 Hz frame: 60 / fps units per
// logic frame, the same distance per second at both rates.
TEST(Figures, MovePlayerBySpeedAtBothRates) {
  for (int kind : {0, 1}) {
    kvtest::reset_match_world(1, kind);
    MatchPlayer& p = kvtest::place_player(3, 100.0f, 50.0f, 0);
    p.speed = 256;
    move_player_by_speed(&p);
    const float step = 60.0f / g_sim_rate.sim_fps;
    EXPECT_NEAR(p.x, 100.0f + step, 0.001f) << kind;
    p.x = 101.0f;
    EXPECT_EQ(p.z, 50.0f);
    p.speed = 0;
    move_player_by_speed(&p);
    EXPECT_EQ(p.vx, 0.0f);
    EXPECT_NEAR(p.x, 101.0f, 0.01f);
    // An inactive motion player must hold its place even at speed 5000, which would otherwise move
    // it by more than 19 units.
    motion_player_of(p)->active = 0;
    p.speed = 5000;
    move_player_by_speed(&p);
    EXPECT_NEAR(p.x, 101.0f, 0.01f);
  }
}

TEST(Figures, ClosestToAttackedGoal) {
  kvtest::reset_match_world();
  reset_play_state();
  // Equal distances everywhere make the tie rule decide, so side 1, ids 12 to 22, answers 22 until
  // its players lose their action state and the answer becomes 0.
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].goal_dist_sq = 1000000;
  g_match_players.slots[5].goal_dist_sq = 100;
  g_match_players.slots[9].goal_dist_sq = 100;
  EXPECT_EQ(closest_to_attacked_goal(0), 9);  // tie: the higher id
  EXPECT_EQ(closest_to_attacked_goal(1), 22);
  for (int id = 12; id <= 22; ++id) g_match_players.slots[id].action_state = kNoActionState;
  EXPECT_EQ(closest_to_attacked_goal(1), 0);
  // Squad rows count from 0, so row 8 of side 0 is player 9. Blocking him leaves player 5 as the
  // closest.
  g_team_data.squads[0][8].blocked = 1;
  EXPECT_FALSE(player_is_active(&g_match_players.slots[9]));
  EXPECT_EQ(closest_to_attacked_goal(0), 5);
}

}  // namespace
