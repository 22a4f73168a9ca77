// The scoreboard of the result screens and the display nodes every result
// screen fills. The board shows the two teams, the final score, the goals
// of each period (with the shoot-out row when one was played) and the
// title; its page forms switch it between the result menu (form 0, the
// board with its score box), the pages (form 1, the board without the
// score box) and hidden (below 0).
#include <algorithm>
#include <cstdio>
#include <string>

#include "frontend/unlocks.h"
#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/match_emblems.h"
#include "presentation/camera_kinds.h"
#include "presentation/menu_list.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "platform/input_script.h"
#include "ui2d/layouts.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/widgets.h"

// Keeps a record of text, colour, visibility and animation for the sets of the result layout and
// mirrors it into layout nodes that are built on demand. The writers store into g_display first
// and touch the node second, so a text written before the layout file is in still appears once
// node_of can build the node. setup_result_screen must run first: it turns the match data into
// scores, period rows and emblems and sets ready, without which result_screen_frame returns at
// once. The score box has its own copy of its texts, which lets show_score_box and set_page_form
// blank the rows and bring them back. close_result_screen frees the emblem groups and nodes and
// empties the shared records.
ScoreboardState g_scoreboard;

namespace {

// The arrays reach to the last cell of the page grid. A part numbered beyond that is refused by
// valid().
constexpr int kMaxParts = kPageGridPart + kPageLines * kPageColumns;
constexpr std::uint32_t kTitleText = 0xB000D;
constexpr std::uint32_t kShootoutRowText = 0xA0068;
constexpr std::uint32_t kPeriodLabelTexts[4] = {0xA0012, 0xA0014, 0xA0011, 0xA0013};
constexpr int kResultCameraKind = 24;
// Periods count from 0: 0 to 3 are played, and 4 means the match went to the shoot-out.
constexpr int kShootoutPeriod = 4;

// Lifetime: from the first part written after the set-up to
// free_result_display at the result flow's clean-up.
struct ResultDisplay {
  LayoutInstance* node[kResultSets] = {};
  LayoutItem* item[kResultSets][kMaxParts] = {};
  std::string text[kResultSets][kMaxParts];
  // Stored as the colour index plus 1, so that a zeroed record means "no colour chosen". Menu
  // colour 14 is kept as 15, and apply_colour takes the 1 off again.
  std::int8_t colour[kResultSets][kMaxParts] = {};
  // Kept apart from the node, because a set may be shown or hidden before its node exists; node_of
  // applies the value when it builds one.
  std::uint8_t shown[kResultSets] = {};
  // The animation each set's node shows (the board's box shape).
  std::uint8_t animation[kResultSets] = {};
};
ResultDisplay g_display;

bool valid(int set, int part) { return set >= 0 && set < kResultSets && part >= 0 && part < kMaxParts; }

void apply_colour(int set, int part) {
  const int c = g_display.colour[set][part];
  if (c <= 0) return;
  if (TextLabel* l = layout_item_label(g_display.item[set][part])) set_text_colour(l, g_menu_text_colours[c - 1]);
}

// The node of a set, created on first use once the layout file is in.
LayoutInstance* node_of(int set) {
  ResultDisplay& d = g_display;
  if (d.node[set]) return d.node[set];
  // Without the layout file nothing is recorded as failed, so each later call simply tries again.
  LayoutFile* file = find_layout_file(kResultLayoutFile);
  if (!file) return nullptr;
  LayoutInstance* in = create_layout_instance(file);
  if (!in) return nullptr;
  set_layout_set(in, set);
  if (d.animation[set]) set_layout_animation(in, d.animation[set]);
  set_layout_layer(in, kResultDrawLayer);
  set_layout_visible(in, d.shown[set]);
  d.node[set] = in;
  // Catches up on texts stored before this node existed. Empty parts get no label here;
  // result_display_text attaches one when they first receive text.
  for (int part = 0; part < kMaxParts; ++part)
    if (!d.text[set][part].empty()) {
      d.item[set][part] = attach_part_label_by_key(in, part, d.text[set][part].c_str());
      if (TextLabel* l = layout_item_label(d.item[set][part])) set_text_layer(l, kResultDrawLayer);
      // The colour can only be applied now that the part has a label.
      apply_colour(set, part);
    }
  return in;
}

void show_text(int set, int part, std::uint32_t text_id) { result_display_text(set, part, result_text(text_id)); }

void show_number(int set, int part, int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%d", n);
  result_display_text(set, part, s);
}

// The score box: the period rows of the board with their labels, kept here
// so that hiding and showing the box rewrites them.
constexpr int kScoreBoxParts = kBoardPeriodLabelPart + kBoardPeriodRows - kBoardPeriodPart;
// Indexed by part number minus kBoardPeriodPart: the goal figures come first, two to a row, and
// the row labels follow.
std::string g_score_box[kScoreBoxParts];

// Hiding writes empty strings to the board's parts but leaves g_score_box alone, so showing the
// box again needs no match data.
void refresh_score_box() {
  for (int i = 0; i < kScoreBoxParts; ++i)
    result_display_text(kResultBoardSet, kBoardPeriodPart + i, g_scoreboard.score_box ? g_score_box[i].c_str() : "");
}

// The part must lie within the score box, as the index is not checked. Nothing changes on the
// board until refresh_score_box runs.
void box_text(int part, const char* s) { g_score_box[part - kBoardPeriodPart] = s ? s : ""; }
void box_number(int part, int n) { g_score_box[part - kBoardPeriodPart] = std::to_string(n); }

// The two teams' emblems on the board, each over a shadow copy of itself.
// Lifetime: from the scoreboard's set-up to its close.
struct BoardEmblems {
  SpriteGroup* group[2] = {};
  Sprite* emblem[2] = {};
  Sprite* shadow[2] = {};
  // Left, top, width and height of each emblem's part, taken once when its sprites are created.
  float rect[2][4] = {};
};
BoardEmblems g_emblems;
constexpr std::uint8_t kShadowColour[4] = {0, 0, 0, 128};
constexpr std::uint8_t kEmblemColour[4] = {255, 255, 255, 255};
constexpr float kShadowOffset = 3.0f;
constexpr float kEmblemDepthAbovePart = 25.0f;
constexpr std::uint32_t kTexturedCornerColours = kDrawTextured | kDrawCornerColours;
// The large emblem slot of a side in the match's emblem set.
constexpr int kLargeEmblemSlot = 0;

}  // namespace

