/*
 * Draws stretchable frames from slices of the interface sheet and animates them. A WindowFrame
 * lives in the work memory of a game object, whose update calls frame_update, and owns up to two
 * FramePiece parts; a part keeps its slices in its own sprite group or in a node under a parent.
 * frame_set_rect stores the rect and places the parts of some kinds, while others are placed from
 * it by frame_update. That update also turns the frame count into a sine wave that drives alphas
 * and margins, and styles other than 0 hold the count still.
 */
#include "ui2d/window_frames.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "platform/math_constants.h"
#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"

namespace {


// Part kinds 1..14: corner w, h; left, top, right, bottom texels; slices.
struct PartKind {
  int cw, ch, l, t, r, b, slices;
};
// For a nine-slice kind the sheet area is a single corner; the other corners, the edges and the
// centre reuse its texels. Row 0 stands for no part.
constexpr PartKind kPartKinds[15] = {
    {0, 0, 0, 0, 0, 0, 0},          {1, 7, 71, 24, 72, 31, 3},      {7, 7, 62, 24, 69, 31, 9},
    {9, 9, 84, 24, 93, 33, 9},      {9, 9, 95, 24, 104, 33, 9},     {8, 8, 74, 24, 82, 32, 9},
    {12, 12, 2, 24, 14, 36, 9},     {12, 12, 17, 24, 29, 36, 9},    {12, 12, 32, 24, 44, 36, 9},
    {14, 14, 25, 39, 39, 53, 9},    {6, 6, 116, 24, 122, 30, 9},    {10, 10, 95, 3, 105, 13, 9},
    {12, 12, 47, 24, 59, 36, 9},    {1, 1, 121, 125, 122, 126, 1},  {11, 11, 41, 39, 52, 50, 9},
};
// Corner points per slice, P0..P3.
constexpr int kNineCorners[9][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 1, 3, 3},
                                    {3, 3, 1, 1}, {2, 3, 2, 3}, {3, 2, 3, 2}, {3, 3, 3, 3}};
constexpr int kThreeCorners[3][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {2, 3, 2, 3}};
constexpr int kFrameParts[9][2] = {{1, 2}, {3, 4}, {5, 0}, {6, 0}, {7, 0}, {9, 0}, {10, 0}, {13, 0}, {14, 0}};
// Frames in one full wave of each kind, so that setting the count back to 0 causes no jump: c / 35
// makes a whole turn in 70 frames. A 0 means the count is not reset by the check that ends
// frame_update.
constexpr int kPeriods[9] = {70, 70, 0, 100, 100, 40, 70, 0, 60};

int part_kind(const FramePiece* p) { return p ? p->kind & 15 : 0; }

SpriteGroup* group_of(const FramePiece* p) {
  if (!p || !p->holder) return nullptr;
  if (p->kind & kFrameNodeBit) return node_sprite_group(static_cast<UiNode*>(p->holder));
  return static_cast<SpriteGroup*>(p->holder);
}

// The holder and kind must be set before this runs. Slices are added in table order, because
// layout_slices finds them by index.
void build_slices(FramePiece* p) {
  const PartKind& k = kPartKinds[part_kind(p)];
  SpriteGroup* g = group_of(p);
  RegisteredTexture* sheet = find_texture(kInterfaceSheetTexture);
  const std::int16_t pts[4][2] = {{static_cast<std::int16_t>(k.l), static_cast<std::int16_t>(k.t)},
                                  {static_cast<std::int16_t>(k.r), static_cast<std::int16_t>(k.t)},
                                  {static_cast<std::int16_t>(k.l), static_cast<std::int16_t>(k.b)},
                                  {static_cast<std::int16_t>(k.r), static_cast<std::int16_t>(k.b)}};
  p->slices = static_cast<std::uint8_t>(k.slices);
  for (int i = 0; i < k.slices; ++i) {
    Sprite* s = (p->kind & kFrameNodeBit) ? node_add_sprite(static_cast<UiNode*>(p->holder)) : add_sprite(g);
    set_sprite_texture(s, sheet);
    // Swapped points mirror the corner: {1, 0, 3, 2} flips it left to right for slice 1. Repeated
    // points stretch one line of texels: {1, 1, 3, 3} draws the top edge from the corner's right
    // side, and {3, 3, 3, 3} fills the centre from a single point.
    const int* corners = k.slices == 9 ? kNineCorners[i] : k.slices == 3 ? kThreeCorners[i] : kNineCorners[0];
    std::int16_t uv[8];
    for (int c = 0; c < 4; ++c) {
      uv[2 * c] = pts[corners[c]][0];
      uv[2 * c + 1] = pts[corners[c]][1];
    }
    set_sprite_uv_words(s, uv);
    set_sprite_rect(s, 0, 0, static_cast<float>(k.cw), static_cast<float>(k.ch));
    const std::uint8_t white[4] = {255, 255, 255, 255};
    set_sprite_colour(s, white);
    set_sprite_visible(s, 1);
  }
}

