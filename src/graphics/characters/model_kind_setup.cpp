/*
 * Fits out an already created character model according to its look values, kit row and kind. The
 * setup functions work on an instance whose parts are attached: they link shadow extras to part
 * copies, attach head and face blocks, pick sub-parts by hiding a range and showing the chosen
 * ones, and for two families install a level-of-detail table. The refresh functions then rebuild
 * palettes and bind textures by id. Body and detail code share one palette image per model, 9200
 * plus the model index, each filling its own entries, while the face palette is 9150 plus the
 * index.
 */
#include "graphics/characters/model_kind_setup.h"

#include <algorithm>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/player_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/mesh.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/environment.h"
#include "presentation/stadium_light.h"

const std::uint32_t kTeamColours[16] = {0xff434343, 0xffd99562, 0xff2b1ecc, 0xffc1b2ed, 0xff6ef8b2, 0xffffdd7c,
                                        0xff64e4e6, 0xffffffff, 0xffc1c1c1, 0xffbb9b83, 0xff635ab6, 0xffb26cab,
                                        0xff3cae23, 0xff87fff5, 0xff1ccdff, 0xff000000};
const Kind6SceneModels* g_kind6_scene = nullptr;

// Switch distances for the five official levels, in the same order as kOfficialLodSetups.
// start_lod passes a fixed count of 5, so both arrays must keep five entries.
const float kOfficialLodDistances[5] = {0.056f, 0.6f, 2.0f, 2.4f, 4.0f};

