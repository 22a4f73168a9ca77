/*
 * Draws a paged list of option rows with value arrows, a cursor bar, a pop-up for long values and
 * two preview cards, and edits the rows from the pad. The screen objects live in one shared face,
 * g_face, so one list can be up at a time; build_option_list makes them and release_option_list
 * gives them back. Between the two, option_list_input changes the caller's OptionList without
 * drawing, and the caller then calls the draw functions, which copy the rows to the labels and
 * place the cursor. The stadium searches at the end use the table alone and need no face.
 */
#include "frontend/option_list.h"

#include <algorithm>
#include <cstdio>

#include "core/system_values.h"
#include "frontend/layout_items.h"
#include "modes/game_data.h"
#include "modes/team_database.h"
#include "ui2d/layouts.h"
#include "ui2d/list_box.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/side_select.h"
#include "sound/sound.h"
#include "match/core/team_data.h"
#include "ui2d/menu_sounds.h"

// Other code refers to stadiums by their index here (mode5_settings.cpp uses rows 9, 18 and 34 by
// number), so rows cannot be inserted or reordered freely. Rows of one region stand together,
// which lets a region search go from block to block. The last row, with name_row 255, is the
// random entry.
const StadiumRow kStadiumTable[kStadiumTableRows] = {
    {0, 2, 20118, 115000, 1957, 0}, {0, 26, 20143, 34611, 1951, 0}, {0, 27, 20144, 53000, 1923, 0},
    {0, 7, 20123, 67000, 1910, 0},  {0, 3, 20119, 38500, 1913, 0},  {0, 15, 20131, 42449, 1997, 0},
    {0, 16, 20132, 45000, 1996, 0}, {0, 21, 20138, 53094, 1880, 0}, {0, 6, 20122, 18500, 1988, 0},
    {0, 17, 20133, 48527, 1972, 0}, {0, 18, 20134, 60031, 1937, 0}, {0, 1, 20117, 83107, 1926, 1},
    {0, 12, 20128, 69041, 1990, 1}, {0, 13, 20129, 82307, 1952, 1}, {0, 14, 20130, 29149, 1923, 1},
    {0, 5, 20121, 65300, 1969, 1},  {0, 19, 20136, 68600, 1974, 1}, {0, 25, 20142, 55000, 2004, 1},
    {0, 23, 20140, 19000, 1946, 1}, {0, 4, 20120, 51200, 1996, 1},  {0, 22, 20139, 52000, 1937, 1},
    {0, 20, 20137, 36608, 1937, 1}, {0, 10, 20126, 32000, 1968, 2}, {0, 24, 20141, 50900, 1989, 2},
    {0, 9, 20125, 58000, 1904, 3},  {0, 11, 20127, 66000, 1971, 3}, {0, 8, 20124, 49350, 1999, 4},
    {0, 28, 20109, 42300, 2001, 4}, {0, 29, 20110, 41800, 1993, 4}, {0, 30, 20111, 70336, 1998, 4},
    {0, 31, 20112, 45409, 1996, 4}, {0, 32, 20113, 60236, 1958, 4}, {0, 33, 20114, 43000, 2001, 4},
    {0, 34, 20115, 63700, 2001, 4}, {0, 0, 20116, 0, 1963, 5},      {0, 255, 20228, 0, 0, 5},
};

