// The in-match interface's small kit over the 2D layer's layouts.
//
// Every screen over a running match is a layout instance whose named parts
// receive text labels, sprite groups and child layouts. A UiElement holds
// the instance and three PtrArrays of those attached parts (sprite groups,
// texts, child layouts); the element owns all of them. The kit also places
// sprites and prepared text images at layout parts, fills sprites through
// provider rows and text parts from the text ids stored in the layout file,
// and counts frames with CounterPairs. Every operation accepts null handles
// and then does nothing, or returns null or 0.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct LayoutInstance;
struct LayoutItem;
struct Sprite;
struct SpriteGroup;
struct RegisteredTexture;
struct TextTexture;

// A part attached to a layout instance (kind 0 text label, 1 sprite group,
// 2 child layout instance) is the 2D layer's LayoutItem.
using LayoutPartNode = LayoutItem;

// ---- PtrArray ----
struct PtrArray {
  LayoutPartNode** items = nullptr;
  std::int32_t count = 0;
};
PtrArray* ptr_array_create(int n);
void ptr_array_free(PtrArray* array);
int ptr_array_add(PtrArray* array, int i, LayoutPartNode* item);
LayoutPartNode* ptr_array_get(const PtrArray* array, int i);
void ptr_array_take(PtrArray* array, int i);
void ptr_array_clear(PtrArray* array);
int ptr_array_count(const PtrArray* array);

// ---- UiElement ----
struct UiElement {
  LayoutInstance* instance = nullptr;
  PtrArray* arrays[3] = {};  // 0 sprite groups, 1 texts, 2 child layouts
};
LayoutInstance* create_layout_sprite(FileId file_key, int set);
UiElement* ui_element_create(FileId file_key, int set);
LayoutInstance* ui_element_layout(const UiElement* element);
PtrArray* ui_element_array(const UiElement* element, int slot);
UiElement* ui_element_set_array(UiElement* element, PtrArray* array, int slot);
void ui_element_clear_arrays(UiElement* element);
void ui_element_free(UiElement* element);

// ---- Provider and text rows ----
using TextProviderFn = void (*)(Sprite* sprite, int index, int key, int anchor_key);
struct TextProviderRow {
  std::int32_t sprite;
  TextProviderFn callback;
  std::int32_t key;
};
using TextFilterFn = const char* (*)(const char* text);
struct NodeTextEntry {
  std::int32_t slot;
  TextFilterFn filter;
  std::int32_t key;
};
struct TextColourRow {
  std::int32_t slot;
  std::uint8_t rgba[4];
};

// ---- Placement at layout parts ----
// Rectangles are {x, y, width, height} in 2D screen units.
void part_rect_relative(float out[4], const LayoutInstance* instance, int key, const float* origin,
                        const float* size);
void part_position(float out[2], const LayoutInstance* instance, int key);
void place_sprite_at_part(Sprite* sprite, const LayoutInstance* instance, int key, int anchor_key,
                          const float* size);
void place_text_at_node(Sprite* sprite, const TextTexture* image, const LayoutInstance* instance, int key,
                        int anchor_key, int style);
void place_text_at_node_sized(Sprite* sprite, const TextTexture* image, const LayoutInstance* instance, int key,
                              int anchor_key, int style, const float* size);
void set_sprite_image_at_part(Sprite* sprite, RegisteredTexture* texture, const std::int16_t uv_rect[4],
                              const float* size, const LayoutInstance* instance, int key, int anchor_key);
int place_number_at_part(Sprite* const* sprites, int value, int count, int digit_set,
                         const LayoutInstance* instance, int key, int anchor_key);

// Match-team emblems: slot side + 2 x variant of the match's emblem set,
// with the image's texel corners {u, v} x 4 and its size; null (and an
// untextured sprite) while the slot is empty.
RegisteredTexture* team_emblem_image(int side, int variant, std::int16_t* out_uv, float* out_size);
void set_sprite_team_emblem(Sprite* sprite, int side, int variant, const LayoutInstance* instance, int key,
                            int anchor_key);

// ---- Sprite holders and providers ----
LayoutPartNode* attach_sprite_holder(LayoutInstance* instance, int key, int n);
LayoutPartNode* attach_sprite_holder_shaded(LayoutInstance* instance, int key, int n);
SpriteGroup* part_node_group(const LayoutPartNode* node);
void run_text_providers(const TextProviderRow* rows, int count, SpriteGroup* group);
int find_keyed_value(const TextProviderRow* rows, int count, int key);

// ---- Text parts ----
void fill_node_texts(PtrArray* array, LayoutInstance* instance, const NodeTextEntry* rows, int count);
void refresh_node_texts(PtrArray* array, LayoutInstance* instance, const NodeTextEntry* rows, int count);
void set_node_text_colours(PtrArray* array, const TextColourRow* rows, int count);
void set_texts_alpha(PtrArray* array, std::uint8_t alpha);
void set_texts_visible(PtrArray* array, int on);
void set_texts_depth(PtrArray* array, float depth);

// ---- Counters ----
struct CounterPair {
  std::int32_t limit = 0;
  std::int32_t index = 0;
};
void init_counter_pair(CounterPair* pair, int limit);
void reset_counter_pair(CounterPair* pair);
void finish_counter_pair(CounterPair* pair);
int counter_pair_next(CounterPair* pair);

// ---- Names and glyphs ----
const char* match_team_name(int side);
// assigned_codes: the two rows of eight button codes of a controller
// configuration (null for none).
int button_glyph_index(const std::uint8_t* assigned_codes, int code);