namespace {

// One byte per side holding two indices into kTeamColours: refresh_kind4_model uses the low four
// bits for palette entries 0 to 31 and the high four for 32 to 63. The start value 0x20 of side 1
// means colour 0 and then colour 2.
std::uint8_t g_side_colours[2] = {0x07, 0x20};

// Highest position inside each tone group, so a group spans its value plus one tones. The 17
// groups cover tones 0 to 61, which is why the palette code treats a tone above 61 as out of the
// table.
constexpr int kToneGroups[17] = {6, 6, 6, 1, 5, 1, 3, 1, 4, 4, 4, 4, 0, 0, 0, 0, 0};
constexpr std::uint16_t kDetailColours[8] = {0xffff, 0x9ce7, 0x801b, 0xe520, 0x9b5f, 0xa264, 0xe411, 0xf300};
// Added to 1201 to find the image for body palette entries 36 to 95: rows 0 to 3 read 1203, 1204,
// 1202 and 1201.
constexpr int kRowOffsets[4] = {2, 3, 1, 0};
// Indexed by detail_kind & 3 and then by row & 3. Kinds 1, 2, 3 and 4 therefore run from strong to
// weak: 255, 192, 160 and 128 on row 0.
constexpr int kDetailAlpha[4][4] = {{128, 128, 133, 144}, {255, 255, 255, 255}, {192, 192, 197, 208}, {160, 160, 165, 176}};
// Maps an emblem layer of 0 to 14 to the sub-part that carries it. The grouping is 0-2, 3-6, 7-11
// and 12-14, and the kind 8 table below must keep the same grouping.
constexpr std::uint8_t kPlayerEmblemSubParts[15] = {49, 49, 49, 50, 50, 50, 50, 51, 51, 51, 51, 51, 52, 52, 52};
constexpr std::uint8_t kKind8EmblemSubParts[15] = {8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 10, 11, 11, 11};

ImageBuffer* tex(std::uint32_t n) { return TexGet(n); }
std::uint32_t u(int v) { return static_cast<std::uint32_t>(v); }

void show(CharacterModel* m, int sub_part, std::uint32_t mask) { model_set_part_mask(m->instance, sub_part, mask); }
void hide_range(CharacterModel* m, int first, int last) {
  for (int s = first; s <= last; ++s) show(m, s, kMaskHide);
}

void both_textures(CharacterModel* m, int id, std::uint32_t number) {
  model_set_pixel_texture(m->instance, id, number);
  model_set_palette_texture(m->instance, id, number);
}

// A model without a kit row reads as all zeros here and in kit_value, so the sub-part choice needs
// no null checks of its own.
bool kit_byte(const CharacterModel* m, std::size_t at) { return m->kit_row && m->kit_row[at]; }
std::uint8_t kit_value(const CharacterModel* m, std::size_t at) { return m->kit_row ? m->kit_row[at] : 0; }


// Makes a shadow extra take its pose from a part. The pointer is borrowed from the part's
// unique_ptr, so the part has to be attached first and the link holds only as long as that copy
// lives. A missing slot or an empty part leaves the extra's source as it was.
void follow(ModelInstance* inst, int extra, int part) {
  if (extra < static_cast<int>(inst->extras.size()) && part < static_cast<int>(inst->parts.size()) &&
      inst->parts[static_cast<std::size_t>(part)].copy)
    inst->extras[static_cast<std::size_t>(extra)].source = inst->parts[static_cast<std::size_t>(part)].copy.get();
}

// Morph 0 takes the face entry; morphs 1 and 2 take start-up models 14 and 13 for set A, or 16 and
// 15 otherwise, because the number counts down as the slot counts up. Blocks without bytes are
// skipped.
void attach_morphs(CharacterModel* m, bool set_a) {
  ModelInstance* inst = m->instance;
  const MeshData face = face_entry_block(m, 0);
  if (face.bytes) model_attach_morph(inst, 0, face);
  const int first = set_a ? 14 : 16;
  for (int k = 0; k < 2; ++k) {
    const MeshData block = startup_model(first - k);
    if (block.bytes) model_attach_morph(inst, 1 + k, block);
  }
  // Morphs 0, 1 and 2 hang on nodes 16, 17 and 18.
  for (int k = 0; k < 3; ++k) model_set_morph_bone(inst, k, 16 + k);
}

// The head model: the model's bound head entry, else the head given with
// its body.
MeshData head_mesh(const CharacterModel* m) {
  const MeshData bound = head_model_block(m);
  return bound.bytes ? bound : m->head;
}

// Attaches a block on node 16 and sets its visibility. When the slot does not exist, the block has
// no bytes or the attach is refused, it returns before touching the bone or the visible flag.
void attach_mesh(CharacterModel* m, int n, const MeshData& block, bool shown) {
  ModelInstance* inst = m->instance;
  if (n >= inst->mesh_count || !block.bytes || model_attach_mesh(inst, n, block) != 0) return;
  model_set_mesh_bone(inst, n, 16);
  inst->meshes[static_cast<std::size_t>(n)].visible = shown ? 1 : 0;
}

// Each nonzero accessory type owns three consecutive models, chosen by head_number_a modulo 3.
// Type 2 with number 7 gives 1 + 6 + 4 = 11. Type 0 returns model 7, the same as the first of type
// 1, and the callers attach it hidden.
MeshData head_accessory(const CharacterModel* m) {
  const int byte = m->look.head_accessory;
  if (byte == 0) return startup_model(7);
  return startup_model(m->look.head_number_a % 3 + 3 * byte + 4);
}

// Translates the look and kit values into sub-part masks. Kind 0 and the other kinds differ in
// their torso and arm choices; the rest of the choices are mostly shared.
void player_sub_parts(CharacterModel* m) {
  const PlayerAppearance& a = m->look;
  const int k = m->kind;
  const bool torso = a.torso_option, marked = a.marked, cold = a.cold_option;
  // Everything is hidden first because the code below mainly shows sub-parts; without this,
  // choices from an earlier look would stay on screen beside the new ones.
  hide_range(m, 0, 53);
  show(m, 0, kMaskAll);
  if (k == 0) {
    if (torso) {
      show(m, 24, kMaskP1);
      show(m, 39, kMaskP0);
      show(m, 4, kMaskAll);
      show(m, marked ? 32 : 33, kMaskP01);
    } else {
      show(m, 3, kMaskAll);
      show(m, marked ? 30 : 31, kMaskP01);
    }
    if (cold) {
      show(m, 53, kMaskP0);
    } else {
      show(m, 34, kMaskP01);
      show(m, 35, kMaskP01);
    }
  } else {
    if (torso) {
      show(m, 24, kMaskP01);
      show(m, 4, kMaskAll);
      show(m, marked ? 32 : 33, kMaskP01);
    } else {
      show(m, 3, kMaskAll);
      show(m, marked ? 30 : 31, kMaskP01);
      if (cold) {
        show(m, 38, kMaskP01);
      } else {
        show(m, (a.option_g & 1) ? 36 : 34, kMaskP01);
        show(m, (a.option_g & 2) ? 37 : 35, kMaskP01);
      }
    }
  }
  if (a.option_a == 1) show(m, 45, kMaskP0);
  if (a.option_a == 2) show(m, 46, kMaskP0);
  if (k != 0 || !cold) {
    show(m, 2, kMaskFar);
    show(m, 42, kMaskHide);
  } else {
    show(m, 1, kMaskFar);
  }
  show(m, kit_byte(m, 9) ? 41 : 40, kMaskP0);
  if (a.option_b == 1) show(m, 17, kMaskNear);
  if (a.option_c == 1) show(m, 47, kMaskP0);
  if (a.option_c == 2) show(m, 48, kMaskP0);
  if (kit_value(m, kit_row::kShirtDetail) & 1) show(m, 27, kMaskP01);
  if (kit_value(m, kit_row::kShirtDetail) & 2) show(m, 28, kMaskP01);
  show(m, a.override_byte ? 21 : 20, kMaskNear);
  show(m, a.option_e ? 14 : 13, kMaskNear);
  if (a.option_h & 1) show(m, 8, kMaskNear);
  if (a.option_h & 2) show(m, 9, kMaskNear);
  // Body 100 ignores option_f and takes a fixed sub-part by kind. Otherwise option_f 0, 1 or 2
  // shows 5, 6 or 7, and a larger value shows none of the three.
  if (a.body_id == 100) show(m, k == 1 ? 5 : 6, kMaskNear);
  else if (a.option_f <= 2) show(m, 5 + a.option_f, kMaskNear);
  show(m, (a.option_i & 1) ? 23 : 22, kMaskP01);
  const std::uint8_t name_shown = kit_value(m, kit_row::kNameShown);
  if (name_shown == 1) show(m, 15, kMaskNear);
  if (name_shown == 2) {
    // With override_byte set, two sub-parts divide the masks: 29 takes kMaskP01 and 16 takes
    // kMaskP23. Without it, 16 alone takes kMaskNear. Collar value 2 below follows the same
    // pattern with 26 and 12.
    if (a.override_byte) {
      show(m, 16, kMaskP23);
      show(m, 29, kMaskP01);
    } else {
      show(m, 16, kMaskNear);
    }
  }
  show(m, kit_byte(m, 10) ? 19 : 18, kMaskNear);
  if (kit_byte(m, 11)) show(m, 10, kMaskNear);
  else show(m, 25, kMaskP01);
  const std::uint8_t collar = kit_value(m, 12);
  if (collar == 1) show(m, 11, kMaskNear);
  if (collar == 2) {
    if (a.override_byte) {
      show(m, 12, kMaskP23);
      show(m, 26, kMaskP01);
    } else {
      show(m, 12, kMaskNear);
    }
  }
  if (kit_value(m, 13) & 1) show(m, 43, kMaskP0);
  if (kit_value(m, 13) & 2) show(m, 44, kMaskP0);
  // A layer outside 0 to 14 shows no emblem; the range test also guards the table lookup. Layer 7,
  // for example, shows sub-part 51.
  const int emblem = emblem_layer(a.team_slot, 0);
  if (emblem >= 0 && emblem < 15) show(m, kPlayerEmblemSubParts[emblem], kMaskP0);
}

// The official level set-ups: part, extra, morphs, mesh 0, mesh 1 and the
// head texture pair.
void official_level(CharacterModel* m, int level) {
  ModelInstance* inst = m->instance;
  if (!inst) return;
  // Levels 0 and 1 share part 0, level 2 uses part 1, and levels 3 and 4 use part 2. If the
  // instance has no such part, the current one stays.
  const int part = level <= 1 ? 0 : level == 2 ? 1 : 2;
  if (part < static_cast<int>(inst->parts.size())) inst->current_part = part;
  // Levels above 1 want extra 1, but the index is capped at the last extra. An instance with one
  // extra uses 0, and one with none gets -1.
  inst->current_extra = std::min(level == 0 || level == 1 ? 0 : 1, static_cast<int>(inst->extras.size()) - 1);
  for (InstanceMorph& morph : inst->morphs) morph.visible = level <= 1 ? 1 : 0;
  if (!inst->meshes.empty()) inst->meshes[0].visible = level == 2 ? 1 : 0;
  if (inst->meshes.size() > 1) inst->meshes[1].visible = inst->meshes[1].copy ? 1 : 0;
  // The model index is capped to the cache size, and a negative cache entry falls back to texture
  // slot 0.
  const int s = g_char_caches.head_of[std::min<int>(m->index, kCachedModels - 1)];
  const std::uint32_t slot = s >= 0 ? u(s) : 0;
  if (inst->meshes.size() > 1) {
    model_mesh_set_pixel_texture(inst, 1, 113, level <= 1 ? 1100u : level == 2 ? 1101u : 1102u);
    model_mesh_set_pixel_texture(inst, 1, 114, (level <= 1 ? kHeadTexture : kHalfHeadTexture) + slot);
  }
  m->lod = static_cast<std::uint8_t>(level);
}
void official_level0(CharacterModel* m) { official_level(m, 0); }
void official_level1(CharacterModel* m) { official_level(m, 1); }
void official_level2(CharacterModel* m) { official_level(m, 2); }
void official_level3(CharacterModel* m) { official_level(m, 3); }
void official_level4(CharacterModel* m) { official_level(m, 4); }
const LodSetup kOfficialLodSetups[5] = {official_level0, official_level1, official_level2, official_level3,
                                        official_level4};

// Installs the distances and set-ups before applying a level, since both calls at the end work
// from them. Level 0 is applied first, and charmodel_select_lod then makes its choice with the
// lock cleared.
void start_lod(CharacterModel* m, const float* distances, const LodSetup* setups) {
  charmodel_set_lod_table(m, distances, 5);
  charmodel_set_lod_setups(m, setups);
  m->lod_lock = 0;
  charmodel_apply_lod(m, 0);
  charmodel_select_lod(m);
}

// Common set-up for kinds 4, 5 and 9. No level table is installed here, so the morphs are made
// visible directly instead of by a level set-up. The flag picks between two lists of sub-part
// numbers; numbers outside the lists and the hidden range keep their masks.
void kind4_like(CharacterModel* m, bool kind5) {
  charmodel_attach_drop_shadows(m);
  follow(m->instance, 0, 0);
  attach_mesh(m, 0, head_mesh(m), true);
  attach_morphs(m, true);
  for (InstanceMorph& morph : m->instance->morphs) morph.visible = 1;
  if (kind5) {
    hide_range(m, 11, 16);
    for (int s : {0, 39, 19, 20}) show(m, s, kMaskAll);
    for (int s : {38, 3, 40, 41, 7, 1}) show(m, s, kMaskNear);
  } else {
    for (int s : {0, 28, 15, 16}) show(m, s, kMaskAll);
    for (int s : {27, 3, 29, 30, 5, 1}) show(m, s, kMaskNear);
  }
  m->light_sampler = light_at_point;
}

// body_option is forced to 3 before the body palette is filled, so entries 215 to 255 come from
// image 1208. The change stays in the model's look.
void face_detail_body_row(CharacterModel* m) {
  m->look.body_option = 3;
  bind_face_textures(m);
  bind_detail_texture(m);
  bind_body_textures(m);
  bind_row_texture(m);
}

// Swaps the red and blue bytes and forces full alpha: 0xffd99562 becomes 0xff6295d9.
std::uint32_t palette_colour(std::uint32_t argb) {
  // Team colours are stored as 0xAARRGGBB; modulation colours are R, G, B
  // bytes from the low end.
  return ((argb >> 16) & 255) | (argb & 0xff00) | (argb & 255) << 16 | 0xff000000u;
}

// White with an alpha byte (modulates only the alpha).
std::uint32_t white_alpha(int alpha) { return 0x00ffffffu | u(std::clamp(alpha, 0, 255)) << 24; }

// Widens three 6-bit channels to bytes, red-end first, by multiplying and truncating: 32 becomes
// 129. The & 63 drops higher bits, and the top byte of the result stays 0.
std::uint32_t custom_colour(const PlayerAppearance& a) {
  std::uint32_t c = 0;
  for (int k = 0; k < 3; ++k) c |= u(static_cast<int>(static_cast<float>(a.custom_colour[k] & 63) * 4.047619f)) << (8 * k);
  return c;
}

}  // namespace