namespace {

// ---- the face ----

constexpr int kOptionListEntry = 2;
// These numbers index g_face.labels and are also the keys the labels are attached by in the
// layout: 0 to 12 captions, 13 header, 14 to 26 values, 27 to 31 the preview cards, 32 the pop-up,
// 33 the page counter.
constexpr int kCaptionLabels = 0, kHeaderLabel = 13, kValueLabels = 14, kPopupLabel = 32, kPageLabel = 33,
              kFaceLabels = 34;
constexpr int kRowAnchor = 1;
// Anchors by cursor row r: the value's left end (r + 2) and the pop-up's
// place (r + 15); the pop-up's own parts: its rectangle and arrow points.
constexpr int kValueAnchor = 2, kPopupAnchor = 15, kPopupRect = 60, kPopupLeft = 61, kPopupRight = 62;
constexpr int kPopupSet = 8;
// The page indicator: a list box with its arrows around the page counter,
// shown only on a list of more than one page.
constexpr int kPageIndicatorPart = 63, kPageIndicatorKind = 2;
// The previews: the stadium card (set 4) and the picture card (set 5), placed
// by cursor row r at anchor r + 28 or r + 41 (one further on while the rows
// play another animation than 0); the clip of set 7 between its anchors 58
// and 59.
constexpr int kStadiumSet = 4, kPictureSet = 5, kClipSet = 7;
constexpr int kStadiumPlace = 28, kPicturePlace = 41;
constexpr int kStadiumPicturePart = 55, kPicturePart = 56, kReflectionPart = 57, kClipRect = 58, kClipEnd = 59;
constexpr int kRegionLabel = 27, kCapacityLabel = 28, kYearLabel = 29, kStadiumCounterLabel = 30,
              kPictureCounterLabel = 31;
constexpr std::uint32_t kRegionTexts[6] = {0x66007D, 0x66007E, 0x660090, 0x660091, 0x660092, 0x660093};
constexpr std::uint32_t kCapacityText = 0x12C0052, kYearText = 0x12C0050;
// The reflection under the picture: the picture's lower part upside down,
// fading out downwards.
constexpr float kReflectionUv[12] = {0, 1.0f, 1, 1, 1.0f, 1, 0, 0.64f, 1, 1, 0.64f, 1};
constexpr std::uint8_t kReflectionTopAlpha = 153;
// The value arrows live in marker slots 0 and 1.
constexpr int kLeftArrow = 0, kRightArrow = 1, kArrowShape = 1;
constexpr float kArrowGap = -6.0f, kRightArrowLimit = 205.0f, kRightArrowEdge = 217.0f;
constexpr std::uint32_t kRandomText = 0x200B4;
constexpr std::uint8_t kRowWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kRowGold[4] = {250, 200, 60, 255};
constexpr std::uint8_t kRowGrey[4] = {120, 124, 136, 255};
constexpr std::uint8_t kCursorColour[4] = {200, 150, 30, 110};

// A preview: its card (a layout item), the sprite group of its picture and
// the range of face labels it carries.
struct PreviewCard {
  LayoutInstance* card;
  SpriteGroup* group;
  int first_label, last_label;
};

// What the list has on screen. A null item means no list is up, and the draw functions return
// early on it. value_texts is borrowed from the screen that built the list.
struct OptionListFace {
  LayoutFile* layout = nullptr;
  LayoutInstance* item = nullptr;
  LayoutInstance* popup = nullptr;
  PreviewCard stadium_card{nullptr, nullptr, kRegionLabel, kStadiumCounterLabel};
  PreviewCard picture_card{nullptr, nullptr, kPictureCounterLabel, kPictureCounterLabel};
  LayoutInstance* clip_item = nullptr;
  ClipPair* clip = nullptr;
  Sprite* stadium_picture = nullptr;
  Sprite* picture = nullptr;
  Sprite* reflection = nullptr;
  std::uint8_t stadium_pictures = 0;  // the stadium pictures were registered
  const std::uint32_t* const* value_texts = nullptr;
  LayoutItem* labels[kFaceLabels] = {};
  SpriteGroup* cursor_group = nullptr;
  Sprite* cursor = nullptr;
  ListBox* page_indicator = nullptr;
};
OptionListFace g_face;

// Gives an empty string for a missing text, because a null pointer must not reach the %s of
// snprintf.
const char* text_or_empty(std::uint32_t id) {
  const char* t = text_of(id);
  return t ? t : "";
}

// The computed value texts: the stadium's name and the referee row.
void computed_value(char* out, std::size_t size, const OptionList& l, int record) {
  const OptionRow& r = l.rows[record];
  out[0] = 0;
  // The same record number means different things by play mode: the stadium is record 11 in mode 5
  // and 12 elsewhere. Records not handled below keep the empty string set above.
  const bool drill = g_match_settings.play_mode == 5;
  if (drill && record == 6) {
    // The drill's time in seconds.
    const float fps = get_rate_mode() == 1 ? 50.0f : 60.0f;
    // The row holds frames: 90 shows as 1.5 at 60 frames a second and as 1.8 at 50.
    std::snprintf(out, size, "%1.1f%s", static_cast<double>(static_cast<float>(r.value) / fps), text_or_empty(0x200DA));
  } else if (record == (drill ? 11 : 12)) {
    const int v = r.value < 0 ? 0 : r.value >= kStadiumTableRows ? kStadiumTableRows - 1 : r.value;
    // 255 has no name row, so the random text is shown; a stadium whose name is empty falls back
    // to the same text.
    const std::uint8_t name_row = kStadiumTable[v].name_row;
    const std::uint8_t* name = name_row == 255 ? nullptr : stadium_name_row(name_row);
    if (name && name[0]) std::snprintf(out, size, "%s", reinterpret_cast<const char*>(name));
    else std::snprintf(out, size, "%s", text_or_empty(kRandomText));
  } else if (!drill && record == 7) {
    if (r.value == r.initial_max) std::snprintf(out, size, "%s", text_or_empty(kRandomText));
    else std::snprintf(out, size, "%d", r.value + 1);
  }
}

// The value text of record i: from the screen's table, else computed.
void value_text(char* out, std::size_t size, const std::uint32_t* const* value_texts, const OptionList& l, int i) {
  // The tables carry no length, so the row's initial_max bounds the index: a table needs
  // initial_max + 1 texts, and a value outside 0 to initial_max shows as empty.
  const OptionRow& row = l.rows[i];
  if (value_texts && value_texts[i]) {
    std::snprintf(out, size, "%s",
                  row.value >= 0 && row.value <= row.initial_max ? text_or_empty(value_texts[i][row.value]) : "");
  } else {
    computed_value(out, size, l, i);
  }
}

// The width of a label's text on one line, however narrow its box.
float label_width(LayoutItem* label) {
  TextLabel* t = layout_item_label(label);
  return t && t->string ? text_width(t->string, t->font_id) : 0.0f;
}

// A label's text kept on one line and narrowed to `box` where it is wider.
void squeeze_label(LayoutItem* label, float box, std::uint8_t align) {
  TextLabel* t = layout_item_label(label);
  if (!t) return;
  const float w = label_width(label);
  // A text 250 wide in a box of 200 is scaled to 0.8. A text that fits gets 1.0, which also undoes
  // the squeeze of a longer text shown in the label before.
  const float scale[2] = {w > box ? box / w : 1.0f, 1.0f};
  set_text_glyph_scale(t, scale);
  set_text_format(t, static_cast<std::uint8_t>(align | (w > box ? kShrinkToFit : 0)));
}

// A value label in its column: a text wider than the column is squeezed
// into a slightly narrower box (the cursor row's shows in full on the
// pop-up when the squeeze takes more than the column's slack).
constexpr float kSqueezedBox = 200.0f;
void fit_value(LayoutItem* label) {
  squeeze_label(label, value_fit(label_width(label)) == 0 ? kValueColumn : kSqueezedBox, kAlignLeft);
}

// The cursor bar lies just behind the row texts.
float cursor_row_depth() { return item_part_depth(g_face.item, kRowAnchor) + 5.0f; }

// The cursor row's value arrows, then the pop-up over the list when its
// value is too wide for the column even squeezed; the cursor bar then
// frames the pop-up.
void refresh_cursor_row(const OptionList& l) {
  // Starts from the plain row each time: the arrows go beside the value and the pop-up is hidden,
  // so one opened for an earlier row cannot stay. The width is measured from the text in the value
  // label, so that must be written before this runs.
  OptionListFace& f = g_face;
  place_option_arrows(l);
  set_item_visible(f.popup, 0);
  set_label_visible(f.labels[kPopupLabel], 0);
  if (l.cursor == 0) return;
  LayoutItem* value = f.labels[kValueLabels + l.cursor - 1];
  if (value_fit(label_width(value)) < 2 || !f.popup) return;
  place_at_part(f.item, l.cursor + kPopupAnchor, f.popup);
  char text[64];
  value_text(text, sizeof text, f.value_texts, l, option_record(l, l.cursor));
  set_label_string(f.labels[kPopupLabel], text);
  if (TextLabel* t = layout_item_label(f.labels[kPopupLabel])) squeeze_label(f.labels[kPopupLabel], t->box_width, kAlignCentre);
  // The pop-up shows the value in full: the squeezed one under it is
  // emptied (draw_option_values writes it again).
  set_label_string(value, "");
  set_item_visible(f.popup, 1);
  set_label_visible(f.labels[kPopupLabel], 1);
  float rect[4] = {};
  item_part_rect(f.popup, rect, kPopupRect);
  set_sprite_rect(f.cursor, rect[0], rect[1], rect[2], rect[3]);
  set_group_depth(f.cursor_group, item_part_depth(f.popup, kPopupRect));
  if (marker_visible(kLeftArrow) || marker_visible(kRightArrow)) {
    // Both arrows are moved, also one that is hidden at the end of its range, so their visibility
    // is read first and put back afterwards.
    const bool left = marker_visible(kLeftArrow) != 0, right = marker_visible(kRightArrow) != 0;
    move_marker_to_part(kLeftArrow, f.popup, kPopupLeft);
    move_marker_to_part(kRightArrow, f.popup, kPopupRight);
    show_marker(kLeftArrow, left);
    show_marker(kRightArrow, right);
  }
}

// ---- previews ----

// The preview pictures come out of the menu pack (the camera pictures) and
// the stadium pack, registered while the list is up.
bool stadium_contexts() {
  const std::uint32_t m = g_match_settings.play_mode;
  return m == 0 || m == 5 || m == 7;
}

void register_preview_pictures() {
  for (int n = 0; n < kPreviewPictures; ++n)
    register_pack_texture(kMenuTextPack, kFirstPreviewPicture + static_cast<std::uint32_t>(n), kPreviewTextureFlag);
  // Remembered so that the release matches what was registered even if the play mode has changed
  // in between.
  g_face.stadium_pictures = stadium_contexts() ? 1 : 0;
  if (g_face.stadium_pictures)
    for (const StadiumRow& row : kStadiumTable) register_pack_texture(kStadiumPictureKey, row.picture, kPreviewTextureFlag);
}

void release_preview_pictures() {
  for (int n = 0; n < kPreviewPictures; ++n)
    release_pack_texture(kMenuTextPack, kFirstPreviewPicture + static_cast<std::uint32_t>(n));
  if (g_face.stadium_pictures)
    for (const StadiumRow& row : kStadiumTable) release_pack_texture(kStadiumPictureKey, row.picture);
  g_face.stadium_pictures = 0;
}

// A sprite over a part's rectangle showing the whole of a texture (hidden
// while the texture is not loaded).
void picture_on_part(Sprite* sprite, LayoutInstance* item, int part, std::uint32_t texture) {
  float rect[4] = {};
  item_part_rect(item, rect, part);
  set_sprite_rect(sprite, rect[0], rect[1], rect[2], rect[3]);
  RegisteredTexture* t = find_texture(texture);
  set_sprite_texture(sprite, t);
  set_sprite_visible(sprite, t != nullptr);
}

// The place of a preview card by the cursor row.
int preview_place(const OptionList& l, int base) {
  // With the cursor on row 11 the stadium card goes to anchor 39, or 40 while another animation
  // than 0 plays.
  return l.cursor + base + (item_animation(g_face.item) == 0 ? 0 : 1);
}

void show_preview_labels(const PreviewCard& c, int visible) {
  for (int i = c.first_label; i <= c.last_label; ++i) set_label_visible(g_face.labels[i], visible);
}

void show_preview(const PreviewCard& c) {
  show_preview_labels(c, 1);
  set_group_visible(c.group, 1);
  set_item_visible(c.card, 1);
}

// The ops a preview card shares: free and hide end here (false); create
// makes the card with its labels and sprite group; create and show then
// place it by the cursor row (true: the caller puts its picture on it).
bool preview_step(PreviewCard& c, const OptionList& l, int op, int set, int place, int picture_part) {
  if (op == kPreviewFree) {
    for (int i = c.first_label; i <= c.last_label; ++i) g_face.labels[i] = free_part_label(g_face.labels[i]);
    c.card = free_layout_item(c.card);
    free_sprite_group(c.group);
    c.group = nullptr;
    return false;
  }
  if (op == kPreviewHide) {
    set_group_visible(c.group, 0);
    set_item_visible(c.card, 0);
    show_preview_labels(c, 0);
    return false;
  }
  // A create on a card that already exists makes nothing new and just places it again.
  if (op == kPreviewCreate && !c.card && g_face.layout) {
    c.card = create_layout_item(g_face.layout, set, 0, 0, 0, 0);
    for (int i = c.first_label; i <= c.last_label; ++i) g_face.labels[i] = attach_part_label_by_key(c.card, i, "");
    c.group = create_sprite_group();
    set_group_draw_mode(c.group, kDrawTextured | kDrawCornerColours);
  }
  // Without a card, show has no effect. A screen that did not create the stadium card can
  // therefore still ask for it every frame.
  if (!c.card || !g_face.item) return false;
  place_at_part(g_face.item, preview_place(l, place), c.card);
  set_group_depth(c.group, item_part_depth(c.card, picture_part));
  return true;
}

}  // namespace

