/*
 * Turns scene and material settings into Direct3D 8 device state and vertex shader constants for
 * drawing models. The functions share g_model_renderer, which holds the light slots and current
 * material and also remembers recent device settings, so that repeated values cost no device call.
 * For a run, reset_pass_state makes that memory unknown, set_transform_constants loads matrices,
 * fog and lights, and apply_material and apply_texture prepare the surface. apply_draw_flags comes
 * last before a draw, because it reads what the others left behind to fill g_shader_features and
 * select the vertex shader.
 */
#include "graphics/renderer/model_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/vertex_shader_gen.h"
#include "graphics/renderer/view_culling.h"
#include "graphics/data/view_params.h"

using namespace plat;

RendererCaps g_renderer_caps;
ModelRendererState g_model_renderer;

namespace {

constexpr float kFrameConstants[4] = {0.0f, 0.25f, 765.03f, 0.5f};
constexpr int kMorphWeightRegister = 81;
// One past the last light register, so a block of n registers starts at 96 - n and ends at c95.
constexpr int kLightTopRegister = 96;

// The renderer's node-matrix array (bind x node of the model drawn).
std::vector<D3DXMATRIX> g_node_matrices;

Direct3DDevice8* dev() { return get_d3d_device(); }

void constant(int reg, const float* v, int count) {
  if (dev()) dev()->SetVertexShaderConstant(static_cast<std::uint32_t>(reg), v, static_cast<std::uint32_t>(count));
}

void constant4(int reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  constant(reg, v, 1);
}

// Transposed matrix rows (the matrix's columns) into registers.
void transposed_rows(int reg, const D3DXMATRIX& m, int rows) {
  float v[16];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) v[4 * r + c] = m.m[c][r];
  constant(reg, v, rows);
}

bool texture_has_image(const TextureRef* ref) { return ref && ref->entry() && ref->entry()->image; }

bool specular_light_present() { return g_model_renderer.type_counts[kLightSpecular] > 0; }

// The cached value is -1 after reset_pass_state, which equals neither 0 nor 1, so the first call
// of a run always reaches the device. The cache changes even when there is no device.
void set_blend(bool on) {
  ModelRendererState& g = g_model_renderer;
  if (g.device_blend == (on ? 1 : 0)) return;
  g.device_blend = on ? 1 : 0;
  if (dev()) dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? 1 : 0);
}

void set_specular_enable(bool on) {
  ModelRendererState& g = g_model_renderer;
  if (g.specular_enable == (on ? 1 : 0)) return;
  g.specular_enable = on ? 1 : 0;
  if (dev()) dev()->SetRenderState(D3DRS_SPECULARENABLE, on ? 1 : 0);
}

void stage(int s, D3DTEXTURESTAGESTATETYPE t, std::uint32_t v) {
  if (dev()) dev()->SetTextureStageState(static_cast<std::uint32_t>(s), t, v);
}

void stage_off(int s) {
  stage(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
  stage(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  if (dev()) dev()->SetTexture(static_cast<std::uint32_t>(s), nullptr);
}

// Builds a matrix whose columns are X, Y and H, so transforming a vector yields its dot product
// with each axis. H is the normalised sum of the effect light direction and the view matrix's
// third column; if they cancel out, (1, 0, 0) avoids normalising a zero vector.
void rebuild_specular_basis() {
  ModelRendererState& g = g_model_renderer;
  const D3DXMATRIX& v = view_matrix();
  const float* l = effect_light_direction();
  D3DXVECTOR3 L{l[0], l[1], l[2]}, F{v.m[0][2], v.m[1][2], v.m[2][2]}, U{v.m[0][1], v.m[1][1], v.m[2][1]};
  D3DXVECTOR3 H{L.x + F.x, L.y + F.y, L.z + F.z};
  if (D3DXVec3Length(&H) == 0.0f) H = D3DXVECTOR3{1, 0, 0};
  else D3DXVec3Normalize(&H, &H);
  D3DXVECTOR3 X, Y;
  D3DXVec3Cross(&X, &U, &H);
  D3DXVec3Normalize(&X, &X);
  D3DXVec3Cross(&Y, &H, &X);
  D3DXVec3Normalize(&Y, &Y);
  D3DXMATRIX& m = g.specular_basis;
  const D3DXVECTOR3 cols[3] = {X, Y, H};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = cols[c].x;
    m.m[1][c] = cols[c].y;
    m.m[2][c] = cols[c].z;
    m.m[3][c] = 0.0f;
  }
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  // The translation of 0.5 moves a vector at right angles to X and Y to the middle of the texture.
  m.m[3][0] = 0.5f;
  m.m[3][1] = 0.5f;
  m.m[3][2] = 0.0f;
  m.m[3][3] = 1.0f;
}

// The slot must be freed before it is overwritten: free_light_slot reads the old type to lower the
// right counter, and a blank slot would leave that counter too high.
void clear_slot(int slot) {
  ModelRendererState& g = g_model_renderer;
  free_light_slot(slot);
  g.lights[slot] = LightSlot{};
  g.lights_changed = true;
}

// Only counts the new type up. The set_light_slot_type functions run clear_slot first so that the
// type being replaced is counted down.
void set_type(int slot, LightType type) {
  ModelRendererState& g = g_model_renderer;
  g.lights[slot].type = type;
  ++g.type_counts[type];
  g.lights_changed = true;
}

bool valid_slot(int slot) { return slot >= 0 && slot < kLightSlotCount; }

}  // namespace

