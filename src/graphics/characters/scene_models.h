// Scene models: the character models of the figures a scene adds to the
// match's own (the injury scene's stretcher bearers, the three scene
// officials), model list index 24 and up. A scene model is dressed from a
// 42-byte appearance record and bound to the character caches by its kind:
// the scene staff (kind 3) take body 104 alone, dressed by the scene
// texture list that is read with them; kind 4 takes body 105 with its face,
// head and body; any other kind the face, head and body of its record.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "graphics/characters/graphics_startup.h"

struct CharacterModel;

inline constexpr int kSceneStaffKind = 3;
inline constexpr int kSceneStaffBody = 104;
inline constexpr int kSceneKind4 = 4;
inline constexpr int kSceneKind4Body = 105;
// Scene file 20 is the staff's texture list; a model's kit variant picks
// one of the four files 20..23.
inline constexpr int kSceneTextureListFile = 20;
inline constexpr int kSceneTextureLists = 4;
// The texture number the staff body's badges are drawn with (an image of
// the scene texture list).
inline constexpr std::uint32_t kSceneStaffTexture = 9901;

// Lifetime: the scene texture list lives from its load to the release of
// the staff models; reset_scene_models (tests) forgets it without freeing.
struct SceneModelState {
  StartupList texture_list;
  FileId texture_file = 0;  // the list loaded or loading (0 none)
  std::uint32_t ticket = 0;
  std::uint8_t loading = 0;
};
extern SceneModelState g_scene_models;
void reset_scene_models();

// The model's kind, appearance and body shape from the record, then its
// cache bindings by kind (see above).
void setup_scene_model(CharacterModel* model, int kind, const std::uint8_t* record);
// Builds the model's instance and refreshes it; its level of detail is held
// unless it is of kind 2.
void start_scene_model(CharacterModel* model);
// Frees a scene model (the staff's texture list goes with a staff model)
// and destroys it.
void free_scene_model(CharacterModel* model);

// Queues scene file n as the scene texture list (n = 20: file 20 + the
// model's kit variant mod 4); false when the data has no such file or the
// queue refuses it.
bool load_scene_file_for(int n, const CharacterModel* model);
// True while a queued texture list has not arrived.
bool scene_texture_list_loading();
// The images of the loaded list unregistered and its block freed.
void release_scene_texture_list();
// The completion of the list's load (data is load-queue memory, kept or
// freed here); stale tickets are dropped.
void scene_texture_list_arrived(std::uint32_t ticket, void* data, std::uint32_t size);