void layout_slices(FramePiece* p, float want_w, float want_h) {
  const PartKind& k = kPartKinds[part_kind(p)];
  const float cw = static_cast<float>(k.cw), ch = static_cast<float>(k.ch);
  float w = std::min(want_w, FLT_MAX), h = std::min(want_h, FLT_MAX);
  // Written so that a NaN size also becomes the minimum of two corners. With 12 x 12 corners, a
  // request for 20 x 50 becomes 24 x 50 and the top and bottom edges are 0 wide.
  if (!(w >= 2 * cw)) w = 2 * cw;
  if (!(h >= 2 * ch)) h = 2 * ch;
  p->rect[2] = w;
  p->rect[3] = h;
  SpriteGroup* g = group_of(p);
  auto at = [g](int i) { return group_sprite_at(g, i); };
  if (k.slices == 9) {
    set_sprite_rect(at(0), 0, 0, cw, ch);
    set_sprite_rect(at(1), w - cw, 0, cw, ch);
    set_sprite_rect(at(2), 0, h - ch, cw, ch);
    set_sprite_rect(at(3), w - cw, h - ch, cw, ch);
    set_sprite_rect(at(4), cw, 0, w - 2 * cw, ch);
    set_sprite_rect(at(5), cw, h - ch, w - 2 * cw, ch);
    set_sprite_rect(at(6), 0, ch, cw, h - 2 * ch);
    set_sprite_rect(at(7), w - cw, ch, cw, h - 2 * ch);
    set_sprite_rect(at(8), cw, ch, w - 2 * cw, h - 2 * ch);
  } else if (k.slices == 3) {
    set_sprite_rect(at(0), 0, 0, w, ch);
    set_sprite_rect(at(1), 0, h - ch, w, ch);
    set_sprite_rect(at(2), 0, ch, w, h - 2 * ch);
  } else if (k.slices == 1) {
    set_sprite_rect(at(0), 0, 0, w, h);
  }
}

// The part around the frame rect with margins, centred when raised to its minimum.
void place_part(FramePiece* p, const float* r, float mx, float my) {
  if (!part_kind(p)) return;
  const float want[4] = {r[0] - mx, r[1] - my, r[2] + 2 * mx, r[3] + 2 * my};
  frame_part_set_rect(p, want);
  // The call above may have enlarged the part, so it is centred again by the size it really got.
  // Part kind 2 around (100, 50, 8, 40) with margins of 1 asks for 10 x 42, gets 14 x 42 and is
  // put at (97, 49).
  frame_part_set_position(p, r[0] - (p->rect[2] - r[2]) / 2.0f, r[1] - (p->rect[3] - r[3]) / 2.0f);
}

std::uint8_t alpha_of(const WindowFrame* f, float a) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(a * f->opacity), 0, 255));
}

int frame_object_init(void*, std::uintptr_t, GameObject*) { return 1; }
int frame_object_update(void* work) {
  frame_update(static_cast<WindowFrame*>(work));
  return 0;
}
int frame_object_exit(void*) { return 1; }

WindowFrame* make_frame(int kind, UiNode* parent) {
  GameObject* o = create_object(frame_object_init, frame_object_update, frame_object_exit, sizeof(WindowFrame), 0,
                                "window frame");
  if (!o) return nullptr;
  // Built in the object's work memory, so the frame must not be deleted by itself; frame_release
  // ends the frame and the object together.
  auto* f = new (o->work) WindowFrame{};
  f->object = o;
  f->kind = std::clamp(kind, 0, 8);
  add_display_object(o);
  for (int i = 0; i < 2; ++i) {
    const int pk = kFrameParts[f->kind][i];
    if (!pk) continue;
    if (parent) frame_part_create_in(&f->parts[i], 1, pk, parent);
    else frame_part_create(&f->parts[i], 1, pk);
  }
  if (f->kind == 7) {
    const std::uint8_t colour[4] = {0, 49, 82, 255};
    frame_part_set_colour(&f->parts[0], colour);
  }
  frame_set_opacity(f, 255);
  return f;
}

}  // namespace

