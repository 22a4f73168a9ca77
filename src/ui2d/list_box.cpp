/*
 * Builds the list box from one sprite group, which holds the border, plate, bars and arrows, and
 * two text labels kept outside it. Creation lays everything out once from the rectangle; later
 * calls change only depth, visibility, selection and strings. Showing the box and marking a line
 * both store a flag and then run one shared refresh, so either may come first.
 */
#include "ui2d/list_box.h"

#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"

namespace {

constexpr int kListBoxFont = 23;
constexpr float kArrowWidth = 10.0f, kArrowInset = 6.0f, kLineInset = 22.0f;
constexpr std::uint8_t kBorder[4] = {250, 200, 60, 255};
constexpr std::uint8_t kPlate[4] = {12, 20, 52, 235};
constexpr std::uint8_t kBar[4] = {200, 150, 30, 120};
constexpr std::uint8_t kSelectedText[4] = {255, 220, 90, 255};
constexpr std::uint8_t kNormalText[4] = {150, 156, 170, 255};

float line_height(const ListBox& b) { return b.rect[3] / kListBoxLines; }

// A triangle pointing left (dir -1) or right (1), its tip at x.
void set_arrow(Sprite* s, float x, float y, float h, float dir) {
  // The tip fills two of the four corners, folding the quad into a triangle. With dir 1 and x =
  // 194 the back edge lies at 184; with dir -1 and x = 6 it lies at 16.
  const float back = x - dir * kArrowWidth;
  const float c[4][4] = {{back, y, 0, 0}, {x, y + h / 2, 0, 0}, {back, y + h, 0, 0}, {x, y + h / 2, 0, 0}};
  set_sprite_vertices(s, c);
}

void apply_lines(ListBox& b) {
  for (int i = 0; i < kListBoxLines; ++i) {
    // A bar needs both flags, so marking a line in a hidden box does not light its bar.
    set_sprite_visible(b.bars[i], static_cast<std::uint8_t>(b.shown && b.selected[i]));
    set_text_colour(b.texts[i], b.selected[i] ? kSelectedText : kNormalText);
    set_text_visible(b.texts[i], b.shown);
  }
}

}  // namespace

ListBox* list_box_create(int kind, const float rect[4]) {
  if (kind < 0 || kind > 3 || !rect) return nullptr;
  auto* b = new ListBox{};
  b->kind = kind;
  for (int i = 0; i < 4; ++i) b->rect[i] = rect[i];
  const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  b->group = create_sprite_group();
  set_group_draw_mode(b->group, 0);
  b->border = add_sprite(b->group);
  set_sprite_rect(b->border, x - 2, y - 2, w + 4, h + 4);
  set_sprite_colour(b->border, kBorder);
  b->plate = add_sprite(b->group);
  set_sprite_rect(b->plate, x, y, w, h);
  set_sprite_colour(b->plate, kPlate);
  for (int i = 0; i < kListBoxLines; ++i) {
    b->bars[i] = add_sprite(b->group);
    set_sprite_rect(b->bars[i], x + 2, y + line_height(*b) * static_cast<float>(i) + 1, w - 4, line_height(*b) - 2);
    set_sprite_colour(b->bars[i], kBar);
    const float at[4] = {x + kLineInset, y + line_height(*b) * static_cast<float>(i), 0, 1};
    b->texts[i] = create_text_label(kListBoxFont, at, "");
    // The label stays clear of both arrows: for w = 200 it covers x + 22 to x + 178, while the
    // arrows end at x + 16 and start at x + 184.
    set_text_size(b->texts[i], w - 2 * kLineInset, line_height(*b));
    set_text_format(b->texts[i], kAlignCentre);
  }
  for (int a = 0; a < 2; ++a) {
    b->arrows[a] = add_sprite(b->group);
    const float dir = a == 0 ? -1.0f : 1.0f;
    set_arrow(b->arrows[a], a == 0 ? x + kArrowInset : x + w - kArrowInset, y + h / 2 - 8, 16, dir);
    set_sprite_colour(b->arrows[a], kBorder);
    set_sprite_visible(b->arrows[a], static_cast<std::uint8_t>(kind >= 2));
  }
  // Must come last, as the refresh touches both bars and both labels.
  list_box_show(b, 0);
  return b;
}

void list_box_release(ListBox* b) {
  if (!b) return;
  for (TextLabel* t : b->texts)
    if (t) free_text_label(t);
  free_sprite_group(b->group);
  delete b;
}

void list_box_set_depth(ListBox* b, float depth) {
  if (!b) return;
  set_group_depth(b->group, depth);
  // Labels do not follow the group's depth, so they are set here, one unit less: 10 gives 9.
  for (TextLabel* t : b->texts) set_text_depth(t, depth - 1.0f);
}

void list_box_show(ListBox* b, int flag) {
  if (!b) return;
  b->shown = static_cast<std::uint8_t>(flag != 0);
  set_group_visible(b->group, b->shown);
  apply_lines(*b);
}

void list_box_set_line(ListBox* b, int line, int flag) {
  if (!b || line < 0 || line >= kListBoxLines) return;
  // Lines are independent: marking one leaves the other as it was.
  b->selected[line] = static_cast<std::uint8_t>(flag != 0);
  apply_lines(*b);
}

void list_box_set_text(ListBox* b, int line, const char* text) {
  if (!b || line < 0 || line >= kListBoxLines) return;
  set_text_string(b->texts[line], text ? text : "");
}
