// The position editor. It works on its own copy of the line-up (roles and
// spots of the eleven players of the current set) and writes back only
// the edited player's depth and width, through store_edited_position.
// Which lines the edited player may be confirmed in is decided once, when
// he is selected: his own line always, another line while it has room and
// his own line keeps more than its minimum.
#include "frontend/team_settings/position_editor.h"

#include <algorithm>
#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/side_input.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui_node.h"

namespace {

// Builds a sprite diagram of the pitch and lets one pad move a single player's dot over it in
// whole grid units, converting to drawn units only when a node is placed. Create the panel first,
// then load it, then select a player, because selection reads the roles and spots that loading
// copies. After that, input changes only the cursor and reports a code, while a separate slide
// step moves the panel and must finish before input is accepted. Nothing reaches the edit work
// until the store call, so leaving without it keeps the old spot. An edited value of 255 means no
// player is selected, and the helpers test for it.
constexpr int kKeeperDepth = 2, kKeeperWidth = 52;
constexpr float kUnitX = 5.4375f, kUnitY = 21.0f / 13.0f;
constexpr Rect kPicture{10, 6, 262, 169};
constexpr Uv kPitchCell{1, 1, 262, 169};
constexpr int kLineLimit[3] = {5, 6, 5}, kLineMinimum[3] = {2, 2, 1};
// Grid rectangles as start x, start y, width, height, where the start column itself is not
// covered. The depths covered are therefore 2 to 15, 16 to 34 and 35 to 47, which must stay in
// step with grid_line_of.
constexpr std::int16_t kLineRects[3][4] = {{1, 5, 14, 94}, {15, 5, 19, 94}, {34, 5, 13, 94}};
constexpr Rgba kLineColours[3] = {{40, 120, 100, 128}, {56, 120, 56, 128}, {120, 80, 30, 128}};
// Indexed by role_position_code, in the same rectangle form as the line table, so a code has to
// lie in 0..16 and a new code needs a row here.
constexpr std::int16_t kCodeAreas[17][4] = {{1, 29, 14, 46},  {1, 29, 14, 46},  {1, 29, 14, 46},  {1, 29, 14, 46},
                                            {1, 5, 14, 30},   {1, 69, 14, 30},  {15, 29, 13, 46}, {15, 5, 19, 30},
                                            {15, 69, 19, 30}, {18, 17, 13, 70}, {15, 5, 19, 30},  {15, 69, 19, 30},
                                            {21, 29, 13, 46}, {34, 5, 13, 30},  {34, 69, 13, 30}, {34, 17, 9, 70},
                                            {34, 29, 13, 46}};
constexpr std::uint32_t kTitleText = 0x3f0024;
constexpr float kDotSize = 5.0f;
constexpr int kBevelWithoutCentre = 2;
constexpr std::uint8_t kZoneFillAlpha = 160;
// First index the side, second the player's position flag, which is why both are reduced to 0 or 1
// before use.
constexpr Rgba kDotColours[2][2] = {{{20, 78, 97, 255}, {40, 156, 194, 255}}, {{112, 54, 120, 255}, {224, 108, 240, 255}}};

void place_dot(Sprite* s, const float at[2]) {
  if (s) set_sprite_rect(s, kPicture.x + at[0] - kDotSize / 2, kPicture.y + at[1] - kDotSize / 2, kDotSize, kDotSize);
}

// The label's top left corner sits on the dot and is pulled back only at the right and bottom
// edges. At depth 47 the dot is at 255.6, and 255.6 + 40 passes 262, so the label starts at 222
// instead.
void place_position_label(PositionEditor& e) {
  if (!e.label) return;
  float at[2];
  grid_to_diagram(e, e.cursor_x, e.cursor_y, at);
  const float width = 40.0f;
  float x = at[0], y = at[1];
  if (y + 16 > kPicture.h) y = kPicture.h - 16;
  if (x + width > kPicture.w) x = kPicture.w - width;
  place_node(e.label, {kPicture.x + x, kPicture.y + y, width, 16});
}

// Dot and label both derive from the cursor, so every change of cursor_x or cursor_y is followed
// by this call to keep them together.
void move_cursor_nodes(PositionEditor& e) {
  float at[2];
  grid_to_diagram(e, e.cursor_x, e.cursor_y, at);
  place_dot(e.cursor, at);
  place_position_label(e);
}

bool at_stored_spot(const PositionEditor& e) {
  return e.edited < kEditorPlayers && e.cursor_x == e.spot_x[e.edited] && e.cursor_y == e.spot_y[e.edited];
}

}  // namespace

