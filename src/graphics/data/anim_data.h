// The animation clip container shared by skeletal clips and camera clips.
//
// A clip is a block of little-endian bytes that begins with the magic
// 0x20011207; every offset inside it counts from its first byte. The players
// never hold a bare pointer to clip bytes: an AnimData is the clip's first
// byte together with the number of bytes that may be read from there, and
// every read goes through the checked loads below, so that a clip whose
// offsets, counts or indices point outside its bytes is refused instead of
// read past its end.
//
// Header:
//   0x00 u32 magic          0x04 u32 flags (bit 0 loop, bit 1 packed keys,
//   0x08 f32 duration             bit 3 keys already interpolated,
//   0x0c u16 (unused)             bits 28-31 key layout mode 0-7)
//   0x0e u16 key record size (camera clips)
//   0x10 u32 key table offset
//   0x14 u32 rotation track table / camera keyed channel mask
//   0x18 u32 position track table / camera constant channel values
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kAnimMagic = 0x20011207u;
inline constexpr std::uint32_t kAnimHeaderSize = 0x1c;

inline constexpr std::uint32_t kAnimFlagLoop = 0x1;
inline constexpr std::uint32_t kAnimFlagPacked = 0x2;
inline constexpr std::uint32_t kAnimFlagInterpolated = 0x8;

namespace anim_field {
inline constexpr std::uint32_t kMagic = 0x00;
inline constexpr std::uint32_t kFlags = 0x04;
inline constexpr std::uint32_t kDuration = 0x08;
inline constexpr std::uint32_t kKeyRecordSize = 0x0e;
inline constexpr std::uint32_t kKeyTable = 0x10;
inline constexpr std::uint32_t kRotationTracks = 0x14;  // camera clips: keyed channel mask
inline constexpr std::uint32_t kPositionTracks = 0x18;  // camera clips: constant channel values
}  // namespace anim_field

// A clip: its first byte and how many bytes may be read from there.
struct AnimData {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;

  explicit operator bool() const { return bytes != nullptr; }
  bool operator==(const AnimData&) const = default;

  // True when [offset, offset + length) lies inside the clip.
  bool has(std::uint32_t offset, std::uint32_t length) const {
    return offset <= size && length <= size - offset;
  }
  // Loads of a field the caller has checked with has().
  std::uint16_t u16(std::uint32_t offset) const;
  std::uint32_t u32(std::uint32_t offset) const;
  float f32(std::uint32_t offset) const;
};

// Encodings of the packed keys.
// UF16 time: unsigned float, 5-bit exponent (bias 15), 11-bit mantissa.
float decode_uf16(std::uint16_t v);
// IEEE half without special cases for infinities, NaN and subnormals.
float decode_half(std::uint16_t v);
// Quaternion component: signed 16-bit value / 32767.
inline float decode_quat16(std::uint16_t v) { return static_cast<std::int16_t>(v) * (1.0f / 32767.0f); }

// A clip of at least a header with the magic (null or short: false).
bool is_anim_data(const AnimData& clip);
// Flag bit 0 of a clip.
bool anim_loops(const AnimData& clip);
// The duration field.
float anim_duration(const AnimData& clip);
std::uint32_t anim_flags(const AnimData& clip);
// Key layout mode, flag bits 28-31 (0-7 in a sound clip).
int anim_mode(const AnimData& clip);

// The key table of a clip, checked: count entries of `entry_size` bytes
// after the u32 count. Skeletal clips keep {f32 time, u32 data offset}
// entries (entry_size 8); camera clips keep bare f32 times (entry_size 4).
struct AnimKeyTable {
  std::uint32_t offset = 0;  // first entry
  std::uint32_t count = 0;
  std::uint32_t entry_size = 0;
};
// False when the table does not fit in the clip or holds no entry.
bool anim_key_table(const AnimData& clip, std::uint32_t entry_size, AnimKeyTable* table);
float anim_key_time(const AnimData& clip, const AnimKeyTable& table, std::uint32_t i);

// The entry whose span holds time t: count 1 gives entry 0; 2 to 5 entries a
// forward scan over entries 0 to count - 3 for the first whose time is at
// least t, else entry count - 2; six or more a binary search for the first
// time at least t (an exact time is taken at once). The last entry is never
// a span start: its key is only ever the end of the span before it.
std::uint32_t anim_find_span(const AnimData& clip, const AnimKeyTable& table, float t);
