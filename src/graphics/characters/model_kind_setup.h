// The set-up and refresh hooks of the ten model kinds: set-up attaches the
// kind's shadow, face, morph, head and accessory meshes after each instance
// build and chooses the visible sub-parts from the appearance; refresh
// re-applies everything that depends on textures (kit, names and numbers,
// face, body and detail palettes, side textures, emblem). Beside them the
// shared render set-up operations and the kit and side texture bindings.
#pragma once

#include <cstdint>

#include "graphics/renderer/model_data.h"

struct CharacterModel;

// Sub-part masks of model_set_part_mask: bit 4n shows the sub-part in part n.
inline constexpr std::uint32_t kMaskAll = 0x20011111u;
inline constexpr std::uint32_t kMaskNear = 0x20001111u;
inline constexpr std::uint32_t kMaskFar = 0x20011110u;
inline constexpr std::uint32_t kMaskP01 = 0x20000011u;
inline constexpr std::uint32_t kMaskP0 = 0x20000001u;
inline constexpr std::uint32_t kMaskP1 = 0x20000010u;
inline constexpr std::uint32_t kMaskP23 = 0x20001100u;
inline constexpr std::uint32_t kMaskHide = 0x20000000u;

extern const std::uint32_t kTeamColours[16];

// Kind 6 builds from the two model blocks of a scene record its owner names
// here before a kind-6 model is built (null: nothing is attached).
struct Kind6SceneModels {
  MeshData first, second;
};
extern const Kind6SceneModels* g_kind6_scene;

// The team colour byte of a side (two 4-bit team colour indices) and the
// cold-weather flag the hooks read.
void set_side_team_colours(int side, std::uint8_t value);
std::uint8_t side_team_colours(int side);

void setup_player_model(CharacterModel* model);
void refresh_player_model(CharacterModel* model);
void setup_official_model(CharacterModel* model);
void refresh_official_model(CharacterModel* model);
void setup_kind3_model(CharacterModel* model);
void refresh_kind3_model(CharacterModel* model);
void setup_kind4_model(CharacterModel* model);
void refresh_kind4_model(CharacterModel* model);
void setup_kind5_model(CharacterModel* model);
void refresh_kind5_model(CharacterModel* model);
void setup_kind6_model(CharacterModel* model);
void refresh_kind6_model(CharacterModel* model);
void refresh_kind7_model(CharacterModel* model);
void setup_kind8_model(CharacterModel* model);
void refresh_kind8_model(CharacterModel* model);
void setup_kind9_model(CharacterModel* model);
void refresh_kind9_model(CharacterModel* model);

// Shared render set-up operations.
void bind_row_texture(CharacterModel* model);
void fill_body_palette(CharacterModel* model);
void bind_body_textures(CharacterModel* model);
void fill_detail_palette(CharacterModel* model);
void bind_detail_texture(CharacterModel* model);
void fill_face_palette(CharacterModel* model);
void bind_face_textures(CharacterModel* model);
// Tone group and position of a tone value.
void tone_group(int tone, int* group, int* position);

// Kit and side textures of a model (character model bindings).
void charmodel_apply_kit_textures(CharacterModel* model);
void charmodel_apply_side_textures(CharacterModel* model);

// The official level-of-detail set-ups.
extern const float kOfficialLodDistances[5];
