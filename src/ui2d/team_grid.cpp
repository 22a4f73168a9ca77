// The team-select grid, the page arrows and the emblem grid.
//
// The grid's state (pages, marks, two player cursors, the view, the region)
// is plain data changed only by the setters and `team_grid_update`; every
// change sets `dirty`. Drawing is the display object's job: on its first
// frame it makes the page icons and settles the view, and on every dirty
// frame it shows either the page board (page icons, region tabs, page
// cursor) or the slot grid (emblems, caption, team name, player cursors).
// The button flags raised by the pad handlers are cleared at the end of
// each redraw, so a press is seen by exactly one update.
#include "ui2d/team_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/draw_layers.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/window_frames.h"

// Hooks into the team and emblem data. The callers here test a hook before calling it: without
// emblem_texture the cells fall back to name badges, and without team_name the names stay empty.
TeamGridServices g_team_grid_services;

namespace {

constexpr int kArrowKeys = 46;
constexpr int kCaptionFont = 23;
constexpr int kCellFont = 1;
constexpr float kArrowWidth = 14.0f, kArrowHeight = 16.0f;
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kGold[4] = {240, 190, 40, 255};
constexpr std::uint8_t kBadge[4] = {40, 70, 140, 255};

// Cuts a name that does not fit to kGridNameSize with its end mark kept, and stores a null as an
// empty name.
void copy_name(char* out, const char* text) {
  std::snprintf(out, kGridNameSize, "%s", text ? text : "");
}

// ---- page arrows ----

const char* const kArrowGlyphs[2][2] = {{"\x11jg", "\x11jh"}, {"\x11ji", "\x11jj"}};

// Arrow rects count from the group's position, while the labels take screen coordinates and have
// to be moved by hand. Both labels get the same box between the arrows, 192 wide for a row of 220.
// The arrow rects set here last until page_arrows_sync writes the animated ones.
void layout_arrows(PageArrows* a) {
  const float lift = a->kind >= 2 ? 1.0f : 0.0f;
  const float x = a->rect[0], y = a->rect[1], w = a->rect[2];
  float pos[4] = {x, y, a->depth, 1.0f};
  set_group_position(a->group, pos);
  set_sprite_rect(a->arrows[0], 0, lift, kArrowWidth, kArrowHeight);
  set_sprite_rect(a->arrows[1], w - kArrowWidth, lift, kArrowWidth, kArrowHeight);
  for (int i = 0; i < 2; ++i) {
    if (!a->glyphs[i]) continue;
    set_text_position(a->glyphs[i], x + kArrowWidth, y);
    set_text_size(a->glyphs[i], std::max(0.0f, w - 2 * kArrowWidth), kArrowHeight);
    set_text_depth(a->glyphs[i], a->depth);
  }
}

}  // namespace

PageArrows* page_arrows_create(int kind, const float* rect) {
  if (!rect) return nullptr;
  auto* a = new PageArrows{};
  // Bit 0 of the kind picks the glyph pair; kinds 2 and 3 shift the arrows by one unit.
  a->kind = std::clamp(kind, 0, 3);
  a->rect[0] = rect[0];
  a->rect[1] = rect[1];
  a->rect[2] = rect[2];
  a->rect[3] = kArrowHeight;
  a->group = create_sprite_group();
  set_group_draw_mode(a->group, 0);
  set_group_visible(a->group, 1);
  for (int i = 0; i < 2; ++i) {
    a->arrows[i] = add_sprite(a->group);
    set_sprite_colour(a->arrows[i], kGold);
    set_sprite_visible(a->arrows[i], 1);
    a->shown[i] = 1;
  }
  // Kinds 0 and 1 ask for font 33, which the font table does not have; they
  // share the menu font of kinds 2 and 3.
  const int font = kCaptionFont;
  const float pos[4] = {rect[0], rect[1], 0.0f, 1.0f};
  a->glyphs[0] = create_text_label(font, pos, kArrowGlyphs[a->kind & 1][0]);
  a->glyphs[1] = create_text_label(font, pos, kArrowGlyphs[a->kind & 1][1]);
  // The second label shares the first one's box, so right alignment is what brings it to the
  // right-hand arrow.
  if (a->glyphs[1]) set_text_format(a->glyphs[1], kAlignRight);
  layout_arrows(a);
  page_arrows_sync(a);
  return a;
}

// The labels are separate from the sprite group and are freed one by one; the arrow sprites are
// members of the group.
void page_arrows_release(PageArrows* a) {
  if (!a) return;
  for (TextLabel* t : a->glyphs)
    if (t) free_text_label(t);
  if (a->group) free_sprite_group(a->group);
  delete a;
}

void page_arrows_set_position(PageArrows* a, float x, float y, float depth) {
  if (!a) return;
  a->rect[0] = x;
  a->rect[1] = y;
  a->depth = depth;
  layout_arrows(a);
}

void page_arrows_set_depth(PageArrows* a, float depth) {
  if (!a) return;
  a->depth = depth;
  layout_arrows(a);
}

void page_arrows_set_layer(PageArrows* a, int layer) {
  if (!a) return;
  set_group_layer(a->group, layer);
  for (TextLabel* t : a->glyphs)
    if (t) set_text_layer(t, layer);
}

void page_arrows_show_one(PageArrows* a, int side, int flag) {
  if (!a || side < 0 || side > 1) return;
  a->shown[side] = flag ? 1 : 0;
  set_sprite_visible(a->arrows[side], a->shown[side]);
  if (a->glyphs[side]) set_text_visible(a->glyphs[side], a->shown[side]);
  // A newly shown arrow takes the current animation position at once.
  if (flag) page_arrows_sync(a);
}

void page_arrows_show(PageArrows* a, int flag) {
  page_arrows_show_one(a, 0, flag);
  page_arrows_show_one(a, 1, flag);
}

void page_arrows_set_alpha(PageArrows* a, std::uint8_t alpha) {
  if (!a) return;
  set_group_alpha(a->group, alpha);
  for (TextLabel* t : a->glyphs)
    if (t) set_text_alpha(t, alpha);
}

// State 2 runs the animation, 0 stops it and returns the arrows to rest, and other values hold the
// last key.
void page_arrows_play(PageArrows* a, int play_state) {
  if (!a) return;
  a->play_state = play_state;
  if (play_state == 0) a->key = 0;
  page_arrows_sync(a);
}

// Places both arrows for the current key. The key comes from the shared frame count, so running
// arrow pairs move in step. The swing grows by 1/8 unit per key and then shrinks again: key 8
// gives 1, key 23 the peak of 2.875, key 45 only 0.125.
void page_arrows_sync(PageArrows* a) {
  if (!a) return;
  if (a->play_state == 2) a->key = static_cast<std::int32_t>(widget_frame_count() % kArrowKeys);
  // The arrows slide outwards and back over the 46 keys.
  const float swing = static_cast<float>(a->key < kArrowKeys / 2 ? a->key : kArrowKeys - a->key) / 8.0f;
  const float lift = a->kind >= 2 ? 1.0f : 0.0f;
  set_sprite_rect(a->arrows[0], -swing, lift + 4.0f, kArrowWidth - 4.0f, kArrowHeight - 8.0f);
  set_sprite_rect(a->arrows[1], a->rect[2] - kArrowWidth + 4.0f + swing, lift + 4.0f, kArrowWidth - 4.0f,
                  kArrowHeight - 8.0f);
}

