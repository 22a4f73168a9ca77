/*
 * Reads the entry table of a relocatable block whose word 0 is the count and word 1 the table's
 * address. fix_up_character_block has to succeed first; after it fixed_entry_count bounds the
 * index and fixed_entry_holding bounds the address, both against the block's size.
 */
#include "graphics/characters/fixed_block.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace {

// Offset of the fixed-up table inside the block, or size when it lies
// outside.
std::uint64_t table_offset(plat::ByteReader& r, ArenaAddr base) {
  const ArenaAddr table = r.u32(4);
  return table >= base && table - base < r.size() ? table - base : r.size();
}

}  // namespace

bool table_clears_header(const void* block, std::uint32_t size) {
  plat::ByteReader r(block, size);
  return r.fits(0, 8) && r.u32(4) >= 8;
}

bool fix_up_character_block(void* block, std::uint32_t size, BlockError* error) {
  if (!table_clears_header(block, size)) {
    if (error) *error = BlockError::None;
    return false;
  }
  return fixup_relative_pointers(block, size, error) != nullptr;
}

std::uint32_t fixed_entry_count(const void* block, std::uint32_t size) {
  plat::ByteReader r(block, size);
  const std::int32_t n = r.s32(0);
  if (!r.ok() || n <= 0) return 0;
  const std::uint64_t table = table_offset(r, arena_addr(block));
  // A table outside the block gives offset size and so no entries. A count of 10 with the table at
  // offset 40 of 64 bytes gives min(10, 24 / 4) = 6.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint32_t>(n), (size - table) / 4));
}

ArenaAddr fixed_entry(const void* block, std::uint32_t size, std::uint32_t n) {
  return fixed_entry_holding(block, size, n, 1);
}

ArenaAddr fixed_entry_holding(const void* block, std::uint32_t size, std::uint32_t n, std::uint32_t bytes) {
  if (n >= fixed_entry_count(block, size)) return 0;
  plat::ByteReader r(block, size);
  const ArenaAddr base = arena_addr(block);
  const ArenaAddr e = r.u32(table_offset(r, base) + 4ull * n);
  return e >= base && r.fits(e - base, bytes) ? e : 0;
}
