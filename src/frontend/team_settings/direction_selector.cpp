/*
 * Shows a panel for picking up to two of eight directions around a centre cell. All state lives in
 * the caller's `DirectionSelector`; the functions that change it rebuild the whole drawing through
 * `redraw`. `direction_selector_input` moves the cursor and reports what was pressed, but leaves
 * `picked` alone, so the caller answers a confirmation with `set_direction_picked`. Create the
 * selector first, then open it, and apply restrictions after opening, because opening makes every
 * cell available again.
 */
#include "frontend/team_settings/direction_selector.h"

#include "frontend/team_settings/side_input.h"
#include "sound/sound.h"
#include "ui2d/sprites.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

struct CellPlace {
  float x, y, w, h;
  std::int16_t u, v;
  std::uint8_t next[4];  // left, right, up, down
};
// Cell 0 is the centre; 1 to 8 run clockwise from the left, so 3 is the top and 5 the right. A
// `next` entry naming its own cell is an edge: cell 3 has 3 for up.
constexpr CellPlace kCells[kSelectorCells] = {
    {107, 50, 20, 14, 491, 225, {1, 5, 3, 7}}, {85, 49, 15, 15, 471, 240, {1, 0, 2, 8}},
    {92, 32, 15, 15, 455, 240, {1, 3, 3, 1}},  {110, 24, 15, 15, 375, 240, {2, 4, 3, 0}},
    {128, 32, 15, 15, 391, 240, {3, 5, 3, 5}}, {134, 49, 15, 15, 407, 240, {0, 5, 4, 6}},
    {128, 66, 15, 15, 423, 240, {7, 5, 5, 7}}, {110, 74, 15, 15, 439, 240, {8, 6, 0, 7}},
    {92, 66, 15, 15, 487, 240, {1, 7, 1, 7}},
};
constexpr Rgba kAvailable{255, 255, 255, 255}, kUnavailable{128, 128, 128, 255}, kPicked{255, 224, 77, 255};
constexpr Rgba kGround{0, 0, 0, 255}, kGrey{205, 205, 205, 255}, kArrowMark{128, 128, 128, 255};
constexpr std::uint32_t kHeaderText = 0x3f001f;
constexpr float kArrowX[2] = {92, 127}, kArrowY = 3;
constexpr std::int16_t kCursorU[2] = {496, 504}, kCursorV = 179;

const char* text_or_blank(std::uint32_t id) {
  const char* t = get_text(id);
  return t ? t : "";
}

// 0 in `picked` means a free place, so without the test for cell > 0 the centre would count as
// picked whenever a place was free.
bool is_picked(const DirectionSelector& d, int cell) { return cell > 0 && (d.picked[0] == cell || d.picked[1] == cell); }

// The place a cell is drawn at: a mirrored selector draws cells 1..4 at the
// places of 5..8 and the other way round.
int drawn_place(const DirectionSelector& d, int cell) {
  // Adding or subtracting 4 gives the opposite cell, a half turn: 1 goes to 5 and 3 to 7, while
  // the centre stays.
  if (!d.applied_mirror || cell == 0) return cell;
  return cell <= 4 ? cell + 4 : cell - 4;
}

void redraw(DirectionSelector& d) {
  // Without a node the setters still store their values, and nothing is drawn.
  if (!d.node) return;
  free_node(d.drawn);
  d.drawn = create_screen_group(d.node, 0, nullptr);
  set_node_visible(d.node, d.shown);
  UiNode* h = create_sprite_holder(d.drawn, 2, nullptr);
  // The black areas go down first and the coloured boxes leave gaps over them: boxes ending at 81
  // and 117 with the next starting at 82 and 118 leave lines one unit wide.
  add_colour_sprite(h, {0, 0, 152, 22}, kGround);
  add_colour_sprite(h, {81, 22, 71, 70}, kGround);
  add_colour_sprite(h, {1, 1, 80, 20}, side_colour(d.side));
  add_colour_sprite(h, {82, 1, 35, 20}, kGrey);
  add_colour_sprite(h, {118, 1, 33, 20}, kGrey);
  add_colour_sprite(h, {82, 22, 69, 69}, kGrey);
  // The glyphs are cut from the screen texture and take their mark's colour.
  UiNode* glyphs = create_sprite_holder(d.drawn, static_cast<int>(kDrawTextured), nullptr);
  for (int i = 0; i < 2; ++i)
    if (d.picked[i]) {
      Sprite* s = add_texture_sprite(glyphs, {kArrowX[i], kArrowY, 15, 15}, kScreenTexture,
                                     direction_glyph_cell_uv(d.picked[i], d.mirror));
      colour_sprite(s, kArrowMark);
    }
  for (int c = 0; c < kSelectorCells; ++c) {
    const CellPlace& at = kCells[drawn_place(d, c)];
    const CellPlace& glyph = kCells[c];
    Sprite* s = add_texture_sprite(glyphs, {at.x, at.y, at.w, at.h}, kScreenTexture,
                                   {glyph.u, glyph.v, static_cast<std::int16_t>(glyph.w), static_cast<std::int16_t>(glyph.h)});
    // Picked takes precedence over available, so a picked cell keeps its highlight even when it is
    // unavailable.
    colour_sprite(s, is_picked(d, c) ? kPicked : d.available[c] ? kAvailable : kUnavailable);
  }
  // The cursor: two end pieces around the cell, 24 apart on the centre and
  // 17 on the others.
  const CellPlace& at = kCells[drawn_place(d, d.cell)];
  // The gap is the frame's width less one 6-wide end piece: 30 - 6 = 24 and 23 - 6 = 17. For cell
  // 1, unmirrored, the pieces start at 81 and 98.
  const Rect r = d.cell == 0 ? Rect{102, 48, 30, 18} : Rect{at.x - 4, at.y - 1, 23, 18};
  const float gap = d.cell == 0 ? 24 : 17;
  for (int i = 0; i < 2; ++i)
    add_texture_sprite(glyphs, {r.x + gap * static_cast<float>(i), r.y, 6, 18}, kScreenTexture, {kCursorU[i], kCursorV, 6, 18});
  add_text(d.drawn, {3, 2, 78, 18}, text_or_blank(kHeaderText), kAvailable);
}

}  // namespace

