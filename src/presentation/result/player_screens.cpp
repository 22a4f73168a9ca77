// The result screens about players: the ratings of both teams with the
// detail of one player, the messages on the players' condition after the
// match.
#include <algorithm>
#include <cstdio>
#include <string>

#include "match/ai/tactics/match_injuries.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "presentation/result/reselection.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/message_windows.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"

RatingsRoster g_ratings_roster;

namespace {

constexpr SoundId kCursorSound = 0x8400F802;
constexpr SoundId kPageSound = 0x8400F803;
constexpr SoundId kConfirmSound = 0x84028400;
constexpr SoundId kBackSound = 0x84008401;
// The ratings list gives side 0 the two left columns and side 1 the two right ones; the detail
// uses the same five for one player.
constexpr int kLeftName = 0, kLeftFigure = 1, kCaption = 2, kRightFigure = 3, kRightName = 4;
// Rosters can hold up to 18 players, so each side scrolls behind these eleven rows.
constexpr int kRatingLines = 11;
constexpr int kSelectedColour = 8, kPlainColour = 0;
constexpr std::uint32_t kRatingsHeader = 0xA0040;
constexpr std::uint32_t kRatingsHelp = 0x3B0020;
// The comments' texts are numbered consecutively from here: comment n is text kFirstComment + n -
// 1.
constexpr std::uint32_t kFirstComment = 0x12B000A;
constexpr int kComments = 97;
// The detail's statistic list shows this many items at a time.
constexpr int kDetailShown = 14;
// Index of the movement total in the detail's list, right after the 31 block statistics. It has to
// follow detail_statistic_values when items are added before it.
constexpr int kMovementItem = 31;
// The condition messages: message and caption by index 1..9.
constexpr std::uint32_t kConditionTexts[10][2] = {
    {0, 0},
    {0x12B0004, 0x670029}, {0x12B0005, 0x3B001B}, {0x12B0006, 0x3B001C},
    {0x12B0007, 0x670029}, {0x12B0008, 0x3B001B}, {0x12B0009, 0x3B001C},
    {0x12B0001, 0x3B001B}, {0x12B0002, 0x3B001C}, {0x12B0003, 0x3B001C}};

const char* player_name(int side, int slot) {
  // A slot outside the squad gives an empty name, so callers can pass slots unchecked. The short
  // name wins when there is one.
  if (slot < 0 || slot >= kSquadSize) return "";
  const SquadPlayer& p = g_team_data.squads[side & 1][slot];
  return p.short_name[0] ? p.short_name : p.name;
}
void put(int line, int column, const std::string& s) {
  result_display_text(kResultPageSet, page_grid_part(line, column), s.c_str());
}

// Registers handlers of (button, kind) on every playing pad; ids into out.
void register_all(std::int32_t (*out)[12], int count, const int (*buttons)[2], const PadEventFn* fns) {
  // Pads that are not playing get -1. Entries from count up to 12 are not touched, yet release_all
  // walks all twelve and takes 0 as a real id, so callers must fill the table with -1 beforehand.
  const unsigned pads = result_pad_mask();
  for (int pad = 0; pad < 8; ++pad)
    for (int h = 0; h < count; ++h)
      out[pad][h] = (pads & (1u << pad)) ? add_pad_event_handler(pad, buttons[h][0], buttons[h][1], fns[h]) : -1;
}
void release_all(std::int32_t (*ids)[12], std::int32_t keep) {
  for (int pad = 0; pad < 8; ++pad)
    for (int h = 0; h < 12; ++h) {
      // keep spares the handler that is running at the moment and ends by returning 3 instead of
      // being removed here. Its id is forgotten all the same; -1 spares none.
      if (ids[pad][h] >= 0 && ids[pad][h] != keep) remove_pad_event_handler(ids[pad][h]);
      ids[pad][h] = -1;
    }
}

// ---- ratings ----

// The ratings screens' state. Lifetime: from the roster's building to the
// cancel that leaves the ratings.
struct RatingsState {
  // 0 sets up, 1 shows the screens, 2 is set by the cancel that leaves and makes the next run
  // clean up.
  std::uint8_t step = 0;
  std::uint8_t cursor_side = 0;
  // Row on the page, 0 to 10. The roster entry under the cursor is top[side] + cursor_row, a sum
  // used throughout these handlers.
  std::int16_t cursor_row = 0;
  std::int16_t top[2] = {};
  // Nonzero while one player's detail shows. The same pad handlers serve list and detail and
  // branch on this flag and on focus.
  std::uint8_t detail = 0;
  std::int16_t detail_top = 0;
  // The detail's focus (0 the statistics, 1 the passing partners), the
  // received-from entry shown and the first passed-to line.
  std::uint8_t focus = 0;
  std::int16_t received_shown = 0;
  // The rows' view (0 ratings, 1 shirt numbers, 2 cards) and whether the
  // cards view is offered (some reported player has a card).
  std::uint8_t view_mode = 0;
  std::uint8_t card_view = 0;
  // The detail's pitch map: 0 positions, 1 on the ball, 2 presence.
  std::uint8_t map_view = 0;
  std::int16_t passed_top = 0;
  std::int32_t ids[8][12] = {};
};
RatingsState g_ratings;
constexpr int kPassedLines = 6;
constexpr std::uint32_t kViewModeTexts[3] = {0x3B001E, 0xA0047, 0x3B001F};
constexpr int kViewButton = kEventFaceLeft;
constexpr std::uint32_t kMapTitles[3] = {0xA0036, 0xA0037, 0xA0038};
// The detail's pitch map. Lifetime: while the detail shows.
HeatCells g_detail_cells;
CommentTicker g_comment;
// Space between the end of one copy of a scrolling comment and the start of the next.
constexpr float kTickerGap = 20.0f;
// The comment's clip sits above the page, the text between its two nodes.
constexpr float kClipAbovePage = 20.0f;

void free_rating_comment() {
  CommentTicker& t = g_comment;
  for (TextLabel*& l : t.copy) free_text_label(l);
  release_state_pair(t.clip);
  t = CommentTicker{};
}

void place_comment_copies() {
  CommentTicker& t = g_comment;
  // The second copy trails the first by the text width plus the gap. With the box at 100, a width
  // of 300 and an offset of 50, the copies start at 50 and 370, so the second comes into view as
  // the first leaves.
  const float x = t.box[0] - static_cast<float>(t.offset);
  set_text_position(t.copy[0], x, t.box[1]);
  set_text_position(t.copy[1], x + t.width + kTickerGap, t.box[1]);
}

// The selected player's comment index 1..97 (0: none) into the box.
void show_rating_comment(int comment) {
  CommentTicker& t = g_comment;
  // The old comment goes first, so an index of 0, an empty text or a missing page part leaves the
  // box empty.
  free_rating_comment();
  if (comment <= 0 || comment > kComments) return;
  const char* text = result_text(kFirstComment + static_cast<std::uint32_t>(comment - 1));
  float depth = 0.0f;
  if (!*text || !result_display_part_rect(kResultPageSet, kCommentPart, t.box, &depth)) return;
  const float clip_depth = depth - kClipAbovePage;
  // The clip's two nodes lie 2 apart in depth and the label is put 1 behind the first, between
  // them; outside that span the text would not be cut to the box.
  t.clip = create_clip_pair(t.box, clip_depth, clip_depth - 2.0f);
  set_clip_pair_layer(t.clip, kResultDrawLayer);
  const int font = result_display_font();
  t.width = text_width(text, font);
  // Only a text wider than the box needs a second copy, and that copy is also what makes
  // scroll_rating_comment move it.
  const int copies = t.width > t.box[2] ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    const float at[2] = {t.box[0], t.box[1]};
    if (!(t.copy[i] = create_text_label(font, at, text))) continue;
    set_text_layer(t.copy[i], kResultDrawLayer);
    set_text_depth(t.copy[i], clip_depth - 1.0f);
    set_text_visible(t.copy[i], 1);
  }
  // The scroll waits for two seconds' worth of simulation steps, 120 calls at 60 a second, so the
  // start can be read first.
  t.delay = copies == 2 ? 2 * g_sim_rate.sim_fps : -1;
  place_comment_copies();
}

