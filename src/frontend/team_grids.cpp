/*
 * Runs the team choice on two grids, one per side, around the shared state in `g_team_grids`.
 * `open_team_grids` builds grids, labels, chart and emblem sprites according to `grid_mode`. Each
 * frame then goes through `team_grid_turn_input` or `team_grid_side_input`, which normally end in
 * `follow_side`: it copies the team under the cursor into the match settings and raises the side's
 * redraw bit when something changed. `redraw_team_grids` uses up those bits and moves the chart
 * on. The grid code reaches names and emblems through the table that `install_team_grid_services`
 * fills, so that has to happen first.
 */
#include "frontend/team_grids.h"

#include <cstdio>

#include "core/random.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/side_select.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/emblem_sprites.h"
#include "modes/emblems.h"
#include "modes/game_data.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "modes/team_strength.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"

TeamGrids g_team_grids;

namespace {

constexpr int kMenuTextKey = 237;
constexpr std::uint32_t kKeptTextures[] = {20087, 20086, 20083, 20084, 20085, 20088, 20089,
                                           20090, 20091, 20092, 20093, 20094, 20095, 20238};
constexpr int kSpecialTeams[4] = {64, 70, 170, 178};
// The fifth team, 125, has no slot on the special page, so a draw of it depends on
// `team_grid_move_cursor` finding it on another page.
constexpr int kRandomSpecialTeams[5] = {64, 70, 170, 178, 125};
constexpr int kSelectableTeams = 202;
// At most this many draws for a random team; the cursor stays put when none fits.
constexpr int kRandomTries = 256;
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kGrey[4] = {128, 128, 128, 255};
constexpr float kGridX[2] = {-236.0f, 16.0f};
constexpr float kGridY = -136.0f;
constexpr float kGridDepth = 400.0f;
constexpr float kChartY = 148.0f;
constexpr int kLabelFont = 23;
// The strength chart stands under the grids, between them, its captions
// in front of the grids' panels and the whole behind the kit screen's.
constexpr float kChartAt[4] = {0.0f, kChartY, kGridDepth - 40.0f, 1.0f};
// Each side's emblem beside the chart, on its own side: the sprite slot,
// its place and size.
constexpr int kChartEmblemSlot[2] = {0, 1};
constexpr int kChartEmblemKind = 1;
constexpr float kChartEmblemSize = 32.0f;
// Mirrored about x = 0: with a size of 32 the emblems cover -112..-80 and 80..112. The y below is
// 148 - 16 = 132, which centres them on the chart's height.
constexpr std::int16_t kChartEmblemX[2] = {-112, 80};
constexpr std::int16_t kChartEmblemY = static_cast<std::int16_t>(kChartY - kChartEmblemSize / 2);

// ---- the team database behind the grids ----

const char* grid_team_name(int team) { return team_name(static_cast<TeamId>(team), 0, 1); }
void* grid_emblem_list(int n) { return create_emblem_list(n); }
// The team has to be in the list before its emblem can be asked for. When no texture comes back
// the entry is taken out again, so a null result leaves nothing for the grid to release.
RegisteredTexture* grid_emblem(void* list, int team) {
  auto* l = static_cast<EmblemList*>(list);
  emblem_list_add_team(l, 0, static_cast<TeamId>(team));
  RegisteredTexture* t = get_team_emblem(l, 0, static_cast<TeamId>(team), nullptr, nullptr);
  if (!t) emblem_list_remove_team(l, 0, static_cast<TeamId>(team));
  return t;
}
void grid_emblem_release(void* list, int team) {
  emblem_list_remove_team(static_cast<EmblemList*>(list), 0, static_cast<TeamId>(team));
}
void grid_emblem_list_free(void* list) { free_emblem_list(static_cast<EmblemList*>(list)); }

// Only with `human_sides` at 3 does each side read a pad of its own; otherwise the first menu pad
// drives both grids.
int side_pad(int side) {
  return g_side_select.human_sides == 3 ? g_side_menu_pad[side & 1] : g_side_menu_pad[0];
}
// A pad number outside the menu controllers reads as no button, which keeps the array access in
// range.
std::int32_t menu_button(int side) {
  const int pad = side_pad(side);
  return pad >= 0 && pad < kMenuControllers ? g_menu_words.button[pad] : 0;
}

// The team is stored in two places, and both must change together; the settings copy is narrowed
// to 16 bits.
void set_match_team(int side, int team) {
  g_match_teams.ids[side] = static_cast<TeamId>(team);
  g_match_settings.team_ids[side] = static_cast<std::uint16_t>(team);
}

// The confirmed look (white marked over grey) or the choosing look.
void set_look(int side, bool confirmed) {
  TeamSelectGrid* g = g_team_grids.grid[side];
  if (confirmed) team_grid_set_texts(g, kWhite, kGrey);
  else team_grid_set_texts(g, kGrey, kWhite);
  team_grid_set_active(g, confirmed ? 0 : 1);
}

// The random button and the side's team, common to both input kinds.
void follow_side(int side, bool may_roll) {
  TeamGrids& t = g_team_grids;
  TeamSelectGrid* g = t.grid[side];
  // Paces a held button: a roll sets the countdown to 4, the next three frames bring it to 1, and
  // the fourth reaches 0 and rolls again. It runs down even while rolling is not allowed.
  if (t.random_countdown[side] > 0) --t.random_countdown[side];
  if (may_roll && t.random_countdown[side] == 0) {
    const std::int32_t b = menu_button(side);
    // The whole word is compared, so another button bit set at the same time prevents the roll.
    if (b == kMenuExtra || b == 0x200000) {
      roll_random_team(side);
      t.random_countdown[side] = kRandomRollFrames;
    }
  }
  // Read after the roll, so a freshly drawn team becomes the match team in the same frame.
  const int team = team_grid_current_team(g);
  const int page = team_grid_active_page(g);
  // Must compare before the two stores below overwrite the old team and page. The page counts as
  // well, because turning it can change the picture while the team value stays equal.
  if (team != g_match_teams.ids[side] || page != t.cursor_cell[side]) t.screen_flags |= side == 0 ? 4u : 8u;
  set_match_team(side, team);
  t.cursor_cell[side] = static_cast<std::uint16_t>(page);
}

const char* text_or_empty(std::uint32_t id) {
  const char* s = get_text(id);
  return s ? s : "";
}

}  // namespace