// ---- display ----

const char* result_text(std::uint32_t text_id) {
  // Text id 0 stands for no text and gives an empty string, which is how set_result_header(-1, 0)
  // blanks the header.
  const char* s = text_id ? get_text(text_id) : nullptr;
  return s ? s : "";
}

void result_display_show(int set, int on) {
  if (set < 0 || set >= kResultSets) return;
  g_display.shown[set] = on ? 1 : 0;
  if (LayoutInstance* in = node_of(set)) set_layout_visible(in, on ? 1 : 0);
}

void result_display_animation(int set, int n) {
  if (set < 0 || set >= kResultSets || n < 0 || n == g_display.animation[set]) return;
  ResultDisplay& d = g_display;
  // Stored even when there is no node yet, since node_of reads it while building one.
  d.animation[set] = static_cast<std::uint8_t>(n);
  // The node goes with the labels it sized for the old frame's parts; it
  // comes again in the new animation, its texts attached afresh.
  if (!d.node[set]) return;
  free_layout_instance(d.node[set]);
  d.node[set] = nullptr;
  // These items belonged to the freed node. Left in place, they would make result_display_text
  // write to a label that is gone.
  for (LayoutItem*& item : d.item[set]) item = nullptr;
  node_of(set);
}

int result_display_animation_of(int set) { return set >= 0 && set < kResultSets ? g_display.animation[set] : 0; }

