/*
 * Helpers for screens made from layout files: they create a layout instance, attach sprites and
 * labels to its parts, and place images by the parts' rectangles. A UiElement owns one instance
 * and up to three PtrArrays of attached nodes, and freeing it releases the nodes before the
 * instance. Placement works in coordinates relative to an anchor part named by the caller. Text
 * rows tie a part's key to an array slot, so filling, refreshing and colouring must use the same
 * slots.
 */
#include "presentation/ui_toolkit.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_emblems.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

// ---------------------------------------------------------------- PtrArray

PtrArray* ptr_array_create(int n) {
  auto* a = new (std::nothrow) PtrArray{};
  if (!a) return nullptr;
  if (n > 0) {
    a->items = new (std::nothrow) LayoutPartNode*[static_cast<std::size_t>(n)]();
    // Without storage the array reports no slots.
    a->count = a->items ? n : 0;
  }
  return a;
}

// Releases the storage but not the nodes in it, so ptr_array_clear has to come first.
void ptr_array_free(PtrArray* a) {
  if (!a) return;
  delete[] a->items;
  delete a;
}

// With i = -1 the first empty slot is used, or slot 0 if none is empty. The index is returned even
// when it is out of range and nothing was stored, so it is no sign of success.
int ptr_array_add(PtrArray* a, int i, LayoutPartNode* item) {
  if (!a) return i;
  if (i == -1) {
    if (a->count <= 0) return 0;
    i = 0;
    for (int k = 0; k < a->count; ++k)
      if (!a->items[k]) {
        i = k;
        break;
      }
  }
  if (i < 0 || i >= a->count) return i;
  a->items[i] = item;
  return i;
}

LayoutPartNode* ptr_array_get(const PtrArray* a, int i) {
  if (!a || i < 0 || i >= a->count) return nullptr;
  return a->items[i];
}

void ptr_array_take(PtrArray* a, int i) {
  LayoutPartNode* node = ptr_array_get(a, i);
  if (!node) return;
  // The slot is emptied before the node is freed, so the array does not keep a pointer to released
  // memory.
  a->items[i] = nullptr;
  // Each kind of part frees its payload and unlinks itself.
  if (node->kind <= 2 && node->free) node->free(node);
}

// The storage and its slot count stay, so the array can be filled again. A null array counts as 0
// and is passed over.
void ptr_array_clear(PtrArray* a) {
  for (int i = 0; i < ptr_array_count(a); ++i) ptr_array_take(a, i);
}

int ptr_array_count(const PtrArray* a) { return a ? a->count : 0; }

// ---------------------------------------------------------------- UiElement

LayoutInstance* create_layout_sprite(FileId file_key, int set) {
  LayoutFile* file = find_layout_file(file_key);
  if (!file) return nullptr;
  LayoutInstance* in = create_layout_instance(file);
  if (!in) return nullptr;
  set_layout_set(in, set);
  set_layout_animation(in, 0);
  set_layout_visible(in, 0);
  set_layout_play_mode(in, 1);
  return in;
}

// An element can come back without an instance, so check ui_element_layout as well as the element.
UiElement* ui_element_create(FileId file_key, int set) {
  auto* e = new (std::nothrow) UiElement{};
  if (e) e->instance = create_layout_sprite(file_key, set);
  return e;
}

LayoutInstance* ui_element_layout(const UiElement* e) { return e ? e->instance : nullptr; }

PtrArray* ui_element_array(const UiElement* e, int slot) {
  return e && slot >= 0 && slot < 3 ? e->arrays[slot] : nullptr;
}

// The element takes over the array and frees it with itself. An array already in the slot is not
// freed here; clear it first.
UiElement* ui_element_set_array(UiElement* e, PtrArray* array, int slot) {
  if (e && slot >= 0 && slot < 3) e->arrays[slot] = array;
  return e;
}

void ui_element_clear_arrays(UiElement* e) {
  if (!e) return;
  for (PtrArray*& a : e->arrays) {
    ptr_array_clear(a);
    ptr_array_free(a);
    a = nullptr;
  }
}

void ui_element_free(UiElement* e) {
  if (!e) return;
  // The arrays go first, because their nodes unlink themselves from the layout and need the
  // instance still there.
  ui_element_clear_arrays(e);
  free_layout_instance(e->instance);
  delete e;
}

