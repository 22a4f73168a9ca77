/*
 * Checks the match rules record, a byte array read through accessor functions, together with its
 * callback table. Byte 0 selects the kind of rules, and the kind decides where a side's entries
 * lie and which tests can be met. The tests write raw bytes at fixed offsets and read them back
 * through the accessors, so they pin the layout as well as the results. Both the record and the
 * callbacks are global, so each test resets them before relying on defaults.
 */
#include <gtest/gtest.h>

#include "match/harness/match_harness.h"

namespace {

// Stores the low byte first, the order in which the accessors read 16-bit values.
void write_u16(int at, std::uint16_t v) {
  g_match_rules.bytes[at] = static_cast<std::uint8_t>(v);
  g_match_rules.bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(MatchRules, DefaultsAfterReset) {
  // Dirties a byte at the front and one far into the record, so that the reset has something to
  // clear.
  g_match_rules.bytes[0] = 1;
  g_match_rules.bytes[200] = 9;
  reset_match_rules();
  EXPECT_EQ(match_squad_size(), 23);
  EXPECT_EQ(match_rule_limit(), 255);
  EXPECT_EQ(match_rule_limit_b(), 255);
  EXPECT_EQ(match_rules_side_level(0), 3);
  EXPECT_EQ(match_rules_side_level(1), 3);
  EXPECT_EQ(match_rule_option(), 0);
  EXPECT_EQ(match_rule_option_on(), 0);
  EXPECT_EQ(match_rules_kind(), 0);
  EXPECT_EQ(match_rule_entry(0, 0), nullptr);
  EXPECT_EQ(side_rule_count(0), 7);
  EXPECT_EQ(match_rule_a_bound(0, 0, 0), 0x7fff);
  EXPECT_EQ(match_rule_a_bound(0, 0, 1), 0);
  EXPECT_EQ(match_rule_b_bound(1, 3, 0), 0x7fff);
  EXPECT_EQ(g_match_rules.bytes[200], 0);
}

TEST(MatchRules, LevelsAndOption) {
  reset_match_rules();
  g_match_rules.bytes[2] = 0x05;
  EXPECT_EQ(match_rules_side_level(1), 5);
  EXPECT_EQ(match_rules_side_level(2), 3);
  // The whole record is copied to show that the refused option 4 changes no byte at all.
  const MatchRules before = g_match_rules;
  set_match_rule_option(4);
  EXPECT_EQ(g_match_rules, before);
  set_match_rule_option(1);
  EXPECT_EQ(match_rule_option(), 1);
  EXPECT_EQ(match_rule_option_on(), 1);
  EXPECT_EQ(match_rules_side_level(0), 3);
  EXPECT_GE(g_match_rules.bytes[1], 64);
}

TEST(MatchRules, ScoreHandicap) {
  reset_match_rules();
  g_match_rules.bytes[0] = 2;   // score handicap
  g_match_rules.bytes[6] = 1;   // enabled
  g_match_rules.bytes[7] = 1;   // flag
  write_u16(10, 1);             // side 1 leads by one goal
  for (int side = 0; side < 2; ++side) {
    // Entries are 22 bytes apart from byte 14 on, so side 1 starts at byte 36.
    g_match_rules.bytes[14 + side * 22] = 2;      // active entry
    g_match_rules.bytes[14 + side * 22 + 1] = 1;  // test A on
  }
  EXPECT_EQ(match_rules_is_handicap(), 1);
  EXPECT_EQ(side_handicap_goals(1), 1);
  EXPECT_EQ(side_handicap_goals(0), 0);
  EXPECT_EQ(side_rule_count(0), 0);
  EXPECT_EQ(match_rule_a_met(0, 0, 1, 1), 0);  // d = -1
  EXPECT_EQ(match_rule_a_met(1, 0, 1, 1), 1);  // d = 1
  // A level score with the tie flag.
  write_u16(10, 0);
  EXPECT_EQ(match_rule_a_met(0, 0, 1, 1), 0);
  g_match_rules.bytes[12] = 1;
  write_u16(8, 2);
  EXPECT_EQ(match_rule_a_met(0, 0, 3, 1), 1);  // d = 2 - 1 + ... -> tie rule: 2 - 1 > 0
  // The flag off leaves every handicap test unmet.
  g_match_rules.bytes[7] = 0;
  // Even a lead of 5 to 0 does not meet the test now.
  EXPECT_EQ(match_rule_a_met(1, 0, 5, 0), 0);
  EXPECT_EQ(side_handicap_goals(1), 0);
}

TEST(MatchRules, EntriesAndCallbacks) {
  reset_match_rules();
  g_match_rules.bytes[0] = 1;
  // The count of 4 does not limit the lookup: entry 6 is still found, at 162 + 2 + 6 * 22 = 296,
  // and only index 7 is refused.
  g_match_rules.bytes[162] = 4;                 // side 1 count
  std::uint8_t* e = match_rule_entry(1, 6);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, g_match_rules.bytes + 162 + 2 + 6 * 22);
  EXPECT_EQ(match_rule_entry(1, 7), nullptr);
  EXPECT_EQ(side_rule_count(1), 4);
  e[0] = 2;
  e[12] = 1;
  e[14] = 0x34;
  e[15] = 0x12;
  EXPECT_EQ(match_rule_b_bound(1, 6, 0), 0x1234);
  EXPECT_EQ(match_rule_value(1, 6), 1);
  EXPECT_EQ(match_rule_b_met(1, 6, 1, 2), 0);  // no callback
  // The callback accepts just one order of arguments, so a result of 1 proves that the two scores
  // arrive swapped for side 1.
  g_match_rule_callbacks.table_a[6] = [](std::int16_t side, std::int16_t a, std::int16_t b) {
    return side == 1 && a == 2 && b == 1 ? 1 : 0;
  };
  EXPECT_EQ(match_rule_b_met(1, 6, 1, 2), 1);  // side 1 gets (other, own)
  // A side outside 0 and 1 never reaches an entry, in either kind.
  EXPECT_EQ(match_rule_entry(5, 0), nullptr);
  g_match_rules.bytes[0] = 2;
  EXPECT_EQ(match_rule_entry(5, 0), nullptr);
  EXPECT_EQ(match_rule_entry(1, 0), g_match_rules.bytes + 36);
  // The reset must drop the callback as well, or it would stay installed for later tests.
  reset_match_rules();
  EXPECT_EQ(g_match_rule_callbacks.table_a[6], nullptr);
}

}  // namespace
