/*
 * Runs a menu window with two content buffers, so that new contents can be prepared while the old
 * ones are on screen. window_set_contents fills the hidden buffer, an open call sets the state,
 * and window_update, called once per frame, lays that buffer out, animates the body and swaps the
 * buffers when the opening is done. State 3 is the open window, where cursor changes recolour and
 * resize the rows; state 4 lays out the shown buffer again and returns to 3. window_hide leads
 * through state 6 to 7, the closed window. Most setters only record a change that a later
 * window_update applies.
 */
#include "ui2d/menu_window.h"

#include <algorithm>

#include "ui2d/easy_help.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

namespace {

constexpr float kWindowDepth = 872.0f;
constexpr int kPlateKind = 12;
constexpr int kCursorFrameKind = 3;
// Plate alpha of the rows without the cursor; the cursor's row gets 255.
constexpr std::uint8_t kIdleAlpha = 128;

MenuContents& shown(MenuWindow* w) { return w->buffers[w->current]; }
MenuContents& hidden(MenuWindow* w) { return w->buffers[w->current ^ 1]; }

// Visits every slot of the arrays, filled or not, so the callback must cope with items that hold
// no text.
template <typename Fn>
void for_each_item(MenuContents& c, Fn&& fn) {
  for (TextItem& t : c.titles) fn(t);
  for (TextItem& t : c.lines) fn(t);
  for (MenuRow& r : c.rows) fn(r.item);
}

void release_buffer(MenuContents& c) {
  for_each_item(c, [](TextItem& t) { text_item_release(&t); });
  for (MenuRow& r : c.rows) {
    // The plate is released before the row is reset, because the reset drops the handle. The reset
    // also ends a highlight in progress, so a refilled row does not inherit it.
    if (r.has_plate) frame_part_release(&r.plate);
    r = MenuRow{};
  }
  if (c.cursor) frame_release(c.cursor);
  c.cursor = nullptr;
  c.title_count = c.line_count = c.row_count = 0;
}

void show_buffer(MenuContents& c, int flag) {
  for_each_item(c, [flag](TextItem& t) { text_item_set_visible(&t, flag); });
  for (MenuRow& r : c.rows)
    if (r.has_plate) frame_part_set_visible(&r.plate, flag);
  if (c.cursor) frame_set_visible(c.cursor, flag);
}

void fill_buffer(MenuWindow* w, const MenuWindowContent* content) {
  MenuContents& c = hidden(w);
  // The old items go first, since the loops below write into the same slots. A null content stops
  // here and leaves the buffer empty.
  release_buffer(c);
  if (!content) return;
  c.gap_title = content->gap_title;
  c.gap_lines = content->gap_lines;
  c.gap_rows = content->gap_rows;
  if (const char* s = content_text(&content->title)) {
    text_item_create(&c.titles[0], 3, 17, w->text_node, w->font, s);
    text_item_set_vertical_flags(&c.titles[0], 1);
    c.title_count = 1;
  }
  for (const ContentRef& ref : content->lines)
    if (const char* s = content_text(&ref))
      if (text_item_create(&c.lines[c.line_count], 3, 17, w->text_node, w->font, s)) ++c.line_count;
  for (const ContentRef& ref : content->rows) {
    const char* s = content_text(&ref);
    // A row without text, or whose item cannot be created, takes no slot. If the second of three
    // rows has no text, the third becomes row 1, and window_set_cursor counts in these packed
    // rows.
    if (!s) continue;
    MenuRow& r = c.rows[c.row_count];
    if (!text_item_create(&r.item, 17, 17, w->text_node, w->font, s)) continue;
    frame_part_create_in(&r.plate, 1, kPlateKind, w->rows_node);
    frame_part_set_alpha(&r.plate, kIdleAlpha);
    r.has_plate = 1;
    ++c.row_count;
  }
  if (c.row_count > 0) {
    c.cursor = frame_create_in(kCursorFrameKind, w->rows_node);
    // The frame stays hidden until swap_buffers shows its buffer.
    if (c.cursor) frame_set_visible(c.cursor, 0);
  }
  w->relayout = 1;
}

float inner_width(const MenuWindow* w) {
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  return inner[2];
}

void place_plate(MenuWindow* w, MenuRow& r, float margin) {
  if (!r.has_plate) return;
  const float iw = inner_width(w);
  const float h = r.item.height;
  // The plate is at least 26 high and is centred on the text, with 10 added once the text is
  // taller than 26. With a height of 20 and a margin of 1, the plate starts 4 above the item, is
  // 28 high, begins at x -2 and is 4 wider than the inner width.
  const float d = h > 26.0f ? h + 10.0f : 26.0f;
  const float rect[4] = {-(margin + 1.0f), r.item.y + (h - d) / 2.0f - margin, iw + 2.0f * (margin + 1.0f),
                         d + 2.0f * margin};
  frame_part_set_rect(&r.plate, rect);
}

// Stacks title, lines and rows downwards, each block starting from the extents the previous one
// left. With zero gaps and extents[1] at 40 after the lines, the first row starts at 57; if it
// leaves 77, a second row would start at 88, or the content height is 80 when there is none.
void layout_buffer(MenuWindow* w, MenuContents& c) {
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  const float origin[4] = {inner[0], inner[1], 0.0f, 0.0f};
  set_node_rect(w->text_node, origin, nullptr);
  set_node_rect(w->rows_node, origin, nullptr);
  const float width = inner[2];
  float pen[2] = {0.0f, 0.0f}, extents[2] = {0.0f, 0.0f};
  if (c.title_count) layout_rows(c.titles, kMenuTitleItems, width, pen, extents, w->font);
  pen[0] = 0.0f;
  pen[1] = c.gap_title + extents[1];
  if (c.line_count) {
    if (c.title_count) pen[1] += 6.0f;
    layout_rows(c.lines, kMenuLines, width, pen, extents, w->font);
  }
  if (c.row_count) {
    pen[1] = c.gap_lines + extents[1] + ((c.title_count || c.line_count) ? 17.0f : 3.0f);
    for (int i = 0; i < c.row_count; ++i) {
      pen[0] = 8.0f;
      layout_rows(&c.rows[i].item, 1, width - 4.0f, pen, extents, w->font);
      pen[1] = extents[1] + 11.0f;
    }
  }
  const float content_h = extents[1] + c.gap_rows + (c.row_count ? 3.0f : 0.0f);
  window_body_set_content_size(&w->body, extents[0], content_h);
  window_body_apply(&w->body);
  // Plates wait until the body has been applied, because place_plate reads the body's inner width
  // again.
  for (int i = 0; i < c.row_count; ++i) place_plate(w, c.rows[i], 0.0f);
  // Makes the next update in state 3 colour the rows; the colours set below cover only titles and
  // lines.
  if (c.cursor) w->cursor_changed = 1;
  std::uint8_t colour[4];
  ui_colour(window_body_style(&w->body) == 0 ? 2 : 0, colour);
  for (TextItem& t : c.titles) text_item_set_colour(&t, colour);
  for (TextItem& t : c.lines) text_item_set_colour(&t, colour);
}

void swap_buffers(MenuWindow* w) {
  w->current = static_cast<std::int8_t>(w->current ^ 1);
  show_buffer(shown(w), 1);
  show_buffer(hidden(w), 0);
}

// Each row runs its own cycle: 0 at rest, 1 growing, 2 held, 3 shrinking. Growing sets margins of
// 0.5, 1.0 and 1.5 over three updates, shrinking 1.5, 1.0 and 0.5. A phase under way runs to its
// end before the cursor is looked at again, so a quick pass over a row still plays both.
void step_highlights(MenuWindow* w) {
  MenuContents& c = shown(w);
  for (int i = 0; i < c.row_count; ++i) {
    MenuRow& r = c.rows[i];
    const bool on = i == w->cursor;
    switch (r.highlight) {
      case 0:
        if (on) r.highlight = 1, r.count = 0;
        break;
      case 1:
        ++r.count;
        place_plate(w, r, static_cast<float>(r.count) * 0.5f);
        if (r.count >= 3) r.highlight = 2;
        break;
      case 2:
        if (!on) r.highlight = 3, r.count = 0;
        break;
      default:
        ++r.count;
        place_plate(w, r, 2.0f - static_cast<float>(r.count) * 0.5f);
        if (r.count >= 3) r.highlight = 0;
        break;
    }
  }
}

void apply_cursor_colours(MenuWindow* w) {
  MenuContents& c = shown(w);
  std::uint8_t on[4], off[4];
  ui_colour(3, on);
  ui_colour(2, off);
  for (int i = 0; i < c.row_count; ++i) {
    MenuRow& r = c.rows[i];
    text_item_set_colour(&r.item, i == w->cursor ? on : off);
    if (r.has_plate) frame_part_set_alpha(&r.plate, i == w->cursor ? 255 : kIdleAlpha);
  }
  w->cursor_changed = 0;
}

void place_cursor_frame(MenuWindow* w) {
  MenuContents& c = shown(w);
  // The cursor is limited by kMenuRows and not by the filled rows, so it may point past row_count;
  // the frame then stays where it was.
  if (!c.cursor || w->cursor >= c.row_count || !c.rows[w->cursor].has_plate) return;
  float rect[4];
  if (!frame_part_get_rect(&c.rows[w->cursor].plate, rect)) return;
  // Inset by 4 on each side, hence 8 off width and height. As this runs on every update, the frame
  // follows the plate while it grows or shrinks.
  const float inset[4] = {rect[0] + 4.0f, rect[1] + 4.0f, rect[2] - 8.0f, rect[3] - 8.0f};
  frame_set_rect(c.cursor, inset);
}

// The index is checked against the array size, not the filled count, so the result may be an
// unused slot; the text and colour setters test its kind for that reason.
TextItem* item_of(MenuContents& c, int part, int index) {
  if (part == 0 && index >= 0 && index < kMenuTitleItems) return &c.titles[index];
  if (part == 1 && index >= 0 && index < kMenuLines) return &c.lines[index];
  if (part == 2 && index >= 0 && index < kMenuRows) return &c.rows[index].item;
  return nullptr;
}

void finish_opening(MenuWindow* w) {
  // The swap comes before the nodes are shown, so the previous contents do not appear again.
  swap_buffers(w);
  set_node_visible(w->rows_node, 1);
  set_node_visible(w->text_node, 1);
  if (!w->keep_help_text) {
    hold_help_text();
    w->help_text_held = 1;
  }
  w->state = 3;
}

}  // namespace

