// The player data card. The scores and items are computed from the packed
// ability words alone (card_radar_values, build_player_items) so they can
// be checked without drawing; the card draws the current page's items for
// each column in the value cells of its sections (coloured by grade, the
// right column marked where it differs), and the chart as two rings of
// line quads whose corners ease toward their targets every frame.
#include "frontend/team_settings/player_card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/team_settings/side_input.h"
#include "platform/byte_order.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

namespace {

// Two sections of 204 with a gap of 4 fill the card: 208 + 204 = 412.
constexpr float kCardWidth = 164, kCardHeight = 412, kSectionHeight = 204, kChartX = 83, kChartY = 83;
// End points of the axes at value 100, relative to the chart's centre, clockwise from the top. The
// order must match the outputs of card_radar_values.
constexpr float kAxes[kRadarAxes][2] = {{0, -43}, {38, -21}, {38, 21}, {0, 43}, {-38, 21}, {-38, -21}};
constexpr std::uint32_t kPreviousPage = 0x100, kNextPage = 0x200;
constexpr Rgba kThin[2] = {{255, 192, 192, 255}, {192, 192, 255, 255}};
// Indexed by column like kThin. The wide lines are mostly transparent and lie along the same edges
// as a glow.
constexpr Rgba kWide[2] = {{255, 128, 128, 64}, {128, 128, 255, 64}};
constexpr float kSecondSectionTop = 208, kMarkX = 127, kHeaderFooter = 56;
constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
// The header's chart ground: the left half of the hexagon, drawn again
// mirrored, and the six axis icons around it.
constexpr Uv kChartHalf{264, 97, 47, 107};
constexpr Rect kChartLeft{44, 40, 38, 85}, kChartRight{82, 40, 38, 85};
constexpr std::int16_t kAxisIconU = 234, kAxisIconV = 172, kAxisIconW = 28, kAxisIconH = 14;
// Listed in the order of the icons down the texture, which is not the clockwise order of kAxes.
constexpr float kAxisIconPlaces[kRadarAxes][2] = {{69, 24}, {69, 128}, {126, 54}, {10, 98}, {10, 54}, {126, 98}};
// The special-ability icons: each (x offset from the column's value cell,
// y advance), the x offset turned for the right column.
constexpr float kAbilityIconSteps[12][2] = {{0, 2},  {0, 24}, {30, 0}, {0, 17}, {0, 24}, {30, 0},
                                            {0, 17}, {30, 0}, {0, 17}, {0, 24}, {30, 0}, {0, 17}};
constexpr float kIconW = 28, kIconH = 15, kCaptionWidth = 88;
constexpr Uv kComparePicture{313, 161, 62, 42};
constexpr Rect kComparePicturePlace{70, 107, 24, 16};
constexpr Rgba kComparePictureTint{32, 32, 32, 255};
constexpr int kAbsentColour = 4;
// The stronger-foot texts and the kind-2 texts.
constexpr std::uint32_t kFootTexts[2] = {0x3f0015, 0x3f0016};
constexpr std::uint32_t kKindTwoTexts[3] = {0x65003a, 0x65003b, 0x65003c};
constexpr Rect kKindTwoPlaces[2] = {{8, 185, 73, 16}, {83, 185, 73, 16}};
// Value colours: the best grades stand out.
constexpr Rgba kTopValue{255, 136, 108, 255}, kHighValue{223, 164, 56, 255}, kGoodValue{192, 192, 0, 255};

std::uint32_t f7(const std::uint8_t* w, int n, int bit) { return ability_field(w, n, bit, 7); }
std::uint32_t bit_of(const std::uint8_t* w, int n, int bit) { return ability_field(w, n, bit, 1); }

// Fills items from a list of fields; each kind-3, -4 and -8 item carries
// its difference to the other player's same field.
struct ItemWriter {
  CardItem* items;
  const std::uint8_t* player;
  const std::uint8_t* other;
  int n = 0;
  void put(std::uint8_t kind, std::uint32_t value, std::int16_t difference = 0) {
    // Items past the end of the array are dropped, so a list that grows too long loses rows
    // instead of overrunning.
    if (n >= kCardItems) return;
    items[n].kind = kind;
    items[n].value = static_cast<std::uint8_t>(value);
    items[n].difference = difference;
    ++n;
  }
  void field(std::uint8_t kind, int word, int bit, int bits) {
    const std::uint32_t v = ability_field(player, word, bit, bits);
    // Both values become signed before subtracting, so 70 against 80 gives -10 and not a huge
    // unsigned number. Without another player the difference is 0, which draws no mark.
    const std::int16_t d = other ? static_cast<std::int16_t>(static_cast<int>(v) - static_cast<int>(ability_field(other, word, bit, bits))) : 0;
    put(kind, v, d);
  }
  void value7(int word, int bit) { field(3, word, bit, 7); }
  void flag(int word, int bit) { put(7, bit_of(player, word, bit)); }
};

// Gives eleven items, one icon and ten 7-bit values, in the order of captions 3 to 13.
void code2(ItemWriter& w) {
  w.put(0, ability_field(w.player, 0, 12, 4));
  w.value7(0, 16), w.value7(0, 23);
  for (int word = 1; word <= 2; ++word)
    for (int b : {0, 7, 14, 21}) w.value7(word, b);
}
void code3(ItemWriter& w) {
  for (int word = 3; word <= 4; ++word)
    for (int b : {0, 7, 14, 21}) w.value7(word, b);
  for (int b : {0, 7, 14}) w.value7(5, b);
}
// Four 3-bit levels and one 2-bit letter grade, shared by codes 4 and 8.
void code8_tail(ItemWriter& w) {
  for (int b : {7, 10, 13, 16}) w.field(4, 7, b, 3);
  w.field(8, 7, 19, 2);
}

// The number of rows to fill with dashes when there is no player. Each count equals what
// build_player_items writes for that code and what card_caption_list names, so all three change
// together.
int dashes_of(int code) {
  switch (code) {
    case 0: return 3;
    case 7: return 24;
    case 8: return 8;
    case 9: return 23;
    default: return code >= 2 && code <= 6 ? 11 : 0;
  }
}

void draw_column(PlayerCompareCard& c, int column);

// The captions of a section's rows (add_card_captions): the header's
// centred in white below the chart, the value pages' left of the values;
// each squeezed to its width in the label font.
void add_card_captions(UiNode* group, const Rect& body, int kind, int code, float top) {
  std::uint8_t list[kCardItems];
  const int n = card_caption_list(code, list);
  for (int row = 0; row < n; ++row) {
    const float y = static_cast<float>(row);
    // The row steps here, 16 for value pages and 17 for the header, repeat those of
    // card_item_rect; change both or captions drift away from their values.
    Rect at{body.x + 1, body.y + 3 + 16 * y, kCaptionWidth, 16};
    if (kind == 0) at = {34, 151 + 17 * y, 96, 16};
    else if (kind <= 2) at = {38, 23 + 18 * y, 88, 16};
    at.y += top;
    UiNode* t = add_text(group, at, settings_text_c(list[row]), kind == 0 ? kWhite : kBlack, label_font());
    if (t) set_text_node_format(t, static_cast<std::uint8_t>((kind <= 2 ? 1 : 0) | kShrinkToFit));
  }
}

void rebuild_card_half(PlayerCompareCard& c, int column) {
  // In compare mode a redraw of the right column redraws the left one first. The recursion ends
  // after one level because the inner call passes column 0.
  if (column == 1 && c.compare) rebuild_card_half(c, 0);
  UiNode*& g = c.columns[column];
  free_node(g);
  if (!c.root) return;
  // The old group is already freed at this point, so a right column left over from compare mode
  // disappears.
  if (column == 1 && !c.compare) return;
  // Values live in a group apart from the page content, so a column can be rebuilt without
  // touching panels and captions.
  g = create_screen_group(c.root, c.depth - 4, nullptr);
  draw_column(c, column);
}

// The sections of a page: (kind, item code, top), one or two.
struct CardSection {
  int kind, code;
  float top;
};
// The kind picks the layout and the code picks the items. Code 12 is never passed on to the item
// builder: it splits into code 0 on top and code 1 below. Short pages use the full-height kind 4
// because they hold up to 24 rows, and 3 + 24 * 16 = 387 would not fit a 204-high section.
int card_sections(const PlayerCompareCard& c, CardSection out[2]) {
  const int code = c.pages[c.page];
  const int compare_kind = (c.flags & kCardCompareLayout) ? 2 : 1;
  if (code == 12) {
    out[0] = {0, 0, 0};
    out[1] = {compare_kind, 1, kSecondSectionTop};
    return 2;
  }
  if (code == 0) out[0] = {0, 0, 0};
  else if (code == 1) out[0] = {compare_kind, 1, 0};
  else if (c.flags & kCardShortPages) out[0] = {4, code, 0};
  else out[0] = {3, code, 0};
  return 1;
}

// The sections of the current page (add_card_section): a panel each in
// the card's style; the header's body black over its footer strip, the
// abilities' grey with four rules, the value pages' striped by row.
void build_card_page(PlayerCompareCard& c) {
  // Drops panels and captions only; the chart and the two value columns are separate nodes that
  // the caller updates itself.
  free_node(c.content);
  if (!c.root) return;
  c.content = create_screen_group(c.root, c.depth + 2, nullptr);
  CardSection sections[2];
  const int n = card_sections(c, sections);
  for (int k = 0; k < n; ++k) {
    const CardSection& sec = sections[k];
    const float h = sec.kind == 4 ? kCardHeight : kSectionHeight;
    const float footer = sec.kind == 0 ? kHeaderFooter : 0;
    UiNode* panel = create_panel(c.content, {0, sec.top, kCardWidth, h}, c.side, footer);
    if (!panel) continue;
    // Measured from the panel's own corner, as the panel already sits at the section's top. Things
    // added to c.content instead need sec.top added.
    const Rect body = panel_body_rect({0, 0, kCardWidth, h}, footer);
    if (sec.kind == 0) {
      add_colour_sprite(panel, body, kBlack);
      add_colour_sprite(panel, panel_footer_rect({0, 0, kCardWidth, h}, footer), Rgba{19, 19, 19, 255});
      const Rect at{0, sec.top, kCardWidth, h};
      UiNode* ground = create_sprite_holder(c.content, static_cast<int>(kDrawTextured), &at);
      add_texture_sprite(ground, kChartLeft, kScreenTexture, kChartHalf);
      if (Sprite* m = add_texture_sprite(ground, kChartRight, kScreenTexture, kChartHalf))
        set_sprite_uv_rect(m, static_cast<std::int16_t>(kChartHalf.u + kChartHalf.w), kChartHalf.v,
                           static_cast<std::int16_t>(-kChartHalf.w), kChartHalf.h);
      for (int k = 0; k < kRadarAxes; ++k)
        add_texture_sprite(ground, {kAxisIconPlaces[k][0], kAxisIconPlaces[k][1], kAxisIconW, kAxisIconH}, kScreenTexture,
                           {kAxisIconU, static_cast<std::int16_t>(kAxisIconV + kAxisIconH * k), kAxisIconW, kAxisIconH});
    } else if (sec.kind <= 2) {
      add_colour_sprite(panel, body, Rgba{180, 180, 180, 255});
      for (float rule : {24.0f, 65.0f, 123.0f, 164.0f})
        add_colour_sprite(panel, {body.x, body.y + rule, body.w, 1}, Rgba{115, 115, 115, 255});
      if (sec.kind == 2) {
        // The compare layout's picture between the two columns.
        const Rect at{0, sec.top, kCardWidth, h};
        UiNode* picture = create_sprite_holder(c.content, static_cast<int>(kDrawTextured), &at);
        colour_sprite(add_texture_sprite(picture, kComparePicturePlace, kScreenTexture, kComparePicture), kComparePictureTint);
      }
    } else {
      add_colour_sprite(panel, body, row_stripe_colour(0));
      const int stripes = sec.kind == 4 ? 12 : 5;
      for (int i = 0; i < stripes; ++i) {
        // Text rows start 3 below the body's top and are 16 high, so 19 is the second row and
        // steps of 32 tint every other one. Twelve stripes serve 24 rows, five serve 11.
        const float y = body.y + 19 + 32 * static_cast<float>(i);
        // Cuts the last stripe at the bottom of the body.
        const float hh = std::min(16.0f, body.y + body.h - y);
        if (hh > 0) add_colour_sprite(panel, {body.x, y, body.w, hh}, row_stripe_colour(1));
      }
    }
    add_card_captions(c.content, body, sec.kind, sec.code, sec.top);
  }
}

// One section's items in a column's group, each in its value cell, with
// the right column's marks of its differences.
void draw_card_items(int section_kind, UiNode* group, int column, const CardItem items[kCardItems], float top) {
  UiNode* marks = create_sprite_holder(group, static_cast<int>(kDrawTextured), nullptr);
  UiNode* icons = create_sprite_holder(group, static_cast<int>(kDrawTextured), nullptr);
  // Counts ability icons apart from rows, because they follow their own path in card_icon_rect
  // instead of the row grid.
  int icon = 0;
  for (int row = 0; row < kCardItems && items[row].kind != kCardEnd; ++row) {
    const CardItem& it = items[row];
    Rect r = card_item_rect(section_kind, column, row);
    r.y += top;
    if (it.kind == 0 || it.kind == 1) {
      Rect at{r.x, r.y, kIconW, kIconH};
      if (it.kind == 1) at = card_icon_rect(column, icon++), at.y += top;
      // The low seven bits are the icon's number; bit 7 tells whether the player has the ability.
      Sprite* s = add_texture_sprite(icons, at, kIconTexture, settings_icon_uv(it.value & 0x7f));
      std::uint8_t absent[4];
      // An ability the player lacks is still drawn, but tinted, and only if the colour lookup
      // reports success with 0.
      if (it.kind == 1 && !(it.value & 0x80) && ui_colour(kAbsentColour, absent) == 0)
        colour_sprite(s, Rgba{absent[0], absent[1], absent[2], absent[3]});
      continue;
    }
    if (it.kind == 2 || it.kind == 9) {
      // The value is clamped or masked to stay inside its text table, and a missing text becomes
      // an empty string.
      const char* t = get_text(it.kind == 2 ? kKindTwoTexts[std::min<int>(it.value, 2)] : kFootTexts[it.value & 1]);
      Rect at = it.kind == 2 ? kKindTwoPlaces[column] : r;
      // The fixed kind-2 places do not include the section's top, unlike r, which was already
      // moved.
      if (it.kind == 2) at.y += top;
      add_text(group, at, t ? t : "", card_item_colour(it, section_kind));
      continue;
    }
    char text[16];
    card_item_text(it, text, sizeof text);
    if (text[0]) {
      const bool number = it.kind == 3 || it.kind == 4;
      add_text(group, r, text, card_item_colour(it, section_kind), number ? kSettingsTitleFont : kSettingsFont);
    }
    CardMark m;
    // Only the right column is marked, so a positive difference means the right player has the
    // higher value.
    if (column == 1 && card_difference_mark(it.difference, m))
      colour_sprite(add_texture_sprite(marks, {kMarkX, r.y + 2, 10, 12}, kScreenTexture, m.uv), m.colour);
  }
}

// One column's items of every section of the current page.
void draw_column(PlayerCompareCard& c, int column) {
  CardSection sections[2];
  const int n = card_sections(c, sections);
  const int other = column ^ 1;
  const bool with_other = c.compare != 0;
  for (int k = 0; k < n; ++k) {
    const CardSection& sec = sections[k];
    CardItem items[kCardItems];
    // Outside compare mode the other player is passed as null, which makes all differences 0.
    build_player_items(items, c.players[column], with_other ? c.players[other] : nullptr, c.grades[column],
                       with_other ? c.grades[other] : nullptr, sec.code);
    draw_card_items(sec.kind, c.columns[column], column, items, sec.top);
  }
}

void set_chart_lines(PlayerCompareCard& c, int column) {
  for (int k = 0; k < kRadarAxes; ++k) {
    const float* a = c.radar_current[column][k];
    // The last edge joins point 5 back to point 0, closing the ring.
    const float* b = c.radar_current[column][(k + 1) % kRadarAxes];
    const float p1[2] = {a[0], a[1]}, p2[2] = {b[0], b[1]};
    set_line_quad(c.lines[column][k], p1, p2, 2);
    // The second half of the line array holds the wide copy of the same edge. Existing quads are
    // reshaped, never added.
    set_line_quad(c.lines[column][kRadarAxes + k], p1, p2, 6);
  }
}

void set_radar_points(PlayerCompareCard& c, int column) {
  int values[kRadarAxes];
  card_radar_values(c.players[column], values);
  // Sets only the targets; the drawn corners follow later in animate_radar, or at once in
  // show_chart.
  for (int k = 0; k < kRadarAxes; ++k) radar_point(k, values[k], c.radar_target[column][k]);
}

void show_chart(PlayerCompareCard& c, bool on) {
  c.chart_shown = on ? 1 : 0;
  if (c.chart) set_node_visible(c.chart, on ? 1 : 0);
  if (!on) return;
  for (int col = 0; col < 2; ++col) {
    // A chart that comes into view starts at its final shape. It does not ease while hidden, so
    // its corners could be out of date.
    std::memcpy(c.radar_current[col], c.radar_target[col], sizeof c.radar_current[col]);
    set_chart_lines(c, col);
  }
}

void animate_radar(PlayerCompareCard& c) {
  if (!c.chart_shown) return;
  for (int col = 0; col < 2; ++col) {
    bool moved = false;
    for (int k = 0; k < kRadarAxes; ++k)
      for (int i = 0; i < 2; ++i) {
        float& v = c.radar_current[col][k][i];
        const float t = approach_value(v, c.radar_target[col][k][i], 40);
        // Lines are rebuilt only when some corner changed, so a chart at rest costs no quad
        // updates.
        moved |= t != v;
        v = t;
      }
    if (moved) set_chart_lines(c, col);
  }
}

}  // namespace