// The grid's callbacks use plain ints and untyped list pointers, so most entries are the small
// adapters above; `league_name` and `hidden_team_unlocked` are entered directly.
void install_team_grid_services() {
  TeamGridServices& s = g_team_grid_services;
  s.team_name = grid_team_name;
  s.league_name = league_name;
  s.hidden_team_unlocked = hidden_team_unlocked;
  s.emblem_list_create = grid_emblem_list;
  s.emblem_texture = grid_emblem;
  s.emblem_release = grid_emblem_release;
  s.emblem_list_free = grid_emblem_list_free;
}

// Overwrites page 0 with the four special teams and marks its other slots empty. Its icon, 20087,
// is one of the kept textures, which `open_team_grids` registers beforehand.
void set_special_team_page(int side) {
  TeamSelectGrid* g = g_team_grids.grid[side & 1];
  if (!g) return;
  TeamPage page{};
  for (int s = 0; s < kPageSlots; ++s) page.teams[s] = s < 4 ? kSpecialTeams[s] : kGridEmptySlot;
  std::snprintf(page.name, sizeof page.name, "%s", text_or_empty(0x66008f));
  page.icon = 20087;
  team_grid_set_page(g, 0, &page);
  std::snprintf(g->tab_texts[0], kGridNameSize, "%s", text_or_empty(0x6c006e));
  std::snprintf(g->tab_texts[1], kGridNameSize, "%s", text_or_empty(0x6c006f));
  std::snprintf(g->tab_texts[2], kGridNameSize, "%s", text_or_empty(0x12c0043));
  // The grid's second cursor is not used: each side has a grid of its own.
  team_grid_set_cursor_shown(g, 1, 0);
}

