/*
 * Builds, textures and tears down the referee's character model. Loading sets the model up, binds
 * face, head and body, then queues two kit files; their completions pass the blocks to
 * referee_kit_loaded, which registers or frees them. Finishing builds the instance and sets the
 * in-use flag only if the model reached state 2, the state release requires. The images registered
 * here are remembered in g_referee_model, which decides what may be freed later.
 */
#include "match/core/referee_model.h"

#include <cstdio>

#include "filesys/load_queue.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/characters/player_appearance.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/mesh_math.h"
#include "graphics/renderer/texture_registry.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/action_codes.h"
#include "match/core/ball_models.h"
#include "match/core/environment.h"
#include "match/core/match_player.h"
#include "match/core/figure_bodies.h"
#include "match/motion/motion_player.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

RefereeModelData g_referee_model;

namespace {
CharacterModel* model_of(const MatchPlayer* referee) { return referee ? charmodel_of(referee->motion_slot) : nullptr; }

void on_kit_loaded(LoadCompletionRecord* record) {
  referee_kit_loaded(kRefereeKitTexture, loaded_block(record), record->words[kCompletionSizeWord]);
}

void on_kit_image_loaded(LoadCompletionRecord* record) {
  referee_kit_loaded(kRefereeKitImageTexture, loaded_block(record), record->words[kCompletionSizeWord]);
}

// Returns a reference so that callers can both compare and overwrite the pointer. Any number other
// than kRefereeKitTexture selects kit_image, so pass only the two kit numbers.
ImageBuffer*& owned_image(std::uint32_t number) {
  return number == kRefereeKitTexture ? g_referee_model.kit : g_referee_model.kit_image;
}

// Releases the registration of a texture number; the image is freed when
// this code registered it.
void release_kit_texture(std::uint32_t number) {
  ImageBuffer*& owned = owned_image(number);
  if (ImageBuffer* image = TexGet(number)) {
    // The registration is released while the image still exists; freeing it first would hand
    // TexRelease a dead pointer.
    TexRelease(image);
    if (image == owned) heap_free_if_managed(image);
  }
  owned = nullptr;
}
}  // namespace

void reset_referee_model() {
  release_kit_texture(kRefereeKitTexture);
  release_kit_texture(kRefereeKitImageTexture);
  g_referee_model.in_use = 0;
}

bool referee_in_use() { return g_referee_model.in_use != 0; }

void show_referee_model(bool shown) { charmodel_set_visible(model_of(&g_match_players.slots[0]), shown ? 1 : 0); }

void setup_referee_model(MatchPlayer* referee) {
  CharacterModel* m = model_of(referee);
  if (!m) return;
  m->kind = kRefereeModelKind;
  // Only state 0 is raised to 1, so a model that is already built keeps its state 2.
  if (m->state == 0) m->state = 1;
  if (MotionPlayer* mp = motion_player_of(*referee)) mp->active = 1;
  const std::uint8_t* body = match_official_body(0);
  charmodel_set_appearance(m, body);
  charmodel_apply_body_shape(m);
  m->appearance_word = static_cast<std::int16_t>(plat::load_u16_le(body + kOfficialAppearanceWord));
  // Long sleeves in the cold.
  m->look.cold_option = is_cold() ? 1 : 0;
}

void load_referee_model(MatchPlayer* referee) {
  CharacterModel* m = model_of(referee);
  if (!m) return;
  setup_referee_model(referee);
  charmodel_bind_face_textures(m);
  charmodel_bind_head_model(m);
  charmodel_bind_body_model(m);
  const std::uint32_t kit = match_official_kit(0);
  // Id 0 stands for no file. Kit 3 takes entries 3 and 11, while a kit of 8 or more gives 0 twice
  // and queues nothing.
  const FileId first = kit < kRefereeKits ? referee_kit_file(kit) : 0;
  const FileId second = kit < kRefereeKits ? referee_kit_file(kit + kRefereeKits) : 0;
  if (!first || !second) {
    std::fprintf(stderr, "referee model: no kit files for referee kit %u; the kit textures are not loaded\n", kit);
    return;
  }
  request_file_load_simple(first, on_kit_loaded, nullptr, 0);
  request_file_load_simple(second, on_kit_image_loaded, nullptr, 0);
}

void referee_kit_loaded(std::uint32_t number, void* data, std::uint32_t size) {
  auto* image = static_cast<ImageBuffer*>(data);
  // This function owns the block from here on, so both refusing paths free it unless it is null.
  if (number != kRefereeKitTexture && number != kRefereeKitImageTexture) {
    if (data) heap_free_if_managed(data);
    return;
  }
  // The size is tested before image_check, so a block shorter than the header never reaches it.
  if (!image || size < kImageHeaderSize || !image_check(image, size)) {
    std::fprintf(stderr, "referee model: the kit texture %u is refused\n", number);
    if (data) heap_free_if_managed(data);
    return;
  }
  // A kit of an earlier load gives way to the new one.
  release_kit_texture(number);
  // TexAdd is given only the image, so the number has to be stored in it beforehand.
  image_set_texture_number(image, number);
  TexAdd(image);
  owned_image(number) = image;
}

ImageBuffer* finish_referee_model(MatchPlayer* referee) {
  CharacterModel* m = model_of(referee);
  if (m) {
    charmodel_build_instance(m);
    charmodel_refresh(m);
    take_figure_body(referee->motion_slot);
    g_referee_model.in_use = m->state == 2 ? 1 : 0;
  }
  return TexGet(kRefereeKitImageTexture);
}

void release_referee_model(MatchPlayer* referee) {
  CharacterModel* m = model_of(referee);
  if (!m || m->state != 2) return;
  if (MotionPlayer* mp = motion_player_of(*referee)) mp->active = 0;
  referee->action_state = kActStand;
  // His body, head and face go with him: a face no player shares would
  // otherwise stay cached, unreferenced, past the match.
  charmodel_release_caches(m, 1);
  charmodel_destroy(m);
  g_referee_model.in_use = 0;
  release_kit_texture(kRefereeKitTexture);
  release_kit_texture(kRefereeKitImageTexture);
}
