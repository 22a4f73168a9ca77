#include "graphics/characters/scene_prop_setup.h"

#include <algorithm>
#include <cmath>

#include "graphics/characters/kit_textures.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/model_kind_setup.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/environment.h"
#include "match/core/match_random.h"
#include "match/scenes/scene_props.h"
#include "modes/stadium_variants.h"
#include "modes/team_records.h"
#include "platform/math_constants.h"
#include "presentation/match_display.h"

namespace {


// The prop's side: data byte 0 less one, or the scene's side byte.
int prop_side(const std::uint8_t* data) {
  return data && data[0] ? (data[0] - 1) & 1 : g_scene_props.side_byte & 1;
}

// The ten placements: x, y, z, w, rotation a, rotation b, two zero words.
constexpr float kPlacements[kPlacedPropPlacements][8] = {
    {2816.0f, 0, 2022.4f, 0, kPi, 2.3561945f, 0, 0},   {3174.4f, 0, 1177.6f, 0, kPi, 2.356194f, 0, 0},
    {3174.4f, 0, 742.4f, 0, kPi, 2.356194f, 0, 0},     {3174.4f, 0, 870.4f, 0, kPi, 2.356194f, 0, 0},
    {2918.4f, 0, 1996.8f, 0, kPi, 2.356194f, 0, 0},    {2816.0f, 0, -2022.4f, 0, kPi, 2.3561945f, 0, 0},
    {3174.4f, 0, -1177.6f, 0, kPi, 2.356194f, 0, 0},   {3174.4f, 0, -742.4f, 0, kPi, 2.356194f, 0, 0},
    {3174.4f, 0, -870.4f, 0, kPi, 2.356194f, 0, 0},    {2918.4f, 0, -1996.8f, 0, kPi, 2.356194f, 0, 0},
};

}  // namespace

int prop38_variant(const std::uint8_t* data) {
  TeamId team = match_team_ids()[prop_side(data)];
  if (team == 242 || team == 243) team = resolve_team_id(team);
  const int v = team_stadium_variant(team);
  const bool cold = is_cold();
  if (v == 24) {
    if (match_random_below(100) < 34) return cold ? 25 : 24;
    return cold ? 23 : 17;
  }
  return cold ? v + 6 : v;
}

int stadium_env_prop_variant(const std::uint8_t*) { return stadium_env_flag() ? 1 : 0; }

void setup_team_prop(SceneProp* prop, const std::uint8_t* data) {
  if (!prop) return;
  const int side = prop_side(data);
  const std::uint8_t colours = static_cast<std::uint8_t>(match_team_value(side));
  ImageBuffer* palette = TexGet(36060);
  if (ImageBuffer* low = TexGet(36065u + (colours & 15u)); palette && low) palette_copy_alpha(palette, low, 0, 8);
  if (ImageBuffer* high = TexGet(36065u + (colours >> 4)); palette && high) palette_copy_alpha(palette, high, 8, 8);
  ModelInstance* inst = prop->instance;
  if (!inst) return;
  // The reduced kit of a player of the prop's own side (index 7) or of the
  // other side (index 18).
  const int slot = kit_record_of(side == (g_scene_props.side_byte & 1) ? 7 : 18);
  if (slot >= 0) model_set_texture(inst, 104, kReducedKitTexture + static_cast<std::uint32_t>(slot));
  model_set_texture(inst, 36061, side == 1 ? 10202 : 10200);
}

void setup_placed_prop(SceneProp* prop, const std::uint8_t* data) {
  if (!prop) return;
  float placement[8];
  const int n = std::min<int>(prop->placement_number, kPlacedPropPlacements - 1);
  std::copy(kPlacements[n], kPlacements[n] + 8, placement);
  if (ModelInstance* inst = prop->instance) {
    model_set_palette_texture(inst, 36033, 36041);
    model_set_palette_texture(inst, 36036, 36053);
  }
  // The first data byte is 1 for a scene at the +x end (the celebration's
  // set-up bytes: the scorer's x not negative, then his id).
  if (data && data[0] == 1) {
    // Mirrored: the other end of the pitch, turned half round.
    placement[0] = -placement[0];
    float b = placement[5] + kPi;
    if (b > kPi) b -= 2.0f * kPi;
    placement[5] = b;
  }
  place_prop(prop, placement, 0, 0);
}

void install_scene_prop_callbacks() {
  g_scene_props.entries[9].setup = setup_team_prop;
  g_scene_props.entries[10].setup = setup_placed_prop;
  g_scene_props.entries[38].variant = prop38_variant;
  g_scene_props.entries[62].variant = stadium_env_prop_variant;
  g_scene_props.entries[89].variant = stadium_env_prop_variant;
}