// Sides other than 0 and 1 are ignored here and read back as 0 from side_team_colours.
void set_side_team_colours(int side, std::uint8_t value) {
  if (side == 0 || side == 1) g_side_colours[side] = value;
}
std::uint8_t side_team_colours(int side) { return side == 0 || side == 1 ? g_side_colours[side] : 0; }

// Splits a tone number into its group and its position in that group by subtracting each group's
// size in turn. Tone 9 passes group 0, which holds 7 tones, and ends as group 1, position 2. Tone
// 61 ends as group 16, position 0.
void tone_group(int tone, int* group, int* position) {
  int g = 0;
  while (g < 16 && tone > kToneGroups[g]) {
    tone -= kToneGroups[g] + 1;
    ++g;
  }
  *group = g;
  *position = tone;
}

// Extra 0 follows part 0 and extra 1 follows part 2. Mesh 2 is the head, mesh 0 the second face
// entry, attached hidden, and mesh 1 the accessory. The level set-ups start last, when these
// blocks are in place.
void setup_player_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  ModelInstance* inst = m->instance;
  charmodel_attach_drop_shadows(m);
  follow(inst, 0, 0);
  follow(inst, 1, 2);
  attach_morphs(m, m->kind == 1 || (m->kind == 0 && !m->look.cold_option));
  attach_mesh(m, 2, head_mesh(m), true);
  attach_mesh(m, 0, face_entry_block(m, 1), false);
  player_sub_parts(m);
  attach_mesh(m, 1, head_accessory(m), m->look.head_accessory != 0);
  m->light_sampler = light_at_point;
  start_lod(m, kPlayerLodDistances, kPlayerLodSetups);
}