const int* frame_part_corner(int kind) { return kind >= 1 && kind <= 14 ? &kPartKinds[kind].cw : nullptr; }

void frame_part_create(FramePiece* p, int draw_mode, int kind) {
  // Only an empty piece is filled; one already in use must be released first or changed with
  // frame_part_set_kind. Draw modes other than 1 and 3 become 1.
  if (!p || p->kind || kind < 1 || kind > 14) return;
  p->draw_mode = draw_mode == 1 || draw_mode == 3 ? draw_mode : 1;
  SpriteGroup* g = create_sprite_group();
  set_group_draw_mode(g, static_cast<std::uint32_t>(p->draw_mode));
  set_group_visible(g, 1);
  p->holder = g;
  p->kind = kind;
  build_slices(p);
  const PartKind& k = kPartKinds[kind];
  layout_slices(p, 2.0f * k.cw, 2.0f * k.ch);
}

void frame_part_create_in(FramePiece* p, int draw_mode, int kind, UiNode* parent) {
  if (!p || !parent || p->kind || kind < 1 || kind > 14) return;
  p->draw_mode = draw_mode == 1 || draw_mode == 3 ? draw_mode : 1;
  UiNode* holder = node_create_sprites(parent);
  node_set_draw_mode(holder, static_cast<std::uint32_t>(p->draw_mode));
  set_node_visible(holder, 1);
  p->holder = holder;
  p->parent = parent;
  p->kind = kind | kFrameNodeBit;
  build_slices(p);
  const PartKind& k = kPartKinds[kind];
  layout_slices(p, 2.0f * k.cw, 2.0f * k.ch);
}

void frame_part_set_kind(FramePiece* p, int kind) {
  if (!p || !part_kind(p) || kind < 1 || kind > 14) return;
  SpriteGroup* g = group_of(p);
  // The old slices must all be gone before new ones are added, since the layout counts from index
  // 0. The holder is kept, and with it the part's position and parent.
  while (group_sprite_count(g) > 0) {
    Sprite* s = group_sprite_at(g, 0);
    if (p->kind & kFrameNodeBit) node_remove_sprite(static_cast<UiNode*>(p->holder), s);
    else remove_sprite(g, s);
  }
  p->kind = (p->kind & kFrameNodeBit) | kind;
  build_slices(p);
  layout_slices(p, p->rect[2], p->rect[3]);
}

void frame_part_release(FramePiece* p) {
  if (!p || !part_kind(p)) return;
  if (p->kind & kFrameNodeBit) destroy_node(static_cast<UiNode*>(p->holder));
  else free_sprite_group(static_cast<SpriteGroup*>(p->holder));
  *p = FramePiece{};
}

void frame_part_set_visible(FramePiece* p, int flag) {
  if (p && (p->kind & kFrameNodeBit)) set_node_visible(static_cast<UiNode*>(p->holder), static_cast<std::uint8_t>(flag));
  else set_group_visible(group_of(p), static_cast<std::uint8_t>(flag));
}

void frame_part_set_colour(FramePiece* p, const std::uint8_t rgba[4]) { set_group_colour(group_of(p), rgba); }
void frame_part_set_alpha(FramePiece* p, std::uint8_t a) { set_group_alpha(group_of(p), a); }

// Takes effect for a part with its own sprite group; a part held by a node is left alone.
void frame_part_set_depth(FramePiece* p, float depth) {
  if (p && !(p->kind & kFrameNodeBit)) set_group_depth(group_of(p), depth);
}

void frame_part_set_layer(FramePiece* p, int layer) {
  if (p && !(p->kind & kFrameNodeBit)) set_group_layer(group_of(p), layer);
}

void frame_part_set_position(FramePiece* p, float x, float y) {
  if (!p || !part_kind(p)) return;
  p->rect[0] = x;
  p->rect[1] = y;
  if (p->kind & kFrameNodeBit) {
    auto* node = static_cast<UiNode*>(p->holder);
    const float r[4] = {x, y, node->w, node->h};
    set_node_rect(node, r, nullptr);
  } else {
    float pos[4];
    get_group_position(group_of(p), pos);
    pos[0] = x;
    pos[1] = y;
    set_group_position(group_of(p), pos);
  }
}

const float* frame_part_get_rect(const FramePiece* p, float out[4]) {
  if (!p || !part_kind(p) || !out) return nullptr;
  std::copy(p->rect, p->rect + 4, out);
  return out;
}

