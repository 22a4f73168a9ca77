// The statistics pages and their switcher. Seven pages, cycled with the
// page buttons (the optional ones only when the match has something for
// them) and left with cancel: team statistics, the event list, the scorers,
// the cards, possession by time and pitch row, the goals and the
// substitutions. Each page reads only the report record and the summary.
//
// A page fills the page area of the result layout: fourteen lines of five
// columns, side 0 on the left (name in column 0, its figure in column 1),
// the caption in the middle (column 2) and side 1 on the right (figure in
// column 3, name in column 4).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"

PageSwitcher* g_page_switcher = nullptr;

namespace {

// The switcher's record while the pages run (g_page_switcher points here).
PageSwitcher g_switcher_record;

constexpr SoundId kCursorSound = 0x8400F802;
constexpr SoundId kPageSound = 0x8400F803;
constexpr SoundId kBackSound = 0x84008401;
constexpr int kLeftName = 0, kLeftFigure = 1, kCaption = 2, kRightFigure = 3, kRightName = 4;
constexpr int kEventLines = 10;
constexpr int kGoalsPage = 5;
constexpr std::uint32_t kPeriodMarkTexts[kPeriodMarks] = {0xA0012, 0xA0014, 0xA0011, 0xA0013};
constexpr int kSideLines = 9;
constexpr std::uint32_t kPageHeaders[kStatsPages] = {0xA0097, 0xA0098, 0xA00AD, 0xA0099, 0xA0008, 0xA0000, 0xB002E};
constexpr std::uint32_t kHelpText = 0x3B0021;
// Captions of the ten figures of the team statistics page.
constexpr std::uint32_t kFigureCaptions[10] = {0x3B0030, 0x3B0031, 0x3B0032, 0x3B0033, 0x3B0034,
                                               0x3B0035, 0x3B0036, 0x3B0037, 0x3B0038, 0x3B0039};
constexpr std::uint32_t kPossessionCaptions[3] = {0x3B003A, 0x3B003B, 0x3B003C};
// The possession page: six pitch rows from line 3, a bar 4 units high along
// the bottom of each row's caption, side 0 in red and side 1 in blue, just
// behind the caption so that its text stays in front of the bar.
constexpr int kPitchRows = 6;
constexpr int kFirstRowLine = 3;
constexpr float kBarHeight = 4.0f;
constexpr float kBarDepthBehindCaption = 1.0f;
// The page's own sprites (the goal diagram, the heat cells) stand this far
// in front of the page.
constexpr float kBarDepthAbovePage = 5.0f;
constexpr std::uint8_t kBarColours[2][4] = {{210, 50, 40, 255}, {40, 90, 210, 255}};

// The open page's scroll state. Lifetime: from a page's open to its close.
struct PageState {
  std::int16_t page = -1;
  std::int16_t top = 0;
  std::int16_t rows = 0;
  std::int16_t visible = 0;
  std::int16_t slice = 0;
  std::int16_t slices = 0;
  std::int32_t scroll_ids[8][4] = {};
};
PageState g_page;

std::uint32_t event_text(int code) {
  if (code <= 3) return 0x690007;
  if (code <= 5) return 0xA0069;
  if (code <= 11) return 0xA006A;
  if (code <= 14 || code == 16) return 0xA0033;
  if (code == 15 || code == 17) return 0xA001F;
  if (code == 18) return 0xB0009;
  if (code == 24 || code == 25) return 0x690007;
  if (code == 26) return 0x3B0004;
  if (code == 27) return 0x3B0005;
  if (code == 29) return 0xA0068;
  if (code == 31) return 0x3B0012;
  if (code == 32 || code == 33) return 0xA0076;
  if (code == 34) return 0xA0009;
  if (code == 35 || code == 36) return 0x3B03E7;
  if (code == 37) return 0x3B0003;
  if (code == 38) return 0x3B0002;
  if (code == 39) return 0x3B0001;
  if (code >= 40 && code <= 42) return 0xB0001;
  if (code == 43) return 0xB0000;
  if (code == 44 || code == 45) return 0x3B0006;
  return 0;
}

const char* player_name(int side, int slot) {
  if (slot < 0 || slot >= kSquadSize) return "";
  const SquadPlayer& p = g_team_data.squads[side & 1][slot];
  return p.short_name[0] ? p.short_name : p.name;
}

void put(int line, int column, const char* s) { result_display_text(kResultPageSet, page_grid_part(line, column), s); }
void put(int line, int column, const std::string& s) { put(line, column, s.c_str()); }
void put_number(int line, int column, int n) { put(line, column, std::to_string(n)); }
void put_percent(int line, int column, int n) { put(line, column, std::to_string(n) + "%"); }
std::string minute_text(std::uint8_t m) {
  char s[24];
  format_minute(s, sizeof s, m);
  return s;
}
int name_column(int side) { return side ? kRightName : kLeftName; }
int figure_column(int side) { return side ? kRightFigure : kLeftFigure; }

// ---- the pages ----

void draw_team_statistics() {
  const MatchReportRecord& r = g_match_report;
  for (int f = 0; f < 9; ++f) {
    put_number(f, kLeftFigure, r.team_figures[f][0]);
    put(f, kCaption, result_text(kFigureCaptions[f]));
    put_number(f, kRightFigure, r.team_figures[f][1]);
  }
  put_percent(9, kLeftFigure, r.possession);
  put(9, kCaption, result_text(kFigureCaptions[9]));
  put_percent(9, kRightFigure, 100 - r.possession);
}

void draw_events() {
  const MatchReportRecord& r = g_match_report;
  int starts[kPeriodMarks];
  event_period_starts(starts);
  for (int line = 0; line < kEventLines; ++line) {
    for (int c = 0; c < kPageColumns; ++c) put(line, c, "");
    const int i = g_page.top + line;
    if (i >= r.event_count) continue;
    const int side = r.events[i][2] >> 7, slot = r.events[i][2] & 0x7f;
    put(line, name_column(side), player_name(side, slot));
    put(line, figure_column(side), minute_text(r.events[i][0]));
    const std::uint32_t text = event_text(r.events[i][1]);
    // The first event of a period carries the period's mark beside it.
    std::string caption = result_text(text);
    for (int k = 0; k < kPeriodMarks; ++k)
      if (starts[k] == i) caption = std::string(result_text(kPeriodMarkTexts[k])) + "  " + caption;
    put(line, kCaption, caption);
    const bool highlighted = text == 0xA0009 || text == 0xA0076 || text == 0x3B0012;
    result_display_colour(kResultPageSet, page_grid_part(line, kCaption), highlighted ? 14 : 0);
  }
}

// A scorer's rows: his first with the name and up to two minutes, then one
// for every further four goals.
struct ScorerRow {
  std::uint8_t scorer = 0;
  std::uint8_t first_goal = 0;
  std::uint8_t goals = 0;
};
int scorer_rows(int side, ScorerRow* out, int capacity) {
  const MatchReportRecord& r = g_match_report;
  int n = 0;
  for (int order = 0; order < r.scorer_count[side]; ++order)
    for (int i = 0; i < r.scorer_count[side]; ++i) {
      if (r.scorer_order[side][i] != order) continue;
      const int goals = r.scorer_goals[side][i];
      for (int g = 0; g < std::max(goals, 1) && n < capacity; g += (g == 0 ? 2 : 4))
        out[n++] = ScorerRow{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(std::min(goals - g, g == 0 ? 2 : 4))};
    }
  return n;
}

void draw_scorers() {
  const MatchReportRecord& r = g_match_report;
  ScorerRow rows[2][kReportScorers * 3];
  const int counts[2] = {scorer_rows(0, rows[0], kReportScorers * 3), scorer_rows(1, rows[1], kReportScorers * 3)};
  for (int line = 0; line < kSideLines; ++line)
    for (int side = 0; side < 2; ++side) {
      put(line, name_column(side), "");
      put(line, figure_column(side), "");
      const int i = g_page.top + line;
      if (i >= counts[side]) continue;
      const ScorerRow& row = rows[side][i];
      if (row.first_goal == 0) put(line, name_column(side), player_name(side, r.scorer_slot[side][row.scorer]));
      std::string minutes;
      for (int g = 0; g < row.goals; ++g) {
        if (!minutes.empty()) minutes += " ";
        minutes += minute_text(r.goal_minutes[side][row.scorer][row.first_goal + g]);
      }
      put(line, figure_column(side), minutes);
    }
}

// The cautions a player carries into his next match: those he brought into
// this one (the squads keep none from match to match: no record of the game
// carries cards over) plus this match's caution when it stayed his only
// one. A second caution (its tally is 2, with its sending-off) adds none.
int caution_count_after(int side, int slot) {
  const MatchReportRecord& r = g_match_report;
  constexpr int kCarriedCautions = 0;
  int tally = 0;
  for (int i = 0; i < r.card_count[side] && i < kReportCards; ++i) {
    const std::uint8_t* card = r.cards[side][i];
    if (card[2] == slot && (card[1] == kCardCaution || card[1] == kCardSecondCaution)) ++tally;
  }
  return kCarriedCautions + (tally == 1 ? 1 : 0);
}

void draw_cards() {
  const MatchReportRecord& r = g_match_report;
  // Cautions count towards a suspension only where matches follow one
  // another, so a single match shows none.
  const bool counted = g_match_settings.play_mode != kPlayModeSingleMatch;
  for (int line = 0; line < kSideLines; ++line)
    for (int side = 0; side < 2; ++side) {
      put(line, name_column(side), "");
      put(line, figure_column(side), "");
      const int i = g_page.top + line;
      if (i >= r.card_count[side] || i >= kReportCards) continue;
      const std::uint8_t* card = r.cards[side][i];
      const int code = card[1] == kCardCaution ? 0 : card[1] == kCardSecondCaution ? 1 : 2;
      put(line, name_column(side), player_name(side, card[2]));
      std::string figure = minute_text(card[0]) + " " + result_text(kCardTexts[code]);
      if (counted) figure += " " + std::to_string(caution_count_after(side, card[2]));
      put(line, figure_column(side), figure);
    }
}

// The possession page's value bars: for each pitch row a strip under the
// row's caption, side 0's share from the left in its colour and side 1's
// bar filling the rest. Lifetime: from the page's open to its close.
struct PossessionBars {
  SpriteGroup* group = nullptr;
  Sprite* bar[kPitchRows][2] = {};
  float rect[kPitchRows][4] = {};
};
PossessionBars g_bars;

void free_possession_bars() {
  free_sprite_group(g_bars.group);
  g_bars = PossessionBars{};
}

void create_possession_bars() {
  PossessionBars& b = g_bars;
  if (b.group) return;
  b.group = create_sprite_group();
  if (!b.group) return;
  set_group_draw_mode(b.group, kDrawCornerColours);
  set_group_layer(b.group, kResultDrawLayer);
  for (int row = 0; row < kPitchRows; ++row) {
    float* r = b.rect[row];
    result_display_part_rect(kResultPageSet, page_grid_part(kFirstRowLine + row, kCaption), r);
    r[1] += r[3] - kBarHeight;
    r[3] = kBarHeight;
    for (int side = 0; side < 2; ++side) {
      b.bar[row][side] = add_sprite(b.group);
      set_sprite_colour(b.bar[row][side], kBarColours[side]);
    }
  }
  set_group_depth(b.group,
                  result_display_text_depth(kResultPageSet, page_grid_part(kFirstRowLine, kCaption)) + kBarDepthBehindCaption);
  set_group_visible(b.group, 1);
}

void place_possession_bars(const std::uint8_t shares[kPitchRows]) {
  PossessionBars& b = g_bars;
  for (int row = 0; row < kPitchRows; ++row) {
    const float* r = b.rect[row];
    const float left = r[2] * static_cast<float>(std::clamp<int>(shares[row], 0, 100)) * 0.01f;
    if (Sprite* s = b.bar[row][0]) {
      set_sprite_rect(s, r[0], r[1], left, r[3]);
      set_sprite_visible(s, left > 0.0f && r[2] > 0.0f);
    }
    if (Sprite* s = b.bar[row][1]) {
      set_sprite_rect(s, r[0] + left, r[1], r[2] - left, r[3]);
      set_sprite_visible(s, r[2] - left > 0.0f);
    }
  }
}

// The possession page's cells: the slice's cell times turned into levels.
HeatCells g_possession_cells;

void colour_possession_cells(int slice) {
  const MatchReportRecord& r = g_match_report;
  std::int32_t times[kHeatCells];
  std::uint8_t codes[kHeatCells], levels[kHeatCells];
  // The report keeps cell (row r, column c) at r + 6 c.
  for (int i = 0; i < kHeatCells; ++i) times[i] = r.cell_times[slice][i];
  rank_levels(times, codes);
  for (int row = 0; row < kHeatRows; ++row)
    for (int c = 0; c < kHeatColumns; ++c) levels[row * kHeatColumns + c] = codes[row + kHeatRows * c];
  if (!g_possession_cells.group) create_heat_cells(g_possession_cells, kPagePitchPart);
  colour_heat_cells(g_possession_cells, levels);
}

void draw_possession() {
  const MatchReportRecord& r = g_match_report;
  const int s = g_page.slice;
  put_percent(0, kLeftFigure, r.possession);
  put(0, kCaption, result_text(kPossessionCaptions[0]));
  put_percent(0, kRightFigure, 100 - r.possession);
  put(1, kLeftFigure, minute_text(static_cast<std::uint8_t>(s * 15)));
  put(1, kCaption, result_text(kPossessionCaptions[1]));
  put(1, kRightFigure, minute_text(static_cast<std::uint8_t>(s * 15 + 15)));
  put_percent(2, kLeftFigure, r.slice_possession[0][s]);
  put_percent(2, kRightFigure, r.slice_possession[1][s]);
  for (int row = 0; row < kPitchRows; ++row) {
    const int share = r.row_shares[0][s][row];
    put_percent(kFirstRowLine + row, kLeftFigure, share);
    put(kFirstRowLine + row, kCaption, result_text(kPossessionCaptions[2]) + std::string(" ") + std::to_string(row + 1));
    put_percent(kFirstRowLine + row, kRightFigure, 100 - share);
  }
  create_possession_bars();
  place_possession_bars(r.row_shares[0][s]);
  colour_possession_cells(s);
  put(1, kLeftName, s > 0 ? "<" : "");
  put(1, kRightName, s + 1 < g_page.slices ? ">" : "");
}

// ---- the goals page ----
//
// Four 15-minute slices at a time, one line each: side 0's goals left of the
// slice's minute, side 1's right of it, each goal by the scorer's shirt
// number, up to six of a slice at once, the first nearest the middle. The
// cursor stands on one goal (or an empty slice); under the slices the
// selected goal's scorer, assistant, minute, value, the score it made and
// its build-up steps, which appear one more every two seconds.
constexpr int kGoalSlotsShown = 4;
constexpr int kGoalLinesShown = 6;
constexpr int kGoalDetailLine = 5;
constexpr int kGoalStepLine = 8;
constexpr std::uint8_t kNoStepPlayer = 127;
constexpr std::uint32_t kStartFlagCaption = 0xA0063;
constexpr std::uint32_t kStepActionTexts[12] = {0x3B0009, 0xA007D, 0xA007E, 0x3B0007, 0x3B0008, 0xA00A6,
                                                0xA0063,  0x380012, 0x3B0010, 0x3B000F, 0xA001F, 0xA001F};

GoalsPageState g_goals;

// ---- the goal diagram ----
//
// The picture of the attacked half: the centre line at its bottom edge, the
// goal line at its top. Each build-up step is drawn as the path its ball
// took, from where it entered the picture to C and on to A with an arrow
// head, in the colour of the step's kind, and its player's marker at C. A
// goal scored straight from the corner area shows the corner mark instead
// of that step's lines.
constexpr float kAcrossScale = 0.00005728033f;   // 1 / 17458
constexpr float kAlongScale = -0.000074266616f;  // -1 / 13465
constexpr float kCornerX = 13209.0f, kCornerZ = 8473.0f;
constexpr float kOffPicture = 512.0f;
constexpr float kLineHalfWidth = 2.0f;
constexpr float kShortestLine = 10.0f;
constexpr float kHeadLength = 4.0f, kHeadHalfWidth = 5.0f;
constexpr float kMarkerSize = 8.0f;
constexpr std::uint8_t kPitchGreen[4] = {34, 96, 44, 230};
// Step colours by colour code: 0 the other side, 1 and 5 the scoring side's
// steps in turn, 2 the scorer's step of a goal with a goal code, 3 the
// scorer's step (4 unused).
constexpr std::uint8_t kStepColours[6][4] = {{80, 140, 235, 255}, {255, 255, 255, 255}, {235, 70, 50, 255},
                                             {250, 205, 40, 255}, {0, 0, 0, 0},         {185, 185, 185, 255}};
// Marker sets 26 (the scorer of a goal with a goal code), 27 (the scorer,
// a team-mate), 28 (the other side), 29 (the assistant).
constexpr std::uint8_t kFirstMarkerSet = 26;
constexpr std::uint8_t kMarkerColours[4][4] = {{235, 70, 50, 255}, {250, 205, 40, 255}, {80, 140, 235, 255}, {70, 200, 90, 255}};
constexpr std::uint8_t kCornerColour[4] = {250, 230, 60, 255};

GoalDiagram g_diagram;
// The selected goal's scorer's and assistant's group icons.
GroupIcons g_goal_icons;

void free_goal_diagram() {
  free_sprite_group(g_diagram.group);
  g_diagram = GoalDiagram{};
  free_group_icons(g_goal_icons);
}

void create_goal_diagram() {
  GoalDiagram& d = g_diagram;
  if (d.group) return;
  float depth = 0.0f;
  if (!result_display_part_rect(kResultPageSet, kGoalPitchPart, d.picture, &depth) || d.picture[2] <= 0.0f ||
      d.picture[3] <= 0.0f)
    return;
  if (!(d.group = create_sprite_group())) return;
  set_group_draw_mode(d.group, kDrawCornerColours);
  set_group_layer(d.group, kResultDrawLayer);
  set_group_depth(d.group, depth - kBarDepthAbovePage);
  if ((d.pitch = add_sprite(d.group))) {
    set_sprite_rect(d.pitch, d.picture[0], d.picture[1], d.picture[2], d.picture[3]);
    set_sprite_colour(d.pitch, kPitchGreen);
  }
  // Members draw in the order they were added: the first step on top.
  for (int j = kGoalSteps - 1; j >= 0; --j) {
    d.line[j][0] = add_sprite(d.group);
    d.line[j][1] = add_sprite(d.group);
    d.head[j] = add_sprite(d.group);
    d.marker[j] = add_sprite(d.group);
  }
  d.corner = add_sprite(d.group);
  if (d.corner) set_sprite_colour(d.corner, kCornerColour);
  set_group_visible(d.group, 0);
}

// Cuts the segment p-q at the picture's bottom edge: the end below it moves
// to the crossing; false when both ends lie below.
bool cut_at_bottom(float p[2], float q[2], float bottom) {
  if (p[1] > bottom && q[1] > bottom) return false;
  float* below = p[1] > bottom ? p : q[1] > bottom ? q : nullptr;
  if (!below) return true;
  const float* other = below == p ? q : p;
  const float t = (bottom - other[1]) / (below[1] - other[1]);
  below[0] = other[0] + (below[0] - other[0]) * t;
  below[1] = bottom;
  return true;
}

float distance(const float p[2], const float q[2]) { return std::hypot(q[0] - p[0], q[1] - p[1]); }

// A quad from p to q, half_width either side of the path (q_half_width at
// q: 0 makes an arrow head).
void place_path(Sprite* s, const float p[2], const float q[2], float half_width, float q_half_width) {
  const float len = distance(p, q);
  const float nx = len > 0.0f ? -(q[1] - p[1]) / len : 0.0f, ny = len > 0.0f ? (q[0] - p[0]) / len : 0.0f;
  const float c[4][4] = {{p[0] + nx * half_width, p[1] + ny * half_width, 0, 0},
                         {q[0] + nx * q_half_width, q[1] + ny * q_half_width, 0, 0},
                         {p[0] - nx * half_width, p[1] - ny * half_width, 0, 0},
                         {q[0] - nx * q_half_width, q[1] - ny * q_half_width, 0, 0}};
  set_sprite_vertices(s, c);
}

void show_sprite(Sprite* s, bool on, const std::uint8_t* colour = nullptr) {
  if (colour) set_sprite_colour(s, colour);
  set_sprite_visible(s, on ? 1 : 0);
}

// The selected goal's steps: colour codes and markers always, the sprites
// when the picture exists, each step only while the blinking shows it.
void draw_goal_diagram() {
  GoalDiagram& d = g_diagram;
  const GoalsPageState& g = g_goals;
  for (int j = 0; j < kGoalSteps; ++j) {
    d.colour[j] = -1;
    d.marker_set[j] = 0;
    for (Sprite* s : {d.line[j][0], d.line[j][1], d.head[j], d.marker[j]}) show_sprite(s, false);
  }
  d.corner_mark = -1;
  show_sprite(d.corner, false);
  if (g.goal < 0) {
    if (d.group) set_group_visible(d.group, 0);
    return;
  }
  const GoalMove& m = g_match_summary.goal_moves[g.goal];
  int corner_step = -1;
  d.corner_mark = static_cast<std::int8_t>(goal_corner_mark(m, &corner_step));
  const float* r = d.picture;
  const float bottom = r[1] + r[3];
  int before = -1;  // the colour of the step drawn before
  for (int j = g.steps - 1; j >= 0; --j) {
    const GoalStep& st = m.step[j];
    const bool has_player = st.codes[1] != kNoStepPlayer;
    const bool scoring_side = st.codes[0] == m.side;
    const bool scorer = has_player && scoring_side && st.codes[1] == m.scorer;
    int colour = before;
    if (has_player) colour = !scoring_side ? 0 : scorer ? (m.goal_code ? 2 : 3) : (j & 1) ? 1 : 5;
    d.colour[j] = static_cast<std::int8_t>(colour);
    before = colour;
    if (has_player)
      d.marker_set[j] = static_cast<std::uint8_t>(!scoring_side                 ? 28
                                                  : st.codes[1] == m.assistant ? 29
                                                  : scorer && m.goal_code       ? 26
                                                                                : 27);
    if (!d.group || !g.step_visible[j]) continue;
    float a[2], b[2], c[2], start[2];
    goal_diagram_point(r, st.points[0][0], st.points[0][1], a);
    goal_diagram_point(r, st.points[1][0], st.points[1][1], b);
    goal_diagram_point(r, st.points[2][0], st.points[2][1], c);
    if (d.marker_set[j]) {
      set_sprite_rect(d.marker[j], c[0] - kMarkerSize / 2, c[1] - kMarkerSize / 2, kMarkerSize, kMarkerSize);
      show_sprite(d.marker[j], c[1] <= bottom, kMarkerColours[d.marker_set[j] - kFirstMarkerSet]);
    }
    if (j == corner_step || colour < 0) continue;
    const std::uint8_t* rgba = kStepColours[colour];
    goal_path_start(r, st.codes[3] ? b : c, c, a, start);
    float p[2] = {start[0], start[1]}, q[2] = {c[0], c[1]};
    if (cut_at_bottom(p, q, bottom) && distance(p, q) >= kShortestLine) {
      place_path(d.line[j][0], p, q, kLineHalfWidth, kLineHalfWidth);
      show_sprite(d.line[j][0], true, rgba);
    }
    // C to A, ending short of A where the head begins.
    const float len = distance(c, a);
    if (a[1] > bottom || len <= kHeadLength) continue;
    float e[2] = {a[0] - (a[0] - c[0]) / len * kHeadLength, a[1] - (a[1] - c[1]) / len * kHeadLength};
    float from[2] = {c[0], c[1]};
    if (cut_at_bottom(from, e, bottom)) {
      place_path(d.line[j][1], from, e, kLineHalfWidth, kLineHalfWidth);
      show_sprite(d.line[j][1], true, rgba);
    }
    place_path(d.head[j], e, a, kHeadHalfWidth, 0.0f);
    show_sprite(d.head[j], true, rgba);
  }
  if (d.corner_mark >= 0 && d.corner) {
    const float x = d.corner_mark & 1 ? r[0] + r[2] - kMarkerSize : r[0];
    const float y = d.corner_mark & 2 ? r[1] : bottom - kMarkerSize;
    set_sprite_rect(d.corner, x, y, kMarkerSize, kMarkerSize);
    show_sprite(d.corner, true);
  }
  if (d.group) set_group_visible(d.group, 1);
}

// The goal entries of a side's slice (count, and entry k).
int slice_goal_count(int side, int slice) {
  if (slice < 0 || slice >= 8) return 0;
  return std::min<int>(g_match_summary.slice_entry_count[side][slice], kMaxGoals);
}
const GoalSliceEntry& slice_goal(int side, int slice, int k) { return g_match_summary.slice_entries[side][slice][k]; }

std::string shirt(int side, int slot) {
  if (slot < 0 || slot >= kSquadSize) return "";
  return std::to_string(g_team_data.squads[side & 1][slot].number + 1);
}

void draw_goal_cells() {
  GoalsPageState& g = g_goals;
  for (int i = 0; i < kGoalSlotsShown; ++i) {
    const int slice = g.view_start + i;
    const bool shown = slice < g.slice_count;
    put(i, kCaption, shown ? minute_text(static_cast<std::uint8_t>(slice * 15)) : "");
    for (int side = 0; side < 2; ++side) {
      std::string line;
      for (int k = 0; shown && k < kGoalLinesShown; ++k) {
        const int e = g.first_row[side][i] + k;
        if (e >= slice_goal_count(side, slice)) break;
        const GoalSliceEntry& entry = slice_goal(side, slice, e);
        std::string number = shirt(side, entry.scorer);
        if (entry.goal_code) number += "*";
        if (side == g.cursor_side && i == g.cursor_slot && k == g.cursor_row) number = "[" + number + "]";
        // Side 0's goals run out to the left from the middle.
        line = side ? (line.empty() ? number : line + " " + number) : (line.empty() ? number : number + " " + line);
      }
      put(i, name_column(side), line);
    }
  }
}

void draw_goal_steps() {
  const GoalsPageState& g = g_goals;
  draw_goal_diagram();
  for (int j = 0; j < kGoalSteps; ++j)
    for (int c = 0; c < kPageColumns; ++c) put(kGoalStepLine + j, c, "");
  if (g.goal < 0) return;
  const GoalMove& m = g_match_summary.goal_moves[g.goal];
  for (int j = 0; j < m.steps && j < kGoalSteps; ++j) {
    if (!g.step_visible[j]) continue;
    const GoalStep& st = m.step[j];
    const int side = st.codes[0] & 1;
    // Left of the picture: the step's player and what he did.
    if (st.codes[1] != kNoStepPlayer) {
      put(kGoalStepLine + j, kLeftName, player_name(side, st.codes[1]));
      put(kGoalStepLine + j, kLeftFigure, shirt(side, st.codes[1]));
    }
    put(kGoalStepLine + j, kCaption, st.codes[2] < 12 ? result_text(kStepActionTexts[st.codes[2]]) : "");
  }
}

void draw_goals() {
  draw_goal_cells();
  draw_goal_steps();
}

}  // namespace

