/*
 * Draws effect primitives, screen sprites and the frame geometry of 2D windows through Direct3D 8.
 * Setters fill g_prim, and apply_prim_draw_state turns its blend, test and fog values into device
 * state, while cull and space are read later, as each 3D drawer sets its culling and world matrix.
 * Most 3D vertices are converted to DeviceVertex in the dynamic vertex ring, whereas the two
 * screen drawers pass already transformed vertices straight from the stack. Sprites are also
 * tested against g_sprite_box, which must be set before they can appear. Window nodes compute
 * their grid first and then place their children from its top-left point.
 */
#include "graphics/data/prim_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/dynamic_rings.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3dx8.h"
#include "platform/math_constants.h"

using namespace plat;

PrimDrawState g_prim;
// While this is all zero, corners at positive coordinates count as beyond its right and lower
// sides, so sprites are rejected until set_prim_screen_box runs.
SpriteScreenBox g_sprite_box;

namespace {

// Must describe DeviceVertex field for field: 12 bytes of position, 4 of colour, 8 of texture
// coordinates.
constexpr std::uint32_t kPrimFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr float kSpace1Scale = 20.0f;
constexpr float kSpace2Scale = 0.2f;
constexpr float kInverseTwoPi = 0.15915494f;
// 4096 units in 12.4 fixed point: 4096 * 16 = 65536.
constexpr std::int32_t kConsoleLimit = 65536;

// The device vertex of 3D primitives: the caller vertex with a Direct3D
// colour (alpha in the top byte).
struct DeviceVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
// The ring is addressed in vertices of a fixed stride, so a change to this layout has to be
// matched there.
static_assert(sizeof(DeviceVertex) == kRingVertexStride);

struct ScreenColourVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

struct ScreenSpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

Direct3DDevice8* dev() { return get_d3d_device(); }

// SetRenderState takes a 32-bit integer even for float states such as the fog range, so the bit
// pattern is passed and not a converted number.
std::uint32_t float_bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

D3DCOLOR colour_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // The casts come before the shifts because an 8-bit value promotes to signed int, which an alpha
  // of 128 or more would overflow at bit 24. Red 0x11, green 0x22, blue 0x33, alpha 0x44 gives
  // 0x44112233.
  return static_cast<D3DCOLOR>(a) << 24 | static_cast<D3DCOLOR>(r) << 16 | static_cast<D3DCOLOR>(g) << 8 | b;
}

D3DCOLOR colour_at(const std::uint8_t* c, int i) { return colour_of(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]); }

DeviceVertex device_vertex(const PrimVertex& v) {
  return DeviceVertex{v.x, v.y, v.z, colour_of(v.red, v.green, v.blue, v.alpha), v.u, v.v};
}

void set_cull_mode() {
  // Only the value 1 culls; any other setting draws both faces.
  if (dev()) dev()->SetRenderState(D3DRS_CULLMODE, g_prim.cull == 1 ? D3DCULL_CW : D3DCULL_NONE);
}

// Space scale of the primitive space (1 for render space).
bool space_scale(float* sx, float* sy, float* sz) {
  // Space 1 negates x and y, which amounts to a half turn about z and keeps the winding of
  // triangles. Space 2 negates x alone, which mirrors and so reverses the winding. The false
  // result lets callers skip the scaling.
  switch (g_prim.space) {
    case 1: *sx = -kSpace1Scale, *sy = -kSpace1Scale, *sz = kSpace1Scale; return true;
    case 2: *sx = -kSpace2Scale, *sy = kSpace2Scale, *sz = kSpace2Scale; return true;
    default: *sx = *sy = *sz = 1.0f; return false;
  }
}

// Copies n caller vertices into the vertex ring; false when it refuses.
bool copy_vertices(const PrimVertex* from, std::uint32_t n, std::uint32_t* start) {
  auto* to = static_cast<DeviceVertex*>(vertex_ring_lock(n));
  if (!to) return false;
  for (std::uint32_t i = 0; i < n; ++i) to[i] = device_vertex(from[i]);
  *start = vertex_ring_unlock();
  return true;
}

