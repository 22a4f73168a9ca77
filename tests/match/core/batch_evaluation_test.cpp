#include <gtest/gtest.h>

#include <vector>

#include "match/core/event_log.h"
#include "match/core/match_ratings.h"
#include "match/core/match_rules.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"

namespace {

// The figures of the harness: ids 1..11 are team 0's squad slots 0..10, ids
// 12..22 team 1's; every role is 0 unless a test sets one.
class BatchEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
    ASSERT_EQ(match_rules_side_level(0), 3);  // v = 0 in the shot factors
  }
  struct Entry {
    int team, slot, code, category;
    float x = 0.0f, z = 0.0f;
    int minute = 10;
    std::uint32_t frame = 100;
    int aux = 255;
  };
  static void run(int first, const std::vector<Entry>& entries) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const Entry& s = entries[k];
      g_match_statistics.ring[(first + static_cast<int>(k)) % kEventRingSize] =
          kvtest::match_event(s.team, s.slot, s.code, s.category, s.minute, s.x, s.z, s.aux, s.frame);
    }
    evaluate_batch(first, (first + static_cast<int>(entries.size())) % kEventRingSize);
  }
  static int points(int team, int slot) { return g_match_statistics.stats.points[team][lineup_index(team, slot)]; }
  static void set_role(int id, int role) { g_match_players.slots[id].role = static_cast<std::uint8_t>(role); }
};

TEST_F(BatchEvaluationTest, ABatchWithoutListedEntriesOnlyDrains) {
  motion_player_of(g_match_players.slots[6])->active = 0;  // team 0, slot 5 off the pitch
  match_stat_set(0, 2, 5);                                 // transient codes are replaced
  match_stat_set(1, 2, 30);                                // lasting ones stay
  // 40 minutes at match length 0: 40 x 0.8 x 1.3 x 0.25 x 0.7878 = 8.19 points,
  // 0.48 of them rounded: 4.
  run(99, {{0, 1, 19, 0, 0.0f, 0.0f, 0}, {1, 3, 20, 0, 0.0f, 0.0f, 40}});  // across the ring end
  for (int t = 0; t < 2; ++t)
    for (int slot = 0; slot < 11; ++slot) EXPECT_EQ(points(t, slot), t == 0 && slot == 5 ? 0 : -4) << t << "," << slot;
  EXPECT_EQ(match_stat_get(0, 2), 0);
  EXPECT_EQ(match_stat_get(1, 2), 30);
}

TEST_F(BatchEvaluationTest, OffsideRewardsTheDefendersByPositionCode) {
  set_role(13, 1);   // code 1: 8
  set_role(14, 5);   // code 3: 11 with the trait bit
  set_role(15, 8);   // code 4: 4
  set_role(16, 10);  // code 6: 1
  g_team_data.squads[1][2].ability[7] |= 1u << 28;
  run(0, {{0, 9, 43, 0}});
  EXPECT_EQ(points(1, 1), 4);  // 0.48 x 8
  EXPECT_EQ(points(1, 2), 5);  // 0.48 x 11
  EXPECT_EQ(points(1, 3), 2);  // 0.48 x 4
  EXPECT_EQ(points(1, 4), 0);  // 0.48 x 1
  EXPECT_EQ(points(1, 0), 0);
  EXPECT_EQ(points(0, 9), 0);
}

TEST_F(BatchEvaluationTest, PassesForwardAfterACarryAndToTheOtherTeam) {
  // A carry, then a pass from x 6000 gaining 6732.5 to a team-mate: passer
  // 9.5 x 0.5 + 3 (the carry) = 7.75 -> 4, receiver 7.3 x 0.5 = 3.65 -> 2,
  // and the passer's highlight for a central carry, 8.
  run(0, {{0, 5, 0, 13, 5000.0f, 0.0f}, {0, 5, 0, 1, 6000.0f, 0.0f}, {0, 6, 2, 0, 12732.5f, 0.0f}});
  EXPECT_EQ(points(0, 5), 4);
  EXPECT_EQ(points(0, 6), 2);
  EXPECT_EQ(match_stat_get(0, 5), 8);
  // A pass lost to the other team: -5 and +5, 0.48 of them.
  run(10, {{0, 7, 0, 1, 0.0f, 0.0f}, {1, 3, 2, 0, 0.0f, 0.0f}});
  EXPECT_EQ(points(0, 7), -2);
  EXPECT_EQ(points(1, 3), 2);
}

