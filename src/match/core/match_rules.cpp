/*
 * Reads and edits the match rules, kept as a raw byte record whose first byte, the kind, selects
 * the layout of the bytes from offset 6 on. Kind 1 holds a block of rule entries per side, and
 * kind 2 holds handicap settings with one entry per side. The accessors find an entry by side and
 * index and go on only if it is active. The two tests then decide from the goals, either by
 * handicap arithmetic or through a registered callback.
 */
#include "match/core/match_rules.h"

#include "match/ai/tactics/team_tactics.h"
#include "platform/byte_order.h"


MatchRuleCallbacks g_match_rule_callbacks;

namespace {
constexpr int kKindOffset = 0;
constexpr int kSideByteOffset = 1;
constexpr int kSquadSizeOffset = 3;
constexpr int kLimitAOffset = 4;
constexpr int kLimitBOffset = 5;
// The side blocks and the handicap fields below share these bytes, so the kind must be checked
// before either is read. The block of side 1 starts at 6 + 156 = 162.
constexpr int kSideBlockOffset = 6;
constexpr int kSideBlockSize = 156;
constexpr int kSideBlockEntries = 2;
constexpr int kHandicapEnabledOffset = 6;
constexpr int kHandicapFlagOffset = 7;
constexpr int kHandicapGoalsOffset = 8;
constexpr int kHandicapTieOffset = 12;
constexpr int kHandicapEntryOffset = 14;
// Binary 00011011: the low three bits give level 3 and the top two give option 0.
constexpr std::uint8_t kDefaultSideByte = 0x1b;
constexpr std::uint8_t kActiveEntry = 2;
constexpr std::int16_t kNoBound = 0x7fff;

std::uint8_t* rb() { return g_match_rules.bytes; }

std::int16_t read_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(plat::load_u16_le(p)); }

const std::uint8_t* active_entry(int side, int index) {
  const std::uint8_t* e = match_rule_entry(side, index);
  return e && e[0] == kActiveEntry ? e : nullptr;
}

MatchRuleCallback callback(const MatchRuleCallback* table, int index) {
  return index >= 0 && index < kRuleCallbacks ? table[index] : nullptr;
}

// Callbacks get the goals in the order side 0, side 1, whichever side is asking. Side 1 with 2 own
// goals against 1 is passed as (1, 1, 2).
int call_rule(MatchRuleCallback cb, int side, std::int16_t own, std::int16_t other) {
  if (side == 1) return cb(static_cast<std::int16_t>(side), other, own);
  return cb(static_cast<std::int16_t>(side), own, other);
}
}  // namespace

MatchRules* match_rules() { return &g_match_rules; }
std::uint8_t match_squad_size() { return rb()[kSquadSizeOffset]; }
std::uint8_t match_rule_limit() { return rb()[kLimitAOffset]; }
std::uint8_t match_rule_limit_b() { return rb()[kLimitBOffset]; }

int match_rules_side_level(int side) {
  if (side != 0 && side != 1) return 3;
  return rb()[kSideByteOffset + side] & 7;
}

int match_rule_option() { return rb()[kSideByteOffset] >> 6; }
int match_rule_option_on() { return match_rule_option() != 0 ? 1 : 0; }

// Replaces only the top two bits and keeps the level below them: value 2 turns 0x1b into 0x9b.
// Values outside 0..3 are ignored.
void set_match_rule_option(int value) {
  if (value < 0 || value >= 4) return;
  rb()[kSideByteOffset] = static_cast<std::uint8_t>((rb()[kSideByteOffset] & 0x3f) | (value << 6));
}

std::uint8_t match_rules_kind() { return rb()[kKindOffset]; }
int match_rules_is_handicap() { return match_rules_kind() == 2 ? 1 : 0; }
// Gives 0 for other kinds, which keeps the getters built on it from taking side block bytes for
// handicap settings.
std::uint8_t handicap_enabled() { return match_rules_kind() == 2 ? rb()[kHandicapEnabledOffset] : 0; }
std::uint8_t handicap_flag() { return handicap_enabled() ? rb()[kHandicapFlagOffset] : 0; }
std::uint8_t handicap_tie_flag() { return handicap_enabled() ? rb()[kHandicapTieOffset] : 0; }

std::uint16_t side_handicap_goals(int side) {
  if (!handicap_flag() || (side != 0 && side != 1)) return 0;
  const std::uint8_t* p = rb() + kHandicapGoalsOffset + 2 * side;
  return plat::load_u16_le(p);
}

