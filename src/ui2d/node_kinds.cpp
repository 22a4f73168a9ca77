// The node kinds with their own drawing: the window (nine pieces of the UI
// skin), the two-part frame (a track with a thumb) and the text node.

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "graphics/data/image_buffer.h"
#include "graphics/data/prim_draw.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3d8.h"
#include "ui2d/device_draw.h"
#include "ui2d/fonts.h"
#include "ui2d/glyph_cache.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"

// The window node as it is allocated here: the WindowNode that window_node_update works on, plus
// one RGBA colour that window_draw gives to all corners of the nine pieces. It starts as opaque
// white.
struct UiWindow {
  WindowNode window;
  std::uint8_t colour[4] = {255, 255, 255, 255};
};

namespace {

// While this bit is clear, bar_update neither places anything nor visits its children, and its
// dirty bits wait for a later pass.
bool placing() { return (switch_word_2d() & kSwitchPlacement) != 0; }

// The UI skin texture and its size in texels; false without one.
bool bind_skin(float* tw, float* th) {
  // The skin is whichever texture is current at the time of the call. Image sizes are held as
  // powers of two, so an exponent of 8 gives 256 texels. On failure tw and th keep the caller's
  // values.
  RegisteredTexture* t = current_texture();
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!t || !t->image || !d) return false;
  t->handle = image_texture_number(t->image);
  const auto n = static_cast<std::uint32_t>(t->handle);
  bind_texture(n, n);
  *tw = static_cast<float>(1u << image_width_exp(t->image));
  *th = static_cast<float>(1u << image_height_exp(t->image));
  return true;
}

// A picture of the skin: (left, top)-(right, bottom) in texels.
struct Picture {
  float l, t, r, b;
  // Bit 0 of i picks the right side and bit 1 the bottom, so 0 to 3 run left top, right top, left
  // bottom, right bottom. For {1, 1, 21, 21} corner 2 is (1, 21).
  void corner(int i, float out[2]) const {
    out[0] = (i & 1) ? r : l;
    out[1] = (i & 2) ? b : t;
  }
};

// One corner picture for each window style. The other three corners, the edges and the centre are
// all drawn from this same picture through kWindowPieceCorners.
constexpr Picture kWindowCorner[3] = {{1, 1, 21, 21}, {24, 1, 44, 21}, {106, 24, 114, 32}};
constexpr Picture kTrackPiece{1, 73, 9, 77};
constexpr Picture kThumbPiece{11, 73, 19, 77};
constexpr Picture kTrackShading{21, 73, 29, 77};

// Window pieces: grid vertices and picture corners.
constexpr int kWindowPieceVertices[9][4] = {{0, 1, 4, 5},   {2, 3, 6, 7},  {8, 9, 12, 13}, {10, 11, 14, 15}, {1, 2, 5, 6},
                                            {9, 10, 13, 14}, {4, 5, 8, 9}, {6, 7, 10, 11}, {5, 6, 9, 10}};
// Entry k belongs to vertex k of the same piece in the table above, so the two tables must change
// together. Pieces 0 to 3 mirror the corner picture: {1, 0, 3, 2} swaps left and right. Pieces 4
// to 7 use one side of it twice, which stretches a line of texels along the edge. Piece 8 uses
// corner 3 four times and so fills the centre from a single point.
constexpr int kWindowPieceCorners[9][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 1, 3, 3},
                                           {3, 3, 1, 1}, {2, 3, 2, 3}, {3, 2, 3, 2}, {3, 3, 3, 3}};

// Least width and height for each style, equal to the size of its corner picture: 21 - 1 = 20 for
// style 0, 114 - 106 = 8 for style 2.
constexpr float kWindowMin[3][2] = {{20, 20}, {20, 20}, {8, 8}};