MenuWindow* window_create(int font) {
  auto* w = new MenuWindow{};
  w->font = static_cast<std::uint8_t>(font == 33 ? 33 : 23);
  window_body_init(&w->body);
  window_body_set_style(&w->body, 0);
  w->rows_node = create_group_node(w->body.root);
  w->text_node = create_group_node(w->body.root);
  set_node_visible(w->rows_node, 0);
  set_node_visible(w->text_node, 0);
  w->icons = node_create_sprites(w->text_node);
  node_set_draw_mode(w->icons, 1);
  set_node_visible(w->icons, 1);
  window_body_set_depth(&w->body, kWindowDepth);
  set_node_depth(w->rows_node, kWindowDepth);
  set_node_depth(w->text_node, kWindowDepth + 1.0f);
  // Centred on the origin: -177 is half of -354 and -184 half of -368.
  const float rect[4] = {-177.0f, -184.0f, 354.0f, 368.0f};
  window_body_set_rect(&w->body, rect);
  window_body_set_alignment(&w->body, 8);
  return w;
}

MenuWindow* window_create_default() { return window_create(23); }

void window_release(MenuWindow* w) {
  if (!w) return;
  // The hold taken in finish_opening is given back here when the window is released without having
  // been closed.
  if (w->help_text_held) release_help_text();
  for (MenuContents& c : w->buffers) {
    for (MenuRow& r : c.rows)
      if (r.has_plate) frame_part_release(&r.plate), r.has_plate = 0;
    if (c.cursor) frame_release(c.cursor);
    c.cursor = nullptr;
  }
  // The body frees every node under it, the text items' nodes included.
  window_body_release(&w->body);
  delete w;
}