// k is the number of distinct points, and so the number of uv pairs the caller supplies: 4 for a
// plain quad, 5 for a centre with four corners, 9 for a centre with eight rim points. The two
// centred shapes need one more vertex to close the fan, so k = 5 locks 6 vertices and draws 4
// triangles, and k = 9 locks 10 and draws 8.
void draw_quad_fan(const PrimQuad* q, int k) {
  Direct3DDevice8* d = dev();
  if (!d || !q) return;
  const float w = q->width * 0.5f, h = q->height * 0.5f;
  static const float kQuad[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static const float kFan4[6][2] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  static const float kFan8[10][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                     {1, 1}, {0, 1},   {-1, 1}, {-1, 0}, {-1, -1}};
  const float(*shape)[2] = k == 4 ? kQuad : k == 5 ? kFan4 : kFan8;
  const std::uint32_t n = k == 4 ? 4u : static_cast<std::uint32_t>(k) + 1;
  auto* v = static_cast<DeviceVertex*>(vertex_ring_lock(n));
  if (!v) return;
  // White and zero coordinates remain wherever the caller gives no colours or uvs.
  for (std::uint32_t i = 0; i < n; ++i) v[i] = DeviceVertex{shape[i][0] * w, shape[i][1] * h, 0.0f, 0xffffffffu, 0, 0};
  set_cull_mode();
  // Mode 1 sends a single colour through the texture factor. Mode 4 reads two colours, the first
  // for vertex 0 and the second for all the rest, which on a centred fan shades from centre to
  // rim. Other modes read one colour per point.
  if (q->colour_mode == 1) {
    if (q->colours) d->SetRenderState(D3DRS_TEXTUREFACTOR, colour_at(q->colours, 0));
    set_2d_render_preset(4);
  } else {
    set_2d_render_preset(6);
    if (q->colours)
      for (int i = 0; i < k; ++i) v[i].colour = colour_at(q->colours, q->colour_mode == 4 ? std::min(i, 1) : i);
  }
  if (q->uvs)
    for (int i = 0; i < k; ++i) {
      v[i].u = q->uvs[i * 2];
      v[i].v = q->uvs[i * 2 + 1];
    }
  // The caller's arrays end at k entries, so the extra vertex must copy its colour and uv from the
  // fan itself; with k = 5, v[5] takes them from v[1].
  if (k >= 5) {
    // The closing vertex repeats vertex 1.
    v[k].colour = v[1].colour;
    v[k].u = v[1].u;
    v[k].v = v[1].v;
  }
  // Every path after a successful lock has to reach this unlock, which also tells where in the
  // ring the vertices landed.
  std::uint32_t start = vertex_ring_unlock();
  set_prim_billboard_world(q->x, q->y, q->z);
  d->DrawPrimitive(D3DPT_TRIANGLEFAN, start, n - 2);
}

void world_transform(const D3DXMATRIX& m) {
  if (dev()) dev()->SetTransform(D3DTS_WORLD, &m);
}

}  // namespace

// ---------------------------------------------------------------------------
// State

void reset_prim_draw_state() {
  // The record's initial values, with the fog colour, range and density kept.
  PrimDrawState fresh;
  std::copy(std::begin(g_prim.fog_colour), std::end(g_prim.fog_colour), fresh.fog_colour);
  fresh.fog_start = g_prim.fog_start;
  fresh.fog_end = g_prim.fog_end;
  fresh.fog_density = g_prim.fog_density;
  // Everything not copied above returns to its default, including fog_on, which becomes 1 again. A
  // sequence that wants no fog must therefore call prim_fog_off after the reset.
  g_prim = fresh;
}

void set_prim_blend(std::uint32_t blend_word, std::uint32_t blend_fix) {
  g_prim.blend_word = blend_word;
  g_prim.blend_fix = blend_fix;
}

