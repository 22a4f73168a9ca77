// Bounds-checked little-endian reads over a span of stored bytes (archives,
// blocks, layouts, banks). Every loader of outside data reads through one of
// these: a read that would pass the end of the span returns 0 and records the
// first error, so a bad file is refused with a message instead of read past
// its end. Loaders still check a region with `fits` before walking it, so
// the refusal names what was wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_order.h"

namespace plat {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  ByteReader(const void* data, std::size_t size) : ByteReader(static_cast<const std::uint8_t*>(data), size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // True when `bytes` bytes from `offset` lie inside the span.
  bool fits(std::uint64_t offset, std::uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

  // Records `text` as the error unless one is already recorded; returns false
  // so a check can end with `return r.fail("...")`.
  bool fail(const char* text) {
    if (!error_) error_ = text;
    return false;
  }
  const char* error() const { return error_; }
  bool ok() const { return error_ == nullptr; }

  std::uint8_t u8(std::uint64_t o) { return fits(o, 1) ? data_[o] : out_of_span<std::uint8_t>(); }
  std::uint16_t u16(std::uint64_t o) { return fits(o, 2) ? load_u16_le(data_ + o) : out_of_span<std::uint16_t>(); }
  std::uint32_t u32(std::uint64_t o) { return fits(o, 4) ? load_u32_le(data_ + o) : out_of_span<std::uint32_t>(); }
  std::int8_t s8(std::uint64_t o) { return static_cast<std::int8_t>(u8(o)); }
  std::int16_t s16(std::uint64_t o) { return static_cast<std::int16_t>(u16(o)); }
  std::int32_t s32(std::uint64_t o) { return static_cast<std::int32_t>(u32(o)); }
  float f32(std::uint64_t o) {
    const std::uint32_t bits = u32(o);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // The `bytes` bytes at `offset`, or nullptr (and the error) when they do
  // not lie inside the span.
  const std::uint8_t* bytes(std::uint64_t offset, std::uint64_t bytes) {
    if (fits(offset, bytes)) return data_ + offset;
    fail("read past the end of the data");
    return nullptr;
  }

  // A reader over the `bytes` bytes at `offset`; an empty one (and the error)
  // when they do not lie inside the span.
  ByteReader sub(std::uint64_t offset, std::uint64_t bytes) {
    if (fits(offset, bytes)) return ByteReader(data_ + offset, static_cast<std::size_t>(bytes));
    fail("read past the end of the data");
    return ByteReader();
  }

 private:
  template <typename T>
  T out_of_span() {
    fail("read past the end of the data");
    return T{};
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  const char* error_ = nullptr;
};

}  // namespace plat
