// Feeds arbitrary bytes to the resource-slot fix-ups (a model block in slot
// 0, a table block in slots 2 and 5) and to the start-up table and
// body-shape completions. The blocks live in the arena as loaded data does;
// each slot is released again and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "filesys/resource_slots.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"

namespace {
constexpr int kArea = 2;

void* copy_in(const std::uint8_t* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(heap_malloc_in(kArea, size ? size : 1));
  if (!p) std::abort();
  if (size) std::memcpy(p, data, size);
  return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    TexInit();
    return true;
  }();
  (void)ready;
  if (size > area_capacity(kArea) / 8) return 0;
  const std::uint32_t live = area_live_blocks(kArea);
  for (int slot : {0, 2, 5}) {
    void* block = copy_in(data, size);
    bool ok = slot == 0 ? resource_model_fixup(slot, block, static_cast<std::uint32_t>(size))
                        : resource_table_fixup(slot, block, static_cast<std::uint32_t>(size));
    if (ok) {
      // Every pointer the slot took lies inside the block.
      for (int i = 0; i < kSlotTableEntries; ++i) {
        ArenaAddr p = resource_slot_pointer(slot, i);
        if (p && (p < arena_addr(block) || p >= arena_addr(block) + size)) std::abort();
      }
      resource_slot_release(slot);
    } else {
      heap_free(block);
    }
  }
  if (area_live_blocks(kArea) != live) std::abort();
  // The start-up completions keep what they accept; reset between inputs.
  switch_current_area(kArea);
  body_shape_loaded(copy_in(data, size), static_cast<std::uint32_t>(size));
  startup_table_loaded(kStartupModelFiles[1], copy_in(data, size), static_cast<std::uint32_t>(size));
  for (int i = 0; i < kStartupModelEntries; ++i) {
    MeshData m = startup_model(i);
    if (m.bytes && !in_arena(m.bytes, m.size)) std::abort();
  }
  GraphicsStartupState& st = g_graphics_startup;
  heap_free_if_managed(st.body_shape.block);
  heap_free_if_managed(st.model_blocks[1].block);
  reset_graphics_startup();
  return 0;
}