void prim_no_depth_write() {
  // Replaces the low 14 bits and leaves the higher ones alone: the default 0x50003 becomes
  // 0x51001.
  g_prim.test_word = (g_prim.test_word & ~0x3fffu) | 0x1001u;
  g_prim.test_word_high = 0;
}

void prim_no_depth() {
  // Builds on the word above and then replaces bits 16 to 18, so 0x51001 becomes 0x31001. Calling
  // prim_no_depth_write afterwards does not undo this, as it leaves those bits untouched.
  prim_no_depth_write();
  g_prim.test_word = (g_prim.test_word & ~(7u << 16)) | (3u << 16);
}

// Cull and space are read by the drawers themselves, so a change between two 3D draws works
// without another apply_prim_draw_state; blend and test words do need one.
void set_prim_cull(int c) { g_prim.cull = static_cast<std::uint8_t>(c); }
void set_prim_space(int s) { g_prim.space = static_cast<std::uint8_t>(s); }

void apply_prim_draw_state() {
  Direct3DDevice8* d = dev();
  if (!d) return;
  // The 2D layer's common state: specular off and its stage set-up (stage 0
  // from coordinate set 0 without transform, clamped, linear; stage 1 off);
  // its alpha test, fog and culling are replaced below and by the drawers.
  set_2d_render_preset(0);
  // Direct3D 8 selects a fixed vertex format through SetVertexShader. The 3D drawers count on this
  // setting, and the screen drawers replace it without putting it back, so apply the state again
  // before returning to 3D primitives.
  d->SetVertexShader(kPrimFvf);
  if (g_prim.fog_on) {
    d->SetRenderState(D3DRS_FOGENABLE, 1);
    // The range comes from g_screen, not from the values held in g_prim; those are handed on by
    // apply_prim_fog.
    d->SetRenderState(D3DRS_FOGSTART, float_bits(g_screen.fog_start));
    d->SetRenderState(D3DRS_FOGEND, float_bits(g_screen.fog_end));
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  } else {
    d->SetRenderState(D3DRS_FOGENABLE, 0);
  }
  // Only the low byte of the blend word is used here.
  apply_blend_char(static_cast<char>(g_prim.blend_word & 0xff));
  apply_test_word(g_prim.test_word);
}

// ---------------------------------------------------------------------------
// Fog

void set_prim_fog_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  g_prim.fog_colour[0] = r;
  g_prim.fog_colour[1] = g;
  g_prim.fog_colour[2] = b;
}

void set_prim_fog_density(std::int32_t d) { g_prim.fog_density = d; }

void set_prim_fog_range(std::int32_t start, std::int32_t end) {
  g_prim.fog_start = static_cast<float>(start);
  g_prim.fog_end = static_cast<float>(end);
}

void apply_prim_fog() {
  // apply_prim_draw_state reads this flag, so call this function first for the change to take
  // effect in the same sequence.
  g_prim.fog_on = 1;
  set_fog_density(static_cast<float>(g_prim.fog_density));
  set_fog_colour(g_prim.fog_colour[0], g_prim.fog_colour[1], g_prim.fog_colour[2]);
  set_fog_range(g_prim.fog_start, g_prim.fog_end);
}

void prim_fog_off() {
  g_prim.fog_on = 0;
  // The density in g_prim is left as it was, so a later apply_prim_fog brings the same fog back.
  set_fog_density(0.0f);
}

// ---------------------------------------------------------------------------
// Textures and world transforms

void bind_prim_texture(std::uint32_t n) { bind_prim_texture_palette(n, n); }

void bind_prim_texture_palette(std::uint32_t n, std::uint32_t p) {
  if (Direct3DDevice8* d = dev()) {
    // Linear filtering is forced on each bind; bind_prim_texture_keep_filter is the way to bind
    // without touching the filters.
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  }
  bind_texture(n, p);
}

