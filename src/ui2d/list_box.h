// The list box: a small plate of two text lines between a left and a right
// arrow, the widget a screen shows for a short choice (the kit screen's
// first or second kit of the part being edited) or as a page indicator. A
// line marked selected is drawn gold on a gold bar, the other grey. Created
// hidden; the owner shows it, sets its lines and frees it.
#pragma once

#include <cstdint>

struct Sprite;
struct SpriteGroup;
struct TextLabel;

constexpr int kListBoxLines = 2;

// Lifetime: from list_box_create to list_box_release (the screen's).
struct ListBox {
  std::int32_t kind = 0;  // 0..3; kinds 2 and 3 show their arrows
  float rect[4] = {};     // x, y, width, height in 2D units
  SpriteGroup* group = nullptr;
  Sprite* border = nullptr;
  Sprite* plate = nullptr;
  Sprite* bars[kListBoxLines] = {};
  Sprite* arrows[2] = {};
  TextLabel* texts[kListBoxLines] = {};
  std::uint8_t selected[kListBoxLines] = {};
  std::uint8_t shown = 0;
};

// Null for a kind outside 0..3 or without a rectangle.
ListBox* list_box_create(int kind, const float rect[4]);
void list_box_release(ListBox* box);
void list_box_set_depth(ListBox* box, float depth);
void list_box_show(ListBox* box, int flag);
// Marks line 0 or 1 selected (1) or normal (0).
void list_box_set_line(ListBox* box, int line, int flag);
void list_box_set_text(ListBox* box, int line, const char* text);
