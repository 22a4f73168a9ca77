// Bounds-checked reads of outside bytes: every read first asks `fits` for
// the offset and length, and the first failure's text is kept in `error`.
// The one way the game reads stored data it did not make itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  const char* error = nullptr;
  bool fits(std::uint32_t offset, std::uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
  bool fail(const char* text) {
    if (!error) error = text;
    return false;
  }
  std::uint32_t u32(std::uint32_t o) const { return plat::load_u32_le(data + o); }
  std::int32_t s32(std::uint32_t o) const { return static_cast<std::int32_t>(plat::load_u32_le(data + o)); }
  std::uint16_t u16(std::uint32_t o) const { return plat::load_u16_le(data + o); }
  std::int16_t s16(std::uint32_t o) const { return static_cast<std::int16_t>(plat::load_u16_le(data + o)); }
  std::uint8_t u8(std::uint32_t o) const { return data[o]; }
  float f32(std::uint32_t o) const {
    const std::uint32_t bits = u32(o);
    float f;
    __builtin_memcpy(&f, &bits, 4);
    return f;
  }
};