TEST_F(BatchEvaluationTest, TackleAndBallWon) {
  set_role(4, 2);
  // A tackle in the own half on the left: 2.5 + 3 -> 3, highlight 4.
  run(0, {{0, 3, 4, 0, -1000.0f, -4000.0f}});
  EXPECT_EQ(points(0, 3), 3);
  EXPECT_EQ(match_stat_get(0, 3), 4);
  // Team 1's slot 7 (a keeper role: loser factor 2.5) passes, team 0's slot 4
  // (role 10: winner factor 1.7) wins the ball wide right in the opponents'
  // half and keeps it: amount 5 + 3; the pass itself is lost (-5 / +5).
  set_role(5, 10);
  run(20, {{1, 7, 0, 1, 0.0f, 0.0f}, {0, 4, 8, 0, 2000.0f, 4000.0f}, {0, 4, 2, 0, 2500.0f, 4000.0f}});
  EXPECT_EQ(points(0, 4), 9);    // (1.7 x 8 + 5) x 0.48 = 8.93
  EXPECT_EQ(points(1, 7), -12);  // (-2.5 x 8 - 5) x 0.48 = -12
  EXPECT_EQ(match_stat_get(0, 4), 3);
}

TEST_F(BatchEvaluationTest, ScoredShot) {
  g_match_statistics.stats.goal_batch = 1;
  side_match_record(0).goals = 1;  // the team's first goal from level: importance 4, a = 1.25
  set_role(13, 1);
  // The shooter carries the ball 1000 units and shoots from 2560 in front of
  // the goal centre. Shooter: build-up 5 x 7.875 - 8 and 4 x 7.875 x 0.4
  // (w = 1.25 x 1.0 x 4.5), 3 as run starter: 46.975 -> 23; highlight 63
  // for a shot of category 3. Keeper: -1.25 x 2560 / 10772 x 100 -> -14.
  // Team 1's slot 1 (position code 1): -(8212 / 10772) x 30 x 1.25 -> -14.
  run(0, {{0, 9, 0, 13, 9905.0f, 0.0f}, {0, 9, 3, 3, 10905.0f, 0.0f, 10, 100, 0}});
  EXPECT_EQ(points(0, 9), 23);
  EXPECT_EQ(match_stat_get(0, 9), 63);
  EXPECT_EQ(points(1, 0), -14);
  EXPECT_EQ(points(1, 1), -14);
  EXPECT_EQ(points(1, 2), 0);
}

TEST_F(BatchEvaluationTest, SavedAndMissedShots) {
  const std::uint32_t half_second = g_sim_rate.sim_fps / 2;
  // Saved by the keeper (role 0) half a second later, 6.23 m away: the keeper
  // gets 5 (category 9) and min(28 - 10, 25) = 18 -> 11; the shooter 3 as run
  // starter, -(22 - 12.46) x 0.5 for the slow shot and 5 x 1.4 - 8 -> -1.
  run(0, {{0, 9, 3, 18, 10905.0f, 0.0f, 10, 100, 0}, {1, 0, 16, 9, -12500.0f, 0.0f, 10, 100 + half_second}});
  EXPECT_EQ(points(1, 0), 11);
  EXPECT_EQ(points(0, 9), -1);
  EXPECT_EQ(match_stat_get(0, 9), 9);
  // Off target and out 2 m wide of the post: -0.17 x (25 - 5.05), -1.4 x
  // sqrt(2) and 5 x 0.84 - 8: -9.17 -> -4.
  run(10, {{0, 8, 3, 3, 10905.0f, 0.0f}, {1, 0, 20, 0, 0.0f, 256.0f * 5.71484375f, 10, 100, 0}});
  EXPECT_EQ(points(0, 8), -4);
}

}  // namespace