// ---------------------------------------------------------------- placement

void part_rect_relative(float out[4], const LayoutInstance* in, int key, const float* origin, const float* size) {
  // Zeroed first, so that a rectangle the lookup does not fill reads as 0.
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  layout_part_rect(in, out, key);
  if (origin) {
    out[0] -= origin[0];
    out[1] -= origin[1];
  }
  if (size) {
    out[2] = size[0];
    out[3] = size[1];
  }
}

void part_position(float out[2], const LayoutInstance* in, int key) {
  float r[4] = {};
  layout_part_rect(in, r, key);
  out[0] = r[0];
  out[1] = r[1];
}

namespace {

// The part's rectangle relative to the anchor part.
void anchored_rect(float out[4], const LayoutInstance* in, int key, int anchor_key, const float* size) {
  float origin[2] = {};
  part_position(origin, in, anchor_key);
  part_rect_relative(out, in, key, origin, size);
}

// Places an image of width w and height h (each at most the rectangle's)
// inside a rectangle: horizontal code 3 left, 4 right, 5 centred; vertical
// code 5 centred.
void place_image_in_rect(Sprite* s, const float rect[4], float w, float h, int horizontal) {
  // Width and height are limited separately, so an image too wide is squeezed sideways without
  // losing height. For rect {10, 20, 100, 30} and a 60 x 20 image, x is 10 for left, 30 for
  // centred and 50 for right, and y is 25.
  w = std::min(w, rect[2]);
  h = std::min(h, rect[3]);
  float x = rect[0] + (rect[2] - w) / 2.0f;
  if (horizontal == 3) x = rect[0];
  if (horizontal == 4) x = rect[0] + rect[2] - w;
  const float y = rect[1] + (rect[3] - h) / 2.0f;
  set_sprite_rect(s, x, y, w, h);
  set_sprite_visible(s, 1);
}

// Indexed by text style: 0 left, 1 centred, 2 right.
constexpr int kStyleHorizontal[3] = {3, 5, 4};

}  // namespace

// Stretches the sprite over the whole part rectangle and leaves its visibility as it was.
void place_sprite_at_part(Sprite* s, const LayoutInstance* in, int key, int anchor_key, const float* size) {
  if (!s) return;
  float r[4];
  anchored_rect(r, in, key, anchor_key, size);
  set_sprite_rect(s, r[0], r[1], r[2], r[3]);
}

// Does nothing without an image, so the sprite keeps what it showed before. The uv rectangle
// covers the full image, so a smaller target scales the text rather than cutting it. Styles
// outside 0 to 2 are clamped.
void place_text_at_node_sized(Sprite* s, const TextTexture* image, const LayoutInstance* in, int key,
                              int anchor_key, int style, const float* size) {
  if (!s || !image) return;
  float r[4];
  anchored_rect(r, in, key, anchor_key, size);
  set_sprite_texture(s, image->registered);
  set_sprite_uv_rect(s, 0, 0, static_cast<std::int16_t>(image->pixel_width), static_cast<std::int16_t>(image->height));
  place_image_in_rect(s, r, image->pixel_width, image->height, kStyleHorizontal[std::clamp(style, 0, 2)]);
}

void place_text_at_node(Sprite* s, const TextTexture* image, const LayoutInstance* in, int key, int anchor_key,
                        int style) {
  place_text_at_node_sized(s, image, in, key, anchor_key, style, nullptr);
}

// A null uv keeps the sprite's present texture rectangle; the sprite is shown in either case.
void set_sprite_image_at_part(Sprite* s, RegisteredTexture* texture, const std::int16_t uv[4], const float* size,
                              const LayoutInstance* in, int key, int anchor_key) {
  if (!s) return;
  set_sprite_texture(s, texture);
  if (uv) set_sprite_uv_rect(s, uv[0], uv[1], uv[2], uv[3]);
  place_sprite_at_part(s, in, key, anchor_key, size);
  set_sprite_visible(s, 1);
}

int place_number_at_part(Sprite* const* sprites, int value, int count, int digit_set, const LayoutInstance* in,
                         int key, int anchor_key) {
  if (!sprites || count <= 0) return 0;
  float r[4];
  anchored_rect(r, in, key, anchor_key, nullptr);
  // show_digit_row works leftward from a right edge, hence x plus width. The final 0 lets each
  // digit take its own width, so the number ends flush with the part's right side.
  return show_digit_row(sprites, count, value, digit_set, r[0] + r[2], r[1], 0);
}

