/*
 * Reads little-endian fields out of a clip, unpacks the 16-bit key encodings and finds the key
 * span for a time. The loads do no bounds check, so is_anim_data has to accept a clip before its
 * header fields are read, and anim_key_table has to succeed before anim_key_time or anim_find_span
 * use the table it fills in.
 */
#include "graphics/data/anim_data.h"

#include <cmath>
#include <cstring>

#include "platform/byte_order.h"

std::uint16_t AnimData::u16(std::uint32_t offset) const { return plat::load_u16_le(bytes + offset); }
std::uint32_t AnimData::u32(std::uint32_t offset) const { return plat::load_u32_le(bytes + offset); }
float AnimData::f32(std::uint32_t offset) const {
  const std::uint32_t bits = u32(offset);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

namespace {
float float_from_bits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
}  // namespace

float decode_uf16(std::uint16_t v) {
  // Zero needs its own case, since an exponent field of 0 would rebias to 112 and give 2^-15.
  // Adding 112 moves the bias from 15 to 127: 0x7c00 has exponent 15 and mantissa 0x400, which
  // gives 1.5.
  if (v == 0) return 0.0f;
  return float_from_bits((((static_cast<std::uint32_t>(v) >> 11) + 112u) << 23) |
                         ((static_cast<std::uint32_t>(v) & 0x7ffu) << 12));
}

float decode_half(std::uint16_t v) {
  if (v == 0) return 0.0f;
  const std::uint32_t sign = (static_cast<std::uint32_t>(v) >> 15) & 1u;
  return float_from_bits((sign << 31) | ((((static_cast<std::uint32_t>(v) >> 10) & 31u) + 112u) << 23) |
                         ((static_cast<std::uint32_t>(v) & 0x3ffu) << 13));
}

bool is_anim_data(const AnimData& clip) {
  return clip.bytes != nullptr && clip.has(0, kAnimHeaderSize) && clip.u32(anim_field::kMagic) == kAnimMagic;
}

bool anim_loops(const AnimData& clip) { return (anim_flags(clip) & kAnimFlagLoop) != 0; }
float anim_duration(const AnimData& clip) { return clip.f32(anim_field::kDuration); }
std::uint32_t anim_flags(const AnimData& clip) { return clip.u32(anim_field::kFlags); }
int anim_mode(const AnimData& clip) { return static_cast<int>(anim_flags(clip) >> 28); }

bool anim_key_table(const AnimData& clip, std::uint32_t entry_size, AnimKeyTable* table) {
  const std::uint32_t at = clip.u32(anim_field::kKeyTable);
  if (!clip.has(at, 4)) return false;
  const std::uint32_t count = clip.u32(at);
  // Dividing the remaining bytes avoids overflow in count * entry_size. With size 100, at 28 and
  // 8-byte entries, 68 bytes remain and at most 8 entries pass.
  if (count == 0 || count > (clip.size - at - 4) / entry_size) return false;
  *table = AnimKeyTable{at + 4, count, entry_size};
  return true;
}

float anim_key_time(const AnimData& clip, const AnimKeyTable& table, std::uint32_t i) {
  return clip.f32(table.offset + i * table.entry_size);
}

std::uint32_t anim_find_span(const AnimData& clip, const AnimKeyTable& table, float t) {
  const std::uint32_t n = table.count;
  if (n <= 1) return 0;
  if (n <= 5) {
    for (std::uint32_t i = 0; i + 2 < n; ++i)
      if (anim_key_time(clip, table, i) >= t) return i;
    return n - 2;
  }
  // Binary search over entries 0 .. n - 2 for the first time at least t.
  std::uint32_t lo = 0, hi = n - 2;
  // The negated comparison also catches a NaN time. Past this point entry hi is known to be at
  // least t, which the loop preserves.
  if (!(anim_key_time(clip, table, hi) >= t)) return hi;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const float tm = anim_key_time(clip, table, mid);
    if (tm == t) return mid;
    if (tm >= t)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}