const GoalsPageState& goals_page_state() { return g_goals; }

const GroupIcons* goal_icons() { return g_goal_icons.group ? &g_goal_icons : nullptr; }

const GoalDiagram* goal_diagram() { return g_page.page == kGoalsPage ? &g_diagram : nullptr; }

void goal_diagram_point(const float r[4], float x, float z, float out[2]) {
  out[0] = r[0] + r[2] / 2.0f + z * (r[2] * kAcrossScale);
  out[1] = r[1] + r[3] + x * (r[3] * kAlongScale);
}

void goal_path_start(const float r[4], const float start[2], const float c[2], const float a[2], float out[2]) {
  const float bottom = r[1] + r[3];
  // The crossing of the bottom edge from p (below it) to q (not below).
  const auto crossing = [&](const float* p, const float* q) {
    if (p[1] <= bottom || q[1] > bottom) return false;
    const float t = (bottom - p[1]) / (q[1] - p[1]);
    out[0] = p[0] + (q[0] - p[0]) * t;
    out[1] = bottom;
    return true;
  };
  if (start[1] <= bottom) {
    out[0] = start[0];
    out[1] = start[1];
  } else if (!crossing(start, c) && !crossing(c, a)) {
    out[0] = out[1] = kOffPicture;
  }
}

int goal_corner_mark(const GoalMove& m, int* step) {
  if (step) *step = -1;
  if (!m.goal_code) return -1;
  int found = -1, count = 0;
  for (int j = 0; j < m.steps && j < kGoalSteps; ++j)
    if (m.step[j].codes[0] == m.side) {
      ++count;
      found = j;
    }
  if (count != 1) return -1;
  const float* c = m.step[found].points[2];
  if (!(std::fabs(c[0]) > kCornerX && std::fabs(c[1]) > kCornerZ)) return -1;
  if (step) *step = found;
  return (c[0] > 0.0f ? 2 : 0) + (c[1] > 0.0f ? 1 : 0);
}