void frame_part_set_rect(FramePiece* p, const float r[4]) {
  if (!p || !part_kind(p) || !r) return;
  frame_part_set_position(p, r[0], r[1]);
  layout_slices(p, r[2], r[3]);
}

SpriteGroup* frame_part_group(const FramePiece* p) { return group_of(p); }

WindowFrame* frame_create(int kind) {
  WindowFrame* f = make_frame(kind, nullptr);
  if (!f) return nullptr;
  frame_part_set_depth(&f->parts[0], 0.0f);
  frame_part_set_depth(&f->parts[1], -1.0f);
  return f;
}

// Without a parent this fails instead of making a free-standing frame.
WindowFrame* frame_create_in(int kind, UiNode* parent) { return parent ? make_frame(kind, parent) : nullptr; }

void frame_release(WindowFrame* f) {
  if (!f) return;
  frame_part_release(&f->parts[0]);
  frame_part_release(&f->parts[1]);
  // Read out before the destructor runs, because the pointer is stored in the frame itself.
  GameObject* o = f->object;
  f->~WindowFrame();
  remove_object(o);
}

void frame_set_visible(WindowFrame* f, int flag) {
  if (!f) return;
  frame_part_set_visible(&f->parts[0], flag);
  frame_part_set_visible(&f->parts[1], flag);
  f->visible = static_cast<std::int8_t>(flag);
}

void frame_set_opacity(WindowFrame* f, int value) {
  if (!f) return;
  f->opacity = static_cast<float>(std::clamp(value, 0, 255)) / 255.0f;
  // Covers alphas that frame_update does not renew in a steady pulse. The pulsing parts take up
  // the new opacity when their alpha is next written there.
  switch (f->kind) {
    case 0: frame_part_set_alpha(&f->parts[1], alpha_of(f, 255.0f)); break;
    case 1: case 2: case 5: frame_part_set_alpha(&f->parts[0], alpha_of(f, 255.0f)); break;
    case 7: frame_part_set_alpha(&f->parts[0], alpha_of(f, 76.0f)); break;
    default: break;
  }
}

void frame_set_depth(WindowFrame* f, float depth) {
  if (!f) return;
  frame_part_set_depth(&f->parts[0], depth);
  frame_part_set_depth(&f->parts[1], depth - 1.0f);
}

void frame_set_layer(WindowFrame* f, int layer) {
  if (!f) return;
  frame_part_set_layer(&f->parts[0], layer);
  frame_part_set_layer(&f->parts[1], layer);
}

void frame_set_rect(WindowFrame* f, const float rect[4]) {
  if (!f || !rect) return;
  const float r[4] = {rect[0], rect[1], std::clamp(rect[2], 0.0f, FLT_MAX), std::clamp(rect[3], 0.0f, FLT_MAX)};
  // An unchanged rect returns early, so repeating the same rect does not restart the entry
  // animation of kind 5.
  if (std::equal(r, r + 4, f->rect)) return;
  std::copy(r, r + 4, f->rect);
  switch (f->kind) {
    case 0:
      place_part(&f->parts[0], r, 0, 0);
      place_part(&f->parts[1], r, 1, 1);
      break;
    case 1:
      place_part(&f->parts[0], r, 9, 4);
      place_part(&f->parts[1], r, 9, 4);
      break;
    case 2: place_part(&f->parts[0], r, 1, 1); break;
    case 6: place_part(&f->parts[0], r, 4, 4); break;
    case 7: place_part(&f->parts[0], r, 0, 0); break;
    case 5:
      // Starts the entry animation over, also when frame_set_position moved the frame. The placing
      // is left to frame_update, as for kinds 3, 4 and 8.
      if (f->style == 0) f->phase = f->count = 0;
      break;
    default: break;
  }
}

void frame_get_rect(const WindowFrame* f, float out[4]) {
  if (f && out) std::copy(f->rect, f->rect + 4, out);
}

void frame_set_position(WindowFrame* f, float x, float y) {
  if (!f) return;
  const float r[4] = {x, y, f->rect[2], f->rect[3]};
  frame_set_rect(f, r);
}