// Whole-number arithmetic in which 128 leaves a channel as it is: 96 at 236 gives 177, and 96 at
// 48 gives 36. The cap at 255 keeps bright channels from wrapping when narrowed to a byte.
Rgba scale_colour(Rgba c, int f) {
  auto one = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, v * f / 128)); };
  return {one(c.r), one(c.g), one(c.b), c.a};
}

void add_bevel(UiNode* holder, const float* position, const Rect& r, int flags, float a, float b, Rgba base) {
  if (!holder) return;
  // Capping at half the size keeps the inner corners from crossing over in a small rectangle; at
  // exactly half they meet and the centre has no area.
  a = std::min(a, r.w / 2), b = std::min(b, r.h / 2);
  const float dx = position ? position[0] : 0.0f, dy = position ? position[1] : 0.0f;
  const float x = r.x + dx, y = r.y + dy;
  // Points 0 to 3 are the outer corners and 4 to 7 the inner ones, each group in the order top
  // left, top right, bottom left, bottom right. The side table below relies on this numbering.
  const float pt[8][2] = {{x, y},         {x + r.w, y},         {x, y + r.h},         {x + r.w, y + r.h},
                          {x + a, y + b}, {x + r.w - a, y + b}, {x + a, y + r.h - b}, {x + r.w - a, y + r.h - b}};
  // Corners of each side in strip order, and the light each corner takes.
  static constexpr int kSides[4][4] = {{0, 1, 4, 5}, {6, 7, 2, 3}, {0, 4, 2, 6}, {5, 1, 7, 3}};
  static constexpr int kLight[4][4] = {{236, 208, 188, 160}, {104, 80, 80, 48}, {196, 144, 160, 136}, {112, 80, 80, 48}};
  auto quad = [&](const int (&corner)[4], const Rgba (&colour)[4]) {
    // The unit rectangle and single colour are only placeholders; the vertex and colour calls
    // below replace them with the slanted shape and its four corner colours.
    Sprite* sp = add_colour_sprite(holder, {0, 0, 1, 1}, colour[0]);
    if (!sp) return;
    float v[4][4] = {};
    std::uint8_t c[16];
    for (int i = 0; i < 4; ++i) {
      v[i][0] = pt[corner[i]][0], v[i][1] = pt[corner[i]][1];
      c[4 * i] = colour[i].r, c[4 * i + 1] = colour[i].g, c[4 * i + 2] = colour[i].b, c[4 * i + 3] = colour[i].a;
    }
    set_sprite_vertices(sp, v);
    set_sprite_colours(sp, c);
  };
  for (int side = 0; side < 4; ++side) {
    Rgba colour[4];
    for (int i = 0; i < 4; ++i) colour[i] = scale_colour(base, kLight[side][i]);
    quad(kSides[side], colour);
  }
  if (!(flags & 2)) quad({4, 5, 6, 7}, {base, base, base, base});
}

// The side bars start 2 units down and are 4 shorter than the rectangle, so the corners belong to
// the top and bottom bars alone and are not drawn twice.
void add_rect_outline(UiNode* holder, const Rect& r, Rgba c) {
  add_colour_sprite(holder, {r.x, r.y, r.w, 2}, c);
  add_colour_sprite(holder, {r.x, r.y + r.h - 2, r.w, 2}, c);
  add_colour_sprite(holder, {r.x, r.y + 2, 2, r.h - 4}, c);
  add_colour_sprite(holder, {r.x + r.w - 2, r.y + 2, 2, r.h - 4}, c);
}

int grid_line_of(int x) { return x <= 15 ? 0 : x <= 34 ? 1 : 2; }

// Looks only at depth. The answer holds for the player selected last, since select_edited_player
// fills line_open.
int grid_line_open(const PositionEditor& e, int x) { return e.line_open[grid_line_of(x)]; }

// Mirroring flips both axes, a half turn of the pitch. For a mirrored side (10, 30) becomes (38,
// 74) and is drawn at about (206.6, 119.5). The result is relative to the picture, so callers add
// its corner to get panel units.
void grid_to_diagram(const PositionEditor& e, int x, int y, float out[2]) {
  if (e.mirror) x = 48 - x, y = 104 - y;
  out[0] = static_cast<float>(x) * kUnitX;
  out[1] = static_cast<float>(y) * kUnitY;
}

