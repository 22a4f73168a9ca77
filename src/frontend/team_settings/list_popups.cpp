/*
 * Chooses and draws the pop-up beside the cursor row of a player list. The panel's popup_mode
 * selects the family: none, substitution partner or status, or the player's instructions.
 * refresh_list_popup removes the old pop-up, asks list_popup_choice what the row calls for and
 * passes the answer to the matching builder, which reads the panel's ListData. The nodes are not
 * updated in place, so a refresh is needed after the cursor, the data or the mode changes. The two
 * status helpers can also be called from outside.
 */
#include "frontend/team_settings/list_popups.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "frontend/team_settings/direction_selector.h"
#include "frontend/team_settings/player_list.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

constexpr std::uint8_t kStatusInjuryA = 10, kStatusInjuryB = 11, kStatusNotAvailable = 13;
constexpr std::uint8_t kStatusLimitReached = 14, kStatusFlagged = 15;
constexpr float kPopupWidth = 152;
constexpr Rgba kGround{0, 0, 0, 255}, kGrey{205, 205, 205, 255}, kWhite{255, 255, 255, 255}, kMark{128, 128, 128, 255};
constexpr std::uint32_t kPartnerTitle = 0x3f0009, kNotAvailableText = 0x3f0010, kStatusText = 0x3f001e;
constexpr std::uint32_t kRunsTitle = 0x3f001f, kMentalityTitle = 0x3f0020, kMarkingTitle = 0x3c0021;
constexpr int kNumberFont = 33;
constexpr std::uint32_t kMentalityTexts[3] = {0x3d001d, 0x3d001e, 0x3d001f};
constexpr std::uint32_t kMarkingTexts[3] = {0x3d000c, 0x3d000d, 0x3d000e};
constexpr std::uint32_t kManMarkingTexts[2] = {0x3d0002, 0x3d000f};

const char* text_or_blank(std::uint32_t id) {
  const char* t = get_text(id);
  return t ? t : "";
}

int list_side(const PlayerListPanel& l) { return l.mirrored ? 1 : 0; }

// Turns the cursor row into a player slot, with kEditNone for a row past the end of the slot
// table.
std::uint8_t row_slot(const PlayerListPanel& l) {
  return l.cursor_row < kEditPlayers ? l.data.slots[l.cursor_row] : kEditNone;
}

// The partner of a slot in the first pending pair holding it.
std::uint8_t partner_of(const ListData& d, std::uint8_t s) {
  for (int k = 0; k < d.pending_count && k < kPendingPairs; ++k) {
    if (d.pending[k][0] == s) return d.pending[k][1];
    if (d.pending[k][1] == s) return d.pending[k][0];
  }
  return kEditNone;
}

// The status code the status pop-up shows, 0 for none.
std::uint8_t shown_status(const ListData& d, std::uint8_t s) {
  std::uint8_t k = d.status[s];
  const std::uint8_t limit = d.card_limit[s];
  // An injury takes precedence over the card checks. For other players a suspension overrides a
  // reached limit, because it is tested last.
  if (limit != 0 && k != kStatusInjuryA && k != kStatusInjuryB) {
    if (d.accumulated[s] >= limit) k = kStatusLimitReached;
    if (d.suspended[s]) k = kStatusFlagged;
  }
  const bool numbered = (k == kStatusInjuryA || k == kStatusInjuryB) && d.injury_days[s] != 0;
  // Only codes 13 to 15 and injuries with days left are shown. Status 10 with 0 days gives 0,
  // while status 2 with two accumulated cards and a limit of 2 gives 14.
  if ((k < kStatusNotAvailable || k > kStatusFlagged) && !numbered) return 0;
  return k;
}

Rect popup_rect(const PlayerListPanel& l, float h) {
  // Measured from top_row, so the pop-up stays beside the cursor's row when the list has scrolled.
  const float row_y = l.y + kListRowPitch * static_cast<float>(l.cursor_row - l.top_row);
  // A mirrored list has its pop-up on the left, ending 4 units before the list; otherwise it
  // starts 250 units to the right of the list's x.
  const float x = l.mirrored ? l.x - kPopupWidth - 4 : l.x + 250;
  return {x, row_y, kPopupWidth, h};
}

// Makes the root and fills it with the dark ground. The builders lay cells on top with gaps of one
// unit, and the ground showing through forms the lines between them. The returned holder takes
// colour sprites; texts go on l.popup.
UiNode* popup_root(PlayerListPanel& l, float h) {
  l.popup = create_screen_root(popup_rect(l, h), l.depth - 20);
  UiNode* holder = create_sprite_holder(l.popup, 2, nullptr);
  add_colour_sprite(holder, {0, 0, kPopupWidth, h}, kGround);
  return holder;
}

