// The match kit table that match preparation fills: two sides by two rows
// (outfield, goalkeeper) of 100-byte kit rows, row (kind + 2 x side), made
// from the team's kit entries (primary and secondary colour, pattern).
#pragma once

#include <cstdint>

inline constexpr int kMatchKitRows = 4;
inline constexpr int kKitRowSize = 100;
// A team kit entry: 15-bit colour slots from byte 0 (slot 0 the shirt,
// slot 1 its trim), the shirt pattern design byte at 45 (kStripesDesign
// stripes, kHoopsDesign hoops, others plain).
inline constexpr int kKitEntryPattern = 45;
inline constexpr std::uint8_t kStripesDesign = 67;
inline constexpr std::uint8_t kHoopsDesign = 68;

// Lifetime: filled before each match; reset_match_kits (tests) zeroes it.
struct MatchKitTable {
  std::uint8_t rows[kMatchKitRows][kKitRowSize] = {};
};
extern MatchKitTable g_match_kits;
void reset_match_kits();

// Row (kind + 2 x side) of the table; null outside it.
std::uint8_t* match_kit_row(int kind, int side);
// The fields of a composed kit row taken from the shirt, shorts and socks
// kit entries: sub-part and glyph-sheet bytes, the piece numbers from the
// design bytes, and the colour words (kit, names and numbers).
void fill_colour_kit_fields(std::uint8_t* row, const std::uint8_t* shirt, const std::uint8_t* shorts,
                            const std::uint8_t* socks);
// A composed kit row of one team kit entry (shirt, shorts and socks alike)
// for the team id, as the match's kit rows are made.
void make_kit_row(std::uint8_t* row, const std::uint8_t* kit_entry, int team_id);
std::uint16_t rgb_to_colour15(const std::uint8_t rgb[3]);
// The RGB of a 15-bit colour slot of a kit entry.
void kit_entry_rgb(const std::uint8_t* kit_entry, int slot, std::uint8_t rgb[3]);