// ---- emblem grid ----

namespace {

constexpr float kCellSizes[3] = {0.0f, 32.0f, 64.0f};
// Three units on a 64-unit cell, scaled with the cell: 1.5 on a 32-unit one.
constexpr float kShadowShift = 3.0f / 64.0f;
constexpr std::uint8_t kShadow[4] = {0, 0, 0, 128};

// Cells run row by row: cell 7 in a grid of 5 columns with pitch 44 x 40 lies at 88, 40. The
// sprites are relative to the group but the name label is not, so a move of the grid must come
// back here for the labels to follow.
void place_cell(EmblemGrid* g, int i) {
  EmblemCell& c = g->cells[i];
  const float x = static_cast<float>(i % g->columns) * g->pitch[0];
  const float y = static_cast<float>(i / g->columns) * g->pitch[1];
  const float sx = g->cell[0] * kShadowShift, sy = g->cell[1] * kShadowShift;
  set_sprite_rect(c.shadow, x + sx, y + sy, g->cell[0], g->cell[1]);
  set_sprite_rect(c.emblem, x, y, g->cell[0], g->cell[1]);
  if (c.name) {
    set_text_position(c.name, g->position[0] + x, g->position[1] + y + g->cell[1] / 2.0f - 8.0f);
    set_text_size(c.name, g->cell[0], 16.0f);
    set_text_depth(c.name, g->depth - 1.0f);
  }
}

// Derives what is drawn from the flags of cell and grid, so it must run after one of them changes.
// The name shows only where the emblem has no texture.
void refresh_cell(EmblemCell& c) {
  const bool on = c.has_team && c.visible && c.grid->visible;
  set_sprite_visible(c.emblem, on ? 1 : 0);
  set_sprite_visible(c.shadow, on && c.shadow_shown ? 1 : 0);
  if (c.name) set_text_visible(c.name, on && !c.emblem->texture ? 1 : 0);
}

// The team's emblem, else the placeholder's; `held` is the team whose
// emblem the cell now holds.
RegisteredTexture* emblem_of(EmblemGrid* g, int team, std::int32_t* held) {
  const TeamGridServices& s = g_team_grid_services;
  if (!g->emblems || !s.emblem_texture) return nullptr;
  // If neither team has a texture, held is left alone, and the cell still counts as holding
  // nothing because release_emblem cleared it first.
  for (int t : {team, static_cast<int>(kPlaceholderEmblemTeam)}) {
    if (RegisteredTexture* tex = s.emblem_texture(g->emblems, t)) {
      *held = t;
      return tex;
    }
  }
  return nullptr;
}

void release_emblem(EmblemGrid* g, EmblemCell& c) {
  const TeamGridServices& s = g_team_grid_services;
  // The emblem given back is the one actually held, which may be the placeholder's and not that of
  // c.team.
  if (c.emblem_team != kGridEmptySlot && g->emblems && s.emblem_release) s.emblem_release(g->emblems, c.emblem_team);
  c.emblem_team = kGridEmptySlot;
  set_sprite_texture(c.emblem, nullptr);
}

void show_cell_team(EmblemGrid* g, EmblemCell& c, int team) {
  release_emblem(g, c);
  c.team = team;
  RegisteredTexture* t = emblem_of(g, team, &c.emblem_team);
  set_sprite_texture(c.emblem, t);
  // Without a texture the sprite is a plain badge, with the first three bytes of the team's name
  // on it.
  if (!t) set_sprite_colour(c.emblem, kBadge);
  if (c.name) {
    const TeamGridServices& s = g_team_grid_services;
    const char* name = s.team_name ? s.team_name(team) : "";
    char shortened[8];
    std::snprintf(shortened, sizeof shortened, "%.3s", name ? name : "");
    set_text_string(c.name, shortened);
  }
}

}  // namespace

// rect holds x, y and the pitch between cells, not a width and height. Size 0 makes cells of no
// extent, which need emblem_grid_set_cell_size before they can be seen. The cells start with the
// placeholder team.
EmblemGrid* emblem_grid_create(int size_index, const float* rect, int columns, int rows) {
  if (!rect || columns <= 0 || rows <= 0 || columns * rows <= 0) return nullptr;
  auto* g = new EmblemGrid{};
  g->size_index = std::clamp(size_index, 0, 2);
  g->position[0] = rect[0];
  g->position[1] = rect[1];
  g->pitch[0] = rect[2];
  g->pitch[1] = rect[3];
  g->columns = static_cast<std::int16_t>(columns);
  g->rows = static_cast<std::int16_t>(rows);
  g->count = columns * rows;
  g->cell[0] = g->cell[1] = kCellSizes[g->size_index];
  const TeamGridServices& s = g_team_grid_services;
  if (s.emblem_list_create) g->emblems = s.emblem_list_create(g->count + 1);
  g->group = create_sprite_group();
  set_group_draw_mode(g->group, kDrawTextured);
  set_group_visible(g->group, 1);
  const float pos[4] = {rect[0], rect[1], 0.0f, 1.0f};
  set_group_position(g->group, pos);
  g->cells = new EmblemCell[static_cast<std::size_t>(g->count)];
  for (int i = 0; i < g->count; ++i) {
    EmblemCell& c = g->cells[i];
    c.grid = g;
    // The shadow is added first so that it draws beneath its emblem.
    c.shadow = add_sprite(g->group);
    set_sprite_colour(c.shadow, kShadow);
    c.emblem = add_sprite(g->group);
    set_sprite_colour(c.emblem, kWhite);
    const float at[4] = {0, 0, 0, 1};
    c.name = create_text_label(kCellFont, at, "");
    if (c.name) set_text_format(c.name, kAlignCentre);
    show_cell_team(g, c, kPlaceholderEmblemTeam);
    c.has_team = 1;
    place_cell(g, i);
    refresh_cell(c);
  }
  return g;
}

void emblem_grid_release(EmblemGrid* g) {
  if (!g) return;
  for (int i = 0; i < g->count; ++i) {
    // Emblems are given back while the list they came from still exists; the list itself goes
    // later.
    release_emblem(g, g->cells[i]);
    if (g->cells[i].name) free_text_label(g->cells[i].name);
  }
  delete[] g->cells;
  if (g->group) free_sprite_group(g->group);
  if (g->emblems && g_team_grid_services.emblem_list_free) g_team_grid_services.emblem_list_free(g->emblems);
  delete g;
}

// An index out of range yields the nearest cell; null comes back only for a missing or empty grid.
EmblemCell* emblem_grid_cell(EmblemGrid* g, int i) {
  if (!g || g->count <= 0) return nullptr;
  return &g->cells[std::clamp(i, 0, g->count - 1)];
}

