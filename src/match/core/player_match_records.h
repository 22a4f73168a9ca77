// Per-player match records: the link of each figure to its record, the two
// line-up tables (squad slot to line-up index and figure id) and the injury
// marks of the figures' models.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/core/match_statistics.h"


void init_player_match_records();
std::uint8_t lineup_index(int team, int slot);
void set_lineup_index(int team, int slot, std::uint8_t value);
std::uint8_t lineup_player_id(int team, int slot);
void set_lineup_player_id(int team, int slot, std::uint8_t value);
// Both line-up tables as one block: the index table (team 0's 32 slots, then
// team 1's) followed by the figure-id table in the same order.
std::uint8_t* lineup_tables();
constexpr int kLineupTableBytes = 2 * 32;
// The team record of side & 1.
SideMatchRecord& side_match_record(int side);
PlayerMatchRecord* first_player_match_record(int side);
PlayerRatingTable& player_rating_table();
struct MatchPlayer;
// The record a figure is linked to (its match_record_slot: side x 18 + line-up
// index), none before match set-up.
PlayerMatchRecord* match_record_of(const MatchPlayer& player);
// The record of a team's squad slot; team 0's first record in play mode 5;
// else none.
PlayerMatchRecord* player_match_record(int team, int slot);

// The contact-frame count of a figure on the pitch (ids 1..22), and its pair
// {the same count, the highest fatigue figure derived from it}; other ids
// reach a shared default cell.
std::uint32_t& contact_frames_ref(std::uint8_t id);
std::uint32_t* fatigue_pair_ref(std::uint8_t id);
void clear_fatigue_pair(std::uint8_t id);

// The capture state's record of the newest event written to the ring.
std::uint8_t capture_last_code();
void set_capture_last_code(std::uint8_t value);
std::uint8_t capture_last_category();
void set_capture_last_category(std::uint8_t value);
std::uint8_t capture_last_team();
void set_capture_last_team(std::uint8_t value);

// A zero-filled block of count x size bytes from the memory-area heap (free
// it with heap_free); none when either is 0 or the heap has no room.
void* zeroed_alloc(std::size_t count, std::size_t size);

// Zeros the statistics area and returns 0, unless the statistics are still
// active (returns 1).
int clear_match_statistics_area();
// Start values of the capture state; sets the statistics active flag.
void init_capture_state();
// 1 when the statistics were not active; else clears the flag and gives 0.
int consume_capture_init_flag();
// Follows the match situation into the capture state. The foul situation
// copies offender and victim ids first.
void update_capture_state(std::uint8_t offender, std::uint8_t victim);

// Mark bits shown on the figures' models. Lifetime: per match; cleared when
// a match starts.
struct FigureModelMarks {
  std::uint8_t mark_bits[23] = {};
  std::uint8_t third_mark[23] = {};
  // Set by rebuild_player_models until finish_player_model_rebuild is done.
  std::uint8_t rebuild_pending = 0;
  // Frames player_model_rebuild_settled has waited on the pending rebuild.
  std::uint16_t rebuild_wait_frames = 0;
  bool operator==(const FigureModelMarks&) const = default;
};
extern FigureModelMarks& g_figure_model_marks;  // in g_match_state
void reset_figure_model_marks();
void clear_uninjured_model_marks();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_default_contact_cells();
