// Light sets: the two lighting environments of a scene (ambient colour pair,
// up to three lights with a lit and a shaded variant, up to four
// shadow-casting lights with their planar shadow matrices), filled from a
// 168-byte light set-up record and blended per model by its shade factor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3dx8.h"

struct ModelInstance;

inline constexpr std::size_t kLightSetupBytes = 168;
inline constexpr int kLightSets = 2;
inline constexpr int kSetLights = 3;
inline constexpr int kShadowLights = 4;

struct LightSetupLight {
  std::uint32_t type = 0;
  std::int16_t x = 0, y = 0, z = 0;
  std::uint16_t r = 0, g = 0, b = 0;
};

// A light set-up record, read field by field from its stored bytes.
struct LightSetup {
  std::uint32_t type = 0;
  std::uint16_t ambient_lit[3] = {};
  LightSetupLight lit[kSetLights];
  std::uint16_t ambient_shaded[3] = {};
  LightSetupLight shaded[kSetLights];
  std::uint8_t camera_entries[16] = {};  // two 8-byte entries (offset 116)
  std::uint8_t camera_triples[8] = {};   // byte triples (offset 132)
  float shadow_height = 0.0f;
  float shadow_fade_start = 0.0f;
  float depth_fade[4] = {};  // near value, near depth, far depth, far value
  float shadow_opacity = 0.0f;
};
bool read_light_setup(const std::uint8_t* bytes, std::size_t size, LightSetup* out);
void write_light_setup(const LightSetup& setup, std::uint8_t out[kLightSetupBytes]);
const LightSetup& default_light_setup();

struct LightVariant {
  std::uint32_t type = 0;
  float vector[4] = {};
  float colour[4] = {};
};
struct LightEntry {
  LightVariant variants[2];  // lit, shaded
  std::uint32_t spare = 0;
};
struct ShadowLight {
  std::uint32_t type = 0;
  float position[4] = {};
};
struct LightSet {
  float ambient_lit[4] = {};
  float ambient_shaded[4] = {};
  int light_count = 0;
  int shadow_count = 0;
  LightEntry lights[kSetLights];
  ShadowLight shadow_lights[kShadowLights];
};

// Lifetime: filled when a scene or match starts, cleared on mode changes
// (clear_light_sets); reset_light_sets (tests) restores the start state.
struct LightGlobals {
  LightSet sets[kLightSets];
  plat::D3DXMATRIX shadow_matrices[kLightSets * kShadowLights];
  float shade_floor = 0.3f;
  std::uint8_t shadows_enabled = 1;
  LightSetup current;
  bool has_current = false;
  float shadow_plane_height = 0.0f;  // stored negated
  float shadow_fade_start = 0.0f;
  float shadow_opacity = 0.7f;
  // The two light set-up lists of the body-shape file.
  const std::uint8_t* lists[2] = {};
  int list_counts[2] = {};
  // Range of the point lights.
  float point_range = 1000.0f;
};
extern LightGlobals g_lights;
void reset_light_sets();

void apply_light_setup(const LightSetup* record);
void apply_default_light_setup();
// Record n of list 0 or 1; a list, index or record out of range applies the
// default record.
void apply_listed_light_setup(int list, int n);
void set_light_setup_lists(int list, const std::uint8_t* records, int count);
void begin_light_set(int set, int light_count, int shadow_count);
void set_light_entry(int set, int index, int variant, const float vector[4], const float colour[4],
                     std::uint32_t type);
void set_shadow_light(int set, int index, const float position[3], std::uint32_t type);
void set_light_set_ambient(int set, int variant, const float colour[4]);
void release_light_set(int set);
void clear_light_sets();
float light_shade_floor();
const std::uint8_t* light_camera_entry(int i);
const std::uint8_t* light_camera_triple(int i);

// One renderer light slot from a light type (the one rule for set-up and
// draw): 0, 3 specular; 1, 4 directional; 2 wrap; 5 a point light lit as a
// directional light from the instance, dimmed by its distance.
void apply_light_kind(int slot, std::uint32_t type, const float vector[4], const float colour[4],
                      const float* instance_position);
// Per-draw blending of the instance's light set by its shade factor.
void blend_instance_lights(const ModelInstance& instance);
// Shade and shadow factors of a model from the light sample t at its place
// and its height y (pitch units, negative upward).
void update_model_light_factors(ModelInstance* instance, float sample, float y);