void bind_prim_texture_keep_filter(std::uint32_t n, std::uint32_t p) { bind_texture(n, p); }

void set_prim_world() {
  view_console_projection();  // makes the renderer's matrices and transforms current
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  float sx, sy, sz;
  // In render space the identity stays, and vertices are taken as world positions.
  if (space_scale(&sx, &sy, &sz)) D3DXMatrixScaling(&m, sx, sy, sz);
  world_transform(m);
}

void set_prim_billboard_world(float x, float y, float z) {
  D3DXMATRIX m;
  // For a view matrix without scale, the transpose of its rotation is the inverse, so the quad's
  // own axes line up with the camera's and it faces the viewer.
  D3DXMatrixTranspose(&m, &view_matrix());
  // Transposing moved the view's translation into the fourth column, which must be zero for a
  // world matrix.
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  m.m[3][3] = 1.0f;
  float sx, sy, sz;
  if (space_scale(&sx, &sy, &sz)) {
    // Scaling whole rows resizes the quad along its own axes before the camera rotation. The
    // centre is scaled as well: in space 1 the point (1, 2, 3) moves to (-20, -40, 60).
    for (int c = 0; c < 3; ++c) {
      m.m[0][c] *= sx;
      m.m[1][c] *= sy;
      m.m[2][c] *= sz;
    }
    m.m[3][0] = sx * x;
    m.m[3][1] = sy * y;
    m.m[3][2] = sz * z;
  }
  world_transform(m);
}

// ---------------------------------------------------------------------------
// Drawers

std::int32_t draw_prim_object(const PrimObject* o) {
  // Returns -1 when the device, object or vertices are missing or the vertex ring refuses, and
  // Direct3D's own result once a draw is issued.
  Direct3DDevice8* d = dev();
  if (!d || !o || !o->vertices) return -1;
  const bool textured = (o->flags & kPrimTextured) != 0;
  // Vertex colours and the single object colour use different presets; in the second case the
  // colour travels in the texture factor and the vertex colours are still copied.
  if (o->flags & kPrimVertexColours) {
    set_2d_render_preset(textured ? 6 : 5);
  } else {
    d->SetRenderState(D3DRS_TEXTUREFACTOR, colour_of(o->red, o->green, o->blue, o->alpha));
    set_2d_render_preset(textured ? 4 : 3);
  }
  set_prim_world();
  set_cull_mode();
  // The count is in primitives, not vertices; each kind below derives its element count from it.
  const std::uint32_t n = o->count;
  const int kind = o->flags & kPrimKindMask;
  // Direct3D 8 has no quad primitive, so each quad becomes two indexed triangles, six indices in
  // all.
  if (kind == kPrimKindQuads) {
    auto* idx = static_cast<std::uint16_t*>(index_ring_lock(6 * n));
    if (!idx) return 0;
    std::uint32_t vertex_count = 4 * n;
    if (o->indices) {
      std::uint16_t top = 0;
      // The object carries no vertex count, so the highest index decides how many to copy. Two
      // quads indexed 0,1,2,3 and 2,3,4,5 share an edge and need 6 vertices instead of 8.
      for (std::uint32_t i = 0; i < 4 * n; ++i) top = std::max(top, o->indices[i]);
      vertex_count = top + 1u;
    }
    for (std::uint32_t q = 0; q < n; ++q) {
      std::uint16_t a, b, c, e;
      if (o->indices) {
        a = o->indices[4 * q], b = o->indices[4 * q + 1], c = o->indices[4 * q + 2], e = o->indices[4 * q + 3];
      } else {
        a = static_cast<std::uint16_t>(4 * q), b = static_cast<std::uint16_t>(4 * q + 1);
        c = static_cast<std::uint16_t>(4 * q + 2), e = static_cast<std::uint16_t>(4 * q + 3);
      }
      // Corners come in strip order, with the fourth opposite the first. The first unindexed quad
      // gives 0,1,2 and 1,3,2, two triangles that share the edge 1-2 and have the same winding.
      const std::uint16_t tri[6] = {a, b, c, b, e, c};
      std::copy(tri, tri + 6, idx + 6 * q);
    }
    std::uint32_t index_start = index_ring_unlock();
    std::uint32_t vertex_start;
    if (!copy_vertices(o->vertices, vertex_count, &vertex_start)) return -1;
    // The indices still count from the object's first vertex, so the place where the copies begin
    // in the ring is passed along.
    index_ring_set(vertex_start);
    return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertex_count, index_start, 2 * n);
  }
  D3DPRIMITIVETYPE type;
  std::uint32_t elements;
  // A strip shares end points: three lines take 4 elements as a strip and 6 as a list. Likewise
  // three triangles take 5 as a strip or fan and 9 as a list. When both flags are set on
  // triangles, strip wins over fan.
  if (kind == kPrimKindLines) {
    type = (o->flags & kPrimStrip) ? D3DPT_LINESTRIP : D3DPT_LINELIST;
    elements = (o->flags & kPrimStrip) ? n + 1 : 2 * n;
  } else if (kind == kPrimKindTriangles) {
    if (o->flags & kPrimStrip) {
      type = D3DPT_TRIANGLESTRIP, elements = n + 2;
    } else if (o->flags & kPrimFan) {
      type = D3DPT_TRIANGLEFAN, elements = n + 2;
    } else {
      type = D3DPT_TRIANGLELIST, elements = 3 * n;
    }
  } else {
    return 0;  // an unknown kind draws nothing
  }
  if (o->indices) {
    auto* idx = static_cast<std::uint16_t*>(index_ring_lock(elements));
    if (!idx) return -1;
    std::uint16_t top = 0;
    // Copies the index and tracks the highest one in the same pass.
    for (std::uint32_t i = 0; i < elements; ++i) top = std::max(top, idx[i] = o->indices[i]);
    std::uint32_t index_start = index_ring_unlock();
    std::uint32_t vertex_start;
    if (!copy_vertices(o->vertices, top + 1u, &vertex_start)) return -1;
    index_ring_set(vertex_start);
    return d->DrawIndexedPrimitive(type, 0, top + 1u, index_start, n);
  }
  std::uint32_t vertex_start;
  if (!copy_vertices(o->vertices, elements, &vertex_start)) return -1;
  return d->DrawPrimitive(type, vertex_start, n);
}