// Reads bits from one of ten little-endian 32-bit words, so words must point at 40 bytes. A field
// may not cross into the next word. Null words or a bad position give 0. For word 0, bit 16 and 7
// bits the result is (w >> 16) & 127.
std::uint32_t ability_field(const std::uint8_t* words, int n, int bit, int bits) {
  if (!words || n < 0 || n > 9 || bit < 0 || bits <= 0 || bit + bits > 32) return 0;
  const std::uint32_t w = plat::load_u32_le(words + 4 * n);
  return (w >> bit) & ((1u << bits) - 1u);
}

// Each output is a whole-number weighted mean: the weights add up to the divisor, as in 1 + 1 + 5
// + 2 * (3 + 1 + 1) + 1 = 18, so results stay in the 0 to 127 range of the fields. Keep that when
// changing a weight. Fractions are cut: 80 and 90 in the first give (80 + 270) / 4 = 87.
void card_radar_values(const std::uint8_t* w, int out[kRadarAxes]) {
  if (!w) {
    for (int k = 0; k < kRadarAxes; ++k) out[k] = 0;
    return;
  }
  out[0] = static_cast<int>((f7(w, 4, 0) + 3 * f7(w, 0, 16)) / 4);
  out[1] = static_cast<int>((f7(w, 4, 0) + f7(w, 4, 21) + 5 * f7(w, 2, 14) + 2 * (3 * f7(w, 6, 0) + f7(w, 3, 14) + f7(w, 3, 0)) +
                             f7(w, 5, 0)) / 18);
  out[2] = static_cast<int>(f7(w, 1, 7));
  out[3] = static_cast<int>(f7(w, 0, 23));
  out[4] = static_cast<int>((f7(w, 5, 14) + 4 * f7(w, 1, 0) + 2 * f7(w, 4, 7)) / 7);
  out[5] = static_cast<int>((f7(w, 1, 14) + 2 * (f7(w, 2, 21) + f7(w, 1, 21)) + f7(w, 2, 0)) / 6);
}

