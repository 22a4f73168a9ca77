/*
 * Wraps the layout, text label, font and text bank calls in short functions that the screens use
 * to build their pictures. A screen finds a layout with load_layout, makes items from it, hangs
 * labels on their parts, and gives them back through free functions that return null for the
 * caller's pointer. Cursors and arrows live in the shared table g_markers, where creating a marker
 * in a used slot first frees the one there. Label setters go through label_of and do nothing when
 * it finds no text label.
 */
#include "frontend/layout_items.h"

#include <algorithm>

#include "core/memory_area.h"
#include "ui2d/easy_help.h"
#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui_services.h"
#include "ui2d/widgets.h"

// Owns the instances in its slots; a null entry is an empty slot.
MarkerTable g_markers;

namespace {

// An index outside the table gives the same null as an empty slot, so callers have one case to
// test.
LayoutInstance* slot(int index) {
  return index >= 0 && index < kMarkerSlots ? g_markers.slots[index] : nullptr;
}

// Lifts a marker to depth 1500 when it lies below that; a higher depth is kept.
void raise_to_floor(LayoutInstance* m) {
  if (m && layout_depth(m) < kMarkerDepthFloor) set_layout_depth(m, kMarkerDepthFloor);
}

TextLabel* label_of(LayoutItem* label) { return layout_item_label(label); }

}  // namespace

// Looks the file up under its key without queuing a load, so it gives null when the lookup finds
// nothing. The textures are refreshed on each successful call.
LayoutFile* load_layout(FileId key) {
  LayoutFile* file = find_layout_file(key);
  if (file) refresh_layout_textures(file);
  return file;
}

// The caller owns the item and gives it back with free_layout_item. Null comes back when no
// instance could be made, before any setting is applied.
LayoutInstance* create_layout_item(LayoutFile* layout, int set, int animation, int play_mode, int option_a,
                                   int visible) {
  LayoutInstance* item = create_layout_instance(layout);
  if (!item) return nullptr;
  set_layout_set(item, set);
  set_layout_animation(item, animation);
  set_layout_play_mode(item, play_mode);
  set_layout_visible(item, visible);
  set_layout_option_a(item, option_a);
  return item;
}

// Returns null so that a caller can free and clear in one statement, as in panel =
// free_layout_item(panel).
LayoutInstance* free_layout_item(LayoutInstance* item) {
  if (item) free_layout_instance(item);
  return nullptr;
}

// Moves other to the corner and depth of a part of item. If the part gives no rectangle, other
// stays where it was.
void place_at_part(LayoutInstance* item, int part, LayoutInstance* other) {
  if (!item || !other) return;
  float rect[4];
  if (!layout_part_rect(item, rect, part)) return;
  const float at[3] = {rect[0], rect[1], layout_part_depth(item, part)};
  set_layout_position(other, at);
}

void set_item_option_b(LayoutInstance* item, int v) { set_layout_option_b(item, v); }

void set_item_colour(LayoutInstance* item, const std::uint8_t rgba[4]) {
  if (!item || !rgba) return;
  std::uint8_t half[4];
  // Colours are stored at half scale, with 128 as full: 100 becomes 50 and 254 becomes 127. 255
  // needs its own case because 255 / 2 would give 127.
  for (int i = 0; i < 4; ++i) half[i] = rgba[i] == 255 ? 128 : static_cast<std::uint8_t>(rgba[i] / 2);
  std::copy(half, half + 4, item->colour);
  item->colour_factor = 1.0f;
  // Marks the item as changed, since the colour is written straight into it and not through a
  // setter.
  item->dirty |= 1;
}