void build_partner_popup(PlayerListPanel& l, std::uint8_t partner) {
  UiNode* h = popup_root(l, 43);
  add_colour_sprite(h, {1, 1, 150, 20}, side_colour(list_side(l)));
  add_text(l.popup, {1, 2, 150, 18}, text_or_blank(kPartnerTitle), kWhite);
  add_colour_sprite(h, {1, 22, 150, 20}, kGrey);
  add_colour_sprite(h, {3, 24, 116, 16}, kGround);
  const char* name = partner < kEditPlayers ? l.data.names[partner] : nullptr;
  add_text(l.popup, {4, 24, 114, 16}, name ? name : "", kWhite);
  const int number = partner < kEditPlayers ? l.data.shirt[partner] : 0;
  char text[8];
  // Anything outside 1 to 99, including the 0 used when there is no valid partner, is shown as two
  // dashes.
  if (number >= 1 && number <= 99) std::snprintf(text, sizeof text, "%d", number);
  else std::snprintf(text, sizeof text, "--");
  add_text(l.popup, {119, 24, 32, 16}, text, kGround, kNumberFont);
}

void build_status_popup(PlayerListPanel& l, std::uint8_t k) {
  const int side = list_side(l);
  UiNode* h = popup_root(l, 22);
  // The icon cell sits at the left edge for side 0 and at the right edge for side 1, and the text
  // cell takes up the rest of the width.
  const float cell_x = side == 0 ? 1.0f : 130.0f;
  add_colour_sprite(h, {cell_x, 1, 21, 20}, side_colour(side));
  add_colour_sprite(h, {side == 0 ? 23.0f : 1.0f, 1, 128, 20}, kGrey);
  UiNode* icon = create_sprite_holder(l.popup, static_cast<int>(kDrawTextured), nullptr);
  add_texture_sprite(icon, {cell_x + 3, 3, 15, 15}, kScreenTexture, status_icon_uv(k, side));
  char text[64];
  if (k == kStatusInjuryA || k == kStatusInjuryB) {
    const std::uint8_t slot = row_slot(l);
    format_status_count(text, sizeof text, text_or_blank(status_count_format()), slot < kEditPlayers ? l.data.injury_days[slot] : 0);
  }
  else std::snprintf(text, sizeof text, "%s", text_or_blank(k == kStatusNotAvailable ? kNotAvailableText : kStatusText));
  add_text(l.popup, {side == 0 ? 24.0f : 2.0f, 2, 126, 18}, text, kGround);
}

void build_instruction_popup(PlayerListPanel& l) {
  const int row = l.cursor_row;
  if (row >= kEditStarters) return;
  const ListData& d = l.data;
  // A row takes 21 units plus one for the edge. Position 0 has two rows, 43; the marking heading
  // and its value make four, 85; man marking adds a fifth, 106.
  const float height = row == 0 ? 43 : d.marking[row] < 2 ? 85 : 106;
  UiNode* h = popup_root(l, height);
  const Rgba side = side_colour(list_side(l));
  add_colour_sprite(h, {1, 1, 80, 20}, side);
  add_text(l.popup, {2, 2, 78, 18}, text_or_blank(kRunsTitle), kWhite);
  add_colour_sprite(h, {1, 22, 80, 20}, side);
  add_text(l.popup, {2, 23, 78, 18}, text_or_blank(kMentalityTitle), kWhite);
  if (row != 0) {
    add_colour_sprite(h, {1, 43, 150, 20}, side);
    add_text(l.popup, {2, 44, 148, 18}, text_or_blank(kMarkingTitle), kWhite);
  }
  // The first two run directions set, each as its glyph in the mark colour.
  const Rect run_cells[2] = {{82, 1, 35, 20}, {118, 1, 33, 20}};
  UiNode* glyphs = create_sprite_holder(l.popup, static_cast<int>(kDrawTextured), nullptr);
  // Both cells get their ground even if fewer than two directions are set, so an unused one stays
  // as an empty grey cell.
  for (const Rect& r : run_cells) add_colour_sprite(h, r, kGrey);
  int shown = 0;
  // Index 0 is the selector's centre and no direction, so the search starts at 1. It stops after
  // two hits because there are only two cells.
  for (int c = 1; c <= 8 && shown < 2; ++c) {
    if (!d.runs[row][c]) continue;
    const Rect& r = run_cells[shown++];
    // The glyph is centred by whole units: in the first cell 82 + 17 - 7 puts it at x 92.
    colour_sprite(add_texture_sprite(glyphs, {r.x + std::floor(r.w / 2) - 7, r.y + 3, 15, 15}, kScreenTexture,
                                     direction_glyph_cell_uv(c, d.mirror)),
                  kMark);
  }
  add_colour_sprite(h, {82, 22, 69, 20}, kGrey);
  add_text(l.popup, {83, 23, 67, 18}, text_or_blank(kMentalityTexts[d.mentality[row] > 2 ? 2 : d.mentality[row]]), kGround);
  if (row != 0) {
    add_colour_sprite(h, {1, 64, 150, 20}, kGrey);
    char text[51];
    // Kind 2 takes the first man marking text and kind 3 the second; larger values are held to the
    // second so the index stays inside the table.
    if (d.marking[row] >= 2)
      std::snprintf(text, sizeof text, "%s(%s)", text_or_blank(kMarkingTexts[2]),
                    text_or_blank(kManMarkingTexts[d.marking[row] > 3 ? 1 : d.marking[row] - 2]));
    else
      std::snprintf(text, sizeof text, "%s", text_or_blank(kMarkingTexts[d.marking[row]]));
    add_text(l.popup, {2, 65, 148, 18}, text, kGround);
    if (d.marking[row] >= 2) {
      add_colour_sprite(h, {1, 85, 150, 20}, kGrey);
      add_colour_sprite(h, {3, 87, 116, 16}, kGround);
    }
  }
}

}  // namespace

