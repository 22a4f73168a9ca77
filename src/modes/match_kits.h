// The match kit table that match preparation fills: two sides by two rows
// (outfield, goalkeeper) of 100-byte kit rows, row (kind + 2 x side), made
// from the team's kit entries (primary and secondary colour, pattern).
#pragma once

#include <cstdint>

inline constexpr int kMatchKitRows = 4;
inline constexpr int kKitRowSize = 100;
// A team kit entry: primary RGB at 0, secondary RGB at 3, pattern at 6
// (0 plain, 1 stripes, 2 hoops).
inline constexpr int kKitEntryPattern = 6;

// Lifetime: filled before each match; reset_match_kits (tests) zeroes it.
struct MatchKitTable {
  std::uint8_t rows[kMatchKitRows][kKitRowSize] = {};
};
extern MatchKitTable g_match_kits;
void reset_match_kits();

// Row (kind + 2 x side) of the table; null outside it.
std::uint8_t* match_kit_row(int kind, int side);
// Fills a kit row from a team kit entry: a composed kit whose base piece
// is the pattern, coloured from the two colours (number and name colours
// chosen to stand out from the primary colour), the shared glyph sheets.
void make_kit_row(std::uint8_t* row, const std::uint8_t* kit_entry, int team_id);
std::uint16_t rgb_to_colour15(const std::uint8_t rgb[3]);