// Cells past count keep their team. A team that is already loaded is not fetched again, which also
// holds for a cell that was hidden and now gets the same team back.
void emblem_grid_set_teams(EmblemGrid* g, const std::int32_t* teams, int count) {
  if (!g || !teams) return;
  const int n = std::min(count, g->count);
  for (int i = 0; i < n; ++i) {
    EmblemCell& c = g->cells[i];
    if (teams[i] == kGridEmptySlot) {
      c.has_team = 0;  // hidden, its emblem kept
    } else {
      if (teams[i] != c.team) show_cell_team(g, c, teams[i]);
      c.has_team = 1;
    }
    refresh_cell(c);
  }
}

void emblem_grid_set_cell_size(EmblemGrid* g, float w, float h) {
  if (!g) return;
  g->cell[0] = w;
  g->cell[1] = h;
  for (int i = 0; i < g->count; ++i) place_cell(g, i);
}

void emblem_grid_set_position(EmblemGrid* g, float x, float y) {
  if (!g) return;
  g->position[0] = x;
  g->position[1] = y;
  const float pos[4] = {x, y, g->depth, 1.0f};
  set_group_position(g->group, pos);
  for (int i = 0; i < g->count; ++i) place_cell(g, i);
}

void emblem_grid_set_depth(EmblemGrid* g, float depth) {
  if (!g) return;
  g->depth = depth;
  set_group_depth(g->group, depth);
  for (int i = 0; i < g->count; ++i) place_cell(g, i);
}

void emblem_grid_set_layer(EmblemGrid* g, int layer) {
  if (!g) return;
  set_group_layer(g->group, layer);
  for (int i = 0; i < g->count; ++i)
    if (g->cells[i].name) set_text_layer(g->cells[i].name, layer);
}

void emblem_grid_set_visible(EmblemGrid* g, int flag) {
  if (!g) return;
  g->visible = flag ? 1 : 0;
  set_group_visible(g->group, g->visible);
  // The labels are not members of the group, so hiding it would not hide them.
  for (int i = 0; i < g->count; ++i) refresh_cell(g->cells[i]);
}

// Gives screen coordinates, unlike the group-relative sprite rects. out is not written when the
// grid is missing or empty.
void emblem_grid_cell_rect(const EmblemGrid* g, float out[4], int i) {
  if (!g || g->count <= 0) return;
  i = std::clamp(i, 0, g->count - 1);
  out[0] = g->position[0] + static_cast<float>(i % g->columns) * g->pitch[0];
  out[1] = g->position[1] + static_cast<float>(i / g->columns) * g->pitch[1];
  out[2] = g->cell[0];
  out[3] = g->cell[1];
}

void emblem_cell_set_colour(EmblemCell* c, const std::uint8_t rgba[4]) {
  if (!c) return;
  // A badge keeps its own colour; only its label is tinted.
  if (c->emblem->texture) set_sprite_colour(c->emblem, rgba);
  if (c->name) set_text_colour(c->name, rgba);
}

void emblem_cell_set_visible(EmblemCell* c, int flag) {
  if (!c) return;
  c->visible = flag ? 1 : 0;
  refresh_cell(*c);
}

void emblem_cell_set_shadow(EmblemCell* c, int flag) {
  if (!c) return;
  c->shadow_shown = flag ? 1 : 0;
  refresh_cell(*c);
}

// ---- team-select grid ----

