// Feeds arbitrary bytes to the packed-block unpacker and, when it yields
// data, to the relocation fix-up; also fixes up the raw input itself. The
// blocks live in the arena as loaded data does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory_area.h"
#include "core/packed_block.h"

namespace {
constexpr int kArea = 2;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  if (size > area_capacity(kArea) / 4) return 0;
  const std::uint32_t live = area_live_blocks(kArea);

  auto* input = static_cast<std::uint8_t*>(heap_malloc_in(kArea, size));
  if (!input) std::abort();
  if (size) std::memcpy(input, data, size);

  BlockError e;
  std::uint32_t out_size = packed_block_output_size(input, size);
  void* out = out_size <= area_capacity(kArea) / 2 ? unpack_block_in_area(input, size, kArea, &e) : nullptr;
  if (out) {
    fixup_relative_pointers(out, out_size, &e);
    if (!heap_free(out)) std::abort();
  }
  fixup_relative_pointers(input, size, &e);
  if (!heap_free(input)) std::abort();
  if (area_live_blocks(kArea) != live) std::abort();  // nothing leaked
  return 0;
}