// Codes 0 to 4 and 5 to 9 are two rows of five icons whose columns depend on the side; 10 to 15
// are a third row common to both sides. Code 7 on side 1 takes column 2 and gives u 200, v 207.
// Other codes give an empty Uv.
Uv status_icon_uv(int code, int side) {
  static constexpr std::int16_t kConditionU[2][5] = {{104, 120, 136, 152, 168}, {104, 184, 200, 216, 168}};
  static constexpr std::int16_t kOtherU[6] = {136, 120, 104, 152, 168, 184};
  constexpr std::int16_t kSize = 15;
  if (code < 0 || code > 15) return Uv{};
  if (code >= 10) return {kOtherU[code - 10], 239, kSize, kSize};
  return {kConditionU[side & 1][code % 5], static_cast<std::int16_t>(code < 5 ? 223 : 207), kSize, kSize};
}

void format_status_count(char* out, int size, const char* format, int number) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!format) return;
  const std::string f = format;
  const std::size_t at = f.find("%d");
  // Only the first %d is replaced, as plain text, so the string is never used as a printf format
  // and any other percent sign in it is kept. A text without %d is copied unchanged, and the
  // result is cut to the buffer size.
  const std::string text = at == std::string::npos ? f : f.substr(0, at) + std::to_string(number) + f.substr(at + 2);
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text.c_str());
}

// Only decides and draws nothing. In mode 1 a pending substitution comes before any status, so an
// injured player in a pending pair shows his partner.
ListPopupChoice list_popup_choice(const PlayerListPanel& l) {
  ListPopupChoice c;
  if (!l.root || l.popup_mode == 0) return c;
  if (l.popup_mode == 2) {
    // Rows below the starters have no instructions, and the switch can turn them off; in both
    // cases the frame alone remains.
    c.kind = l.instructions_switch && l.cursor_row < kEditStarters ? kPopupInstructions : kPopupFrameOnly;
    return c;
  }
  const ListData& d = l.data;
  const std::uint8_t s = row_slot(l);
  if (s >= kEditPlayers) return c;
  const std::uint8_t partner = partner_of(d, s);
  if (partner != kEditNone) return {kPopupPartner, partner};
  // A player off the sheet (unless injured), with two cautions, or sent
  // off shows no status.
  if ((!d.on_sheet[s] && d.status[s] != kStatusInjuryA) || d.cautions[s] > 1 || d.sent_off[s]) return c;
  const std::uint8_t limit = d.card_limit[s];
  const bool plain = limit == 0 || (d.accumulated[s] < limit && !d.suspended[s]);
  const std::uint8_t code = d.status[s];
  // With no limit in play, only injuries and code 13 go further; ordinary condition codes end here
  // without a pop-up.
  if (plain && code != kStatusInjuryA && code != kStatusInjuryB && code != kStatusNotAvailable) return c;
  const std::uint8_t k = shown_status(d, s);
  // shown_status can still answer 0, as for an injury with no days left, and then the choice stays
  // empty.
  if (k) c = {kPopupStatus, k};
  return c;
}

void clear_list_popup(PlayerListPanel& l) {
  free_node(l.popup);
  if (l.popup_frame) set_node_visible(l.popup_frame, 0);
  l.popup_kind = kPopupNone;
}

int refresh_list_popup(PlayerListPanel& l) {
  // Must come before the builders, since popup_root overwrites l.popup and the earlier nodes could
  // no longer be freed.
  clear_list_popup(l);
  const ListPopupChoice c = list_popup_choice(l);
  l.popup_kind = c.kind;
  switch (c.kind) {
    case kPopupPartner: build_partner_popup(l, c.detail); break;
    case kPopupStatus: build_status_popup(l, c.detail); break;
    case kPopupInstructions: build_instruction_popup(l); break;
    default: break;
  }
  // In mode 2 the frame is shown for every row, with or without instructions in it, and the return
  // value of 1 reports that mode.
  if (l.popup_mode == 2 && l.popup_frame) set_node_visible(l.popup_frame, 1);
  return l.popup_mode == 2 ? 1 : 0;
}

void set_list_popup_mode(PlayerListPanel& l, int mode) {
  // A mode outside 0 to 2 is treated as 0, which leaves the list without a pop-up.
  l.popup_mode = static_cast<std::uint8_t>(mode >= 0 && mode <= 2 ? mode : 0);
  clear_list_popup(l);
  // Builds the pop-up for the new mode at once, without waiting for the cursor to move.
  refresh_list_popup(l);
}