void draw_centered_quad(const PrimQuad* q) { draw_quad_fan(q, 4); }
void draw_centered_quad_fan4(const PrimQuad* q) { draw_quad_fan(q, 5); }
void draw_centered_quad_fan8(const PrimQuad* q) { draw_quad_fan(q, 9); }

void draw_strip_mesh(const StripMesh* m) {
  Direct3DDevice8* d = dev();
  if (!d || !m || !m->strips || !m->references || !m->positions) return;
  d->SetRenderState(D3DRS_TEXTUREFACTOR, colour_of(m->red, m->green, m->blue, m->alpha));
  set_2d_render_preset(4);
  set_prim_world();
  set_cull_mode();
  // Strips of fewer than three references add no triangle.
  std::uint32_t triangles = 0;
  // The list holds pairs of first reference and count, and ends where the first value is -1. The
  // total is needed before the lock; a strip of 5 references gives 3 triangles.
  for (const std::int16_t* s = m->strips; s[0] != -1; s += 2)
    if (s[1] >= 3) triangles += static_cast<std::uint32_t>(s[1] - 2);
  auto* v = static_cast<DeviceVertex*>(vertex_ring_lock(3 * triangles));
  // An empty mesh may still have obtained a lock, which has to be released before leaving.
  if (!v || triangles == 0) {
    if (v) vertex_ring_unlock();
    return;
  }
  // Bytes 0 and 1 form a little-endian index into the four-float positions, whose w is ignored.
  // Bytes 5, 1, 2, 3 select position 261 with u = 2 and v = 3, whole texture repeats and not
  // fractions.
  auto vertex = [m](int reference) {
    const std::uint8_t* r = m->references + 4 * reference;
    const float* p = m->positions + 4 * (r[0] | r[1] << 8);
    return DeviceVertex{p[0], p[1], p[2], 0xffffffffu, static_cast<float>(r[2]), static_cast<float>(r[3])};
  };
  DeviceVertex* out = v;
  // Must visit exactly the triangles counted above, since the ring was locked for that many
  // vertices.
  for (const std::int16_t* s = m->strips; s[0] != -1; s += 2)
    for (int t = 0; t + 2 < s[1]; ++t) {
      *out++ = vertex(s[0] + t);
      *out++ = vertex(s[0] + t + 1);
      *out++ = vertex(s[0] + t + 2);
    }
  std::uint32_t start = vertex_ring_unlock();
  // Whole-number uvs run past 1 and need wrapping. The previous address modes are put back so that
  // later drawers keep theirs.
  std::uint32_t saved_u = 0, saved_v = 0;
  d->GetTextureStageState(0, D3DTSS_ADDRESSU, &saved_u);
  d->GetTextureStageState(0, D3DTSS_ADDRESSV, &saved_v);
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  d->DrawPrimitive(D3DPT_TRIANGLELIST, start, triangles);
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, saved_u);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, saved_v);
}

