// Packed and relocatable data blocks.
//
// A PackedBlock is a 32-byte header and its stored bytes: one zlib stream
// (type 1) or the data as is. Unpacking checks the header against the bytes
// that exist, inflates in one call with the memory-area heap as zlib's
// allocator, and accepts the result only when the stream ended and produced
// exactly the unpacked size.
//
// A RelocatableBlock starts with {s32 count, u32 table offset}; the table
// holds count offsets from the block's start (0 = no entry). The fix-up
// turns the table word and every nonzero entry into arena addresses, once.
// Everything is checked before the first word changes, so a refused block
// is left as it was.
#include "core/packed_block.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "platform/zlib_codec.h"

namespace {

// Writes the low byte first with shifts, so the stored order does not depend on the host's byte
// order or on the alignment of p: 0x11223344 becomes 44 33 22 11.
void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// zlib's working memory comes through these two callbacks. heap_calloc takes no area number, so
// the area passed to unpack_block governs only the output block, not this memory.
void* zlib_alloc(void*, unsigned items, unsigned size) { return heap_calloc(items, size); }
void zlib_release(void*, void* block) { heap_free(block); }

// The error pointer is optional throughout, so every report goes through here and a null one is
// skipped.
BlockError fail(BlockError* error, BlockError e) {
  if (error) *error = e;
  return e;
}

}  // namespace

const char* block_error_text(BlockError e) {
  switch (e) {
    case BlockError::None: return "no error";
    case BlockError::Truncated: return "block truncated";
    case BlockError::BadStream: return "corrupt or unfinished zlib stream";
    case BlockError::SizeMismatch: return "stream did not produce the unpacked size";
    case BlockError::NoMemory: return "no room for the unpacked data";
    case BlockError::NotInArena: return "block outside the emulated memory";
    case BlockError::BadTable: return "relocation table outside the block";
    case BlockError::TooSmall: return "destination too small";
  }
  return "unknown error";
}

BlockError read_packed_header(const void* block, std::size_t block_size, PackedBlockInfo* out) {
  // This test must come before the subtraction below, which would wrap for a block shorter than
  // its header. With 40 bytes, 8 remain after the header, so a stored size of 8 passes and 9 is
  // refused.
  if (!block || block_size < kPackedBlockHeaderSize) return BlockError::Truncated;
  plat::ByteReader r(block, block_size);
  PackedBlockInfo info{r.u8(2), r.u32(4), r.u32(8)};
  if (info.stored_size > block_size - kPackedBlockHeaderSize) return BlockError::Truncated;
  if (out) *out = info;
  return BlockError::None;
}

std::uint32_t packed_output_size(const PackedBlockInfo& info) {
  return info.type == kPackedTypeZlib ? info.unpacked_size : info.stored_size;
}

std::uint32_t packed_block_output_size(const void* block, std::size_t block_size) {
  PackedBlockInfo info;
  // A valid block with no data also gives 0, so 0 alone does not prove a bad header.
  if (read_packed_header(block, block_size, &info) != BlockError::None) return 0;
  return packed_output_size(info);
}

int inflate_block(const void* source, std::uint32_t lengths[2], void* destination,
                  std::uint32_t source_length, int flag) {
  if (flag != 0 || lengths[1] != 0) return kZBufError;
  plat::InflateAllocator allocator;
  allocator.alloc = zlib_alloc;
  allocator.release = zlib_release;
  std::size_t produced = 0;
  int status = plat::inflate_once(source, source_length, destination, lengths[0], &produced, &allocator);
  if (status != kZOk) return status;
  // Reached only on success; after a failure lengths[0] still holds the capacity the caller put
  // in.
  lengths[0] = static_cast<std::uint32_t>(produced);
  return kZOk;
}

void* inflate_into(const void* source, void* destination, std::uint32_t source_length, int flag,
                   std::uint32_t lengths[2]) {
  inflate_block(source, lengths, destination, source_length, flag);
  return destination;
}