void window_set_contents(MenuWindow* w, const MenuWindowContent* content) {
  if (w) fill_buffer(w, content);
}

void window_show_contents_now(MenuWindow* w, const MenuWindowContent* content) {
  if (!w) return;
  fill_buffer(w, content);
  // Instant for this opening only: window_update puts the window's own setting back once the body
  // is open.
  window_body_set_instant(&w->body, 1);
  w->state = 1;
}

void window_open_zoom(MenuWindow* w) {
  if (!w) return;
  set_node_visible(w->rows_node, 0);
  set_node_visible(w->text_node, 0);
  w->state = 1;
}

void window_open_fade(MenuWindow* w) {
  if (w) w->state = 2;
}

void window_hide(MenuWindow* w) {
  if (!w) return;
  set_node_visible(w->rows_node, 0);
  set_node_visible(w->text_node, 0);
  w->state = 6;
}

void window_move(MenuWindow* w, float x, float y) {
  if (!w) return;
  // Only the position changes; the wanted size is kept. State 4 then lays out the shown buffer at
  // the new place.
  const float rect[4] = {x, y, w->body.wanted[2], w->body.wanted[3]};
  window_body_set_rect(&w->body, rect);
  w->state = 4;
}

void window_update(MenuWindow* w) {
  if (!w) return;
  switch (w->state) {
    case 1:
    case 2: {
      if (w->relayout) {
        layout_buffer(w, hidden(w));
        w->relayout = 0;
      }
      const int done = w->state == 1 ? window_body_open_zoom(&w->body) : window_body_open_fade(&w->body);
      if (done) {
        if (w->state == 1) window_body_set_instant(&w->body, w->instant);
        finish_opening(w);
      }
      break;
    }
    case 3:
      step_highlights(w);
      if (w->cursor_changed) apply_cursor_colours(w);
      break;
    case 4:
      layout_buffer(w, shown(w));
      // The body is brought to its new rectangle within this update, and the caller's instant
      // setting is restored straight after.
      window_body_set_instant(&w->body, 1);
      window_body_open_zoom(&w->body);
      window_body_set_instant(&w->body, w->instant);
      w->state = 3;
      break;
    case 6:
      if (window_body_close_fade(&w->body)) {
        // The closed contents move to the hidden buffer, so opening again without a new fill shows
        // them once more, while a new fill replaces them.
        swap_buffers(w);
        if (w->help_text_held) {
          release_help_text();
          w->help_text_held = 0;
        }
        w->state = 7;
      }
      break;
    default: break;
  }
  place_cursor_frame(w);
}