// The right and bottom tests are separate, so the box can turn on one axis alone. With the dot at
// 210 and a width of 100, 310 reaches 272 and the box starts at 110, ending at the dot. A box
// wider than the space left of the dot is held at 0 and overlaps it.
Rect place_popup_at_dot(const PositionEditor& e, float w, float h) {
  float at[2];
  grid_to_diagram(e, e.cursor_x, e.cursor_y, at);
  float x = at[0] + kPicture.x, y = at[1] + kPicture.y;
  if (x + w >= kPicture.x + kPicture.w) x = std::max(0.0f, x - w);
  if (y + h >= kPicture.y + kPicture.h) y = std::max(0.0f, y - h);
  return {x, y, w, h};
}

// The + 1 skips the uncovered start column. The defence rectangle spans depths 2 to 15, drawn from
// 10.875 to 81.5625; mirrored, the ends become 46 and 33 and swap order, so minimum and maximum
// are needed to keep the width positive.
Rect grid_rect_to_diagram(const PositionEditor& e, const std::int16_t r[4]) {
  float a[2], b[2];
  grid_to_diagram(e, r[0] + 1, r[1], a);
  grid_to_diagram(e, r[0] + r[2], r[1] + r[3], b);
  const float x0 = std::min(a[0], b[0]), y0 = std::min(a[1], b[1]);
  return {x0, y0, std::max(a[0], b[0]) - x0, std::max(a[1], b[1]) - y0};
}

void create_position_editor(PositionEditor& e, float x, float y, int side, int mirror, int title_flags, float depth) {
  // This resets the whole structure, so it has to come before any field is set.
  free_position_editor(e);
  e.mirror = static_cast<std::uint8_t>(mirror ? 1 : 0);
  e.side = static_cast<std::uint8_t>(side & 1);
  // Position and target start equal, so a new panel accepts input at once unless a target is set
  // afterwards.
  e.x = e.target_x = static_cast<std::int16_t>(x);
  e.y = e.target_y = static_cast<std::int16_t>(y);
  e.edited = 255;
  e.root = create_screen_root({x, y, kEditorWidth, kEditorHeight}, depth);
  if (!e.root) return;
  e.picture = create_sprite_holder(e.root, 2, nullptr);
  add_bevel(e.picture, nullptr, {0, 0, kEditorWidth, kEditorHeight}, kBevelWithoutCentre, 10, 6, Rgba{96, 96, 96, 255});
  UiNode* pitch = create_sprite_holder(e.root, static_cast<int>(kDrawTextured), nullptr);
  add_texture_sprite(pitch, kPicture, kScreenTexture, kPitchCell);
  // A value outside 0..3 means no title box.
  if (title_flags >= 0 && title_flags < 4) {
    const Rect box{(title_flags & 1) ? 162.0f : 0.0f, (title_flags & 2) ? kEditorHeight : -24.0f, 120, 24};
    UiNode* group = create_screen_group(e.root, depth - 1, &box);
    add_frame_patch(create_sprite_holder(group, static_cast<int>(kDrawTextured), nullptr), {0, 0, box.w, box.h});
    if (UiNode* title = add_text(group, {4, 4, 112, 16}, settings_text_or_blank(kTitleText), Rgba{255, 255, 255, 255}))
      set_text_node_format(title, static_cast<std::uint8_t>(1 | kShrinkToFit));
  }
  e.zones = create_sprite_holder(e.root, 2, nullptr);
  e.overlays = create_sprite_holder(e.root, 2, nullptr);
  for (int i = 0; i < 3; ++i) {
    Rect r = grid_rect_to_diagram(e, kLineRects[i]);
    r.x += kPicture.x, r.y += kPicture.y;
    e.line_overlays[i] = add_colour_sprite(e.overlays, r, kLineColours[i]);
    set_sprite_visible(e.line_overlays[i], 0);
  }
  e.references = create_sprite_holder(e.root, 2, nullptr);
  e.dots = create_sprite_holder(e.root, 2, nullptr);
  for (Sprite*& d : e.player_dots) {
    // White and hidden until load_position_editor gives each dot its place and colour.
    d = add_colour_sprite(e.dots, {0, 0, kDotSize, kDotSize}, Rgba{255, 255, 255, 255});
    set_sprite_visible(d, 0);
  }
  e.cursor = add_colour_sprite(e.dots, {0, 0, kDotSize + 2, kDotSize + 2}, Rgba{240, 96, 72, 255});
  set_sprite_visible(e.cursor, 0);
}

void free_position_editor(PositionEditor& e) {
  // The label was added under the root, so it is freed first, while its parent still exists.
  free_node(e.label);
  free_node(e.root);
  e = PositionEditor{};
}