// Number and name images are updated before they are bound. The texture matrix step comes after
// the side textures and applies to part 0 alone, and only if that part has a matrix for id 124.
void refresh_player_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  charmodel_apply_kit_textures(m);
  update_player_number_texture(m);
  update_player_name_texture(m);
  bind_number_textures(m);
  bind_name_textures(m);
  bind_face_textures(m);
  bind_detail_texture(m);
  bind_body_textures(m);
  charmodel_apply_side_textures(m);
  bind_row_texture(m);
  bind_emblem_texture(m);
  ModelInstance* inst = m->instance;
  if (!inst->parts.empty() && inst->parts[0].copy) {
    if (plat::D3DXMATRIX* t = mesh_texture_matrix(inst->parts[0].block, inst->parts[0].copy.get(), 124)) {
      for (int c = 0; c < 4; ++c) {
        t->m[0][c] *= 0.125f;
        t->m[1][c] *= 0.125f;
        t->m[2][c] = 0.0f;
        t->m[3][c] = 0.0f;
      }
      // Has to follow the loop, which clears the whole of row 3.
      t->m[3][1] = 0.265625f;  // element 13
    }
  }
}

void setup_official_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  charmodel_attach_drop_shadows(m);
  follow(m->instance, 0, 0);
  follow(m->instance, 1, 1);
  attach_morphs(m, true);
  attach_mesh(m, 1, head_mesh(m), true);
  attach_mesh(m, 0, face_entry_block(m, 1), false);
  hide_range(m, 0, 12);
  show(m, 0, kMaskAll);
  show(m, m->look.torso_option ? 12 : 11, kMaskAll);
  show(m, 8, kMaskFar);
  show(m, 7, kMaskFar);
  m->light_sampler = light_at_point;
  // Must come after the meshes are attached: official_level reads whether mesh 1 has a copy to
  // decide if it is shown, and it turns mesh 0 on at level 2 despite the hidden attach above.
  start_lod(m, kOfficialLodDistances, kOfficialLodSetups);
}

