// Window body: the panel behind a menu window or a scroll help. A window
// node drawn in one of three styles with a shaded inner sprite, a
// full-screen dimmer behind it, a fit around the owner's content with an
// alignment, and ten-frame zoom or fade animations to open and close.
// Coordinates are the 2D layer's: centre (0, 0), -256..256 by -224..224.
#pragma once

#include <cstdint>

struct UiNode;
struct Sprite;
struct SpriteGroup;

struct WindowBody {
  std::uint8_t state = 0;  // 0 closed, 1 opening, 2 open, 3 closing
  std::int8_t count = 0;   // animation frame 0..10
  std::uint8_t style = 0;  // 0..2
  std::uint8_t shape = 0;  // 0..11: where the opening zoom starts
  std::uint8_t alignment = 0;  // 0..10
  std::uint8_t instant = 0;
  std::uint8_t alpha = 0;  // last alpha given to the panel
  float wanted[4] = {};
  float full[4] = {};
  float collapsed[4] = {};
  float shown[4] = {};
  float inner[4] = {};
  float content_w = 0.0f, content_h = 0.0f;
  UiNode* root = nullptr;
  UiNode* window = nullptr;
  UiNode* holder = nullptr;
  Sprite* inner_sprite = nullptr;
  SpriteGroup* dimmer_group = nullptr;
  Sprite* dimmer = nullptr;
};

void window_body_init(WindowBody* body);
void window_body_release(WindowBody* body);
void window_body_set_depth(WindowBody* body, float depth);
float window_body_depth(const WindowBody* body);
void window_body_set_layer(WindowBody* body, float layer);
int window_body_set_instant(WindowBody* body, int flag);
int window_body_set_style(WindowBody* body, int style);
int window_body_set_shape(WindowBody* body, int shape);
int window_body_set_alignment(WindowBody* body, int alignment);
void window_body_set_rect(WindowBody* body, const float rect[4]);
void window_body_set_collapsed_rect(WindowBody* body, const float rect[4]);
void window_body_set_content_size(WindowBody* body, float width, float height);
void window_body_apply(WindowBody* body);
int window_body_open_zoom(WindowBody* body);
int window_body_close_zoom(WindowBody* body);
int window_body_open_fade(WindowBody* body);
int window_body_close_fade(WindowBody* body);
int window_body_style(const WindowBody* body);
std::uint8_t window_body_alpha(const WindowBody* body);
void window_body_inner_rect(const WindowBody* body, int relative, float out[4]);
void window_body_scroll_track(const WindowBody* body, int relative, float out[4]);
void window_body_inner_size(const WindowBody* body, float out[2]);
float window_body_content_height(const WindowBody* body);
bool window_body_overflows(const WindowBody* body);
