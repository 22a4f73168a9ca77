// Continuous measures of play: the team possession weights per statistics
// zone and their folding into the per-slice possession cells, the folding of
// a player's zone counters into his presence and on-ball cells, the sampled
// distances, and the crediting of goals and assists per slice.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"

// The slice range [first, end) of a possession-cell selector.
void zone_slice_range(int selector, int& first, int& end);
// Spreads amount over the (at most four) zones whose centres lie within one
// zone of the position; nothing outside the pitch.
void add_possession_weight(int team, float x, float z, float amount);
// Folds both teams' running weights into the cells of the slice before the
// current one (slice 0 while the current slice is 0).
void fold_possession_weights();
// Folds a player's zone counters into his record's cells of slice
// fold_slice and restarts them.
void fold_player_counters(PlayerZoneCounters& c, PlayerMatchRecord& r, int fold_slice);
// The slice a fold of the current counters goes into.
int fold_slice_of_current();
// A sampled position of a player, seen from his team: the step from his last
// sample (metres) is added to his distance of the current slice, and to his
// distance with the ball when on_ball.
void account_player_step(PlayerMatchRecord& r, float x, float z, bool on_ball);
// Credits a goal: the scorer's goals of the current slice (or an own goal)
// and the assisting player's assists; 255 for no assist.
void account_goal(int team, std::uint8_t scorer_slot, std::uint8_t assist_slot, bool own_goal);
// Team possession of a selector in counting units, summed over the zones.
std::uint32_t team_possession(int team, int selector);
// The two sides' percentage shares of ball time in pitch row area (0..5) or
// over the whole pitch (6) during the slices of a selector; 50 and 50 when
// no time was recorded.
void possession_share(std::int32_t& share0, std::int32_t& share1, int area, int selector);
// Ball time of a side in one pitch cell (column 0..7, row 0..5) during the
// slices of a selector, in counting units.
std::uint32_t zone_time(int side, int selector, int column, int row);

// The minute byte and slice of the clock; a slice change marks every
// player's counters for folding and sets the new-slice flag. The current
// slice never goes down.
void update_match_minute();
// The step of capture state 1 (play): one player's position sample, the
// ball's possession weight and holder zone, control frames, and the sides'
// depth and width.
void account_play_frame();
// The step of capture state 3 (end of period): counters folded, minutes by
// position class credited, the slice moved on, the direction indexes set.
void account_period_change();
// Every frame while play runs: after a substitution the leaving records are
// closed and the entering players get new records.
void update_lineup_accounting();
// The zone counters of a figure (ids 1..22; others read id 1's).
PlayerZoneCounters& figure_zone_counters(std::uint8_t id);
