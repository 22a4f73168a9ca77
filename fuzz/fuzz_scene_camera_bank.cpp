// Feeds arbitrary bytes to the cut-scene camera bank as a scene file in
// resource slot 5 is read: the slot's table fix-up, then the bank reader,
// then the first frame of every shot the bank takes. Every path it accepts
// lies inside the block, and the slot is released again without a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory_area.h"
#include "filesys/resource_slots.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/scene_camera_bank.h"

namespace {
constexpr int kArea = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  if (size > area_capacity(kArea) / 8) return 0;
  const std::uint32_t live = area_live_blocks(kArea);
  void* block = heap_malloc_in(kArea, size ? size : 1);
  if (!block) std::abort();
  if (size) std::memcpy(block, data, size);
  g_resource_slots.slots[kSceneCameraSlot].file_id = 0x10123;
  if (!resource_table_fixup(kSceneCameraSlot, block, static_cast<std::uint32_t>(size))) {
    heap_free(block);
    g_resource_slots.slots[kSceneCameraSlot].file_id = 0;
  } else {
    sync_scene_camera_bank();
    const SceneCameraBank& bank = installed_scene_camera_bank();
    const auto* first = static_cast<const std::uint8_t*>(block);
    for (int k = 0; k < bank.view.path_count; ++k) {
      const CameraPathData& p = bank.paths[static_cast<std::size_t>(k)];
      if (p && (p.bytes < first || p.bytes + p.size > first + size)) std::abort();
    }
    for (int n = 1; n <= bank.view.shot_count; ++n) {
      start_bank_shot(10, n);
      step_camera_path();
    }
    reset_match_camera_record();
    resource_slot_release(kSceneCameraSlot);
    sync_scene_camera_bank();
  }
  reset_scene_camera_bank();
  if (area_live_blocks(kArea) != live) std::abort();
  return 0;
}