void fill_goal_cell(int side, int slot, int first) {
  GoalsPageState& g = g_goals;
  if (side < 0 || side > 1 || slot < 0 || slot >= kGoalSlotsShown) return;
  g.first_row[side][slot] = static_cast<std::int16_t>(std::max(0, first));
  g.count[side][slot] = static_cast<std::int16_t>(slice_goal_count(side, g.view_start + slot));
}

void show_goal(int n, int code) {
  GoalsPageState& g = g_goals;
  g.goal = static_cast<std::int16_t>(n >= 0 && n < g_match_summary.goal_total && n < kMaxGoals ? n : -1);
  for (int line = kGoalDetailLine; line < kGoalStepLine; ++line)
    for (int c = 0; c < kPageColumns; ++c) put(line, c, "");
  g.steps = 0;
  for (bool& v : g.step_visible) v = false;
  free_group_icons(g_goal_icons);
  if (g.goal < 0) {
    draw_goal_diagram();
    return;
  }
  const GoalMove& m = g_match_summary.goal_moves[g.goal];
  const int side = m.side & 1;
  // The scorer's and the assistant's group icons, at their side's end of
  // the middle column.
  const auto icon = [&](int i, int slot, int line) {
    for (int k = 0; k < g_player_blocks.player_count[side] && k < kReportPlayers; ++k)
      if (g_player_blocks.player_count[0] != kNoReports && g_player_blocks.slots[side][k] == slot)
        place_group_icon(g_goal_icons, i, block_group_mark(g_player_blocks.blocks[side][k]), page_grid_part(line, kCaption), side);
  };
  icon(0, m.scorer, kGoalDetailLine);
  if (code && m.assistant < 32) icon(1, m.assistant, kGoalDetailLine + 1);
  put(kGoalDetailLine, name_column(side), player_name(side, m.scorer));
  put(kGoalDetailLine, figure_column(side), shirt(side, m.scorer));
  put(kGoalDetailLine, kCaption, minute_text(m.minute) + " " + std::to_string(m.figures[0]) + "-" +
                                     std::to_string(m.figures[1]));
  if (code && m.assistant < 32) {
    put(kGoalDetailLine + 1, name_column(side), player_name(side, m.assistant));
    put(kGoalDetailLine + 1, figure_column(side), shirt(side, m.assistant));
  }
  put(kGoalDetailLine + 1, kCaption, std::to_string(m.goal_value));
  bool started = false;
  for (int j = 0; j < m.steps && j < kGoalSteps; ++j) started |= m.step[j].codes[3] != 0;
  if (started) put(kGoalDetailLine + 2, kCaption, result_text(kStartFlagCaption));
  g.steps = static_cast<std::uint8_t>(std::min<int>(m.steps, kGoalSteps));
  // The next frame shows every step.
  g.blink = 2 * g_sim_rate.sim_fps * g.steps - 1;
  draw_goal_diagram();
}

