// Character models: the graphics side of one figure (player slots 0..22,
// scene figures from 24): appearance, the model instance built to the counts
// of its model kind, level-of-detail choice, culling, placement and light
// factors each frame.
#pragma once

#include <cstdint>

#include "graphics/characters/model_instance.h"
#include "graphics/characters/player_appearance.h"

inline constexpr int kModelKinds = 10;
inline constexpr int kBones = 19;
inline constexpr int kPlayerModels = 23;
inline constexpr int kPlayerLodLevels = 5;

struct CharacterModel;
using CharModelHook = void (*)(CharacterModel*);
using LodSetup = void (*)(CharacterModel*);

struct ModelKind {
  std::uint8_t node_sets, parts, morphs, meshes, extras;
  CharModelHook setup_hook;
  CharModelHook refresh_hook;
  const std::uint8_t* mirror_table;
};
// Kind descriptor by index (kinds 0 and 1 share one); null outside 0..9.
const ModelKind* model_kind(int kind);
extern const std::uint8_t kBoneMirrorTable[kBones];

struct CharacterModel {
  std::uint8_t index = 0;
  std::uint8_t state = 0;  // 0 empty, 1 appearance set, 2 instance built
  std::uint8_t visible = 1;
  std::uint8_t culled = 0;
  std::uint8_t always_drawn = 0;
  std::uint8_t just_shown = 0;
  // Head-look: 1 leaves the figure's head to its motion; 1 applies look
  // changes at once, without blending.
  std::uint8_t skip_head_look = 0;
  std::uint8_t no_look_blend = 0;
  std::uint8_t in_list = 0;
  std::uint32_t is_static = 0;
  std::int32_t kind = 0;
  ModelInstance* instance = nullptr;
  const std::uint8_t* kit_row = nullptr;
  const char* name = nullptr;
  std::uint32_t anim_mode = 0;
  std::uint8_t anim_a = 0, anim_b = 0, anim_frame = 0;
  CharacterModel* next = nullptr;
  std::uint32_t side = 0;
  // Appearance: body model id first; height in centimetres minus 148 at
  // byte kAppearanceHeight.
  std::uint8_t appearance[40] = {};
  std::int16_t appearance_word = 0;
  float body_width = 1.0f, height_scale = 1.0f, body_depth = 1.0f;
  float head_scales[4] = {1, 1, 1, 1};
  float bone_scales[kBones][4] = {};
  // The pose block: the index (0 or 1) of the pose buffer being written;
  // the motion player flips it at most once a frame at a marked blended
  // start, so the pose shown last frame stays in the other buffer.
  std::uint8_t pose_buffer = 0;
  std::uint8_t shape_indices[10] = {};
  std::uint8_t lod = 0;
  std::uint8_t lod_lock = 0;
  std::uint8_t lod_count = 0;
  std::uint8_t lod_shift = 0;
  const float* lod_distances = nullptr;
  const LodSetup* lod_setups = nullptr;
  float (*light_sampler)(float x, float z) = nullptr;
  float screen_x = 0, screen_y = 0, depth = 0;
  float* position = nullptr;  // pitch units; own_position unless the owner sets it
  float own_position[5] = {};
  std::int16_t facing = 0;
  // The body model the instance is built from (one block per level).
  MeshData body_parts[kPlayerLodLevels];
  std::uint8_t body_part_count = 0;
  // The head model the kind's set-up attaches as mesh 2.
  MeshData head;
  // The appearance fields by name (player_appearance.h).
  PlayerAppearance look;
};
inline constexpr int kAppearanceHeight = 20;

// Lifetime: the model list and the player models live for the whole run;
// reset_character_models (tests) destroys every model and empties the list.
struct CharacterModelState {
  CharacterModel players[kPlayerModels];
  CharacterModel* list = nullptr;
  std::uint8_t home_side = 0;
  ModelInstance* focus = nullptr;
  float side_offsets[2][2] = {};
  float camera_fade = 1.0f;
};
extern CharacterModelState g_charmodels;
void reset_character_models();

// Player models (0..22) are the fixed records; other indices are allocated.
CharacterModel* charmodel_create(int index);
void charmodel_destroy(CharacterModel* model);
void destroy_all_charmodels();
CharacterModel* charmodel_of(int index);
void charmodel_set_visible(CharacterModel* model, int on);
void charmodel_mark_in_view(CharacterModel* model);
void mark_all_charmodels_in_view();
// The body model (one block per level of detail, the last repeated for
// missing levels) and the head the next build attaches.
void charmodel_set_body(CharacterModel* model, const MeshData* parts, int count, const MeshData& head);
void charmodel_build_instance(CharacterModel* model);
void build_all_charmodel_instances();
void charmodel_refresh(CharacterModel* model);
void refresh_all_charmodels();
void charmodel_build_and_refresh(CharacterModel* model);
void charmodel_apply_lod(CharacterModel* model, int level);
void charmodel_set_lod_lock(CharacterModel* model, int on);
void charmodel_set_lod_table(CharacterModel* model, const float* distances, int count);
void charmodel_set_lod_setups(CharacterModel* model, const LodSetup* table);
int charmodel_select_lod(CharacterModel* model);
void charmodel_set_texture(CharacterModel* model, int id, std::uint32_t texture);
void charmodel_set_palette_texture(CharacterModel* model, int id, std::uint32_t texture);
void charmodel_set_texture_grade(CharacterModel* model, int value);
void charmodel_attach_drop_shadows(CharacterModel* model);
void set_side_texture_offset(float u, float v, int side);
void set_home_side(int side);
void set_cull_focus(ModelInstance* instance);
void cull_charmodels();
void charmodel_place(CharacterModel* model);
// The per-frame task (also run on skipped frames).
void charmodel_frame_update();

// The player level-of-detail set-ups and their distances.
extern const float kPlayerLodDistances[kPlayerLodLevels];
extern const LodSetup kPlayerLodSetups[kPlayerLodLevels];

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_drop_shadows();
