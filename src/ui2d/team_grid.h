// The team-select grid and its two small helpers, the page arrows and the
// emblem grid.
//
// A grid holds up to 25 pages of 20 teams, the pages grouped into three
// regions (pages 0..9, 10..19, 20..24). The player browses either the pages
// (page view: a 5 x 5 board of page icons) or the teams of one page (slot
// view: a grid of emblems). Two cursors let two players share one grid; the
// caller says which one is active. Pad-event handlers on the grid's pad slot
// raise button flags; the caller's per-frame `team_grid_update` turns them
// into moves and results, and the grid's redraw (an entry of the 2D layer's
// update list, run while drawing) redraws it when something changed and
// clears the flags.
//
// Team names, league names, the hidden-team bits and the team emblems belong
// to the team database above this layer: they arrive through the services
// table, which the front end fills before it creates a grid. Without
// services the grid still works and shows no names or emblems.
#pragma once

#include <cstdint>

struct UpdateEntry;
struct RegisteredTexture;
struct SpriteGroup;
struct Sprite;
struct TextLabel;
struct WindowFrame;

constexpr std::int32_t kGridEmptySlot = 0xffff;
constexpr std::int32_t kGridRandomTeam = 234;   // the random place: treated as a single team
constexpr std::int32_t kPlaceholderEmblemTeam = 107;
constexpr int kGridPages = 25;
constexpr int kPageSlots = 20;
constexpr int kGridNameSize = 1024;

// Lifetime: the whole process; the front end fills it at start-up.
struct TeamGridServices {
  const char* (*team_name)(int team) = nullptr;       // long form
  const char* (*league_name)(int league) = nullptr;   // leagues 1..6
  int (*hidden_team_unlocked)(int team) = nullptr;
  // An emblem list of n entries, its texture for a team (null when the team
  // has none), and its release.
  void* (*emblem_list_create)(int n) = nullptr;
  RegisteredTexture* (*emblem_texture)(void* list, int team) = nullptr;
  void (*emblem_release)(void* list, int team) = nullptr;
  void (*emblem_list_free)(void* list) = nullptr;
};
extern TeamGridServices g_team_grid_services;

// ---- page arrows ----

struct PageArrows {
  std::int32_t kind = 0;
  float rect[4] = {};
  float depth = 0.0f;
  std::int32_t play_state = 0;  // 0 stopped, 2 playing
  std::int32_t key = 0;         // animation key 0..45
  std::uint8_t shown[2] = {};
  SpriteGroup* group = nullptr;  // the two arrows
  Sprite* arrows[2] = {};
  TextLabel* glyphs[2] = {};
};
PageArrows* page_arrows_create(int kind, const float* rect);
void page_arrows_release(PageArrows* arrows);
void page_arrows_set_position(PageArrows* arrows, float x, float y, float depth);
void page_arrows_set_depth(PageArrows* arrows, float depth);
void page_arrows_set_layer(PageArrows* arrows, int layer);
void page_arrows_show(PageArrows* arrows, int flag);
void page_arrows_show_one(PageArrows* arrows, int side, int flag);
void page_arrows_set_alpha(PageArrows* arrows, std::uint8_t alpha);
void page_arrows_play(PageArrows* arrows, int play_state);
// Every playing bar takes key (frame counter mod 46), so bars move in step.
void page_arrows_sync(PageArrows* arrows);

// ---- emblem grid ----

struct EmblemGrid;
struct EmblemCell {
  EmblemGrid* grid = nullptr;
  Sprite* emblem = nullptr;
  Sprite* shadow = nullptr;
  TextLabel* name = nullptr;  // the team's name under a cell without emblem
  std::int32_t team = kGridEmptySlot;
  std::int32_t emblem_team = kGridEmptySlot;  // whose emblem is held (a placeholder stands in)
  std::uint8_t has_team = 0;
  std::uint8_t visible = 1;
  std::uint8_t shadow_shown = 0;
};

struct EmblemGrid {
  SpriteGroup* group = nullptr;
  void* emblems = nullptr;  // the services' emblem list
  std::int32_t size_index = 0;
  float pitch[2] = {};
  float cell[2] = {};
  float position[2] = {};
  std::int16_t columns = 0;
  std::int16_t rows = 0;
  std::int32_t count = 0;
  float depth = 0.0f;
  std::uint8_t visible = 1;
  EmblemCell* cells = nullptr;
};
EmblemGrid* emblem_grid_create(int size_index, const float* rect, int columns, int rows);
void emblem_grid_release(EmblemGrid* grid);
EmblemCell* emblem_grid_cell(EmblemGrid* grid, int i);
void emblem_grid_set_teams(EmblemGrid* grid, const std::int32_t* teams, int count);
void emblem_grid_set_cell_size(EmblemGrid* grid, float w, float h);
void emblem_grid_set_position(EmblemGrid* grid, float x, float y);
void emblem_grid_set_depth(EmblemGrid* grid, float depth);
void emblem_grid_set_layer(EmblemGrid* grid, int layer);
void emblem_grid_set_visible(EmblemGrid* grid, int flag);
void emblem_grid_cell_rect(const EmblemGrid* grid, float out[4], int i);
void emblem_cell_set_colour(EmblemCell* cell, const std::uint8_t rgba[4]);
void emblem_cell_set_visible(EmblemCell* cell, int flag);
void emblem_cell_set_shadow(EmblemCell* cell, int flag);

