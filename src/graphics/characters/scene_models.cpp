/*
 * Dresses scene figures from an appearance record, then builds, refreshes and later destroys them,
 * with one shared texture list loaded in the background. The list's progress is kept in
 * g_scene_models: a request stores the file and a new ticket, the completion callback brings the
 * data back with its ticket, and only a matching one is registered. Setup comes before start,
 * which takes no record of its own.
 */
#include "graphics/characters/scene_models.h"

#include <cstdio>

#include "core/memory_area.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/player_appearance.h"

SceneModelState g_scene_models;

void reset_scene_models() { g_scene_models = SceneModelState{}; }

namespace {

constexpr int kUnlockedKind = 2;

void on_texture_list(LoadCompletionRecord* r) {
  // A size of 0 becomes null data, so the arrival code still clears the loading flag after a load
  // that brought nothing.
  const std::uint32_t size = r->words[kCompletionSizeWord];
  void* data = size ? arena_ptr(r->words[kCompletionDataWord], size) : nullptr;
  scene_texture_list_arrived(r->words[0], data, size);
}

}  // namespace

void setup_scene_model(CharacterModel* m, int kind, const std::uint8_t* record) {
  if (!m || !record) return;
  m->kind = kind;
  if (m->state == 0) m->state = 1;
  charmodel_set_appearance(m, record);
  charmodel_apply_body_shape(m);
  if (kind == kSceneStaffKind) {
    // Written after the record is applied, so the fixed body takes the place of the record's own.
    m->look.body_id = static_cast<std::uint8_t>(kSceneStaffBody);
    m->appearance[0] = m->look.body_id;
    charmodel_bind_body_model(m);
    return;
  }
  if (kind == kSceneKind4) {
    m->look.body_id = static_cast<std::uint8_t>(kSceneKind4Body);
    m->appearance[0] = m->look.body_id;
  }
  charmodel_bind_face_textures(m);
  charmodel_bind_head_model(m);
  charmodel_bind_body_model(m);
}

void start_scene_model(CharacterModel* m) {
  if (!m) return;
  charmodel_build_instance(m);
  charmodel_refresh(m);
  if (m->kind != kUnlockedKind) charmodel_set_lod_lock(m, 1);
}

void free_scene_model(CharacterModel* m) {
  if (!m) return;
  // The list is shared, so the first staff model freed takes it from the others too.
  if (m->kind == kSceneStaffKind) release_scene_texture_list();
  charmodel_destroy(m);
}

bool load_scene_file_for(int n, const CharacterModel* m) {
  // A head_number_b of 6 gives 6 mod 4 = 2, so file 22; without a model file 20 itself is taken.
  if (n == kSceneTextureListFile && m) n += (m->look.head_number_b & 0xff) % kSceneTextureLists;
  const FileId file = scene_file_id(n);
  if (!file) return false;
  SceneModelState& st = g_scene_models;
  if (st.texture_file == file && (st.loading || st.texture_list.block)) return true;
  release_scene_texture_list();
  st.texture_file = file;
  st.ticket = st.ticket + 1;
  const std::uint32_t words[1] = {st.ticket};
  if (!request_file_load_simple(file, on_texture_list, words, sizeof words)) {
    std::fprintf(stderr, "scene models: the load queue is full (texture list %05x)\n", static_cast<unsigned>(file));
    st.texture_file = 0;
    return false;
  }
  st.loading = 1;
  return true;
}

bool scene_texture_list_loading() { return g_scene_models.loading != 0; }

void release_scene_texture_list() {
  SceneModelState& st = g_scene_models;
  release_list_images(st.texture_list, true);
  st.texture_file = 0;
  st.loading = 0;
  // A load still on its way is dropped when it arrives.
  ++st.ticket;
}

void scene_texture_list_arrived(std::uint32_t ticket, void* data, std::uint32_t size) {
  SceneModelState& st = g_scene_models;
  // No one else holds a late block, so it is freed here.
  if (ticket != st.ticket || !st.loading) {
    heap_free_if_managed(data);
    return;
  }
  st.loading = 0;
  if (!data) return;
  texture_list_loaded(st.texture_file, st.texture_list, false, data, size);
}
