/*
 * Lays out a panel and then runs its open and close animations. The setters record style, shape,
 * alignment, wanted rect and content size; window_body_apply turns them into the rects the
 * animations use: full for the open panel, inner for the content area and collapsed for the small
 * end of the zoom. An open or close call then advances one frame, moving shown between two rects
 * and fading the panel and dimmer, and returns 1 when it has finished. The style must be set
 * before the rects, because it decides their minimum size.
 */
#include "ui2d/window_body.h"

#include <algorithm>
#include <cfloat>

#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"

namespace {

struct BodyStyle {
  float cx, cy;       // corner inset
  float ix, iy;       // inner sprite position
  float shrink;       // inner sprite size = panel size - shrink (negative: none)
  std::uint8_t rgba[4];
  bool holder_shown;
};

constexpr BodyStyle kStyles[3] = {
    {17, 20, 9, 9, 18, {115, 126, 131, 255}, true},
    {20, 20, 7, 7, 14, {51, 71, 75, 255}, true},
    {8, 8, 0, 0, -1, {0, 0, 0, 0}, false},
};

constexpr std::uint8_t kDimmerAlpha = 102;

const BodyStyle& style_of(const WindowBody* b) { return kStyles[std::min<int>(b->style, 2)]; }

void copy4(float* to, const float* from) { std::copy(from, from + 4, to); }

// A panel smaller than its two corner insets would have a negative inner size, so style 0 is held
// to at least 34 x 40. The position is left alone.
void raise_to_minimum(const WindowBody* b, float* rect) {
  const BodyStyle& s = style_of(b);
  rect[2] = std::max(rect[2], 2.0f * s.cx);
  rect[3] = std::max(rect[3], 2.0f * s.cy);
}

void dress_inner_sprite(WindowBody* b) {
  const BodyStyle& s = style_of(b);
  set_window_style(b->window, b->style);
  set_sprite_colour(b->inner_sprite, s.rgba);
  set_node_visible(b->holder, s.holder_shown ? 1 : 0);
}

void inset_inner(WindowBody* b) {
  const BodyStyle& s = style_of(b);
  b->inner[0] = b->full[0] + s.cx;
  b->inner[1] = b->full[1] + s.cy;
  b->inner[2] = b->full[2] - 2.0f * s.cx;
  b->inner[3] = b->full[3] - 2.0f * s.cy;
}

// Shrinks the inner rect to the content and moves it within the space it had. Modes 1 to 7 take
// the content's width as well as its height; 8 to 10 keep the full width and fit the height alone.
// With 320 x 328 of space, content of 200 x 100 and mode 1, the rect moves by (60, 114) and
// becomes 200 x 100.
void align_content(WindowBody* b) {
  const float iw = b->inner[2], ih = b->inner[3];
  const float cw = std::clamp(b->content_w, 0.0f, std::max(iw, 0.0f));
  const float ch = std::min(ih, b->content_h);
  float* r = b->inner;
  const float mid_x = (iw - cw) / 2, right = iw - cw, mid_y = (ih - ch) / 2, bottom = ih - ch;
  switch (b->alignment) {
    case 0: return;
    case 1: r[0] += mid_x; r[1] += mid_y; break;
    case 2: r[0] += mid_x; break;
    case 3: r[0] += mid_x; r[1] += bottom; break;
    case 4: r[1] += mid_y; break;
    case 5: r[0] += right; r[1] += mid_y; break;
    case 6: break;
    case 7: r[1] += bottom; break;
    case 8: r[1] += mid_y; break;
    case 9: break;
    default: r[1] += bottom; break;  // 10
  }
  if (b->alignment <= 7) r[2] = cw;
  r[3] = ch;
}

// The reverse of inset_inner: the panel closes around the aligned content, so full can end up
// smaller than the wanted rect.
void wrap_content(WindowBody* b) {
  const BodyStyle& s = style_of(b);
  b->full[0] = b->inner[0] - s.cx;
  b->full[1] = b->inner[1] - s.cy;
  b->full[2] = b->inner[2] + 2.0f * s.cx;
  b->full[3] = b->inner[3] + 2.0f * s.cy;
}

void collapse(WindowBody* b) {
  const BodyStyle& s = style_of(b);
  const float x = b->full[0], y = b->full[1], w = b->full[2], h = b->full[3];
  const float bw = 2.0f * s.cx, bh = 2.0f * s.cy;
  float* c = b->collapsed;
  // Shapes 1 to 5 give a box of minimum size at the centre or a corner, 6 to 8 a strip of full
  // width, and 9 to 11 a strip of full height. Shape 0 keeps the rect the owner set.
  switch (b->shape) {
    case 0: break;
    case 1: c[0] = x + w / 2 - s.cx; c[1] = y + h / 2 - s.cy; c[2] = bw; c[3] = bh; break;
    case 2: c[0] = x; c[1] = y; c[2] = bw; c[3] = bh; break;
    case 3: c[0] = x; c[1] = y + (h - bh); c[2] = bw; c[3] = bh; break;
    case 4: c[0] = x + (w - bw); c[1] = y; c[2] = bw; c[3] = bh; break;
    case 5: c[0] = x + (w - bw); c[1] = y + (h - bh); c[2] = bw; c[3] = bh; break;
    case 6: c[0] = x; c[1] = y; c[2] = w; c[3] = bh; break;
    case 7: c[0] = x; c[1] = y + (h / 2 - s.cy); c[2] = w; c[3] = bh; break;
    case 8: c[0] = x; c[1] = y + (h - bh); c[2] = w; c[3] = bh; break;
    case 9: c[0] = x; c[1] = y; c[2] = bw; c[3] = h; break;
    case 10: c[0] = x + (w / 2 - s.cx); c[1] = y; c[2] = bw; c[3] = h; break;
    default: c[0] = x + (w - bw); c[1] = y; c[2] = bw; c[3] = h; break;  // 11
  }
  raise_to_minimum(b, c);
}

void place_nodes(WindowBody* b) {
  const float* r = b->shown;
  // The root carries the position and keeps its own size; the window sits at (0, 0) inside it and
  // carries the panel size.
  const float root_rect[4] = {r[0], r[1], b->root->w, b->root->h};
  set_node_rect(b->root, root_rect, nullptr);
  const float window_rect[4] = {0, 0, r[2], r[3]};
  set_node_rect(b->window, window_rect, window_min_size(b->style));
  const BodyStyle& s = style_of(b);
  if (s.shrink >= 0) set_sprite_rect(b->inner_sprite, s.ix, s.iy, r[2] - s.shrink, r[3] - s.shrink);
}

void show_for_state(WindowBody* b, int state) { set_node_visible(b->window, state != 0 ? 1 : 0); }

struct Animation {
  const float* from;
  const float* to;
  int panel_from, panel_to;
  int dim_from, dim_to;
  std::uint8_t first_state, last_state;
};

int step(WindowBody* b, const Animation& a) {
  // Instant mode goes straight to the last frame, so one call finishes the animation and its first
  // state is skipped.
  if (b->instant) {
    b->count = 10;
  } else {
    // count is shared by the four animations and returns to 0 at the end. One started before
    // another has returned 1 continues from that frame without entering its first state.
    if (b->count == 0) {
      b->state = a.first_state;
      show_for_state(b, a.first_state);
    }
    ++b->count;
  }
  // Without instant mode an animation takes ten calls, the first at t = 0.1 and the tenth at t =
  // 1. On the fifth, a dimmer going from 0 to 102 stands at 51.
  const float t = static_cast<float>(b->count) * 0.1f;
  for (int i = 0; i < 4; ++i) b->shown[i] = a.from[i] + (a.to[i] - a.from[i]) * t;
  place_nodes(b);
  b->alpha = static_cast<std::uint8_t>(static_cast<int>(a.panel_from + (a.panel_to - a.panel_from) * t));
  set_window_alpha(b->window, b->alpha);
  set_sprite_vertex_alpha(b->inner_sprite, 0, b->alpha);
  set_sprite_vertex_alpha(b->inner_sprite, 1, b->alpha);
  // Vertices 2 and 3 stay clear, so the shading fades out across the sprite.
  set_sprite_vertex_alpha(b->inner_sprite, 2, 0);
  set_sprite_vertex_alpha(b->inner_sprite, 3, 0);
  set_sprite_alpha(b->dimmer, static_cast<std::uint8_t>(static_cast<int>(a.dim_from + (a.dim_to - a.dim_from) * t)));
  if (b->count < 10) return 0;
  b->state = a.last_state;
  show_for_state(b, a.last_state);
  b->count = 0;
  return 1;
}

}  // namespace

