// One-call zlib inflate for the packed data blocks, and the deflate the
// data writers use to make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Allocator the inflate stream uses for its state and window; null members
// mean the C library's.
struct InflateAllocator {
  void* (*alloc)(void* opaque, unsigned items, unsigned size) = nullptr;
  void (*release)(void* opaque, void* block) = nullptr;
  void* opaque = nullptr;
};

// Inflates one zlib stream from src into dst with Z_FINISH in one call.
// Returns 0 only when the stream ended (Z_STREAM_END), with *produced set to
// the bytes written; otherwise the (negative) zlib status, -5 (Z_BUF_ERROR)
// when the stream did not end within src or dst. dst may be partly written.
int inflate_once(const void* src, std::size_t src_len, void* dst, std::size_t dst_cap,
                 std::size_t* produced, const InflateAllocator* allocator = nullptr);

// One zlib stream of the data at the given level (0..9); empty on failure.
std::vector<std::uint8_t> deflate_buffer(const void* data, std::size_t size, int level = 9);

}  // namespace plat