namespace {

constexpr float kCellPitch[2] = {44.0f, 40.0f};
constexpr float kCellSize = 36.0f;
constexpr float kBoardPitch[2] = {44.0f, 36.0f};
constexpr float kIconSize[2] = {36.0f, 28.0f};

// The board has 5 pages to a row: region 0 is rows 0 and 1 (pages 0 to 9), region 1 is rows 2 and
// 3, region 2 is row 4.
int region_of(int page) { return page < 0 ? -1 : page < 10 ? 0 : page < 20 ? 1 : page < 25 ? 2 : -1; }
// An icon of -1 is the mark of an unused page, so a page needs an icon before cursor moves will
// find it.
bool page_exists(const TeamSelectGrid* g, int page) {
  return page >= 0 && page < kGridPages && g->pages[page].icon != -1;
}
bool real_team(std::int32_t t) { return t != kGridEmptySlot && t != kGridRandomTeam; }
// A page shown as one team: its second slot empty, or the random place.
bool single_team_page(const TeamPage& p) { return p.teams[1] == kGridEmptySlot || p.teams[0] == kGridRandomTeam; }
bool any_marked(const TeamSelectGrid* g) {
  for (const TeamPage& p : g->pages)
    for (int s = 0; s < kPageSlots; ++s)
      if (p.teams[s] != kGridEmptySlot && p.marks[s]) return true;
  return false;
}
// The second remainder brings negatives into range: wrap(-1, 25) is 24.
int wrap(int v, int n) { return ((v % n) + n) % n; }
void play(TeamSelectGrid* g, std::uint32_t id) {
  g->last_sound = id;
  SD_call(id);
}

GridCursor& active_cursor(TeamSelectGrid* g) { return g->players[g->active & 1]; }

// Page, column, row and region have to agree, so they are set together: page 13 is column 3, row
// 2, region 1. The region belongs to the view and follows the active player alone.
void set_cursor_page(TeamSelectGrid* g, GridCursor& c, int page) {
  c.page = page;
  c.page_column = page % 5;
  c.page_row = page / 5;
  if (&c == &active_cursor(g)) g->region = region_of(page);
}

// The slot view's page step: down (-1) or up (+1) with wrap-around, to the
// next page the slot view can show, or back to the start.
bool step_page(TeamSelectGrid* g, GridCursor& c, int d) {
  const int start = c.page;
  int p = start;
  for (int n = 0; n < kGridPages; ++n) {
    p = wrap(p + d, kGridPages);
    if (p == start) break;
    if (!page_exists(g, p)) continue;
    const TeamPage& page = g->pages[p];
    // A page with a second team qualifies by itself. One with a single real team does so only if
    // single_team_pages is set.
    if (page.teams[1] != kGridEmptySlot) break;
    if (g->single_team_pages && real_team(page.teams[0])) break;
  }
  if (p == start) return false;
  set_cursor_page(g, c, p);
  return true;
}

// Repeats a slot move while the slot is empty (at most one lap).
int move_slot(const TeamPage& page, int slot, int (*next)(int, int), int columns) {
  // next gives the following slot in one direction. When the lap comes round to the start, the
  // start itself is returned, so a lone team keeps the cursor.
  int s = slot;
  for (int n = 0; n < kPageSlots; ++n) {
    s = next(s, columns);
    if (page.teams[s] != kGridEmptySlot) return s;
  }
  return slot;
}
int slot_up(int s, int columns) { return wrap(s - columns, kPageSlots); }
int slot_down(int s, int columns) { return wrap(s + columns, kPageSlots); }
// Stays in its row: with 5 columns, right from slot 9 gives 5, and left from 5 gives 9.
int slot_right(int s, int columns) { return (s % columns == columns - 1) ? s - (columns - 1) : s + 1; }
int slot_left(int s, int columns) { return (s % columns == 0) ? s + (columns - 1) : s - 1; }

// Puts the cursor back on a team after a move: backwards on its page, then
// forwards over the pages to one whose first slot holds a team.
void settle_on_team(TeamSelectGrid* g, GridCursor& c) {
  const TeamPage* page = &g->pages[c.page];
  // fill_page packs teams from the front, so stepping back finds the last one: with 7 teams, slot
  // 12 ends at slot 6.
  for (int n = 0; n < kPageSlots && page->teams[c.slot] == kGridEmptySlot; ++n) c.slot = wrap(c.slot - 1, kPageSlots);
  if (page->teams[c.slot] == kGridEmptySlot) {
    int p = c.page;
    for (int n = 0; n < kGridPages; ++n) {
      p = wrap(p + 1, kGridPages);
      // The first slot is tested since the cursor will be put there. If no page qualifies, the lap
      // ends on the page it started from.
      if (page_exists(g, p) && g->pages[p].teams[0] != kGridEmptySlot) break;
    }
    c.slot = 0;
    set_cursor_page(g, c, p);
  }
  c.page_column = c.page % 5;
  c.page_row = c.page / 5;
}

// Takes one move per update, with page buttons before directions, then the select and cancel
// buttons at the new position. Returns 2 when a team was marked, 1 when a mark was removed, 3 when
// the grid is to be left, and 0 otherwise.
int slot_view_update(TeamSelectGrid* g, std::uint32_t b) {
  GridCursor& c = active_cursor(g);
  bool paged = false;
  if (b & kGridPreviousPage) paged = step_page(g, c, -1);
  else if (b & kGridNextPage) paged = step_page(g, c, 1);
  if (paged) play(g, kSoundMenuValue);
  bool moved = false;
  if (!paged) {
    const TeamPage& page = g->pages[c.page];
    const int before = c.slot;
    if (b & kGridUp) c.slot = move_slot(page, c.slot, slot_up, g->columns);
    else if (b & kGridDown) c.slot = move_slot(page, c.slot, slot_down, g->columns);
    else if (b & kGridRight) c.slot = move_slot(page, c.slot, slot_right, g->columns);
    else if (b & kGridLeft) c.slot = move_slot(page, c.slot, slot_left, g->columns);
    moved = c.slot != before;
    if (moved) play(g, kSoundMenuCursor);
  }
  // After any move (even one that found no other team) the cursor is put
  // back on a team.
  if (b & (kGridUp | kGridDown | kGridRight | kGridLeft | kGridPreviousPage | kGridNextPage)) {
    settle_on_team(g, c);
    g->dirty = 1;
  }
  TeamPage& page = g->pages[c.page];
  if (b & kGridSelect) {
    // A marked team cannot be marked twice. The refusal does not return, so a cancel in the same
    // update is still handled.
    if (!page.marks[c.slot]) {
      page.marks[c.slot] = 1;
      g->dirty = 1;
      play(g, kSoundMenuDecide);
      return 2;
    }
    play(g, kSoundMenuRefused);
  }
  if (b & kGridCancel) {
    // Cancel first takes the mark off the team under the cursor; on an unmarked one it leads out
    // of the view.
    if (page.marks[c.slot]) {
      page.marks[c.slot] = 0;
      g->dirty = 1;
      play(g, kSoundMenuBack);
      return 1;
    }
    // A locked grid has no page board to fall back to. It can be left only once no mark remains.
    if (g->locked) {
      if (!any_marked(g)) {
        play(g, kSoundMenuBack);
        return 3;
      }
      play(g, kSoundMenuRefused);
      return 0;
    }
    g->slot_view = 0;
    c.slot = 0;
    g->dirty = 1;
    play(g, kSoundMenuBack);
  }
  return 0;
}

// The page view's second search: a row w / 5 tried in the column order of
// the current column; the first existing page, or -1.
constexpr int kColumnOrder[5][5] = {{0, 1, 2, 3, 4}, {1, 2, 0, 3, 4}, {2, 3, 1, 4, 0}, {3, 4, 2, 1, 0}, {4, 3, 2, 1, 0}};
int search_row(const TeamSelectGrid* g, int w, int column) {
  // kColumnOrder lists near columns first: in row 1 from column 2 the pages tried are 7, 8, 6, 9,
  // 5.
  const int row = w / 5;
  for (int k = 0; k < 5; ++k) {
    const int p = row * 5 + kColumnOrder[column][k];
    if (page_exists(g, p)) return p;
  }
  return -1;
}

// Walks the rows in the cursor's column and takes the first page that exists. Once the walk enters
// a second region that holds pages without having stopped, the column is given up and whole rows
// are searched, near columns first. The result is from itself when nothing else is found.
int board_vertical(TeamSelectGrid* g, int from, int d) {
  int row = from / 5;
  const int column = from % 5;
  int page = from, counter = 0, previous_region = region_of(from);
  for (int n = 0; n < 2 * kGridPages; ++n) {
    row = wrap(row + d, 5);
    page = row * 5 + column;
    const int r = region_of(page);
    if (r != previous_region) {
      bool region_has_page = false;
      for (int p = 0; p < kGridPages; ++p) region_has_page |= region_of(p) == r && page_exists(g, p);
      if (region_has_page) ++counter;
    }
    previous_region = r;
    if (counter > 1) {
      // The search starts again near the page the cursor left. Going down from page 2, w is 12, so
      // row 2 is searched first, then rows 3, 4, 0 and 1; going up, w is -3 and becomes 22, which
      // is row 4.
      int w = d < 0 ? from - 5 : from + 10;
      if (d < 0 && w < 0) w = from + 20;
      if (d > 0 && w > 24) w = from + 5;
      if (d > 0 && from >= 20) w = 0;
      for (int m = 0; m < 5; ++m) {
        const int found = search_row(g, std::clamp(w, 0, 24), column);
        if (found >= 0) return found;
        w = wrap(w + (d < 0 ? -5 : 5), kGridPages);
      }
    }
    if (page_exists(g, page)) return page;
  }
  return from;
}

// Moves between page icons, then handles select and cancel with the return values of
// slot_view_update: 2 marked, 1 unmarked, 3 leave, 0 otherwise. A page shown as one team is marked
// right on the board through slot 0; others open the slot view.
int page_view_update(TeamSelectGrid* g, std::uint32_t b) {
  GridCursor& c = active_cursor(g);
  const int from = c.page;
  int page = from;
  if (b & kGridUp) page = board_vertical(g, from, -1);
  else if (b & kGridDown) page = board_vertical(g, from, 1);
  else if (b & (kGridRight | kGridLeft)) {
    const int d = (b & kGridRight) ? 1 : -1;
    int column = from % 5;
    for (int n = 0; n < 5; ++n) {
      column = wrap(column + d, 5);
      // Gaps are skipped and the row wraps. With no other page in the row, five steps end on the
      // starting column.
      if (page_exists(g, c.page_row * 5 + column)) break;
    }
    page = c.page_row * 5 + column;
    if (!page_exists(g, page)) page = from;
  }
  if (page != from) {
    set_cursor_page(g, c, page);
    g->dirty = 1;
    play(g, kSoundMenuCursor);
  }
  TeamPage& p = g->pages[c.page];
  const bool single = single_team_page(p);
  if (b & kGridSelect) {
    play(g, kSoundMenuDecide);
    if (single && !p.marks[0]) {
      p.marks[0] = 1;
      g->dirty = 1;
      return 2;
    }
    if (!single) {
      g->slot_view = 1;
      c.slot = 0;
      settle_on_team(g, c);
      g->dirty = 1;
    }
    return 0;
  }
  if (b & kGridCancel) {
    if (!single) {
      // While a mark remains the grid is not left, so the marks have to be taken off first.
      if (any_marked(g)) return 0;
    } else if (p.marks[0]) {
      p.marks[0] = 0;
      g->dirty = 1;
      play(g, kSoundMenuBack);
      return 1;
    } else if (any_marked(g)) {
      return 0;
    }
    if (g->cancel_sound) play(g, kSoundMenuBack);
    return 3;
  }
  return 0;
}

// ---- pad handlers ----

// Event buttons and kinds of the pad-event service.
constexpr int kUpButton = 0, kDownButton = 1, kRightButton = 2, kLeftButton = 3;
constexpr int kSelectButton = 5, kCancelButton = 6, kPreviousButton = 7, kNextButton = 8;
constexpr int kPressed = 0, kRepeat = 1;

// Select and cancel act on the press itself, so holding the button does not repeat them. The moves
// accept repeats too.
std::uint32_t flag_of(int event_button, int kind) {
  switch (event_button) {
    case kUpButton: return kGridUp;
    case kDownButton: return kGridDown;
    case kRightButton: return kGridRight;
    case kLeftButton: return kGridLeft;
    case kSelectButton: return kind == kPressed ? std::uint32_t{kGridSelect} : 0u;
    case kCancelButton: return kind == kPressed ? std::uint32_t{kGridCancel} : 0u;
    case kPreviousButton: return kGridPreviousPage;
    case kNextButton: return kGridNextPage;
    default: return 0;
  }
}

// Collects flags with OR, so presses that arrive between two updates are kept together. user_value
// is the grid's address, which is why team_grid_release removes the handlers.
int grid_pad_handler(int event_index, std::uintptr_t user_value, int) {
  auto* g = reinterpret_cast<TeamSelectGrid*>(user_value);
  g->buttons |= flag_of(widget_pad_event_button(event_index), widget_pad_event_kind(event_index));
  return 0;
}

struct GridHandler {
  int button, kind;
};
// Directions are registered for the repeat kind alone, the page buttons for both kinds, and select
// and cancel for the press. The count must match the loop of ten in team_grid_create.
constexpr GridHandler kGridHandlers[10] = {
    {kUpButton, kRepeat},       {kDownButton, kRepeat},   {kRightButton, kRepeat},   {kLeftButton, kRepeat},
    {kSelectButton, kPressed},  {kCancelButton, kPressed}, {kPreviousButton, kPressed}, {kPreviousButton, kRepeat},
    {kNextButton, kPressed},    {kNextButton, kRepeat},
};

// ---- drawing ----

float grid_width(const TeamSelectGrid* g) { return static_cast<float>(g->columns) * kCellPitch[0]; }

// Lays out the parts that move with the grid from its position and depth. Heights add up as 28 for
// the head line, rows times 40 for the cells and the rest of the 64 for the team label: 224 for 4
// rows, plus 8 of panel border on each side.
void place_parts(TeamSelectGrid* g) {
  const float x = g->position[0], y = g->position[1], w = grid_width(g);
  const float h = static_cast<float>(g->rows) * kCellPitch[1] + 64.0f;
  const float panel[4] = {x - 8.0f, y - 8.0f, w + 16.0f, h + 16.0f};
  if (g->panel) {
    frame_set_rect(g->panel, panel);
    frame_set_depth(g->panel, g->depth + 2.0f);
  }
  if (g->caption) {
    set_text_position(g->caption, x, y);
    set_text_size(g->caption, w, 20.0f);
    set_text_depth(g->caption, g->depth - 1.0f);
  }
  if (g->arrows) page_arrows_set_position(g->arrows, x, y + 2.0f, g->depth + 1.0f);
  emblem_grid_set_depth(g->emblems, g->depth);
  emblem_grid_set_position(g->emblems, x + (kCellPitch[0] - kCellSize) / 2.0f, y + 28.0f);
  if (g->team_label) {
    set_text_position(g->team_label, x, y + 28.0f + static_cast<float>(g->rows) * kCellPitch[1]);
    set_text_size(g->team_label, w, 20.0f);
    set_text_depth(g->team_label, g->depth - 1.0f);
  }
  for (int r = 0; r < 3; ++r) {
    if (!g->tab_labels[r]) continue;
    set_text_position(g->tab_labels[r], x, y);
    set_text_size(g->tab_labels[r], w, 20.0f);
    set_text_depth(g->tab_labels[r], g->depth - 1.0f);
  }
  if (g->icons) {
    // The board is 5 x 44 = 220 wide. It fills a grid of 5 columns exactly and stands out by 22 on
    // both sides of one with 4 columns, 176 wide.
    const float pos[4] = {x + (w - 5 * kBoardPitch[0]) / 2.0f, y + 28.0f, g->depth, 1.0f};
    set_group_position(g->icons, pos);
    for (int p = 0; p < kGridPages; ++p) {
      if (!g->icon_labels[p]) continue;
      set_text_position(g->icon_labels[p], pos[0] + static_cast<float>(p % 5) * kBoardPitch[0],
                        pos[1] + static_cast<float>(p / 5) * kBoardPitch[1] + kIconSize[1] / 2.0f - 8.0f);
      set_text_size(g->icon_labels[p], kIconSize[0], 16.0f);
      set_text_depth(g->icon_labels[p], g->depth - 1.0f);
    }
  }
  // The cursor frames are placed by the redraw, so it has to run after a move.
  g->dirty = 1;
}

void icon_rect(const TeamSelectGrid* g, int page, float out[4]) {
  float pos[4] = {};
  get_group_position(g->icons, pos);
  out[0] = pos[0] + static_cast<float>(page % 5) * kBoardPitch[0];
  out[1] = pos[1] + static_cast<float>(page / 5) * kBoardPitch[1];
  out[2] = kIconSize[0];
  out[3] = kIconSize[1];
}

// Runs at the first redraw and not in team_grid_create, because the pages are filled in between.
// The icons are made once, here, so a page needs its icon number by then.
void first_frame(TeamSelectGrid* g) {
  int regions = 0, pages = 0;
  for (int r = 0; r < 3; ++r) {
    bool has = false;
    for (int p = 0; p < kGridPages; ++p) has |= region_of(p) == r && page_exists(g, p);
    regions += has ? 1 : 0;
  }
  for (int p = 0; p < kGridPages; ++p) {
    if (!page_exists(g, p)) continue;
    ++pages;
    Sprite* s = add_sprite(g->icons);
    g->icon_sprites[p] = s;
    RegisteredTexture* t = find_texture(static_cast<std::uint32_t>(g->pages[p].icon));
    set_sprite_texture(s, t);
    set_sprite_colour(s, t ? kWhite : kBadge);
    set_sprite_rect(s, static_cast<float>(p % 5) * kBoardPitch[0], static_cast<float>(p / 5) * kBoardPitch[1],
                    kIconSize[0], kIconSize[1]);
    set_sprite_visible(s, 1);
    // A page whose icon has no texture gets a badge with the first three bytes of its name.
    if (!t) {
      const float at[4] = {0, 0, 0, 1};
      char shortened[8];
      std::snprintf(shortened, sizeof shortened, "%.3s", g->pages[p].name);
      g->icon_labels[p] = create_text_label(kCellFont, at, shortened);
      if (g->icon_labels[p]) set_text_format(g->icon_labels[p], kAlignCentre);
    }
  }
  if (pages <= 2) g->hide_arrows = 1;
  // With one region there is nothing to choose on the board, so the slot view opens directly.
  if (regions == 1) g->slot_view = 1;
  GridCursor& c = active_cursor(g);
  if (!page_exists(g, c.page)) {
    for (int p = 0; p < kGridPages; ++p)
      if (page_exists(g, p)) {
        set_cursor_page(g, c, p);
        c.slot = 0;
        break;
      }
  }
  if (g->slot_view) settle_on_team(g, c);
  // Comes after the icon labels are made, which get their positions here; it also sets dirty, so
  // this same redraw draws the grid.
  place_parts(g);
  g->first_frame_done = 1;
}

void set_label_visible(TextLabel* t, int on) {
  if (t) set_text_visible(t, static_cast<std::uint8_t>(on ? 1 : 0));
}

// Hides the board's parts, then shows the active player's page: its name as caption, its emblems
// tinted by their marks, and the name of the team under the cursor.
void draw_slot_view(TeamSelectGrid* g) {
  const int on = g->visible;
  for (TextLabel* t : g->tab_labels) set_label_visible(t, 0);
  set_group_visible(g->icons, 0);
  for (TextLabel* t : g->icon_labels) set_label_visible(t, 0);
  GridCursor& a = active_cursor(g);
  TeamPage& page = g->pages[a.page];
  emblem_grid_set_visible(g->emblems, on);
  emblem_grid_set_teams(g->emblems, page.teams, kPageSlots);
  // Comes after emblem_grid_set_teams, since the tint depends on whether the cell now has a
  // texture.
  for (int s = 0; s < kPageSlots; ++s)
    emblem_cell_set_colour(emblem_grid_cell(g->emblems, s), page.marks[s] ? g->colours[0] : g->colours[1]);
  if (g->arrows) page_arrows_show(g->arrows, on && !g->hide_arrows);
  if (g->caption) {
    set_text_string(g->caption, page.name);
    set_label_visible(g->caption, on);
  }
  if (g->team_label) {
    const std::int32_t team = page.teams[a.slot];
    const char* name = team != kGridEmptySlot && g_team_grid_services.team_name ? g_team_grid_services.team_name(team) : "";
    set_text_string(g->team_label, name ? name : "");
    set_label_visible(g->team_label, on);
  }
  if (g->page_cursor) frame_set_visible(g->page_cursor, 0);
  for (int p = 0; p < 2; ++p) {
    WindowFrame* f = g->cursor_frames[p];
    if (!f) continue;
    const GridCursor& c = g->players[p];
    float cell[4];
    emblem_grid_cell_rect(g->emblems, cell, c.slot);
    const float rect[4] = {cell[0] - 4.0f, cell[1] - 4.0f, kCellSize + 8.0f, kCellSize + 8.0f};
    frame_set_rect(f, rect);
    frame_set_depth(f, g->depth - 1.0f);
    // The other player's cursor is drawn only when it stands on the page being shown.
    frame_set_visible(f, on && c.shown && c.page == a.page ? 1 : 0);
  }
}

// Hides the slot grid with its cursors, caption and arrows, then shows the icons. Both views
// switch off the other's parts, so a change of view needs nothing more than slot_view and dirty.
void draw_page_view(TeamSelectGrid* g) {
  const int on = g->visible;
  emblem_grid_set_visible(g->emblems, 0);
  if (g->arrows) page_arrows_show(g->arrows, 0);
  set_label_visible(g->caption, 0);
  set_label_visible(g->team_label, 0);
  for (WindowFrame* f : g->cursor_frames)
    if (f) frame_set_visible(f, 0);
  set_group_visible(g->icons, static_cast<std::uint8_t>(on));
  for (TextLabel* t : g->icon_labels) set_label_visible(t, on);
  const GridCursor& a = active_cursor(g);
  for (int r = 0; r < 3; ++r) {
    if (!g->tab_labels[r]) continue;
    // The tab of the current region carries the name of the page under the cursor; the other tabs
    // are hidden.
    if (r == g->region) set_text_string(g->tab_labels[r], g->pages[a.page].name);
    set_label_visible(g->tab_labels[r], on && r == g->region);
  }
  if (g->page_cursor && page_exists(g, a.page)) {
    float r[4];
    icon_rect(g, a.page, r);
    const float rect[4] = {r[0] - 4.0f, r[1] - 4.0f, r[2] + 8.0f, r[3] + 8.0f};
    frame_set_rect(g->page_cursor, rect);
    frame_set_depth(g->page_cursor, g->depth - 2.0f);
    frame_set_visible(g->page_cursor, on && g->page_cursor_shown ? 1 : 0);
  }
}

void grid_redraw_entry(void* grid) { team_grid_redraw(static_cast<TeamSelectGrid*>(grid)); }

}  // namespace