void picture_preview(const OptionList& l, int n, int op) {
  OptionListFace& f = g_face;
  PreviewCard& c = f.picture_card;
  if (!preview_step(c, l, op, kPictureSet, kPicturePlace, kPicturePart)) {
    // The sprites belonged to the group just freed, so the pointers are dropped without a
    // remove_sprite.
    if (op == kPreviewFree) f.picture = f.reflection = nullptr;
    return;
  }
  n = std::clamp(n, 0, kPreviewPictures - 1);
  // The sprites are made anew for each picture.
  if (f.picture) remove_sprite(c.group, f.picture);
  if (f.reflection) remove_sprite(c.group, f.reflection);
  f.picture = add_sprite(c.group);
  f.reflection = add_sprite(c.group);
  const std::uint32_t texture = kFirstPreviewPicture + static_cast<std::uint32_t>(n);
  set_sprite_colour(f.picture, kRowWhite);
  picture_on_part(f.picture, c.card, kPicturePart, texture);
  set_sprite_colour(f.reflection, kRowWhite);
  picture_on_part(f.reflection, c.card, kReflectionPart, texture);
  set_sprite_uv_fraction(f.reflection, kReflectionUv);
  // Corners 0 and 1 carry the picture's bottom edge (v 1.0) and start at alpha 153; corners 2 and
  // 3 carry v 0.64 and are clear. The lower 36 percent of the picture is thus mirrored and fades
  // out.
  for (int corner = 0; corner < 4; ++corner) set_sprite_vertex_alpha(f.reflection, corner, corner < 2 ? kReflectionTopAlpha : 0);
  char counter[16];
  std::snprintf(counter, sizeof counter, "%d/%d", n + 1, kPreviewPictures);
  set_label_string(f.labels[kPictureCounterLabel], counter);
  show_preview(c);
}

