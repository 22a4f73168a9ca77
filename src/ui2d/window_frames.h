// Window frames: the boxes menus draw around panels, buttons and chosen
// items: a fill, a border or a pulsing cursor, each a game object on the
// display list that animates itself. A frame is one or two frame parts; a
// part is a nine-slice box (or a three-slice bar, or one stretched texel)
// cut from a corner picture of the interface sheet 20000, in a sprite group
// of its own or under a sprite-holder node.
#pragma once

#include <cstdint>

struct SpriteGroup;
struct UiNode;
struct GameObject;

constexpr int kFrameNodeBit = 16;

struct FramePiece {
  std::int32_t kind = 0;  // low four bits the part kind 1..14; bit 4 under a node
  float rect[4] = {};
  std::uint8_t slices = 0;
  std::int32_t draw_mode = 1;
  void* holder = nullptr;  // SpriteGroup, or the sprite-holder UiNode
  UiNode* parent = nullptr;
};

struct WindowFrame {
  std::int32_t kind = 0;
  std::int32_t style = 0;  // 0 animated, 1 still, 2 dimmed
  std::int8_t phase = 0;
  std::int8_t count = 0;
  std::int8_t visible = 1;
  float wave = 0.0f;
  float opacity = 1.0f;
  float rect[4] = {};
  FramePiece parts[2];
  GameObject* object = nullptr;
};

// Corner size {w, h} of a part kind 1..14 (null outside).
const int* frame_part_corner(int kind);
void frame_part_create(FramePiece* part, int draw_mode, int kind);
void frame_part_create_in(FramePiece* part, int draw_mode, int kind, UiNode* parent);
void frame_part_set_kind(FramePiece* part, int kind);
void frame_part_release(FramePiece* part);
void frame_part_set_visible(FramePiece* part, int flag);
void frame_part_set_colour(FramePiece* part, const std::uint8_t rgba[4]);
void frame_part_set_alpha(FramePiece* part, std::uint8_t alpha);
void frame_part_set_depth(FramePiece* part, float depth);
void frame_part_set_layer(FramePiece* part, int layer);
void frame_part_set_position(FramePiece* part, float x, float y);
const float* frame_part_get_rect(const FramePiece* part, float out[4]);
void frame_part_set_rect(FramePiece* part, const float rect[4]);
SpriteGroup* frame_part_group(const FramePiece* part);

WindowFrame* frame_create(int kind);
WindowFrame* frame_create_in(int kind, UiNode* parent);
void frame_release(WindowFrame* frame);
void frame_set_visible(WindowFrame* frame, int flag);
void frame_set_opacity(WindowFrame* frame, int value);
void frame_set_depth(WindowFrame* frame, float depth);
void frame_set_layer(WindowFrame* frame, int layer);
void frame_set_rect(WindowFrame* frame, const float rect[4]);
void frame_get_rect(const WindowFrame* frame, float out[4]);
void frame_set_position(WindowFrame* frame, float x, float y);
void frame_set_style(WindowFrame* frame, int style);
// One animation step (the game object's update).
void frame_update(WindowFrame* frame);