// --- start-up --------------------------------------------------------------------

void detect_renderer_caps() {
  RendererCaps c;
  const D3DCAPS8& caps = device_caps();
  const GraphicsDeviceState& gd = g_graphics;
  // Explicit creation flags win; without them, a device lacking hardware transform and lighting is
  // treated as software.
  bool software = gd.behavior_flags_set ? (gd.behavior_flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0
                                        : (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0;
  bool hal = gd.device_type == D3DDEVTYPE_HAL;
  c.hardware_vertex_shaders = hal && !software && caps.VertexShaderVersion >= d3d_vs_version(1, 1);
  c.stream_limit = hal && !software ? (caps.MaxStreams ? static_cast<int>(caps.MaxStreams) : 1) : 16;
  // Two streams are held back and the rest is clamped to 0..8: a limit of 16 gives 8, a limit of 8
  // gives 6 and a limit of 1 gives 0.
  c.extra_streams = std::min(8, std::max(0, c.stream_limit - 2));
#if defined(__x86_64__) || defined(__i386__)
  c.fast_culling = __builtin_cpu_is("intel") && __builtin_cpu_supports("sse");
#endif
  c.two_stages = caps.MaxSimultaneousTextures >= 2;
  c.three_stages = caps.MaxSimultaneousTextures >= 3;
  c.multiply_add = (caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD) != 0;
  c.factor_alpha = (caps.TextureOpCaps & D3DTEXOPCAPS_BLENDFACTORALPHA) != 0;
  g_renderer_caps = c;
  if (Direct3DDevice8* d = dev()) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    std::uint32_t passes = 0;
    d->ValidateDevice(&passes);
  }
}

void renderer_init() {
  detect_renderer_caps();
  ModelRendererState& g = g_model_renderer;
  // An existing reference is kept, so calling this again does not leak one; set(0) below then
  // resets both old and new references.
  if (!g.environment_texture) g.environment_texture = new TextureRef;
  if (!g.specular_map_texture) g.specular_map_texture = new TextureRef;
  g.environment_texture->set(0);
  g.specular_map_texture->set(0);
  reset_model_pass_words();
}

void renderer_term() {
  ModelRendererState& g = g_model_renderer;
  delete g.environment_texture;
  delete g.specular_map_texture;
  // Null pointers let a later renderer_init allocate again, and texture_has_image and the texture
  // setters test for them.
  g.environment_texture = g.specular_map_texture = nullptr;
  release_vertex_shaders();
}

void reset_renderer_values() {
  ModelRendererState& g = g_model_renderer;
  // The two references are owned by the state, so they are carried across the whole-struct
  // assignment; otherwise the pointers would be lost without being deleted.
  TextureRef* env = g.environment_texture;
  TextureRef* spec = g.specular_map_texture;
  g = ModelRendererState{};
  g.environment_texture = env;
  g.specular_map_texture = spec;
  D3DXMatrixIdentity(&g.specular_basis);
  D3DXMatrixIdentity(&g.world);
  ScreenValues& s = g_screen;
  s.ambient[0] = s.ambient[1] = s.ambient[2] = 0.3f;
  s.ambient[3] = 1.0f;
  s.fog_colour[0] = s.fog_colour[1] = s.fog_colour[2] = 0.0f;
  s.fog_start = 100000.0f;
  s.fog_end = 200000.0f;
  s.projection_distance = 512.0f;
  s.projection_mode = 0;
  s.near_clip = 128.0f;
  s.far_clip = 200000.0f;
  s.screen_width = s.virtual_width = 640;
  s.screen_height = s.virtual_height = 480;
  s.viewport[0] = s.viewport[1] = 0;
  s.viewport[2] = 640;
  s.viewport[3] = 480;
  s.depth_range[0] = 1.0f;
  s.depth_range[1] = 65535.0f;
  s.aspect = 1.3333334f;
  for (float& a : s.axis_scale) a = 1.0f;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  s.view_matrix = identity;
  s.projection_override = false;
  s.dirty = true;
  reset_render_camera();
  reset_view_culling();
}

void set_frame_constants() {
  set_model_fog(1);
  constant(57, kFrameConstants, 1);
  const D3DXMATRIX& inv = inverse_view_matrix();
  // The translation row of the inverse view matrix is the camera's position in world space.
  constant4(62, inv.m[3][0], inv.m[3][1], inv.m[3][2], 1.0f);
  Direct3DDevice8* d = dev();
  if (!d) return;
  // Fog components are on a 0..255 scale and are clamped before packing, so one channel cannot
  // spill into the next. For example, (300, 128, 0) becomes 0xFFFF8000.
  auto byte = [](float v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u | (byte(g_screen.fog_colour[0]) << 16) |
                                        (byte(g_screen.fog_colour[1]) << 8) | byte(g_screen.fog_colour[2]));
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  // Together with the reference value 0, this rejects pixels whose alpha is exactly 0, so they
  // write neither colour nor depth.
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  d->SetRenderState(D3DRS_ALPHAREF, 0);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  for (std::uint32_t i = 0; i < 4; ++i) {
    d->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
    d->SetTextureStageState(i, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  }
  d->SetTexture(0, nullptr);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
}

// --- per run ---------------------------------------------------------------------

void reset_pass_state(int pass) {
  ModelRendererState& g = g_model_renderer;
  g.stage0_known = false;
  g.stage0_pixel = g.stage0_palette = nullptr;
  g.sampler_mode = -1;
  g.texture_blend = g.callback_blend = 0;
  g.device_blend = -1;
  g.specular_enable = -1;
  g.second_stage_ready = false;
  g.environment_stage = false;
  g.specular_map_stage = false;
  g.environment_alpha = 255;
  g.material_kind = 0;
  g.specular_lighting = false;
  g.texture_factor = 0;
  g.pixel_shader_none = -1;
  g.uv_transform = false;
  g.material = nullptr;
  forget_current_vertex_shader();
  Direct3DDevice8* d = dev();
  if (d) {
    d->SetStreamSource(0, nullptr, 0);
    // Each run starts with no texture on stage 0, so a mesh that binds none
    // draws untextured instead of in the texture the last mesh left behind.
    d->SetTexture(0, nullptr);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    d->SetRenderState(D3DRS_RANGEFOGENABLE, 0);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  // This must follow the reset of the cached value to -1, or the call could be skipped while the
  // device still has specular on.
  set_specular_enable(false);
  if (pass == 0) {
    set_blend(false);
    stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    stage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    const float* c = effect_light_colour();
    for (int i = 0; i < 3; ++i) g.specular_colour[i] = c[i];
    g.specular_colour[3] = 1.0f;
    constant(77, g.environment_rotation, 3);
    apply_model_pass_words();
    constant4(72, 1, 1, 1, 1);
  } else {
    set_blend(true);
    apply_model_fog();
    if (d) d->SetRenderState(D3DRS_AMBIENT, 0);
    stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    if (d) d->SetTexture(0, nullptr);
    stage_off(1);
    g.material_kind = pass == 2 ? 3 : 0;
    // c75 is shared with the texture UV rows, which apply_draw_flags enables only in pass 0.
    if (pass == 2) constant(75, g.shadow_row, 1);
    constant4(72, 0, 0, 0, 0);
  }
}

// Moves the lights into object space with the inverse of the world matrix. Lights are grouped by
// type, not by slot order: a directional light takes two rows, a point or wrap light three, and
// free and specular slots none. out therefore needs room for nine rows, three slots of three. With
// a wrap light in slot 0 and a directional one in slot 1, the directional pair fills out[0..1] and
// the wrap light out[2..4], so n is 5.
int pack_light_registers(const D3DXMATRIX& world, float out[][4]) {
  const ModelRendererState& g = g_model_renderer;
  D3DXMATRIX inv;
  matrix_invert_rigid(&world, &inv);
  int n = 0;
  auto put = [&](const float* v, float w) {
    out[n][0] = v[0];
    out[n][1] = v[1];
    out[n][2] = v[2];
    out[n][3] = w;
    ++n;
  };
  auto vector_of = [&](const float* d, float r[3]) {
    D3DXVECTOR3 in{d[0], d[1], d[2]}, o;
    D3DXVec3TransformNormal(&o, &in, &inv);
    r[0] = o.x, r[1] = o.y, r[2] = o.z;
  };
  auto point_of = [&](const float* p, float r[3]) {
    D3DXVECTOR3 in{p[0], p[1], p[2]}, o;
    D3DXVec3TransformCoord(&o, &in, &inv);
    r[0] = o.x, r[1] = o.y, r[2] = o.z;
  };
  // Registers are listed from c95 down.
  for (const LightSlot& l : g.lights)
    if (l.type == kLightDirectional) {
      float v[3];
      vector_of(l.direction, v);
      put(v, 1.0f);
      put(l.colour, l.colour[3]);
    }
  for (const LightSlot& l : g.lights)
    if (l.type == kLightPoint) {
      float v[3];
      point_of(l.position, v);
      put(v, 1.0f);
      const float att[3] = {l.attenuation[0], l.attenuation[1], 0.0f};
      put(att, 0.0f);
      put(l.colour, l.colour[3]);
    }
  for (const LightSlot& l : g.lights)
    if (l.type == kLightWrap) {
      float v[3];
      vector_of(l.direction, v);
      put(v, 1.0f);
      put(l.colour, l.colour[3]);
      put(l.second_colour, l.second_colour[3]);
    }
  return n;
}

void set_transform_constants(const D3DXMATRIX& world) {
  ModelRendererState& g = g_model_renderer;
  g.world = world;
  // lights_changed governs only the specular basis. The light registers are repacked on every call
  // because they depend on the world matrix.
  if (g.lights_changed) {
    rebuild_specular_basis();
    g.lights_changed = false;
  }
  float regs[9][4];
  int n = pack_light_registers(world, regs);
  if (n > 0) {
    // regs[0] belongs in c95: load them reversed from c(96 - n).
    float block[9][4];
    // Registers load upward while the list runs downward. With n = 5 the load starts at c91, so
    // regs[0] goes to block[4] and c95, and regs[4] to block[0] and c91.
    for (int i = 0; i < n; ++i) std::memcpy(block[n - 1 - i], regs[i], sizeof regs[i]);
    constant(kLightTopRegister - n, &block[0][0], n);
  }
  // With row vectors this order takes an object-space vector to world space first and then into
  // the specular basis. setup_second_stages reads the result.
  if (texture_has_image(g.specular_map_texture)) D3DXMatrixMultiply(&g.world_basis, &world, &g.specular_basis);
  D3DXMATRIX wvp;
  D3DXMatrixMultiply(&wvp, &world, &view_device_projection());
  transposed_rows(58, wvp, 4);
  D3DXMATRIX wv;
  D3DXMatrixMultiply(&wv, &world, &view_matrix());
  // Equal fog distances would divide by zero, so the range becomes 1.
  float range = g_screen.fog_end - g_screen.fog_start;
  if (range == 0.0f) range = 1.0f;
  // The dot product of this row with (x, y, z, 1) is (fog_end - view z) / range. With fog from
  // 100000 to 200000, a view depth of 150000 gives 0.5.
  constant4(67, -wv.m[0][2] / range, -wv.m[1][2] / range, -wv.m[2][2] / range, (g_screen.fog_end - wv.m[3][2]) / range);
  transposed_rows(64, world, 3);
  const float* l = effect_light_direction();
  float s[3];
  // Multiplying by the transposed rotation undoes it, taking the light direction from world to
  // object space. The result is not normalised again, so a scaled world matrix would change its
  // length.
  for (int j = 0; j < 3; ++j) s[j] = l[0] * world.m[j][0] + l[1] * world.m[j][1] + l[2] * world.m[j][2];
  constant4(63, s[0], s[1], s[2], 1.0f);
}

// Computes the material's lighting terms, loads them, and decides how specular is drawn. The
// pointer is kept and setup_second_stages reads through it later, so the material must outlive the
// draws that use it. The terms use the current screen ambient and the specular colour copied by
// reset_pass_state(0).
void apply_material(ModelMaterial& m) {
  ModelRendererState& g = g_model_renderer;
  g.material = &m;
  g.material_kind = m.kind;
  for (int i = 0; i < 3; ++i) m.ambient_term[i] = g_screen.ambient[i] * m.ambient_factors[i];
  m.ambient_term[3] = m.diffuse[3];
  for (int i = 0; i < 4; ++i) m.specular_term[i] = g.specular_colour[i] * m.specular[i];
  float rows[12];
  std::memcpy(rows, m.ambient_term, 16);
  std::memcpy(rows + 4, m.diffuse, 16);
  std::memcpy(rows + 8, m.specular_term, 16);
  constant(68, rows, 3);
  g.specular_lighting = m.kind == 2 && specular_light_present();
  // Kind 2 needs a specular light; without one the draw falls back to kind 1, while the material's
  // own kind stays as it was.
  if (m.kind == 2 && !specular_light_present()) g.material_kind = 1;
  g.specular_map_stage = false;
  if (g.specular_lighting && texture_has_image(g.specular_map_texture)) {
    // The environment map takes stage 1 when it is in use, pushing the specular map to stage 2, so
    // the device then needs three stages instead of two.
    if (m.environment_amount != 0 && texture_has_image(g.environment_texture))
      g.specular_map_stage = g_renderer_caps.three_stages;
    else
      g.specular_map_stage = g_renderer_caps.two_stages;
  }
  // Device specular stays off when the specular map supplies the highlight, so that it is not
  // added twice.
  set_specular_enable(g.specular_lighting && !g.specular_map_stage);
  if (g.specular_map_stage) {
    // The texture factor does two jobs: its alpha holds the environment amount and its RGB the
    // specular tint. A term of (1, 0.5, 0) with an environment alpha of 255 packs to 0xFFFF7F00,
    // since 127.5 truncates to 127.
    auto c = [](float v) { return static_cast<std::uint32_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f); };
    std::uint32_t factor = (static_cast<std::uint32_t>(g.environment_alpha & 0xff) << 24) |
                           (c(m.specular_term[0]) << 16) | (c(m.specular_term[1]) << 8) | c(m.specular_term[2]);
    if (factor != g.texture_factor && dev()) dev()->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    g.texture_factor = factor;
  }
}

void apply_texture(RuntimeMesh* mesh, int slot) {
  ModelRendererState& g = g_model_renderer;
  if (!mesh || slot < 0 || slot >= mesh->slot_count) return;
  // One bit per slot, lowest bit first: slot 10 is bit 2 of byte 1.
  g.uv_transform = (mesh->slot_bits[static_cast<std::size_t>(slot) / 8] >> (slot & 7)) & 1;
  if (g.uv_transform) {
    const D3DXMATRIX& u = mesh->uv_matrices[static_cast<std::size_t>(slot)];
    // The first register holds the factors for u and then the offset, the second the factors for
    // v. The transformed u is u * m00 + v * m10 + m30.
    const float rows[8] = {u.m[0][0], u.m[0][1], u.m[3][0], u.m[3][1], u.m[1][0], u.m[1][1], 0, 0};
    constant(75, rows, 2);
  }
  TextureEntry* pixel = mesh->pixel_refs[static_cast<std::size_t>(slot)].entry();
  TextureEntry* palette = mesh->palette_refs[static_cast<std::size_t>(slot)].entry();
  // stage0_known tells an unset cache from a slot with neither pixel nor palette entry; without
  // it, two null entries would match the cleared cache and skip the bind.
  if (!g.stage0_known || pixel != g.stage0_pixel || palette != g.stage0_palette) {
    Direct3DTexture8* t = TexGetPaired(pixel ? pixel->number : 0, palette ? palette->number : 0);
    if (dev()) dev()->SetTexture(0, t);
    g.stage0_pixel = pixel;
    g.stage0_palette = palette;
    g.stage0_known = true;
  }
  g.texture_blend = palette ? palette->needs_blending : 0;
  // Either source can ask for blending, so changing the texture does not cancel a callback's
  // request.
  set_blend(g.texture_blend || g.callback_blend);
}

void set_callback_blend(std::uint8_t blend) {
  ModelRendererState& g = g_model_renderer;
  g.callback_blend = blend;
  set_blend(g.callback_blend || g.texture_blend);
}

// The array grows but never shrinks. Growing may move it, so a pointer from an earlier call must
// not be used after a call with a larger count.
D3DXMATRIX* renderer_node_matrices(int count) {
  if (static_cast<int>(g_node_matrices.size()) < count) g_node_matrices.resize(static_cast<std::size_t>(count));
  return g_node_matrices.data();
}

// Loads the first three columns of each chosen matrix as three registers, so palette entry 2
// occupies c6 to c8. The count is cut to the size of regs. Each index must lie within the array
// last sized by renderer_node_matrices, which must already be filled.
void load_bone_palette(int count, const std::uint8_t* indices) {
  if (count <= 0) return;
  float regs[kMaxPaletteBones * 12];
  count = std::min(count, kMaxPaletteBones);
  for (int b = 0; b < count; ++b) {
    const D3DXMATRIX& m = g_node_matrices[indices[b]];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) regs[12 * b + 4 * r + c] = m.m[c][r];
  }
  constant(0, regs, 3 * count);
}

// Decodes the vertex layout and combines it with the pass, material and lights into the shader's
// feature set. Bit 0 is normals, bit 1 colour, bits 2-3 texture sets, bit 4 tangent and bits 5-7
// bones. For example, 0x47 means normals, colour, one texture set, no tangent and two bones.
void apply_draw_flags(std::uint8_t flags) {
  ModelRendererState& g = g_model_renderer;
  ShaderFeatures& f = g_shader_features;
  f.normals = flags & 1;
  f.tangent = (flags >> 4) & 1;
  f.colour = (flags >> 1) & 1;
  f.tex_sets = (flags >> 2) & 3;
  f.bones = (flags >> 5) & 7;
  f.weights_stream = g.weights_stream;
  f.morph_streams = g.morph_streams;
  int pass = g_screen.pass_mode;
  // The pass outranks the material: pass 2 forces kind 3, and pass 1 or a mesh without normals
  // forces kind 0. Both kinds drop the scene lights below.
  f.kind = pass == 2 ? 3 : (pass == 1 || !f.normals) ? 0 : g.material_kind;
  bool lit = f.kind != 0 && f.kind != 3;
  f.directional = lit ? g.type_counts[kLightDirectional] : 0;
  f.point = lit ? g.type_counts[kLightPoint] : 0;
  f.wrap = lit ? g.type_counts[kLightWrap] : 0;
  // This must run before the map features are read, because it can switch environment_stage on or
  // off.
  setup_second_stages();
  f.specular = pass == 0 && g.specular_lighting && f.normals;
  f.specular_map = pass == 0 && g.specular_map_stage && f.normals;
  f.environment_map = pass == 0 && g.environment_stage && f.normals;
  f.uv_transform = pass == 0 && g.uv_transform;
  select_vertex_shader();
  if (g.pixel_shader_none != 1 && dev()) {
    dev()->SetPixelShader(0);
    g.pixel_shader_none = 1;
  }
}

// Sets up the texture stages after stage 0 once, until reset_pass_state or reset_second_stages
// clears second_stage_ready. With no material yet it returns without setting the flag, so a later
// draw tries again.
void setup_second_stages() {
  ModelRendererState& g = g_model_renderer;
  if (g.second_stage_ready || !g.material) return;
  g.second_stage_ready = true;
  const ModelMaterial& m = *g.material;
  bool env_image = texture_has_image(g.environment_texture);
  // Without an environment image the amount counts as 0, which turns the environment stage off.
  int e = env_image ? m.environment_amount : 0;
  int s = 1;
  if (e != g.environment_alpha) {
    g.environment_alpha = e;
    if (e) {
      stage(1, D3DTSS_COLOROP, g_renderer_caps.factor_alpha ? D3DTOP_BLENDFACTORALPHA : D3DTOP_MODULATE);
      stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      // Only the alpha byte is replaced, which keeps the specular tint that apply_material put in
      // the low 24 bits.
      g.texture_factor = (g.texture_factor & 0x00ffffffu) | (static_cast<std::uint32_t>(e) << 24);
      if (dev()) dev()->SetRenderState(D3DRS_TEXTUREFACTOR, g.texture_factor);
      if (!g.environment_stage && env_image) {
        g.environment_stage = true;
        stage(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        stage(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        stage(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        stage(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        if (dev()) dev()->SetTexture(1, TexGetTexture(g.environment_texture->number()));
      }
    } else {
      g.environment_stage = false;
    }
  }
  // s is the next unused stage: 2 after an environment map, otherwise still 1.
  if (g.environment_stage) s = 2;
  if (g.specular_map_stage) {
    float k = m.specular_map_scale;
    if (std::fabs(k - g.last_specular_map_scale) > 0.001f) {
      g.last_specular_map_scale = k;
      const D3DXMATRIX& w = g.world_basis;
      // These are the first two columns of world_basis scaled by k and centred on 0.5. For a unit
      // vector and k = 0.5, a component of -1 maps to 0 and +1 maps to 1.
      const float rows[8] = {k * w.m[0][0], k * w.m[1][0], k * w.m[2][0], 0.5f,
                             k * w.m[0][1], k * w.m[1][1], k * w.m[2][1], 0.5f};
      constant(73, rows, 2);
    }
    // Multiply-add computes current + texture * factor, which tints the highlight. The fallback
    // adds the texture untinted, and its operation ignores COLORARG0.
    stage(s, D3DTSS_COLOROP, g_renderer_caps.multiply_add ? D3DTOP_MULTIPLYADD : D3DTOP_ADD);
    stage(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
    stage(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage(s, D3DTSS_COLORARG2, g_renderer_caps.multiply_add ? D3DTA_TFACTOR : D3DTA_CURRENT);
    stage(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    stage(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    stage(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    stage(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    if (dev()) dev()->SetTexture(static_cast<std::uint32_t>(s), TexGetTexture(g.specular_map_texture->number()));
    ++s;
  }
  // Direct3D stops at the first disabled stage, so turning off the one after the last in use ends
  // the chain: stage 1 with no maps, 2 with one, 3 with both.
  if (s <= 3) stage_off(s);
}

// Clears second_stage_ready so that the next apply_draw_flags prepares the stages again. The pixel
// shader is cleared on the device whatever the cache says.
void reset_second_stages() {
  ModelRendererState& g = g_model_renderer;
  set_specular_enable(false);
  set_blend(false);
  if (dev()) dev()->SetPixelShader(0);
  g.pixel_shader_none = 1;
  g.second_stage_ready = false;
}

// Bit 0 of mode selects linear filtering, bit 1 wraps U and bit 2 wraps V. Mode 3 is linear with U
// wrapped and V clamped. Only stage 0's mode is remembered.
void set_stage_sampler(int s, int mode) {
  stage(s, D3DTSS_MAGFILTER, (mode & 1) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  stage(s, D3DTSS_MINFILTER, (mode & 1) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  int a = (mode >> 1) & 3;
  stage(s, D3DTSS_ADDRESSU, (a & 1) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  stage(s, D3DTSS_ADDRESSV, (a & 2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  if (s == 0) g_model_renderer.sampler_mode = mode;
}

void set_cull_from_list(int v) {
  // An override in the pass words takes precedence, so the display list's value is ignored.
  if (g_pass_words.cull_override) return;
  if (dev()) dev()->SetRenderState(D3DRS_CULLMODE, v ? D3DCULL_CW : D3DCULL_NONE);
}

void set_weights_stream(int bones) { g_model_renderer.weights_stream = bones > 1 ? 1 : 0; }

// A count of 0 still has to be stored, since it turns morphing off for the next shader choice. At
// most 24 weights are loaded, filling c81 to c86 and stopping short of the lights at c87. Five
// weights round up to two registers, with the last three values zero.
void set_morph_weights(int count, const float* weights) {
  g_model_renderer.morph_streams = static_cast<std::uint8_t>(count);
  if (count <= 0) return;
  float regs[4 * 6] = {};
  int n = std::min(count, 24);
  for (int i = 0; i < n; ++i) regs[i] = weights[i];
  constant(kMorphWeightRegister, regs, (n + 3) / 4);
}

// --- lights ------------------------------------------------------------------------

void clear_lights() {
  ModelRendererState& g = g_model_renderer;
  for (LightSlot& l : g.lights) l = LightSlot{};
  for (auto& c : g.type_counts) c = 0;
  g.lights_changed = true;
  if (Direct3DDevice8* d = dev())
    for (std::uint32_t i = 0; i < 3 && i < device_caps().MaxActiveLights; ++i) d->LightEnable(i, 0);
}

void free_light_slot(int slot) {
  if (!valid_slot(slot)) return;
  ModelRendererState& g = g_model_renderer;
  LightSlot& l = g.lights[slot];
  // The counter must drop before the type is overwritten. Freeing a slot that is already free
  // changes no counter, so repeated calls are harmless.
  if (l.type != kLightFree && g.type_counts[l.type] > 0) --g.type_counts[l.type];
  l.type = kLightFree;
  g.lights_changed = true;
}

void reset_light_counts() {
  ModelRendererState& g = g_model_renderer;
  for (LightSlot& l : g.lights) l.type = kLightFree;
  for (auto& c : g.type_counts) c = 0;
  g.lights_changed = true;
}

LightSlot* light_slots() { return g_model_renderer.lights; }

void set_light_direction(int slot, const float d[3]) {
  if (!valid_slot(slot)) return;
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  LightSlot& l = g_model_renderer.lights[slot];
  // The vector is negated to point toward the light: (0, 0, -2) is stored as (0, 0, 1). A zero
  // vector stays zero instead of dividing by its length.
  for (int i = 0; i < 3; ++i) l.direction[i] = len > 0.0f ? -d[i] / len : 0.0f;
  l.direction[3] = 0.0f;
  g_model_renderer.lights_changed = true;
}

void set_light_colour(int slot, const float c[4]) {
  if (!valid_slot(slot)) return;
  std::memcpy(g_model_renderer.lights[slot].colour, c, 16);
  g_model_renderer.lights_changed = true;
}

void set_light_position(int slot, const float p[3]) {
  if (!valid_slot(slot)) return;
  LightSlot& l = g_model_renderer.lights[slot];
  std::memcpy(l.position, p, 12);
  l.position[3] = 1.0f;
  g_model_renderer.lights_changed = true;
}

// lights_changed need not be raised, as it only triggers the specular basis; the new values go out
// when the next run packs the lights.
void set_light_attenuation(int slot, float a, float b) {
  if (!valid_slot(slot)) return;
  g_model_renderer.lights[slot].attenuation[0] = a;
  g_model_renderer.lights[slot].attenuation[1] = b;
}

void set_specular_light_slot(int slot) {
  if (!valid_slot(slot)) return;
  set_type(slot, kLightSpecular);
}

void set_light_slot_type1(int slot, const float colour[4], const float direction[3]) {
  if (!valid_slot(slot)) return;
  // Clearing has to come first, as it wipes the whole slot, including the type and the values set
  // below.
  clear_slot(slot);
  set_type(slot, kLightDirectional);
  set_light_colour(slot, colour);
  set_light_direction(slot, direction);
}

void set_light_slot_type4(int slot, const float colour[4], const float direction[3], const float second[4]) {
  if (!valid_slot(slot)) return;
  clear_slot(slot);
  set_type(slot, kLightWrap);
  set_light_colour(slot, colour);
  set_light_direction(slot, direction);
  std::memcpy(g_model_renderer.lights[slot].second_colour, second, 16);
}

void set_light_slot_type2(int slot, const float position[3], const float direction[3], float range, float b) {
  if (!valid_slot(slot)) return;
  clear_slot(slot);
  set_type(slot, kLightPoint);
  set_light_direction(slot, direction);
  set_light_position(slot, position);
  (void)range;
  // The second term is the reciprocal of b, so 500 gives 0.002; a b of 0 gives 0 and avoids the
  // division.
  set_light_attenuation(slot, 1.0f, b != 0.0f ? 1.0f / b : 0.0f);
}

// --- scene ---------------------------------------------------------------------------

void set_shadow_plane(float a, float b, float c, float d) {
  float k = (d - c) / b;
  float* r = g_model_renderer.shadow_row;
  r[0] = 0.0f;
  r[1] = k;
  r[2] = 0.0f;
  r[3] = d - k * (b + a);
}

void set_specular_map_texture(std::uint32_t number) {
  if (g_model_renderer.specular_map_texture) g_model_renderer.specular_map_texture->set(number);
}

void set_environment_texture(std::uint32_t number) {
  if (g_model_renderer.environment_texture) g_model_renderer.environment_texture->set(number);
  if (dev()) dev()->SetTexture(1, nullptr);
  // The flag drops along with the binding; left set, it would stop setup_second_stages from
  // binding the new texture.
  g_model_renderer.environment_stage = false;
}

// With row vectors the product turns about Z first, then Y, then X. It is stored transposed as
// three registers with w = 0, and reaches the shader at the next reset_pass_state(0).
void set_environment_rotation(float x, float y, float z) {
  D3DXMATRIX rx, ry, rz, t, r;
  D3DXMatrixRotationX(&rx, x);
  D3DXMatrixRotationY(&ry, y);
  D3DXMatrixRotationZ(&rz, z);
  D3DXMatrixMultiply(&t, &rz, &ry);
  D3DXMatrixMultiply(&r, &t, &rx);
  float* o = g_model_renderer.environment_rotation;
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) o[4 * row + c] = c < 3 ? r.m[c][row] : 0.0f;
}

void clear_second_stage_textures() {
  set_specular_map_texture(0);
  set_environment_texture(0);
}
