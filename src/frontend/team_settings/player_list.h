// The player list panel of a side: one row per player in line-up order (the
// eleven starters, then the bench, then the reserves), a strip behind each
// row coloured by how well the player suits the marked position, the name,
// and one column page beside the names (positions and numbers, condition,
// cards, set-piece takers, markings or controllers). The panel scrolls one
// row at a time smoothly, keeps a cursor and a marked row (the first player
// picked for a swap), and reports what the user did; the side's handlers
// decide what a choice means.
//
// Geometry (grid units): rows 22 apart, 11 visible in a 243-high area (a
// 13th is drawn while a row scrolls in), names up to 95 wide, the column
// page 53 wide beside them (on the left for side 1), the scroll bar on the
// outer edge.
#pragma once

#include <cstdint>

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/option_popup.h"
#include "frontend/team_settings/widgets.h"

constexpr int kListVisibleRows = 11;
constexpr int kListDrawnRows = 13;
constexpr int kListPages = 10;
constexpr float kListRowPitch = 22.0f;
constexpr float kListHeight = 243.0f;
constexpr std::uint8_t kNoRow = 255;

enum ListPage : std::uint8_t { kPagePositions = 0, kPageCondition = 1, kPageCards = 2, kPageTakers = 3,
                               kPageMarking = 4, kPageControllers = 5, kPagePauseTakers = 6,
                               kPagePauseTaker1 = 7, kPagePauseTaker2 = 8, kPageBlank = 9 };

using ListRowCallback = void (*)(void* user, int row);
using ListEndCallback = void (*)(void* user);

// The parts of the edit work the list shows.
struct ListData {
  std::uint8_t display_side = 0;
  std::uint8_t row_count = 0;
  std::uint8_t squad_size = 0;
  std::uint8_t slots[kEditPlayers] = {};
  std::uint8_t role[kEditStarters] = {};
  std::uint8_t marking[kEditStarters] = {};
  std::uint8_t marked[kEditStarters] = {};
  std::uint8_t position_flag[kEditStarters] = {};
  std::uint8_t on_sheet[kEditPlayers] = {}, present[kEditPlayers] = {}, absent[kEditPlayers] = {};
  std::uint8_t shirt[kEditPlayers] = {}, stamina[kEditPlayers] = {}, status[kEditPlayers] = {};
  std::uint8_t cautions[kEditPlayers] = {}, sent_off[kEditPlayers] = {}, suspended[kEditPlayers] = {};
  std::uint8_t accumulated[kEditPlayers] = {}, card_limit[kEditPlayers] = {};
  std::uint16_t injury_days[kEditPlayers] = {};  // the status number of an injured player
  const char* names[kEditPlayers] = {};
  std::uint32_t abilities[kEditPlayers][10] = {};  // by squad slot
  std::uint8_t takers[kSetPieceTakers + 1] = {};  // five takers and the captain
  std::uint8_t pause_takers[2] = {kEditNone, kEditNone};
  std::uint8_t pending[kPendingPairs][2] = {};
  std::uint8_t pending_count = 0;
  std::uint8_t choices[kEditControllers] = {};
  std::uint8_t free_edit = 0;
  std::uint8_t mentality[kEditStarters] = {};
  std::uint8_t runs[kEditStarters][9] = {};
  std::uint8_t mirror = 0;  // the side's directions drawn mirrored
};

struct ListRowNodes {
  UiNode* holder = nullptr;  // strips, highlights, bar
  Sprite* name_strip = nullptr;
  Sprite* page_strip = nullptr;
  Sprite* pending_mark = nullptr;
  Sprite* bar_box = nullptr;
  Sprite* bar = nullptr;
  UiNode* name = nullptr;
  UiNode* page = nullptr;
  UiNode* side_text = nullptr;
};

