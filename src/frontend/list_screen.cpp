/*
 * Copies a screen's row texts into the ListScreen and shows them in a sub menu, whose rows are
 * then rewritten one at a time from those copies.
 */
#include "frontend/list_screen.h"

#include <algorithm>
#include <cstring>

#include "ui2d/sub_menu.h"
#include "ui2d/ui_node.h"

namespace {

void copy_row(char* out, const char* text) {
  std::strncpy(out, text ? text : "", kListScreenText - 1);
  out[kListScreenText - 1] = 0;
}

}  // namespace

void list_screen_open(ListScreen& s, const char* const* rows, int count, int cursor) {
  // Opening again replaces the old menu.
  list_screen_close(s);
  s.count = std::clamp(count, 0, kListScreenRows);
  const char* texts[kListScreenRows] = {};
  std::int32_t icons[kListScreenRows];
  for (int i = 0; i < s.count; ++i) {
    copy_row(s.rows[i], rows[i]);
    texts[i] = s.rows[i];
    icons[i] = -1;
  }
  s.menu = sub_menu_create(nullptr);
  sub_menu_open(s.menu, texts, icons, s.count);
  // With no rows the upper limit would be -1, so it is held at 0.
  sub_menu_set_cursor(s.menu, std::clamp(cursor, 0, std::max(0, s.count - 1)));
}

void list_screen_set_row(ListScreen& s, int row, const char* text) {
  if (!s.menu || row < 0 || row >= s.count) return;
  // Compares the 63 characters a row can hold, so an unchanged text, even a longer one cut short,
  // does not touch the node.
  if (std::strncmp(s.rows[row], text ? text : "", kListScreenText - 1) == 0) return;
  copy_row(s.rows[row], text);
  if (UiNode* node = s.menu->items[row].text) set_text_node_string(node, s.rows[row]);
}

void list_screen_set_cursor(ListScreen& s, int row) {
  if (s.menu && row >= 0 && row < s.count) sub_menu_set_cursor(s.menu, row);
}

void list_screen_close(ListScreen& s) {
  if (s.menu) sub_menu_close(s.menu);
  s.menu = nullptr;
  s.count = 0;
}