TeamSelectGrid* team_grid_create(int kind, int pad_slot, float x, float y, float depth) {
  auto* g = new TeamSelectGrid{};
  g->kind = std::clamp(kind, 0, 2);
  // Kind 0 is 5 x 4 slots with a team label, kinds 1 and 2 are 4 x 5 without it.
  g->columns = g->kind == 0 ? 5 : 4;
  g->rows = g->kind == 0 ? 4 : 5;
  g->pad_slot = pad_slot;
  g->position[0] = x;
  g->position[1] = y;
  g->depth = depth;
  g->colours[0][0] = g->colours[0][1] = g->colours[0][2] = 128;  // marked: grey
  std::memset(g->colours[1], 255, 4);                            // unmarked: white
  for (TeamPage& p : g->pages) {
    std::fill(std::begin(p.teams), std::end(p.teams), kGridEmptySlot);
    std::fill(std::begin(p.marks), std::end(p.marks), 0);
    copy_name(p.name, "NONE");
    p.icon = -1;
  }
  g->redraw = add_update_entry(g, grid_redraw_entry);
  g->panel = frame_create(1);
  const float at[4] = {x, y, depth, 1.0f};
  g->caption = create_text_label(kCaptionFont, at, "");
  if (g->caption) set_text_format(g->caption, kAlignCentre);
  if (g->kind == 0) {
    g->team_label = create_text_label(kCaptionFont, at, "");
    if (g->team_label) set_text_format(g->team_label, kAlignCentre);
  }
  for (TextLabel*& t : g->tab_labels) {
    t = create_text_label(kCaptionFont, at, "");
    if (t) set_text_format(t, kAlignCentre);
  }
  g->icons = create_sprite_group();
  set_group_draw_mode(g->icons, kDrawTextured);
  set_group_visible(g->icons, 0);
  const float arrows[4] = {x, y, grid_width(g), kArrowHeight};
  g->arrows = page_arrows_create(g->kind == 0 ? 2 : 0, arrows);
  page_arrows_show(g->arrows, 0);
  for (int i = 0; i < 10; ++i)
    g->handlers[i] = add_widget_pad_handler(pad_slot, kGridHandlers[i].button, kGridHandlers[i].kind,
                                              grid_pad_handler, reinterpret_cast<std::uintptr_t>(g));
  const float cells[4] = {x, y, kCellPitch[0], kCellPitch[1]};
  // cells carries the pitch in its last two values. The size index gives 64-unit cells, and the
  // next call cuts them to 36.
  g->emblems = emblem_grid_create(2, cells, g->columns, g->rows);
  emblem_grid_set_cell_size(g->emblems, kCellSize, kCellSize);
  emblem_grid_set_visible(g->emblems, 0);
  for (WindowFrame*& f : g->cursor_frames) {
    f = frame_create(8);
    if (f) frame_set_visible(f, 0);
  }
  g->page_cursor = frame_create(8);
  if (g->page_cursor) frame_set_visible(g->page_cursor, 0);
  place_parts(g);
  return g;
}

