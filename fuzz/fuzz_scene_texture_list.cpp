// Feeds arbitrary bytes to the scene texture list's reader as they would
// arrive from the load queue (an unpacked relocatable block of images): the
// list is asked for, the bytes arrive, and the list is released again.
// Nothing may be read or written outside the input, no picture may stay
// registered after the release, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "fuzz_character_support.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/scene_models.h"
#include "graphics/renderer/texture_registry.h"

namespace {
constexpr int kArea = 1;
constexpr int kQueueArea = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    start_load_queue_fuzzing(kQueueArea);
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    return true;
  }();
  if (!ready) std::abort();
  if (size > area_capacity(kArea) / 16) return 0;
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint32_t live = area_live_blocks(kArea);
  CharacterModel model;
  model.look.head_number_b = size ? data[0] : 0;
  if (!load_scene_file_for(kSceneTextureListFile, &model)) std::abort();
  scene_texture_list_arrived(g_scene_models.ticket, bytes.empty() ? nullptr : copy_into_area(kArea, bytes),
                             static_cast<std::uint32_t>(bytes.size()));
  if (scene_texture_list_loading()) std::abort();
  release_scene_texture_list();
  if (TexGet(kSceneStaffTexture)) std::abort();
  if (area_live_blocks(kArea) != live) std::abort();
  // The queued read itself is dropped with the queue.
  init_load_queue(kArchiveFileSource);
  return 0;
}