void stadium_preview(const OptionList& l, int n, int op) {
  OptionListFace& f = g_face;
  PreviewCard& c = f.stadium_card;
  // Free passes in every play mode, so a card made before the mode changed is still given back.
  if (op != kPreviewFree && !stadium_contexts()) return;
  if (!preview_step(c, l, op, kStadiumSet, kStadiumPlace, kStadiumPicturePart)) {
    if (op == kPreviewFree) f.stadium_picture = nullptr;
    return;
  }
  n = std::clamp(n, 0, kStadiumTableRows - 1);
  const StadiumPreviewLines lines = stadium_preview_lines(n);
  if (f.stadium_picture) remove_sprite(c.group, f.stadium_picture);
  f.stadium_picture = add_sprite(c.group);
  set_sprite_colour(f.stadium_picture, kRowWhite);
  picture_on_part(f.stadium_picture, c.card, kStadiumPicturePart, kStadiumTable[n].picture);
  set_label_string(f.labels[kRegionLabel], lines.region);
  set_label_string(f.labels[kStadiumCounterLabel], lines.counter);
  set_label_string(f.labels[kYearLabel], lines.year);
  set_label_string(f.labels[kCapacityLabel], lines.capacity);
  show_preview(c);
}

StadiumPreviewLines stadium_preview_lines(int n) {
  StadiumPreviewLines out;
  n = std::clamp(n, 0, kStadiumTableRows - 1);
  const StadiumRow& row = kStadiumTable[n];
  // Counts the rows not marked unavailable in the table, and those of them before n. With none
  // marked, row 11 reads as 12 of the table's length. A screen's own list of offered stadiums
  // plays no part in it.
  int offered = 0, position = 0;
  for (int r = 0; r < kStadiumTableRows; ++r) {
    if (kStadiumTable[r].unavailable) continue;
    ++offered;
    if (r < n) ++position;
  }
  std::snprintf(out.region, sizeof out.region, "%s", row.region < 6 ? text_or_empty(kRegionTexts[row.region]) : "");
  std::snprintf(out.counter, sizeof out.counter, "%d/%d", position + 1, offered);
  // "caption : number", the number left out where the table has none.
  const auto line = [](char* dst, std::size_t size, std::uint32_t caption, std::uint32_t value) {
    if (value) std::snprintf(dst, size, "%s : %u", text_or_empty(caption), value);
    else std::snprintf(dst, size, "%s : ", text_or_empty(caption));
  };
  line(out.year, sizeof out.year, kYearText, row.year);
  line(out.capacity, sizeof out.capacity, kCapacityText, row.capacity);
  return out;
}