void frame_set_style(WindowFrame* f, int style) {
  if (!f) return;
  style = std::clamp(style, 0, 2);
  if (style == f->style) return;
  f->style = style;
  const bool still_period = f->kind == 2 || f->kind == 7;
  switch (style) {
    case 0:
      if (f->kind == 0 && f->visible) frame_part_set_visible(&f->parts[1], 1);
      // Style 2 swaps in part kind 8; this brings back the part kind the frame was made with.
      if (f->kind == 3 || f->kind == 4) frame_part_set_kind(&f->parts[0], f->kind == 3 ? 6 : 7);
      break;
    default:
      if (style == 2 && f->kind == 0) frame_part_set_visible(&f->parts[1], 0);
      if (style == 2 && (f->kind == 3 || f->kind == 4)) frame_part_set_kind(&f->parts[0], 8);
      if (f->kind == 5) {
        // Skips the entry phase, which could not finish in these styles because the count stands
        // still.
        f->phase = 1;
        if (style == 2) f->count = 0;
      } else if (f->kind == 8) {
        // In style 1 this holds the wave at sin(-0.1 pi), about -0.31, which gives an alpha near
        // 210 at full opacity and margins near 3.
        f->count = 12;
      } else {
        f->count = static_cast<std::int8_t>(still_period ? -1 : 0);
      }
      break;
  }
}

void frame_update(WindowFrame* f) {
  if (!f) return;
  // In the other styles the wave is computed from the same count on each call, so the frame holds
  // still.
  if (f->style == 0) ++f->count;
  const float c = static_cast<float>(f->count);
  auto sine = [](float x) { return std::sin(x * kPi); };
  FramePiece* p0 = &f->parts[0];
  switch (f->kind) {
    case 0:
      // The -0.5 puts the wave at -1 for count 0 and at 1 for count 35. At full opacity the alpha
      // therefore runs from 174 down to 106 and back.
      f->wave = sine(c / 35.0f - 0.5f);
      frame_part_set_alpha(p0, alpha_of(f, f->style == 2 ? 70.0f : 140.0f - 34.0f * f->wave));
      break;
    case 1:
      f->wave = sine(c / 35.0f - 0.5f);
      frame_part_set_alpha(&f->parts[1], alpha_of(f, 140.0f - 34.0f * f->wave));
      break;
    case 3:
    case 4:
      if (f->style == 2) {
        place_part(p0, f->rect, 8, 5);
        frame_part_set_alpha(p0, alpha_of(f, 255.0f));
      } else {
        f->wave = sine(c * 0.02f - 0.5f);
        frame_part_set_alpha(p0, alpha_of(f, 116.0f - 38.0f * f->wave));
        // As the wave goes from -1 to 1, the margins widen from (8, 5) to (12, 7) while the alpha
        // falls from 154 to 78. The narrow end equals the fixed margins of style 2.
        place_part(p0, f->rect, 2 * f->wave + 10, f->wave + 6);
      }
      break;
    case 5:
      if (f->phase == 0) {
        f->wave = sine(c / 6.0f - 0.5f);
        // The part grows outwards to the frame rect: the margin goes from -40 at count 0 to 0 at
        // count 6, while the alpha rises from 0 to 254. In a small frame the part's minimum size
        // limits the inset.
        const float m = 20.0f * f->wave - 20.0f;
        place_part(p0, f->rect, m, m);
        frame_part_set_alpha(p0, alpha_of(f, std::trunc((f->wave + 1.0f) * 127.0f)));
        if (f->count > 5) {
          f->phase = 1;
          f->count = 0;
        }
      } else if (f->phase == 1) {
        f->wave = sine(c * 0.05f - 0.5f);
        // Begins at 0, where the entry phase ended, so the change of phase shows no jump; the
        // margin then swells to 5 and returns within 40 frames.
        const float m = (f->wave + 1.0f) * 2.5f;
        place_part(p0, f->rect, m, m);
        if (f->count >= 40) f->count = 0;
      }
      break;
    case 6:
      f->wave = sine(c / 35.0f - 0.5f);
      frame_part_set_alpha(p0, alpha_of(f, 140.0f - 38.0f * f->wave));
      break;
    case 8:
      if (f->style != 2) {
        f->wave = sine(c / 30.0f - 0.5f);
        frame_part_set_alpha(p0, alpha_of(f, 191.0f - 63.0f * f->wave));
        // The margin runs from 2 to 5 while the alpha falls from 254 to 128; style 2 leaves both
        // as they were.
        const float m = 1.5f * f->wave + 3.5f;
        place_part(p0, f->rect, m, m);
      }
      break;
    default: break;
  }
  if (kPeriods[f->kind] && f->count >= kPeriods[f->kind]) f->count = 0;
}
