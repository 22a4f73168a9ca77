// Feeds arbitrary bytes to the readers of the character caches' face and
// head data: the first byte chooses the form. 0: a face part file handed to
// a composed face waiting on it (bytes as a relocatable block); 1: a head
// file of variant 2 (recoloured); 2: the bytes as a model block recoloured
// in place; 3: the bytes as the colour delta table of the face composition.
// Nothing may be read or written outside the input, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filesys/load_queue.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "fuzz_character_support.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/texture_registry.h"
#include "core/memory_area.h"

namespace {
constexpr int kArea = 1;
constexpr int kQueueArea = 3;

void* copy_in(const std::vector<std::uint8_t>& bytes) { return copy_into_area(kArea, bytes); }

FaceKey composed_key() {
  FaceKey k;
  for (int p = 0; p < kFaceParts; ++p) k.part_ids[p] = static_cast<std::int16_t>(128 * p);
  for (std::uint8_t& w : k.weights) w = 1;
  return k;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    start_load_queue_fuzzing(kQueueArea);
    return true;
  }();
  if (!ready) std::abort();
  if (size < 1 || size > area_capacity(kArea) / 16) return 0;
  const std::uint8_t mode = data[0] & 3;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  const std::uint32_t live = area_live_blocks(kArea);
  reset_character_caches();
  if (mode == 0) {
    const int entry = find_face_entry(0, composed_key());
    if (entry < 0) std::abort();
    for (int r = 0; r < kFacePartLoads; ++r)
      if (g_char_caches.part_loads[r].pending)
        face_part_arrived(r, g_char_caches.part_loads[r].ticket, copy_in(bytes), static_cast<std::uint32_t>(bytes.size()));
    const FaceTextureEntry& e = g_char_caches.faces[entry];
    if (e.state != 2 || e.parts_done != kFaceParts) std::abort();
  } else if (mode == 1) {
    const int entry = find_head_entry(0, kHeadFileBase, 2);
    if (entry < 0) std::abort();
    head_file_arrived(entry, g_char_caches.ticket - 1, copy_in(bytes), static_cast<std::uint32_t>(bytes.size()));
  } else if (mode == 2) {
    const std::int16_t from[1][3] = {{0, 0, 0}}, to[1][3] = {{255, 255, 255}};
    mesh_remap_colours(bytes.data(), static_cast<std::uint32_t>(bytes.size()), from, to, 1);
  } else {
    g_graphics_startup.model_table[19] = MeshData{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    const int entry = find_face_entry(0, composed_key());
    if (entry < 0) std::abort();
    g_graphics_startup.model_table[19] = MeshData{};
  }
  // Free every entry the input made, through a model holding each in turn.
  cancel_all_loads();
  CharacterModel holder;
  holder.index = 0;
  for (int i = 0; i < kFaceEntries; ++i) {
    if (!g_char_caches.faces[i].state) continue;
    g_char_caches.faces[i].refs = 1;
    g_char_caches.face_of[0] = static_cast<std::int8_t>(i);
    release_face_ref(&holder, 1);
  }
  for (int i = 0; i < kHeadEntries; ++i) {
    if (!g_char_caches.heads[i].state) continue;
    g_char_caches.heads[i].refs = 1;
    g_char_caches.head_of[0] = static_cast<std::int8_t>(i);
    release_head_ref(&holder, 1);
  }
  if (area_live_blocks(kArea) != live) std::abort();
  return 0;
}