void draw_strip(plat::Direct3DDevice8* d, const float (*points)[4], const int vertices[4], const Picture& picture,
                const int corners[4], const std::uint8_t colours[4][4], float tw, float th) {
  ConsoleVertex c[4];
  float in[4][4];
  // The indices pick points from anywhere in the grid, while project_points is given one block of
  // four, so they are gathered first.
  for (int k = 0; k < 4; ++k) std::memcpy(in[k], points[vertices[k]], sizeof in[k]);
  project_points(c, &in[0][0], nullptr, 4);
  Vertex2D v[4];
  for (int k = 0; k < 4; ++k) {
    float pos[4], uv[2];
    console_vertex_position(c[k], pos);
    picture.corner(corners[k], uv);
    // Texels become fractions of the skin: texel 21 on a side of 256 is about 0.082. The four
    // vertices form a strip of two triangles, so the index tables must list them in zigzag order,
    // two on one side and then two on the opposite side.
    v[k] = {pos[0], pos[1], pos[2], pos[3], d3d_colour(colours[k]), uv[0] / tw, uv[1] / th};
  }
  d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex2D));
}

}  // namespace

// ------------------------------------------------------------------ window

const float* window_min_size(int style) { return kWindowMin[std::clamp(style, 0, 2)]; }

UiNode* create_window_node(UiNode* parent) {
  auto* w = new UiWindow{};
  UiNode* node = &w->window.node;
  init_node(node, kNodeWindow);
  w->window.style = 1;
  // Nine pieces of four vertices each.
  node->base_value = static_cast<std::int32_t>(packet_size(1, 9 * 4, 1));
  node->place = window_update;
  node->draw = window_draw;
  node->destroy = destroy_window_node;
  const float rect[4] = {0, 0, 40, 40};
  // The node starts with style 1 but takes the minimum of style 0; both are 20 by 20.
  set_node_rect(node, rect, window_min_size(0));
  return adopt_node(parent, node);
}

void set_window_style(UiNode* node, int style) {
  auto* w = node_as<UiWindow>(node, kNodeWindow);
  if (!w || style < 0 || style > 2 || w->window.style == style) return;
  w->window.style = static_cast<std::uint8_t>(style);
  const float rect[4] = {node->x, node->y, node->w, node->h};
  // The rectangle is unchanged, but it has to go through set_node_rect again to meet the new
  // style's minimum: going from style 2 to style 0 raises that from 8 to 20.
  set_node_rect(node, rect, window_min_size(style));
  node->dirty |= 1;
}

void set_window_alpha(UiNode* node, std::uint8_t alpha) {
  if (auto* w = node_as<UiWindow>(node, kNodeWindow)) w->colour[3] = alpha;
}

// No dirty bit is needed for a colour or alpha change, because window_draw reads the colour afresh
// on every call.
void set_window_colour(UiNode* node, const std::uint8_t rgba[4]) {
  auto* w = node_as<UiWindow>(node, kNodeWindow);
  if (w && rgba) std::memcpy(w->colour, rgba, 4);
}

void destroy_window_node(UiNode* node) { destroy_plain_node<UiWindow, kNodeWindow>(node); }

std::int32_t window_update(UiNode* node, const float placement[4]) {
  auto* w = node_as<UiWindow>(node, kNodeWindow);
  return w ? window_node_update(&w->window, placement) : 0;
}

// Gives the texture corners that window_draw uses for a piece, as four pairs in texels and in
// strip order. Style and piece are clamped into range. Piece 1 of style 0 gives (21, 1), (1, 1),
// (21, 21), (1, 21).
void window_piece_texels(int style, int piece, float out[8]) {
  const Picture& p = kWindowCorner[std::clamp(style, 0, 2)];
  piece = std::clamp(piece, 0, 8);
  for (int k = 0; k < 4; ++k) p.corner(kWindowPieceCorners[piece][k], out + 2 * k);
}

void window_draw(UiNode* node) {
  auto* w = node_as<UiWindow>(node, kNodeWindow);
  // A hidden window returns before the child loop, so its whole subtree stays undrawn.
  if (!w || !node->visible) return;
  plat::Direct3DDevice8* d = get_d3d_device();
  float tw = 1.0f, th = 1.0f;
  // Without a device or skin only the window's own pieces are left out; the children below still
  // get their draw calls, after the pieces so that they come on top.
  if (d && bind_skin(&tw, &th)) {
    d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
    d->SetVertexShader(kFvfColourTex2D);
    set_2d_render_preset(0);
    set_2d_render_preset(6);
    std::uint8_t colours[4][4];
    for (auto& c : colours) std::memcpy(c, w->colour, 4);
    const Picture& picture = kWindowCorner[std::min<int>(w->window.style, 2)];
    for (int piece = 0; piece < 9; ++piece)
      if (w->window.cells[piece])
        draw_strip(d, w->window.local_grid, kWindowPieceVertices[piece], picture, kWindowPieceCorners[piece], colours, tw, th);
  }
  for (UiNode* c = node->first_child; c; c = c->next_sibling)
    if (c->draw) c->draw(c);
}