// The ratings rows' group icons, or the detail's. Lifetime: while either
// screen shows.
GroupIcons g_player_icons;

// What a row shows in a view: the rating with the minutes played and the
// card, the shirt number with the minutes, or the card alone.
std::string rating_row_figure(int mode, const PlayerBlock& blk, int side, int slot) {
  // A card code of -1 gives no text, so in view 2 a player without a card has an empty figure. In
  // view 0, rating code 13 and 75 minutes read 6.5 75', followed by the card text if there is one.
  // Shirt numbers are stored one lower than shown.
  const int card = block_card_code(blk);
  const std::string card_text = card >= 0 ? result_text(kCardTexts[card]) : "";
  const std::string minutes = std::to_string(block_minutes(blk)) + "'";
  if (mode == 2) return card_text;
  if (mode == 1) return "#" + std::to_string(g_team_data.squads[side & 1][slot % kSquadSize].number + 1) + " " + minutes;
  char rating[8];
  format_rating(rating, sizeof rating, block_rating_code(blk));
  std::string figure = std::string(rating) + " " + minutes;
  if (!card_text.empty()) figure += " " + card_text;
  return figure;
}
constexpr std::uint32_t kReceivedCaption = 0x3B004C, kPassedCaption = 0x3B004D;

// The block index of roster entry i of a side.
int block_of(int side, int i) {
  // The roster puts substitutes below the men they replaced while the blocks keep their own order,
  // so the two are matched by slot and not by index. -1 means the player has no block.
  const PlayerReportBlocks& b = g_player_blocks;
  const std::uint8_t slot = g_ratings_roster.order[side][i];
  // The second bound is needed because player_count can hold 255, the mark of a match without
  // reports.
  for (int k = 0; k < b.player_count[side] && k < kReportPlayers; ++k)
    if (b.slots[side][k] == slot) return k;
  return -1;
}

// The best player's badge from the result sheet, beside his group icon in
// the middle column. Lifetime: while the ratings show.
SpriteGroup* g_badge_group = nullptr;
Sprite* g_badge = nullptr;