// Can be called while the grids are open, since it releases them first. It reads `grid_mode` but
// does not set it, so the mode must be chosen before the call.
void open_team_grids() {
  release_team_grids();
  TeamGrids& t = g_team_grids;
  for (std::uint32_t n : kKeptTextures) register_kept_texture(kMenuTextKey, n, 5);
  t.opened = 1;
  for (int side = 0; side < 2; ++side) {
    t.grid[side] = team_grid_create(0, side_pad(side), kGridX[side], kGridY, kGridDepth);
    team_grid_fill_pages(t.grid[side], 1, 1, 1);
    set_special_team_page(side);
    // The label starts at the grid's left edge, 36 above it. At 220 wide the two labels cover
    // -236..-16 and 16..236, symmetrical about the screen's middle.
    const float at[4] = {kGridX[side], kGridY - 36.0f, kGridDepth, 1.0f};
    t.side_labels[side] = create_text_label(kLabelFont, at, "");
    set_text_size(t.side_labels[side], 220.0f, 24.0f);
    set_text_format(t.side_labels[side], kAlignCentre);
    set_text_depth(t.side_labels[side], kGridDepth - 1.0f);
  }
  t.chart = create_team_chart();
  if (t.chart) {
    set_team_chart_depth(t.chart, kChartAt[2]);
    move_team_chart(t.chart, kChartAt);
    show_team_chart(t.chart, 1);
  }
  open_emblem_list();
  for (int side = 0; side < 2; ++side) {
    EmblemSlotSpec spec;
    spec.slot = static_cast<std::uint8_t>(kChartEmblemSlot[side]);
    spec.kind = kChartEmblemKind;
    spec.x = kChartEmblemX[side];
    spec.y = kChartEmblemY;
    spec.depth = static_cast<std::int32_t>(kChartAt[2]);
    add_emblem_slot_sprite(spec);
    set_emblem_sprite_size(spec.slot, kChartEmblemSize, kChartEmblemSize);
    t.chart_team[side] = kGridEmptySlot;
  }
  // Only in mode 2 does side 1 take part from the start; in the turn modes its grid stays inactive
  // until side 0 has confirmed.
  show_second_grid_extras(t.grid_mode == 2 ? 1 : 0);
  set_look(0, false);
  set_look(1, t.grid_mode != 2);
  t.random_countdown[0] = t.random_countdown[1] = 0;
  // The release above cleared the flags, and the redraw skips a side whose bit is not set, so both
  // bits are needed for the first picture.
  t.screen_flags = 4 | 8;
  redraw_team_grids();
}

// Leaves `grid_mode`, `selected` and `random_category` alone, which is why `open_team_grids` can
// release first and still find the caller's mode.
void release_team_grids() {
  TeamGrids& t = g_team_grids;
  for (int side = 0; side < 2; ++side) {
    team_grid_release(t.grid[side]);
    t.grid[side] = nullptr;
    if (t.side_labels[side]) free_text_label(t.side_labels[side]);
    t.side_labels[side] = nullptr;
  }
  free_team_chart(t.chart);
  t.chart = nullptr;
  close_emblem_list();
  // `opened` pairs each registration with one release, so calling this with nothing open does not
  // release the kept textures again.
  if (t.opened) release_kept_textures();
  t.opened = 0;
  t.screen_flags = 0;
  t.labels_hidden = 0;
}

int switch_team_grid_display(int kind) {
  TeamGrids& t = g_team_grids;
  if (kind == 1) {
    for (int side = 0; side < 2; ++side) {
      if (!t.grid[side]) continue;
      team_grid_set_mode(t.grid[side], 1);
      set_look(side, false);
      team_grid_set_all(t.grid[side], 0);
    }
    show_match_teams_on_grids();
    for (TextLabel* l : t.side_labels)
      if (l) set_text_visible(l, 0);
    // With separate pads for both sides, side 1's cursor and chart outline stay visible behind the
    // kit screen.
    if (g_side_select.human_sides != 3) show_second_grid_extras(0);
    t.screen_flags |= 4 | 8;
    // Hiding the labels once is not enough: the redraw bits just raised would show them again, and
    // this flag makes `redraw_team_grids` keep them hidden.
    t.labels_hidden = 1;
  } else if (kind == 2) {
    // The teams come back under the cursors but unconfirmed: a mark would
    // refuse the grid's own confirmation of them.
    open_team_grids();
    // Moves the cursors after `open_team_grids` has already drawn, hence the raised bits and the
    // second redraw below.
    show_match_teams_on_grids();
    for (int side = 0; side < 2; ++side) {
      TeamSelectGrid* g = t.grid[side];
      if (!g) continue;
      if (g_match_teams.ids[side] == (side == 0 ? kRandomTeamHome : kRandomTeamAway)) team_grid_set_slot_view(g, 1);
      team_grid_set_mode(g, 0);
    }
    t.labels_hidden = 0;
    t.screen_flags |= 4 | 8;
    redraw_team_grids();
  }
  return 1;
}