void blink_goal_steps() {
  GoalsPageState& g = g_goals;
  ++g.blink;
  const int period = 2 * g_sim_rate.sim_fps;
  if (period <= 0 || g.blink % period != 0 || g.steps == 0) return;
  const int phase = (g.blink / period) % (g.steps + 1);
  for (int i = 0; i < g.steps; ++i) g.step_visible[i] = g.steps - 1 - i < phase;
  draw_goal_steps();
}

SoundId move_goal_cursor(int r, int s) {
  GoalsPageState& g = g_goals;
  bool moved = true;
  if (r != 0) {
    const int target = g.cursor_row + r;
    std::int16_t& first = g.first_row[g.cursor_side][g.cursor_slot];
    const int count = g.count[g.cursor_side][g.cursor_slot];
    if (target == -1) {
      if (first > 0) {
        --first;
      } else {
        g.cursor_side ^= 1;
        g.cursor_row = 0;
      }
    } else if (first + target < count) {
      if (target == kGoalLinesShown) ++first;
      else g.cursor_row = static_cast<std::int16_t>(target);
    } else {
      moved = false;
    }
  }
  if (s != 0) {
    const int target = g.cursor_slot + s;
    if (target == -1) {
      moved = g.view_start > 0;
      if (moved) --g.view_start;
    } else if (target == kGoalSlotsShown) {
      moved = g.view_start + kGoalSlotsShown < g.slice_count;
      if (moved) ++g.view_start;
    } else if (g.view_start + target < g.slice_count) {
      g.cursor_slot = static_cast<std::int16_t>(target);
    } else {
      moved = false;
    }
    if (moved && (target == -1 || target == kGoalSlotsShown))
      for (int slot = 0; slot < kGoalSlotsShown; ++slot)
        for (int side = 0; side < 2; ++side) fill_goal_cell(side, slot, 0);
    const int count = g.count[g.cursor_side][g.cursor_slot];
    g.cursor_row = static_cast<std::int16_t>(std::min<int>(g.cursor_row, std::max(0, count - 1)));
  }
  const int count = g.count[g.cursor_side][g.cursor_slot];
  if (count > 0) {
    const int slice = g.view_start + g.cursor_slot;
    const GoalSliceEntry& e = slice_goal(g.cursor_side, slice, g.first_row[g.cursor_side][g.cursor_slot] + g.cursor_row);
    show_goal(e.goal_number, e.goal_code);
  } else {
    show_goal(-1, 0);
  }
  draw_goal_cells();
  draw_goal_steps();
  return moved ? kCursorSound : 0;
}