namespace {

// ---- input ----

constexpr std::int32_t kPreviousPage = 0x100, kNextPage = 0x200;

bool offered(const OptionList& l, int row) {
  // The row is counted on the current page; option_record turns it into the index into l.rows.
  const OptionRow& r = l.rows[option_record(l, row)];
  return r.shown && !r.locked;
}

// Up or down from the cursor to the next row that is shown and not locked,
// or to the accept row; at most one lap.
void move_cursor(OptionList& l, int step) {
  // In this mode the cursor may stop on row 4 even when it is locked or hidden.
  const bool career_stop = in_competition_mode() && g_match_settings.play_mode == 4;
  int row = l.cursor;
  // The accept row is always a stop, so the search ends there at the latest. Up from row 1 gives
  // 0, up again wraps to the page's last row and goes on upwards past rows that are not offered.
  // If it comes round to where it began, no sound is played.
  for (int n = 0; n <= kOptionRowsPerPage; ++n) {
    row += step;
    if (row < 0) row = kOptionRowsPerPage;
    if (row > kOptionRowsPerPage) row = 0;
    if (row == 0 || offered(l, row) || (career_stop && row == 4)) break;
  }
  if (row != l.cursor) SD_call(kSoundMenuCursor);
  l.cursor = static_cast<std::int8_t>(row);
}

std::int32_t step_value(OptionList& l, int step) {
  OptionRow& r = l.rows[option_record(l, l.cursor)];
  // Returns the nothing code, so the calling screen does not apply its own value rules to a locked
  // row.
  if (r.locked) {
    SD_call(kSoundMenuRefused);
    return kOptionNothing;
  }
  if (l.cursor != 0) {
    const std::int16_t before = r.value;
    // For a row of 0 to 3, right from 3 gives 0 if it wraps and stays at 3 if not. On the accept
    // row no value moves, yet the left or right code is still returned.
    if (step < 0) r.value = r.value != r.min ? static_cast<std::int16_t>(r.value - 1) : r.wraps ? r.max : r.value;
    else r.value = r.value != r.max ? static_cast<std::int16_t>(r.value + 1) : r.wraps ? r.min : r.value;
    if (r.value != before) SD_call(kSoundMenuValue);
  }
  return step < 0 ? kOptionLeft : kOptionRight;
}

}  // namespace

