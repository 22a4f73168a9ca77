// The competition cards: the group table (panel 9) and the standings
// (panel 10). Nothing in a match opens them; they answer request_panel in
// display styles of a competition kind. Their figures come from the
// competition's answers (g_competition_answers), which hold no teams and no
// rows until a competition fills them: the group table then shows its
// headers with zero figures, the standings one page of blank rows.
//
// The standings page through their rows ten at a time: the card fades in,
// each page holds for its share of the display time, the row texts fade
// out over 8 steps, the next page's texts fade in over 8, and after the
// last page the card fades out.
#include <algorithm>
#include <array>
#include <utility>
#include <cstdio>
#include <iterator>

#include "modes/match_emblems.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "modes/team_database.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_local.h"
#include "presentation/hud_overlay_panels.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"

using namespace overlay_card;

// Both cards copy what they need from this record when they open, so a change made to it later
// shows only after the card is opened again.
CompetitionAnswers g_competition_answers;
GroupTableCard g_group_table_card;
StandingsCard g_standings_card;

namespace {

constexpr int kGroupSet = 11, kStandingsSet = 12;
constexpr int kPageFadeSteps = 8;

// ---------------------------------------------------------------- group table

char g_group_cells[kGroupTextSlots][16];

// Unchecked access for the text functions, whose slot is fixed when compiled; group_table_cell is
// the entry that tests the range.
const char* group_cell(int slot) { return g_group_cells[slot]; }

// A text entry's function receives only a string and no slot number, so the slot is made part of
// the function itself: one instance for each cell.
template <int Slot>
const char* group_text(const char*) {
  return group_cell(Slot);
}

// The value of a group text slot, written into its cell.
void format_group_cells(const GroupTableCard& c) {
  // Everything is emptied first because the loops below skip some slots: the caption at 1 and the
  // column headers at 6, 11, 16, 21, 26 and 31 get their text elsewhere.
  for (auto& cell : g_group_cells) cell[0] = '\0';
  for (int k = 0; k < 4; ++k) {
    const GroupTeamRow& r = c.teams[k];
    // A place outside 0 to 4 is written as 4, so both -1 and 7 print "4", while 0 prints "0".
    std::snprintf(g_group_cells[2 + k], 16, "%d", r.place >= 0 && r.place <= 4 ? r.place : 4);
    // The caps keep the columns narrow: 120 in one of the first three counts becomes 99, and a
    // figure of 1000 or more becomes 999. The last count is written without a cap.
    const int counts[6] = {std::min<int>(r.counts[0], 99), std::min<int>(r.counts[1], 99), std::min<int>(r.counts[2], 99),
                           r.figures[0] >= 1000 ? 999 : r.figures[0], r.figures[1] >= 1000 ? 999 : r.figures[1],
                           r.counts[3]};
    // The step of 5 is one header and four teams. Team 1 in column 2 lands in slot 7 + 10 + 1 =
    // 18, and a value of 3 is written as "03".
    for (int col = 0; col < 6; ++col) std::snprintf(g_group_cells[7 + 5 * col + k], 16, "%02d", counts[col]);
  }
  // Each pair is the first and second index into results, and its position gives the slot. The
  // first six lie below the diagonal, the last six above it, both ordered by second index. Entry
  // 3, {2, 1}, goes to slot 39. Reordering the pairs moves results to other cells of the table.
  static constexpr int kPairs[12][2] = {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {3, 2},
                                        {0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (int i = 0; i < 12; ++i) {
    const char* t = group_result_text(c.results[kPairs[i][0]][kPairs[i][1]]);
    std::snprintf(g_group_cells[36 + i], 16, "%s", t && *t ? t : " ");
  }
}

const char* group_caption(const char*) {
  const char* t = sequence_caption();
  return t ? t : "";
}
// Hands back the string it was given, which is how the header slots keep their text while the
// cells around them are replaced.
const char* own_text(const char* own) { return own ? own : ""; }

template <std::size_t... I>
constexpr auto group_rows(std::index_sequence<I...>) {
  // Slots 2..47 (places, headers, values, head-to-head cells) after the
  // caption at slot 1: {slot, part}.
  constexpr int kParts[46] = {17, 18, 19, 20,                  // places
                              26, 27, 28, 29, 30, 36, 37, 38, 39, 40, 31, 32, 33, 34, 35,
                              41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 21, 22, 23, 24, 25,
                              56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};
  // The test on (slot - 6) % 5 picks the headers 6, 11, 16, 21, 26 and 31; the other slots read
  // their cell. Parts do not rise with the slots: slot 11 sits at part 36 but slot 16 at part 31,
  // so the part has to come from the table.
  return std::array<NodeTextEntry, sizeof...(I) + 1>{
      NodeTextEntry{1, group_caption, 16},
      NodeTextEntry{static_cast<std::int32_t>(I + 2),
                    ((I + 2) >= 6 && (I + 2) <= 31 && (I + 2 - 6) % 5 == 0) ? own_text : group_text<I + 2>,
                    kParts[I]}...};
}
const auto kGroupTexts = group_rows(std::make_index_sequence<46>{});

// Works on the global card rather than on its arguments, so c.element must be set before the
// providers run. Each team's emblem goes on two sprites: team 2 uses sprites 4 and 5, at parts 84
// and 88.
void group_emblems(Sprite*, int, int, int anchor) {
  GroupTableCard& c = g_group_table_card;
  const LayoutInstance* in = layout_of(c.element);
  for (int k = 0; k < 4; ++k) {
    RegisteredTexture* t = emblem_slot_image(6 + k);
    for (int j = 0; j < 2; ++j) {
      Sprite* s = holder_sprite(c.element, 2 * k + j);
      set_sprite_image_at_part(s, t, nullptr, nullptr, in, (j == 0 ? 82 : 86) + k, anchor);
      if (s && !t) set_sprite_visible(s, 0);
    }
  }
}
constexpr TextProviderRow kGroupSprites[1] = {{0, group_emblems, 82}};

// ---------------------------------------------------------------- standings

char g_standing_cells[kStandingsTextSlots][24];

// The range test has to come first, because a page's ten rows can run past the end of the array. A
// negative team marks a row without an entry.
bool row_blank(const StandingsCard& c, int row) {
  return row >= kStandingRows || c.rows[row].team < 0;
}

// Fills the three columns of the current page, slots 1 to 10, 11 to 20 and 22 to 31; the gap at 21
// is the caption. With page_start 10, i = 3 is row 13 and fills cells 4, 14 and 25.
void format_standing_cells(const StandingsCard& c) {
  for (int i = 0; i < 10; ++i) {
    const int row = c.page_start + i;
    if (row_blank(c, row)) {
      std::snprintf(g_standing_cells[1 + i], 24, " ");
      std::snprintf(g_standing_cells[11 + i], 24, " ");
      std::snprintf(g_standing_cells[22 + i], 24, " ");
      continue;
    }
    const StandingRow& r = c.rows[row];
    std::snprintf(g_standing_cells[1 + i], 24, "%d", r.figure_a);
    const char* name = team_name(static_cast<TeamId>(r.team), 0, 1);
    // A name longer than 23 characters is cut to fit the cell, and a team without a name leaves a
    // single space.
    std::snprintf(g_standing_cells[11 + i], 24, "%s", name ? name : " ");
    std::snprintf(g_standing_cells[22 + i], 24, "%d", r.figure_b);
  }
}

template <int Slot>
const char* standing_text(const char*) {
  return g_standing_cells[Slot];
}
const char* points_caption(const char*) {
  const char* t = get_text(54u << 16 | 42u);
  return t ? t : "";
}

template <std::size_t... I>
constexpr auto standing_rows(std::index_sequence<I...>) {
  // Slot s of 1..31 sits at part 68 + s; slot 21 is the caption.
  return std::array<NodeTextEntry, sizeof...(I) + 1>{
      NodeTextEntry{0, own_text, 68},
      NodeTextEntry{static_cast<std::int32_t>(I + 1), (I + 1) == 21 ? points_caption : standing_text<I + 1>,
                    static_cast<std::int32_t>(69 + I)}...};
}
const auto kStandingTexts = standing_rows(std::make_index_sequence<31>{});

// Sets the layout and the whole text array, the row columns included, so it overrides whatever the
// page fade last gave them.
void apply_standing_alpha(StandingsCard& c, int alpha) {
  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  set_layout_alpha(layout_of(c.element), a);
  set_texts_alpha(ui_element_array(c.element, 1), a);
}

// The page fade acts on the three columns of the ten rows.
void apply_page_alpha(StandingsCard& c, int alpha) {
  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  const PtrArray* t = ui_element_array(c.element, 1);
  // Slot 0 and slot 21 are left out, so the title and the caption stay lit while the rows change.
  for (int slot = 1; slot < kStandingsTextSlots; ++slot)
    if (slot != 21) set_text_alpha(layout_item_label(ptr_array_get(t, slot)), a);
}

// The cells must be written before the texts are refreshed, since the text functions only return
// pointers into them.
void refresh_standings(StandingsCard& c) {
  format_standing_cells(c);
  refresh_node_texts(ui_element_array(c.element, 1), layout_of(c.element), kStandingTexts.data(),
                     static_cast<int>(kStandingTexts.size()));
}

}  // namespace

// Codes outside 1 to 3 give a space rather than null; format_group_cells still tests the pointer,
// because the other three come from the text bank.
const char* group_result_text(int code) {
  switch (code) {
    case 1: return get_text(54u << 16 | 75u);
    case 2: return get_text(54u << 16 | 76u);
    case 3: return get_text(108u << 16 | 97u);
    default: return " ";
  }
}

const char* group_table_cell(int slot) { return slot >= 0 && slot < kGroupTextSlots ? group_cell(slot) : ""; }
// Holds only the row columns: the title and the caption never pass through the cells, so slots 0
// and 21 read as empty here.
const char* standings_cell(int slot) { return slot >= 0 && slot < kStandingsTextSlots ? g_standing_cells[slot] : ""; }

void reset_competition_answers() { g_competition_answers = CompetitionAnswers{}; }

// ---------------------------------------------------------------- group table card

void group_table_card_open(std::int32_t argument) {
  if (hud_style_kind() == 0) return;
  // Closing has to precede the reset below, which would otherwise overwrite the only pointer to
  // the old element. In display style kind 0 the function has already returned, and a card that is
  // open stays as it is.
  group_table_card_close();
  GroupTableCard& c = g_group_table_card;
  c = GroupTableCard{};
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  for (int k = 0; k < 4; ++k) c.teams[k] = g_competition_answers.group[k];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const std::uint8_t code = g_competition_answers.results[i][j];
      // The diagonal, a team against itself, and codes outside 1 to 3 are stored as 0, which
      // prints as a blank cell.
      c.results[i][j] = i != j && code >= 1 && code <= 3 ? code : 0;
    }
  // This card never refreshes its texts later, so the cells must be complete before build_card is
  // given the functions that read them.
  format_group_cells(c);
  c.element = build_card(kGroupSet, 82, kGroupEmblemSprites, kGroupTexts.data(), static_cast<int>(kGroupTexts.size()));
  if (!c.element) return;
  c.flags = 3;
  run_text_providers(kGroupSprites, 1, ui_element_sprite_group(c.element));
  show_all(c.element, 1);
  apply_alpha(c.element, 255);
  init_counter_pair(&c.hold, panel_hold_value(argument));
}

// Returns 1 when there is no card, which also covers an open that was refused or whose build
// failed.
int group_table_card_update() {
  GroupTableCard& c = g_group_table_card;
  if (!c.element) return 1;
  return life_cycle_step(c.element, &c.fade, &c.step, &c.hold);
}

void group_table_card_close() {
  GroupTableCard& c = g_group_table_card;
  ui_element_free(c.element);
  c.element = nullptr;
  c.flags = 0;
}

void group_table_card_set_alpha(int alpha) { apply_alpha(g_group_table_card.element, alpha); }

void group_table_card_to_loading_layer() {
  UiElement* e = g_group_table_card.element;
  if (!e) return;
  to_loading_layer(e);
  set_texts_depth(ui_element_array(e, 1), kLoadingDepth);
  set_group_depth(ui_element_sprite_group(e), kLoadingDepth);
}

// ---------------------------------------------------------------- standings card

void standings_card_open(std::int32_t argument) {
  const int kind = hud_style_kind();
  // Kinds 0 and 6 have no standings; the request is dropped before anything already open is
  // touched.
  if (kind == 0 || kind == 6) return;
  standings_card_close();
  StandingsCard& c = g_standings_card;
  c = StandingsCard{};
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  for (StandingRow& r : c.rows) r = StandingRow{};
  c.element = build_card(kStandingsSet, 0, 0, kStandingTexts.data(), static_cast<int>(kStandingTexts.size()));
  if (!c.element) return;
  c.flags = 1;
  static constexpr std::uint8_t kKind1Colour[4] = {184, 35, 0, 255}, kWhite[4] = {255, 255, 255, 255};
  // Only the caption in slot 21 is recoloured, and only in kinds 1 and 2; other kinds keep the
  // colour it was built with.
  if (kind == 1 || kind == 2) {
    TextColourRow coloured{21, {}};
    std::copy_n(kind == 1 ? kKind1Colour : kWhite, 4, coloured.rgba);
    set_node_text_colours(ui_element_array(c.element, 1), &coloured, 1);
  }
  show_all(c.element, 1);
  apply_standing_alpha(c, 255);
  // The clamp bounds the copy below. The rows may be filled after the build because step 0 of the
  // update formats the first page.
  c.row_count = std::clamp(g_competition_answers.standing_count, 0, kStandingRows);
  for (int i = 0; i < c.row_count; ++i) c.rows[i] = g_competition_answers.standings[i];
  // Rounds up to whole pages: 23 rows give 32 / 10 = 3. No rows still give one page, which also
  // keeps the division below from dividing by zero.
  c.pages = std::max(1, (c.row_count + 9) / 10);
  // An argument of 380 with 3 pages holds each for 300 / 3 = 100. From 1 to 80 the hold is 1, and
  // zero or a negative argument is passed on unchanged.
  c.page_hold = argument > 80 ? std::max(1, (argument - 80) / c.pages) : argument > 0 ? 1 : argument;
}

// Steps 0 to 2 fade the card in, 3 to 5 hold a page, 6 to 8 change it and 20 to 22 fade the card
// out. Returns 0 while running; step 23 has no case, so the call after the card is hidden returns
// 1.
int standings_card_update() {
  StandingsCard& c = g_standings_card;
  if (!c.element) return 1;
  PtrArray* texts = ui_element_array(c.element, 1);
  switch (c.step) {
    case 0:
      c.page_start = 0;
      refresh_standings(c);
      show_all(c.element, 1);
      apply_standing_alpha(c, 0);
      init_counter_pair(&c.hold, c.page_hold);
      c.fade.current = 0;
      fade_to(&c.fade, 255);
      c.page_fade.current = c.page_fade.target = 255;  // the columns follow the card's fade
      c.step = 2;
      break;
    case 2:
      if (!ui_state_pending(&c.fade)) c.step = 3;
      break;
    case 3:
      show_all(c.element, 1);
      c.step = 4;
      break;
    case 4:
      if (counter_pair_next(&c.hold)) c.step = 5;
      break;
    case 5:
      // Step 8 starts the hold together with the fade-in, so a short hold can end first. Waiting
      // here lets the rows appear fully before they fade out again.
      if (ui_state_pending(&c.page_fade)) break;
      c.page_start += 10;
      // With 23 rows the pages start at 0, 10 and 20; 30 is past the count and leads to the
      // closing fade.
      c.step = c.page_start < c.row_count ? 6 : 20;
      break;
    case 6:
      ui_state_request(&c.page_fade, 0);
      ui_state_set_steps(&c.page_fade, kPageFadeSteps);
      c.step = 7;
      break;
    case 7:
      if (!ui_state_pending(&c.page_fade)) c.step = 8;
      break;
    case 8:
      // The rows are swapped only here, after step 7 has seen the old ones fade out, so the change
      // itself is not visible.
      refresh_standings(c);
      ui_state_request(&c.page_fade, 255);
      ui_state_set_steps(&c.page_fade, kPageFadeSteps);
      init_counter_pair(&c.hold, c.page_hold);
      set_text_alpha(layout_item_label(ptr_array_get(texts, 0)), 255);
      set_text_alpha(layout_item_label(ptr_array_get(texts, 21)), 255);
      c.step = 3;
      break;
    case 20:
      fade_to(&c.fade, 0);
      c.step = 21;
      break;
    case 21:
      if (!ui_state_pending(&c.fade)) c.step = 22;
      break;
    case 22:
      show_all(c.element, 0);
      c.step = 23;
      break;
    default:
      return 1;
  }
  // Both fades advance after the switch, so a fade requested in this call takes its first step at
  // once. The page fade comes second because the card's alpha is written to the columns too.
  if (ui_state_pending(&c.fade)) apply_standing_alpha(c, ui_state_step(&c.fade));
  if (ui_state_pending(&c.page_fade)) apply_page_alpha(c, ui_state_step(&c.page_fade));
  return 0;
}

void standings_card_close() {
  StandingsCard& c = g_standings_card;
  ui_element_free(c.element);
  c.element = nullptr;
  c.flags = 0;
}

// The guard is needed because the alpha is applied through the element's layout and text array.
void standings_card_set_alpha(int alpha) {
  StandingsCard& c = g_standings_card;
  if (c.element) apply_standing_alpha(c, alpha);
}

void standings_card_to_loading_layer() {
  UiElement* e = g_standings_card.element;
  if (!e) return;
  set_layout_layer(layout_of(e), 1);
  set_layout_depth(layout_of(e), kLoadingDepth + 1.0f);
  set_texts_depth(ui_element_array(e, 1), kLoadingDepth);
  ui_element_set_layer(e, 1);
}
