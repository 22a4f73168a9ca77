// The team settings screen: where the users of the two sides of a match
// look at and change their teams (formation, line-up and substitutes, the
// player each controller drives, stored set-ups). One screen, two halves:
// each side runs its own menu machine on its own edit work. Every caller
// opens it the same way: load the resources, wait until the loads are
// idle, open, step once a frame until it reports 1, commit.
//
// Screen states (team_settings_step):
//   0  menu music (pre-match modes); link the sides; formation-view loads
//   1  loads idle: background, both sides' views, the waiting notice when
//      one controller drives both sides
//   2  the cover or loading screen lifts
//   3  both sides run until both are finished and neither is busy
//   4  the screen is covered
//   5  everything freed; 6 done (returns 1)
//
// A side's menu machine (side_dispatch) runs the handler of its sub-state
// 0..36 once a frame. Sub-states 0 (finished), 1 (main menu), 33, 34 and
// 36 (notices) and 35 (which player each controller drives) are here; 2 to
// 32 are the pages of the formation board, line-up pages, tactics, takers
// and memory slots, reached through side_page_handler (see below).
#pragma once

#include <cstdint>

struct StatePair;

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/formation_board.h"
#include "frontend/team_settings/formation_picker.h"
#include "frontend/team_settings/option_popup.h"
#include "frontend/team_settings/player_card.h"
#include "frontend/team_settings/player_list.h"
#include "frontend/team_settings/position_editor.h"
#include "frontend/team_settings/side_input.h"
#include "modes/team_database.h"

constexpr int kSideMenuItems = 10;
constexpr int kSubStates = 37;
constexpr int kCursorDepths = 5;
constexpr std::uint8_t kTsControllerNone = 255;
constexpr float kSideMenuWidth = 164.0f, kSideMenuHeight = 204.0f, kSideMenuPitch = 18.0f;

struct SideMenu {
  float x = 0, y = 0, home_x = 0, home_y = 0;
  std::uint8_t side_title = 0;
  std::uint8_t cursor = 255;
  std::uint8_t count = 0;
  std::uint8_t enabled[kSideMenuItems] = {};
  std::uint8_t highlight_style = 0;
  std::uint8_t highlight_alpha = 255;
  UiNode* root = nullptr;
  UiNode* group = nullptr;
  UiNode* strips = nullptr;
  UiNode* title = nullptr;
  UiNode* items[kSideMenuItems] = {};
  UiNode* body = nullptr;
  Sprite* highlight = nullptr;
  OptionPopupList options;
};

struct TeamSettingsSide {
  std::uint8_t side = 0;
  std::uint8_t sub_state = 0;
  std::uint8_t step = 0;
  std::uint8_t previous = 0;
  std::uint16_t flags = 0;
  std::uint8_t lineup_return = 0;
  std::uint8_t help_view = 0;
  std::uint8_t controller = kTsControllerNone;
  std::uint8_t cursor_memory[kCursorDepths] = {};
  std::uint8_t menu_depth = 0;
  std::uint8_t active = 0;
  std::uint8_t switch_request = 0;
  std::uint8_t refresh = 0;
  std::uint8_t selected = 255;
  std::uint8_t lineup_warning = 0;
  std::uint8_t side0_controller_count = 0;
  std::uint8_t has_controller_rows = 0;
  std::uint8_t busy = 0;
  std::uint8_t preset_request = 0;
  std::uint8_t preset_shown = 0;
  std::uint8_t preset_extra = 0;
  std::uint8_t list_shown = 0;  // sub-state 35 keeps its picked squad slot here
  std::uint8_t picked_controller = 0;
  std::uint8_t step_count = 0;  // the notices' frame count
  // The formation pages: the chosen stock formation waiting for an
  // alternative set (type 255 none), the list row last picked on the
  // formation menu's player pages, and the page the move page returns to.
  std::uint8_t pending_type = 255, pending_variant = 0, pending_kind = 0;
  std::uint8_t remembered_row = 0;
  // The fewest starter flags (of positions 1..10) the flags page leaves set.
  std::uint8_t starter_flag_minimum = 0;
  std::uint8_t editor_return = 0;
  // The takers page's kind cell (0..5), the kicker the two-kicker page
  // edits (0 or 1).
  std::uint8_t taker_cell = 0, kicker_edited = 0;
  // The memory page's flags between the sides: the other side asks for a
  // swap of the slots (0 none, 1 asked, 2 seen, 3 accepted, 4 refused), the
  // other side's slots are involved, this side's slots changed.
  std::uint8_t slot_request = 0, slot_involved = 0, slot_refresh = 0;
  std::uint8_t* stored = nullptr;  // the side's ten stored team records
  std::uint8_t default_setup[kTeamRecordSize] = {};
  TeamEditWork work;
  PlayerListPanel list;
  SideMenu menu;
  SideMenu waiting;
  TextBox message;
  YesNoBox question;
  FormationBoard board;
  FormationPicker picker;
  PositionEditor editor;
  PlayerCompareCard card;
  UiNode* header = nullptr;  // the team header panel: the side's colour strip
  TeamBanner banner;         // over it, the team's name and emblem
  TeamSettingsSide* other = nullptr;
};