// Switches everything that marks side 1 as taking part. `chart_side_shown` has to follow the chart
// call, because the emblem beside the chart is shown or hidden by that flag alone.
void show_second_grid_extras(int on) {
  TeamSelectGrid* g = g_team_grids.grid[1];
  if (!g) return;
  team_grid_set_mode(g, on);
  team_grid_set_cursor_shown(g, 0, on);
  show_chart_side(g_team_grids.chart, 1, on);
  g_team_grids.chart_side_shown = static_cast<std::uint8_t>(on);
}

// In mode 0 a confirmation by side 0 hands the turn to side 1 and sets mode 1; backing out in mode
// 1 undoes that, and backing out in mode 0 leaves the screen.
int team_grid_turn_input(int side) {
  TeamGrids& t = g_team_grids;
  TeamSelectGrid* g = t.grid[side];
  if (!g) return 0;
  const int r = team_grid_update(g);
  if (r == 2) {
    set_look(side, true);
    t.selected[side] = 1;
    // Returns before `follow_side`, so the match teams are those stored by the previous frames.
    if (t.selected[0] && t.selected[1]) return 2;
    if (t.grid_mode == 0) {
      show_second_grid_extras(1);
      set_look(1, false);
      t.screen_flags |= 8;
      t.grid_mode = 1;
    }
  } else if (r == 3) {
    SD_call(kSoundMenuBack);
    if (t.grid_mode == 0) return 1;
    // Back from side 1's turn: side 0 chooses again.
    TeamSelectGrid* first = t.grid[0];
    team_grid_set_all(first, 0);
    set_look(0, false);
    set_look(1, true);
    show_second_grid_extras(0);
    t.selected[0] = 0;
    t.grid_mode = 0;
    t.screen_flags |= 4 | 8;
  } else if (r == 1 && t.selected[side]) {
    set_look(side, false);
    t.selected[side] = 0;
  }
  follow_side(side, true);
  return 0;
}

// Both sides choose independently here. Backing out is accepted only while neither side is
// confirmed.
int team_grid_side_input(int side) {
  TeamGrids& t = g_team_grids;
  TeamSelectGrid* g = t.grid[side];
  if (!g) return 0;
  const int r = team_grid_update(g);
  if (r == 1) {
    set_look(side, false);
    t.selected[side] = 0;
  } else if (r == 2) {
    set_look(side, true);
    t.selected[side] = 1;
  } else if (r == 3 && !t.selected[0] && !t.selected[1]) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  // A confirmed side can no longer roll, so its team cannot change under the mark, but the team is
  // still stored before 2 is returned.
  follow_side(side, !t.selected[side]);
  return t.selected[0] && t.selected[1] ? 2 : 0;
}

