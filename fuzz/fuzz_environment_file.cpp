// Feeds arbitrary bytes to the environment file path as a loaded file
// arrives: the relocation fix-up, the unpacking of a slot's parts into
// blocks, and the crowd flag picture read from a flag-colour file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "modes/match_environment.h"
#include "core/memory_area.h"
#include "core/packed_block.h"

namespace {
constexpr int kArea = 5;
std::uint8_t g_pixels[kCrowdFlagWidth * kCrowdFlagHeight];
std::uint8_t g_palette[1024];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  if (size < 2 || size > area_capacity(kArea) / 4) return 0;
  auto* block = static_cast<std::uint8_t*>(heap_malloc_in(kArea, size - 1));
  if (!block) std::abort();
  std::memcpy(block, data + 1, size - 1);
  BlockError e;
  if (!fixup_relative_pointers(block, size - 1, &e)) {
    if (!heap_free(block)) std::abort();
    return 0;
  }
  reset_match_environment_setup();
  set_environment_load_area(kArea);
  g_environment_setup.crowd_colours[0] = data[0];
  crowd_flag_picture(data[0] & 1, block, static_cast<std::uint32_t>(size - 1), g_pixels, g_palette);
  // The file as slot data[0] mod 11: unpacked and its raw bytes freed.
  const int slot = data[0] % kEnvironmentSlots;
  g_environment_loader.raw[slot] = block;
  g_environment_loader.raw_size[slot] = static_cast<std::uint32_t>(size - 1);
  unpack_environment_files();
  if (g_environment_loader.raw[slot]) std::abort();
  release_environment();
  return 0;
}