// Screen-wide state. Lifetime: per opening (state 6 stays until the next
// open); the resource flags until the unload.
struct TeamSettingsScreen {
  std::uint8_t state = 6;
  std::uint32_t step_counter = 0;
  std::uint32_t last_switch = 0xffffffff;
  std::int32_t cover = -1;
  std::uint8_t saved_starters[2][kEditStarters] = {};
  std::uint8_t saved_captain[2] = {};
  std::uint8_t resources_loaded = 0;
  std::uint8_t fonts_loaded_here[2] = {};
  std::uint8_t catalogue_loaded_here = 0;
  std::uint8_t player_data[2][kEditPlayers * kPlayerDataBytes] = {};
  UiNode* background = nullptr;
  // Brackets the screen's depths so that a stadium drawn before it does
  // not hide it.
  StatePair* depth_pair = nullptr;
  TeamSettingsSide sides[2];
};
extern TeamSettingsScreen g_team_settings;
// Frees what the screen holds and starts over (tests).
void reset_team_settings();
// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_team_settings_face();

void team_settings_load_resources(const int* heaps, int with_catalogue);
void team_settings_open(std::uint16_t flags, std::int32_t cover);
int team_settings_step();
void team_settings_commit();
void team_settings_close();

// The side's set-up and per-frame update.
std::uint8_t side_controller(int side, std::uint16_t flags);
bool side_starts_in_menu(int side, std::uint16_t flags);
int side_read_controller_choices(int side, TeamEditWork& work);
void settings_side_init(int side, std::uint16_t flags);
int settings_side_update(TeamSettingsSide& s);
void side_build_views(TeamSettingsSide& s);
void side_free_views(TeamSettingsSide& s);
bool side_views_idle(const TeamSettingsSide& s);