void result_display_text(int set, int part, const char* s) {
  if (!valid(set, part)) return;
  ResultDisplay& d = g_display;
  d.text[set][part] = s ? s : "";
  // This call may build the node and attach the text just stored. The label is then found below
  // and given the same string once more.
  LayoutInstance* in = node_of(set);
  if (!in) return;
  if (TextLabel* l = layout_item_label(d.item[set][part])) {
    set_text_string(l, d.text[set][part].c_str());
    return;
  }
  // An empty text needs no new label; an existing one was already blanked above.
  if (d.text[set][part].empty()) return;
  d.item[set][part] = attach_part_label_by_key(in, part, d.text[set][part].c_str());
  if (TextLabel* l = layout_item_label(d.item[set][part])) set_text_layer(l, kResultDrawLayer);
  // Picks up a colour that was chosen before the part had a label.
  apply_colour(set, part);
}

void result_display_colour(int set, int part, int colour) {
  if (!valid(set, part) || colour < 0 || colour >= kMenuTextColours) return;
  g_display.colour[set][part] = static_cast<std::int8_t>(colour + 1);
  apply_colour(set, part);
}

// Changes x and y and keeps the node's depth. The position is held by the node alone, not by
// g_display, so it has to be set again after an animation change has rebuilt the node.
void result_display_move(int set, float x, float y) {
  if (LayoutInstance* in = set >= 0 && set < kResultSets ? node_of(set) : nullptr) {
    float p[4] = {};
    get_layout_position(in, p);
    p[0] = x;
    p[1] = y;
    set_layout_position(in, p);
  }
}

