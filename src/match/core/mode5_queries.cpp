/*
 * Answers which match rules apply in the running drill and keeps the drill's flags. Each sub-kind
 * test goes through kind(), which yields 5 outside play mode 5, so those tests fail there without
 * checking the mode themselves. The rule queries then look at the settings, the level or the item,
 * depending on the sub-kind.
 */
#include "match/core/mode5_queries.h"

#include "match/core/team_data.h"


namespace {
// Outside play mode 5 the kind reads as 5, which no query names.
constexpr std::int32_t kNoDrillKind = 5;
constexpr std::int32_t kMaxLevel = 7;
constexpr std::int32_t kMaxItem = 43;

std::int32_t kind() {
  return mode5_active() ? static_cast<std::int32_t>(g_match_settings.drill_kind) : kNoDrillKind;
}
std::int32_t variant() { return g_match_settings.drill_variant; }
// A level outside 0..7 becomes -1, which matches none of the rule tests; item() does the same
// outside 0..43.
std::int32_t level() {
  const std::int32_t l = g_match_settings.drill_level;
  return l >= 0 && l <= kMaxLevel ? l : -1;
}
std::int32_t item() {
  const std::int32_t i = g_match_settings.drill_item;
  return i >= 0 && i <= kMaxItem ? i : -1;
}
bool kind0_variant(std::int32_t v) { return kind() == 0 && variant() == v; }
}  // namespace

bool mode5_active() { return g_match_settings.play_mode == kPlayModeDrills; }
bool mode5_kind0() { return kind() == 0; }
bool mode5_kind1() { return kind() == 1; }
bool mode5_kind2() { return kind() == 2; }
bool mode5_kind4() { return kind() == 4; }
// Returns 5 outside sub-kind 0, because 0 is itself a variant.
std::int32_t mode5_kind0_variant() { return kind() == 0 ? variant() : 5; }
// Passes the setting on without the range check of level(). A result of 0 can mean level 0 or
// another sub-kind.
std::int32_t mode5_kind1_level() { return kind() == 1 ? g_match_settings.drill_level : 0; }
bool mode5_card_rule() { return kind() == 0 || kind() == 4 || (kind() == 1 && level() == 6); }
std::int32_t mode5_word() { return g_match_settings.drill_word; }
bool mode5_extra_flag() { return mode5_active() && g_match_settings.drill_extra == 1; }
bool mode5_variant0() { return kind0_variant(0); }
bool mode5_variant1() { return kind0_variant(1); }
bool mode5_variant2() { return kind0_variant(2); }
bool mode5_variant3() { return kind0_variant(3); }
bool mode5_variant4() { return kind0_variant(4); }

// Sub-kinds 0 and 4 follow the settings, 0 only in variant 0; sub-kind 1 goes by level and 2 by
// item.
bool mode5_rule_a() {
  const MatchSettings& s = g_match_settings;
  const std::int32_t i = item();
  switch (kind()) {
    case 0: return s.drill_variant == 0 && s.drill_fouls == 1;
    case 1: return level() == 6 || level() == 7;
    case 2: return (i >= 20 && i <= 24) || (i >= 38 && i <= 41);
    case 4: return s.drill_fouls == 1;
    default: return false;
  }
}

// Level 7 of sub-kind 1 is absent here, though it switches on rules a and c.
bool mode5_rule_b() {
  const MatchSettings& s = g_match_settings;
  const std::int32_t i = item();
  switch (kind()) {
    case 0: return s.drill_variant == 0 && s.drill_offside == 1;
    case 1: return level() == 6;
    case 2: return i == 8 || i == 9 || i == 29 || i == 35;
    case 4: return s.drill_offside == 1;
    default: return false;
  }
}

bool mode5_rule_c() {
  const MatchSettings& s = g_match_settings;
  switch (kind()) {
    case 0: return s.drill_variant == 0 && s.drill_restarts == 1;
    case 1: return level() == 6 || level() == 7;
    case 2: return true;
    case 4: return s.drill_restarts == 1;
    default: return false;
  }
}

void reset_drill_flags() { g_drill_flags = DrillFlags{}; }

void set_mode5_completion_flag() {
  const std::int32_t k = kind();
  // The range check also keeps the index inside completed[3], since kind() can be 4 or 5.
  if (k >= 0 && k <= 2) g_drill_flags.completed[k] = 1;
}

void set_mode5_goal_flag() { g_drill_flags.goal = 1; }

void set_mode5_ring_request(std::uint32_t v) {
  // Outside sub-kind 0 the request is dropped and the value stored earlier stays.
  if (mode5_kind0()) g_drill_flags.ring_request = v;
}
std::uint32_t mode5_ring_request() { return mode5_kind0() ? g_drill_flags.ring_request : 0; }
