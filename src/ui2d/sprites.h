// Sprites and sprite groups: textured or plain quadrilaterals of the 2D
// layer. A group shares one position, depth, layer, draw mode and DrawEntry,
// so the whole group is one item in the depth sort of its layer; members
// draw in the order they were added. In draw mode 4 the members are
// polylines drawn as line strips.
#pragma once

#include <cstdint>

#include "ui2d/device_draw.h"
#include "ui2d/draw_layers.h"

struct RegisteredTexture;
struct SpriteGroup;

// Draw-mode bits of a group.
constexpr std::uint32_t kDrawTextured = 1;
constexpr std::uint32_t kDrawCornerColours = 2;
constexpr std::uint32_t kDrawPolylines = 4;

struct Sprite {
  SpriteGroup* group = nullptr;
  Sprite* previous = nullptr;
  Sprite* next = nullptr;
  float position[4] = {};
  float corners[4][4] = {};
  ConsoleVertex transformed[4];
  std::uint8_t colours[4][4] = {};
  RegisteredTexture* texture = nullptr;
  std::uint64_t uvs[4] = {};
  std::uint32_t pivot = 0;
  float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float rotation[3] = {};
  std::uint8_t visible = 0;
  std::uint8_t dirty = 0;
  std::uint8_t scaled = 0;
  std::uint8_t rotated = 0;
};

constexpr int kPolylineMaxPoints = 32;

struct Polyline {
  SpriteGroup* group = nullptr;
  Polyline* previous = nullptr;
  Polyline* next = nullptr;
  float position[4] = {};
  std::int32_t count = 0;
  float* points = nullptr;             // count x (x, y, depth, w)
  ConsoleVertex* projected = nullptr;  // count
  std::uint8_t* colours = nullptr;     // count x RGBA
  std::uint8_t visible = 1;
  std::uint8_t dirty = 255;
};

struct SpriteGroup {
  Sprite* first = nullptr;
  Sprite* last = nullptr;
  // Members of a draw-mode-4 group.
  Polyline* first_line = nullptr;
  Polyline* last_line = nullptr;
  UpdateEntry* update_entry = nullptr;
  DrawEntry* draw_entry = nullptr;
  std::uint32_t draw_mode = 0;
  float position[4] = {};
  std::uint32_t size = 0;
  std::uint16_t count = 0;
  std::uint8_t visible = 0;
  std::uint8_t layer = 0;
  std::uint8_t dirty = 0;
};

SpriteGroup* create_sprite_group();
SpriteGroup* create_sprite_group_plain();
void free_sprite_group(SpriteGroup* group);
void set_group_visible(SpriteGroup* group, std::uint8_t visible);
void set_group_layer(SpriteGroup* group, int layer);
int group_layer(const SpriteGroup* group);
void set_group_draw_mode(SpriteGroup* group, std::uint32_t mode);
void set_group_depth(SpriteGroup* group, float depth);
float group_depth(const SpriteGroup* group);
void set_group_position(SpriteGroup* group, const float position[4]);
void get_group_position(const SpriteGroup* group, float out[4]);
void set_group_colour(SpriteGroup* group, const std::uint8_t rgba[4]);
void set_group_alpha(SpriteGroup* group, std::uint8_t alpha);
int group_sprite_count(const SpriteGroup* group);
Sprite* group_sprite_at(const SpriteGroup* group, int n);

Sprite* create_sprite();
Sprite* add_sprite(SpriteGroup* group);
Sprite* remove_sprite(SpriteGroup* group, Sprite* sprite);
// Mode-4 members.
Polyline* add_polyline(SpriteGroup* group, int points);
Polyline* remove_polyline(SpriteGroup* group, Polyline* polyline);
void set_polyline_point(Polyline* polyline, int i, const float point[4]);
void set_polyline_colour(Polyline* polyline, const std::uint8_t rgba[4]);
void set_polyline_alpha(Polyline* polyline, std::uint8_t alpha);
void free_polyline_points(Polyline* polyline);

void set_sprite_position(Sprite* s, const float position[4]);
int set_sprite_corner(Sprite* s, int i, const float corner[4]);
void set_sprite_vertices(Sprite* s, const float corners[4][4]);
void set_sprite_rect(Sprite* s, float x, float y, float w, float h);
void set_sprite_colour(Sprite* s, const std::uint8_t rgba[4]);
void set_sprite_colours(Sprite* s, const std::uint8_t colours[16]);
void set_sprite_vertex_colour(Sprite* s, int i, const std::uint8_t rgba[4]);
void set_sprite_alpha(Sprite* s, std::uint8_t alpha);
void set_sprite_vertex_alpha(Sprite* s, int i, std::uint8_t alpha);
void set_sprite_uv_rect(Sprite* s, std::int16_t u, std::int16_t v, std::int16_t w, std::int16_t h);
void set_sprite_uv_words(Sprite* s, const std::int16_t uv[8]);
void set_sprite_uv_fraction(Sprite* s, const float uvq[12]);
void set_sprite_texture(Sprite* s, RegisteredTexture* texture);
void set_sprite_scale(Sprite* s, const float scale[4]);
void set_sprite_rotation(Sprite* s, const float rotation[3]);
void set_sprite_pivot(Sprite* s, std::uint32_t pivot);
void set_sprite_visible(Sprite* s, std::uint8_t visible);
void get_sprite_position(const Sprite* s, float out[4]);
void get_sprite_vertices(const Sprite* s, float out[4][4]);
void get_sprite_alpha(const Sprite* s, std::uint8_t* out);

// Texel word of a texel column and row (10.4 fixed point, no fraction).
std::uint64_t texel_word(int u, int v);

// Per-frame preparation and drawing.
void update_sprite_group(SpriteGroup* group);
void sprite_group_frame(void* group);
void draw_sprite_group(void* group);