void team_grid_release(TeamSelectGrid* g) {
  if (!g) return;
  // Handlers go first: they hold the grid's address and would still write to its buttons.
  for (std::int32_t& id : g->handlers) {
    if (id) remove_widget_pad_handler(id);
    id = 0;
  }
  g->buttons = 0;
  emblem_grid_release(g->emblems);
  page_arrows_release(g->arrows);
  for (WindowFrame* f : g->cursor_frames)
    if (f) frame_release(f);
  if (g->page_cursor) frame_release(g->page_cursor);
  if (g->panel) frame_release(g->panel);
  for (TextLabel* t : {g->caption, g->team_label, g->tab_labels[0], g->tab_labels[1], g->tab_labels[2]})
    if (t) free_text_label(t);
  for (TextLabel* t : g->icon_labels)
    if (t) free_text_label(t);
  if (g->icons) free_sprite_group(g->icons);
  remove_update_entry(g->redraw);
  delete g;
}

namespace {

struct BuiltInPage {
  int page, first, last;       // TeamIds first..last
  int hidden_first, hidden_last;  // hidden teams appended (0, -1 for none)
  int name_entry;              // table 102 entry, or -league for a league name
  int icon;
};
// Pages 0 to 5 lie in region 0. Page 1 shows the scheme: teams 20 to 31 fill 12 slots, and those
// of the hidden teams 59 to 63 that are unlocked follow. A range of 0 to -1 is empty.
constexpr BuiltInPage kNationalPages[5] = {
    {0, 0, 19, 0, -1, 125, 20087}, {1, 20, 31, 59, 63, 126, 20086}, {2, 32, 38, 0, -1, 127, 20083},
    {3, 39, 50, 57, 58, 128, 20084}, {5, 51, 56, 0, -1, 129, 20085},
};
constexpr BuiltInPage kClubPages[8] = {
    {10, 64, 83, 0, -1, -1, 20088},   {11, 84, 103, 0, -1, -2, 20089},  {12, 104, 121, 0, -1, -3, 20090},
    {13, 122, 141, 0, -1, -4, 20091}, {15, 142, 159, 0, -1, -5, 20092}, {16, 160, 179, 0, -1, -6, 20093},
    {17, 180, 198, 0, -1, 149, 20094}, {18, 199, 201, 0, -1, 150, 20095},
};

// Packs the teams from slot 0 without gaps, so with 60 and 62 unlocked on page 1 they take slots
// 12 and 13. Slots past the last team are not written; the page is expected to be empty, as
// team_grid_create leaves it.
void fill_page(TeamSelectGrid* g, const BuiltInPage& b, bool hidden) {
  TeamPage& p = g->pages[b.page];
  int n = 0;
  for (int t = b.first; t <= b.last && n < kPageSlots; ++t) p.teams[n++] = t;
  if (hidden && g_team_grid_services.hidden_team_unlocked)
    for (int t = b.hidden_first; t <= b.hidden_last && n < kPageSlots; ++t)
      if (g_team_grid_services.hidden_team_unlocked(t)) p.teams[n++] = t;
  const char* name = nullptr;
  // A negative entry is a league number, -3 for league 3; otherwise the text id has table 102 in
  // its upper 16 bits.
  if (b.name_entry < 0) name = g_team_grid_services.league_name ? g_team_grid_services.league_name(-b.name_entry) : "";
  else name = get_text((102u << 16) | static_cast<std::uint32_t>(b.name_entry));
  copy_name(p.name, name);
  p.icon = b.icon;
  g->dirty = 1;
}

}  // namespace

