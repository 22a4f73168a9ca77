// Primitive draw state, fog and screen primitives.
//
// Effects that are not models draw through immediate-mode primitives. One
// PrimDrawState record says how they are blended, tested, culled, placed and
// fogged; every drawing sequence runs
//   reset_prim_draw_state, setters, apply_prim_draw_state, a texture
//   binding, one or more drawers
// and the state stays until the next reset. Vertices and indices go through
// the dynamic rings; an element count larger than a ring (4096) is refused.
#pragma once

#include <cstdint>

#include "ui2d/ui_node.h"

// Reset: reset_prim_draw_state (at the start of every drawing sequence; the
// fog colour, range and density are kept).
struct PrimDrawState {
  std::uint32_t test_word = 0x50003;
  std::uint32_t test_word_high = 0;
  std::uint32_t blend_word = 0x44;
  std::uint32_t blend_fix = 0;
  std::uint8_t cull = 0;
  std::uint8_t space = 0;
  std::uint8_t fog_on = 1;
  std::uint8_t fog_colour[3] = {0, 0, 0};
  float fog_start = 0.0f, fog_end = 0.0f;
  std::int32_t fog_density = 0;
};
extern PrimDrawState g_prim;

// Caller vertex: position, colour bytes, texture coordinates (24 bytes).
struct PrimVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(PrimVertex) == 24);

// Flags of a PrimObject.
constexpr std::uint16_t kPrimKindMask = 0x000f;
constexpr std::uint16_t kPrimKindLines = 2;
constexpr std::uint16_t kPrimKindTriangles = 3;
constexpr std::uint16_t kPrimKindQuads = 4;
constexpr std::uint16_t kPrimVertexColours = 0x0010;
constexpr std::uint16_t kPrimTextured = 0x0020;
constexpr std::uint16_t kPrimStrip = 0x0040;
constexpr std::uint16_t kPrimFan = 0x0080;

struct PrimObject {
  std::uint16_t flags = 0;
  std::uint16_t count = 0;
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  const PrimVertex* vertices = nullptr;
  const std::uint16_t* indices = nullptr;
};

// Camera-facing quad centred on a point.
struct PrimQuad {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float width = 0.0f, height = 0.0f;
  const float* uvs = nullptr;  // u, v pairs, one per vertex
  std::int32_t colour_mode = 0;
  const std::uint8_t* colours = nullptr;  // red, green, blue, alpha per colour
};

// Textured strips over a position table (16-byte records x, y, z, w).
struct StripMesh {
  std::uint32_t unused = 0;
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  const float* positions = nullptr;
  const std::uint8_t* references = nullptr;  // u16 position index, u8 u, u8 v
  const std::int16_t* strips = nullptr;      // first reference, count; ends at -1
};

struct ScreenSprite {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float spare = 0.0f;
  float width = 0.0f, height = 0.0f;
  float angle = 0.0f;
  const float* uvs = nullptr;  // four u, v pairs
  std::uint32_t flags = 0;     // bit 1: four corner colours
  const std::uint8_t* colours = nullptr;
};

// The sprite screen box, console coordinates in 12.4 fixed point. Reset:
// set_prim_screen_box (at game start-up).
struct SpriteScreenBox {
  std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
extern SpriteScreenBox g_sprite_box;

// Window kind of the 2D node system.
constexpr int kWindowCells = 9;
constexpr int kWindowGridPoints = 16;
struct WindowNode {
  UiNode node;
  std::uint8_t style = 1;
  std::uint8_t cell_count = 0;
  // Four corners, top edge, bottom edge, left edge, right edge, centre.
  std::uint8_t cells[kWindowCells] = {};
  float local_grid[kWindowGridPoints][4] = {};
  float projected_grid[kWindowGridPoints][4] = {};
};

// State.
void reset_prim_draw_state();
void set_prim_blend(std::uint32_t blend_word, std::uint32_t blend_fix);
void prim_no_depth_write();
void prim_no_depth();
void set_prim_cull(int c);
void set_prim_space(int s);
void apply_prim_draw_state();

// Fog.
void set_prim_fog_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void set_prim_fog_density(std::int32_t d);
void set_prim_fog_range(std::int32_t start, std::int32_t end);
void apply_prim_fog();
void prim_fog_off();

// Textures.
void bind_prim_texture(std::uint32_t n);
void bind_prim_texture_palette(std::uint32_t n, std::uint32_t p);
void bind_prim_texture_keep_filter(std::uint32_t n, std::uint32_t p);

// World transforms.
void set_prim_world();
void set_prim_billboard_world(float x, float y, float z);

// Drawers.
std::int32_t draw_prim_object(const PrimObject* o);
void draw_centered_quad(const PrimQuad* q);
void draw_centered_quad_fan4(const PrimQuad* q);
void draw_centered_quad_fan8(const PrimQuad* q);
void draw_strip_mesh(const StripMesh* m);
void draw_screen_colour_quad(const std::uint8_t colours[16]);
void set_prim_screen_box(int width, int height);
void draw_screen_sprite(const ScreenSprite* s);
// The steps of draw_screen_sprite: the angle brought into (-pi, pi], and the
// corners in console coordinates (12.4 fixed point, depth) with the
// visibility test; false when the sprite is not drawn.
struct SpriteCorner {
  std::int32_t x = 0, y = 0, z = 0;
};
float normalise_sprite_angle(float angle);
bool screen_sprite_corners(const ScreenSprite* s, SpriteCorner out[4]);
void set_prim_vertex_uv(PrimVertex* vertex, float u, float v);

// Window node.
void window_frame_geometry(WindowNode* node, const float parent_origin[4]);
std::int32_t window_node_update(WindowNode* node, const float parent_origin[4]);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_sprite_screen_box();