// The set stores depth and width for the ten outfield players only, so player p is at index p - 1
// and the keeper gets a fixed spot. Loading again while a player is selected refreshes the stored
// spots but leaves the cursor where it is, so a move in progress survives.
void load_position_editor(PositionEditor& e, const TeamEditWork& w) {
  const std::uint8_t* set = current_block(w);
  for (int p = 0; p < kEditorPlayers; ++p) {
    e.role[p] = set[formation::kRoles + p];
    e.spot_x[p] = p == 0 ? kKeeperDepth : set[formation::kDepths + p - 1];
    e.spot_y[p] = p == 0 ? kKeeperWidth : set[formation::kWidths + p - 1];
    e.flag[p] = w.edit.position_flags[p] ? 1 : 0;
    float at[2];
    grid_to_diagram(e, e.spot_x[p], e.spot_y[p], at);
    place_dot(e.player_dots[p], at);
    if (e.player_dots[p]) {
      colour_sprite(e.player_dots[p], kDotColours[e.side][e.flag[p]]);
      set_sprite_visible(e.player_dots[p], p != e.edited ? 1 : 0);
    }
  }
  if (e.edited < kEditorPlayers) move_cursor_nodes(e);
}

// The block must use the same depth and width layout as a formation set. Each call adds eleven
// more dots to those already shown, and they stay until the panel is freed.
void show_reference_dots(PositionEditor& e, const std::uint8_t* block) {
  if (!e.references || !block) return;
  for (int p = 0; p < kEditorPlayers; ++p) {
    float at[2];
    grid_to_diagram(e, p == 0 ? kKeeperDepth : block[formation::kDepths + p - 1],
                    p == 0 ? kKeeperWidth : block[formation::kWidths + p - 1], at);
    Sprite* s = add_colour_sprite(e.references, {0, 0, kDotSize, kDotSize}, Rgba{128, 128, 128, 208});
    place_dot(s, at);
  }
}

void select_edited_player(PositionEditor& e, int row) {
  // Replacing the holder drops the outlines drawn for the previous player.
  if (e.zones) {
    UiNode* parent = e.root;
    free_node(e.zones);
    e.zones = create_sprite_holder(parent, 2, nullptr);
  }
  free_node(e.label);
  // The keeper, row 0, cannot be edited; he and any row past the eleven deselect, after which
  // position_editor_input returns 0.
  if (row <= 0 || row >= kEditorPlayers) {
    e.edited = 255;
    return;
  }
  e.edited = static_cast<std::uint8_t>(row);
  // Lines count from 1 in role_line and from 0 here; a role outside the three lines is not
  // counted.
  const int own = role_line(e.role[row]) - 1;
  int count[3] = {};
  for (int p = 0; p < kEditorPlayers; ++p) {
    const int l = role_line(e.role[p]) - 1;
    if (l >= 0 && l < 3) ++count[l];
  }
  // The order matters: room first, then the minimum closes all three, then the own line reopens
  // even if full. With 5 defenders, 4 midfielders and 1 attacker, the attacker may stay only in
  // attack, while a midfielder may also go to attack but not to the full defence.
  for (int i = 0; i < 3; ++i) e.line_open[i] = count[i] < kLineLimit[i] ? 1 : 0;
  if (own >= 0 && own < 3) {
    if (count[own] <= kLineMinimum[own]) e.line_open[0] = e.line_open[1] = e.line_open[2] = 0;
    e.line_open[own] = 1;
  }
  for (int i = 0; i < 3; ++i)
    if (e.line_overlays[i]) set_sprite_visible(e.line_overlays[i], e.line_open[i]);
  const int code = role_position_code(e.role[row]);
  // His line outlined, and the area of his position code filled and
  // outlined, in the line's colour.
  if (e.zones && own >= 0 && own < 3) {
    auto on_picture = [&](const std::int16_t (&g)[4]) {
      const Rect d = grid_rect_to_diagram(e, g);
      return Rect{kPicture.x + d.x, kPicture.y + d.y, d.w, d.h};
    };
    Rgba solid = kLineColours[own], fill = kLineColours[own];
    solid.a = 255, fill.a = kZoneFillAlpha;
    add_rect_outline(e.zones, on_picture(kLineRects[own]), solid);
    const Rect area = on_picture(kCodeAreas[code]);
    add_colour_sprite(e.zones, area, fill);
    add_rect_outline(e.zones, area, solid);
  }
  for (int p = 0; p < kEditorPlayers; ++p)
    if (e.player_dots[p]) set_sprite_visible(e.player_dots[p], p != row ? 1 : 0);
  e.cursor_x = e.spot_x[row];
  e.cursor_y = e.spot_y[row];
  if (e.cursor) set_sprite_visible(e.cursor, 1);
  // The text comes from the stored role and is not rebuilt as the cursor moves. It is created at
  // the origin, so move_cursor_nodes has to follow to place it.
  e.label = add_text(e.root, {0, 0, 40, 16}, position_code_text(code),
                     Rgba{255, 255, 255, 255}, kSettingsTitleFont);
  move_cursor_nodes(e);
}