void refresh_official_model(CharacterModel* m) {
  bind_face_textures(m);
  bind_detail_texture(m);
  bind_body_textures(m);
  bind_row_texture(m);
}

void setup_kind3_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  charmodel_attach_drop_shadows(m);
  follow(m->instance, 0, 0);
  // Row 3 forces an odd number, so sub-part 6 is the one shown below. It also overwrites the look,
  // which fill_face_palette later reads for its shade.
  if (m->look.row == 3) m->look.head_number_a = 1;
  hide_range(m, 0, 6);
  show(m, 0, kMaskAll);
  // The low two bits pick one of sub-parts 1 to 4: a head_number_b of 6 shows sub-part 3.
  show(m, (m->look.head_number_b & 3) + 1, kMaskAll);
  show(m, (m->look.head_number_a & 1) ? 6 : 5, kMaskAll);
  m->light_sampler = light_at_point;
}

// Needs a non-null model and instance, as it reads them without a check. It fills the face palette
// itself rather than calling bind_face_textures, so ids 111 and 114 are not bound.
void refresh_kind3_model(CharacterModel* m) {
  fill_face_palette(m);
  model_set_pixel_texture(m->instance, 113, 1100);
  model_set_palette_texture(m->instance, 113, 9150 + u(m->index));
  bind_row_texture(m);
}

void setup_kind4_model(CharacterModel* m) {
  if (m && m->instance) kind4_like(m, false);
}

void refresh_kind4_model(CharacterModel* m) {
  face_detail_body_row(m);
  charmodel_apply_side_textures(m);
  ImageBuffer* palette = tex(36020);
  const std::uint8_t colours = side_team_colours(static_cast<int>(m->side));
  palette_modulate(palette, palette, palette_colour(kTeamColours[colours & 15]), 0, 32);
  palette_modulate(palette, palette, palette_colour(kTeamColours[colours >> 4]), 32, 32);
}

void setup_kind5_model(CharacterModel* m) {
  if (m && m->instance) kind4_like(m, true);
}

void refresh_kind5_model(CharacterModel* m) {
  face_detail_body_row(m);
  both_textures(m, 104, 9902);
}