// Overwrites the whole record, so the nodes of an earlier init must be released first.
void window_body_init(WindowBody* b) {
  if (!b) return;
  *b = WindowBody{};
  b->state = 3;
  b->style = 0;
  b->shape = 1;
  b->alignment = 1;
  const float start[4] = {-177, -184, 354, 368};
  copy4(b->wanted, start);
  copy4(b->full, start);
  collapse(b);
  inset_inner(b);
  b->content_w = b->inner[2];
  b->content_h = b->inner[3];
  RegisteredTexture* sheet = select_texture(kInterfaceSheetTexture);

  b->dimmer_group = create_sprite_group();
  set_group_draw_mode(b->dimmer_group, 1);
  set_group_visible(b->dimmer_group, 1);
  b->dimmer = add_sprite(b->dimmer_group);
  set_sprite_texture(b->dimmer, sheet);
  set_sprite_uv_rect(b->dimmer, 125, 125, 1, 1);
  set_sprite_rect(b->dimmer, -256, -224, 512, 448);
  const std::uint8_t clear_black[4] = {0, 0, 0, 0};
  set_sprite_colour(b->dimmer, clear_black);
  set_sprite_visible(b->dimmer, 1);

  b->root = create_root_node();
  set_node_visible(b->root, 1);
  b->window = create_window_node(b->root);
  set_window_style(b->window, 0);
  set_node_visible(b->window, 0);
  b->holder = node_create_sprites(b->window);
  node_set_draw_mode(b->holder, 3);
  b->inner_sprite = node_add_sprite(b->holder);
  set_sprite_texture(b->inner_sprite, sheet);
  set_sprite_uv_rect(b->inner_sprite, 121, 125, 1, 1);
  set_sprite_visible(b->inner_sprite, 1);
  dress_inner_sprite(b);
  copy4(b->shown, b->collapsed);
  place_nodes(b);
}

