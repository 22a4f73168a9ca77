/*
 * Wraps bytes in two containers. A packed block is a 32-byte header followed by stored bytes,
 * compressed or plain; a relocatable block grows in memory as data is appended, and its table is
 * filled with the offsets add_data returns.
 */
#include "writers/packed_block_writer.h"

#include <cassert>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/zlib_codec.h"

namespace writers {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kRelocHeaderSize = 8;

}  // namespace

// The sizes are written as given, even where they disagree with the stored bytes.
std::vector<std::uint8_t> write_raw_packed_block(std::uint8_t type, std::uint32_t stored_count,
                                                 std::uint32_t unpacked_size,
                                                 const std::vector<std::uint8_t>& stored) {
  std::vector<std::uint8_t> out(kHeaderSize + stored.size(), 0);
  out[2] = type;
  plat::store_u32_le(&out[4], stored_count);
  plat::store_u32_le(&out[8], unpacked_size);
  if (!stored.empty()) std::memcpy(out.data() + kHeaderSize, stored.data(), stored.size());
  return out;
}

std::vector<std::uint8_t> write_packed_block(const void* data, std::size_t size, std::uint8_t type) {
  std::vector<std::uint8_t> stored;
  // Only type 1 compresses; every other value copies the bytes and keeps its type in the header.
  // Empty input skips the copy, leaving a bare header.
  if (type == 1) {
    stored = plat::deflate_buffer(data, size);
    assert(!stored.empty());
  } else if (size) {
    const auto* b = static_cast<const std::uint8_t*>(data);
    stored.assign(b, b + size);
  }
  return write_raw_packed_block(type, static_cast<std::uint32_t>(stored.size()),
                                static_cast<std::uint32_t>(size), stored);
}

// The table is reserved at full size here, so later data never moves it. Zero filling leaves each
// entry as "no entry" until set_entry is called.
RelocatableBlockWriter::RelocatableBlockWriter(int entry_count)
    : bytes_(kRelocHeaderSize + 4 * static_cast<std::size_t>(entry_count), 0), count_(entry_count) {
  plat::store_u32_le(&bytes_[0], static_cast<std::uint32_t>(entry_count));
  plat::store_u32_le(&bytes_[4], kRelocHeaderSize);
}

std::uint32_t RelocatableBlockWriter::add_data(const void* data, std::size_t size, std::size_t alignment) {
  std::size_t at = bytes_.size();
  // Rounds up to the next multiple: with alignment 4, a block of 30 bytes puts the data at 32, and
  // the resize zeroes the two bytes between.
  if (alignment > 1) at = (at + alignment - 1) / alignment * alignment;
  bytes_.resize(at + size, 0);
  if (size) std::memcpy(&bytes_[at], data, size);
  return static_cast<std::uint32_t>(at);
}

void RelocatableBlockWriter::set_entry(int index, std::uint32_t offset) {
  assert(index >= 0 && index < count_);
  if (index < 0 || index >= count_) return;
  plat::store_u32_le(&bytes_[kRelocHeaderSize + 4 * static_cast<std::size_t>(index)], offset);
}

std::vector<std::uint8_t> RelocatableBlockWriter::finish() const { return bytes_; }

}  // namespace writers