void setup_kind6_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  charmodel_attach_drop_shadows(m);
  follow(m->instance, 0, 0);
  // The scene record is named by its owner; without one nothing is attached.
  if (g_kind6_scene) {
    // The record's second block goes to mesh 0 and its first block to mesh 1.
    attach_mesh(m, 0, g_kind6_scene->second, true);
    attach_mesh(m, 1, g_kind6_scene->first, true);
  }
  m->light_sampler = light_at_point;
}

void refresh_kind6_model(CharacterModel* m) {
  both_textures(m, 104, 9904);
  both_textures(m, 102, 9905);
  both_textures(m, 100, 9906);
  both_textures(m, 113, 9907);
}

void refresh_kind7_model(CharacterModel* m) {
  charmodel_apply_kit_textures(m);
  charmodel_apply_side_textures(m);
  both_textures(m, 129, 9102);
}

void setup_kind8_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  hide_range(m, 0, 11);
  show(m, 0, kMaskP0);
  const int emblem = emblem_layer(m->look.team_slot, 0);
  if (emblem >= 0 && emblem < 15) show(m, kKind8EmblemSubParts[emblem], kMaskP0);
  // Extra trim by emblem layer: 12 and up adds sub-part 5, 3 to 6 adds 6, and 7 to 11 adds
  // nothing. Layer 4 thus shows 9 and 6. Below 3, including no emblem, the result of layer query 7
  // is itself the sub-part number, with 0 meaning none.
  if (emblem > 2) {
    if (emblem >= 12) show(m, 5, kMaskP0);
    else if (emblem <= 6) show(m, 6, kMaskP0);
  } else if (const int layer7 = emblem_layer(m->look.team_slot, 7)) {
    show(m, layer7, kMaskP0);
  }
  if (m->look.option_i & 1) show(m, 7, kMaskP0);
}

void refresh_kind8_model(CharacterModel* m) {
  charmodel_apply_kit_textures(m);
  bind_row_texture(m);
  bind_emblem_texture(m);
}

void setup_kind9_model(CharacterModel* m) {
  if (!m || !m->instance) return;
  kind4_like(m, false);
  attach_mesh(m, 1, head_accessory(m), m->look.head_accessory != 0);
}

void refresh_kind9_model(CharacterModel* m) {
  face_detail_body_row(m);
  both_textures(m, 104, 30000);
}

void bind_row_texture(CharacterModel* m) {
  if (!m || !m->instance) return;
  model_set_pixel_texture(m->instance, 101, 1000);
  // Palettes come in two runs of four: row 2 uses 1003 normally and 1007 with cold_option.
  model_set_palette_texture(m->instance, 101, 1005u + m->look.row - (m->look.cold_option ? 0u : 4u));
}

// Writes entries 0 to 95 and 192 to 255 of the model's shared palette. Entries 96 to 191 belong to
// fill_detail_palette, so the two can run in either order.
void fill_body_palette(CharacterModel* m) {
  ImageBuffer* dst = tex(9200 + u(m->index));
  ImageBuffer* base = tex(1201);
  if (!dst || !base) return;
  const PlayerAppearance& a = m->look;
  copy_palette_entries(dst, 0, base, 0, 36);
  copy_palette_entries(dst, 36, tex(1201 + u(kRowOffsets[a.row & 3])), 36, 60);
  copy_palette_entries(dst, 192, tex(1208 + u(a.body_colour / 2)), 192, 23);
  // Two neighbouring colours share one image, and the odd one then replaces entries 210 to 214.
  // Colour 5 copies from 1210 first and from 1214 after, so this must stay below the wider copy.
  if (a.body_colour & 1) copy_palette_entries(dst, 210, tex(1214), 210, 5);
  copy_palette_entries(dst, 215, tex(1205 + u(a.body_option)), 215, 41);
}

void bind_body_textures(CharacterModel* m) {
  if (!m || !m->instance) return;
  fill_body_palette(m);
  ModelInstance* inst = m->instance;
  for (int id : {102, 115, 118}) {
    model_set_pixel_texture(inst, id, 1200);
    model_set_palette_texture(inst, id, 9200 + u(m->index));
  }
  const int f = g_char_caches.face_of[std::min<int>(m->index, kCachedModels - 1)];
  const std::uint32_t face = u(std::max(f, 0));
  both_textures(m, 100, kHalfFaceTexture + face);
  // Head source 0 swaps the cached face's palette for a stock one chosen by row, so this has to
  // follow both_textures.
  if (m->look.head_source == 0) model_set_palette_texture(inst, 100, 2006 + u(m->look.row));
  // Morph 0 alone gets the full face image; the rest of the model keeps the half-size one for id
  // 100.
  model_morph_set_pixel_texture(inst, 0, 100, kFaceTexture + face);
}