// Draws teams until one differs from the other side's confirmed team and the grid can move to it.
// A draw that fails either test uses up one try.
void roll_random_team(int side) {
  TeamGrids& t = g_team_grids;
  TeamSelectGrid* g = t.grid[side & 1];
  if (!g) return;
  // Only `kMenuExtra` picks the category afresh from where the cursor stands; the other accepted
  // button word draws from the category chosen last.
  if (menu_button(side) == kMenuExtra) {
    if (team_grid_in_slot_view(g)) t.random_category[side] = 3;
    else t.random_category[side] = team_grid_region(g) < 0 ? 0 : team_grid_region(g);
  }
  // Needs `side` to be 0 or 1; the masking used for the grid above does not cover this index.
  const int other = 1 - side;
  // An unconfirmed opponent gives -1, which no draw can equal, so both sides may then hold the
  // same team.
  const int other_team = t.selected[other] ? g_match_teams.ids[other] : -1;
  const int before_page = team_grid_active_page(g), before_slot = g->players[g->active].slot;
  for (int n = 0; n < kRandomTries; ++n) {
    int team;
    // Category 1 draws from 64..201, category 3 from the five special teams, and other values from
    // 0..201. In category 3 with the opponent confirmed on 70, the remaining candidates are 64,
    // 170, 178 and 125.
    switch (t.random_category[side]) {
      case 1: team = 64 + random_below(kSelectableTeams - 64); break;
      case 3: team = kRandomSpecialTeams[random_below(5)]; break;
      default: team = random_below(kSelectableTeams); break;
    }
    if (team != other_team && team_grid_move_cursor(g, g->active, team)) {
      t.screen_flags |= side == 0 ? 4u : 8u;
      SD_call(kSoundMenuCursor);
      return;
    }
  }
  team_grid_set_active_page(g, before_page);
  team_grid_set_active_cursor(g, before_slot);
}

void show_match_teams_on_grids() {
  for (int side = 0; side < 2; ++side) {
    TeamSelectGrid* g = g_team_grids.grid[side];
    if (!g) continue;
    const int team = g_match_teams.ids[side];
    // Each side recognises only its own random id, 242 for side 0 and 243 for side 1, and shows it
    // as page 23 outside the slot view.
    if (team == (side == 0 ? kRandomTeamHome : kRandomTeamAway)) {
      team_grid_set_active_page(g, 23);
      team_grid_set_slot_view(g, 0);
    } else if (!team_grid_move_cursor(g, g->active, team)) {
      // The team has no place the cursor can reach, so the cursor falls back to team 0.
      team_grid_move_cursor(g, g->active, 0);
    }
  }
}

void redraw_team_grids() {
  TeamGrids& t = g_team_grids;
  for (int side = 0; side < 2; ++side) {
    if (!(t.screen_flags & (side == 0 ? 4u : 8u)) || !t.grid[side]) continue;
    // Side 1's label also waits for its grid to be in mode 1, the state `show_second_grid_extras`
    // sets when that side joins in.
    const bool shown = !t.labels_hidden && (side == 0 || team_grid_mode(t.grid[1]) == 1);
    const int team = team_grid_current_team(t.grid[side]);
    if (t.side_labels[side]) {
      const char* name = team_grid_in_slot_view(t.grid[side]) && team != kGridEmptySlot ? grid_team_name(team) : "";
      set_text_string(t.side_labels[side], name ? name : "");
      set_text_visible(t.side_labels[side], shown && name && *name ? 1 : 0);
    }
    // The chart follows a team under the cursor; a page board or an empty
    // place draws the side's pentagon back into the centre.
    const bool team_shown = team_grid_in_slot_view(t.grid[side]) && team != kGridEmptySlot;
    t.chart_team[side] = team_shown ? team : kGridEmptySlot;
    set_chart_team(t.chart, static_cast<TeamId>(t.chart_team[side]), side);
  }
  // Clears just the two side bits. The chart step after it runs even when neither bit was set.
  t.screen_flags &= ~(4u | 8u);
  update_team_grids_chart();
}

void update_team_grids_chart() {
  TeamGrids& t = g_team_grids;
  update_team_chart(t.chart);
  // The emblems follow the chart's teams; an emblem still loading shows
  // once its picture has arrived.
  for (int side = 0; side < 2; ++side) {
    const int slot = kChartEmblemSlot[side];
    // Side 0 needs only a team, while side 1 must also be switched on; otherwise its emblem would
    // appear before its turn.
    const bool shown = t.chart_team[side] != kGridEmptySlot && (side == 0 || t.chart_side_shown);
    if (shown) set_emblem_sprite_team(slot, kChartEmblemKind, t.chart_team[side], 1);
    else show_emblem_sprite(slot, 0);
  }
}

// Unlike `release_team_grids`, this also returns the mode, the confirmations and the random
// category to their starting values.
void reset_team_grids() {
  g_team_grids = TeamGrids{};
}