void radar_point(int axis, int value, float out[2]) {
  // The distance grows with the square of the value, which spreads high values apart: 50 gives
  // 0.25 of the axis, 90 gives 0.81 and 100 gives 1. The inner division is on integers, so 75
  // gives 0.56. Values over 100 reach past the axis end.
  const float scale = static_cast<float>(value * value / 100) * 0.01f;
  out[0] = scale * kAxes[axis % kRadarAxes][0];
  out[1] = scale * kAxes[axis % kRadarAxes][1];
}

int card_page_list(std::uint8_t flags, std::uint8_t out[kCardPagesMax]) {
  static constexpr std::uint8_t kNormal[] = {0, 1, 2, 3, 4, 5, 6}, kShort[] = {12, 7, 8, 9};
  // The short pages hold the same 55 rows as normal pages 2 to 6, split 24, 8 and 23 instead of
  // five times 11, and join the first two pages as code 12.
  const bool short_list = flags & kCardShortPages;
  const std::uint8_t* list = short_list ? kShort : kNormal;
  int n = short_list ? 4 : 7;
  for (int i = 0; i < n; ++i) out[i] = list[i];
  if (flags & kCardGradesPage) out[n++] = 10;
  return n;
}

void build_player_items(CardItem items[kCardItems], const std::uint8_t* player, const std::uint8_t* other,
                        const std::uint8_t* grades, const std::uint8_t* other_grades, int code) {
  for (int i = 0; i < kCardItems; ++i) items[i] = CardItem{};
  ItemWriter w{items, player, other};
  // Code 1 goes on without a player, so its twelve icons still appear, all as absent. Code 10 gets
  // no dashes and stays empty.
  if (!player && code != 1) {
    for (int i = 0; i < dashes_of(code); ++i) w.put(kCardDash, 0);
    return;
  }
  switch (code) {
    case 0:
      // Six bits on a base of 148 give 148 to 211, which still fits the item's byte; the next line
      // gives 15 to 46.
      w.put(5, 148 + ability_field(player, 9, 14, 6));
      w.put(6, 15 + ability_field(player, 9, 2, 5));
      w.put(9, ability_field(player, 0, 0, 1));
      break;
    case 1: {
      static constexpr std::uint8_t kIcons[12] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      static constexpr int kBits[12][2] = {{0, 30}, {0, 31}, {1, 28}, {1, 29}, {1, 30}, {1, 31},
                                           {2, 28}, {2, 29}, {2, 30}, {2, 31}, {3, 28}, {3, 29}};
      for (int i = 0; i < 12; ++i)
        w.put(1, kIcons[i] | (player && bit_of(player, kBits[i][0], kBits[i][1]) ? 0x80u : 0u));
      if (!player) break;
      const bool b30 = bit_of(player, 3, 30), b31 = bit_of(player, 3, 31);
      const std::uint32_t foot = ability_field(player, 0, 0, 1);
      // With neither bit set the text follows the foot bit, bit 30 alone picks the opposite one,
      // and bit 31 alone picks the third text. With foot 1 and only bit 30 set the value is 0. If
      // both are set, no text is added.
      if (!b30 && !b31) w.put(2, foot);
      else if (b30 && !b31) w.put(2, foot ^ 1u);
      else if (!b30 && b31) w.put(2, 2);
      break;
    }
    case 2: code2(w); break;
    case 3: code3(w); break;
    case 4:
      for (int b : {0, 7, 14, 21}) w.value7(6, b);
      w.value7(7, 0);
      code8_tail(w);
      // This is the first of the star flags; code 5 carries on from bit 29 of the same word.
      w.flag(4, 28);
      break;
    case 5:
      for (int b : {29, 30, 31}) w.flag(4, b);
      for (int word = 5; word <= 6; ++word)
        for (int b = 28; b <= 31; ++b) w.flag(word, b);
      break;
    case 6:
      for (int b = 21; b <= 31; ++b) w.flag(7, b);
      break;
    case 7:
      code2(w);
      code3(w);
      w.value7(6, 0), w.value7(6, 7);
      break;
    case 8:
      w.value7(6, 14), w.value7(6, 21), w.value7(7, 0);
      code8_tail(w);
      break;
    case 9:
      // The same 23 flags, in the same order, as the end of code 4 followed by codes 5 and 6.
      for (int word = 4; word <= 6; ++word)
        for (int b = 28; b <= 31; ++b) w.flag(word, b);
      for (int b = 21; b <= 31; ++b) w.flag(7, b);
      break;
    case 10:
      // Reads entries 2 to 12, so a grades array needs at least 13 bytes. Missing grades show as
      // 0. As kind 3 they get the same colours as ability values.
      for (int i = 2; i <= 12; ++i) {
        const int v = grades ? grades[i] : 0;
        w.put(3, static_cast<std::uint32_t>(v), other_grades ? static_cast<std::int16_t>(v - other_grades[i]) : 0);
      }
      break;
    default: break;
  }
}