void free_best_player_badge() {
  // Group and sprite are forgotten together, since the sprite was added to that group.
  free_sprite_group(g_badge_group);
  g_badge_group = nullptr;
  g_badge = nullptr;
}

void place_best_player_badge(int side, int line) {
  constexpr float kIconRoom = 32.0f, kAbovePage = 5.0f;
  RegisteredTexture* sheet = find_texture(kResultSheetTexture);
  float rect[4] = {}, depth = 0.0f;
  if (!sheet || !result_display_part_rect(kResultPageSet, page_grid_part(line, kCaption), rect, &depth)) return;
  // The group is made on the first placing after a free. draw_ratings frees it before each
  // drawing, so no badge remains on a row the best player has scrolled away from.
  if (!g_badge_group) {
    if (!(g_badge_group = create_sprite_group())) return;
    set_group_draw_mode(g_badge_group, kDrawTextured | kDrawCornerColours);
    set_group_layer(g_badge_group, kResultDrawLayer);
    set_group_depth(g_badge_group, depth - kAbovePage);
    set_group_visible(g_badge_group, 1);
    g_badge = add_sprite(g_badge_group);
  }
  if (!g_badge) return;
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  const float w = kBestPlayerBadge[2], h = kBestPlayerBadge[3];
  set_sprite_texture(g_badge, sheet);
  set_sprite_uv_rect(g_badge, kBestPlayerBadge[0], kBestPlayerBadge[1], kBestPlayerBadge[2], kBestPlayerBadge[3]);
  set_sprite_colour(g_badge, kWhite);
  // Leaves 32 units for the group icon at the side's end of the column and centres the badge in
  // height. For a column at 200, 240 wide, and a badge 20 wide, side 0 gets 232 and side 1 gets
  // 200 + 240 - 32 - 20 = 388.
  set_sprite_rect(g_badge, side ? rect[0] + rect[2] - kIconRoom - w : rect[0] + kIconRoom, rect[1] + (rect[3] - h) / 2.0f, w, h);
  set_sprite_visible(g_badge, 1);
}

void draw_ratings() {
  RatingsState& r = g_ratings;
  // Everything is drawn anew on each cursor move, and also on the way back from the detail, which
  // is why the detail's heat cells are freed here too.
  clear_result_page();
  free_heat_cells(g_detail_cells);
  free_group_icons(g_player_icons);
  free_best_player_badge();
  set_result_header(2, kRatingsHeader);
  // The hints: confirm for the detail, and what the view button shows next.
  const MessageTextPair hints[2] = {{kEventFaceBottom, kRatingsHelp},
                                    {kViewButton, kViewModeTexts[next_view_mode(r.view_mode, r.card_view)]}};
  show_result_message(hints, 2);
  const MatchSummary& s = g_match_summary;
  for (int side = 0; side < 2; ++side)
    for (int line = 0; line < kRatingLines; ++line) {
      const int i = r.top[side] + line;
      const int name_col = side ? kRightName : kLeftName, figure_col = side ? kRightFigure : kLeftFigure;
      // Rows past the roster's end and players without a block both come out as -1 and stay blank.
      const int b = i < g_ratings_roster.count[side] ? block_of(side, i) : -1;
      if (b < 0) continue;
      const PlayerBlock& blk = g_player_blocks.blocks[side][b];
      const int slot = g_player_blocks.slots[side][b];
      put(line, name_col, player_name(side, slot));
      if (side == s.winner_side && slot == s.best_player) place_best_player_badge(side, line);
      put(line, figure_col, rating_row_figure(r.view_mode, blk, side, slot));
      // His group icon in the middle column, on his side's end of it.
      place_group_icon(g_player_icons, side * kRatingLines + line, block_group_mark(blk), page_grid_part(line, kCaption), side);
      const bool selected = side == r.cursor_side && line == r.cursor_row;
      result_display_colour(kResultPageSet, page_grid_part(line, name_col), selected ? kSelectedColour : kPlainColour);
    }
  // The selected player's comment.
  const int i = r.top[r.cursor_side] + r.cursor_row;
  const int b = i < g_ratings_roster.count[r.cursor_side] ? block_of(r.cursor_side, i) : -1;
  // The block index is used directly on the reports, here and in passing_partners. It works only
  // while blocks and reports list a side's players in the same order.
  show_rating_comment(b >= 0 ? s.reports[r.cursor_side][b].comment : 0);
  report_result_display("ratings");
}

