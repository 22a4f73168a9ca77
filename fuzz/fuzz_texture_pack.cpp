// Feeds arbitrary bytes to the texture-pack loader, full and lazy, and frees
// what it made; the registry must end empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"
#include "ui2d/names_2d.h"
#include "ui2d/textures_2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    reset_name_registry();
    allocate_name_pairs(256);
    return true;
  }();
  (void)ready;
  if (size > area_capacity(1) / 8) return 0;
  for (bool lazy : {false, true}) {
    // Each pass needs its own copy, since the last one was freed or left with a lazy pack. Empty
    // input still asks for one byte.
    auto* block = static_cast<std::uint8_t*>(heap_malloc(size ? size : 1));
    if (!block) std::abort();
    if (size) std::memcpy(block, data, size);
    TexturePack* pack = texture_pack_loaded(0x30300, block, size, 1, lazy);
    if (pack && lazy)
      for (std::uint32_t i = 0; i < pack->count; ++i) load_pack_texture_by_id(pack, pack->numbers[i], 1);
    // An accepted lazy pack is the one case that keeps its block, as its textures are still loaded
    // by number after the load call returns.
    if (!pack || !lazy) heap_free(block);
    free_texture_pack(0x30300);
    // Checked in each pass, so textures left by the full load cannot be mistaken for the lazy
    // one's.
    if (registered_texture_count() != 0) std::abort();
  }
  return 0;
}