std::int32_t option_list_input(OptionList& l) {
  const int pad = g_side_menu_pad[0] < kMenuControllers ? g_side_menu_pad[0] : 0;
  const std::int32_t button = g_menu_words.button[pad], dir = g_menu_words.dir[pad];
  // Whole words are compared, so decide held with another button is not a decide. Decide and back
  // each take two presses from a row: the first moves the cursor to the accept row, the second,
  // made there, ends the screen.
  if (button == kMenuDecide) {
    SD_call(kSoundMenuDecide);
    if (l.cursor == 0) return kOptionAccept;
    l.cursor = 0;
    return kOptionToAccept;
  }
  if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    if (l.cursor == 0) return kOptionBack;
    l.cursor = 0;
    return kOptionBackToAccept;
  }
  if (button == kPreviousPage || button == kNextPage) {
    // Pages wrap at both ends: from page 0 back to last_page, and from there on to 0. The cursor
    // keeps its row if the new page offers it, else it goes up to the nearest offered row or the
    // accept row. The redraw flag below is raised even on a single page.
    if (l.last_page != 0) {
      SD_call(kSoundMenuValue);
      if (button == kPreviousPage) l.page = static_cast<std::int8_t>(l.page == 0 ? l.last_page : l.page - 1);
      else l.page = static_cast<std::int8_t>(l.page >= l.last_page ? 0 : l.page + 1);
      while (l.cursor > 0 && !offered(l, l.cursor)) --l.cursor;
    }
    l.screen_flags |= 1;
  }
  if (dir == kMenuUp) {
    move_cursor(l, -1);
    return kOptionUp;
  }
  if (dir == kMenuDown) {
    move_cursor(l, 1);
    return kOptionDown;
  }
  if (dir == kMenuLeft) return step_value(l, -1);
  if (dir == kMenuRight) return step_value(l, 1);
  return kOptionNothing;
}

bool option_list_shown() { return g_face.item != nullptr; }