// ---------------------------------------------------------- two-part frame

namespace {

// Style 0 is vertical and style 1 horizontal. A track needs 16 along its length because its two
// ends take 4 each, which leaves 8, the least length of a thumb.
constexpr float kPartMin[2][2][2] = {{{8, 16}, {16, 8}}, {{8, 8}, {8, 8}}};  // [part][style]{w, h}

// Places one part along the frame: rows at s, s + 4, s + len - 4, s + len
// (columns 0 and 8); vertical grids are 4 rows of 2, horizontal 2 rows of 4.
void place_part(FramePart& part, int style, float start, float length, const float origin[4]) {
  // The two ends take 4 units each and the middle piece the rest. With start 0, a length of 20
  // gives steps at 0, 4, 16 and 20; a length of 8 has no middle, and two pieces remain.
  const float middle = std::max(0.0f, length - 8.0f);
  part.pieces[0] = 1;
  part.pieces[1] = middle > 0.0f ? 1 : 0;
  part.pieces[2] = 1;
  part.piece_count = static_cast<std::uint8_t>(2 + part.pieces[1]);
  const float along[4] = {start, start + 4.0f, start + length - 4.0f, start + length};
  const float across[2] = {0.0f, 8.0f};
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 2; ++c) {
      // This numbering must match kVertices in bar_draw. Step 2 on the far side is point 2 * 2 + 1
      // = 5 in a vertical grid and 1 * 4 + 2 = 6 in a horizontal one.
      float* p = style == 0 ? part.grid[a * 2 + c] : part.grid[c * 4 + a];
      p[0] = origin[0] + (style == 0 ? across[c] : along[a]);
      p[1] = origin[1] + (style == 0 ? along[a] : across[c]);
      p[2] = origin[2];
      p[3] = 1.0f;
    }
}

void place_bar(FrameNode* f, const float placement[4]) {
  const int s = f->style;
  const float origin[4] = {f->node.x + placement[0], f->node.y + placement[1], placement[2], 0.0f};
  FramePart& track = f->parts[0];
  FramePart& thumb = f->parts[1];
  const float length = s == 0 ? track.h : track.w;
  const float middle = std::max(0.0f, length - 8.0f);
  place_part(track, s, 0.0f, length, origin);
  // t refers to the thumb's stored size, so a thumb shortened here to fit the track stays short
  // until its size is set again.
  float& t = s == 0 ? thumb.h : thumb.w;
  t = std::min(t, middle);
  // The thumb travels over the part of the middle it does not fill, beginning after the track's
  // 4-unit end. A track of 100 has a middle of 92; with a thumb of 20 and a ratio of 0.5 the start
  // is (92 - 20) * 0.5 + 4 = 40, so the thumb lies centred from 40 to 60.
  place_part(thumb, s, (middle - t) * f->ratio + 4.0f, t, origin);
  // Kept in the node because bar_update hands it to the children even on passes that do not place
  // the bar again.
  f->placement[0] = origin[0];
  f->placement[1] = origin[1];
  f->placement[2] = origin[2];
  f->placement[3] = 0.0f;
}

using BarPlacer = void (*)(FrameNode*, const float*);
constexpr BarPlacer kBarPlacers[2] = {place_vertical_bar, place_horizontal_bar};

}  // namespace

// Both public placers end in place_bar, which takes the direction from the frame's own style and
// not from which of the two was called.
void place_vertical_bar(FrameNode* frame, const float placement[4]) {
  if (frame) place_bar(frame, placement);
}
void place_horizontal_bar(FrameNode* frame, const float placement[4]) {
  if (frame) place_bar(frame, placement);
}