// Lists caption numbers in the order build_player_items writes its items, since the two are
// matched by row alone. An item moved there must move here too. Codes without captions, such as 1,
// return 0.
int card_caption_list(int code, std::uint8_t out[kCardItems]) {
  int n = 0;
  auto run = [&](int first, int last) {
    for (int i = first; i <= last && n < kCardItems; ++i) out[n++] = static_cast<std::uint8_t>(i);
  };
  switch (code) {
    case 0: run(0, 2); break;
    case 2: run(3, 13); break;
    case 3: run(14, 24); break;
    // Caption 33 comes before 32 here and in code 8, so these runs cannot be merged into one.
    case 4: run(25, 31), run(33, 33), run(32, 32), run(34, 35); break;
    case 5: run(36, 46); break;
    case 6: run(47, 57); break;
    case 7: run(3, 26); break;
    case 8: run(27, 31), run(33, 33), run(32, 32), run(34, 34); break;
    case 9: run(35, 57); break;
    case 10: run(60, 70); break;
    default: break;
  }
  return n;
}

Rect card_icon_rect(int column, int n) {
  column &= 1;
  const Rect base = card_item_rect(1, column, 0);
  float x = base.x, y = base.y;
  // Walks the steps from the start up to icon n. A step with an x offset stays on the line; one
  // without returns to the column's edge and goes down. In the left column, based at (9, 23),
  // icons 0 to 3 land at (9, 25), (9, 49), (39, 49) and (9, 66). In the right column icon 2 goes
  // left, to (97, 49).
  for (int i = 0; i <= n && i < 12; ++i) {
    const float dx = kAbilityIconSteps[i][0];
    if (dx != 0) x = base.x + (column == 0 ? dx : -dx);
    else x = base.x, y += kAbilityIconSteps[i][1];
  }
  return {x, y, kIconW, kIconH};
}

