#include "modes/match_kits.h"

#include <cstring>

#include "platform/byte_order.h"

MatchKitTable g_match_kits;

void reset_match_kits() { g_match_kits = MatchKitTable{}; }

std::uint8_t* match_kit_row(int kind, int side) {
  const int n = kind + 2 * side;
  return kind >= 0 && kind < 2 && side >= 0 && side < 2 ? g_match_kits.rows[n] : nullptr;
}

std::uint16_t rgb_to_colour15(const std::uint8_t rgb[3]) {
  return static_cast<std::uint16_t>(0x8000u | (rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
}

void kit_entry_rgb(const std::uint8_t* entry, int slot, std::uint8_t rgb[3]) {
  const std::uint16_t c = plat::load_u16_le(entry + 2 * slot);
  rgb[0] = static_cast<std::uint8_t>((c & 31) << 3);
  rgb[1] = static_cast<std::uint8_t>(((c >> 5) & 31) << 3);
  rgb[2] = static_cast<std::uint8_t>(((c >> 10) & 31) << 3);
}

void make_kit_row(std::uint8_t* row, const std::uint8_t* entry, int team_id) {
  std::memset(row, 0, kKitRowSize);
  std::uint8_t rgb[3];
  kit_entry_rgb(entry, 0, rgb);
  const std::uint16_t primary = rgb_to_colour15(rgb);
  std::uint8_t trim[3];
  kit_entry_rgb(entry, 1, trim);
  const std::uint16_t secondary = rgb_to_colour15(trim);
  const std::uint8_t design = entry[kKitEntryPattern];
  const int pattern = design == kStripesDesign ? 1 : design == kHoopsDesign ? 2 : 0;
  row[3] = 1;  // the shared number sheet
  row[4] = 1;  // the shared name sheet
  row[7] = 1;  // names shown
  plat::store_u16_le(row + 14, static_cast<std::uint16_t>(team_id));
  row[16] = 1;  // composed of pieces
  plat::store_u32_le(row + 20, static_cast<std::uint32_t>(pattern));
  for (int k = 0; k < 7; ++k) plat::store_u32_le(row + 24 + 4 * k, 0xffffffffu);
  // Colour words: 0 the body, 1 the pattern, 2 the trim.
  for (int i = 0; i < 15; ++i) plat::store_u16_le(row + 56 + 2 * i, i == 1 ? secondary : i == 2 ? secondary : primary);
  // Numbers and names in the colour that stands out from the shirt.
  const int light = rgb[0] * 3 + rgb[1] * 6 + rgb[2];
  const std::uint16_t ink = light > 1200 ? 0x8000 : 0xffff;
  const std::uint16_t edge = light > 1200 ? secondary : 0x8000;
  plat::store_u16_le(row + 86, ink);
  plat::store_u16_le(row + 88, edge);
  plat::store_u16_le(row + 90, ink);
  plat::store_u16_le(row + 92, edge);
  plat::store_u16_le(row + 94, ink);
  plat::store_u16_le(row + 96, edge);
}
