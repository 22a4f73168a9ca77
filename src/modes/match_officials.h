// Match officials: the 81 compiled-in official presets, the choice of the
// four officials of a match (never of either team's nation, never one row
// twice) and their copy into the match's official records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/team_database.h"

inline constexpr int kOfficialPresets = 81;
inline constexpr std::size_t kOfficialPresetSize = 104;
// Row offsets: the identity block (the 16-bit row index first, the 16-bit
// nation at 4 and the name's text id in a 32-bit field of its own at 8), the
// model placement block, the trait bytes.
inline constexpr std::size_t kPresetNation = 4;
inline constexpr std::size_t kPresetNameText = 8;
inline constexpr std::size_t kPresetBody = 20;
inline constexpr std::size_t kPresetTraits = 62;

// The address of preset row n (0..80); null outside.
const std::uint8_t* official_preset(int n);

// The candidate filter and draw: rows 0..80, kept in order, filtered by the
// include list of rows, the excluded nations and the excluded rows; 0 when
// none is left.
struct OfficialFilters {
  const int* include = nullptr;
  int include_count = 0;
  const int* exclude_nations = nullptr;
  int exclude_nation_count = 0;
  const int* exclude_rows = nullptr;
  int exclude_row_count = 0;
};
int pick_official(const OfficialFilters& filters);
void choose_match_officials(TeamId home, TeamId away, int kind, int named, int keep, std::uint32_t* referee,
                            std::uint32_t* out1, std::uint32_t* out2, std::uint32_t* out3);
// Copies preset rows i0..i3 into officials 0..3 with the value.
void set_match_officials(int i0, int i1, int i2, int i3, std::uint32_t value);