UiNode* create_frame_node(UiNode* parent) {
  auto* f = new FrameNode{};
  init_node(&f->node, kNodeFrame);
  for (int p = 0; p < 2; ++p) {
    // The starting sizes are the vertical minimums: a track of 8 by 16 and a thumb of 8 by 8.
    f->parts[p].w = kPartMin[p][0][0];
    f->parts[p].h = kPartMin[p][0][1];
  }
  // Seven strips of four vertices: three pieces for the track, three for the thumb and one for the
  // shading.
  f->node.base_value = static_cast<std::int32_t>(packet_size(1, 7 * 4, 1));
  f->node.place = bar_update;
  f->node.draw = bar_draw;
  f->node.destroy = free_frame_node;
  return adopt_node(parent, &f->node);
}

void set_frame_node_style(UiNode* node, int style) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  if (!f || (style != 0 && style != 1)) return;
  f->style = static_cast<std::uint8_t>(style);
  for (int p = 0; p < 2; ++p) {
    const float size[2] = {f->parts[p].w, f->parts[p].h};
    // Sends each size through the setter again to apply the new style's minimums, which is why the
    // style is stored first. Width and height are not swapped: a vertical track of 8 by 40 becomes
    // 16 by 40 when turned horizontal.
    set_frame_node_part_size(node, p, size);
  }
  node->dirty |= 1;
}

void set_frame_node_thumb(UiNode* node, float value) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  if (!f) return;
  // 0 puts the thumb at the start of its travel and 1 at the end.
  f->ratio = std::clamp(value, 0.0f, 1.0f);
  node->dirty |= 1;
}

void set_frame_node_part_size(UiNode* node, int part, const float size[2]) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  if (!f || !size || part < 0 || part > 1) return;
  const float* min = kPartMin[part][f->style];
  // The upper limit keeps an infinite size out of the arithmetic in place_bar.
  f->parts[part].w = std::clamp(size[0], min[0], FLT_MAX);
  f->parts[part].h = std::clamp(size[1], min[1], FLT_MAX);
  // Both comparisons inside std::clamp fail for a NaN, so it comes back unchanged. The negated
  // test is true for it and stores the minimum instead.
  if (!(size[0] >= min[0])) f->parts[part].w = min[0];  // NaN
  if (!(size[1] >= min[1])) f->parts[part].h = min[1];
  node->dirty |= 1;
}

void set_frame_node_part_colour(UiNode* node, int part, const std::uint8_t* rgba) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  if (f && rgba && part >= 0 && part <= 1) std::memcpy(f->parts[part].colour, rgba, 4);
}

void set_frame_node_colour(UiNode* node, const std::uint8_t rgba[4]) {
  set_frame_node_part_colour(node, 0, rgba);
  set_frame_node_part_colour(node, 1, rgba);
}

void set_frame_node_alpha(UiNode* node, std::uint8_t alpha) {
  if (auto* f = node_as<FrameNode>(node, kNodeFrame)) f->parts[0].colour[3] = f->parts[1].colour[3] = alpha;
}

void free_frame_node(UiNode* node) { destroy_plain_node<FrameNode, kNodeFrame>(node); }

std::int32_t bar_update(UiNode* node, const float placement[4]) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  // A hidden frame keeps its dirty bits, so changes made meanwhile are placed once it is visible
  // again.
  if (!f || !node->visible) return 0;
  std::int32_t size = node->base_value;
  if (placing()) {
    if (node->dirty & 1) kBarPlacers[f->style & 1](f, placement);
    for (UiNode* c = node->first_child; c; c = c->next_sibling) {
      // Children are placed relative to this frame, so they must be placed again whenever it was.
      // Its own bits are cleared only after the loop has passed them on.
      c->dirty |= node->dirty;
      if (c->place) size += c->place(c, f->placement);
    }
    node->dirty = 0;
  }
  node->total_value = size;
  return size;
}