// out_uv needs room for eight values and out_size for two; either may be null. Side and variant
// are cut to one bit each, so side 1 with variant 1 asks for image 3.
RegisteredTexture* team_emblem_image(int side, int variant, std::int16_t* out_uv, float* out_size) {
  std::int16_t corners[8] = {}, size[2] = {};
  RegisteredTexture* t = side_emblem_image((side & 1) + 2 * (variant & 1), corners, size);
  if (out_uv)
    for (int i = 0; i < 8; ++i) out_uv[i] = corners[i];
  if (out_size) {
    out_size[0] = size[0];
    out_size[1] = size[1];
  }
  return t;
}

void set_sprite_team_emblem(Sprite* s, int side, int variant, const LayoutInstance* in, int key, int anchor_key) {
  if (!s) return;
  // The emblem's texture holds the emblem image alone: the whole texture.
  set_sprite_texture(s, team_emblem_image(side, variant, nullptr, nullptr));
  set_sprite_visible(s, 1);
  // Without a layout the sprite keeps its present rectangle and only the emblem changes.
  if (in) place_sprite_at_part(s, in, key, anchor_key, nullptr);
}

// ---------------------------------------------------------------- holders

namespace {

// Attaches a sprite group to a part and fills it with n sprites. They start hidden so that nothing
// is drawn before a caller gives them an image and shows them.
LayoutPartNode* attach_holder(LayoutInstance* in, int key, int n, std::uint32_t mode) {
  LayoutPartNode* node = attach_layout_sprite_group(in, key);
  if (!node) return nullptr;
  node->flags |= 1;
  SpriteGroup* g = part_node_group(node);
  set_group_draw_mode(g, mode);
  set_group_layer(g, 3);
  for (int i = 0; i < n; ++i) set_sprite_visible(add_sprite(g), 0);
  return node;
}

}  // namespace

LayoutPartNode* attach_sprite_holder(LayoutInstance* in, int key, int n) {
  return attach_holder(in, key, n, kDrawTextured);
}

LayoutPartNode* attach_sprite_holder_shaded(LayoutInstance* in, int key, int n) {
  return attach_holder(in, key, n, kDrawTextured | kDrawCornerColours);
}

// The kind check guards the cast: only a node of kind 1 holds a sprite group, and others give
// null.
SpriteGroup* part_node_group(const LayoutPartNode* node) {
  return node && node->kind == 1 ? static_cast<SpriteGroup*>(node->object) : nullptr;
}

void run_text_providers(const TextProviderRow* rows, int count, SpriteGroup* group) {
  if (!rows) return;
  for (int i = 0; i < count; ++i)
    if (rows[i].callback)
      rows[i].callback(group_sprite_at(group, rows[i].sprite), rows[i].sprite, rows[i].key, rows[0].key);
}

// Matches key against the sprite field and returns the key field of the first match. A result of 0
// can mean no match or a stored 0.
int find_keyed_value(const TextProviderRow* rows, int count, int key) {
  if (!rows) return 0;
  for (int i = 0; i < count; ++i)
    if (rows[i].sprite == key) return rows[i].key;
  return 0;
}

// ---------------------------------------------------------------- text parts

namespace {

// A filter may replace the text; if it returns null, the bank's text is used unchanged.
const char* part_string(const LayoutInstance* in, const NodeTextEntry& row) {
  const char* text = get_text(static_cast<std::uint32_t>(layout_part_text_id(in, row.key)));
  if (row.filter) {
    const char* filtered = row.filter(text);
    if (filtered) return filtered;
  }
  return text;
}

// The label squeezed into its part's box when it is too wide; otherwise in
// the part's own alignment; on layer 3 and visible.
void fit_part_label(TextLabel* label) {
  if (!label) return;
  // A box width of 0 or less sets no limit, so such a label is not shrunk.
  if (text_label_width(label) > label->box_width && label->box_width > 0.0f) set_text_shrink_to_fit(label);
  set_text_layer(label, 3);
  set_text_visible(label, 1);
}

}  // namespace

