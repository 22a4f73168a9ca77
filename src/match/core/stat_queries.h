// Statistics queries over the event log and the per-player counters: the
// nine sums of a per-player count over players and periods, the shots of a
// player, the attack summary of a shot, the pass-chain pairs, the display
// list of the result screens and the decoded run records.
#pragma once

#include <cstdint>

// The members of the sum family (the first argument of sum_match_stat). The
// type numbers of each member carry the member in their top byte.
constexpr int kGoalSum = 0;        // types 0..7
constexpr int kShotSum = 1;        // 0x1000000..0x1000007
constexpr int kPassSum = 2;        // kinds 0..2
constexpr int kFoulSum = 3;        // 0x3000000..0x3000003
constexpr int kCardSum = 4;        // 0x4000000..0x4000001
constexpr int kSpecialSum = 5;     // 0x5000000..0x5000004
constexpr int kWingSum = 6;        // 0x6000000..0x6000002
constexpr int kPossessionSum = 7;  // kinds 0..2
constexpr int kKeeperSum = 8;      // 0x8000000..0x800000C

// The period selector of the whole match (the others are the periods 0..9).
constexpr int kWholeMatch = 10;

// The count of one member for one player (team 0/1, squad slot 0..31) over a
// period selector; 0 for a player without a line-up index or an unknown type.
int player_stat_count(int member, int team, int slot, std::uint32_t type, int selector);
// Shots of a player whose record has a contributor cell of the player in the
// type's roles (types 0x1000000..0x1000007).
int count_events_in_period(int team, int slot, std::uint32_t type, int selector);

// Column and row of a statistics zone index.
inline int zone_column(int zone) { return zone & 7; }
inline int zone_row(int zone) { return (zone / 8) & 31; }

// The attack that led to shot record j (1-based, shot records in log order).
struct AttackSegment {
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
  std::uint8_t kind = 0;
  std::uint8_t moved = 0;
  float from_x = 0.0f, from_z = 0.0f;
  float to_x = 0.0f, to_z = 0.0f;
  bool operator==(const AttackSegment&) const = default;
};
struct AttackSummary {
  std::uint8_t shooter = 0;  // PlayerCode
  std::uint8_t minute = 0;
  std::uint8_t scored = 0;
  std::uint8_t assist_slot = 0;  // 255 when not scored
  std::uint16_t score[2] = {};
  std::uint16_t distance = 0;  // whole metres from the goal centre
  std::uint8_t segment_count = 0;
  AttackSegment segments[3];
  float outcome_x = 0.0f, outcome_z = 0.0f;
  bool operator==(const AttackSummary&) const = default;
};
// All zero for a missing record.
AttackSummary attack_summary(int j);

// Pairs of consecutive pass-chain elements: length - 1 of them; for k below
// the count the passer, the receiver and the receiver's zone, else 255
// (players) and 0 (zone).
int pass_chain_pair_count();
std::uint8_t pass_chain_passer(int k);
std::uint8_t pass_chain_receiver(int k);
std::uint8_t pass_chain_receiver_zone(int k);

// The log records shown in the result list, and their display words (bits
// 24..31 minute, 16..23 display code, 8..12 squad slot, bit 0 team) written
// up to the capacity; the number written.
int display_list_count();
int display_list(std::uint32_t* out, int capacity);

// Run j (1-based, run records in log order) decoded; every field 255 when j
// is out of range.
struct RunSummary {
  std::uint8_t first_team = 255;
  std::uint8_t last_code = 255;
  std::uint8_t first_column = 255, first_row = 255;
  std::uint8_t last_column = 255, last_row = 255;
  std::uint8_t set_play = 255;  // the run began with event code 24..27
  std::uint8_t first_slot = 255;
  std::uint8_t last_slot = 255;
  std::uint8_t players = 255;
  std::uint16_t frames = 255;
  bool operator==(const RunSummary&) const = default;
};
int run_count();
RunSummary run_summary(int j);
