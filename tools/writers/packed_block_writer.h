// Writers for packed data blocks and relocatable blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace writers {

// A PackedBlock of the data: type 1 holds one zlib stream, type 0 the bytes
// as they are. Header bytes the reader ignores are zero.
std::vector<std::uint8_t> write_packed_block(const void* data, std::size_t size, std::uint8_t type);
inline std::vector<std::uint8_t> write_packed_block(const std::vector<std::uint8_t>& data, std::uint8_t type) {
  return write_packed_block(data.data(), data.size(), type);
}
// A PackedBlock with the given header values and stored bytes, unchecked
// (for refused-block fixtures).
std::vector<std::uint8_t> write_raw_packed_block(std::uint8_t type, std::uint32_t stored_count,
                                                 std::uint32_t unpacked_size,
                                                 const std::vector<std::uint8_t>& stored);

// A RelocatableBlock: {s32 count, u32 table offset 8}, the table of count
// entries, then the data added. Entries are offsets from the block's start
// (0 = no entry).
class RelocatableBlockWriter {
 public:
  explicit RelocatableBlockWriter(int entry_count);
  // Appends data (aligned to `alignment` from the block's start) and returns
  // its offset in the block.
  std::uint32_t add_data(const void* data, std::size_t size, std::size_t alignment = 4);
  void set_entry(int index, std::uint32_t offset);
  std::vector<std::uint8_t> finish() const;

 private:
  std::vector<std::uint8_t> bytes_;
  int count_;
};

}  // namespace writers