void bar_draw(UiNode* node) {
  auto* f = node_as<FrameNode>(node, kNodeFrame);
  if (!f || !node->visible) return;
  plat::Direct3DDevice8* d = get_d3d_device();
  float tw = 1.0f, th = 1.0f;
  if (d && bind_skin(&tw, &th)) {
    // The first index is the style, the second the piece from start to end. Vertical grids hold
    // rows of two points, horizontal ones rows of four.
    static constexpr int kVertices[2][3][4] = {{{0, 1, 2, 3}, {2, 3, 4, 5}, {4, 5, 6, 7}},
                                               {{0, 1, 4, 5}, {1, 2, 5, 6}, {2, 3, 6, 7}}};
    // The picture shows one end only: the far end mirrors it and the middle stretches its inner
    // side. The horizontal rows exchange corners 1 and 2, which turns the picture on its side.
    static constexpr int kCorners[2][3][4] = {{{0, 1, 2, 3}, {2, 3, 2, 3}, {2, 3, 0, 1}},
                                              {{0, 2, 1, 3}, {2, 2, 3, 3}, {2, 0, 3, 1}}};
    const int s = f->style & 1;
    d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
    d->SetVertexShader(kFvfColourTex2D);
    set_2d_render_preset(6);
    for (int p = 0; p < 2; ++p) {
      std::uint8_t colours[4][4];
      for (auto& c : colours) std::memcpy(c, f->parts[p].colour, 4);
      for (int piece = 0; piece < 3; ++piece)
        if (f->parts[p].pieces[piece])
          draw_strip(d, f->parts[p].grid, kVertices[s][piece], p == 0 ? kTrackPiece : kThumbPiece, kCorners[s][piece],
                     colours, tw, th);
    }
    // The shading over the track, half-range colours widened.
    static constexpr int kShadeVertices[2][4] = {{0, 1, 6, 7}, {0, 3, 4, 7}};
    static constexpr int kShadeCorners[2][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}};
    // Alpha goes from 0 at the first two strip points to 255 at the last two: along the length of
    // a vertical bar, but across the height of a horizontal one.
    const std::uint8_t shade[4][4] = {{34, 74, 88, 0}, {34, 74, 88, 0}, {34, 74, 88, 255}, {34, 74, 88, 255}};
    draw_strip(d, f->parts[0].grid, kShadeVertices[s], kTrackShading, kShadeCorners[s], shade, tw, th);
  }
  for (UiNode* c = node->first_child; c; c = c->next_sibling)
    if (c->draw) c->draw(c);
}

// ---------------------------------------------------------------- text node

UiNode* create_text_node(UiNode* parent, int font, const float margins[2], const char* string) {
  return create_text_node_full(margins, parent, font, string, 0, nullptr);
}

UiNode* create_text_node_styled(UiNode* parent, int font, const float margins[2], const char* string, int style,
                                const std::uint8_t* colours) {
  return create_text_node_full(margins, parent, font, string, style, colours);
}

UiNode* create_text_node_full(const float margins[2], UiNode* parent, int font, const char* string, int style,
                              const std::uint8_t* colours) {
  // The parent is required because the node takes its size from it.
  if (!parent) return nullptr;
  // An alias counts as loaded when its real font is, yet the label is created with the number the
  // caller gave.
  const FontAlias* alias = find_font_alias(font);
  if (!font_loaded(alias ? alias->real_font : font)) return nullptr;
  TextLabel* label = create_styled_text_label_static(font, nullptr, string, style, colours);
  // The label is made before the node, so a failure here leaves nothing to undo.
  if (!label) return nullptr;
  auto* t = new TextNode{};
  init_node(&t->node, kNodeText);
  t->label = label;
  const float mx = margins ? margins[0] : 0.0f, my = margins ? margins[1] : 0.0f;
  // The margin comes off both sides: in a parent 200 wide a margin of 10 gives x = 10 and a width
  // of 180.
  const float rect[4] = {mx, my, parent->w - 2.0f * mx, parent->h - 2.0f * my};
  set_node_rect(&t->node, rect, nullptr);
  t->node.place = text_node_update;
  t->node.draw = text_node_draw;
  t->node.destroy = [](UiNode* n) { free_text_node(n); };
  // With every bit set, the first placing pass sends position, size, format and option to the
  // label.
  t->node.dirty = 255;
  return adopt_node(parent, &t->node);
}

int free_text_node(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t) return 0;
  finish_node(node);
  // The node owns its label, so a pointer obtained from text_node_label is dead after this.
  free_text_label(t->label);
  delete t;
  return 1;
}

