/*
 * Wraps text nodes as menu items and arranges arrays of them in rows. An item must be created
 * before the other calls have an effect; the setters ignore one that is not in use. Changes to
 * text, alignment or offset reach the item's stored position and size only at the next layout, and
 * clipping and rectangle queries work from those stored values.
 */
#include "ui2d/text_items.h"

#include <algorithm>

#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

// Null comes back for a null reference, an unknown kind or a text id that no loaded bank holds.
const char* content_text(const ContentRef* ref) {
  if (!ref) return nullptr;
  if (ref->kind == kContentString) return ref->string;
  if (ref->kind == kContentTextId) return get_text(ref->text_id);
  return nullptr;
}

float menu_font_line_height(int font) { return font == 33 ? 12.8f : 16.0f; }

namespace {

bool in_use(const TextItem* item) { return item && item->kind == 1 && item->node; }

void apply_wrap(TextItem* item) {
  // One line: the label shrinks to its box instead of breaking the line.
  if (item->horizontal & kItemNoWrap) set_text_node_fit(item->node);
  else clear_text_node_fit(item->node);
}

// The width is capped at the available room. The height has one gap fewer than lines: two lines of
// font 33 take 2 x 12.8 plus one gap. Empty text still counts as one line.
void measure(TextItem* item, float available) {
  const char* s = text_node_string(item->node);
  const float a = std::max(available, 0.0f);
  item->width = std::min(text_width(s ? s : "", item->font), a);
  const int lines = (item->horizontal & kItemNoWrap) ? 1 : std::max(1, text_line_count(s ? s : "", item->font, a));
  item->height = static_cast<float>(lines) * (menu_font_line_height(item->font) + kItemLineGap) - kItemLineGap;
}

}  // namespace

int text_item_create(TextItem* item, std::uint8_t horizontal, std::uint8_t vertical, UiNode* parent, int font,
                     const char* string) {
  // The item must have kind 0 on entry; one already in use is refused, so its node is not lost.
  if (!item || item->kind != 0) return 0;
  UiNode* node = create_text_node(parent, font, nullptr, string ? string : "");
  if (!node) return 0;
  *item = TextItem{};
  item->kind = 1;
  item->horizontal = horizontal;
  item->vertical = vertical;
  item->font = font;
  item->node = node;
  // A new item stays hidden until text_item_set_visible or text_item_clip shows it.
  set_node_visible(node, 0);
  const float position[4] = {0.0f, 0.0f, node->w, node->h};
  set_node_rect(node, position, nullptr);
  const float spacing[2] = {0.0f, kItemLineGap};
  set_text_node_spacing(node, spacing);
  std::uint8_t colour[4];
  ui_colour(2, colour);
  set_text_node_colour(node, colour);
  apply_wrap(item);
  return 1;
}

void text_item_release(TextItem* item) {
  if (!in_use(item)) return;
  destroy_node(item->node);
  *item = TextItem{};
}

void text_item_set_visible(TextItem* item, int flag) {
  if (in_use(item)) set_node_visible(item->node, static_cast<std::uint8_t>(flag != 0));
}

void text_item_set_colour(TextItem* item, const std::uint8_t rgba[4]) {
  if (in_use(item) && !item->colour_locked) set_text_node_colour(item->node, rgba);
}

void text_item_lock_colour(TextItem* item, int flag) {
  if (in_use(item)) item->colour_locked = static_cast<std::uint8_t>(flag != 0);
}

void text_item_set_string(TextItem* item, const char* string) {
  if (in_use(item)) set_text_node_string(item->node, string ? string : "");
}

void text_item_set_horizontal_flags(TextItem* item, std::uint8_t flags) {
  if (!in_use(item)) return;
  item->horizontal = flags;
  apply_wrap(item);
}

void text_item_set_vertical_flags(TextItem* item, std::uint8_t flags) {
  if (in_use(item)) item->vertical = flags;
}

// The x offset counts only with horizontal alignment 3, the y offset only with vertical alignment
// 3.
void text_item_set_offset(TextItem* item, float x, float y) {
  if (!in_use(item)) return;
  item->offset_x = x;
  item->offset_y = y;
}

const float* text_item_rect(const TextItem* item, float out[4]) {
  if (!in_use(item) || !out) return nullptr;
  out[0] = item->x;
  out[1] = item->y;
  out[2] = item->width;
  out[3] = item->height;
  return out;
}

int text_item_kind(const TextItem* item) { return item ? item->kind : 0; }

// An item that overlaps or just touches the band is shown: with top 0, y -10 and height 12 it
// stays. This sets visibility both ways, so it overrides an earlier text_item_set_visible.
void text_item_clip(TextItem* item, float top, float bottom) {
  if (!in_use(item)) return;
  const bool inside = item->y + item->height >= top && item->y <= bottom;
  set_node_visible(item->node, static_cast<std::uint8_t>(inside));
}

// `pen` and `extents` are read as well as written: the first row starts at the caller's pen, and
// the extents only grow from the values passed in. Rows are measured first and placed second,
// because vertical alignment needs the height of the finished row.
void layout_rows(TextItem* items, int count, float right, float pen[2], float extents[2], int) {
  int first = 0;
  while (first < count) {
    // Measuring pass: up to and including the item that ends the row.
    int last = first;
    for (int i = first; i < count; ++i) {
      last = i;
      TextItem* it = &items[i];
      if (!in_use(it)) {
        // An item not in use takes no room but can still end the row.
        if (it->vertical & kItemEndsRow) break;
        continue;
      }
      const int align = it->horizontal & 15;
      if (align == 3) {
        measure(it, right - (pen[0] + it->offset_x));
        it->x = pen[0] + it->offset_x;
      } else {
        measure(it, right - pen[0]);
        // Alignment 0, 1 or 2 puts none, half or all of the free room to the left. With right 200,
        // pen 50 and width 40 the free room is 110, so x is 50, 105 or 160.
        it->x = pen[0] + (right - pen[0] - it->width) * static_cast<float>(align) / 2.0f;
      }
      it->y = (it->vertical & 15) == 3 ? pen[1] + it->offset_y : pen[1];
      // A centred or right-aligned item depends on the right edge, so the block claims the full
      // width.
      if (align == 1 || align == 2) extents[0] = right;
      else extents[0] = std::max(extents[0], it->x + it->width);
      extents[1] = std::max(extents[1], it->y + it->height);
      pen[0] = it->x + it->width;
      if (it->vertical & kItemEndsRow) break;
    }
    // Placing pass.
    float d = 0.0f;
    for (int i = first; i <= last; ++i) {
      TextItem* it = &items[i];
      if (!in_use(it)) continue;
      const int valign = it->vertical & 15;
      // With 40 from the pen to the row's bottom and an item 16 high, alignment 1 adds 12 and 2
      // adds 24.
      if (valign == 1 || valign == 2)
        it->y += (extents[1] - pen[1] - it->height) * static_cast<float>(valign) / 2.0f;
      // The node gets all the room up to the right edge, not just the measured width.
      const float rect[4] = {it->x, it->y, right - it->x, it->height};
      set_node_rect(it->node, rect, nullptr);
      d = std::max(d, it->y + it->height + kItemLineGap);
    }
    first = last + 1;
    // Leaving here keeps the line gap after the last row out of the extents and leaves the pen at
    // that row's end.
    if (first >= count) break;
    pen[0] = 0.0f;
    if (d > extents[1]) {
      extents[1] = d;
      pen[1] = d;
    } else {
      // Reached, for example, when a row held no item in use and `d` stayed 0; the next row then
      // starts at the bottom reached so far.
      pen[1] = extents[1];
    }
  }
}
