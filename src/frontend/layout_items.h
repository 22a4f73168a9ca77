// The thin layer every front-end screen builds its pictures and texts with:
// layouts and their animated items, sixteen marker slots (cursors and
// arrows), and the labels attached to layout parts.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;

constexpr int kMarkerSlots = 16;
constexpr float kMarkerDepthFloor = 1500.0f;

// Lifetime: per screen (freed by free_all_markers).
struct MarkerTable {
  LayoutInstance* slots[kMarkerSlots] = {};
};
extern MarkerTable g_markers;

LayoutFile* load_layout(FileId key);
LayoutInstance* create_layout_item(LayoutFile* layout, int set, int animation, int play_mode, int option_a,
                                   int visible);
LayoutInstance* free_layout_item(LayoutInstance* item);
void place_at_part(LayoutInstance* item, int part, LayoutInstance* other);
void set_item_option_b(LayoutInstance* item, int v);
void set_item_colour(LayoutInstance* item, const std::uint8_t rgba[4]);
void item_part_rect(LayoutInstance* item, float rect[4], int part);
float item_part_depth(LayoutInstance* item, int part);
void set_item_position(LayoutInstance* item, const float pos[4]);
void get_item_position(LayoutInstance* item, float pos[4]);
// The item's height on the screen alone (rolls and scrolled lists).
float item_y(LayoutInstance* item);
void set_item_y(LayoutInstance* item, float y);
int item_animation(LayoutInstance* item);
void set_item_animation(LayoutInstance* item, int n);
int item_play_state(LayoutInstance* item);
void set_item_play_mode(LayoutInstance* item, int m);
void set_item_option_a(LayoutInstance* item, int v);
void set_item_visible(LayoutInstance* item, int v);

void create_marker(int index, int shape);
void create_marker_at_part(int index, int shape, LayoutInstance* item, int part);
void move_marker_to_part(int index, LayoutInstance* item, int part);
void move_marker(int index, float x, float y);
void marker_position(int index, float* x, float* y);
void place_arrow_pair(int left, int right, LayoutInstance* item, int part, LayoutItem* label, float gap);
void restart_marker(int index);
void play_marker(int index);
void copy_marker_animation(int index, int from);
int marker_visible(int index);
void show_marker(int index, int visible);
void free_marker(int index);
void free_all_markers();
// The markers of a screen of rows: the cursor frame and the two arrows of
// the cursor row's value, in slots 12..14.
constexpr int kRowCursorMarker = 12, kRowLeftArrow = 13, kRowRightArrow = 14;
constexpr int kCursorFrameShape = 0, kValueArrowShape = 1;
void create_row_markers(int left_shape, int right_shape);
void free_row_markers();

LayoutItem* create_part_label(LayoutInstance* item, int part);
// The fixed captions of a layout: a label with its own text for every text
// part first..last that carries a text id of a loaded bank. They belong to
// the item and go when it is freed.
void show_part_captions(LayoutInstance* item, int first, int last);
void set_label_string(LayoutItem* label, const char* string);
void set_label_text_fitting(LayoutItem* label, std::uint32_t text_id);
void set_label_colour(LayoutItem* label, const std::uint8_t rgba[4]);
void set_label_size(LayoutItem* label, float width, float height);
void set_label_visible(LayoutItem* label, int v);
void set_label_format(LayoutItem* label, std::uint8_t bits);
LayoutItem* free_part_label(LayoutItem* label);
std::uint32_t ui_colour_value(int n);
const char* text_of(std::uint32_t text_id);
void load_font_here(int n);
void load_language_bank(int bank);
void unload_language_bank(int bank);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_marker_table();
