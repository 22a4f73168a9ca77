// The match report: what the post-match screens show, copied from the
// summary into two compact records right after it is built. Values are
// narrowed here to bytes and bit fields, so every number on those screens
// passes through the limits of these records.
#pragma once

#include <cstdint>

constexpr int kReportScorers = 18;
constexpr int kReportScorerGoals = 10;
constexpr int kReportEvents = 100;
constexpr int kReportCards = 25;
constexpr int kReportPlayers = 18;
// Bytes after the byte sum.
constexpr int kReportRecordBytes = 1440;
// The rating code of a player without a rating.
constexpr std::uint8_t kNoRatingCode = 21;
// A kind statistic of a player without kind statistics.
constexpr std::uint8_t kNoKindStatistic = 200;
// The player count of side 0 that marks a match without reports.
constexpr std::uint8_t kNoReports = 255;

// Lifetime: filled once per match by the result flow, read by the screens
// until the next match's result flow.
struct MatchReportRecord {
  std::uint32_t byte_sum = 0;
  // Nine figures, side 0 then side 1 each.
  std::uint8_t team_figures[9][2] = {};
  std::uint8_t possession = 0;
  std::uint8_t scorer_count[2] = {};
  std::uint8_t scorer_order[2][kReportScorers] = {};
  std::uint8_t scorer_slot[2][kReportScorers] = {};
  std::uint8_t scorer_goals[2][kReportScorers] = {};
  std::uint8_t goal_minutes[2][kReportScorers][kReportScorerGoals] = {};
  std::uint8_t event_count = 0;
  // minute, event code, slot (bits 0-6) with the side in bit 7
  std::uint8_t events[kReportEvents][3] = {};
  std::uint8_t card_count[2] = {};
  // minute, card code, slot
  std::uint8_t cards[2][kReportCards][3] = {};
  std::uint8_t slice_possession[2][8] = {};
  std::uint8_t row_shares[2][8][6] = {};
  // per slice, cell (row r, column c) at r + 6 c
  std::uint8_t cell_times[8][48] = {};
  std::uint8_t spare[2] = {};
};
extern MatchReportRecord g_match_report;

struct PlayerBlock {
  std::uint8_t zone_maps[3][18] = {};
  std::uint8_t spare[2] = {};
  std::uint32_t words[8] = {};
  float movement = 0.0f;
  std::uint8_t kind_statistics[8] = {};
};
struct PlayerReportBlocks {
  std::uint8_t slots[2][kReportPlayers] = {};
  std::uint8_t player_count[2] = {};
  std::int16_t model_ids[2][kReportPlayers] = {};
  PlayerBlock blocks[2][kReportPlayers];
};
extern PlayerReportBlocks g_player_blocks;

// Fills the report record from the summary; returns the byte sum.
std::uint32_t build_match_report();
void build_player_blocks();
// The 1440 bytes after the sum, in record order.
void report_record_bytes(const MatchReportRecord& r, std::uint8_t out[kReportRecordBytes]);
// One player's zone map (0, 1 or 2) as three bit planes of six row bytes.
void zone_map_bits(int side, int report, int map, std::uint8_t out[18]);
// 48 cell values to display codes 4 (highest) .. 0 (zero cells).
void rank_levels(const std::int32_t values[48], std::uint8_t out[48]);

// Readers of a player block.
int block_rating_code(const PlayerBlock& b);
int block_minutes(const PlayerBlock& b);
int block_group_mark(const PlayerBlock& b);
// Card code shown on the ratings screen: 1 second caution, 2 sent off,
// 0 a caution, -1 none.
int block_card_code(const PlayerBlock& b);
// The level codes 0..4 of one of the block's three zone maps, read back
// from its bit planes (a code above 4 reads as 0), cell (r, c) at r x 8 + c.
void block_zone_levels(const PlayerBlock& b, int map, std::uint8_t out[48]);
// Statistic j of the report as stored in the block (cut to its field).
std::uint32_t block_statistic(const PlayerBlock& b, int j);