// With one group alone the cursor goes to that group's first team, 0 or 64, and the result says
// whether it was found. With both, the cursor stays and the result is 1.
int team_grid_fill_pages(TeamSelectGrid* g, int national, int hidden, int clubs) {
  if (!g) return 0;
  if (national) {
    for (const BuiltInPage& b : kNationalPages) fill_page(g, b, hidden != 0);
    copy_name(g->tab_texts[0], get_text((108u << 16) | 110u));
  }
  if (clubs) {
    for (const BuiltInPage& b : kClubPages) fill_page(g, b, false);
    copy_name(g->tab_texts[1], get_text((108u << 16) | 111u));
  }
  if (national && !clubs) return team_grid_move_cursor(g, 0, 0);
  if (clubs && !national) return team_grid_move_cursor(g, 0, 64);
  return 1;
}

// Marks are not copied: the page keeps those its slots had. A record with icon -1 makes the page
// count as unused.
void team_grid_set_page(TeamSelectGrid* g, int page, const TeamPage* record) {
  if (!g || !record || page < 0 || page >= kGridPages) return;
  TeamPage& p = g->pages[page];
  std::copy(std::begin(record->teams), std::end(record->teams), p.teams);
  copy_name(p.name, record->name);
  p.icon = record->icon;
  g->dirty = 1;
}

// Consumes the collected buttons and passes them to the view that is up, returning its result (2
// marked, 1 unmarked, 3 leave, 0 otherwise). Buttons pressed while the cursor's input is locked or
// its page does not exist are dropped, not saved up.
int team_grid_update(TeamSelectGrid* g) {
  if (!g) return 0;
  GridCursor& c = active_cursor(g);
  if (c.input_locked) g->buttons = 0;
  const std::uint32_t b = g->buttons;
  g->buttons = 0;
  if (!page_exists(g, c.page)) return 0;
  return g->slot_view ? slot_view_update(g, b) : page_view_update(g, b);
}