void item_part_rect(LayoutInstance* item, float rect[4], int part) { layout_part_rect(item, rect, part); }
float item_part_depth(LayoutInstance* item, int part) { return layout_part_depth(item, part); }
void set_item_position(LayoutInstance* item, const float pos[4]) { set_layout_position(item, pos); }
void get_item_position(LayoutInstance* item, float pos[4]) { get_layout_position(item, pos); }
float item_y(LayoutInstance* item) {
  float pos[4] = {};
  get_layout_position(item, pos);
  return pos[1];
}
// Reads the whole position first so that the other coordinates survive the change of height.
void set_item_y(LayoutInstance* item, float y) {
  float pos[4] = {};
  get_layout_position(item, pos);
  pos[1] = y;
  set_layout_position(item, pos);
}
int item_animation(LayoutInstance* item) { return layout_animation_index(item); }
void set_item_animation(LayoutInstance* item, int n) { set_layout_animation(item, n); }
// A missing item reports state 3.
int item_play_state(LayoutInstance* item) { return item ? item->play_state : 3; }
void set_item_play_mode(LayoutInstance* item, int m) { set_layout_play_mode(item, m); }
void set_item_option_a(LayoutInstance* item, int v) { set_layout_option_a(item, v); }
void set_item_visible(LayoutInstance* item, int v) { set_layout_visible(item, v); }

// ------------------------------------------------------------- markers

void create_marker(int index, int shape) {
  if (index < 0 || index >= kMarkerSlots) return;
  // The old marker has to go before the slot is overwritten, or its instance would be lost.
  free_marker(index);
  LayoutInstance* m = create_marker_instance(shape);
  g_markers.slots[index] = m;
  // Starts hidden; move_marker, move_marker_to_part or show_marker brings it up.
  set_layout_visible(m, 0);
  raise_to_floor(m);
}

void create_marker_at_part(int index, int shape, LayoutInstance* item, int part) {
  if (index < 0 || index >= kMarkerSlots) return;
  free_marker(index);
  // This is the three-argument function of the same name, which makes the instance; the slot
  // version around it only stores the result. Unlike create_marker it leaves the marker visible.
  LayoutInstance* m = create_marker_at_part(shape, item, part);
  g_markers.slots[index] = m;
  raise_to_floor(m);
  set_layout_visible(m, 1);
}

void move_marker_to_part(int index, LayoutInstance* item, int part) {
  LayoutInstance* m = slot(index);
  if (!m) return;
  set_layout_visible(m, 1);
  place_at_part(item, part, m);
  // Must follow the placing, which gives the marker the part's own depth and may put it below the
  // floor.
  raise_to_floor(m);
}

void move_marker(int index, float x, float y) {
  LayoutInstance* m = slot(index);
  if (!m) return;
  set_layout_visible(m, 1);
  // Keeps the marker's depth unless it is under the floor, as the position is set with all three
  // values at once.
  const float at[3] = {x, y, std::max(layout_depth(m), kMarkerDepthFloor)};
  set_layout_position(m, at);
}

// An empty slot reads as 0, 0. Either pointer may be null when the caller wants one coordinate.
void marker_position(int index, float* x, float* y) {
  LayoutInstance* m = slot(index);
  float p[4] = {};
  if (m) get_layout_position(m, p);
  if (x) *x = p[0];
  if (y) *y = p[1];
}

void place_arrow_pair(int left, int right, LayoutInstance* item, int part, LayoutItem* label, float gap) {
  float rect[4];
  if (!item || !layout_part_rect(item, rect, part)) return;
  show_marker(0, 1);
  show_marker(1, 1);
  TextLabel* l = label_of(label);
  // Without a text label the width counts as 0. With a part at x 100, a label 40 wide and a gap of
  // 5, the left arrow goes to 97 and the right one to 160.
  const float width = l ? text_label_width(l) : 0.0f;
  move_marker(left, rect[0] - 3.0f, rect[1]);
  move_marker(right, rect[0] + width + gap + 15.0f, rect[1]);
}