void draw_detail() {
  RatingsState& r = g_ratings;
  clear_result_page();
  const int side = r.cursor_side;
  const int b = block_of(side, r.top[side] + r.cursor_row);
  // The page is already cleared at this point, so a player without a block leaves it empty.
  if (b < 0) return;
  const PlayerBlock& blk = g_player_blocks.blocks[side][b];
  const int slot = g_player_blocks.slots[side][b];
  set_result_header(2, kRatingsHeader);
  static constexpr MessageTextPair kBackHint[1] = {{kResultBackMessageKey, kResultBackMessage}};
  show_result_message(kBackHint, 1);
  // His header on the left: his team, his name and shirt number.
  put(0, kLeftName, result_team_name(side));
  put(1, kLeftName, player_name(side, slot));
  put(1, kLeftFigure, std::to_string(g_team_data.squads[side][slot].number + 1));
  free_group_icons(g_player_icons);
  free_rating_comment();
  free_best_player_badge();
  place_group_icon(g_player_icons, 0, block_group_mark(blk), page_grid_part(0, kLeftFigure), 0);
  // The partners view returns early: the map and the statistics are drawn only while focus is 0.
  if (r.focus) {
    // The partners take the map's place.
    show_heat_cells(g_detail_cells, 0);
    PassingPartners p;
    passing_partners(side, b, p);
    const auto line_of = [&](int at, const PartnerEntry& e) {
      put(at, kLeftFigure, std::to_string(g_team_data.squads[side][e.slot].number + 1));
      put(at, kCaption, player_name(side, e.slot));
      put(at, kRightFigure, std::to_string(e.count));
    };
    put(2, kCaption, result_text(kReceivedCaption));
    // Received-from entries are shown one at a time, and the modulo keeps the index inside this
    // player's own list.
    if (p.received_count) line_of(3, p.received[r.received_shown % p.received_count]);
    put(5, kCaption, result_text(kPassedCaption));
    for (int i = 0; i < kPassedLines && r.passed_top + i < p.passed_count; ++i) line_of(6 + i, p.passed[r.passed_top + i]);
    report_result_display("partners");
    return;
  }
  // His pitch map of the chosen view, the pitch's six rows of eight cells,
  // each by its level.
  put(2, kLeftName, result_text(kMapTitles[r.map_view]));
  std::uint8_t levels[kHeatCells];
  block_zone_levels(blk, r.map_view, levels);
  create_heat_cells(g_detail_cells, kDetailPitchPart);
  colour_heat_cells(g_detail_cells, levels);
  // His statistic list from the scrolled item, fourteen lines on the right.
  std::int32_t values[kDetailStatisticItems];
  const int items = detail_statistic_values(blk, values);
  // Fewer lines are drawn when the list ends before the window does.
  for (int line = 0; line < kDetailShown && r.detail_top + line < items; ++line) {
    const int item = r.detail_top + line;
    char figure[16];
    std::snprintf(figure, sizeof figure, item == kMovementItem ? "%2d" : "%d", values[item]);
    // The caption is found by adding the item's index to the first caption, so the captions must
    // stand in the order of detail_statistic_values.
    put(line, kCaption, result_text(kDetailCaptionFirst + static_cast<std::uint32_t>(item)));
    put(line, kRightFigure, figure);
  }
  report_result_display("player");
}

void close_ratings_handlers(std::int32_t keep) { release_all(g_ratings.ids, keep); }

int on_rating_move(int step) {
  RatingsState& r = g_ratings;
  const int count = g_ratings_roster.count[r.cursor_side];
  // The move is judged on the roster entry, not on the page row: it stops at both ends without
  // wrapping and without a sound.
  const int at = r.top[r.cursor_side] + r.cursor_row + step;
  if (at < 0 || at >= count) return 1;
  SD_call(kCursorSound);
  // The row moves first, and only a step off the page scrolls. From row 10 with top 0 in a roster
  // of 14, a step down puts the row back to 10 and raises top to 1.
  r.cursor_row = static_cast<std::int16_t>(r.cursor_row + step);
  if (r.cursor_row < 0) {
    r.cursor_row = 0;
    --r.top[r.cursor_side];
  } else if (r.cursor_row >= kRatingLines) {
    r.cursor_row = kRatingLines - 1;
    ++r.top[r.cursor_side];
  }
  draw_ratings();
  return 1;
}

int on_rating_side(int side) {
  RatingsState& r = g_ratings;
  if (r.cursor_side == side) return 1;
  SD_call(kCursorSound);
  r.cursor_side = static_cast<std::uint8_t>(side);
  const int count = g_ratings_roster.count[side];
  // Each side keeps its own scroll position while the row is carried across; it is pulled back if
  // it would point past the last entry.
  if (r.top[side] + r.cursor_row >= count) r.cursor_row = static_cast<std::int16_t>(std::max(0, count - 1 - r.top[side]));
  draw_ratings();
  return 1;
}

int on_detail_player(int step) {
  RatingsState& r = g_ratings;
  SD_call(kPageSound);
  // The new player starts with his statistics from the top; the chosen map view is kept.
  r.focus = 0;
  r.detail_top = 0;
  int side = r.cursor_side;
  // The two rosters form one ring: a step past a side's last player leads to the other side's
  // first, and a step before the first to the other side's last.
  int i = r.top[side] + r.cursor_row + step;
  if (i < 0) {
    side ^= 1;
    i = g_ratings_roster.count[side] - 1;
  } else if (i >= g_ratings_roster.count[side]) {
    side ^= 1;
    i = 0;
  }
  r.cursor_side = static_cast<std::uint8_t>(side);
  // Moves the list's window along, so that leaving the detail shows this player under the cursor:
  // entry 13 gives top 3 and row 10, entry 4 gives top 0 and row 4.
  r.top[side] = static_cast<std::int16_t>(std::max(0, i - (kRatingLines - 1)));
  r.cursor_row = static_cast<std::int16_t>(i - r.top[side]);
  draw_detail();
  return 1;
}

