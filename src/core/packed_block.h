// Packed data blocks (a 32-byte header and either one zlib stream or the raw
// bytes) and relocatable blocks (a table of self-relative offsets turned
// into arena addresses once after loading).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_area.h"

// PackedBlock header (little-endian): u8 type at 2, u32 stored byte count
// at 4, u32 unpacked size at 8; the data follows at 32.
inline constexpr std::size_t kPackedBlockHeaderSize = 32;
inline constexpr std::uint8_t kPackedTypeZlib = 1;

// zlib status values used by the inflate calls.
inline constexpr int kZOk = 0;
inline constexpr int kZBufError = -5;
inline constexpr int kZDataError = -3;
inline constexpr int kZMemError = -4;

enum class BlockError {
  None = 0,
  Truncated,      // shorter than its header, or the stored count runs past the end
  BadStream,      // the zlib stream is corrupt or does not end where it must
  SizeMismatch,   // the stream did not produce exactly the unpacked size
  NoMemory,       // no room for the unpacked data or zlib's working memory
  NotInArena,     // a block that must hold arena addresses lies outside the arena
  BadTable,       // a relocation table or entry lies outside the block
  TooSmall,       // the given destination cannot hold the unpacked data
};
const char* block_error_text(BlockError e);

struct PackedBlockInfo {
  std::uint8_t type;
  std::uint32_t stored_size;
  std::uint32_t unpacked_size;
};
// Reads and checks a header: the block must hold its header and the stored
// bytes (stored_size <= block_size - 32).
BlockError read_packed_header(const void* block, std::size_t block_size, PackedBlockInfo* out);
// Size the unpacked data takes: the unpacked size for type 1, else the stored
// count.
std::uint32_t packed_output_size(const PackedBlockInfo& info);
// The same read from a block; 0 when the header is not valid.
std::uint32_t packed_block_output_size(const void* block, std::size_t block_size);

// Unpacks a block of block_size bytes. With a null destination the data goes
// into a new block of the area (heap_malloc_in); otherwise destination must
// hold dest_capacity bytes. Returns the data or nullptr with *error set; a
// block allocated here is freed again on failure.
void* unpack_block(const void* block, std::size_t block_size, int area, void* destination,
                   std::size_t dest_capacity, BlockError* error = nullptr);
void* unpack_block_in_area(const void* block, std::size_t block_size, int area,
                           BlockError* error = nullptr);
void* unpack_block_into(const void* block, std::size_t block_size, void* destination,
                        std::size_t dest_capacity, BlockError* error = nullptr);
void* unpack_block_alloc(const void* block, std::size_t block_size, BlockError* error = nullptr);

// lengths[0]: destination capacity in, produced count out; lengths[1]: high
// word (must be 0). Returns 0 only when the stream ended (Z_STREAM_END);
// otherwise a negative zlib status (-5 for a stream that did not end).
int inflate_block(const void* source, std::uint32_t lengths[2], void* destination,
                  std::uint32_t source_length, int flag);
void* inflate_into(const void* source, void* destination, std::uint32_t source_length, int flag,
                   std::uint32_t lengths[2]);

// Turns the block's table word (offset 4) and every nonzero entry into arena
// addresses (block's arena address + offset). The block of block_size bytes
// must lie in the arena; the table and each entry must lie in the block.
// Nothing is changed when the check fails. Run exactly once per block.
void* fixup_relative_pointers(void* block, std::size_t block_size, BlockError* error = nullptr);
