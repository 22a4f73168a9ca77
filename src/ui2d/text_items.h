// Text items: one text node each (a line or a wrapped paragraph in one of
// the two menu fonts), and a flow layout that places a list of them into
// rows inside a width. Menu windows and the scroll help fill their panels
// with them.
#pragma once

#include <cstdint>

struct UiNode;

// Horizontal flags: low four bits the alignment (0 left, 1 centre, 2 right,
// 3 at the offset), bit 4 no wrapping. Vertical flags: low four bits the
// alignment in the row (0 top, 1 centre, 2 bottom, 3 at the offset), bit 4
// the item ends its row.
constexpr std::uint8_t kItemNoWrap = 16;
constexpr std::uint8_t kItemEndsRow = 16;
constexpr float kItemLineGap = 6.0f;

struct TextItem {
  std::uint8_t kind = 0;  // 0 empty, 1 text
  std::uint8_t colour_locked = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t vertical = 0;
  float offset_x = 0.0f, offset_y = 0.0f;
  float x = 0.0f, y = 0.0f;
  float width = 0.0f, height = 0.0f;
  UiNode* node = nullptr;
  std::int32_t font = 23;
};

// How an owner hands over a text: kind 1 a string, 2 a text id.
struct ContentRef {
  std::int32_t kind = 0;
  const char* string = nullptr;
  std::uint32_t text_id = 0;
};
constexpr std::int32_t kContentString = 1;
constexpr std::int32_t kContentTextId = 2;
// The text of a reference, or null (any other kind, or no such text).
const char* content_text(const ContentRef* ref);

// Line height of menu font 23 (16) or 33 (12.8).
float menu_font_line_height(int font);

int text_item_create(TextItem* item, std::uint8_t horizontal, std::uint8_t vertical, UiNode* parent, int font,
                     const char* string);
void text_item_release(TextItem* item);
void text_item_set_visible(TextItem* item, int flag);
void text_item_set_colour(TextItem* item, const std::uint8_t rgba[4]);
void text_item_lock_colour(TextItem* item, int flag);
void text_item_set_string(TextItem* item, const char* string);
void text_item_set_horizontal_flags(TextItem* item, std::uint8_t flags);
void text_item_set_vertical_flags(TextItem* item, std::uint8_t flags);
void text_item_set_offset(TextItem* item, float x, float y);
const float* text_item_rect(const TextItem* item, float out[4]);
int text_item_kind(const TextItem* item);
void text_item_clip(TextItem* item, float top, float bottom);
// Lays items 0..count-1 out in rows inside `right`, from the pen; pen and
// extents ({width, height} reached so far) are updated.
void layout_rows(TextItem* items, int count, float right, float pen[2], float extents[2], int font);