// Takes the first page, in page order, that holds the team; without one nothing changes and the
// result is 0.
int team_grid_move_cursor(TeamSelectGrid* g, int player, int team) {
  if (!g || player < 0 || player > 1) return 0;
  for (int p = 0; p < kGridPages; ++p) {
    if (!page_exists(g, p)) continue;
    for (int s = 0; s < kPageSlots; ++s) {
      if (g->pages[p].teams[s] != team) continue;
      GridCursor& c = g->players[player];
      c.slot = s;
      c.page = p;
      c.page_column = p % 5;
      c.page_row = p / 5;
      // player may be the inactive one, so the region is read from the active cursor and not from
      // p.
      g->region = region_of(active_cursor(g).page);
      const TeamPage& page = g->pages[p];
      const bool no_team = page.teams[1] == kGridEmptySlot && !g->single_team_pages;
      // The slot view opens for a page with several teams, or with one if single_team_pages is
      // set, but not for the random place. An open slot view is not closed here.
      if (!no_team && page.teams[0] != kGridRandomTeam) g->slot_view = 1;
      g->dirty = 1;
      return 1;
    }
  }
  return 0;
}

// Only the lowest bit counts, giving player 0 or 1. The region is taken over from that player's
// page, as it follows the active cursor.
void team_grid_set_player(TeamSelectGrid* g, int player) {
  if (!g) return;
  g->active = player & 1;
  g->region = region_of(active_cursor(g).page);
  g->dirty = 1;
}

void team_grid_set_active_cursor(TeamSelectGrid* g, int slot) {
  if (!g) return;
  active_cursor(g).slot = std::clamp(slot, 0, kPageSlots - 1);
  g->dirty = 1;
}

void team_grid_set_active_page(TeamSelectGrid* g, int page) {
  if (!g) return;
  set_cursor_page(g, active_cursor(g), std::clamp(page, 0, kGridPages - 1));
  g->dirty = 1;
}

void team_grid_set_all(TeamSelectGrid* g, int mark) {
  if (!g) return;
  for (TeamPage& p : g->pages)
    for (int s = 0; s < kPageSlots; ++s)
      if (p.teams[s] != kGridEmptySlot) p.marks[s] = mark;
  g->dirty = 1;
}

// A team may stand on several pages; all its places get the mark.
void team_grid_set_team(TeamSelectGrid* g, int team, int mark) {
  if (!g) return;
  for (TeamPage& p : g->pages)
    for (int s = 0; s < kPageSlots; ++s)
      if (p.teams[s] == team) p.marks[s] = mark;
  g->dirty = 1;
}

void team_grid_set_cursor_shown(TeamSelectGrid* g, int player, int flag) {
  if (!g || player < 0 || player > 1) return;
  g->players[player].shown = flag;
  g->dirty = 1;
}

void team_grid_show_page_cursor(TeamSelectGrid* g, int flag) {
  if (!g) return;
  g->page_cursor_shown = flag;
  g->dirty = 1;
}

void team_grid_set_visible(TeamSelectGrid* g, int flag) {
  if (!g) return;
  // The panel changes at once, the other parts at the next redraw.
  g->visible = flag ? 1 : 0;
  if (g->panel) frame_set_visible(g->panel, g->visible);
  g->dirty = 1;
}

void team_grid_set_layer(TeamSelectGrid* g, int layer) {
  if (!g) return;
  g->layer = layer;
  for (TextLabel* t : {g->caption, g->team_label, g->tab_labels[0], g->tab_labels[1], g->tab_labels[2]})
    if (t) set_text_layer(t, layer);
  for (TextLabel* t : g->icon_labels)
    if (t) set_text_layer(t, layer);
  for (WindowFrame* f : {g->cursor_frames[0], g->cursor_frames[1], g->page_cursor, g->panel})
    if (f) frame_set_layer(f, layer);
  if (g->icons) set_group_layer(g->icons, layer);
  page_arrows_set_layer(g->arrows, layer);
  emblem_grid_set_layer(g->emblems, layer);
  g->dirty = 1;
}

void team_grid_set_position(TeamSelectGrid* g, float x, float y) {
  if (!g) return;
  g->position[0] = x;
  g->position[1] = y;
  place_parts(g);
}

// An inactive grid keeps its cursors in frame style 1 and its arrows at rest. Input is not
// affected; that is the part of input_locked.
void team_grid_set_active(TeamSelectGrid* g, int flag) {
  if (!g) return;
  for (WindowFrame* f : g->cursor_frames)
    if (f) frame_set_style(f, flag ? 0 : 1);
  page_arrows_play(g->arrows, flag ? 2 : 0);
  g->dirty = 1;
}

int team_grid_set_slot_view(TeamSelectGrid* g, int flag) {
  // A locked grid refuses to go back to the board.
  if (!g || (flag == 0 && g->locked)) return 0;
  g->slot_view = flag;
  g->dirty = 1;
  return 1;
}

// The flag is read by the page board's cancel; leaving a locked slot view sounds regardless.
void team_grid_set_exit_sound(TeamSelectGrid* g, int flag) {
  if (!g) return;
  g->cancel_sound = flag;
  g->dirty = 1;
}

// Sets the tints of emblems and cell names: first for marked teams, second for unmarked ones.
void team_grid_set_texts(TeamSelectGrid* g, const std::uint8_t first[4], const std::uint8_t second[4]) {
  if (!g || !first || !second) return;
  std::memcpy(g->colours[0], first, 4);
  std::memcpy(g->colours[1], second, 4);
  g->dirty = 1;
}

void team_grid_set_mode(TeamSelectGrid* g, int mode) {
  if (!g) return;
  g->mode = mode;
  g->dirty = 1;
}
int team_grid_mode(const TeamSelectGrid* g) { return g ? g->mode : 0; }

int team_grid_current_team(const TeamSelectGrid* g) {
  if (!g) return kGridEmptySlot;
  const GridCursor& c = g->players[g->active & 1];
  // The clamps keep a cursor outside the arrays from reading past them; the result keeps the low
  // 16 bits of the slot's value.
  return g->pages[std::clamp(c.page, 0, kGridPages - 1)].teams[std::clamp(c.slot, 0, kPageSlots - 1)] & 0xffff;
}
int team_grid_active_page(const TeamSelectGrid* g) { return g ? g->players[g->active & 1].page : 0; }
int team_grid_in_slot_view(const TeamSelectGrid* g) { return g ? g->slot_view : 0; }
int team_grid_region(const TeamSelectGrid* g) { return g ? g->region : -1; }
int team_grid_visible(const TeamSelectGrid* g) { return g ? g->visible : 0; }
int team_grid_has_team(const TeamSelectGrid* g, int team) {
  if (!g) return 0;
  for (const TeamPage& p : g->pages)
    for (std::int32_t t : p.teams)
      if (t == team) return 1;
  return 0;
}

void team_grid_redraw(TeamSelectGrid* g) {
  if (!g) return;
  // Outside the dirty test, because the arrows move from frame to frame even when nothing else
  // changes.
  page_arrows_sync(g->arrows);
  if (!g->first_frame_done) first_frame(g);
  if (g->dirty) {
    if (g->slot_view) draw_slot_view(g);
    else draw_page_view(g);
    g->dirty = 0;
  }
  g->buttons = 0;
}

void reset_team_grid_services() {
  // Emblem grids give their emblems and lists back through these hooks, so release them before a
  // reset.
  g_team_grid_services = TeamGridServices{};
}