void build_option_list(OptionList& l, const std::uint32_t* captions, const std::uint32_t* const* value_texts) {
  // The face is shared, so whatever an earlier list left in it is released before its pointers are
  // overwritten.
  release_option_list();
  OptionListFace& f = g_face;
  LayoutFile* layout = load_layout(language_bundle_key(kOptionListEntry));
  f.layout = layout;
  register_preview_pictures();
  f.item = create_layout_item(layout, 0, 0, 0, 0, 1);
  f.value_texts = value_texts;
  // Attaches the captions, header, values and page counter. Labels 27 to 32 are left out because
  // they sit on the preview cards and the pop-up, which are layout items of their own.
  for (int i = 0; i < kFaceLabels; ++i)
    if (i <= kValueLabels + 12 || i == kPageLabel) f.labels[i] = attach_part_label_by_key(f.item, i, "");
  f.popup = create_layout_item(layout, kPopupSet, 0, 0, 0, 0);
  f.labels[kPopupLabel] = attach_part_label_by_key(f.popup, kPopupLabel, "");
  set_label_visible(f.labels[kPopupLabel], 0);
  create_marker(kLeftArrow, kArrowShape);
  create_marker(kRightArrow, kArrowShape);
  f.cursor_group = create_sprite_group();
  set_group_depth(f.cursor_group, cursor_row_depth());
  set_group_draw_mode(f.cursor_group, 3);
  set_group_visible(f.cursor_group, 1);
  f.cursor = add_sprite(f.cursor_group);
  set_sprite_texture(f.cursor, find_texture(kInterfaceSheetTexture));
  // One single texel of the sheet is stretched over the bar, so the bar is a flat area tinted by
  // kCursorColour.
  set_sprite_uv_rect(f.cursor, 121, 125, 1, 1);
  set_sprite_colour(f.cursor, kCursorColour);
  set_sprite_visible(f.cursor, 1);
  set_label_visible(f.labels[kPageLabel], l.last_page != 0);
  float indicator[4] = {};
  item_part_rect(f.item, indicator, kPageIndicatorPart);
  f.page_indicator = list_box_create(kPageIndicatorKind, indicator);
  list_box_set_depth(f.page_indicator, item_part_depth(f.item, kPageIndicatorPart));
  list_box_show(f.page_indicator, l.last_page != 0);
  f.clip_item = create_layout_item(layout, kClipSet, 0, 0, 0, 0);
  f.clip = clip_pair_for_layout_part(f.clip_item, kClipSet, kClipRect, kClipEnd);
  draw_option_captions(captions, l);
  // Outside the front end the stadium card is not created, and later show requests for it end in
  // preview_step.
  if (in_front_end_mode()) stadium_preview(l, 0, kPreviewCreate);
  picture_preview(l, 0, kPreviewCreate);
  show_menu_header(0x2008D);
  set_screen_guides(2);
  draw_option_values(value_texts, l);
  place_option_cursor(l);
  l.screen_flags |= 1 | 2 | 4;
}

// Also runs on an empty face, as build_option_list calls it first. The previews go before their
// pictures are released, and their labels are null by the time the loop over the labels reaches
// them.
void release_option_list() {
  OptionListFace& f = g_face;
  OptionList none;
  stadium_preview(none, 0, kPreviewFree);
  picture_preview(none, 0, kPreviewFree);
  release_preview_pictures();
  release_state_pair(f.clip);
  f.clip = nullptr;
  f.clip_item = free_layout_item(f.clip_item);
  f.layout = nullptr;
  for (LayoutItem*& label : f.labels) label = free_part_label(label);
  free_sprite_group(f.cursor_group);
  f.cursor_group = nullptr;
  f.cursor = nullptr;
  free_marker(kLeftArrow);
  free_marker(kRightArrow);
  list_box_release(f.page_indicator);
  f.page_indicator = nullptr;
  f.popup = free_layout_item(f.popup);
  f.item = free_layout_item(f.item);
  f.value_texts = nullptr;
}

void draw_option_captions(const std::uint32_t* captions, const OptionList& l) {
  if (!g_face.item) return;
  for (int i = 0; i < kOptionRowsPerPage; ++i) {
    LayoutItem* label = g_face.labels[kCaptionLabels + i];
    // Record 0 is the accept row, so the captions are shifted by one: with 13 rows a page, the
    // first line of page 1 shows record 14 and takes captions[13].
    const bool shown = l.rows[kOptionRowsPerPage * l.page + i + 1].shown != 0;
    set_label_visible(label, shown);
    if (shown && captions) set_label_string(label, text_or_empty(captions[kOptionRowsPerPage * l.page + i]));
  }
  char counter[16];
  std::snprintf(counter, sizeof counter, "%d/%d", l.page + 1, l.last_page + 1);
  set_label_string(g_face.labels[kPageLabel], counter);
}

void draw_option_values(const std::uint32_t* const* value_texts, const OptionList& l) {
  if (!g_face.item) return;
  char text[64];
  for (int r = 1; r <= kOptionRowsPerPage; ++r) {
    const int i = kOptionRowsPerPage * l.page + r;
    LayoutItem* label = g_face.labels[kValueLabels + r - 1];
    const OptionRow& row = l.rows[i];
    set_label_visible(label, row.shown != 0);
    if (!row.shown) continue;
    value_text(text, sizeof text, value_texts, l, i);
    set_label_string(label, text);
    fit_value(label);
  }
  const OptionRow& accept = l.rows[0];
  // The accept row's value picks the header text and is not checked here, so it must be a valid
  // index into value_texts[0].
  if (value_texts && value_texts[0]) set_label_string(g_face.labels[kHeaderLabel], text_or_empty(value_texts[0][accept.value]));
  place_option_cursor(l);
}

// Here r is a row of the current page, from 1; others are ignored. The text lasts until the next
// draw_option_values, which writes the row's own value again.
void set_option_value_string(int r, const char* text) {
  if (!g_face.item || r < 1 || r > kOptionRowsPerPage) return;
  LayoutItem* label = g_face.labels[kValueLabels + r - 1];
  set_label_string(label, text);
  fit_value(label);
}