// Gives a cell relative to its section, so callers add the section's top. Header row 2, for
// example, is at y 151 + 34 = 185.
Rect card_item_rect(int section_kind, int column, int row) {
  column &= 1;
  const float r = static_cast<float>(row);
  switch (section_kind) {
    case 0: return {column == 0 ? 5.0f : 121.0f, 151 + 17 * r, 38, 16};
    case 1:
    case 2: return {column == 0 ? 9.0f : 127.0f, 23 + 18 * r, 28, 16};
    default: {
      const Rect body = panel_body_rect({0, 0, kCardWidth, section_kind == 4 ? kCardHeight : kSectionHeight}, 0);
      return {body.x + (column == 0 ? 88.0f : 124.0f), body.y + 3 + 16 * r, 28, 16};
    }
  }
}

void card_item_text(const CardItem& it, char* out, int size) {
  const auto n = static_cast<std::size_t>(size);
  switch (it.kind) {
    // Levels are stored from 0 and shown from 1, so 7 reads as 8.
    case 4: std::snprintf(out, n, "%d", it.value + 1); break;
    case 7: std::snprintf(out, n, "%s", it.value ? "\xe2\x98\x85" : ""); break;  // a star when set
    // Counts down from C: 0 is C, 1 is B, and 2 or more is A.
    case 8: std::snprintf(out, n, "%c", 'C' - std::min<int>(it.value, 2)); break;
    case 10: std::snprintf(out, n, "-"); break;
    case 0:
    case 1:
    case 2:
    case kCardEnd: std::snprintf(out, n, "%s", ""); break;
    default: std::snprintf(out, n, "%d", it.value % 1000); break;
  }
}