namespace {

// The page opens on the earliest slice with a goal, side 0's when side 0
// scored in it, with that slice in view (the last of the four shown when it
// lies four or more slices in).
void open_goals_page() {
  GoalsPageState& g = g_goals;
  g = GoalsPageState{};
  g.slice_count = static_cast<std::int16_t>(period_slice_count(g_match_frame.period));
  int first_slice = 0;
  while (first_slice < g.slice_count - 1 && !slice_goal_count(0, first_slice) && !slice_goal_count(1, first_slice))
    ++first_slice;
  g.cursor_side = slice_goal_count(0, first_slice) ? 0 : 1;
  g.view_start = static_cast<std::int16_t>(first_slice >= kGoalSlotsShown ? first_slice - (kGoalSlotsShown - 1) : 0);
  g.cursor_slot = static_cast<std::int16_t>(first_slice - g.view_start);
  for (int slot = 0; slot < kGoalSlotsShown; ++slot)
    for (int side = 0; side < 2; ++side) fill_goal_cell(side, slot, 0);
  create_goal_diagram();
  move_goal_cursor(0, 0);
}

void draw_substitutions() {
  const MatchSummary& s = g_match_summary;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < s.substitution_count[side] && i < kMaxSubstitutions; ++i) {
      const SubstitutionEntry& e = s.substitutions[side][i];
      const int line = side * kMaxSubstitutions + i;
      const auto numbered = [&](int slot) {
        if (slot >= kSquadSize) return std::string();
        return std::to_string(g_team_data.squads[side][slot].number + 1) + " " + player_name(side, slot);
      };
      put(line, kLeftName, numbered(e.off_slot));
      put(line, kLeftFigure, minute_text(e.minute));
      put(line, kCaption, numbered(e.on_slot));
      put(line, kRightName, result_team_name(side));
    }
}