int position_editor_input(PositionEditor& e, std::uint8_t source) {
  if (e.x != e.target_x || e.y != e.target_y || e.edited >= kEditorPlayers) return 0;
  const std::uint32_t pressed = side_buttons_pressed(source) & 0x7000;
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    // Back works in two stages: away from the stored spot it returns the cursor there and reports
    // a move, and only a press at that spot leaves.
    if (at_stored_spot(e)) return 1;
    e.cursor_x = e.spot_x[e.edited];
    e.cursor_y = e.spot_y[e.edited];
    move_cursor_nodes(e);
    return 3;
  }
  if (pressed & (kButtonConfirm | kButtonExtra)) {
    const int result = (pressed & kButtonConfirm) ? 2 : 5;
    // The line rule is applied here alone; the cursor may cross closed lines freely. Accepting
    // stores nothing, so the caller must call store_edited_position on 2 or 5.
    if (grid_line_open(e, e.cursor_x)) {
      SD_call(kSoundMenuDecide);
      return result;
    }
    SD_call(kSoundMenuRefused);
    return 4;
  }
  // A mirrored diagram is turned half round, so the directions are turned too and the dot moves
  // the way the user pressed.
  const std::uint32_t d = e.mirror ? side_direction_repeat_rotated(source) : side_direction_repeat(source);
  const int fps = frames_per_second();
  // Makes up for lower frame rates: 1 at 60 frames a second, 2 at 30. A rate of 0 or less counts
  // as 60.
  int step = static_cast<int>(60.0f / static_cast<float>(fps > 0 ? fps : 60));
  if (side_buttons_held(source, kButtonFast)) step *= 2;
  int x = e.cursor_x, y = e.cursor_y;
  // Width moves two units per step because its unit is drawn much smaller, about 1.6 against 5.4
  // for depth.
  if (d & kDirUp) y -= 2 * step;
  else if (d & kDirDown) y += 2 * step;
  if (d & kDirLeft) x -= step;
  else if (d & kDirRight) x += step;
  // The area's start is not included: the default {1, 5, 46, 94} allows depths 2 to 47 and widths
  // 6 to 99. At an edge the cursor stays unchanged and no sound plays.
  x = std::clamp(x, e.area[0] + 1, e.area[0] + e.area[2]);
  y = std::clamp(y, e.area[1] + 1, e.area[1] + e.area[3]);
  if (x == e.cursor_x && y == e.cursor_y) return 0;
  e.cursor_x = static_cast<std::int16_t>(x);
  e.cursor_y = static_cast<std::int16_t>(y);
  move_cursor_nodes(e);
  SD_call(kSoundMenuCursor);
  return 3;
}

// Also recolours the cursor on every call, so it should keep running after it returns 0 or the
// colour stops changing.
int slide_position_editor(PositionEditor& e) {
  const float x = approach_value(e.x, e.target_x, 40), y = approach_value(e.y, e.target_y, 24);
  e.x = static_cast<std::int16_t>(x), e.y = static_cast<std::int16_t>(y);
  if (e.root) place_node(e.root, {static_cast<float>(e.x), static_cast<float>(e.y), kEditorWidth, kEditorHeight});
  if (e.cursor) {
    const std::uint8_t rgba[4] = {240, static_cast<std::uint8_t>(pingpong_byte(96, 144, 4.5f)),
                                  static_cast<std::uint8_t>(pingpong_byte(72, 0, 2.25f)), 255};
    set_sprite_colour(e.cursor, rgba);
  }
  return e.x != e.target_x || e.y != e.target_y ? 1 : 0;
}

// Only the target changes; slide_position_editor does the moving. Targets are cut to whole units
// like the position, so the two can become exactly equal and release input.
void set_panel_target(PositionEditor& e, float x, float y) {
  e.target_x = static_cast<std::int16_t>(x);
  e.target_y = static_cast<std::int16_t>(y);
}

// Makes no line check, so call it only after input returned 2 or 5. The editor's own copy keeps
// the old spot until it is loaded again, and back still compares with that copy.
void store_edited_position(const PositionEditor& e, TeamEditWork& w) {
  if (e.edited < 1 || e.edited > 10) return;
  std::uint8_t* set = current_block(w);
  set[formation::kDepths + e.edited - 1] = static_cast<std::uint8_t>(e.cursor_x);
  set[formation::kWidths + e.edited - 1] = static_cast<std::uint8_t>(e.cursor_y);
}