Rgba card_item_colour(const CardItem& it, int section_kind) {
  const Rgba plain = section_kind == 0 ? kWhite : kBlack;
  switch (it.kind) {
    case 3:
      if (it.value >= 95) return kTopValue;
      if (it.value >= 90) return kHighValue;
      if (it.value >= 80) return kGoodValue;
      return plain;
    // Compares the stored level, so these are the ones shown as 7 and 8.
    case 4: return it.value == 6 ? kHighValue : it.value == 7 ? kTopValue : plain;
    case 7: return kGoodValue;
    case 8: return it.value == 2 ? kHighValue : it.value == 1 ? kGoodValue : plain;
    default: return plain;
  }
}

// Differences of ten or more get the stronger colour: 9 is yellow and 10 red, -9 is grey and -10
// black. For 0 it returns false and leaves m unset, so check the result before using it.
bool card_difference_mark(int difference, CardMark& m) {
  if (difference > 0) {
    m.uv = {500, 129, 10, 12};
    m.colour = difference < 10 ? Rgba{255, 242, 0, 255} : Rgba{248, 64, 116, 255};
    return true;
  }
  if (difference < 0) {
    m.uv = {500, 142, 10, 12};
    m.colour = difference >= -9 ? Rgba{115, 115, 115, 255} : Rgba{0, 0, 0, 255};
    return true;
  }
  return false;
}