void draw_page() {
  struct Report {
    ~Report() { report_result_display(("page " + std::to_string(g_page.page)).c_str()); }
  } report;
  switch (g_page.page) {
    case 0: draw_team_statistics(); break;
    case 1: draw_events(); break;
    case 2: draw_scorers(); break;
    case 3: draw_cards(); break;
    case 4: draw_possession(); break;
    case 5: draw_goals(); break;
    case 6: draw_substitutions(); break;
    default: break;
  }
}

int page_rows(int page) {
  const MatchReportRecord& r = g_match_report;
  switch (page) {
    case 1: return r.event_count;
    case 2: {
      ScorerRow rows[kReportScorers * 3];
      return std::max(scorer_rows(0, rows, kReportScorers * 3), scorer_rows(1, rows, kReportScorers * 3));
    }
    case 3: return std::max(r.card_count[0], r.card_count[1]);
    default: return 0;
  }
}

// ---- pad handlers ----

void release_scroll_handlers() {
  for (auto& row : g_page.scroll_ids)
    for (std::int32_t& id : row) {
      if (id >= 0) remove_pad_event_handler(id);
      id = -1;
    }
}

// The goals page moves its cursor: up and down a slice, left and right
// along the slice's goals (outward on side 0's left, inward on side 1's).
int goal_move(int line_step, int slice_step) {
  const SoundId sound = move_goal_cursor(line_step, slice_step);
  if (sound) SD_call(sound);
  return 1;
}
int on_scroll_up(int, int, int, int) { return g_page.page == kGoalsPage ? goal_move(0, -1) : (scroll_stats_page(-1), 1); }
int on_scroll_down(int, int, int, int) { return g_page.page == kGoalsPage ? goal_move(0, 1) : (scroll_stats_page(1), 1); }
int on_slice(int step) {
  if (g_page.page == kGoalsPage) {
    const int outward = g_goals.cursor_side == 0 ? -step : step;
    return goal_move(outward, 0);
  }
  if (g_page.page != 4) return 1;
  const int next = g_page.slice + step;
  if (next < 0 || next >= g_page.slices) return 1;
  SD_call(kCursorSound);
  g_page.slice = static_cast<std::int16_t>(next);
  draw_page();
  return 1;
}
int on_slice_earlier(int, int, int, int) { return on_slice(-1); }
int on_slice_later(int, int, int, int) { return on_slice(1); }