// Attaches one label per row and stores its node in the row's slot, from where the array later
// frees it. A missing text gives an empty label, so that refresh_node_texts has something to fill.
void fill_node_texts(PtrArray* array, LayoutInstance* in, const NodeTextEntry* rows, int count) {
  if (!rows) return;
  for (int i = 0; i < count; ++i) {
    const char* text = part_string(in, rows[i]);
    LayoutPartNode* node = attach_part_label_by_key(in, rows[i].key, text ? text : "");
    fit_part_label(layout_item_label(node));
    ptr_array_add(array, rows[i].slot, node);
  }
}

void refresh_node_texts(PtrArray* array, LayoutInstance* in, const NodeTextEntry* rows, int count) {
  if (!rows) return;
  for (int i = 0; i < count; ++i) {
    TextLabel* label = layout_item_label(ptr_array_get(array, rows[i].slot));
    if (!label) continue;
    // With no text to be had, the label keeps its old string.
    if (const char* text = part_string(in, rows[i])) set_text_string(label, text);
    // A new string may have a different width, so the fit is tested again. This also shows the
    // label, undoing an earlier set_texts_visible(array, 0).
    fit_part_label(label);
  }
}

void set_node_text_colours(PtrArray* array, const TextColourRow* rows, int count) {
  if (!rows) return;
  for (int i = 0; i < count; ++i)
    if (TextLabel* label = layout_item_label(ptr_array_get(array, rows[i].slot))) set_text_colour(label, rows[i].rgba);
}

namespace {
// Runs f on the labels in the array, skipping empty slots and nodes that hold no label.
template <typename F>
void each_label(PtrArray* array, F f) {
  for (int i = 0; i < ptr_array_count(array); ++i)
    if (TextLabel* label = layout_item_label(ptr_array_get(array, i))) f(label);
}
}  // namespace

void set_texts_alpha(PtrArray* array, std::uint8_t alpha) {
  each_label(array, [&](TextLabel* l) { set_text_alpha(l, alpha); });
}
void set_texts_visible(PtrArray* array, int on) {
  // The flag is cut to a byte, so pass 0 or 1.
  each_label(array, [&](TextLabel* l) { set_text_visible(l, static_cast<std::uint8_t>(on)); });
}
void set_texts_depth(PtrArray* array, float depth) {
  each_label(array, [&](TextLabel* l) { set_text_depth(l, depth); });
}

// ---------------------------------------------------------------- counters

void init_counter_pair(CounterPair* p, int limit) {
  if (p) *p = {limit, 0};
}
void reset_counter_pair(CounterPair* p) {
  // A limit of 0 makes counter_pair_next return 0 until the pair is set up again.
  if (p) *p = {0, 0};
}
void finish_counter_pair(CounterPair* p) {
  // Index equal to limit makes the next counter_pair_next report the end at once.
  if (p) *p = {1, 1};
}
// Returns 0 while counting and 1 once the limit has been reached. A pair set up with limit 3 gives
// 0, 0, 0 and then 1, staying at 1 without counting further.
int counter_pair_next(CounterPair* p) {
  if (!p || p->limit <= 0) return 0;
  if (p->index >= p->limit) return 1;
  ++p->index;
  return 0;
}

// ---------------------------------------------------------------- names

const char* match_team_name(int side) {
  const std::uint32_t mode = g_match_settings.play_mode;
  // Cup and league modes return null, while elsewhere a missing name becomes a space; callers must
  // handle both.
  if (mode == kPlayModeCup || mode == kPlayModeLeague) return nullptr;
  const TeamId* ids = match_team_ids();
  const char* name = ids ? team_name(ids[side & 1], 0, 1) : nullptr;
  return name && name[0] ? name : " ";
}

// Looks for codes 8 to 19 in the assignment, two rows of eight bytes, and returns 8 plus the
// column. Code 12 found at assigned[10] is row 1, column 2, giving 10. The first row wins if both
// hold the code.
int button_glyph_index(const std::uint8_t* assigned, int code) {
  static constexpr std::uint8_t kGlyphs[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                               12, 13, 14, 15, 10, 11, 12, 14, 13, 14, 15, 12, 11, 9,  14, 12};
  if (assigned && code >= 8 && code <= 19)
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 8; ++column)
        if (assigned[row * 8 + column] == code) return 8 + column;
  // Codes not found in the assignment, or outside 8 to 19, use the fixed table; a code outside 0
  // to 31 gives 0.
  return code >= 0 && code < 32 ? kGlyphs[code] : 0;
}
