// The rule settings of the match being played: per-side levels, a menu
// option, the squad size, two limits and either per-side rule entries or a
// score-handicap block. Kept as the 340-byte record the match snapshot
// copies, read through the accessors below.
#pragma once

#include <cstdint>

constexpr int kMatchRulesSize = 340;
constexpr int kRuleEntrySize = 22;
constexpr int kRuleCallbacks = 7;

using MatchRuleCallback = int (*)(std::int16_t side, std::int16_t a, std::int16_t b);

// Lifetime: reset whenever the two teams of a match are applied.
struct MatchRules {
  std::uint8_t bytes[kMatchRulesSize] = {};
  bool operator==(const MatchRules&) const = default;
};
extern MatchRules& g_match_rules;  // in g_match_state
// The reset state: no entries, both limits 255, the default side bytes and
// a squad of 23.
void reset_match_record(MatchRules& rules);

// The rule callbacks the game mode installs for the rule entries. Code, not
// match state: kept apart from MatchRules so the match state holds values
// only. Lifetime: cleared with the rules.
struct MatchRuleCallbacks {
  MatchRuleCallback table_a[kRuleCallbacks] = {};
  MatchRuleCallback table_b[kRuleCallbacks] = {};
};
extern MatchRuleCallbacks g_match_rule_callbacks;

MatchRules* match_rules();
std::uint8_t match_squad_size();
std::uint8_t match_rule_limit();
std::uint8_t match_rule_limit_b();
int match_rules_side_level(int side);
int match_rule_option();
int match_rule_option_on();
void set_match_rule_option(int value);
std::uint8_t match_rules_kind();
int match_rules_is_handicap();
std::uint8_t handicap_enabled();
std::uint8_t handicap_flag();
std::uint8_t handicap_tie_flag();
std::uint16_t side_handicap_goals(int side);
int side_rule_count(int side);
std::uint8_t* match_rule_entry(int side, int index);
std::uint8_t match_rule_entry_kind(int side, int index);
std::uint8_t match_rule_a_enabled(int side, int index);
std::int16_t match_rule_a_bound(int side, int index, int which);
std::uint8_t match_rule_value(int side, int index);
std::int16_t match_rule_b_bound(int side, int index, int which);
int match_rule_a_met(int side, int index, std::int16_t own, std::int16_t other);
int match_rule_b_met(int side, int index, std::int16_t own, std::int16_t other);
void reset_match_rules();
// The rivalry level of the match: bits 6-7 of byte 1. A level of 4 or more
// changes nothing.
void set_rivalry_bits(int level);
int rules_two_bit_value();