int window_phase(const MenuWindow* w) {
  if (!w) return -1;
  // Phases by state: 0 not opened, 1 opening (1, 2), 2 open (3, 4), 3 closing (5, 6), 4 closed
  // (7).
  static constexpr int kPhase[8] = {0, 1, 1, 2, 2, 3, 3, 4};
  return w->state < 8 ? kPhase[w->state] : 4;
}

void window_set_cursor(MenuWindow* w, int row) {
  if (!w) return;
  w->cursor = static_cast<std::int8_t>(std::clamp(row, 0, kMenuRows - 1));
  w->cursor_changed = 1;
}

void window_set_depth(MenuWindow* w, float depth) {
  if (!w) return;
  window_body_set_depth(&w->body, depth);
  set_node_depth(w->rows_node, depth);
  set_node_depth(w->text_node, depth - 2.0f);
}

void window_set_layer(MenuWindow* w, int layer) {
  if (!w) return;
  window_body_set_layer(&w->body, static_cast<float>(layer));
  set_node_layer(w->rows_node, layer);
  set_node_layer(w->text_node, layer);
}

void window_set_visible(MenuWindow* w, int flag) {
  if (!w) return;
  set_group_visible(w->body.dimmer_group, static_cast<std::uint8_t>(flag != 0));
  set_node_visible(w->body.root, static_cast<std::uint8_t>(flag != 0));
}

