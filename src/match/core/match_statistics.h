// The statistics of one match: the capture state, the ring of the last 100
// match events, the statistics record with its event log, the per-team and
// per-player records and the rating table, and the units they share
// (player codes, minute bytes, period slices, statistics zones).
#pragma once

#include <cstdint>

#include "match/core/pitch.h"

constexpr int kEventRingSize = 100;
constexpr int kLineupRecords = 18;
constexpr int kStatZones = 48;
constexpr int kSlices = 8;
constexpr int kLogCells = 1120;
constexpr int kChainBytes = 1535;
constexpr int kStatTimeRows = 8;
constexpr int kStatGroups = 6;
constexpr int kStatColumns = 8;

// ---- units ----

// A line-up player: bit 7 the team, bits 0..4 the squad slot.
inline std::uint8_t player_code(int team, int slot) {
  return static_cast<std::uint8_t>(((team & 1) << 7) | (slot & 0x1f));
}
// The 15-minute slice of a minute byte; bit 7 marks added time at a period's
// end minute, which belongs to the slice before.
int period_slice(std::uint8_t minute_byte);
// The slice range [first, end) of a period selector: 8 first half, 9 second
// half, 10 the whole match, else the single slice.
void period_selector_range(int selector, int& first, int& end);
// Statistics zone 0..47 (row x 8 + column) of a pitch position.
int stat_zone_column(float x);
int stat_zone_row(float z);
inline int stat_zone(float x, float z) { return stat_zone_row(z) * 8 + stat_zone_column(x); }
// Fine zone index of a position; mirrored when seen from the other team.
std::uint16_t fine_zone_index(float x, float z, bool other_team);
void fine_zone_position(std::uint16_t index, float& x, float& z);

// ---- records ----

struct MatchEvent {
  std::uint32_t frame = 0;
  std::uint8_t minute = 0;
  std::uint8_t code = 0;
  float x = 0.0f, z = 0.0f;
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
  std::uint8_t category = 0;
  std::uint8_t aux = 255;
  std::uint8_t score[2] = {};
  bool operator==(const MatchEvent&) const = default;
};

struct CaptureState {
  std::uint32_t rotation = 0;
  std::uint8_t minute = 0;
  std::uint8_t direction_index[2] = {0, 1};
  std::uint8_t current_slice = 0;
  std::uint8_t holder_zone = 0;
  std::uint8_t last_carry_zone = 0;
  std::uint8_t capture_state = 0;
  std::uint16_t depth_width_frames = 0;
  std::uint8_t last_situation = 255;
  std::uint8_t saved_offender = 0;
  std::uint8_t saved_victim = 0;
  std::uint16_t ring_head = 0;
  std::uint8_t last_capture_code = 0;
  std::uint8_t open_flag = 0;
  std::uint8_t new_slice = 0;
  std::uint16_t frame_unit = 0;
  std::uint8_t last_category = 0;
  std::uint8_t last_team = 0;
  std::uint8_t shootout_state = 0;
  std::uint8_t last_shootout_result = 0;
  std::uint8_t period_change_minute = 0;
  std::uint16_t saved_control_frames = 0;
  std::uint8_t follow_up = 0;
  std::uint16_t control_frames = 0;
  std::uint8_t period_start = 0;
  std::uint8_t ball_out = 0;
  std::uint8_t lineup_changed = 0;
  std::uint8_t active = 0;
  bool operator==(const CaptureState&) const = default;
};

// One per team (side_match_record gives it). The goals and the shoot-out
// goals are also read by the score display and the match flow; the totals
// header, the time table and the possession row by minute block are the
// score layer's view of the statistics.
struct SideMatchRecord {
  std::int16_t goals = 0;
  std::int16_t period_goals[4] = {};
  std::int16_t shootout_goals = 0;
  std::uint16_t shots = 0;
  std::uint16_t shots_on_target = 0;
  std::uint16_t code_26_27 = 0;
  std::uint16_t code_24_25 = 0;
  std::uint16_t fouls = 0;
  std::uint16_t offsides = 0;
  std::uint16_t yellow_cards = 0;
  std::uint16_t red_cards = 0;
  float depth_total = 0.0f;
  float width_total = 0.0f;
  std::uint32_t possession[kSlices][kStatZones] = {};
  float possession_weight[kStatZones] = {};
  std::uint32_t control_frames[kSlices] = {};
  // Totals of four per-player statistics.
  std::int32_t totals[4] = {};
  // Goals including the other side's own goals.
  std::int16_t goals_with_own = 0;
  std::int16_t event_counts[2] = {};
  // Time values in 1/16 units by time row, group and column.
  std::int32_t time_values[kStatTimeRows][kStatGroups][kStatColumns] = {};
  // Possession values by time row.
  std::int32_t possession_blocks[kStatTimeRows] = {};
  bool operator==(const SideMatchRecord&) const = default;
};