TextLabel* text_node_label(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  return t ? t->label : nullptr;
}

void set_text_node_string(UiNode* node, const char* string) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t) return;
  set_text_string(t->label, string);
  node->dirty = 255;
}

void set_text_node_style(UiNode* node, int style, const std::uint8_t* colours) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !t->label) return;
  const int before = text_style(t->label);
  std::uint8_t old_colours[8];
  std::memcpy(old_colours, t->label->style_colours, 8);
  set_text_style(t->label, style, colours);
  // Compares what the label holds before and after the call, not the arguments, so a call that
  // changes nothing leaves the node clean.
  if (text_style(t->label) != before || std::memcmp(old_colours, t->label->style_colours, 8) != 0) node->dirty = 255;
}

// Needs no dirty bit, because text_node_update sends the colour on every placing pass.
void set_text_node_colour(UiNode* node, const std::uint8_t* rgba) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (t && rgba) std::memcpy(t->colour, rgba, 4);
}

void set_text_node_alpha(UiNode* node, std::uint8_t alpha) {
  if (auto* t = node_as<TextNode>(node, kNodeText)) t->colour[3] = alpha;
}

void set_text_node_format(UiNode* node, std::uint8_t format) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !t->label || t->format == format) return;
  t->format = format;
  // Bit 1 makes the next placing pass send format and option; bit 0 does so for position and size.
  node->dirty |= 2;
}

void set_text_node_option(UiNode* node, std::uint8_t option) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !t->label || t->option == option) return;
  t->option = option;
  node->dirty |= 2;
}

void set_text_node_fit(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  // Goes through set_text_node_format, so setting a fit that is already on does not mark the node
  // dirty.
  if (t) set_text_node_format(node, static_cast<std::uint8_t>(t->format | kShrinkToFit));
}

void clear_text_node_fit(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (t) set_text_node_format(node, static_cast<std::uint8_t>(t->format & ~kShrinkToFit));
}

void set_text_node_spacing(UiNode* node, const float spacing[2]) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !t->label || !spacing) return;
  float now[2];
  get_text_spacing(t->label, now);
  if (now[0] == spacing[0] && now[1] == spacing[1]) return;
  set_text_spacing(t->label, spacing);
  node->dirty |= 2;
}

void get_text_node_spacing(UiNode* node, float out[2]) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (t && out) get_text_spacing(t->label, out);
}

float text_node_width(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  return t && t->label ? text_label_width(t->label) : 0.0f;
}

void set_text_node_size(UiNode* node, float w, float h) {
  if (!node_as<TextNode>(node, kNodeText)) return;
  // Written directly, with no minimum applied.
  node->w = w;
  node->h = h;
  node->dirty |= 1;
}

const char* text_node_string(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  return t ? text_label_string(t->label) : nullptr;
}

std::int32_t text_node_update(UiNode* node, const float placement[4]) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !t->label) return 0;
  TextLabel* l = t->label;
  if (placing()) {
    set_text_visible(l, node->visible);
    if (node->dirty & 1) {
      set_text_position(l, node->x + placement[0], node->y + placement[1]);
      set_text_size(l, node->w, node->h);
    }
    if (node->dirty & 2) {
      set_text_format(l, t->format);
      set_text_option(l, t->option);
    }
    // Colour and depth have no dirty bit and go out on each placing pass. The refresh comes last
    // so that it works on the complete new state.
    set_text_colour(l, t->colour);
    set_text_depth(l, placement[2]);
    refresh_label_if_visible(l);
  }
  node->dirty = 0;
  // A hidden label, or one that is not drawable, adds nothing to the parent's total.
  return node->visible && l->drawable ? static_cast<std::int32_t>(l->size) : 0;
}

void text_node_draw(UiNode* node) {
  auto* t = node_as<TextNode>(node, kNodeText);
  if (!t || !node->visible || !t->label || !t->label->drawable) return;
  // The label has a draw entry of its own, so it is given the node's context just before its
  // glyphs are drawn.
  if (t->label->draw_entry && node->draw_entry) t->label->draw_entry->draw_context = node->draw_entry->draw_context;
  draw_text_label_glyphs(t->label);
}