void release_switcher_handlers(std::int32_t keep) {
  if (!g_page_switcher) return;
  for (auto& row : g_page_switcher->handler_ids)
    for (std::int32_t& id : row) {
      if (id >= 0 && id != keep) remove_pad_event_handler(id);
      id = -1;
    }
}

int on_pages_cancel(int, int, int, int id) {
  PageSwitcher* sw = g_page_switcher;
  if (!sw || sw->requested != sw->current) return 1;
  SD_call(kBackSound);
  close_stats_page(id);
  release_switcher_handlers(id);
  return 3;
}

int on_page_turn(int step) {
  PageSwitcher* sw = g_page_switcher;
  if (!sw || sw->requested != sw->current) return 1;
  SD_call(kPageSound);
  const int current = close_stats_page(-1);
  sw->requested = static_cast<std::int16_t>(next_available_page(current, step));
  return 1;
}
int on_page_left(int, int, int, int) { return on_page_turn(-1); }
int on_page_right(int, int, int, int) { return on_page_turn(1); }

void create_page_switcher() {
  g_switcher_record = PageSwitcher{};
  g_page_switcher = &g_switcher_record;
  const unsigned pads = result_pad_mask();
  for (int pad = 0; pad < 8; ++pad) {
    std::int32_t* ids = g_page_switcher->handler_ids[pad];
    ids[0] = ids[1] = ids[2] = -1;
    if (!(pads & (1u << pad))) continue;
    ids[0] = add_pad_event_handler(pad, kEventFaceTop, kEventPressed, on_pages_cancel);
    ids[1] = add_pad_event_handler(pad, kEventL1, kEventRepeat, on_page_left);
    ids[2] = add_pad_event_handler(pad, kEventR1, kEventRepeat, on_page_right);
  }
}

}  // namespace

void reset_stats_page_records() {
  g_page_switcher = nullptr;
  g_goals = GoalsPageState{};
  g_bars = PossessionBars{};
  g_possession_cells = HeatCells{};
  g_diagram = GoalDiagram{};
  g_goal_icons = GroupIcons{};
  g_page = PageState{};
  g_page.page = -1;
}

std::uint8_t heat_level_alpha(int level) {
  static constexpr std::uint8_t kAlpha[5] = {0, 48, 96, 144, 192};
  return level >= 0 && level <= 4 ? kAlpha[level] : 0;
}

void create_heat_cells(HeatCells& h, int part) {
  static constexpr std::uint8_t kPitchColour[4] = {24, 44, 30, 220};
  static constexpr std::uint8_t kHeatColour[4] = {50, 120, 40, 0};
  if (h.group) return;
  float rect[4] = {}, depth = 0.0f;
  if (!result_display_part_rect(kResultPageSet, part, rect, &depth) || rect[2] <= 0.0f || rect[3] <= 0.0f) return;
  h.group = create_sprite_group();
  if (!h.group) return;
  set_group_draw_mode(h.group, kDrawCornerColours);
  set_group_layer(h.group, kResultDrawLayer);
  set_group_depth(h.group, depth - kBarDepthAbovePage);
  // The pitch first: members draw in the order they were added.
  if ((h.pitch = add_sprite(h.group))) {
    set_sprite_rect(h.pitch, rect[0], rect[1], rect[2], rect[3]);
    set_sprite_colour(h.pitch, kPitchColour);
  }
  const float w = rect[2] / kHeatColumns, ht = rect[3] / kHeatRows;
  for (int i = 0; i < kHeatCells; ++i) {
    if (!(h.cell[i] = add_sprite(h.group))) continue;
    set_sprite_rect(h.cell[i], rect[0] + w * static_cast<float>(i % kHeatColumns),
                    rect[1] + ht * static_cast<float>(i / kHeatColumns), w, ht);
    set_sprite_colour(h.cell[i], kHeatColour);
  }
  set_group_visible(h.group, 0);
}