// Prints one line, and only while an input script runs: the non-empty texts of the sets marked as
// shown, each as [set.part] and its text.
void report_result_display(const char* what) {
  if (!plat::input_script_active()) return;
  std::string line = std::string("kickvale: result ") + what + ":";
  for (int set = 0; set < kResultSets; ++set) {
    if (!g_display.shown[set]) continue;
    for (int part = 0; part < kMaxParts; ++part) {
      const std::string& t = g_display.text[set][part];
      if (!t.empty()) line += " [" + std::to_string(set) + "." + std::to_string(part) + "] " + t;
    }
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The pointer leads into the stored string, so it holds only until that part's text is next
// written or the record is cleared.
const char* result_display_string(int set, int part) { return valid(set, part) ? g_display.text[set][part].c_str() : ""; }
int result_display_visible(int set) { return set >= 0 && set < kResultSets ? g_display.shown[set] : 0; }

void clear_result_page() {
  for (int part = 0; part < kMaxParts; ++part) {
    if (g_display.text[kResultPageSet][part].empty()) continue;
    // Goes through the normal writer so that an attached label is blanked too. The label stays in
    // place for the next page to reuse.
    result_display_text(kResultPageSet, part, "");
    g_display.colour[kResultPageSet][part] = 0;
  }
}

// Forgets the pointers without freeing what they lead to, so it must not be called while nodes or
// emblem groups are still held. close_result_screen is the call that releases them.
void reset_result_display_records() {
  g_display = ResultDisplay{};
  g_scoreboard = ScoreboardState{};
  g_emblems = BoardEmblems{};
  for (std::string& t : g_score_box) t.clear();
}

void free_result_display() {
  for (LayoutInstance*& in : g_display.node) {
    free_layout_instance(in);
    in = nullptr;
  }
  g_display = ResultDisplay{};
}

// ---- the minute and period operations ----

int minute_period(std::uint8_t m) {
  // Bit 7 marks a stoppage minute, and the low seven bits hold the minute itself.
  int v = m & 0x7f;
  // Taking 14 off puts stoppage time back into the period it belongs to. Stoppage minute 47
  // becomes 33 and falls in period 0, while a plain 47 falls in period 1.
  if (m & 0x80) v -= 14;
  if (v < 45) return 0;
  if (v < 90) return 1;
  if (v < 105) return 2;
  return 3;
}

// A stoppage minute shows as the end of its period: 47 with bit 7 set gives 45, and 92 gives 90.
// The plus sign comes from format_minute.
int minute_display(std::uint8_t m) {
  const int b = m & 0x7f;
  if (!(m & 0x80)) return b;
  if (b < 60) return 45;
  if (b < 105) return 90;
  if (b < 120) return 105;
  return 120;
}

int minute_slice(std::uint8_t m) {
  // The same shift as in minute_period keeps stoppage goals in their own period's last slice:
  // stoppage 47 gives 33 / 15 = 2, plain 47 gives 3.
  const int v = (m & 0x80) ? (m & 0x7f) - 14 : m;
  return v / 15;
}

// Counts the 15-minute slices up to the end of the period: 45 minutes make 3, 90 make 6, 105 make
// 7 and 120 make 8. After a shoot-out the count depends on whether extra time was allowed.
int period_slice_count(int period) {
  switch (period) {
    case 0: return 3;
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    default: return g_match_settings.extra_time ? 8 : 6;
  }
}

int group_mark_cell(int mark) {
  static constexpr int kCells[4] = {0, 1, 7, 17};
  return mark >= 0 && mark < 4 ? kCells[mark] : 0;
}

void place_group_icon(GroupIcons& g, int i, int mark, int part, int at_right) {
  constexpr float kIconW = 28.0f, kIconH = 15.0f, kInset = 2.0f, kAbovePage = 5.0f;
  if (i < 0 || i >= kGroupIcons) return;
  float rect[4] = {}, depth = 0.0f;
  // Leaves before anything is created when the part has no rectangle, so a failed call changes
  // nothing in g.
  if (!result_display_part_rect(kResultPageSet, part, rect, &depth)) return;
  if (!g.group) {
    if (!(g.group = create_sprite_group())) return;
    set_group_draw_mode(g.group, kTexturedCornerColours);
    set_group_layer(g.group, kResultDrawLayer);
    // The group is made with the first icon and takes its depth from that icon's part; later icons
    // share it. A smaller depth lies further in front.
    set_group_depth(g.group, depth - kAbovePage);
    set_group_visible(g.group, 1);
  }
  Sprite*& s = g.icon[i];
  if (!s && !(s = add_sprite(g.group))) return;
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  set_sprite_colour(s, kWhite);
  set_position_label(s, group_mark_cell(mark));
  g.mark[i] = static_cast<std::uint8_t>(mark);
  // Insets the icon from the chosen side and centres it vertically. In a part at x 100, 200 wide
  // and 21 high, the icon stands at x 102 on the left or 270 on the right, 3 below the top.
  set_sprite_rect(s, at_right ? rect[0] + rect[2] - kInset - kIconW : rect[0] + kInset, rect[1] + (rect[3] - kIconH) / 2.0f,
                  kIconW, kIconH);
}

void free_group_icons(GroupIcons& g) {
  free_sprite_group(g.group);
  g = GroupIcons{};
}

// The plain or stoppage format of the text bank, its number filled in here
// (the bank's text is never used as a printf format).
void format_minute(char* out, int size, std::uint8_t m) {
  if (!out || size <= 0) return;
  std::string f = result_text((m & 0x80) ? 0x3B000C : 0x3B000B);
  // Used when the text bank has no format. Plain minute 47 then reads 47' and stoppage minute 47
  // reads 45'+.
  if (f.empty()) f = (m & 0x80) ? "%d'+" : "%d'";
  const std::size_t at = f.find("%d");
  const std::string number = std::to_string(minute_display(m));
  // Only the first %d is replaced; a format without one is shown as it stands.
  if (at != std::string::npos) f.replace(at, 2, number);
  std::snprintf(out, static_cast<std::size_t>(size), "%s", f.c_str());
}

// ---- scoreboard ----

void set_result_title() { show_text(kResultBoardSet, kBoardTitlePart, kTitleText); }

// Only the sign of style counts: 0 and above shows the page set, below 0 hides it.
void set_result_header(int style, std::uint32_t text_id) {
  show_text(kResultPageSet, kPageHeaderPart, text_id);
  result_display_show(kResultPageSet, style >= 0);
}

void show_score_box(int on) {
  // A match decided by a shortage of players never shows the box, whatever the caller asks.
  g_scoreboard.score_box = on && side_player_shortage() != 1 ? 1 : 0;
  refresh_score_box();
}

void show_scoreboard(int on) {
  g_scoreboard.board_shown = on ? 1 : 0;
  show_score_box(on);
  result_display_show(kResultBoardSet, on);
  show_emblem_groups(on);
}

// Forms from 0 up show the board with the score box on, so a caller that wants the board without
// the box calls show_score_box(0) afterwards, as open_stats_page does for pages 5 and 6. Form -1
// hides the board but leaves the emblem groups visible.
void set_page_form(int form) {
  if (form == 0 && handicap_flag()) form = 2;
  g_scoreboard.score_box = side_player_shortage() != 1 && form >= 0 ? 1 : 0;
  refresh_score_box();
  show_emblem_groups(form >= -1);
  // Changed only after the box and emblems were decided from the original value: -2 therefore
  // shows the board like form 1, but with neither score box nor emblems.
  if (form == -2) form = 1;
  g_scoreboard.page_form = static_cast<std::int8_t>(form);
  result_display_show(kResultBoardSet, form >= 0);
  g_scoreboard.board_shown = form >= 0 ? 1 : 0;
}

void show_result_message(const MessageTextPair* pairs, int count) {
  show_message_texts(pairs, count);
  set_message_layer(kResultDrawLayer);
}

int result_display_font() {
  const LayoutFile* f = find_layout_file(kResultLayoutFile);
  return f && !f->fonts.empty() ? f->fonts[0] : -1;
}

bool result_display_part_rect(int set, int part, float out[4], float* depth) {
  // Cleared first, so a caller that ignores the result, as create_emblem_sprites does, gets an
  // empty rectangle rather than stale numbers.
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  LayoutInstance* in = set >= 0 && set < kResultSets ? node_of(set) : nullptr;
  float at[4] = {};
  if (in) get_layout_position(in, at);
  // Written even when the part is not found; it is 0 when the set has no node.
  if (depth) *depth = at[2];
  if (!in || !layout_part_rect_by_index(in, part, out)) return false;
  // The layout gives the rectangle relative to its node, so the node's position is added to place
  // it on the screen.
  out[0] += at[0];
  out[1] += at[1];
  return true;
}

float result_display_text_depth(int set, int part) {
  LayoutInstance* in = set >= 0 && set < kResultSets ? node_of(set) : nullptr;
  float rect[4] = {};
  const LayoutTextPart* t = in ? layout_part_rect_by_index(in, part, rect) : nullptr;
  if (!t || !in->frame) return 0.0f;
  float at[4] = {};
  get_layout_position(in, at);
  // A text's depth is the sum of three: its node's, its frame's origin and its own within the
  // frame. The result is 0 when the part or the frame is absent.
  return at[2] + static_cast<float>(in->frame->origin[2]) + static_cast<float>(t->depth);
}

float board_node_part_rect(float rect[4], int index, int) {
  static constexpr int kRows[3][2] = {
      {kResultMenuSet, kMenuPlatePart}, {kResultCursorSet, kMenuLinePart}, {kResultBoardSet, kBoardPlatePart}};
  rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
  if (index < 0 || index > 2) return 0.0f;
  float depth = 0.0f;
  result_display_part_rect(kRows[index][0], kRows[index][1], rect, &depth);
  return depth;
}

void create_emblem_sprites() {
  BoardEmblems& e = g_emblems;
  for (int side = 0; side < 2; ++side) {
    // A side that already has its group is left alone, so calling this again adds no second pair
    // of sprites.
    if (e.group[side]) continue;
    float* r = e.rect[side];
    float at[4] = {};
    result_display_part_rect(kResultBoardSet, kBoardEmblemPart + side, r, &at[2]);
    e.group[side] = create_sprite_group();
    if (!e.group[side]) continue;
    set_group_draw_mode(e.group[side], kTexturedCornerColours);
    set_group_layer(e.group[side], kResultDrawLayer);
    set_group_depth(e.group[side], at[2] - kEmblemDepthAbovePart);
    // Added first, the shadow is drawn below the emblem.
    e.shadow[side] = add_sprite(e.group[side]);
    set_sprite_rect(e.shadow[side], r[0] + kShadowOffset, r[1] + kShadowOffset, r[2], r[3]);
    e.emblem[side] = add_sprite(e.group[side]);
    set_sprite_rect(e.emblem[side], r[0], r[1], r[2], r[3]);
    std::int16_t corners[8] = {};
    show_emblem_sprites(side, side_emblem_image(side + kLargeEmblemSlot, corners, nullptr), corners);
    set_group_visible(e.group[side], 1);
  }
}

void show_emblem_sprites(int side, RegisteredTexture* texture, const std::int16_t* corners) {
  BoardEmblems& e = g_emblems;
  if (side < 0 || side > 1) return;
  // Four u, v pairs in the order top left, top right, bottom left, bottom right, the same order as
  // the vertices in place_emblem_sprites. They serve when the caller gives no corners.
  static constexpr std::int16_t kWholeEmblem[8] = {0, 0, 64, 0, 0, 64, 64, 64};
  const std::int16_t* uv = corners ? corners : kWholeEmblem;
  for (Sprite* sp : {e.shadow[side], e.emblem[side]}) {
    if (!sp) continue;
    if (texture) {
      set_sprite_texture(sp, texture);
      set_sprite_uv_words(sp, uv);
    }
    set_sprite_colour(sp, sp == e.shadow[side] ? kShadowColour : kEmblemColour);
    // Without a texture both the emblem and its shadow are hidden.
    set_sprite_visible(sp, texture ? 1 : 0);
  }
}

// Runs on each frame once the screen is ready. Only the emblems are placed; the shadows keep the
// rectangle they got at creation.
void place_emblem_sprites() {
  BoardEmblems& e = g_emblems;
  // Side 0's size serves both sides, so the two emblems always match.
  const float w = e.rect[0][2], h = e.rect[0][3];
  for (int side = 0; side < 2; ++side) {
    if (!e.emblem[side]) continue;
    const float x = e.rect[side][0], y = e.rect[side][1];
    const float corners[4][4] = {{x, y, 0, 1}, {x + w, y, 0, 1}, {x, y + h, 0, 1}, {x + w, y + h, 0, 1}};
    set_sprite_vertices(e.emblem[side], corners);
  }
}

void show_emblem_groups(int on) {
  for (SpriteGroup* g : g_emblems.group)
    if (g) set_group_visible(g, on ? 1 : 0);
}

// Null until create_emblem_sprites has made the sprite and again after close_result_screen, so the
// pointer must not be kept beyond the close.
Sprite* board_emblem_sprite(int side, int shadow) {
  if (side < 0 || side > 1) return nullptr;
  return shadow ? g_emblems.shadow[side] : g_emblems.emblem[side];
}

void setup_result_screen() {
  ScoreboardState& b = g_scoreboard;
  b = ScoreboardState{};
  const MatchSummary& s = g_match_summary;
  // Scores: a side that ran short of players loses 3-0.
  if (side_player_shortage() == 1) {
    // If team 0 is not the short one, team 1 is taken to be. The other side, short_side ^ 1, gets
    // the 3.
    const int short_side = team_player_shortage(0) == 1 ? 0 : 1;
    b.scores[short_side] = 0;
    b.scores[short_side ^ 1] = 3;
  } else {
    b.scores[0] = static_cast<std::int16_t>(team_score(0, 0));
    b.scores[1] = static_cast<std::int16_t>(team_score(1, 0));
  }
  // Period rows: the goals of each period reached, then the shoot-out.
  const int period = g_match_frame.period;
  for (int r = 0; r < 4; ++r)
    for (int side = 0; side < 2; ++side) {
      // Row r takes parts 2r and 2r + 1 of the block, so side 1 of row 1 is the fourth. Periods
      // not reached stay blank; the goals of period r are in element 1 + r of the team line.
      if (period < r) box_text(kBoardPeriodPart + 2 * r + side, "");
      else box_number(kBoardPeriodPart + 2 * r + side, s.team_line[side][1 + r]);
    }
  for (int r = 0; r < 4; ++r)
    box_text(kBoardPeriodLabelPart + r, period >= r ? result_text(kPeriodLabelTexts[r]) : "");
  const auto shootout_row = [&](int row) {
    box_text(kBoardPeriodLabelPart + row, result_text(kShootoutRowText));
    for (int side = 0; side < 2; ++side) box_number(kBoardPeriodPart + 2 * row + side, team_shootout_goals(side));
  };
  int shape = period >= 2 ? kBoardShapePeriods : kBoardShapeHalves;
  // In a shoot-out match the shoot-out goals are the score itself. The period rows filled above
  // are cleared, and one shoot-out row goes in as row 1.
  if (g_match_settings.play_mode == kPlayModeShootout) {
    for (int side = 0; side < 2; ++side) b.scores[side] = static_cast<std::int16_t>(team_shootout_goals(side));
    for (std::string& t : g_score_box) t.clear();
    shootout_row(1);
    shape = kBoardShapeHalves;
  } else if (period == kShootoutPeriod) {
    // After extra time the shoot-out follows the four period rows as row 4. Without it, it takes
    // row 2, overwriting what the loops put there, because period 4 counts as having reached each
    // of the rows.
    shootout_row(g_match_settings.extra_time ? 4 : 2);
    shape = g_match_settings.extra_time ? kBoardShapePeriodsShootout : kBoardShapeHalvesShootout;
  }
  // Stored before the texts are written, so that a node not yet made is built once in its final
  // shape instead of being freed and rebuilt.
  result_display_animation(kResultBoardSet, shape);
  // After a shortage the box stays hidden: its rows hold the goals actually scored, which need not
  // add up to the 3-0 shown.
  b.score_box = side_player_shortage() != 1 ? 1 : 0;
  refresh_score_box();
  set_result_title();
  for (int side = 0; side < 2; ++side) {
    show_number(kResultBoardSet, kBoardScorePart + side, b.scores[side]);
    result_display_text(kResultBoardSet, kBoardNamePart + side, result_team_name(side));
  }
  set_result_header(-1, 0);
  create_emblem_sprites();
  set_camera_kind(kResultCameraKind);
  update_scene_camera();
  // Set last, so that result_screen_frame starts only when the scores and emblems are in place.
  b.ready = 1;
}

void result_screen_frame() {
  ScoreboardState& b = g_scoreboard;
  if (!b.ready) return;
  // The points this match earns, added and shown once, except after a
  // shoot-out match and where a rematch is offered.
  static constexpr int kResultAward = 18;
  static constexpr float kAwardRect[4] = {110.0f, 135.0f, 130.0f, 50.0f};
  // Asked again on each frame until award_points_window returns non-zero; from then on points_done
  // keeps the award from being made twice.
  if (!b.points_done && g_match_settings.play_mode != kPlayModeShootout && !g_result_work.reselection_variant)
    b.points_done = award_points_window(kResultAward, kAwardRect) ? 1 : 0;
  place_emblem_sprites();
}

void close_result_screen() {
  close_award_window();
  reset_message_layer();
  for (SpriteGroup* g : g_emblems.group) free_sprite_group(g);
  g_emblems = BoardEmblems{};
  // Clears the stored texts and colours along with the nodes, so the next result screen starts
  // from an empty record.
  free_result_display();
  for (std::string& t : g_score_box) t.clear();
  // Also puts ready back to 0, so a later result_screen_frame does nothing until the next set-up.
  g_scoreboard = ScoreboardState{};
  set_camera_kind(0);
}
