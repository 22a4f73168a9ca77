// Menu window: the general pop-up of the menus, a window body holding a
// title, up to eight lines and up to ten selectable rows with a cursor
// frame on the selected row. Contents are double-buffered: new contents go
// into the hidden buffer and the buffers swap when an opening ends, so the
// old contents stay on screen until the new panel has opened.
//
// States: 0 created, 1 opening by zoom, 2 opening by fade, 3 open,
// 4 reshaping, 6 closing by fade, 7 closed.
#pragma once

#include <cstdint>

#include "ui2d/text_items.h"
#include "ui2d/window_body.h"
#include "ui2d/window_frames.h"

constexpr int kMenuTitleItems = 2;
constexpr int kMenuLines = 8;
constexpr int kMenuRows = 10;

struct MenuRow {
  TextItem item;
  FramePiece plate;
  std::uint8_t has_plate = 0;
  std::uint8_t highlight = 0;  // 0 idle, 1 growing, 2 highlighted, 3 shrinking
  std::int8_t count = 0;
};

struct MenuContents {
  TextItem titles[kMenuTitleItems];
  TextItem lines[kMenuLines];
  MenuRow rows[kMenuRows];
  std::uint8_t title_count = 0, line_count = 0, row_count = 0;
  WindowFrame* cursor = nullptr;
  float gap_title = 0.0f, gap_lines = 0.0f, gap_rows = 0.0f;
};

// What a caller fills.
struct MenuWindowContent {
  ContentRef title;
  ContentRef lines[kMenuLines];
  ContentRef rows[kMenuRows];
  float gap_title = 0.0f, gap_lines = 0.0f, gap_rows = 0.0f;
};

struct MenuWindow {
  std::uint8_t state = 0;
  std::uint8_t relayout = 0;
  std::uint8_t cursor_changed = 0;
  std::uint8_t keep_help_text = 0;
  std::uint8_t help_text_held = 0;
  std::uint8_t instant = 0;
  std::uint8_t font = 23;
  std::int8_t current = 0;
  std::int8_t cursor = 0;
  WindowBody body;
  UiNode* rows_node = nullptr;
  UiNode* text_node = nullptr;
  UiNode* icons = nullptr;
  MenuContents buffers[2];
};

MenuWindow* window_create(int font);
MenuWindow* window_create_default();
void window_release(MenuWindow* window);
void window_set_contents(MenuWindow* window, const MenuWindowContent* content);
void window_show_contents_now(MenuWindow* window, const MenuWindowContent* content);
void window_open_zoom(MenuWindow* window);
void window_open_fade(MenuWindow* window);
void window_hide(MenuWindow* window);
void window_move(MenuWindow* window, float x, float y);
void window_update(MenuWindow* window);
int window_phase(const MenuWindow* window);
void window_set_cursor(MenuWindow* window, int row);
void window_set_depth(MenuWindow* window, float depth);
void window_set_layer(MenuWindow* window, int layer);
void window_set_visible(MenuWindow* window, int flag);
void window_set_dimmer_visible(MenuWindow* window, int flag);
void window_set_style(MenuWindow* window, int style);
void window_set_shape(MenuWindow* window, int shape);
void window_set_alignment(MenuWindow* window, int alignment);
void window_set_rect(MenuWindow* window, const float rect[4]);
void window_set_collapsed_rect(MenuWindow* window, const float rect[4]);
void window_set_instant(MenuWindow* window, int flag);
void window_keep_help_text(MenuWindow* window, int flag);
// part 0 title (index 0..1), 1 line (0..7), 2 row (0..9).
void window_set_item_text(MenuWindow* window, int part, int index, const ContentRef* ref);
void window_set_item_colour(MenuWindow* window, int shown, int part, int index, const std::uint8_t rgba[4]);
void window_set_shown_item_colour(MenuWindow* window, int part, int index, const std::uint8_t rgba[4]);
void window_set_next_item_colour(MenuWindow* window, int part, int index, const std::uint8_t rgba[4]);
void window_set_item_offset(MenuWindow* window, int part, int index, float x);
void window_set_line_flags(MenuWindow* window, int line, std::uint8_t flags);
// The buffer on screen (for tests and owners that read the layout back).
const MenuContents* window_shown_contents(const MenuWindow* window);
