// The statistics module's calls as the match frame, the out-of-play handling
// and the score layer use them.
#pragma once

#include <cstdint>

// Squad slot value that sums all 32 squad slots.
constexpr int kAllSquadSlots = 255;

// The statistics module's own values the score layer reads and writes.
// Lifetime: per match; reset by reset_match_stats_values.
struct MatchStatsValues {
  std::uint8_t restart_flag = 0;
  std::uint8_t flag = 0;
  std::uint16_t word_a = 0;
  std::uint16_t word_b = 0;
  std::uint8_t option_byte = 0;
  bool operator==(const MatchStatsValues&) const = default;
};
extern MatchStatsValues& g_match_stats_values;  // in g_match_state
void reset_match_stats_values();

void record_lineup_in_statistics();
void reset_period_statistics();
void update_player_match_records();
// Records that the ball went out.
void note_ball_out(int value);
// The player's contact-frame count (0 for 255).
std::uint32_t player_contact_frames(std::uint8_t id);
struct MatchPlayer;
// The player owns more than three of the newest play events before the
// first one by a player of the other side.
bool solo_run_test(const MatchPlayer* player);
// The first and last time row of a period selector: 0..7 one slice, 8 the
// first half, 9 the second half, 10 the whole match.
void stat_period_range(int period, int& first, int& last);
// One of the nine sums of a per-player count (stat_queries.h): side 2 (or
// above) both sides, squad slot 32 or above all 32; truncated to 16 bits.
std::int32_t sum_match_stat(int variant, int side, int squad_slot, std::uint32_t kind, int period);
void clear_match_stats_records();