// The detail's passing partners of the player under the cursor.
PassingPartners detail_partners() {
  // A player without a block gets an empty result, which the callers treat as nothing to scroll or
  // open.
  PassingPartners p;
  const RatingsState& r = g_ratings;
  const int b = block_of(r.cursor_side, r.top[r.cursor_side] + r.cursor_row);
  if (b >= 0) passing_partners(r.cursor_side, b, p);
  return p;
}

// Focus 1: up and down scroll the passed-to list, right and left step
// through the received-from entries.
int on_partners_scroll(int step) {
  RatingsState& r = g_ratings;
  const PassingPartners p = detail_partners();
  const int next = r.passed_top + step;
  // The last window is full: with nine entries and six lines the top goes no higher than 3, and a
  // list of six or fewer does not scroll.
  if (next < 0 || next > std::max(0, p.passed_count - kPassedLines)) return 1;
  SD_call(kCursorSound);
  r.passed_top = static_cast<std::int16_t>(next);
  draw_detail();
  return 1;
}
int on_partners_turn(int step) {
  RatingsState& r = g_ratings;
  const PassingPartners p = detail_partners();
  if (p.received_count < 2) return 1;
  SD_call(kPageSound);
  // Adding the count keeps the sum from going negative: from entry 0 of 4, a step back gives (0 -
  // 1 + 4) % 4 = 3.
  r.received_shown = static_cast<std::int16_t>((r.received_shown + step + p.received_count) % p.received_count);
  draw_detail();
  return 1;
}

// Focus 0: up and down scroll the statistic list.
int on_statistics_scroll(int step) {
  RatingsState& r = g_ratings;
  const int b = block_of(r.cursor_side, r.top[r.cursor_side] + r.cursor_row);
  if (b < 0) return 1;
  std::int32_t values[kDetailStatisticItems];
  // The length is asked for each time because goalkeepers have a longer list: 32 items allow a top
  // of up to 18, a goalkeeper's 44 one of up to 30.
  const int items = detail_statistic_values(g_player_blocks.blocks[r.cursor_side][b], values);
  const int next = r.detail_top + step;
  if (next < 0 || next > std::max(0, items - kDetailShown)) return 1;
  SD_call(kCursorSound);
  r.detail_top = static_cast<std::int16_t>(next);
  draw_detail();
  return 1;
}

int on_ratings_up(int, int, int, int) {
  // One handler serves three states: the list moves its cursor, the detail scrolls its statistics,
  // and the partners view scrolls its passed-to list.
  return g_ratings.detail ? (g_ratings.focus ? on_partners_scroll(-1) : on_statistics_scroll(-1)) : on_rating_move(-1);
}
int on_ratings_down(int, int, int, int) {
  return g_ratings.detail ? (g_ratings.focus ? on_partners_scroll(1) : on_statistics_scroll(1)) : on_rating_move(1);
}
int on_ratings_right(int, int, int, int) {
  return g_ratings.detail ? (g_ratings.focus ? on_partners_turn(1) : 1) : on_rating_side(0);
}
int on_ratings_left(int, int, int, int) {
  return g_ratings.detail ? (g_ratings.focus ? on_partners_turn(-1) : 1) : on_rating_side(1);
}
int on_ratings_previous(int, int, int, int) { return g_ratings.detail ? on_detail_player(-1) : 1; }
int on_ratings_next(int, int, int, int) { return g_ratings.detail ? on_detail_player(1) : 1; }
int on_ratings_confirm(int, int, int, int) {
  RatingsState& r = g_ratings;
  if (r.detail) {
    // The partners, when he has any, take the place of the statistics.
    const PassingPartners p = detail_partners();
    // Does nothing when the partners already show or when he has none in either direction, so the
    // view never opens empty.
    if (r.focus || (!p.received_count && !p.passed_count)) return 1;
    SD_call(kConfirmSound);
    r.focus = 1;
    // Both positions may still belong to a player looked at earlier, so they restart with each
    // opening.
    r.received_shown = r.passed_top = 0;
    draw_detail();
    return 1;
  }
  SD_call(kConfirmSound);
  r.detail = 1;
  r.detail_top = 0;
  draw_detail();
  return 1;
}
int on_ratings_cancel(int, int, int, int id) {
  RatingsState& r = g_ratings;
  SD_call(kBackSound);
  // Goes back one level per press: from the partners to the statistics, from there to the list,
  // and from the list out of the screen.
  if (r.detail && r.focus) {
    r.focus = 0;
    draw_detail();
    return 1;
  }
  if (r.detail) {
    r.detail = 0;
    draw_ratings();
    return 1;
  }
  // This handler's own id is spared because it is still running; it ends by returning 3. Step 2
  // then lets run_player_ratings clear the page on its next call.
  close_ratings_handlers(id);
  free_group_icons(g_player_icons);
  free_rating_comment();
  free_best_player_badge();
  r.step = 2;
  return 3;
}