void draw_screen_colour_quad(const std::uint8_t colours[16]) {
  Direct3DDevice8* d = dev();
  if (!d || !colours) return;
  const float w = static_cast<float>(backbuffer_width()), h = static_cast<float>(backbuffer_height());
  // Corners top-left, bottom-left, top-right, bottom-right.
  const ScreenColourVertex v[4] = {{0.0f, 0.0f, 1.0f, 1.0f, colour_at(colours, 0)},
                                   {0.0f, h, 1.0f, 1.0f, colour_at(colours, 1)},
                                   {w, 0.0f, 1.0f, 1.0f, colour_at(colours, 2)},
                                   {w, h, 1.0f, 1.0f, colour_at(colours, 3)}};
  // This drawer sets its states directly and restores none of them, so whatever draws next has to
  // set up its own.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_SPECULARENABLE, 0);
  d->SetRenderState(D3DRS_FOGENABLE, 0);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // Additive blending: each colour is weighted by its alpha and added to the picture, so black or
  // zero alpha leaves the pixel unchanged.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  // Colour and alpha come from the vertices alone, with no texture bound.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  d->SetTexture(0, nullptr);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTexture(1, nullptr);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenColourVertex));
}

// ---------------------------------------------------------------------------
// Screen sprites

void set_prim_screen_box(int width, int height) {
  // The box is centred on 2048 and held in sixteenths. A width of 640 gives x from (2048 - 320) *
  // 16 = 27648 to (2048 + 320) * 16 = 37888.
  g_sprite_box.x_min = (2048 - width / 2) * 16;
  g_sprite_box.x_max = (2048 + width / 2) * 16;
  g_sprite_box.y_min = (2048 - height / 2) * 16;
  g_sprite_box.y_max = (2048 + height / 2) * 16;
}

float normalise_sprite_angle(float angle) {
  float a = angle * kInverseTwoPi;
  // Subtracting the floor also brings negative turns into 0 to 1. An angle of 3pi/2 is 0.75 turns,
  // becomes -0.25 and returns -pi/2; exactly half a turn stays positive.
  float b = a - std::floor(a);
  if (b > 0.5f) b -= 1.0f;
  return b * kTwoPi;
}