void window_set_dimmer_visible(MenuWindow* w, int flag) {
  if (w) set_group_visible(w->body.dimmer_group, static_cast<std::uint8_t>(flag != 0));
}

// The relayout flag is read only while opening. An open window lays its contents out to the new
// setting when window_move or window_set_item_text puts it in state 4; the same holds for shape,
// alignment and rectangle.
void window_set_style(MenuWindow* w, int style) {
  if (!w) return;
  window_body_set_style(&w->body, style);
  w->relayout = 1;
}
void window_set_shape(MenuWindow* w, int shape) {
  if (!w) return;
  window_body_set_shape(&w->body, shape);
  w->relayout = 1;
}
void window_set_alignment(MenuWindow* w, int alignment) {
  if (!w) return;
  window_body_set_alignment(&w->body, alignment);
  w->relayout = 1;
}
void window_set_rect(MenuWindow* w, const float rect[4]) {
  if (!w) return;
  window_body_set_rect(&w->body, rect);
  w->relayout = 1;
}
void window_set_collapsed_rect(MenuWindow* w, const float rect[4]) {
  if (w) window_body_set_collapsed_rect(&w->body, rect);
}

void window_set_instant(MenuWindow* w, int flag) {
  // Accepted only at rest, because in the other states the body's flag may hold a temporary value
  // that window_update is about to replace with w->instant.
  if (!w || (w->state != 0 && w->state != 3 && w->state != 7)) return;
  window_body_set_instant(&w->body, flag);
  w->instant = static_cast<std::uint8_t>(flag != 0);
}

void window_keep_help_text(MenuWindow* w, int flag) {
  if (w) w->keep_help_text = static_cast<std::uint8_t>(flag != 0);
}

void window_set_item_text(MenuWindow* w, int part, int index, const ContentRef* ref) {
  if (!w) return;
  TextItem* t = item_of(shown(w), part, index);
  if (!t || t->kind != 1) return;
  const char* s = content_text(ref);
  text_item_set_string(t, s ? s : "");
  w->state = 4;
}

void window_set_item_colour(MenuWindow* w, int shown_buffer, int part, int index, const std::uint8_t rgba[4]) {
  if (!w) return;
  TextItem* t = item_of(shown_buffer ? shown(w) : hidden(w), part, index);
  if (!t || t->kind != 1) return;
  // The lock is lifted for this one write and set again after it, as layout_buffer and
  // apply_cursor_colours also colour these items.
  text_item_lock_colour(t, 0);
  text_item_set_colour(t, rgba);
  text_item_lock_colour(t, 1);
}
void window_set_shown_item_colour(MenuWindow* w, int part, int index, const std::uint8_t rgba[4]) {
  window_set_item_colour(w, 1, part, index, rgba);
}
void window_set_next_item_colour(MenuWindow* w, int part, int index, const std::uint8_t rgba[4]) {
  window_set_item_colour(w, 0, part, index, rgba);
}

// Works on the hidden buffer, so it belongs after window_set_contents, which releases the old
// items, and before the opening swaps the buffers. window_set_line_flags follows the same order.
void window_set_item_offset(MenuWindow* w, int part, int index, float x) {
  if (!w) return;
  TextItem* t = item_of(hidden(w), part, index);
  if (!t) return;
  text_item_set_offset(t, x, 0.0f);
  w->relayout = 1;
}

void window_set_line_flags(MenuWindow* w, int line, std::uint8_t flags) {
  if (!w || line < 0 || line >= kMenuLines) return;
  text_item_set_horizontal_flags(&hidden(w).lines[line], flags);
  w->relayout = 1;
}

// The pointer leads into the window itself. After the next swap it names the hidden buffer, which
// a new fill empties, so fetch it again after each opening or closing.
const MenuContents* window_shown_contents(const MenuWindow* w) { return w ? &w->buffers[w->current] : nullptr; }