// ---- team-select grid ----

struct GridCursor {
  std::int32_t slot = 0;
  std::int32_t page = 0;
  std::int32_t shown = 1;
  std::int32_t input_locked = 0;
  std::int32_t page_column = 0;
  std::int32_t page_row = 0;
};

struct TeamPage {
  std::int32_t teams[kPageSlots];
  std::int32_t marks[kPageSlots];
  char name[kGridNameSize];
  std::int32_t icon = -1;  // -1: the page does not exist
};

// Button flags raised by the grid's pad handlers for the next update.
enum TeamGridButton : std::uint32_t {
  kGridUp = 1, kGridDown = 2, kGridRight = 4, kGridLeft = 8,
  kGridSelect = 16, kGridCancel = 32, kGridPreviousPage = 64, kGridNextPage = 128,
};

// Lifetime: from team_grid_create to team_grid_release (a host record: it
// holds pointers to its drawing parts).
struct TeamSelectGrid {
  std::int32_t pad_slot = 0;
  std::int32_t handlers[10] = {};
  std::uint32_t buttons = 0;
  float position[2] = {};
  float depth = 0.0f;
  std::int32_t layer = 0;
  std::int32_t visible = 1;
  std::int32_t dirty = 1;
  std::int32_t texts[2] = {};
  std::uint8_t colours[2][4] = {{255, 255, 255, 255}, {128, 128, 128, 255}};  // unmarked, marked
  std::int32_t mode = 0;  // the caller's display mode, read back
  EmblemGrid* emblems = nullptr;
  WindowFrame* cursor_frames[2] = {};
  WindowFrame* page_cursor = nullptr;
  WindowFrame* panel = nullptr;
  PageArrows* arrows = nullptr;
  TextLabel* caption = nullptr;
  TextLabel* team_label = nullptr;
  TextLabel* tab_labels[3] = {};
  SpriteGroup* icons = nullptr;
  Sprite* icon_sprites[kGridPages] = {};
  TextLabel* icon_labels[kGridPages] = {};
  std::int32_t cancel_sound = 1;
  std::int32_t kind = 0;
  std::int32_t columns = 5;
  std::int32_t rows = 4;
  std::int32_t region = 0;
  char tab_texts[3][kGridNameSize] = {};
  char tab_copies[2][kGridNameSize] = {};
  std::int32_t locked = 0;
  std::int32_t page_cursor_shown = 1;
  std::int32_t single_team_pages = 0;
  std::int32_t slot_view = 0;
  GridCursor players[2];
  std::int32_t active = 0;
  TeamPage pages[kGridPages];
  std::int32_t hide_arrows = 0;
  std::int32_t first_frame_done = 0;
  std::uint32_t last_sound = 0;  // the last sound the grid played
  UpdateEntry* redraw = nullptr;  // the redraw on the 2D layer's update list ("Mn_Ts_Init")
};

TeamSelectGrid* team_grid_create(int kind, int pad_slot, float x, float y, float depth);
void team_grid_release(TeamSelectGrid* grid);
int team_grid_fill_pages(TeamSelectGrid* grid, int national, int hidden, int clubs);
void team_grid_set_page(TeamSelectGrid* grid, int page, const TeamPage* record);
// 0 nothing, 1 a team deselected, 2 a team selected, 3 the player left.
int team_grid_update(TeamSelectGrid* grid);
int team_grid_move_cursor(TeamSelectGrid* grid, int player, int team);
void team_grid_set_player(TeamSelectGrid* grid, int player);
void team_grid_set_active_cursor(TeamSelectGrid* grid, int slot);
void team_grid_set_active_page(TeamSelectGrid* grid, int page);
void team_grid_set_all(TeamSelectGrid* grid, int mark);
void team_grid_set_team(TeamSelectGrid* grid, int team, int mark);
void team_grid_set_cursor_shown(TeamSelectGrid* grid, int player, int flag);
void team_grid_show_page_cursor(TeamSelectGrid* grid, int flag);
void team_grid_set_visible(TeamSelectGrid* grid, int flag);
void team_grid_set_layer(TeamSelectGrid* grid, int layer);
void team_grid_set_position(TeamSelectGrid* grid, float x, float y);
void team_grid_set_active(TeamSelectGrid* grid, int flag);
int team_grid_set_slot_view(TeamSelectGrid* grid, int flag);
void team_grid_set_exit_sound(TeamSelectGrid* grid, int flag);
void team_grid_set_texts(TeamSelectGrid* grid, const std::uint8_t first[4], const std::uint8_t second[4]);
void team_grid_set_mode(TeamSelectGrid* grid, int mode);
int team_grid_mode(const TeamSelectGrid* grid);
int team_grid_current_team(const TeamSelectGrid* grid);
int team_grid_active_page(const TeamSelectGrid* grid);
int team_grid_in_slot_view(const TeamSelectGrid* grid);
int team_grid_region(const TeamSelectGrid* grid);
int team_grid_visible(const TeamSelectGrid* grid);
int team_grid_has_team(const TeamSelectGrid* grid, int team);
// The display object's step (exposed for tests).
void team_grid_redraw(TeamSelectGrid* grid);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_team_grid_services();