struct PlayerMatchRecord {
  std::uint8_t slot = 255;
  std::uint8_t minute_entered = 255;
  std::uint8_t minute_left = 255;
  std::uint8_t line = 0;
  std::uint8_t goals[kSlices] = {};
  std::uint8_t assists[kSlices] = {};
  std::uint8_t kept_goal = 0;
  std::uint8_t own_goals = 0;
  float distance[kSlices] = {};
  float distance_with_ball[kSlices] = {};
  float last_step = 0.0f;
  float last_x = 0.0f, last_z = 0.0f;
  std::uint32_t presence[kStatZones] = {};
  std::uint32_t on_ball[kStatZones] = {};
  std::uint8_t pass_ends[kStatZones] = {};
  std::uint8_t class_minutes[14] = {};
  bool operator==(const PlayerMatchRecord&) const = default;
};

struct PlayerZoneCounters {
  std::uint8_t fold_pending = 0;
  std::uint8_t second_flag = 0;
  std::uint16_t presence[kStatZones] = {};
  std::uint16_t on_ball[kStatZones] = {};
  bool operator==(const PlayerZoneCounters&) const = default;
};

struct LastGoalRecord {
  std::uint8_t team = 255;
  std::uint8_t slot = 255;
  std::uint8_t assist_slot = 255;
  bool operator==(const LastGoalRecord&) const = default;
};

struct PlayerRating {
  float base = 0.0f;
  float final_rating = 0.0f;
  std::int32_t rated = 0;
  bool operator==(const PlayerRating&) const = default;
};

struct PlayerRatingTable {
  float opponent_strength[2] = {};
  float team_mean[2] = {};
  PlayerRating players[2][32];
  bool operator==(const PlayerRatingTable&) const = default;
};

// Where the batch processing and the per-entry stepper stand in the ring.
struct StatsCursor {
  std::uint16_t batch_start = 0;
  std::uint16_t pending = 0;
  std::uint8_t batch_team = 0;
  std::uint16_t last_seen_head = 0;
  std::uint16_t stepper_start = 0;
  std::uint16_t stepper_cursor = 0;
  std::uint16_t stepper_end = 0;
  std::uint8_t stepper_active = 0;
  // 0 idle, 1 chains, 2 log, 3 runs, 4 performance adjustments, 5 finishing.
  std::uint8_t batch_phase = 0;
  std::uint16_t batch_first = 0;
  std::uint16_t batch_end = 0;
  bool operator==(const StatsCursor&) const = default;
};

struct MatchStatsRecord {
  StatsCursor cursor;
  std::uint8_t pass_counts[2][kLineupRecords][3][kSlices] = {};
  std::uint8_t possession_counts[2][kLineupRecords][3][kSlices] = {};
  // The pass chains grow from the bottom of the two lists, the interception
  // list from their top.
  std::uint16_t chain_end = 0;
  std::uint16_t chain_length = 0;
  std::uint8_t chain_players[kChainBytes] = {};
  std::uint8_t chain_zones[kChainBytes] = {};
  std::uint16_t interception_counter = 0;
  std::uint16_t log_batch_end = 0;
  std::uint16_t log_length = 0;
  std::uint8_t log[kLogCells * 4] = {};
  std::uint16_t run_batch_end = 0;
  std::uint16_t run_count = 0;
  std::int8_t points[2][kLineupRecords] = {};
  std::uint8_t evaluation[2][kLineupRecords] = {};
  std::uint8_t line_nibbles[kLineupRecords] = {};
  std::uint8_t evaluation_seed = 1;
  std::uint8_t goal_batch = 0;
  bool operator==(const MatchStatsRecord&) const = default;
};

// The statistics area of one match. Lifetime: cleared as a whole at match
// set-up (unless the statistics are still active), read by the result
// screens after the final whistle.
struct MatchStatistics {
  CaptureState capture;
  MatchEvent ring[kEventRingSize];
  MatchStatsRecord stats;
  std::uint8_t lineup_index[2][32];
  std::uint8_t lineup_player_id[2][32];
  SideMatchRecord sides[2];
  PlayerMatchRecord players[2][kLineupRecords];
  PlayerZoneCounters zone_counters[2][11];
  // Per figure (side, id - first id of the side): frames in contact and fall
  // action states, and the effort pair {that count, the highest fatigue
  // figure derived from it}.
  std::uint32_t contact_frames[2][11];
  std::uint32_t effort[2][11][2];
  PlayerRatingTable ratings;
  LastGoalRecord last_goal;
  bool operator==(const MatchStatistics&) const = default;
};
extern MatchStatistics& g_match_statistics;  // in g_match_state
// The reset state: all zero, the two line-up tables 255.
void reset_match_record(MatchStatistics& area);
void reset_statistics_area();

// The substitution bookkeeping tells the statistics the line-up changed.
void note_lineup_changed();

// ---- event ring ----

// The entry at i (taken as 16 bits), or none for an index of 100 or more.
MatchEvent* event_ring_entry(std::uint32_t i);
MatchEvent& next_event_ring_entry();
void clear_event_ring();
// Writes an event at the ring head and moves the head on; a head of 100
// suspends capturing (false).
bool push_match_event(const MatchEvent& e);
// Index i steps back by one around the ring.
inline int ring_back(int i) { return (i + kEventRingSize - 1) % kEventRingSize; }
