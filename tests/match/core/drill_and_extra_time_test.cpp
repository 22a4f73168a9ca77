// The queries of play mode 5 and the extra-time goal query.
#include <gtest/gtest.h>

#include "match/core/mode5_queries.h"
#include "match/harness/match_harness.h"
#include "match/motion/extra_time_goal.h"

namespace {

// drill_kind is set while the play mode stays as the reset left it, so the kind has no effect: the
// rule queries answer false and the variant query falls back to 5.
TEST(DrillQueries, OutsidePlayMode5) {
  kvtest::reset_match_world();
  g_match_settings.drill_kind = 2;
  EXPECT_FALSE(mode5_kind2());
  EXPECT_EQ(mode5_kind0_variant(), 5);
  EXPECT_FALSE(mode5_rule_a());
  EXPECT_FALSE(mode5_rule_c());
  g_match_settings.drill_word = 9;
  EXPECT_EQ(mode5_word(), 9);  // in any play mode
}

// All steps change one settings object in place, so fields set earlier stay behind when the kind
// changes: drill_item is still 44 during the kind 1 checks.
TEST(DrillQueries, RulesByKind) {
  kvtest::reset_match_world();
  MatchSettings& s = g_match_settings;
  s.play_mode = 5;
  s.drill_kind = 2;
  s.drill_item = 20;
  EXPECT_TRUE(mode5_rule_a());
  EXPECT_FALSE(mode5_rule_b());
  EXPECT_TRUE(mode5_rule_c());
  s.drill_item = 44;  // beyond the items
  EXPECT_FALSE(mode5_rule_a());
  s.drill_kind = 1;
  s.drill_level = 6;
  EXPECT_TRUE(mode5_rule_b());
  EXPECT_TRUE(mode5_card_rule());
  // Level 6 satisfies rule b, level 7 no longer does, while rule a holds at 7.
  s.drill_level = 7;
  EXPECT_FALSE(mode5_rule_b());
  EXPECT_TRUE(mode5_rule_a());
  EXPECT_EQ(mode5_kind1_level(), 7);
  s.drill_kind = 0;
  s.drill_variant = 0;
  s.drill_restarts = 1;
  EXPECT_TRUE(mode5_rule_c());
  EXPECT_TRUE(mode5_variant0());
  s.drill_variant = 3;
  EXPECT_FALSE(mode5_rule_c());
  EXPECT_TRUE(mode5_variant3());
  // Level 7, variant 3 and the restarts value are still stored here, yet kind 3 meets none of the
  // three rules.
  s.drill_kind = 3;
  EXPECT_FALSE(mode5_rule_a() || mode5_rule_b() || mode5_rule_c());
}

TEST(ExtraTimeGoal, ByPeriodModeAndRule) {
  kvtest::reset_match_world();
  set_match_period(1);
  g_match_settings.extra_time_rule = 1;
  EXPECT_EQ(extra_time_goal_ends_match(), 0);
  set_match_period(2);
  g_match_settings.play_mode = 1;
  EXPECT_EQ(extra_time_goal_ends_match(), 1);
  g_match_settings.extra_time_rule = 2;
  EXPECT_EQ(extra_time_goal_ends_match(), 0);
  // The period is still 2: play mode 5 gives 1 even with rule 0, whereas play mode 1 gave 1 with
  // rule 1 and 0 with rule 2.
  g_match_settings.play_mode = 5;
  g_match_settings.extra_time_rule = 0;
  EXPECT_EQ(extra_time_goal_ends_match(), 1);
}

}  // namespace
