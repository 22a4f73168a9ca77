// Per-player match records: the link of each figure to its record, the two
// line-up tables (squad slot to line-up index and figure id) and the injury
// marks of the figures' models.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"


void init_player_match_records();
std::uint8_t lineup_index(int team, int slot);
void set_lineup_index(int team, int slot, std::uint8_t value);
std::uint8_t lineup_player_id(int team, int slot);
void set_lineup_player_id(int team, int slot, std::uint8_t value);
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
  bool operator==(const FigureModelMarks&) const = default;
};
extern FigureModelMarks& g_figure_model_marks;  // in g_match_state
void reset_figure_model_marks();
void clear_uninjured_model_marks();