// Page left and right turn the detail's pitch map to the view before or after.
int on_map_view(int step) {
  RatingsState& r = g_ratings;
  if (!r.detail || r.focus) return 1;
  SD_call(kPageSound);
  // Adding 3 keeps the value positive: from map 0 a step back gives 2.
  r.map_view = static_cast<std::uint8_t>((r.map_view + 3 + step) % 3);
  draw_detail();
  return 1;
}
int on_map_earlier(int, int, int, int) { return on_map_view(-1); }
int on_map_later(int, int, int, int) { return on_map_view(1); }

int on_ratings_view(int, int, int, int) {
  RatingsState& r = g_ratings;
  if (r.detail) return 1;
  SD_call(kPageSound);
  r.view_mode = static_cast<std::uint8_t>(next_view_mode(r.view_mode, r.card_view));
  draw_ratings();
  return 1;
}

void open_ratings_screen() {
  // The button table and the function table below are matched by index, so they must be changed
  // together. The id table has room for twelve handlers a pad.
  static constexpr int kButtons[11][2] = {{kEventFaceBottom, kEventPressed}, {kEventFaceTop, kEventPressed},
                                          {kEventUp, kEventRepeat},          {kEventDown, kEventRepeat},
                                          {kEventRight, kEventRepeat},       {kEventLeft, kEventRepeat},
                                          {kEventL2, kEventRepeat},          {kEventR2, kEventRepeat},
                                          {kViewButton, kEventPressed},      {kEventL1, kEventRepeat},
                                          {kEventR1, kEventRepeat}};
  static constexpr PadEventFn kFns[11] = {on_ratings_confirm, on_ratings_cancel, on_ratings_up,       on_ratings_down,
                                          on_ratings_right,   on_ratings_left,   on_ratings_previous, on_ratings_next,
                                          on_ratings_view,    on_map_earlier,    on_map_later};
  RatingsState& r = g_ratings;
  set_page_form(1);
  show_score_box(0);
  r.view_mode = 0;
  r.card_view = 0;
  // The cards view is offered only if a block has a card code of 0 or more. A player count of 255
  // on side 0 means there are no reports, so no block is looked at then.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < g_player_blocks.player_count[side] && k < kReportPlayers; ++k)
      if (g_player_blocks.player_count[0] != kNoReports && block_card_code(g_player_blocks.blocks[side][k]) >= 0)
        r.card_view = 1;
  register_all(r.ids, 11, kButtons, kFns);
  draw_ratings();
}

// ---- condition messages ----

// The messages' walk. Lifetime: from step 0 to the end of the messages.
struct ConditionWork {
  // 0 collects the injuries, 1 looks for the next message, 2 waits for it to be closed, 4
  // finishes.
  std::uint8_t step = 0;
  // Taken once at the start and kept to the end, so the flags reset at the finish are given the
  // same kinds the messages were chosen by.
  std::uint8_t kinds[2][23] = {};
  std::uint8_t walk = 0;  // side + 2 x slot of the next player to look at
  std::uint8_t closing = 0;
  std::int32_t ids[8][12] = {};
};
ConditionWork g_condition;

int on_condition_close(int, int, int, int id) {
  ConditionWork& c = g_condition;
  // Two buttons on several pads can close the message; the flag lets only the first press count,
  // so one message is not closed twice.
  if (c.closing) return 1;
  c.closing = 1;
  result_display_show(kResultMessageSet, 0);
  release_all(c.ids, id);
  // Back to the search, which shows the next message or finishes.
  c.step = 1;
  return 3;
}

void show_condition_message(int index, int side, int slot) {
  ConditionWork& c = g_condition;
  result_display_text(kResultMessageSet, kMessageCaptionPart, result_text(kConditionTexts[index][1]));
  const std::string text = std::string(player_name(side, slot)) + " " + result_text(kConditionTexts[index][0]);
  result_display_text(kResultMessageSet, kMessageTextPart, text.c_str());
  result_display_show(kResultMessageSet, 1);
  report_result_display("condition");
  // Reopened for closing before the handlers exist, otherwise the last message's flag would make
  // them ignore the press.
  c.closing = 0;
  static constexpr int kButtons[2][2] = {{kEventFaceTop, kEventPressed}, {kEventFaceBottom, kEventRepeat}};
  static constexpr PadEventFn kFns[2] = {on_condition_close, on_condition_close};
  register_all(c.ids, 2, kButtons, kFns);
}

}  // namespace

void reset_player_screen_records() {
  // Only sets the records back to their defaults. The icon, badge, heat cell and comment handles
  // are dropped without being freed, so use the screens' own free functions while those objects
  // still exist.
  g_ratings_roster = RatingsRoster{};
  g_ratings = RatingsState{};
  g_detail_cells = HeatCells{};
  g_player_icons = GroupIcons{};
  g_comment = CommentTicker{};
  g_badge_group = nullptr;
  g_badge = nullptr;
  g_condition = ConditionWork{};
  free_reselection();
}

// ---- ratings ----

const CommentTicker& rating_comment() { return g_comment; }

Sprite* best_player_badge() { return g_badge; }

