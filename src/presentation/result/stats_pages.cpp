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
#include <cstdio>
#include <string>

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"

PageSwitcher* g_page_switcher = nullptr;

namespace {

// The switcher's record while the pages run (g_page_switcher points here).
PageSwitcher g_switcher_record;

constexpr SoundId kCursorSound = 0x8400F802;
constexpr SoundId kPageSound = 0x8400F803;
constexpr SoundId kBackSound = 0x84008401;
constexpr int kLeftName = 0, kLeftFigure = 1, kCaption = 2, kRightFigure = 3, kRightName = 4;
constexpr int kEventLines = 10;
constexpr int kSideLines = 9;
constexpr std::uint32_t kPageHeaders[kStatsPages] = {0xA0097, 0xA0098, 0xA00AD, 0xA0099, 0xA0008, 0xA0000, 0xB002E};
constexpr std::uint32_t kHelpText = 0x3B0021;
// Captions of the ten figures of the team statistics page.
constexpr std::uint32_t kFigureCaptions[10] = {0x3B0030, 0x3B0031, 0x3B0032, 0x3B0033, 0x3B0034,
                                               0x3B0035, 0x3B0036, 0x3B0037, 0x3B0038, 0x3B0039};
constexpr std::uint32_t kPossessionCaptions[3] = {0x3B003A, 0x3B003B, 0x3B003C};
constexpr std::uint32_t kCardTexts[3] = {0x3B0013, 0x3B0014, 0x3B0015};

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
  for (int line = 0; line < kEventLines; ++line) {
    for (int c = 0; c < kPageColumns; ++c) put(line, c, "");
    const int i = g_page.top + line;
    if (i >= r.event_count) continue;
    const int side = r.events[i][2] >> 7, slot = r.events[i][2] & 0x7f;
    put(line, name_column(side), player_name(side, slot));
    put(line, figure_column(side), minute_text(r.events[i][0]));
    const std::uint32_t text = event_text(r.events[i][1]);
    put(line, kCaption, result_text(text));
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
  for (int row = 0; row < 6; ++row) {
    const int share = r.row_shares[0][s][row];
    put_percent(3 + row, kLeftFigure, share);
    put(3 + row, kCaption, result_text(kPossessionCaptions[2]) + std::string(" ") + std::to_string(row + 1));
    put_percent(3 + row, kRightFigure, 100 - share);
  }
  put(1, kLeftName, s > 0 ? "<" : "");
  put(1, kRightName, s + 1 < g_page.slices ? ">" : "");
}

void draw_goals() {
  const MatchSummary& s = g_match_summary;
  int lines[2] = {0, 0};
  for (int n = 0; n < s.goal_total && n < kMaxGoals; ++n) {
    const GoalMove& m = s.goal_moves[n];
    const int row = lines[m.side]++;
    if (row < g_page.top || row - g_page.top >= kSideLines) continue;
    const int at = row - g_page.top;
    put(at, name_column(m.side), player_name(m.side, m.scorer));
    put(at, figure_column(m.side), minute_text(m.minute));
    if (m.assistant < 32) put(at, kCaption, player_name(m.side, m.assistant));
  }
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
    case 5: {
      int lines[2] = {0, 0};
      for (int n = 0; n < g_match_summary.goal_total && n < kMaxGoals; ++n) ++lines[g_match_summary.goal_moves[n].side];
      return std::max(lines[0], lines[1]);
    }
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

int on_scroll_up(int, int, int, int) { return scroll_stats_page(-1), 1; }
int on_scroll_down(int, int, int, int) { return scroll_stats_page(1), 1; }
int on_slice(int step) {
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
  g_page = PageState{};
  g_page.page = -1;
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
  set_result_header(n == 6 ? 1 : 0, kPageHeaders[n]);
  result_display_text(kResultPageSet, kPageHelpPart, result_text(kHelpText));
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
  draw_page();
  if (g_page_switcher) {
    g_page_switcher->current = g_page_switcher->requested = static_cast<std::int16_t>(n);
    g_page_switcher->page_open = 1;
  }
}

int close_stats_page(int) {
  const int page = g_page.page;
  release_scroll_handlers();
  clear_result_page();
  set_result_header(-1, 0);
  g_page = PageState{};
  g_page.page = -1;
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