// An invalid cell or way leads to the centre, so the result can always be used as a cell.
int direction_neighbour(int cell, int way) {
  if (cell < 0 || cell >= kSelectorCells || way < 0 || way > 3) return 0;
  return kCells[cell].next[way];
}

Uv direction_glyph_cell_uv(int direction, int mirror) {
  if (direction < 1 || direction > 8) return Uv{};
  const CellPlace& g = kCells[direction_glyph_index(direction, mirror)];
  return {g.u, g.v, 15, 15};
}

int direction_glyph_index(int direction, int mirror) {
  if (direction < 1 || direction > 8) return 0;
  // With the mirror, 1 gives (1 + 3) % 8 + 1 = 5 and 8 gives 11 % 8 + 1 = 4; without it the
  // direction comes back unchanged.
  return (mirror ? (direction + 3) % 8 : direction - 1) + 1;
}

void create_direction_selector(DirectionSelector& d, int side, float x, float y, float depth) {
  // Must come before the assignment below, which would otherwise drop the old node's pointer.
  free_direction_selector(d);
  d = DirectionSelector{};
  d.side = static_cast<std::uint8_t>(side & 1);
  d.node = create_screen_root({x, y, 152, 92}, depth);
  redraw(d);
}

void free_direction_selector(DirectionSelector& d) {
  // The drawing is a child of the node and goes with it, so the pointer is only cleared.
  d.drawn = nullptr;
  free_node(d.node);
}

// Keeps `cell`, `mirror` and `restricted`; opening sets the first two itself.
void reset_direction_selector(DirectionSelector& d) {
  d.picked[0] = d.picked[1] = 0;
  for (std::uint8_t& a : d.available) a = 1;
  d.shown = 0;
  redraw(d);
}

void open_direction_selector(DirectionSelector& d, int mirror) {
  reset_direction_selector(d);
  d.mirror = mirror ? 1 : 0;
  d.applied_mirror = d.mirror;
  d.shown = 1;
  d.cell = 0;
  redraw(d);
}

void set_direction_restricted(DirectionSelector& d, int on) {
  d.restricted = on ? 1 : 0;
  // Leaves the middle row, cells 1, 0 and 5. With up and down ignored by the input, left and right
  // cannot lead off it. Switching the restriction off does not restore the other cells; a reset
  // does.
  if (on)
    for (int c = 0; c < kSelectorCells; ++c) d.available[c] = c == 0 || c == 1 || c == 5 ? 1 : 0;
  redraw(d);
}

// Does not ask whether the cell is available: the cursor may rest on an unavailable one, and
// confirming there is refused.
void select_direction_cell(DirectionSelector& d, int cell) {
  if (cell < 0 || cell >= kSelectorCells) return;
  d.cell = static_cast<std::uint8_t>(cell);
  redraw(d);
}

int direction_selector_cell(const DirectionSelector& d) { return d.cell; }

void set_direction_available(DirectionSelector& d, int cell, int on) {
  if (cell < 0 || cell >= kSelectorCells) return;
  d.available[cell] = on ? 1 : 0;
  redraw(d);
}

// A repeated direction, or a third one, is ignored. Removing one does not shift the other: from 3
// and 7, taking out 3 and adding 2 gives 2 and 7.
void set_direction_picked(DirectionSelector& d, int direction, int on) {
  if (direction < 1 || direction > 8) return;
  if (on) {
    if (!is_picked(d, direction)) {
      if (d.picked[0] == 0) d.picked[0] = static_cast<std::uint8_t>(direction);
      else if (d.picked[1] == 0) d.picked[1] = static_cast<std::uint8_t>(direction);
    }
  } else {
    for (std::uint8_t& p : d.picked)
      if (p == direction) p = 0;
  }
  redraw(d);
}

// Returns 0 for no change, 1 for back, 2 for a confirmed cell, 3 for a cursor move and 4 for a
// refused cell. Back is tested first and wins over a confirmation in the same frame.
int direction_selector_input(DirectionSelector& d, std::uint8_t source) {
  const std::uint32_t pressed = side_buttons_pressed(source);
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if (pressed & kButtonConfirm) {
    if (d.available[d.cell]) {
      SD_call(kSoundMenuDecide);
      return 2;
    }
    SD_call(kSoundMenuRefused);
    return 4;
  }
  // A mirrored panel is drawn half a turn round, so the directions are read rotated to keep the
  // cursor moving the way that was pressed.
  const std::uint32_t dir = d.mirror ? side_direction_repeat_rotated(source) : side_direction_repeat(source);
  int next = d.cell;
  if (dir & kDirLeft) next = direction_neighbour(d.cell, 0);
  else if (dir & kDirRight) next = direction_neighbour(d.cell, 1);
  else if (!d.restricted && (dir & kDirUp)) next = direction_neighbour(d.cell, 2);
  else if (!d.restricted && (dir & kDirDown)) next = direction_neighbour(d.cell, 3);
  // At an edge the neighbour is the cell itself, so there is neither a sound nor a redraw.
  if (next == d.cell) return 0;
  select_direction_cell(d, next);
  SD_call(kSoundMenuCursor);
  return 3;
}