void scroll_rating_comment() {
  CommentTicker& t = g_comment;
  // No second copy means the text fits its box and stays still.
  if (!t.copy[1]) return;
  if (t.delay > 0) {
    --t.delay;
    return;
  }
  // One unit per call. At width + gap the second copy stands exactly where the first began, so
  // going back to 0 shows no jump: for a width of 300 that is after offset 319.
  if (++t.offset >= static_cast<std::int32_t>(t.width + kTickerGap)) t.offset = 0;
  place_comment_copies();
}

const GroupIcons* player_screen_icons() { return g_player_icons.group ? &g_player_icons : nullptr; }

const HeatCells* detail_heat_cells() { return g_detail_cells.group ? &g_detail_cells : nullptr; }

void passing_partners(int side, int report, PassingPartners& out) {
  // Cleared before the checks, so a bad side or report number gives empty lists.
  out = PassingPartners{};
  const MatchSummary& s = g_match_summary;
  if (side < 0 || side > 1 || report < 0 || report >= s.report_count[side] || report >= kMaxReports) return;
  const PlayerReport& me = s.reports[side][report];
  // The balls a team-mate received from this player: his own count of them.
  const auto received_by = [&](std::uint8_t mate) {
    // Reports store only balls received. What this player passed to a mate is therefore read from
    // the mate's report, in the entry that carries this player's slot; a mate without a report
    // counts as 0.
    for (int j = 0; j < s.report_count[side] && j < kMaxReports; ++j) {
      const PlayerReport& other = s.reports[side][j];
      if (other.slot != mate) continue;
      for (int k = 0; k < kMaxReports && other.partner_slot[k] != 255; ++k)
        if (other.partner_slot[k] == me.slot) return other.partner_count[k];
    }
    return std::int16_t{0};
  };
  for (int k = 0; k < kMaxReports && me.partner_slot[k] != 255; ++k) {
    const std::uint8_t mate = me.partner_slot[k];
    // The partner list holds the player himself as well, and he is not his own partner. Mates with
    // a count of zero are left out of the lists below.
    if (mate == me.slot) continue;
    if (me.partner_count[k] > 0) out.received[out.received_count++] = PartnerEntry{mate, me.partner_count[k]};
    if (const std::int16_t n = received_by(mate); n > 0) out.passed[out.passed_count++] = PartnerEntry{mate, n};
  }
}

int next_view_mode(int mode, int card_view) {
  int next = (mode + 1) % 3;
  // Without cards the cycle is 0, 1, 0; with them it is 0, 1, 2, 0.
  if (next == 2 && !card_view) next = 0;
  return next;
}

void format_rating(char* out, int size, int code) {
  if (!out || size <= 0) return;
  // Codes count half points: 13 reads 6.5 and 20 reads 10.0. Codes outside 0 to 20, among them
  // kNoRatingCode, read as a dash.
  if (code < 0 || code > 20) std::snprintf(out, static_cast<std::size_t>(size), "-");
  else std::snprintf(out, static_cast<std::size_t>(size), "%d.%d", code / 2, (code & 1) * 5);
}

int detail_statistic_values(const PlayerBlock& b, std::int32_t out[kDetailStatisticItems]) {
  // The block's statistic numbers in the list's order; -1 is free kicks and
  // corners together.
  static constexpr int kItems[] = {4,  5,  6,  7,  8,  9,  1,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                                   20, 21, 22, 23, 24, 26, 25, 28, 29, 30, 31, -1, 33, 34, 0};
  // The extra one is the movement total appended after the loop.
  static_assert(sizeof kItems / sizeof kItems[0] + 1 == kDetailFieldItems);
  int n = 0;
  for (const int j : kItems)
    out[n++] = static_cast<std::int32_t>(j < 0 ? block_statistic(b, 33) + block_statistic(b, 34) : block_statistic(b, j));
  out[n++] = static_cast<std::int32_t>(b.movement);
  // Only group mark 0 goes on to the twelve extra items. For the others just 32 entries are
  // written, so callers must go by the returned count and not by the array's size.
  if (block_group_mark(b) != 0) return n;
  // A goalkeeper's saves: sums of the block's kind statistics, each item a
  // mask of the eight bytes (kinds 2, 3, 5, 6, 7, 8, 10, 11); a byte that
  // marks no kind statistics counts as none.
  static constexpr std::uint8_t kKindSums[] = {0x0F, 0x03, 0x01, 0x02, 0x0C, 0x04, 0x08, 0x30, 0x10, 0x20, 0x40, 0x80};
  static_assert(kDetailFieldItems + sizeof kKindSums == kDetailStatisticItems);
  for (const std::uint8_t mask : kKindSums) {
    // Mask 0x0C adds bytes 2 and 3; if they hold 1 and kNoKindStatistic, the sum is 1.
    std::int32_t sum = 0;
    for (int k = 0; k < 8; ++k)
      if ((mask >> k) & 1 && b.kind_statistics[k] != kNoKindStatistic) sum += b.kind_statistics[k];
    out[n++] = sum;
  }
  return n;
}