// The final reset clears root, after which the open and close calls return 1 at once and a caller
// waiting for an animation to end is not held up.
void window_body_release(WindowBody* b) {
  if (!b) return;
  if (b->root) free_root_node(b->root);
  if (b->dimmer_group) free_sprite_group(b->dimmer_group);
  *b = WindowBody{};
}

void window_body_set_depth(WindowBody* b, float depth) {
  if (!b || !b->root) return;
  set_group_depth(b->dimmer_group, depth);
  set_node_depth(b->root, depth);
  set_node_depth(b->window, depth);
}

float window_body_depth(const WindowBody* b) { return b && b->window ? node_depth(b->window) : 0.0f; }

void window_body_set_layer(WindowBody* b, float layer) {
  if (!b || !b->root) return;
  const int l = static_cast<int>(layer);
  set_group_layer(b->dimmer_group, l);
  set_node_layer(b->window, l);
}

int window_body_set_instant(WindowBody* b, int flag) {
  if (!b) return flag;
  b->instant = static_cast<std::uint8_t>(flag);
  return b->instant;
}

int window_body_set_style(WindowBody* b, int style) {
  style = std::clamp(style, 0, 2);
  if (!b) return style;
  b->style = static_cast<std::uint8_t>(style);
  return b->style;
}

int window_body_set_shape(WindowBody* b, int shape) {
  shape = std::clamp(shape, 0, 11);
  if (!b) return shape;
  b->shape = static_cast<std::uint8_t>(shape);
  return b->shape;
}

int window_body_set_alignment(WindowBody* b, int alignment) {
  alignment = std::clamp(alignment, 0, 10);
  if (!b) return alignment;
  b->alignment = static_cast<std::uint8_t>(alignment);
  return b->alignment;
}

void window_body_set_rect(WindowBody* b, const float rect[4]) {
  if (!b || !rect) return;
  copy4(b->wanted, rect);
  raise_to_minimum(b, b->wanted);
}

