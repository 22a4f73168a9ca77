/*
 * Builds 100-byte kit rows from team kit entries and converts colours between 8-bit RGB and 15-bit
 * form. make_kit_row writes to the caller's row, while match_kit_row finds a row in the shared
 * table.
 */
#include "modes/match_kits.h"

#include <cstring>

#include "platform/byte_order.h"

MatchKitTable g_match_kits;

void reset_match_kits() { g_match_kits = MatchKitTable{}; }

std::uint8_t* match_kit_row(int kind, int side) {
  // Kind 1 of side 1 gives row 3; n is used only once both ranges hold.
  const int n = kind + 2 * side;
  return kind >= 0 && kind < 2 && side >= 0 && side < 2 ? g_match_kits.rows[n] : nullptr;
}

std::uint16_t rgb_to_colour15(const std::uint8_t rgb[3]) {
  // Bit 15 is always set and each channel loses its low three bits: 255, 128, 0 gives 0x821f.
  return static_cast<std::uint16_t>(0x8000u | (rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
}

void kit_entry_rgb(const std::uint8_t* entry, int slot, std::uint8_t rgb[3]) {
  const std::uint16_t c = plat::load_u16_le(entry + 2 * slot);
  // A full 31 comes back as 248, not 255.
  rgb[0] = static_cast<std::uint8_t>((c & 31) << 3);
  rgb[1] = static_cast<std::uint8_t>(((c >> 5) & 31) << 3);
  rgb[2] = static_cast<std::uint8_t>(((c >> 10) & 31) << 3);
}

void fill_colour_kit_fields(std::uint8_t* kit, const std::uint8_t* s, const std::uint8_t* t, const std::uint8_t* k) {
  kit[16] = 1;
  kit[9] = s[42];
  kit[10] = s[60];
  kit[12] = s[55];
  kit[3] = s[53];
  kit[4] = s[51];
  kit[5] = s[52];
  kit[7] = s[50];
  const int s_words[5] = {42, 46, 45, 44, 43};
  for (int i = 0; i < 5; ++i) plat::store_u32_le(kit + 20 + 4 * i, s[s_words[i]]);
  plat::store_u32_le(kit + 48, s[49]);
  const int s_colours[5] = {0, 8, 6, 4, 2};
  // Raw byte pairs keep their byte order and bit 15; slots 0, 4, 3, 2, 1 land from byte 56.
  for (int i = 0; i < 5; ++i) std::memcpy(kit + 56 + 2 * i, s + s_colours[i], 2);
  for (int i = 0; i < 7; ++i) std::memcpy(kit + 80 + 2 * i, s + 24 + 2 * i, 2);
  plat::store_u32_le(kit + 40, t[47]);
  kit[13] = t[56];
  kit[2] = t[54];
  const int t_to[6] = {66, 68, 70, 72, 94, 96};
  const int t_from[6] = {10, 12, 14, 16, 38, 40};
  for (int i = 0; i < 6; ++i) std::memcpy(kit + t_to[i], t + t_from[i], 2);
  plat::store_u32_le(kit + 44, k[48]);
  for (int i = 0; i < 3; ++i) std::memcpy(kit + 74 + 2 * i, k + 18 + 2 * i, 2);
}

void make_kit_row(std::uint8_t* row, const std::uint8_t* entry, int team_id) {
  // The fill leaves gaps, so stale bytes must be cleared first.
  std::memset(row, 0, kKitRowSize);
  plat::store_u16_le(row + 14, static_cast<std::uint16_t>(team_id));
  fill_colour_kit_fields(row, entry, entry, entry);
}