// The side machine.
int side_dispatch(TeamSettingsSide& s);
void side_goto(TeamSettingsSide& s, int sub_state);
// The handler of a page of sub-states 2..32: the next sub-state, 37 or
// more to stay. The pages install themselves here; a sub-state without one
// goes back to the main menu.
using SidePageHandler = int (*)(TeamSettingsSide& s);
extern SidePageHandler g_side_page_handlers[kSubStates];
// Sub-state 2: the free line-up and substitutions (pick a player, then the
// one to exchange him with).
int page_swap_players(TeamSettingsSide& s);
// Sub-state 3: the split-squad line-up menu (the exchange page or the
// starter flags); sub-state 4: the starter flags of the eleven starters.
int page_lineup_menu(TeamSettingsSide& s);
int page_toggle_flags(TeamSettingsSide& s);
// The formation pages (sub-states 5..11, 21 and 31).
int page_formation_menu(TeamSettingsSide& s);
int page_formation_picker(TeamSettingsSide& s);
int page_pick_player_move(TeamSettingsSide& s);
int page_pick_player_role(TeamSettingsSide& s);
int page_auto_lineup(TeamSettingsSide& s);
int page_auto_lineup_mode(TeamSettingsSide& s);
int page_reset_other_side(TeamSettingsSide& s);
int page_move_player(TeamSettingsSide& s);
// The set-piece taker pages (sub-states 26..30).
int page_set_piece_menu(TeamSettingsSide& s);
int page_set_piece_takers(TeamSettingsSide& s);
int page_current_kicker(TeamSettingsSide& s);
int page_two_kickers(TeamSettingsSide& s);
int page_sixth_taker(TeamSettingsSide& s);
// The takers page's kind cells: three pairs; up and down toggle within the
// first two pairs, right and left step two pairs round.
int taker_kind_move(int cell, std::uint32_t direction);
// The two-kicker page: the edited kicker (0 or 1) becomes `slot`; choosing
// the other kicker swaps the two. The kind's taker follows kicker 1.
void choose_second_kicker(TeamEditWork& w, int edited, std::uint8_t slot);
// The team tactics pages (sub-states 12..16).
int page_team_tactics_menu(TeamSettingsSide& s);
int page_tactic_line(TeamSettingsSide& s);
int page_tactic_offside(TeamSettingsSide& s);
int page_tactic_panel_a(TeamSettingsSide& s);
int page_tactic_panel_b(TeamSettingsSide& s);
// Where the side's formation board stands.
void side_board_place(int side, float out[2]);
// The pad slot a side reads (its controller, or none while inactive).
std::uint8_t side_source(const TeamSettingsSide& s);
// The side's option box (the menu's pop-up list): opened on a fill, read
// with the side's input, closed.
void open_side_box(TeamSettingsSide& s, PopupFill fill);
void close_side_box(TeamSettingsSide& s);
int side_box_input(TeamSettingsSide& s);
// Leaving a menu level (its cursor forgotten) and going one level deeper.
void menu_depth_back(TeamSettingsSide& s);
void menu_depth_forward(TeamSettingsSide& s);
void side_refresh_views(TeamSettingsSide& s);
void show_cursor_player(TeamSettingsSide& s);
// The player at a line-up position on the board's highlight and the card.
void show_position_player(TeamSettingsSide& s, int position);
// The card of the line-up pages (flag bits beyond the ones the side
// decides), and the packed ability words of the player at a position.
void side_open_card(TeamSettingsSide& s, std::uint8_t flags);
const std::uint8_t* position_abilities(const TeamSettingsSide& s, int position);

// The side menu (doubles as the notice box).
void side_menu_create(SideMenu& m, float x, float y, int side, float depth);
void side_menu_build(SideMenu& m, const std::uint8_t* items, int max_items, std::uint16_t flags);
void side_menu_select(SideMenu& m, int item);
int side_menu_input(SideMenu& m, std::uint8_t source);
void side_menu_enable(SideMenu& m, int item, int enabled);
void side_menu_notice(SideMenu& m, std::uint32_t title, std::uint32_t body, int format);
void side_menu_clear(SideMenu& m);
void side_menu_free(SideMenu& m);
void side_menu_show(SideMenu& m, int visible);
void side_menu_show_body(SideMenu& m, int visible);

// The widgets the pages keep of their own (the tactics panels, the slot
// grid, the strategy wheel, the run grid and the opponent picker): freed,
// or dropped without freeing at a session's end.
void free_tactics_page_widgets(bool drop);
void free_memory_page_widgets(bool drop);
void free_strategy_page_widgets(bool drop);
void free_instruction_page_widgets(bool drop);
void free_taker_page_widgets(bool drop);
// The kind cells the takers page shows (none when it is closed).
const UiNode* taker_kind_panel(int side);
void free_taker_kind_panel(int side);
void free_page_widgets(bool drop);

// Stored set-ups and split-squad mirroring.
void work_to_team_record(const TeamEditWork& work, std::uint8_t* record);
void apply_team_record(TeamEditWork& work, const std::uint8_t* record, int kind, int take_markings);
void apply_stored_record(TeamEditWork& work, const std::uint8_t* record, std::uint16_t flags);
int copy_team_setup(TeamSettingsSide& s, int source, int target);
int side_apply_stored_setup(TeamSettingsSide& s);
void mirror_split_squad(const TeamEditWork& from, TeamEditWork& to);
void split_squad_autofill(TeamEditWork& w0, TeamEditWork& w1);
void split_squad_fix_second_keeper(TeamEditWork& w0, TeamEditWork& w1);
void mirror_to_other_side(TeamSettingsSide& s);
// The short name of a stored set-up (its own letters for team 234).
void stored_setup_short_name(const std::uint8_t* record, char* out, int size);