bool screen_sprite_corners(const ScreenSprite* s, SpriteCorner out[4]) {
  D3DXMATRIX r;
  D3DXMatrixRotationZ(&r, normalise_sprite_angle(s->angle));
  float sx, sy, sz;
  const bool scaled = space_scale(&sx, &sy, &sz);
  D3DXVECTOR4 p{s->x, s->y, s->z, 1.0f};
  if (scaled) {
    p = D3DXVECTOR4{sx * s->x, sy * s->y, sz * s->z, 1.0f};
    // The absolute value scales the sprite's size without mirroring it; only the centre takes the
    // signed scale.
    const float k = std::fabs(sz);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] *= k;
  }
  const D3DXMATRIX& view = view_matrix();
  float v[3];
  // Only the centre goes through the view matrix. The corners are laid out around it in view
  // space, so the sprite faces the camera and its angle turns it on the screen.
  for (int c = 0; c < 3; ++c) v[c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
  r.m[3][0] = v[0];
  r.m[3][1] = v[1];
  r.m[3][2] = v[2];
  r.m[3][3] = 1.0f;
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &r, &console_projection());
  const float w = s->width * 0.5f, h = s->height * 0.5f;
  const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  int negative = 0;
  int left = 0, right = 0, above = 0, below = 0;
  bool inside = true;
  for (int i = 0; i < 4; ++i) {
    const float cx = corners[i][0], cy = corners[i][1];
    const float X = cx * m.m[0][0] + cy * m.m[1][0] + m.m[3][0];
    const float Y = cx * m.m[0][1] + cy * m.m[1][1] + m.m[3][1];
    const float Z = cx * m.m[0][2] + cy * m.m[1][2] + m.m[3][2];
    const float W = cx * m.m[0][3] + cy * m.m[1][3] + m.m[3][3];
    const float rw = 1.0f / W;
    // Outside the console range the conversion would not fit an integer.
    const float fx = X * rw * 16.0f, fy = Y * rw * 16.0f, fz = Z * rw;
    // Written as a negated test so that NaN, which fails every comparison, is rejected too; a W of
    // zero ends up here. One such corner rejects the whole sprite, and its entry in out is left
    // unset.
    if (!(fx >= 0.0f && fx <= kConsoleLimit && fy >= 0.0f && fy <= kConsoleLimit && fz >= 0.0f &&
          fz < static_cast<float>(std::numeric_limits<std::int32_t>::max()))) {
      inside = false;
      continue;
    }
    out[i].x = static_cast<std::int32_t>(fx);
    out[i].y = static_cast<std::int32_t>(fy);
    out[i].z = static_cast<std::int32_t>(fz);
    if (rw < 0.0f) ++negative;
    left += out[i].x < g_sprite_box.x_min;
    right += out[i].x > g_sprite_box.x_max;
    above += out[i].y < g_sprite_box.y_min;
    below += out[i].y > g_sprite_box.y_max;
  }
  if (!inside) return false;
  // Rejected only when all four corners lie beyond the same side, so a sprite that straddles the
  // edge is still drawn.
  if (left == 4 || right == 4 || above == 4 || below == 4) return false;
  // A mix of signs means the quad crosses the plane where W is zero and has no sensible flat
  // outline.
  if (negative != 0 && negative != 4) return false;
  return true;
}

void draw_screen_sprite(const ScreenSprite* s) {
  Direct3DDevice8* d = dev();
  if (!d || !s) return;
  SpriteCorner c[4];
  if (!screen_sprite_corners(s, c)) return;
  ScreenSpriteVertex v[4];
  for (int i = 0; i < 4; ++i) {
    // With bit 1 set each corner reads its own four bytes; otherwise all corners share the first
    // colour.
    const std::uint8_t* colour = s->colours ? s->colours + ((s->flags & 2) ? 4 * i : 0) : nullptr;
    v[i] = ScreenSpriteVertex{console_x_to_screen(c[i].x),
                              console_y_to_screen(c[i].y),
                              console_depth_to_z(c[i].z),
                              1.0f,
                              colour ? colour_of(colour[0], colour[1], colour[2], colour[3]) : 0xffffffffu,
                              s->uvs ? s->uvs[i * 2] : 0.0f,
                              s->uvs ? s->uvs[i * 2 + 1] : 0.0f};
  }
  set_2d_render_preset(6);
  // Set after the preset so that the preset cannot override it.
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // The corners run round the outline, which is the order a two-triangle fan needs.
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenSpriteVertex));
}