void create_player_card(PlayerCompareCard& c, float x, float y, int side, float depth, std::uint8_t flags) {
  // This also clears players, grades and compare mode, so players have to be set after the card is
  // created.
  free_player_card(c);
  c.open = 1;
  c.side = static_cast<std::uint8_t>(side & 1);
  c.flags = flags;
  c.x = x, c.y = y, c.depth = depth;
  c.page_count = static_cast<std::uint8_t>(card_page_list(flags, c.pages));
  c.root = create_screen_root({x, y, kCardWidth, kCardHeight}, depth);
  if (!c.root) return;
  build_card_page(c);
  // Radar points are offsets from the chart's centre, so the holder is placed there.
  const Rect origin{kChartX, kChartY, 0, 0};
  c.chart = create_sprite_holder(c.root, 2, &origin);
  for (int col = 0; col < 2; ++col)
    for (int i = 0; i < 2 * kRadarAxes; ++i)
      c.lines[col][i] = add_colour_sprite(c.chart, {0, 0, 1, 1}, i < kRadarAxes ? kThin[col] : kWide[col]);
  const int code = c.pages[0];
  // Only codes 0 and 12 contain the header section that the chart lies on.
  show_chart(c, code == 0 || code == 12);
  rebuild_card_half(c, 0);
}