void* unpack_block(const void* block, std::size_t block_size, int area, void* destination,
                   std::size_t dest_capacity, BlockError* error) {
  // Clears the caller's variable first, so a value left from an earlier call cannot be mistaken
  // for this one's result.
  fail(error, BlockError::None);
  PackedBlockInfo info;
  BlockError e = read_packed_header(block, block_size, &info);
  if (e != BlockError::None) { fail(error, e); return nullptr; }
  const auto* data = static_cast<const std::uint8_t*>(block) + kPackedBlockHeaderSize;
  std::uint32_t out_size = info.type == kPackedTypeZlib ? info.unpacked_size : info.stored_size;

  void* out = destination;
  if (!out) {
    out = heap_malloc_in(area, out_size);
    if (!out) { fail(error, BlockError::NoMemory); return nullptr; }
  } else if (dest_capacity < out_size) {
    fail(error, BlockError::TooSmall);
    return nullptr;
  }
  // out differs from destination only when the block was allocated above, so a caller's buffer is
  // never freed here.
  auto refuse = [&](BlockError why) -> void* {
    if (out != destination) heap_free(out);
    fail(error, why);
    return nullptr;
  };

  if (info.type != kPackedTypeZlib) {
    // out_size equals stored_size on this path, and the header check has already bounded that by
    // the bytes present.
    if (out_size) std::memcpy(out, data, out_size);
    return out;
  }
  // The capacity given is the expected size, not dest_capacity, so a roomier buffer does not
  // loosen the check. If 100 bytes are expected, a stream ending after 90 is a SizeMismatch, while
  // one that needs more cannot end within the capacity and is a BadStream.
  std::uint32_t lengths[2] = {out_size, 0};
  int status = inflate_block(data, lengths, out, info.stored_size, 0);
  if (status == kZMemError) return refuse(BlockError::NoMemory);
  if (status != kZOk) return refuse(BlockError::BadStream);
  if (lengths[0] != out_size) return refuse(BlockError::SizeMismatch);
  return out;
}

void* unpack_block_in_area(const void* block, std::size_t block_size, int area, BlockError* error) {
  return unpack_block(block, block_size, area, nullptr, 0, error);
}

void* unpack_block_into(const void* block, std::size_t block_size, void* destination,
                        std::size_t dest_capacity, BlockError* error) {
  // The current area matters only if destination is null, when unpack_block allocates there and
  // ignores dest_capacity.
  return unpack_block(block, block_size, heap_current_area(), destination, dest_capacity, error);
}

void* unpack_block_alloc(const void* block, std::size_t block_size, BlockError* error) {
  return unpack_block(block, block_size, heap_current_area(), nullptr, 0, error);
}

void* fixup_relative_pointers(void* block, std::size_t block_size, BlockError* error) {
  fail(error, BlockError::None);
  if (!block || block_size < 8) { fail(error, BlockError::Truncated); return nullptr; }
  if (!in_arena(block, block_size)) { fail(error, BlockError::NotInArena); return nullptr; }
  auto* b = static_cast<std::uint8_t*>(block);
  plat::ByteReader r(b, block_size);
  const std::int32_t count = r.s32(0);
  const std::uint32_t table = r.u32(4);
  // A negative count is treated as an empty table. The 64-bit type keeps n * 4 from wrapping:
  // 0x40000000 entries would come to 0 bytes in 32 bits and pass the check.
  const std::uint64_t n = count > 0 ? static_cast<std::uint64_t>(count) : 0;
  if (!r.fits(table, n * 4)) {
    fail(error, BlockError::BadTable);
    return nullptr;
  }
  // Checks all entries in a pass of their own, since a refusal midway through rewriting would
  // leave offsets and addresses mixed. An entry equal to block_size is already outside.
  for (std::uint64_t i = 0; i < n; ++i)
    if (r.u32(table + 4 * i) >= block_size) { fail(error, BlockError::BadTable); return nullptr; }
  ArenaAddr base = arena_addr(block);
  // With base 0x1000, a table offset of 0x20 is stored as 0x1020. The local variable table keeps
  // the plain offset, which the loop below still needs to find the entries.
  put_u32(b + 4, base + table);
  for (std::uint64_t i = 0; i < n; ++i) {
    std::uint8_t* e = b + table + 4 * i;
    std::uint32_t entry = plat::load_u32_le(e);
    // A zero entry stays 0, which is also the null arena address; adding base would make it point
    // at the block's start.
    if (entry) put_u32(e, base + entry);
  }
  return block;
}
