/*
 * Runs zlib over whole buffers in memory, one stream per call, with no state kept between calls.
 * Both directions refuse input longer than UINT_MAX before they touch zlib.
 */
#include "platform/zlib_codec.h"

#include <zlib.h>

#include <climits>

namespace plat {

int inflate_once(const void* src, std::size_t src_len, void* dst, std::size_t dst_cap,
                 std::size_t* produced, const InflateAllocator* allocator) {
  if (produced) *produced = 0;
  // The stream counts bytes in uInt, so the casts below would cut off a longer size_t.
  if (src_len > UINT_MAX || dst_cap > UINT_MAX) return Z_BUF_ERROR;
  z_stream zs{};
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  zs.avail_in = static_cast<uInt>(src_len);
  zs.next_out = static_cast<Bytef*>(dst);
  zs.avail_out = static_cast<uInt>(dst_cap);
  if (allocator && allocator->alloc && allocator->release) {
    zs.zalloc = allocator->alloc;
    zs.zfree = allocator->release;
    zs.opaque = allocator->opaque;
  }
  int status = inflateInit(&zs);
  if (status != Z_OK) return status;
  status = inflate(&zs, Z_FINISH);
  std::size_t out = zs.total_out;
  inflateEnd(&zs);
  if (status == Z_STREAM_END) {
    if (produced) *produced = out;
    return Z_OK;
  }
  if (status == Z_NEED_DICT) return Z_DATA_ERROR;
  // Z_OK here means inflate stopped before the stream's end, so it must not reach the caller, who
  // reads 0 as success.
  return status == Z_OK || status > 0 ? Z_BUF_ERROR : status;
}

std::vector<std::uint8_t> deflate_buffer(const void* data, std::size_t size, int level) {
  if (size > UINT_MAX) return {};
  uLongf out_len = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> out(out_len);
  if (compress2(out.data(), &out_len, static_cast<const Bytef*>(data), static_cast<uLong>(size), level) != Z_OK)
    return {};
  out.resize(out_len);
  return out;
}

}  // namespace plat
