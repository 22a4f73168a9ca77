// The zone grid and the set-piece role lists.
//
// The zone grid is a coarse occupancy map of the pitch: 27 columns along x
// by 17 rows along z (cells about 997 by 1027 units), one byte per cell,
// stored column by column; the low nibble counts side 0's players in the
// cell, the high nibble side 1's. The side-AI tick rebuilds it on its
// schedule; a decision counts the opponents in a window of cells around
// the ball player. Each player keeps his cell (255/255 when he is not
// counted: inactive, or off the pitch).
//
// The role list of a side's set-up names up to three squad slots with a
// role kind and a weight each.
#pragma once

#include <cstdint>

struct MatchPlayer;

void build_zone_grid();
// 0 outside the grid; the nibble of side 1 when high is nonzero.
std::uint8_t zone_cell_count(std::uint32_t column, std::uint32_t row, int high);
// Kind 8: opponents in three columns from his own toward the attacked goal,
// one row either side of his; every other kind counts 0.
std::uint8_t zone_opponents_ahead(const MatchPlayer* player, int kind);

// The weight of his first role-list entry of that kind; 0 when none.
std::uint8_t find_set_piece_role(const MatchPlayer* player, std::uint8_t kind);
// The first active player of the side (keeper first) who carries the role.
std::uint8_t find_set_piece_taker(int side, std::uint8_t kind);
