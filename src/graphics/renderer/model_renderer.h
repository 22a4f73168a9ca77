// Model renderer state and shader constants.
//
// The state between the display-list interpreter and the generated vertex
// shaders: the capabilities found at start-up, the three scene light
// slots, the material, texture and texture-stage set-up applied before each
// draw command, the vertex-shader constant registers and when each is
// loaded, and a cache of the last device settings so that repeated draws
// skip repeated device calls.
//
// Constant registers (vs.1.1, c0..c95):
//   c0..c56   bone palette, three registers a bone (BONES command)
//   c57       (0, 0.25, 765.03, 0.5)               frame start
//   c58-c61   transposed world x view x projection every display-list run
//   c62       camera position                      frame start
//   c63       specular light direction, object space  every run
//   c64-c66   transposed world (three rows)         every run
//   c67       fog row                               every run
//   c68-c70   ambient term, diffuse, specular term  MATERIAL
//   c72       tint: 1 in the normal pass, 0 otherwise  pass reset
//   c73-c74   specular-map coordinate rows          second-stage set-up
//   c75-c76   texture-slot UV transform (TEXTURE); c75 the shadow plane row
//             in the shadow pass
//   c77-c79   environment rotation                  normal-pass reset
//   c81..     morph weights, four a register        mesh drawer
//   c87-c95   scene lights packed downward from c95 every run: directional
//             lights (direction, colour), then point lights (position,
//             attenuation, colour), then wrap lights (direction, colour,
//             second colour)
//
// Light slots: three, each free (0), directional (1), point (2), wrap (4)
// or the specular light (5, set by the screen-effects host). Directions are
// stored normalised and negated (pointing toward the light).
#pragma once

#include <cstdint>

#include "graphics/renderer/texture_registry.h"
#include "platform/d3dx8.h"

struct RuntimeMesh;

// Found once by detect_renderer_caps. Reset: renderer_init (per device).
struct RendererCaps {
  bool hardware_vertex_shaders = false;
  int stream_limit = 1;
  int extra_streams = 0;  // morph streams the drawers may bind
  bool fast_culling = false;
  bool two_stages = false;
  bool three_stages = false;
  bool multiply_add = false;
  bool factor_alpha = false;
};
extern RendererCaps g_renderer_caps;

// Run-time material record (one per stored material; made by the model
// device data). The first three rows are loaded as c68-c70.
struct ModelMaterial {
  float ambient_term[4] = {};
  float diffuse[4] = {};
  float specular_term[4] = {};
  float specular[4] = {};  // RGB and power (w)
  float ambient_factors[4] = {};
  float stored_power = 0.0f;
  float specular_map_scale = 0.0f;
  std::uint8_t environment_amount = 0;
  std::uint8_t kind = 0;
};

enum LightType : std::uint8_t { kLightFree = 0, kLightDirectional = 1, kLightPoint = 2, kLightWrap = 4, kLightSpecular = 5 };
constexpr int kLightSlotCount = 3;

struct LightSlot {
  float direction[4] = {};
  float colour[4] = {};
  float position[4] = {};
  float attenuation[2] = {};
  float second_colour[4] = {};
  std::uint8_t type = kLightFree;
};

// The renderer's scene and per-draw state. Reset: reset_renderer_values
// (per session) for the scene values; reset_pass_state (every display-list
// run) for the device state cache.
struct ModelRendererState {
  LightSlot lights[kLightSlotCount];
  std::uint8_t type_counts[6] = {};
  bool lights_changed = true;
  plat::D3DXMATRIX specular_basis;
  float shadow_row[4] = {0, 0, 0, 0};
  float environment_rotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  float specular_colour[4] = {0, 0, 0, 1};
  TextureRef* environment_texture = nullptr;
  TextureRef* specular_map_texture = nullptr;

  // Per draw.
  plat::D3DXMATRIX world;
  plat::D3DXMATRIX world_basis;
  const ModelMaterial* material = nullptr;
  std::uint8_t material_kind = 0;
  bool specular_lighting = false;
  bool specular_map_stage = false;
  bool uv_transform = false;
  std::uint8_t weights_stream = 0;
  std::uint8_t morph_streams = 0;

  // Device state cache.
  TextureEntry* stage0_pixel = nullptr;
  TextureEntry* stage0_palette = nullptr;
  bool stage0_known = false;
  int sampler_mode = -1;
  std::uint8_t texture_blend = 0;
  std::uint8_t callback_blend = 0;
  int device_blend = -1;
  int specular_enable = -1;
  bool second_stage_ready = false;
  bool environment_stage = false;
  int environment_alpha = 255;
  std::uint32_t texture_factor = 0;
  float last_specular_map_scale = -1.0e30f;
  int pixel_shader_none = -1;
};
extern ModelRendererState g_model_renderer;

void detect_renderer_caps();
void renderer_init();
void renderer_term();
void reset_renderer_values();
void set_frame_constants();

void reset_pass_state(int pass_mode);
void set_transform_constants(const plat::D3DXMATRIX& world);
// Fills the material's run-time words (ambient and specular terms) in place.
void apply_material(ModelMaterial& material);
void apply_texture(RuntimeMesh* mesh, int slot);
// The bone palette: node indices into the renderer's node-matrix array.
void load_bone_palette(int count, const std::uint8_t* indices);
void apply_draw_flags(std::uint8_t flags);
void setup_second_stages();
void reset_second_stages();
void set_stage_sampler(int stage, int mode);
void set_cull_from_list(int value);
// Blending after a CALLBACK command: its blend bit OR the texture's flag.
void set_callback_blend(std::uint8_t blend);

// The renderer's node-matrix array (bind x node matrices of the model being
// drawn), sized by the display-list interpreter.
plat::D3DXMATRIX* renderer_node_matrices(int count);

// Mesh drawer hooks.
void set_weights_stream(int bones_per_vertex);
void set_morph_weights(int count, const float* weights);

// Lights.
void clear_lights();
void free_light_slot(int slot);
void reset_light_counts();
LightSlot* light_slots();
void set_light_direction(int slot, const float direction[3]);
void set_light_colour(int slot, const float colour[4]);
void set_light_position(int slot, const float position[3]);
void set_light_attenuation(int slot, float a, float b);
// The specular (effect) light's slot, counted (screen-effects host).
void set_specular_light_slot(int slot);
void set_light_slot_type1(int slot, const float colour[4], const float direction[3]);
// The wrap light's four further floats are its second (ambient) colour.
void set_light_slot_type4(int slot, const float colour[4], const float direction[3], const float second[4]);
void set_light_slot_type2(int slot, const float position[3], const float direction[3], float range, float b);
// Packs the light registers for a world matrix into out (from c95 down);
// returns the number of registers. Used every run and by tests.
int pack_light_registers(const plat::D3DXMATRIX& world, float out[][4]);

// Scene.
void set_shadow_plane(float a, float b, float c, float d);
void set_specular_map_texture(std::uint32_t number);
void set_environment_texture(std::uint32_t number);
void set_environment_rotation(float x, float y, float z);
void clear_second_stage_textures();