struct PlayerListPanel {
  float x = 0, y = 0, home_x = 0, home_y = 0;
  float depth = kSettingsDepth;
  std::uint8_t mirrored = 0;
  std::uint8_t first_row = 0;
  std::uint8_t row_count = kListVisibleRows;
  std::uint8_t top_row = 0;
  std::uint8_t cursor_row = 0;
  std::uint8_t cursor_shown = 0;
  std::uint8_t marked_row = kNoRow;
  std::uint32_t shown_marks = 0;  // further rows drawn marked (bit per row): the help's, the kickers'
  std::uint8_t mark_kind = 0;
  std::uint8_t second_cursor = 0;
  std::int16_t scroll_step = 0;
  std::int16_t scroll_offset = 0;
  std::uint8_t drawn_top = 0;  // the top row the row nodes were drawn for
  std::int16_t header_slide = 0;
  float column_home = 0, column_target = 0, column_x = 0;
  std::uint8_t column_page = kPagePositions;
  std::uint8_t saved_page = kPagePositions;
  std::uint8_t side_page = kPagePositions;
  std::uint8_t page_switching = 1;
  std::uint8_t saved_switching = 1;
  std::uint8_t page_count = 0, page_index = 0;
  std::uint8_t pages[kListPages] = {};
  std::uint8_t last_update = 0xff;
  std::uint8_t options_built = 0;
  std::uint8_t side_view_open = 0;
  std::uint8_t confirm_mode = 1;
  std::uint8_t marked_controller = 0;
  std::uint8_t row_enabled[kEditPlayers] = {};
  std::uint8_t list_mode = 0, list_mode_value = 0;
  std::uint8_t option_check_off = 1;
  std::uint8_t scroll_bar_forced = 0;
  std::uint8_t header_popup_open = 0;  // the mark view's pop-up over the header
  std::uint8_t second_shown = 0;       // the second cursor's highlight and arrows are shown
  OptionPopupList options;
  ListRowCallback row_changed = nullptr;
  void* row_user = nullptr;
  ListEndCallback ended = nullptr;
  void* end_user = nullptr;
  std::uint8_t has_data = 0;
  ListData data;
  const TeamEditWork* opponent = nullptr;  // the marking page's other side
  // The detail pop-up beside the cursor row: its mode (0 none, 1 partner or
  // status, 2 instructions), the switch that shows the instructions in mode
  // 2, what the last refresh built, and its nodes.
  std::uint8_t popup_mode = 0;
  std::uint8_t instructions_switch = 0;
  std::uint8_t popup_kind = 0;
  UiNode* popup = nullptr;
  UiNode* popup_frame = nullptr;
  UiNode* root = nullptr;
  UiNode* covers = nullptr;
  UiNode* frame_holder = nullptr;
  Sprite* cursor_frame = nullptr;
  Sprite* second_frame = nullptr;
  Sprite* second_arrows[2] = {};  // beside the second cursor's highlight
  Sprite* scroll_track = nullptr;
  Sprite* scroll_thumb = nullptr;
  UiNode* mark_label = nullptr;
  ListRowNodes rows[kListDrawnRows];
};

void list_create(PlayerListPanel& list, float x, float y, int side, float depth);
void list_free(PlayerListPanel& list);
void list_set_position(PlayerListPanel& list, float x, float y);
void list_refresh(PlayerListPanel& list, const TeamEditWork* work);
void list_set_data_source(PlayerListPanel& list, const TeamEditWork* work);
void list_move_cursor(PlayerListPanel& list, int row, bool smooth, bool force);
void list_jump_cursor(PlayerListPanel& list, int row, bool force);
void list_mark(PlayerListPanel& list, int row);
void list_end_marking(PlayerListPanel& list);
void list_hide_cursor(PlayerListPanel& list);
void list_set_page(PlayerListPanel& list, int kind);
void list_set_page_index(PlayerListPanel& list, int index);
void list_set_pages(PlayerListPanel& list, const std::uint8_t* pages, int count);
int list_page_buttons(PlayerListPanel& list, std::uint8_t source);
void list_enable_pages(PlayerListPanel& list, int on);
void list_open_side_view(PlayerListPanel& list, int kind);
void list_close_side_view(PlayerListPanel& list);
// Input: 0 nothing, 1 back, 2 chosen, 3 moved, 4 refused (6 and 7 for a
// page move with the option list).
int list_input(PlayerListPanel& list, std::uint8_t source);
// Back (1) and confirm (2) of a picker's pressed buttons, with the menu
// sounds; 0 when neither or both are pressed.
int picker_back_or_confirm(std::uint32_t pressed);
int list_page_move(PlayerListPanel& list, std::uint8_t source);
int list_controller_input(PlayerListPanel& list, std::uint8_t source);
void list_update(PlayerListPanel& list);
// The set-piece pickers of the side view. The mark view (page 3) edits
// mark kind 0..5 and keeps the second cursor on the taker of that kind; the
// taker view puts it on the captain (which 0) or a pause taker (1, 2: the
// first; 3: the second); the pause-taker view (page 6) on pause taker 1
// (which 0) or 2 (which 1).
void list_open_mark_view(PlayerListPanel& list);
void list_open_taker_view(PlayerListPanel& list, int which);
void list_open_pause_taker_view(PlayerListPanel& list, int which);
int list_mark_kind_input(PlayerListPanel& list, std::uint8_t source);
// Up and down move the second cursor over the eleven starters, wrapping.
// The quiet form plays no sound, moves no sprite, calls no callback and
// waits for the side view only when asked.
int list_second_cursor_input(PlayerListPanel& list, std::uint8_t source);
int list_second_cursor_input_quiet(PlayerListPanel& list, std::uint8_t source, bool wait_for_view);
int list_taker_swap_input(PlayerListPanel& list, std::uint8_t source);
// Placement callbacks of the embedded option list (the user value is the
// list): beside the request's row, and beside the cursor row.
void list_place_option_list(void* list, int row, Rect& box);
void list_place_option_at_cursor(void* list, int request, Rect& box);
// The controller label on the second cursor's row (0 removes it).
void list_set_controller_label(PlayerListPanel& list, int controller);
// The scroll bar's thumb: its length and its place along the track (0..1).
float list_thumb_length(const PlayerListPanel& list);
float list_thumb_fraction(const PlayerListPanel& list);
// The suitability level 0..4 of a row's strip.
int list_row_level(const PlayerListPanel& list, int row);
