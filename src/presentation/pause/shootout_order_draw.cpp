// Drawing of the kicking-order panel. Two sprite groups on the HUD's layer:
// plain boxes (the header's boxes, each column's row grid, cursor frame and
// scroll bar) and, in front of them, the images (title, team names, the
// sides' emblems, the shown rows' places, names, shirt numbers, position
// tags and condition icons, each
// side's tag line). Sprite coordinates are those of the
// 512 x 448 screen with the origin at its top-left corner (the groups sit at
// the centred screen's corner). The sprites are made once at the panel's
// build and brought up to date each frame the panel runs.
#include <algorithm>
#include <string>

#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/team_database.h"
#include "presentation/hud_core.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/pause/condition_icons.h"
#include "presentation/pause/shootout_order.h"
#include "presentation/ui_text_images.h"
#include "presentation/ui_toolkit.h"
#include "ui2d/fonts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/text_reader.h"
#include "ui2d/textures_2d.h"
#include "ui2d/window_frames.h"

namespace {

constexpr float kScreenW = 512.0f, kScreenH = 448.0f;
constexpr float kPlainDepth = kHudBaseDepth - 6.0f, kTextDepth = kHudBaseDepth - 8.0f;
// The match's text font, the one the player names are written in.
constexpr int kPanelFont = 23;
// The header: the title box in the centre, the team-name boxes beside it.
constexpr float kHeaderTop = 22.0f, kHeaderBottom = 48.0f;
constexpr float kTitleLeft = 224.0f, kTitleRight = 288.0f;
constexpr float kLeftNameRight = 219.0f, kRightNameLeft = 293.0f;
// Each side's emblem, between the header and the first row.
constexpr float kEmblemTop = 52.0f, kEmblemSize = 28.0f;
constexpr std::uint8_t kTitleBorder[4] = {35, 35, 35, 255};
constexpr std::uint8_t kTitleFill[4] = {32, 72, 152, 96};
constexpr std::uint8_t kNameBoxFill[4] = {0, 0, 0, 128};
// The row grid's alternating line colours and the cursor frame.
constexpr std::uint8_t kLineColours[2][4] = {{35, 35, 35, 192}, {215, 215, 215, 192}};
constexpr std::uint8_t kCursorColour[4] = {255, 255, 255, 112};
constexpr std::uint8_t kScrollColour[4] = {240, 240, 0, 255};
constexpr float kCursorW = 126.0f, kCursorH = 21.0f;
constexpr float kCursorX[2] = {1.0f, 75.0f};
constexpr float kNameMaxW = 125.0f, kNumberMaxW = 30.0f;
// The places stand outside the columns, toward the screen's edges.
constexpr float kPlaceGap = 3.0f, kPlaceMaxW = 20.0f;
// The position tags: a cell of the position-label sheet; cell 0 is the
// goalkeeper's class.
constexpr float kTagW = 28.0f, kTagH = 15.0f;
constexpr int kKeeperCell = 0;
constexpr std::uint8_t kHalfAlpha = 128, kOpaque = 255;
// Name colours: the cursor row, the cursor on the first choice, the first
// choice, a player off the sheet, the others.
constexpr std::uint8_t kNameCursor[4] = {255, 255, 255, 255};
constexpr std::uint8_t kNameCursorChoice[4] = {240, 240, 0, 255};
constexpr std::uint8_t kNameChoice[4] = {160, 160, 0, 255};
constexpr std::uint8_t kNameOff[4] = {128, 128, 128, 255};
constexpr std::uint8_t kNamePlain[4] = {0, 0, 0, 255};
// The frame round a side's tag lines, below its last row.
constexpr int kTagFrameKind = 8;
constexpr float kTagFrameInset = 10.0f, kTagFrameTop = 2.0f, kTagFrameHeight = 24.0f;
// Room for a tag line with its button glyph written out.
constexpr std::size_t kTagBytes = 96;

Sprite* box(SpriteGroup* g, float x, float y, float w, float h, const std::uint8_t* colour) {
  Sprite* s = add_sprite(g);
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
  set_sprite_rect(s, 0.0f, 0.0f, w, h);
  set_sprite_colour(s, colour);
  return s;
}

SpriteGroup* group(float depth, std::uint32_t mode) {
  SpriteGroup* g = create_sprite_group();
  set_group_depth(g, depth);
  set_group_draw_mode(g, mode);
  set_group_layer(g, 3);
  const float corner[4] = {-kScreenW / 2.0f, -kScreenH / 2.0f, 0.0f, 0.0f};
  set_group_position(g, corner);
  return g;
}

TextTexture* make_text(const char* text) {
  if (!text || !*text || !font_loaded(kPanelFont)) return nullptr;
  return text_to_texture(kPanelFont, 0, 0, text);
}

// A tag line begins with a button-glyph tag (0x11, "kb" or "ka"); the text
// layer writes the button's glyph in its place.
TextTexture* make_tag_text(const char* label) {
  char expanded[kTagBytes];
  expand_label_string(label ? label : "", expanded, sizeof expanded);
  return make_text(expanded);
}

// Shows an image on a sprite, at most max_w wide; align 0 left of x, 1
// centred on x, 2 right of x.
void show_text(Sprite* s, const TextTexture* image, float x, float y, float max_w, int align) {
  if (!s) return;
  if (!image || !image->registered) {
    set_sprite_visible(s, 0);
    return;
  }
  const float w = std::min(static_cast<float>(image->pixel_width), max_w);
  const float left = align == 0 ? x : align == 1 ? x - w / 2.0f : x - w;
  set_sprite_texture(s, image->registered);
  set_sprite_uv_rect(s, 0, 0, static_cast<std::int16_t>(image->pixel_width), static_cast<std::int16_t>(image->height));
  const float p[4] = {left, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
  set_sprite_rect(s, 0.0f, 0.0f, w, static_cast<float>(image->height));
  set_sprite_visible(s, 1);
}

float row_top(int shown_row) { return kOrderFirstRowY + kOrderRowPitch * static_cast<float>(shown_row); }

const std::uint8_t* name_colour(const OrderSide& s, int row, bool on_sheet) {
  const bool cursor = s.cursor_shown && row == s.cursor;
  const bool choice = s.first_choice != kOrderNoChoice && row == s.first_choice;
  if (cursor) return choice ? kNameCursorChoice : kNameCursor;
  if (choice) return kNameChoice;
  return on_sheet ? kNamePlain : kNameOff;
}

// A row's position tag: a starter's formation role, outside the whole
// squad's order; else the player's position class, the goalkeeper's half
// transparent in the whole squad's order.
void show_position_tag(Sprite* tag, int side, int position, float x, float y) {
  const bool whole_squad = g_match_settings.play_mode == kPlayModeShootout;
  const int cell = squad_row_badge_cell(side, position, !whole_squad);
  if (!set_badge_cell(tag, cell)) return;
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(tag, p);
  set_sprite_rect(tag, 0.0f, 0.0f, kTagW, kTagH);
  set_sprite_alpha(tag, whole_squad && cell == kKeeperCell ? kHalfAlpha : kOpaque);
  set_sprite_visible(tag, 1);
}

void refresh_side(int side) {
  OrderPanelSprites& d = g_shootout_order.draw;
  const OrderSide& s = g_shootout_order.sides[side];
  const float x = kOrderColumnX[side];
  const TeamSheet& sheet = g_team_data.sheets[side];
  for (int k = 0; k < kOrderShownRows; ++k) {
    const int row = s.first_row + k;
    Sprite* name = d.names[side][k];
    const int position = order_row_position(side, row);
    set_sprite_visible(name, 0);
    set_sprite_visible(d.numbers[side][k], 0);
    set_sprite_visible(d.places[side][k], 0);
    set_sprite_visible(d.position_tags[side][k], 0);
    set_sprite_visible(d.condition_icons[side][k], 0);
    if (row >= s.rows || row >= kOrderMaxRows || position < 0 || position >= kSheetSlots) continue;
    const std::uint8_t slot = sheet.line_up[static_cast<std::size_t>(position)];
    if (slot >= kSquadSize) continue;
    if (side == 0) show_text(d.places[0][k], d.place_texts[row], x - kPlaceGap, row_top(k) + 2.0f, kPlaceMaxW, 2);
    else show_text(d.places[1][k], d.place_texts[row], x + kOrderColumnWidth + kPlaceGap, row_top(k) + 2.0f, kPlaceMaxW, 0);
    show_text(name, player_name_image(side, slot), x + kCursorX[side] + 1.0f, row_top(k) + 2.0f, kNameMaxW, 0);
    // The number is written in its name's colour.
    const std::uint8_t* colour = name_colour(s, row, g_team_data.squads[side][slot].on_sheet != 0);
    set_sprite_colour(name, colour);
    show_text(d.numbers[side][k], player_number_image(side, slot), x + kOrderNumberRight[side], row_top(k) + 2.0f,
              kNumberMaxW, 2);
    set_sprite_colour(d.numbers[side][k], colour);
    show_position_tag(d.position_tags[side][k], side, position, x + kOrderTagX[side], row_top(k) + 3.0f);
    Sprite* icon = d.condition_icons[side][k];
    if (set_condition_icon(icon, condition_icon_of(g_team_data.squads[side][slot]))) {
      const float at[4] = {x + kOrderIconX[side], row_top(k) + 3.0f, 0.0f, 0.0f};
      set_sprite_position(icon, at);
      set_sprite_visible(icon, 1);
    }
  }
  // The thumb: the shown eleven's share of the squad, at the first shown
  // row's place.
  if (Sprite* thumb = d.scroll[side]) {
    const float track = kOrderRowPitch * static_cast<float>(kOrderShownRows);
    const float rows = static_cast<float>(std::max(s.rows, kOrderShownRows));
    const float p[4] = {x + kOrderScrollX[side], kOrderFirstRowY + track * static_cast<float>(s.first_row) / rows, 0.0f, 0.0f};
    set_sprite_position(thumb, p);
    set_sprite_rect(thumb, 0.0f, 0.0f, kOrderScrollWidth, track * static_cast<float>(kOrderShownRows) / rows);
  }
  const int shown = s.cursor - s.first_row;
  Sprite* cursor = d.cursor[side];
  if (s.cursor_shown && shown >= 0 && shown < kOrderShownRows) {
    const float p[4] = {x + kCursorX[side], row_top(shown), 0.0f, 0.0f};
    set_sprite_position(cursor, p);
    set_sprite_visible(cursor, 1);
  } else {
    set_sprite_visible(cursor, 0);
  }
  Sprite* tag = d.tags[side];
  const int line = s.tag_line;
  if (line >= 1 && line <= 3 && s.pad < kOrderNoPad) {
    show_text(tag, d.own_texts[2 + line], x + kOrderColumnWidth / 2.0f, row_top(kOrderShownRows) + 6.0f,
              kOrderColumnWidth, 1);
  } else {
    set_sprite_visible(tag, 0);
  }
}

}  // namespace

void build_order_panel_sprites() {
  free_order_panel_sprites();
  if (!hud_exists()) return;
  ShootoutOrderPanel& p = g_shootout_order;
  OrderPanelSprites& d = p.draw;
  d.plain = group(kPlainDepth, 0);
  d.images = group(kTextDepth, kDrawTextured);
  // The header.
  box(d.plain, kTitleLeft, kHeaderTop, kTitleRight - kTitleLeft, kHeaderBottom - kHeaderTop, kTitleBorder);
  box(d.plain, kTitleLeft + 1.0f, kHeaderTop + 1.0f, kTitleRight - kTitleLeft - 2.0f, kHeaderBottom - kHeaderTop - 2.0f,
      kTitleFill);
  box(d.plain, 0.0f, kHeaderTop, kLeftNameRight, kHeaderBottom - kHeaderTop, kNameBoxFill);
  box(d.plain, kRightNameLeft, kHeaderTop, kScreenW - kRightNameLeft, kHeaderBottom - kHeaderTop, kNameBoxFill);
  d.own_texts[0] = make_text(p.labels[0]);
  for (int side = 0; side < 2; ++side)
    d.own_texts[1 + side] = make_text(team_name(static_cast<TeamId>(g_match_settings.team_ids[side]), 0, 0));
  for (int line = 1; line <= 3; ++line) d.own_texts[2 + line] = make_tag_text(p.labels[line]);
  const int rows = std::clamp(std::max(p.sides[0].rows, p.sides[1].rows), 0, kOrderMaxRows);
  for (int row = 0; row < rows; ++row) d.place_texts[row] = make_text(std::to_string(row + 1).c_str());
  d.title = add_sprite(d.images);
  show_text(d.title, d.own_texts[0], (kTitleLeft + kTitleRight) / 2.0f, kHeaderTop + 4.0f, kTitleRight - kTitleLeft, 1);
  for (int side = 0; side < 2; ++side) {
    d.team_names[side] = add_sprite(d.images);
    if (side == 0) show_text(d.team_names[0], d.own_texts[1], kLeftNameRight - 4.0f, kHeaderTop + 4.0f, kLeftNameRight, 2);
    else show_text(d.team_names[1], d.own_texts[2], kRightNameLeft + 4.0f, kHeaderTop + 4.0f, kScreenW - kRightNameLeft, 0);
    // The side's emblem over its column (none while the match's emblem set
    // has no image for it).
    d.emblems[side] = add_sprite(d.images);
    set_sprite_team_emblem(d.emblems[side], side, 0, nullptr, 0, 0);
    if (team_emblem_image(side, 0, nullptr, nullptr)) {
      const float at[4] = {kOrderColumnX[side] + (kOrderColumnWidth - kEmblemSize) / 2.0f, kEmblemTop, 0.0f, 0.0f};
      set_sprite_position(d.emblems[side], at);
      set_sprite_rect(d.emblems[side], 0.0f, 0.0f, kEmblemSize, kEmblemSize);
    } else {
      set_sprite_visible(d.emblems[side], 0);
    }
    // The row grid under the rows, then the cursor frame above it.
    for (int k = 0; k < kOrderShownRows; ++k)
      d.row_lines[side][k] =
          box(d.plain, kOrderColumnX[side], row_top(k), kOrderColumnWidth, kOrderRowPitch - 1.0f, kLineColours[k & 1]);
    d.cursor[side] = box(d.plain, kOrderColumnX[side] + kCursorX[side], row_top(0), kCursorW, kCursorH, kCursorColour);
    set_sprite_visible(d.cursor[side], 0);
    if (g_match_settings.play_mode == kPlayModeShootout)
      d.scroll[side] = box(d.plain, kOrderColumnX[side] + kOrderScrollX[side], kOrderFirstRowY, kOrderScrollWidth,
                           kOrderRowPitch * static_cast<float>(kOrderShownRows), kScrollColour);
    for (int k = 0; k < kOrderShownRows; ++k) {
      d.names[side][k] = add_sprite(d.images);
      set_sprite_visible(d.names[side][k], 0);
      d.numbers[side][k] = add_sprite(d.images);
      set_sprite_visible(d.numbers[side][k], 0);
      d.places[side][k] = add_sprite(d.images);
      set_sprite_visible(d.places[side][k], 0);
      d.position_tags[side][k] = add_sprite(d.images);
      set_sprite_visible(d.position_tags[side][k], 0);
      d.condition_icons[side][k] = add_sprite(d.images);
      set_sprite_visible(d.condition_icons[side][k], 0);
    }
    d.tags[side] = add_sprite(d.images);
    set_sprite_visible(d.tags[side], 0);
    if (p.sides[side].pad < kOrderNoPad) {
      // In console coordinates (origin at the screen's centre), as frames
      // take them; the frame places itself as it animates.
      d.tag_frames[side] = frame_create(kTagFrameKind);
      const float rect[4] = {kOrderColumnX[side] + kTagFrameInset - kScreenW / 2.0f,
                             row_top(kOrderShownRows) + kTagFrameTop - kScreenH / 2.0f,
                             kOrderColumnWidth - 2.0f * kTagFrameInset, kTagFrameHeight};
      frame_set_rect(d.tag_frames[side], rect);
      frame_set_layer(d.tag_frames[side], 3);
      frame_set_depth(d.tag_frames[side], kPlainDepth);
    }
  }
  refresh_order_panel_sprites();
}

void refresh_order_panel_sprites() {
  OrderPanelSprites& d = g_shootout_order.draw;
  if (!d.plain || !d.images) return;
  for (int side = 0; side < 2; ++side) refresh_side(side);
}

void free_order_panel_sprites() {
  OrderPanelSprites& d = g_shootout_order.draw;
  for (WindowFrame* f : d.tag_frames) frame_release(f);
  free_sprite_group(d.plain);
  free_sprite_group(d.images);
  for (TextTexture* t : d.own_texts)
    if (t) free_text_texture(t);
  for (TextTexture* t : d.place_texts)
    if (t) free_text_texture(t);
  d = OrderPanelSprites{};
}