void build_ratings_roster() {
  RatingsRoster& r = g_ratings_roster;
  r = RatingsRoster{};
  for (int side = 0; side < 2; ++side) {
    const TeamSheet& sheet = g_team_data.sheets[side];
    int count = kStarterCount;
    // The starters come first, in line-up order; substitutes are then worked in, request by
    // request.
    for (int i = 0; i < kStarterCount; ++i) r.order[side][i] = sheet.line_up[static_cast<std::size_t>(i)];
    for (int k = 0; k < kRequestEntries && count < kReportPlayers; ++k) {
      const SubstitutionRequest& q = sheet.requests[k];
      // The first request with equal slots or an entering slot outside the squad ends the list.
      if (q.in_slot == q.out_slot || q.in_slot >= kSquadSize) break;
      const PlayerMatchRecord* rec = player_match_record(side, q.in_slot);
      // A request whose player has no record, or neither an entry nor an exit minute, is passed
      // over, because he did not come on.
      if (!rec || (rec->minute_entered == 255 && rec->minute_left == 255)) continue;
      // The substitute goes directly below the player he replaced.
      int at = count;
      // If the replaced player is not found, the substitute goes to the end. If slot 14 replaces
      // the man in row 4, he takes row 5; if 16 later replaces 14, he takes row 6, since 14 is
      // already in the list.
      for (int i = 0; i < count; ++i)
        if (r.order[side][i] == q.out_slot) at = i + 1;
      // Shifts from the end backwards, so no entry is overwritten before it has been copied. The
      // loop's bound of 18 leaves room for the extra one.
      for (int i = count; i > at; --i) r.order[side][i] = r.order[side][i - 1];
      r.order[side][at] = q.in_slot;
      ++count;
    }
    r.count[side] = static_cast<std::uint8_t>(count);
  }
}

int run_player_ratings() {
  RatingsState& r = g_ratings;
  switch (r.step) {
    case 0:
      // The roster must exist before open_ratings_screen, which draws from it straight away, and
      // the ids must be -1 before handlers are registered.
      build_ratings_roster();
      r = RatingsState{};
      for (auto& row : r.ids)
        for (std::int32_t& id : row) id = -1;
      open_ratings_screen();
      r.step = 1;
      return 0;
    case 1:
      scroll_rating_comment();
      return 0;
    default:
      // Reached once the cancel has set step 2. Resetting the state puts step back to 0, so the
      // next visit builds everything again.
      clear_result_page();
      set_result_header(-1, 0);
      r = RatingsState{};
      return kChainResultMenu;
  }
}

// ---- condition messages ----

int injury_message_kind(int side, int slot) {
  // An invalid side or slot gives kind 0, which injury_message_index turns into no message.
  if (side < 0 || side > 1 || slot < 0 || slot >= kSquadSize) return 0;
  // The result flow tells a spared injury too (the repeat allowed).
  return injury_status(g_team_data.squads[side][slot], 1);
}

int injury_message_index(int kind, int c0, int c1) {
  // Kinds 1 and 2 go by the first class alone, so kind 2 with class 1 gives message 5. Kind 3
  // needs one of three exact pairs of classes. 0 means there is nothing to tell.
  switch (kind) {
    case 1: return c0 >= 0 && c0 <= 2 ? 1 + c0 : 0;
    case 2: return c0 >= 0 && c0 <= 2 ? 4 + c0 : 0;
    case 3:
      if (c0 == 1 && c1 == 0) return 7;
      if (c0 == 2 && c1 == 0) return 8;
      if (c0 == 2 && c1 == 1) return 9;
      return 0;
    default: return 0;
  }
}

int next_condition_message() {
  ConditionWork& c = g_condition;
  while (c.walk < 2 * 23) {
    // The low bit is the side and the rest the slot, so the walk alternates between the teams: 7
    // is side 1, slot 3.
    const int side = c.walk & 1, slot = c.walk >> 1;
    // Advanced before the player is judged, so the next call goes on behind him and does not show
    // his message again.
    ++c.walk;
    const int kind = c.kinds[side][slot];
    const SquadPlayer& p = g_team_data.squads[side][slot];
    const int index = injury_message_index(kind, injury_class(p, false), injury_class(p, true));
    if (index == 0) continue;
    show_condition_message(index, side, slot);
    return 1;
  }
  return 0;
}

int run_condition_messages() {
  ConditionWork& c = g_condition;
  switch (c.step) {
    case 0:
      c = ConditionWork{};
      for (auto& row : c.ids)
        for (std::int32_t& id : row) id = -1;
      for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < 23; ++slot) c.kinds[side][slot] = static_cast<std::uint8_t>(injury_message_kind(side, slot));
      // Falls through, so the first message appears in the same call that collected the injuries.
      c.step = 1;
      [[fallthrough]];
    case 1:
      c.step = next_condition_message() ? 2 : 4;
      return 0;
    // Nothing to do here until on_condition_close sets the step back to 1.
    case 2:
      return 0;
    default:
      // The injuries of this match have been told: their match flags go.
      for (int side = 0; side < 2; ++side)
        for (int slot = 0; slot < 23; ++slot) reset_injury_flags(side, slot, c.kinds[side][slot]);
      release_all(c.ids, -1);
      result_display_show(kResultMessageSet, 0);
      // Back to step 0, so a later run collects the injuries afresh. The 1 returned next tells the
      // caller that the messages are over; until then it gets 0.
      c = ConditionWork{};
      return 1;
  }
}