void place_option_cursor(const OptionList& l) {
  if (!g_face.item) return;
  for (int r = 1; r <= kOptionRowsPerPage; ++r) {
    const OptionRow& row = l.rows[kOptionRowsPerPage * l.page + r];
    // Grey is tested first, so a locked row stays grey even under the cursor.
    const std::uint8_t* colour = row.locked ? kRowGrey : r == l.cursor ? kRowGold : kRowWhite;
    set_label_colour(g_face.labels[kCaptionLabels + r - 1], colour);
    set_label_colour(g_face.labels[kValueLabels + r - 1], colour);
  }
  float rect[4] = {};
  item_part_rect(g_face.item, rect, kRowAnchor);
  // The anchor gives the rectangle of row 0, and the bar moves down by its height per row: at y 40
  // and height 24, row 3 lies at 112 and is 22 high.
  set_sprite_rect(g_face.cursor, rect[0], rect[1] + rect[3] * static_cast<float>(l.cursor), rect[2], rect[3] - 2.0f);
  set_group_depth(g_face.cursor_group, cursor_row_depth());
  refresh_cursor_row(l);
}

OptionArrows option_arrows(const OptionList& l) {
  const OptionRow& r = l.rows[option_record(l, l.cursor)];
  if (l.cursor == 0 || !r.shown || r.locked) return {false, false};
  // A row that wraps keeps both arrows. One that stops at its ends loses the arrow that would do
  // nothing: for 0 to 4, value 0 shows the right one and value 4 the left.
  OptionArrows a{true, true};
  if (!r.wraps) {
    if (r.value == r.min) a.left = false;
    else if (r.value == r.max) a.right = false;
  }
  return a;
}

void place_option_arrows(const OptionList& l) {
  OptionListFace& f = g_face;
  const OptionArrows a = option_arrows(l);
  // option_arrows gives none on the accept row, which keeps the label index below from falling on
  // the header label.
  if (f.item && (a.left || a.right)) {
    place_arrow_pair(kLeftArrow, kRightArrow, f.item, l.cursor + kValueAnchor, f.labels[kValueLabels + l.cursor - 1],
                     kArrowGap);
    float x = 0, y = 0;
    marker_position(kRightArrow, &x, &y);
    if (x > kRightArrowLimit) move_marker(kRightArrow, kRightArrowEdge, y);
  }
  show_marker(kLeftArrow, a.left);
  show_marker(kRightArrow, a.right);
}

// 0 fits the column, 1 fits once squeezed, 2 needs the pop-up of refresh_cursor_row.
int value_fit(float width) { return width <= kValueColumn ? 0 : width <= kValueSqueezed ? 1 : 2; }

namespace {
// The remainder of a negative number is negative in C++, so the length is added and the remainder
// taken again: -1 becomes the last row.
int wrap_row(int v) { return ((v % kStadiumTableRows) + kStadiumTableRows) % kStadiumTableRows; }
}  // namespace

// Tests the starting row itself first, so the caller passes a value already stepped. If nothing is
// offered, from comes back as it was given.
int find_offered_stadium(const std::uint8_t* offered, int from, int d) {
  int v = from;
  for (int n = 0; n < kStadiumTableRows; ++n) {
    v = wrap_row(v);
    if (offered[v]) return v;
    v += d;
  }
  return from;
}

// Unlike find_offered_stadium this steps before it tests. From row 0 rightwards it reaches 11, the
// first of the next region; from 15 leftwards it reaches 10, the last of the region before, as
// long as those are offered.
int find_stadium_of_other_region(const std::uint8_t* offered, int from, int d) {
  const std::uint32_t region = kStadiumTable[wrap_row(from)].region;
  int v = from;
  for (int n = 0; n < kStadiumTableRows; ++n) {
    v = wrap_row(v + d);
    if (offered[v] && kStadiumTable[v].region != region) return v;
  }
  return from;
}

// Stops short of the random entry, so a team byte of 255 does not match it. Callers have to handle
// -1, returned when no row has the team's byte.
int team_home_stadium(int team) {
  const int byte = team_flag_byte(static_cast<TeamId>(team), 0);
  for (int row = 0; row < kRandomStadiumRow; ++row)
    if (kStadiumTable[row].name_row == byte) return row;
  return -1;
}

// Drops the pointers without freeing what they point to; release_option_list is the one that gives
// the objects back.
void reset_option_list_face() {
  g_face = OptionListFace{};
}
