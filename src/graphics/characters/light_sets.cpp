/*
 * Turns a light setup record, read from packed bytes or built in, into shared lighting state in
 * g_lights and into renderer light slots. apply_light_setup converts the record to floats and
 * stores each light in set 0 in two variants, lit and shaded, together with ambient colours,
 * shadow lights and shadow settings. For a model instance, update_model_light_factors derives
 * shade and shadow factors, and blend_instance_lights then mixes the two variants by that shade
 * and loads the result into the slots. Slots are numbered by light index alone, so the sets share
 * them and the last write wins.
 */
#include "graphics/characters/light_sets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/characters/model_instance.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "platform/byte_order.h"

using plat::D3DXMATRIX;

LightGlobals g_lights;

void reset_light_sets() { g_lights = LightGlobals{}; }

namespace {

// Goes through a little-endian word and memcpy, so the result depends on neither the host byte
// order nor the alignment of p.
float load_f32(const std::uint8_t* p) {
  std::uint32_t u = plat::load_u32_le(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
void store_f32(std::uint8_t* p, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  plat::store_u32_le(p, u);
}

// Each light takes 16 bytes: a 32-bit type, three signed 16-bit vector components and three
// unsigned 16-bit colour components. write_lights must keep the same layout.
void read_lights(const std::uint8_t* p, LightSetupLight* lights) {
  for (int i = 0; i < kSetLights; ++i, p += 16) {
    LightSetupLight& l = lights[i];
    l.type = plat::load_u32_le(p);
    l.x = static_cast<std::int16_t>(plat::load_u16_le(p + 4));
    l.y = static_cast<std::int16_t>(plat::load_u16_le(p + 6));
    l.z = static_cast<std::int16_t>(plat::load_u16_le(p + 8));
    l.r = plat::load_u16_le(p + 10);
    l.g = plat::load_u16_le(p + 12);
    l.b = plat::load_u16_le(p + 14);
  }
}
void write_lights(std::uint8_t* p, const LightSetupLight* lights) {
  for (int i = 0; i < kSetLights; ++i, p += 16) {
    const LightSetupLight& l = lights[i];
    plat::store_u32_le(p, l.type);
    plat::store_u16_le(p + 4, static_cast<std::uint16_t>(l.x));
    plat::store_u16_le(p + 6, static_cast<std::uint16_t>(l.y));
    plat::store_u16_le(p + 8, static_cast<std::uint16_t>(l.z));
    plat::store_u16_le(p + 10, l.r);
    plat::store_u16_le(p + 12, l.g);
    plat::store_u16_le(p + 14, l.b);
  }
}

// Colours here are in hundredths, as in a stored record: ambient 8 becomes 0.08 when the setup is
// applied.
LightSetup make_default_setup() {
  LightSetup s;
  s.type = 0;
  const std::uint16_t ambient[3] = {8, 15, 20};
  std::copy(ambient, ambient + 3, s.ambient_lit);
  std::copy(ambient, ambient + 3, s.ambient_shaded);
  s.lit[0] = {1, 140, 720, -150, 80, 85, 90};
  s.lit[1] = {2, 85, 76, 86, 25, 30, 21};
  s.lit[2] = {3, 210, 230, -120, 80, 80, 80};
  for (int i = 0; i < kSetLights; ++i) s.shaded[i] = s.lit[i];
  // The only difference between the default variants: the third light's z moves from -120 when lit
  // to -150 when shaded, so a shade of 0.5 gives -135.
  s.shaded[2].z = -150;
  s.shadow_height = 100.0f;
  s.shadow_fade_start = 0.0f;
  const float fade[4] = {0.25f, 0.2f, 2.5f, 0.35f};
  std::copy(fade, fade + 4, s.depth_fade);
  s.shadow_opacity = 0.7f;
  return s;
}

bool valid_set(int set) { return set >= 0 && set < kLightSets; }

}  // namespace

// Fields are gathered in a local first, so a null or short block returns false and leaves *out
// untouched.
bool read_light_setup(const std::uint8_t* b, std::size_t size, LightSetup* out) {
  if (!b || size < kLightSetupBytes) return false;
  LightSetup s;
  s.type = plat::load_u32_le(b);
  for (int i = 0; i < 3; ++i) {
    s.ambient_lit[i] = plat::load_u16_le(b + 4 + 2 * i);
    s.ambient_shaded[i] = plat::load_u16_le(b + 60 + 2 * i);
  }
  read_lights(b + 12, s.lit);
  read_lights(b + 68, s.shaded);
  std::memcpy(s.camera_entries, b + 116, 16);
  std::memcpy(s.camera_triples, b + 132, 8);
  s.shadow_height = load_f32(b + 140);
  s.shadow_fade_start = load_f32(b + 144);
  for (int i = 0; i < 4; ++i) s.depth_fade[i] = load_f32(b + 148 + 4 * i);
  s.shadow_opacity = load_f32(b + 164);
  *out = s;
  return true;
}

void write_light_setup(const LightSetup& s, std::uint8_t b[kLightSetupBytes]) {
  // Bytes 10, 11, 66 and 67 belong to no field; clearing the block first gives them a fixed value.
  std::memset(b, 0, kLightSetupBytes);
  plat::store_u32_le(b, s.type);
  for (int i = 0; i < 3; ++i) {
    plat::store_u16_le(b + 4 + 2 * i, s.ambient_lit[i]);
    plat::store_u16_le(b + 60 + 2 * i, s.ambient_shaded[i]);
  }
  write_lights(b + 12, s.lit);
  write_lights(b + 68, s.shaded);
  std::memcpy(b + 116, s.camera_entries, 16);
  std::memcpy(b + 132, s.camera_triples, 8);
  store_f32(b + 140, s.shadow_height);
  store_f32(b + 144, s.shadow_fade_start);
  for (int i = 0; i < 4; ++i) store_f32(b + 148 + 4 * i, s.depth_fade[i]);
  store_f32(b + 164, s.shadow_opacity);
}

const LightSetup& default_light_setup() {
  static const LightSetup s = make_default_setup();
  return s;
}

// Loads one light into a renderer slot, choosing the call by type; an unknown type frees the slot.
// Only types 4 and 5 use instance_position, and it may be null, which leaves the vector as given.
void apply_light_kind(int slot, std::uint32_t type, const float vector[4], const float colour[4],
                      const float* instance_position) {
  switch (type) {
    case 0:
    case 3:
      set_specular_light_slot(slot);
      set_light_direction(slot, vector);
      set_light_colour(slot, colour);
      break;
    case 1:
      set_light_slot_type1(slot, colour, vector);
      break;
    case 2: {
      const float up[3] = {0, 1, 0};
      set_light_slot_type4(slot, vector, up, colour);
      break;
    }
    case 4:
    case 5: {
      float v[3] = {vector[0], vector[1], vector[2]};
      if (instance_position)
        for (int c = 0; c < 3; ++c) v[c] += instance_position[c];
      float c4[4] = {colour[0], colour[1], colour[2], colour[3]};
      if (type == 5) {
        // The falloff uses the vector after the instance offset was added. The added 1 avoids a
        // division by zero: a zero vector keeps full colour, and a squared length of 3 halves it.
        // Alpha is not scaled.
        float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1.0f);
        for (int c = 0; c < 3; ++c) c4[c] *= k;
      }
      set_light_slot_type1(slot, c4, v);
      break;
    }
    default:
      free_light_slot(slot);
      break;
  }
}

void begin_light_set(int set, int light_count, int shadow_count) {
  if (!valid_set(set)) return;
  LightSet& s = g_lights.sets[set];
  // Must run before the reset below, which wipes the counts that show the set was in use.
  if (s.light_count || s.shadow_count) release_light_set(set);
  s = LightSet{};
  s.light_count = std::clamp(light_count, 0, kSetLights);
  s.shadow_count = std::clamp(shadow_count, 0, kShadowLights);
}

// Stores one variant (0 lit, 1 shaded) and loads it into the slot at once. When both are set in
// turn, the slot holds the shaded one until blend_instance_lights replaces it.
void set_light_entry(int set, int index, int variant, const float vector[4], const float colour[4],
                     std::uint32_t type) {
  if (!valid_set(set) || index < 0 || index >= kSetLights || variant < 0 || variant > 1) return;
  LightVariant& v = g_lights.sets[set].lights[index].variants[variant];
  v.type = type;
  for (int c = 0; c < 3; ++c) v.vector[c] = vector[c];
  v.vector[3] = vector[3];
  std::copy(colour, colour + 4, v.colour);
  apply_light_kind(index, type, v.vector, v.colour, nullptr);
}

void set_shadow_light(int set, int index, const float position[3], std::uint32_t type) {
  if (!valid_set(set) || index < 0 || index >= kShadowLights) return;
  ShadowLight& l = g_lights.sets[set].shadow_lights[index];
  l.type = type;
  std::copy(position, position + 3, l.position);
  l.position[3] = 1.0f;
  // The matrices of all sets lie in one flat array, kShadowLights to a set.
  D3DXMATRIX& m = g_lights.shadow_matrices[set * kShadowLights + index];
  D3DXMatrixIdentity(&m);
  shadow_matrix(&m, position, 0.0f, 999.9f, 0.0f, 0);
}

void set_light_set_ambient(int set, int variant, const float colour[4]) {
  if (!valid_set(set) || variant < 0 || variant > 1) return;
  float* a = variant == 0 ? g_lights.sets[set].ambient_lit : g_lights.sets[set].ambient_shaded;
  std::copy(colour, colour + 4, a);
}

// Frees the slots shared by all sets, whichever set is named. The entries keep their data, but
// with zero counts the blend loop skips them.
void release_light_set(int set) {
  if (!valid_set(set)) return;
  for (int i = 0; i < kSetLights; ++i) free_light_slot(i);
  g_lights.sets[set].light_count = 0;
  g_lights.sets[set].shadow_count = 0;
}

void clear_light_sets() {
  for (int s = 0; s < kLightSets; ++s) release_light_set(s);
}

// Makes a record current and rebuilds set 0 from it; null selects the default setup. The record's
// type picks the shade floor and where shadow lights come from: none for types 1 and 4, four fixed
// positions for type 3, otherwise each lit light of type 1.
void apply_light_setup(const LightSetup* record) {
  const LightSetup& r = record ? *record : default_light_setup();
  int lights = 0;
  for (const LightSetupLight& l : r.lit) lights += l.type != 0;
  g_lights.current = r;
  g_lights.has_current = true;
  float shadows[kShadowLights][3] = {};
  int shadow_count = 0;
  switch (r.type) {
    case 1:
      g_lights.shade_floor = 0.9f;
      g_lights.shadows_enabled = 1;
      break;
    case 3: {
      g_lights.shade_floor = 0.3f;
      g_lights.shadows_enabled = 1;
      const float flood[4][3] = {{5120, -5120, -5120}, {-5120, -5120, -5120}, {5120, -5120, 5120}, {-5120, -5120, 5120}};
      for (int i = 0; i < 4; ++i) std::copy(flood[i], flood[i] + 3, shadows[i]);
      shadow_count = 4;
      break;
    }
    case 4:
      g_lights.shade_floor = 0.0f;
      g_lights.shadows_enabled = 0;
      break;
    default:
      g_lights.shade_floor = 0.3f;
      g_lights.shadows_enabled = 1;
      for (const LightSetupLight& l : r.lit)
        if (l.type == 1) {
          shadows[shadow_count][0] = l.x;
          shadows[shadow_count][1] = l.y;
          shadows[shadow_count][2] = l.z;
          ++shadow_count;
        }
      break;
  }
  // Has to come before the ambient colours and entries are written, because it resets the whole
  // set.
  begin_light_set(0, lights, shadow_count);
  LightSet& set = g_lights.sets[0];
  for (int c = 0; c < 3; ++c) {
    set.ambient_lit[c] = r.ambient_lit[c] * 0.01f;
    set.ambient_shaded[c] = r.ambient_shaded[c] * 0.01f;
  }
  set.ambient_lit[3] = set.ambient_shaded[3] = 1.0f;
  int index = 0;
  for (int i = 0; i < kSetLights; ++i) {
    // Empty lights are skipped without using an index, so types 1, 0, 3 fill entries 0 and 1,
    // matching the count passed to begin_light_set.
    if (!r.lit[i].type) continue;
    for (int variant = 0; variant < 2; ++variant) {
      const LightSetupLight& l = variant == 0 ? r.lit[i] : r.shaded[i];
      // Type 2 vectors are stored in hundredths (85 becomes 0.85), the others in whole units.
      // Scale and type come from the lit light for both variants, so the two can be blended.
      float scale = r.lit[i].type == 2 ? 0.01f : 1.0f;
      const float vector[4] = {l.x * scale, l.y * scale, l.z * scale, 0.0f};
      const float colour[4] = {l.r * 0.01f, l.g * 0.01f, l.b * 0.01f, 1.0f};
      set_light_entry(0, index, variant, vector, colour, r.lit[i].type);
    }
    ++index;
  }
  for (int i = 0; i < shadow_count; ++i) set_shadow_light(0, i, shadows[i], r.type == 3 ? 4u : 1u);
  g_lights.shadow_plane_height = -r.shadow_height;
  g_lights.shadow_fade_start = r.shadow_fade_start;
  g_lights.shadow_opacity = r.shadow_opacity;
}

void apply_default_light_setup() { apply_light_setup(nullptr); }

// Keeps the pointer without copying, so the records must outlive their use here. Null records or a
// count below 1 leave the list empty.
void set_light_setup_lists(int list, const std::uint8_t* records, int count) {
  if (list < 0 || list > 1) return;
  g_lights.lists[list] = records;
  g_lights.list_counts[list] = records && count > 0 ? count : 0;
}

void apply_listed_light_setup(int list, int n) {
  LightSetup s;
  // The count test comes before the pointer arithmetic: an empty list has count 0, so its null
  // pointer is never read. Any failure falls back to the default setup.
  if (list < 0 || list > 1 || n < 0 || n >= g_lights.list_counts[list] ||
      !read_light_setup(g_lights.lists[list] + static_cast<std::size_t>(n) * kLightSetupBytes, kLightSetupBytes, &s)) {
    apply_light_setup(nullptr);
    return;
  }
  apply_light_setup(&s);
}

float light_shade_floor() { return g_lights.shade_floor; }

const std::uint8_t* light_camera_entry(int i) {
  return g_lights.has_current && i >= 0 && i < 2 ? g_lights.current.camera_entries + 8 * i : nullptr;
}
const std::uint8_t* light_camera_triple(int i) {
  // Only whole triples are handed out: indices 0 and 1 fit in the 8 bytes, while index 2 would
  // need 9.
  return g_lights.has_current && i >= 0 && i * 3 + 3 <= 8 ? g_lights.current.camera_triples + 3 * i : nullptr;
}

// Shade 1 gives the lit variant and 0 the shaded one. An out-of-range light_set falls back to set
// 0. The slots are overwritten on each call, so the result holds only until the next instance is
// blended.
void blend_instance_lights(const ModelInstance& inst) {
  int set_index = inst.light_set >= 0 && inst.light_set < kLightSets ? inst.light_set : 0;
  const LightSet& set = g_lights.sets[set_index];
  float t = inst.shade;
  for (int i = 0; i < set.light_count; ++i) {
    const LightVariant& lit = set.lights[i].variants[0];
    const LightVariant& shaded = set.lights[i].variants[1];
    float v[4], c[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = shaded.vector[k] + t * (lit.vector[k] - shaded.vector[k]);
      c[k] = shaded.colour[k] + t * (lit.colour[k] - shaded.colour[k]);
    }
    if (lit.type == 3 || lit.type == 0) {
      D3DXMATRIX view = view_matrix();
      float d[3];
      // Rotates the direction by the view matrix's upper 3x3 part; the translation row is left out
      // because a direction has no position.
      for (int k = 0; k < 3; ++k) d[k] = v[0] * view.m[0][k] + v[1] * view.m[1][k] + v[2] * view.m[2][k];
      float d4[4] = {d[0], d[1], d[2], 0.0f};
      apply_light_kind(i, lit.type, d4, c, nullptr);
    } else {
      apply_light_kind(i, lit.type, v, c, inst.position);
    }
  }
  float ambient[4];
  for (int k = 0; k < 4; ++k)
    ambient[k] = set.ambient_shaded[k] + t * (set.ambient_lit[k] - set.ambient_shaded[k]);
  set_ambient_colour(ambient[0], ambient[1], ambient[2]);
}

void update_model_light_factors(ModelInstance* inst, float sample, float y) {
  // A current setup of type 4 ignores the sample and counts as fully lit.
  float t = g_lights.current.type == 4 && g_lights.has_current ? 1.0f : sample;
  float d = 1.0f;
  if (y < -200.0f) {
    float h = std::max(0.0f, (y + 1200.0f) * 0.001f);
    // Below y = -200 a limit falls from 1 to 0 at y = -1200, and it applies only while lower than
    // t. At y = -700 it is 0.5, so a sample of 0.8 gives shadow 0.5.
    d = h < t ? h : 1.0f;
  }
  inst->shade = std::min(t, 1.0f);
  // The limit is applied after the floor, so shadow can end below shade_floor.
  inst->shadow = std::min(std::max(t, g_lights.shade_floor), d);
}