int side_rule_count(int side) {
  const std::uint8_t kind = match_rules_kind();
  if (kind == 1 && (side == 0 || side == 1)) return rb()[kSideBlockOffset + side * kSideBlockSize];
  if (kind == 2) return 0;
  // Also reached for kind 1 when the side is neither 0 nor 1.
  return 7;
}

std::uint8_t* match_rule_entry(int side, int index) {
  const std::uint8_t kind = match_rules_kind();
  if (side != 0 && side != 1) return nullptr;
  if (kind == 1 && index >= 0 && index < kRuleCallbacks)
    return rb() + kSideBlockOffset + side * kSideBlockSize + kSideBlockEntries + index * kRuleEntrySize;
  if (kind == 2 && index == 0) return rb() + kHandicapEntryOffset + side * kRuleEntrySize;
  return nullptr;
}

std::uint8_t match_rule_entry_kind(int side, int index) {
  const std::uint8_t* e = match_rule_entry(side, index);
  return e ? e[0] : 0;
}

std::uint8_t match_rule_a_enabled(int side, int index) {
  const std::uint8_t* e = active_entry(side, index);
  return e ? e[1] : 0;
}

// An inactive or disabled entry yields 0x7fff for the first bound and 0 for the second, so callers
// need no separate check.
std::int16_t match_rule_a_bound(int side, int index, int which) {
  const std::uint8_t* e = active_entry(side, index);
  if (!e || !e[1]) return which == 0 ? kNoBound : 0;
  return read_i16(e + (which == 0 ? 4 : 6));
}

std::uint8_t match_rule_value(int side, int index) {
  const std::uint8_t* e = active_entry(side, index);
  return e ? e[12] : 0;
}

std::int16_t match_rule_b_bound(int side, int index, int which) {
  const std::uint8_t* e = active_entry(side, index);
  if (!e || !e[12]) return which == 0 ? kNoBound : 0;
  return read_i16(e + (which == 0 ? 14 : 16));
}

int match_rule_a_met(int side, int index, std::int16_t own, std::int16_t other) {
  const std::uint8_t* e = active_entry(side, index);
  if (!e || !e[1]) return 0;
  if (match_rules_kind() == 2) {
    // Enabled with the flag clear, the rule is never met. Not enabled, the handicap goals read as
    // 0 and the plain goal difference decides.
    if (handicap_enabled() && handicap_flag() == 0) return 0;
    const int other_side = side ^ 1;
    std::int16_t d = static_cast<std::int16_t>(own - other - side_handicap_goals(other_side) + side_handicap_goals(side));
    if (d != 0) return d > 0 ? 1 : 0;
    if (!handicap_tie_flag()) return 0;
    // Level after the handicap, the goals of side 1 are compared with the handicap of side 0. Both
    // sides use the same two numbers with opposite signs, so at most one meets the rule. With
    // handicaps 1 and 0, a 1-2 score is level: side 0 gets 1 - 2 = -1 and side 1 gets 2 - 1 = 1,
    // so side 1 meets it.
    d = static_cast<std::int16_t>(side == 0 ? side_handicap_goals(0) - other : own - side_handicap_goals(0));
    return d > 0 ? 1 : 0;
  }
  MatchRuleCallback cb = callback(g_match_rule_callbacks.table_b, index);
  return cb ? call_rule(cb, side, own, other) : 0;
}

int match_rule_b_met(int side, int index, std::int16_t own, std::int16_t other) {
  const std::uint8_t* e = active_entry(side, index);
  if (!e || !e[12]) return 0;
  MatchRuleCallback cb = callback(g_match_rule_callbacks.table_a, index);
  return cb ? call_rule(cb, side, own, other) : 0;
}

void reset_match_record(MatchRules& rules) {
  // Must come first, as it overwrites the whole record, including the defaults set below.
  rules = MatchRules{};
  rules.bytes[kLimitAOffset] = 255;
  rules.bytes[kLimitBOffset] = 255;
  rules.bytes[kSideByteOffset] = kDefaultSideByte;
  rules.bytes[kSideByteOffset + 1] = kDefaultSideByte;
  rules.bytes[kSquadSizeOffset] = 23;
}

void reset_match_rules() {
  reset_match_record(g_match_rules);
  g_match_rule_callbacks = MatchRuleCallbacks{};
  reset_team_strategy_records();
}

// Writes the same two bits as set_match_rule_option, so the later call of the two wins.
void set_rivalry_bits(int level) {
  if (level < 0 || level >= 4) return;
  std::uint8_t& b = g_match_rules.bytes[1];
  b = static_cast<std::uint8_t>((b & 0x3f) | level << 6);
}

int rules_two_bit_value() { return g_match_rules.bytes[1] >> 6; }