void set_prim_vertex_uv(PrimVertex* vertex, float u, float v) {
  if (!vertex) return;
  vertex->u = u;
  vertex->v = v;
}

// ---------------------------------------------------------------------------
// Window node

void window_frame_geometry(WindowNode* wn, const float parent_origin[4]) {
  if (!wn) return;
  UiNode& n = wn->node;
  const float corner = wn->style == 2 ? 8.0f : 20.0f;
  const float cw = corner, ch = corner;
  const float kMax = std::numeric_limits<float>::max();
  // Clamping at zero marks a window too small for a middle part. Style 1 with a width of 30 gives
  // 30 - 40, so cx is 0 and the top, bottom and centre cells are dropped, leaving 6 of 9 if the
  // height suffices.
  const float cx = std::clamp(n.w - 2.0f * cw, 0.0f, kMax);
  const float cy = std::clamp(n.h - 2.0f * ch, 0.0f, kMax);
  std::fill(std::begin(wn->cells), std::end(wn->cells), std::uint8_t{1});
  enum { kTop = 4, kBottom = 5, kLeft = 6, kRight = 7, kCentre = 8 };
  if (cx == 0.0f) wn->cells[kTop] = wn->cells[kBottom] = wn->cells[kCentre] = 0;
  if (cy == 0.0f) wn->cells[kLeft] = wn->cells[kRight] = wn->cells[kCentre] = 0;
  wn->cell_count = static_cast<std::uint8_t>(std::count(std::begin(wn->cells), std::end(wn->cells), 1));
  const float px = parent_origin ? parent_origin[0] : 0.0f, py = parent_origin ? parent_origin[1] : 0.0f;
  const float origin[4] = {n.x + px, n.y + py, n.depth, 0.0f};
  // Four points on the diagonal hold all four column positions and all four row positions of the
  // grid.
  const float offsets[4][4] = {{0, 0, 0, 1}, {cw, ch, 0, 1}, {n.w - cw, n.h - ch, 0, 1}, {n.w, n.h, 0, 1}};
  float q[4][4];
  // Projecting 4 points instead of 16 relies on the projected x not depending on y, nor y on x;
  // the loop below then pairs column i with row j.
  project_2d_points(q, offsets, origin, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      float* l = wn->local_grid[j * 4 + i];
      l[0] = origin[0] + offsets[i][0];
      l[1] = origin[1] + offsets[j][1];
      l[2] = origin[2];
      l[3] = 1.0f;
      float* p = wn->projected_grid[j * 4 + i];
      p[0] = q[i][0];
      p[1] = q[j][1];
      p[2] = q[i][2];
      p[3] = q[i][3];
    }
}

std::int32_t window_node_update(WindowNode* wn, const float parent_origin[4]) {
  // A hidden window keeps its dirty flags, so the pending geometry update happens once it is
  // shown.
  if (!wn || !wn->node.visible) return 0;
  UiNode& n = wn->node;
  // Has to come before the children, which receive local_grid[0], the window's top-left point, as
  // their parent origin.
  if ((get_2d_layer_state() & 2) && (n.dirty & 1)) window_frame_geometry(wn, parent_origin);
  std::int32_t total = n.base_value;
  for (UiNode* child = n.first_child; child; child = child->next_sibling) {
    // Passed down before the child is placed, so that it sees the change in the same pass; the
    // window's own flags are cleared only after the loop.
    child->dirty |= n.dirty;
    if (child->place) total += child->place(child, wn->local_grid[0]);
  }
  // Stored before the node is submitted: a base value of 1 with children returning 1 and 2 gives
  // 4.
  n.total_value = total;
  n.dirty = 0;
  submit_node(&n);
  return total;
}

void reset_sprite_screen_box() {
  g_sprite_box = SpriteScreenBox{};
}