void free_player_card(PlayerCompareCard& c) {
  // The columns hang under the root, so they are freed while it still exists. The content and
  // chart are children of the root too, and their pointers are cleared by the reset below.
  for (UiNode*& g : c.columns) free_node(g);
  free_node(c.root);
  c = PlayerCompareCard{};
}

int set_card_player(PlayerCompareCard& c, const std::uint8_t* words, const std::uint8_t* grades, int column) {
  column &= 1;
  // Compares addresses, not contents: words edited in place under the same pointer do not refresh
  // the card. The pointers are kept and read again at each page change, so the data must outlive
  // its use here.
  if (c.players[column] == words && c.grades[column] == grades) return column;
  c.players[column] = words;
  c.grades[column] = grades;
  set_radar_points(c, column);
  rebuild_card_half(c, column);
  return column;
}

int set_card_player_current(PlayerCompareCard& c, const std::uint8_t* words, const std::uint8_t* grades) {
  // With compare mode on, the new player goes to the right column and the left one stays as the
  // reference.
  return set_card_player(c, words, grades, c.compare ? 1 : 0);
}

// Nothing is drawn yet; the right column appears with the next player set for it or the next page
// change.
void enable_card_compare(PlayerCompareCard& c) { c.compare = 1; }

void reset_player_card(PlayerCompareCard& c) {
  c.compare = 0;
  for (int col = 0; col < 2; ++col) {
    c.players[col] = nullptr;
    c.grades[col] = nullptr;
  }
  std::memset(c.radar_current, 0, sizeof c.radar_current);
  std::memset(c.radar_target, 0, sizeof c.radar_target);
  // Rebuilding the left half does not touch the right one, so it is freed here. Page, flags and
  // position are kept.
  free_node(c.columns[1]);
  rebuild_card_half(c, 0);
}

int player_card_input(PlayerCompareCard& c, std::uint8_t source) {
  if (!c.open) return 0;
  // Runs before the button check, so the chart keeps easing on frames without input. The card
  // therefore needs this call every frame.
  animate_radar(c);
  const std::uint32_t pressed = side_buttons_pressed(source);
  if (!(pressed & (kPreviousPage | kNextPage)) || c.page_count == 0) return 0;
  // Wraps at both ends: with seven pages, previous from 0 gives (0 + 6) % 7 = 6. Previous wins if
  // both buttons are pressed.
  c.page = static_cast<std::uint8_t>((pressed & kPreviousPage) ? (c.page + c.page_count - 1) % c.page_count
                                                               : (c.page + 1) % c.page_count);
  const int code = c.pages[c.page];
  // The page index must already be updated, because the content and both columns look up their
  // sections through it.
  build_card_page(c);
  show_chart(c, code == 0 || code == 12);
  rebuild_card_half(c, 0);
  rebuild_card_half(c, 1);
  SD_call(kSoundMenuValue);
  return 3;
}