void colour_heat_cells(HeatCells& h, const std::uint8_t levels[kHeatCells]) {
  if (!h.group) return;
  for (int i = 0; i < kHeatCells; ++i)
    if (h.cell[i]) {
      set_sprite_alpha(h.cell[i], heat_level_alpha(levels[i]));
      set_sprite_visible(h.cell[i], 1);
    }
  if (h.pitch) set_sprite_visible(h.pitch, 1);
  set_group_visible(h.group, 1);
}

void show_heat_cells(HeatCells& h, int on) {
  if (h.group) set_group_visible(h.group, on ? 1 : 0);
}

void free_heat_cells(HeatCells& h) {
  free_sprite_group(h.group);
  h = HeatCells{};
}

const HeatCells* possession_heat_cells() { return g_possession_cells.group ? &g_possession_cells : nullptr; }

Sprite* possession_bar(int row, int side) {
  if (row < 0 || row >= kPitchRows || side < 0 || side > 1) return nullptr;
  return g_bars.bar[row][side];
}

void event_period_starts(int starts[kPeriodMarks]) {
  const MatchReportRecord& r = g_match_report;
  for (int k = 0; k < kPeriodMarks; ++k) starts[k] = kNoPeriodStart;
  int k = 0;
  for (int i = 0; i < r.event_count && i < kReportEvents && k < kPeriodMarks; ++i)
    if (minute_period(r.events[i][0]) == k) starts[k++] = i;
}

bool stats_page_available(int page) {
  const MatchReportRecord& r = g_match_report;
  switch (page) {
    case 0:
    case 1:
    case 4: return true;
    case 2: return side_player_shortage() != 1 && (r.scorer_count[0] || r.scorer_count[1]);
    case 3: return r.card_count[0] || r.card_count[1];
    case 5: return g_match_summary.goal_total > 0;
    case 6: return g_match_summary.substitution_count[0] || g_match_summary.substitution_count[1];
    default: return false;
  }
}

int next_available_page(int current, int step) {
  int page = current;
  for (int tries = 0; tries < kStatsPages; ++tries) {
    page = (page + step + kStatsPages) % kStatsPages;
    if (stats_page_available(page)) return page;
  }
  return 0;
}

void open_stats_page(int n) {
  PageState& p = g_page;
  release_scroll_handlers();
  p = PageState{};
  for (auto& row : p.scroll_ids)
    for (std::int32_t& id : row) id = -1;
  p.page = static_cast<std::int16_t>(n);
  p.rows = static_cast<std::int16_t>(page_rows(n));
  p.visible = static_cast<std::int16_t>(n == 1 ? kEventLines : kSideLines);
  p.slices = static_cast<std::int16_t>(period_slice_count(g_match_frame.period));
  clear_result_page();
  free_possession_bars();
  free_heat_cells(g_possession_cells);
  free_goal_diagram();
  set_result_header(n == 6 ? 1 : 0, kPageHeaders[n]);
  result_display_text(kResultPageSet, kPageHelpPart, result_text(kHelpText));
  static constexpr MessageTextPair kBackHint[1] = {{kResultBackMessageKey, kResultBackMessage}};
  show_result_message(kBackHint, 1);
  if (n == 5 || n == 6) set_page_form(1);
  else if (n != 1) set_page_form(0);
  if (n == 5 || n == 6) show_score_box(0);
  const unsigned pads = result_pad_mask();
  for (int pad = 0; pad < 8; ++pad) {
    if (!(pads & (1u << pad))) continue;
    p.scroll_ids[pad][0] = add_pad_event_handler(pad, kEventUp, kEventRepeat, on_scroll_up);
    p.scroll_ids[pad][1] = add_pad_event_handler(pad, kEventDown, kEventRepeat, on_scroll_down);
    p.scroll_ids[pad][2] = add_pad_event_handler(pad, kEventLeft, kEventRepeat, on_slice_earlier);
    p.scroll_ids[pad][3] = add_pad_event_handler(pad, kEventRight, kEventRepeat, on_slice_later);
  }
  if (n == kGoalsPage) {
    open_goals_page();
    report_result_display("page 5");
  } else {
    draw_page();
  }
  if (g_page_switcher) {
    g_page_switcher->current = g_page_switcher->requested = static_cast<std::int16_t>(n);
    g_page_switcher->page_open = 1;
  }
}

int close_stats_page(int) {
  const int page = g_page.page;
  release_scroll_handlers();
  clear_result_page();
  free_possession_bars();
  free_heat_cells(g_possession_cells);
  free_goal_diagram();
  set_result_header(-1, 0);
  g_page = PageState{};
  g_page.page = -1;
  g_goals = GoalsPageState{};
  if (g_page_switcher) g_page_switcher->page_open = 0;
  return page;
}

int stats_page_scroll() { return g_page.top; }

int scroll_stats_page(int step) {
  PageState& p = g_page;
  const int last = std::max(0, p.rows - p.visible);
  const int next = p.top + step;
  if (p.page < 0 || next < 0 || next > last) return 0;
  SD_call(kCursorSound);
  p.top = static_cast<std::int16_t>(next);
  draw_page();
  return 1;
}

int run_statistics_pages() {
  ResultWork& w = g_result_work;
  switch (w.sub_step) {
    case 0:
      if (!g_page_switcher) create_page_switcher();
      open_stats_page(0);
      w.sub_step = 1;
      return 0;
    case 1:
      if (g_page.page == kGoalsPage) blink_goal_steps();
      if (!g_page_switcher || g_page_switcher->page_open) return 0;
      if (g_page_switcher->requested != g_page_switcher->current) {
        open_stats_page(g_page_switcher->requested);
        return 0;
      }
      w.sub_step = 2;
      [[fallthrough]];
    default:
      w.sub_step = 0;
      release_switcher_handlers(-1);
      g_page_switcher = nullptr;
      return kChainResultMenu;
  }
}