void window_body_set_collapsed_rect(WindowBody* b, const float rect[4]) {
  if (!b || !rect) return;
  copy4(b->collapsed, rect);
  raise_to_minimum(b, b->collapsed);
  // Shape 0 stops window_body_apply from computing a collapsed rect over this one.
  b->shape = 0;
}

void window_body_set_content_size(WindowBody* b, float width, float height) {
  if (!b) return;
  // Written so that a NaN becomes 0.
  b->content_w = width > 0.0f ? std::min(width, FLT_MAX) : 0.0f;
  b->content_h = height > 0.0f ? std::min(height, FLT_MAX) : 0.0f;
}

// The order matters, as each step reads the rect written before it: full, inner, aligned inner,
// full again, collapsed. The panel is left at the collapsed rect, so a call while it is open makes
// it snap small.
void window_body_apply(WindowBody* b) {
  if (!b || !b->root) return;
  dress_inner_sprite(b);
  copy4(b->full, b->wanted);
  inset_inner(b);
  align_content(b);
  wrap_content(b);
  collapse(b);
  copy4(b->shown, b->collapsed);
  place_nodes(b);
}

int window_body_open_zoom(WindowBody* b) {
  if (!b || !b->root) return 1;
  return step(b, {b->collapsed, b->full, 255, 255, 0, kDimmerAlpha, 1, 2});
}

int window_body_close_zoom(WindowBody* b) {
  if (!b || !b->root) return 1;
  const float from[4] = {b->full[0], b->full[1], b->full[2], b->full[3]};
  return step(b, {from, b->collapsed, 255, 255, kDimmerAlpha, 0, 3, 0});
}

int window_body_open_fade(WindowBody* b) {
  if (!b || !b->root) return 1;
  float from[4] = {b->full[0], b->full[1], b->full[2], b->full[3]};
  // The style 0 panel starts 5 units wider on each side and narrows to the full rect as it fades
  // in.
  if (b->style == 0) {
    from[0] -= 5.0f;
    from[2] += 10.0f;
  }
  return step(b, {from, b->full, 0, 255, 0, kDimmerAlpha, 1, 2});
}

int window_body_close_fade(WindowBody* b) {
  if (!b || !b->root) return 1;
  return step(b, {b->full, b->full, 255, 0, kDimmerAlpha, 0, 3, 0});
}

int window_body_style(const WindowBody* b) { return b ? b->style : -1; }

std::uint8_t window_body_alpha(const WindowBody* b) { return b ? b->alpha : 0; }

void window_body_inner_rect(const WindowBody* b, int relative, float out[4]) {
  if (!b || !out) return;
  if (relative) {
    const BodyStyle& s = style_of(b);
    out[0] = s.cx;
    out[1] = s.cy;
    out[2] = b->inner[2];
    out[3] = b->inner[3];
  } else {
    copy4(out, b->inner);
  }
}

void window_body_scroll_track(const WindowBody* b, int relative, float out[4]) {
  if (!b || !out) return;
  // Measured from the shown rect, so the track follows the panel during an animation. A panel of
  // 354 x 368 gives (337, 9, 8, 350), which leaves 9 units free at the right, top and bottom.
  out[0] = b->shown[2] - 17.0f;
  out[1] = 9.0f;
  out[2] = 8.0f;
  out[3] = b->shown[3] - 18.0f;
  if (!relative) {
    out[0] += b->shown[0];
    out[1] += b->shown[1];
  }
}

void window_body_inner_size(const WindowBody* b, float out[2]) {
  if (!b || !out) return;
  const BodyStyle& s = style_of(b);
  // Taken from the wanted rect rather than inner, which window_body_apply may have shrunk to the
  // content; this is the space available before any fitting.
  out[0] = b->wanted[2] - 2.0f * s.cx;
  out[1] = b->wanted[3] - 2.0f * s.cy;
}

float window_body_content_height(const WindowBody* b) { return b ? b->content_h : 0.0f; }

// Meaningful after window_body_apply, which limits the inner height to the space there is: 400
// units of content in 328 of space gives true.
bool window_body_overflows(const WindowBody* b) { return b && b->inner[3] < b->content_h; }