// Goes back to animation 0 in play mode 0; play_marker sets mode 2.
void restart_marker(int index) {
  set_layout_animation(slot(index), 0);
  set_layout_play_mode(slot(index), 0);
}
void play_marker(int index) { set_layout_play_mode(slot(index), 2); }
void copy_marker_animation(int index, int from) {
  if (slot(index) && slot(from)) set_layout_animation(slot(index), layout_animation_index(slot(from)));
}
int marker_visible(int index) { return slot(index) ? layout_visible(slot(index)) : 0; }
void show_marker(int index, int visible) { set_layout_visible(slot(index), visible); }

void free_marker(int index) {
  if (index < 0 || index >= kMarkerSlots) return;
  if (g_markers.slots[index]) free_layout_instance(g_markers.slots[index]);
  // Clearing the slot makes a second free of the same index harmless.
  g_markers.slots[index] = nullptr;
}

// All three start hidden, as create_marker leaves them.
void create_row_markers(int left_shape, int right_shape) {
  create_marker(kRowCursorMarker, kCursorFrameShape);
  create_marker(kRowLeftArrow, left_shape);
  create_marker(kRowRightArrow, right_shape);
}

void free_row_markers() {
  for (int m : {kRowCursorMarker, kRowLeftArrow, kRowRightArrow}) free_marker(m);
}

void free_all_markers() {
  for (int i = 0; i < kMarkerSlots; ++i) free_marker(i);
}

// -------------------------------------------------------------- labels

LayoutItem* create_part_label(LayoutInstance* item, int part) {
  // A label needs a part with a text id of 0 or more and a bank that holds that id; otherwise the
  // result is null.
  if (!item || part < 0) return nullptr;
  const std::int32_t id = layout_part_text_id(item, part);
  if (id < 0) return nullptr;
  const TextBank* bank = text_bank_of(static_cast<std::uint32_t>(id));
  return bank ? create_layout_part_label(item, bank, part) : nullptr;
}

void show_part_captions(LayoutInstance* item, int first, int last) {
  for (int part = first; part <= last; ++part) create_part_label(item, part);
}

void set_label_string(LayoutItem* label, const char* string) {
  if (TextLabel* l = label_of(label)) set_text_string(l, string);
}
void set_label_text_fitting(LayoutItem* label, std::uint32_t text_id) {
  if (TextLabel* l = label_of(label)) set_text_fitting(l, text_id);
}
void set_label_colour(LayoutItem* label, const std::uint8_t rgba[4]) {
  if (TextLabel* l = label_of(label)) set_text_colour(l, rgba);
}
void set_label_size(LayoutItem* label, float width, float height) {
  if (TextLabel* l = label_of(label)) set_text_size(l, width, height);
}
void set_label_visible(LayoutItem* label, int v) {
  // Reduced to 0 or 1 before the cast, because a value such as 256 would be cut to 0 and hide the
  // text.
  if (TextLabel* l = label_of(label)) set_text_visible(l, static_cast<std::uint8_t>(v != 0));
}
void set_label_format(LayoutItem* label, std::uint8_t bits) {
  if (TextLabel* l = label_of(label)) set_text_format(l, bits);
}
LayoutItem* free_part_label(LayoutItem* label) {
  if (label) free_layout_text(label);
  return nullptr;
}

// Packs the four bytes with the first one lowest: 255, 128, 0, 255 becomes 0xFF0080FF.
std::uint32_t ui_colour_value(int n) {
  std::uint8_t c[4] = {};
  ui_colour(n, c);
  return static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
         static_cast<std::uint32_t>(c[2]) << 16 | static_cast<std::uint32_t>(c[3]) << 24;
}

const char* text_of(std::uint32_t text_id) { return get_text(text_id); }
void load_font_here(int n) { load_font_default(n); }
void load_language_bank(int bank) { load_text_bank_default(language_bank_file(bank)); }
// Takes the same bank number as load_language_bank; both turn it into the file through
// language_bank_file.
void unload_language_bank(int bank) { unload_text_bank(language_bank_file(bank)); }

void reset_marker_table() {
  g_markers = MarkerTable{};
}
