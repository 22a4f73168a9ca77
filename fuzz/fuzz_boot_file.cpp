// Feeds arbitrary bytes to the boot-file path as a loaded file arrives: the
// relocation fix-up, then the unpacking of its parts into registered
// destinations of every boot file's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "modes/boot_data.h"
#include "core/memory_area.h"
#include "core/packed_block.h"

namespace {
constexpr int kArea = 2;
std::uint8_t g_destinations[kUnpackDestinations][512];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  if (size < 1 || size > area_capacity(kArea) / 4) return 0;
  auto* block = static_cast<std::uint8_t*>(heap_malloc_in(kArea, size));
  if (!block) std::abort();
  std::memcpy(block, data, size);
  reset_boot_data();
  for (int d = 0; d < kUnpackDestinations; ++d) set_unpack_destination(g_destinations[d], sizeof g_destinations[d], d);
  BlockError e;
  if (fixup_relative_pointers(block, size, &e)) {
    const BootFile& file = kBootFileTable[data[0] % kBootFiles];
    unpack_boot_parts(block, size, file.first_destination, file.last_destination);
  }
  if (!heap_free(block)) std::abort();
  return 0;
}