void fill_detail_palette(CharacterModel* m) {
  ImageBuffer* dst = tex(9200 + u(m->index));
  if (!dst) return;
  const PlayerAppearance& a = m->look;
  int tone = a.second_tone;
  // An out-of-table second tone falls back to the first tone, and to tone 0 if that is out of the
  // table too. In that last case the custom colour is subtracted from the result at the end.
  if (tone > 61) tone = a.first_tone > 61 ? 0 : a.first_tone;
  int g = 0, c = 0;
  tone_group(tone, &g, &c);
  if (a.detail_kind == 0) {
    copy_palette_entries(dst, 96, tex(9101), 96, 96);
    return;
  }
  ImageBuffer* from = tex(1201 + u(g));
  // A group with a single tone has no neighbour to blend towards, so it is blended with itself.
  // Tone 9 blends from 1202 to 1203 at position 2 of 7.
  ImageBuffer* to = kToneGroups[g] ? tex(1202 + u(g)) : from;
  if (!from || !to) return;
  palette_lerp(dst, from, to, c, kToneGroups[g] + 1, 96, 96);
  // The blended alpha is replaced by that of image 1201 before the strength for this kind and row
  // is multiplied in, so the order of these two calls matters.
  palette_copy_alpha(dst, tex(1201), 96, 96);
  palette_modulate(dst, dst, white_alpha(kDetailAlpha[a.detail_kind & 3][a.row & 3]), 96, 96);
  if (a.first_tone > 61 && a.second_tone > 61) palette_subtract(dst, dst, custom_colour(a), 96, 96);
}

void bind_detail_texture(CharacterModel* m) {
  if (!m || !m->instance) return;
  fill_detail_palette(m);
  ModelInstance* inst = m->instance;
  model_set_pixel_texture(inst, 103, 1200);
  const int e = m->look.detail_kind;
  if (e) {
    model_set_palette_texture(inst, 103, 9200 + u(m->index));
    model_set_texture_enabled(inst, 103, 1);
    // Four kinds in a row share one image cell and differ only in alpha. Cells lie 11 to a row, so
    // kind 50 is cell 12: column 1, row 1, with offsets 0.08984375 and 0.328125.
    model_set_texture_offset(inst, 103, static_cast<float>((e - 1) / 4 % 11) * 0.08984375f,
                             static_cast<float>((e - 1) / 4 / 11) * 0.328125f);
  } else {
    both_textures(m, 103, 9101);
  }
}

// Builds the face palette in ranges: skin in 0 to 95, options in 96 to 214, and details from 215
// up. Later steps overwrite parts of earlier ones, so their order counts. Nothing is written if
// the target or image 1103 is missing.
void fill_face_palette(CharacterModel* m) {
  ImageBuffer* dst = tex(9150 + u(m->index));
  ImageBuffer* base = tex(1103);
  if (!dst || !base) return;
  const PlayerAppearance& a = m->look;
  const int tone = a.first_tone > 61 ? 0 : a.first_tone;
  int g = 0, c = 0;
  tone_group(tone, &g, &c);
  ImageBuffer* from = tex(1103 + u(g));
  ImageBuffer* to = tex(1104 + u(g));
  if (from && to) palette_lerp(dst, from, to, c, kToneGroups[g] + 1, 0, 96);
  palette_copy_alpha(dst, base, 0, 96);
  // Skin alpha runs from 128 to 143, taken from the low four bits of the head number that fits the
  // head source. A number of 21 gives 133.
  const int shade = a.head_source == 1 ? 128 + (a.head_number_b & 15) : 128 + (a.head_number_a & 15);
  palette_modulate(dst, dst, white_alpha(shade), 0, 96);
  if (a.first_tone > 61) palette_subtract(dst, dst, custom_colour(a), 0, 96);
  // Option values above 15 select image 9101 in place of one of the numbered images from 1103 on.
  auto option = [&](int v) { return v > 15 ? tex(9101) : tex(1103 + u(v)); };
  copy_palette_entries(dst, 96, option(a.face_option_1), 96, 32);
  copy_palette_entries(dst, 128, tex(9101), 128, 32);
  copy_palette_entries(dst, 160, option(a.face_option_2), 160, 32);
  copy_palette_entries(dst, 192, option(a.face_option_3), 192, 23);
  copy_palette_entries(dst, 215, base, 215, 21);
  // Each row is first entry, entry count and index into detail_colours.
  const int detail_ranges[3][3] = {{236, 4, 2}, {240, 5, 1}, {245, 1, 3}};
  for (const auto& r : detail_ranges)
    palette_modulate(dst, base, colour15_to_modulate(kDetailColours[a.detail_colours[r[2] & 3] & 7]), r[0], r[1]);
  // Both entries are first taken from 9101; a nonzero option_d then restores 247 from the base
  // image, and the value 2 restores 246 as well.
  copy_palette_entries(dst, 246, tex(9101), 246, 2);
  if (a.option_d) copy_palette_entries(dst, 247, base, 247, 1);
  if (a.option_d == 2) copy_palette_entries(dst, 246, base, 246, 1);
  // Detail colour byte 4 is the fourth detail colour.
  const int last = a.detail_colours[3];
  // Colour 7 stands for the kit's own colour here. Without a kit row, entries 248 to 255 are left
  // as they are.
  if (last == 7 && m->kit_row) palette_modulate(dst, base, colour15_to_modulate(kit_row_colour(m->kit_row, 5)), 248, 8);
  else if (last != 7) palette_modulate(dst, base, colour15_to_modulate(kDetailColours[last & 7]), 248, 8);
}

// Ids 113 and 111 use the palette filled here, while 114 pairs the full head image with the
// half-size head's palette. A negative cache entry falls back to slot 0.
void bind_face_textures(CharacterModel* m) {
  if (!m || !m->instance) return;
  fill_face_palette(m);
  ModelInstance* inst = m->instance;
  const int h = g_char_caches.head_of[std::min<int>(m->index, kCachedModels - 1)];
  const std::uint32_t s = u(std::max(h, 0));
  model_set_pixel_texture(inst, 113, 1100);
  model_set_palette_texture(inst, 113, 9150 + u(m->index));
  model_set_pixel_texture(inst, 114, kHeadTexture + s);
  model_set_palette_texture(inst, 114, kHalfHeadTexture + s);
  model_set_pixel_texture(inst, 111, kHeadTexture + s);
  model_set_palette_texture(inst, 111, 9150 + u(m->index));
}

// Without a kit row or a kit record, the textures already bound stay.
void charmodel_apply_kit_textures(CharacterModel* m) {
  if (!m || !m->instance || !m->kit_row) return;
  const int k = kit_record_of(m->index);
  if (k < 0) return;
  ModelInstance* inst = m->instance;
  const std::uint32_t slot = u(k);
  // The whole model gets the reduced kit first and part 0 is then raised to the full one, so the
  // part calls must come second. The palette of id 104 is set again afterwards to the reduced
  // slot.
  both_textures(m, 104, kReducedKitTexture + slot);
  if (!inst->parts.empty()) {
    model_part_set_pixel_texture(inst, 0, 104, kKitTexture + slot);
    model_part_set_texture(inst, 0, 104, kKitTexture + slot);
  }
  model_set_palette_texture(inst, 104, kReducedKitTexture + slot);
  both_textures(m, 123, kKitAccessoryTexture + g_kit_textures.records[k].accessory);
  model_set_palette_texture(inst, 1050, 1051);
}

void charmodel_apply_side_textures(CharacterModel* m) {
  if (!m || !m->instance) return;
  ModelInstance* inst = m->instance;
  const int side = m->side == 1 ? 1 : 0;
  model_set_texture_enabled(inst, 125, 1);
  model_set_texture_offset(inst, 125, g_charmodels.side_offsets[side][0], g_charmodels.side_offsets[side][1]);
  const std::uint32_t base = side == 1 ? 9944 : 9940;
  // If the side's first image is not loaded, ids 124 and 125 both fall back to 9101.
  if (!tex(base)) {
    both_textures(m, 124, 9101);
    both_textures(m, 125, 9101);
    return;
  }
  both_textures(m, 124, base);
  both_textures(m, 125, base);
  model_set_palette_texture(inst, 125, base + 1);
  // Only base + 2 is tested, so base + 3 must be loaded along with it. For side 1 these are 9946
  // and 9947. On kind 1, parts 2 to 4 also take their pixels from this pair, not just the
  // palettes.
  if (m->kind != 0 && tex(base + 2)) {
    model_set_palette_texture(inst, 124, base + 2);
    model_set_palette_texture(inst, 125, base + 3);
    if (m->kind == 1)
      for (int part = 2; part < 5; ++part) {
        model_part_set_pixel_texture(inst, part, 124, base + 2);
        model_part_set_pixel_texture(inst, part, 125, base + 3);
      }
  }
}
