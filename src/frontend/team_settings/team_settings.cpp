/*
 * Runs the screen on which the two sides of a match edit their teams, from loading its resources
 * to writing the results back. settings_side_init copies the match's team data and controller rows
 * into a side's edit work and chooses its first sub-state; team_settings_step then waits for the
 * loads, builds the views and updates both sides once a frame until they finish.
 * settings_side_update also passes the turn between sides, which matters when one controller works
 * both. Everything is shared through g_team_settings. Closing frees the views but keeps the edit
 * work, because team_settings_commit reads it afterwards.
 */
#include "frontend/team_settings/team_settings.h"

#include <algorithm>
#include <cstring>

#include "core/system_values.h"
#include "filesys/load_queue.h"
#include "frontend/side_select.h"
#include "graphics/device/frame_layer.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/tutorial.h"
#include "match/ai/decisions/formation_slots.h"
#include "match/core/controller_rows.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/memory_slot_file.h"
#include "modes/team_records.h"
#include "presentation/menu_list.h"
#include "presentation/pause/lineup_rules.h"
#include "presentation/ui_toolkit.h"
#include "sound/sound.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/loading_screen.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_node.h"

// Starts in state 6, so a step before the first opening reports 1 at once.
TeamSettingsScreen g_team_settings;

namespace {

constexpr int kPackKey = 83;
constexpr int kTextBank = 10;
constexpr int kFonts[2] = {23, 25};
constexpr int kCatalogue = 1;
constexpr SoundId kMenuMusicNormal = 0x9a08840a, kMenuMusicHost = 0x9a088411, kMusicChannel = 0x9a08852c;
constexpr std::uint32_t kPlayModeHost = 14;
constexpr std::uint32_t kWaitingText = 0x3f0014;
constexpr float kBackgroundDepth = 7500.0f;
constexpr float kHeaderWidth = 158.0f;
constexpr float kDepthBandFar = 7600.0f, kDepthBandNear = 6900.0f;
constexpr int kFadeSpeed = 64;
constexpr int kButtonGlyphButton = 8;
constexpr int kSideZeroRowsAtLeast = 2;
// Every wait of the screen on a load, a sound slot or a fade gives up after
// this many frames and goes on (the screen never hangs on a missing file).
constexpr int kWaitBound = 600;

// Screen positions of a side's views.
struct SidePlaces {
  float menu[2], list[2], header[2];
};
constexpr SidePlaces kPlaces[2] = {{{-82, -206}, {-246, -40}, {-246, -208}}, {{-82, 2}, {93, -40}, {88, -208}}};

// One counter serves all the waits, which works because the screen states run one after another
// and each finished wait sets it back to 0.
int g_wait_frames = 0;

// Meant to be asked once a frame: true when the thing waited for is done or the bound is reached.
// The first 599 failed calls return false and the 600th returns true.
bool waited(bool done) {
  if (done) {
    g_wait_frames = 0;
    return true;
  }
  if (++g_wait_frames >= kWaitBound) {
    g_wait_frames = 0;
    return true;
  }
  return false;
}

bool controller_connected(std::uint8_t c) {
  // The range test comes first, so the value 255 for no controller does not reach the pad bit
  // lookup.
  return c < kEditControllers && (connected_pad_mask() & side_record_pad_bit(c)) != 0;
}

FileId pack_file() { return language_key_file(kPackKey); }
FileId bank_file() { return language_bank_file(kTextBank); }

bool any_controller() {
  const TeamSettingsScreen& t = g_team_settings;
  return t.sides[0].controller != kTsControllerNone || t.sides[1].controller != kTsControllerNone;
}

void start_menu_music() {
  SD_call(g_match_settings.play_mode == kPlayModeHost ? kMenuMusicHost : kMenuMusicNormal);
}

// Chooses the sound by the play mode again, so the mode must still be what it was at the start for
// the same music to stop.
void stop_menu_music() {
  SD_stop(g_match_settings.play_mode == kPlayModeHost ? kMenuMusicHost : kMenuMusicNormal);
}

bool music_modes(std::uint16_t flags) {
  const int m = screen_mode(flags);
  return m == kScreenModePreMatch || m == kScreenModeSplit;
}

void create_background() {
  TeamSettingsScreen& t = g_team_settings;
  free_state_pair(t.depth_pair);
  t.depth_pair = create_state_pair(kDepthBandFar, kDepthBandNear);
  set_state_pair_layer(t.depth_pair, kSettingsLayer);
  // The screen's origin is its centre: a width of 640 spans -320 to 320, and the height of 448
  // spans -224 to 224. Narrower screens still get 512.
  const float w = std::max(512.0f, static_cast<float>(console_screen_width())), h = 448.0f;
  t.background = create_screen_root({-w / 2, -h / 2, w, h}, kBackgroundDepth);
  UiNode* holder = create_sprite_holder(t.background, t.cover < 0 ? 3 : 2, nullptr);
  // Without a cover the screen draws its own opaque backdrop, a grey gradient that stays plain if
  // the texture is not found. With one, a translucent black sheet lets the picture behind show
  // through.
  if (t.cover < 0) {
    const Rgba top{91, 91, 91, 255}, bottom{153, 153, 153, 255};
    const Rgba corners[4] = {top, top, bottom, bottom};
    Sprite* s = add_gradient_sprite(holder, {0, 0, w, h}, corners);
    if (RegisteredTexture* tex = find_texture(kBackgroundTexture)) {
      set_sprite_texture(s, tex);
      set_sprite_uv_rect(s, 0, 0, 512, 256);
    }
  } else {
    add_colour_sprite(holder, {0, 0, w, h}, Rgba{0, 0, 0, 128});
  }
}

void show_waiting(TeamSettingsSide& s, bool on) {
  if (on) {
    // An inactive side asks for the notice every frame, so it is built once and afterwards merely
    // shown.
    if (!s.waiting.root) {
      side_menu_create(s.waiting, kPlaces[s.side].menu[0], kPlaces[s.side].menu[1], s.side, kSettingsDepth - 30);
      side_menu_notice(s.waiting, 0, kWaitingText, 1);
    }
    side_menu_show(s.waiting, 1);
  } else if (s.waiting.root) {
    side_menu_free(s.waiting);
  }
}

// The list's row change shows the player at the row.
void list_row_changed(void* user, int row) {
  // The user pointer is the side itself, set in side_build_views. It stays valid because the sides
  // live inside g_team_settings.
  show_position_player(*static_cast<TeamSettingsSide*>(user), row);
}

void list_ended(void* user) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  side_menu_show(s.menu, 1);
}

void build_header(TeamSettingsSide& s) {
  free_node(s.header);
  const SidePlaces& p = kPlaces[s.side];
  s.header = create_screen_root({p.header[0], p.header[1], kHeaderWidth, 22}, kSettingsDepth);
  UiNode* holder = create_sprite_holder(s.header, 2, nullptr);
  add_colour_sprite(holder, {0, 0, kHeaderWidth, 20}, side_colour(s.side));
  // The banner stands in front of the strip; side 1's is placed from the
  // right end of the screen.
  const float x = s.side == 1 ? p.header[0] + kBannerShift : p.header[0];
  build_team_banner(&s.banner, x, p.header[1], s.side, kSettingsDepth - 1, s.work.team != kNoTeam ? s.work.team : -1,
                    false);
}

}  // namespace

// The pages keep these widgets outside the side structures, so freeing a side's views does not
// cover them.
void free_page_widgets(bool drop) {
  free_tactics_page_widgets(drop);
  free_memory_page_widgets(drop);
  free_strategy_page_widgets(drop);
  free_instruction_page_widgets(drop);
  free_taker_page_widgets(drop);
  free_tutorial_widgets(drop);
}

// The frees come before the assignment, which overwrites the pointers to what is freed.
void reset_team_settings() {
  for (TeamSettingsSide& s : g_team_settings.sides) side_free_views(s);
  free_page_widgets(false);
  free_node(g_team_settings.background);
  free_state_pair(g_team_settings.depth_pair);
  g_team_settings = TeamSettingsScreen{};
  g_wait_frames = 0;
}

void reset_team_settings_face() {
  g_team_settings = TeamSettingsScreen{};
  free_page_widgets(true);
  g_wait_frames = 0;
  reset_team_settings_widgets();
  reset_side_input();
}

// A second call does nothing until the resources are unloaded. Fonts and the catalogue may already
// be in use elsewhere, so flags record which ones were loaded here and unload_resources frees just
// those.
void team_settings_load_resources(const int* heaps, int with_catalogue) {
  TeamSettingsScreen& t = g_team_settings;
  if (t.resources_loaded) return;
  static constexpr int kDefaultHeaps[2] = {1, 1};
  const int* pair = heaps ? heaps : kDefaultHeaps;
  load_texture_pack_in(pack_file(), pair);
  load_text_bank(bank_file(), pair);
  for (int i = 0; i < 2; ++i) {
    t.fonts_loaded_here[i] = 0;
    if (!font_loaded(kFonts[i])) {
      load_font(kFonts[i], pair);
      t.fonts_loaded_here[i] = 1;
    }
  }
  t.catalogue_loaded_here = 0;
  if (with_catalogue && !image_catalog_loaded(kCatalogue)) {
    load_image_catalog(kCatalogue, pair);
    t.catalogue_loaded_here = 1;
  }
  t.resources_loaded = 1;
}

static void unload_resources() {
  TeamSettingsScreen& t = g_team_settings;
  if (!t.resources_loaded) return;
  free_texture_pack(pack_file());
  unload_text_bank(bank_file());
  for (int i = 0; i < 2; ++i)
    if (t.fonts_loaded_here[i]) free_font(kFonts[i]), t.fonts_loaded_here[i] = 0;
  if (t.catalogue_loaded_here) free_image_catalog(kCatalogue), t.catalogue_loaded_here = 0;
  t.resources_loaded = 0;
}

void team_settings_open(std::uint16_t flags, std::int32_t cover) {
  TeamSettingsScreen& t = g_team_settings;
  for (TeamSettingsSide& s : t.sides) side_free_views(s);
  t.state = 0;
  t.cover = cover;
  t.last_switch = 0xffffffff;
  g_wait_frames = 0;
  init_team_settings_labels(static_cast<int>(get_system_value(kSystemTextLanguage)), (flags & 0xF) == 8);
  // Both sides draw on one squad here, held twice. Each side's starters pass their stamina to the
  // other copy so that the two agree; side 0 goes first, so its value wins for a slot in both
  // line-ups. Slots outside the squad are skipped.
  if (split_squad_mode(flags)) {
    for (int i = 0; i < kEditStarters; ++i) {
      const std::uint8_t a = g_team_data.sheets[0].line_up[static_cast<std::size_t>(i)];
      if (a < kEditPlayers) g_team_data.squads[1][a].stamina = g_team_data.squads[0][a].stamina;
    }
    for (int i = 0; i < kEditStarters; ++i) {
      const std::uint8_t b = g_team_data.sheets[1].line_up[static_cast<std::size_t>(i)];
      if (b < kEditPlayers) g_team_data.squads[0][b].stamina = g_team_data.squads[1][b].stamina;
    }
  }
  // The starters and the last taker byte as they stood at opening, for team_settings_commit to
  // compare with what it stored.
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kEditStarters; ++i)
      t.saved_starters[side][i] = g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)];
    t.saved_captain[side] = g_team_data.sheets[side].takers[kTakerCount - 1];
  }
  settings_side_init(0, flags);
  settings_side_init(1, flags);
  // A side whose controller is not plugged in cannot be worked with it: the
  // other side's controller works both sides, taking turns.
  for (int side = 0; side < 2; ++side) {
    // Needs both sides initialised, since each looks at the other's controller. If side 1 has
    // unplugged controller 3 and side 0 has connected controller 0, both end up with 0 and state 1
    // of the step lets side 0 begin.
    TeamSettingsSide& s = t.sides[side];
    const TeamSettingsSide& o = t.sides[side ^ 1];
    if (s.controller < kEditControllers && !controller_connected(s.controller) && controller_connected(o.controller))
      s.controller = o.controller;
  }
}

// Picks the controller that works a side. The side's own menu pad wins if it differs from the
// other side's; otherwise the controller rows decide, with 255 when the side has none.
std::uint8_t side_controller(int side, std::uint16_t flags) {
  if (screen_mode(flags) == kScreenModeSplitPause) return g_menu_pad_slot;
  const std::uint8_t own = g_side_menu_pad[side & 1], other = g_side_menu_pad[(side & 1) ^ 1];
  if (own < kEditControllers && own != other) return own;
  std::uint8_t first = kTsControllerNone;
  const ControllerSlot* rows = g_controller_slots.rows;
  for (int j = 0; j < kControllerRows; ++j)
    if (rows[j].controller_index < kEditControllers && rows[j].team_index == side) {
      first = rows[j].controller_index;
      break;
    }
  // The pad that opened the menu is preferred over the first row found. If side 0 has controllers
  // 2 and 5, menu pad 5 gives 5, while menu pad 1 gives 2.
  for (int j = 0; j < kControllerRows; ++j)
    if (rows[j].controller_index == g_menu_pad_slot && rows[j].team_index == side) return g_menu_pad_slot;
  return first;
}

// During a match the side of the pad that opened the menu starts in its main menu and the other
// counts as finished from the start. In the other modes both start in the menu.
bool side_starts_in_menu(int side, std::uint16_t flags) {
  if (screen_mode(flags) != kScreenModeMatch) return true;
  const ControllerSlot* rows = g_controller_slots.rows;
  for (int j = 0; j < kControllerRows; ++j)
    if (rows[j].controller_index == g_menu_pad_slot && rows[j].team_index == side) return true;
  return g_side_menu_pad[side & 1] == g_menu_pad_slot;
}

int side_read_controller_choices(int side, TeamEditWork& w) {
  std::uint8_t* choice = w.edit.controller_choices;
  for (int c = 0; c < kEditControllers; ++c) choice[c] = kEditNone;
  int any = 0;
  const ControllerSlot* rows = g_controller_slots.rows;
  for (int j = 0; j < kControllerRows; ++j) {
    const ControllerSlot& r = rows[j];
    if (r.controller_index < kEditControllers && r.team_index == side && r.disabled == 0) {
      choice[r.controller_index] = r.squad_slot;
      any = 1;
    }
  }
  // A choice of a player who is not on the list goes to the last listed
  // player no controller drives.
  for (int c = 0; c < kEditControllers; ++c) {
    const std::uint8_t pos = position_of_slot(w, choice[c]);
    // Controllers without a choice, and choices among the listed players, stay as they are.
    if (choice[c] == kEditNone || (pos != kEditNone && pos < w.present_count)) continue;
    for (int p = w.present_count - 1; p >= 0; --p) {
      const std::uint8_t s = slot_at(w, p);
      bool taken = false;
      // Looks at the choices of all controllers, including those already replaced in this loop, so
      // two controllers are not sent to the same player. If every listed player is taken, the old
      // choice stands.
      for (int k = 0; k < kEditControllers; ++k) taken = taken || choice[k] == s;
      if (!taken) {
        choice[c] = s;
        break;
      }
    }
  }
  return any;
}

void settings_side_init(int side, std::uint16_t flags) {
  TeamSettingsScreen& t = g_team_settings;
  TeamSettingsSide& s = t.sides[side & 1];
  // The views must go before the assignment below, which clears the pointers to them.
  side_free_views(s);
  s = TeamSettingsSide{};
  s.side = static_cast<std::uint8_t>(side & 1);
  s.flags = flags;
  s.selected = 255;
  s.controller = side_controller(s.side, flags);
  if (s.side == 0) {
    int count = 0;
    for (const ControllerSlot& r : g_controller_slots.rows) count += r.controller_index != 255 && r.team_index == 0;
    s.side0_controller_count = static_cast<std::uint8_t>(std::max(count, kSideZeroRowsAtLeast));
  }
  // The player data lives in the screen, not in the side, so the pointer has to be set again after
  // the reset and before load_edit_work fills the work.
  s.work.player_data = t.player_data[s.side];
  load_edit_work(s.side, s.work, s.controller == kTsControllerNone, flags);
  if (s.controller < kEditControllers) {
    const std::uint8_t* config = pad_config(s.controller);
    s.work.button_glyph = static_cast<std::uint8_t>(button_glyph_index(config, kButtonGlyphButton));
  }
  s.stored = memory_slot(s.side, 0);
  load_default_team_record(s.work, s.default_setup);
  // For the two edited team ids the default record is labelled 234 and carries three letters of
  // the team's name itself. A missing or empty name leaves the letters zero.
  if (s.work.team == kEditedTeamIdA || s.work.team == kEditedTeamIdB) {
    s.default_setup[0] = 234;
    s.default_setup[1] = 0;
    const char* name = team_name(s.work.team, 1, 0);
    for (int i = 0; i < 3; ++i) s.default_setup[teamrec::kShortName + static_cast<std::size_t>(i)] = name && name[0] ? static_cast<std::uint8_t>(name[i]) : 0;
    s.default_setup[teamrec::kShortName + 3] = 0;
  }
  if (screen_mode(flags) == kScreenModePreMatch && s.controller == kTsControllerNone && g_match_settings.play_mode != 0)
    cpu_adjust_formation(s.work, s.side);
  s.lineup_warning = lineup_is_valid(s.work, flags) ? 0 : 1;
  // Needs the loaded line-up, because choices of unlisted players are moved to listed ones.
  s.has_controller_rows = static_cast<std::uint8_t>(side_read_controller_choices(s.side, s.work));
  const bool front = (flags & kOpenFromFrontEnd) != 0, full = (flags & kOpenFullSettings) != 0;
  // Opened from the front end without the full settings, a side that no controller row belongs to
  // is left out, even if side_controller found a pad for it. This has to precede the choice of
  // sub-state.
  if (front && !full && !s.has_controller_rows) s.controller = kTsControllerNone;
  s.previous = s.sub_state;
  s.step = 0;
  // The order sets the priority: no controller finishes the side, a front-end opening goes to its
  // own sub-state, then a stored set-up, then a faulty line-up, and last the normal start.
  if (s.controller == kTsControllerNone) {
    s.sub_state = 0;
  } else if (s.has_controller_rows && front) {
    s.work.free_edit = 1;
    s.sub_state = full ? 36 : 35;
  } else if (side_apply_stored_setup(s)) {
    s.sub_state = 33;
  } else if (s.lineup_warning && !lineup_is_valid(s.work, flags)) {
    s.sub_state = 34;
  } else {
    s.sub_state = side_starts_in_menu(s.side, flags) ? 1 : 0;
  }
  s.active = s.controller != kTsControllerNone ? 1 : 0;
}

void side_build_views(TeamSettingsSide& s) {
  const SidePlaces& p = kPlaces[s.side];
  build_header(s);
  list_create(s.list, p.list[0], p.list[1], s.side, kSettingsDepth);
  s.list.row_changed = list_row_changed;
  s.list.row_user = &s;
  s.list.ended = list_ended;
  s.list.end_user = &s;
  side_menu_create(s.menu, p.menu[0], p.menu[1], s.side, kSettingsDepth);
  float board[2];
  side_board_place(s.side, board);
  build_board(s.board, board[0], board[1], s.side, kSettingsDepth);
  // A side without a team keeps an empty list and board.
  if (s.work.team != kNoTeam) {
    s.list.row_count = s.work.present_count;
    list_refresh(s.list, &s.work);
    board_load_team(s.board, &s.work);
    board_show(s.board, 1);
  }
  // At most five pages are entered. The cards page is left out for a split squad, and the
  // controllers page needs at least one controller row on the side.
  std::uint8_t pages[kListPages];
  int n = 0;
  pages[n++] = kPagePositions;
  pages[n++] = kPageCondition;
  if (!split_squad_mode(s.flags)) pages[n++] = kPageCards;
  pages[n++] = kPageTakers;
  if (s.has_controller_rows) pages[n++] = kPageControllers;
  list_set_pages(s.list, pages, n);
  list_set_page_index(s.list, 0);
  if (s.controller == kTsControllerNone) {
    list_enable_pages(s.list, 0);
    side_menu_show(s.menu, 0);
  } else {
    list_enable_pages(s.list, 1);
  }
}

// Also runs on sides whose views were not built yet, as at the first opening, so each of these
// calls has to accept an empty view.
void side_free_views(TeamSettingsSide& s) {
  free_player_card(s.card);
  free_formation_picker(s.picker);
  free_position_editor(s.editor);
  free_yes_no_box(&s.question);
  board_free(s.board);
  list_free(s.list);
  side_menu_free(s.menu);
  side_menu_free(s.waiting);
  free_text_box(&s.message);
  free_node(s.header);
  board_banner_free(&s.banner);
}

// A hand-over waits for this, so that it does not cut into a scrolling list or an open message.
bool side_views_idle(const TeamSettingsSide& s) {
  return s.list.scroll_step == 0 && s.message.root == nullptr;
}

int settings_side_update(TeamSettingsSide& s) {
  TeamSettingsScreen& t = g_team_settings;
  board_step_markers(s.board);
  if (!any_controller()) return 1;
  TeamSettingsSide* o = s.other;
  // An inactive side reports finished so that it does not hold the screen open. Its waiting notice
  // goes away while the other side is busy or reading the help.
  if (!s.active) {
    if (s.controller != kTsControllerNone) show_waiting(s, !(o && (o->busy || o->help_view)));
    return 1;
  }
  // Both sides update in the same step and may read the same pad. Without the last_switch test,
  // side 1 would see the press that has just activated it and hand the turn straight back.
  if (o && o->controller != kTsControllerNone && !o->active && t.step_counter != t.last_switch && !s.busy &&
      (side_buttons_pressed(s.controller) & kButtonSwitch))
    s.switch_request = 1;
  // The request stays set until the views are idle, so a press during a scroll is carried out
  // later. Returning 0 keeps the screen from finishing in the frame of the hand-over.
  if (s.switch_request && o && side_views_idle(s)) {
    s.active = 0;
    show_waiting(s, true);
    o->active = 1;
    show_waiting(*o, false);
    s.switch_request = 0;
    t.last_switch = t.step_counter;
    SD_call(kSoundMenuCursor);
    return 0;
  }
  if (tutorial_side_update(s)) return 0;
  list_page_buttons(s.list, side_source(s));
  const int finished = side_dispatch(s);
  return s.help_view ? 0 : finished;  // the help never finishes the side
}

int team_settings_step() {
  TeamSettingsScreen& t = g_team_settings;
  ++t.step_counter;
  ++g_screen_frame_counter;
  TeamSettingsSide& s0 = t.sides[0];
  TeamSettingsSide& s1 = t.sides[1];
  switch (t.state) {
    case 0:
      if (music_modes(s0.flags)) {
        if (!waited(sound_slot_idle(kMusicChannel) != 0)) return 0;
        start_menu_music();
      }
      // Linked at every opening, because settings_side_init clears the side along with its pointer
      // to the other.
      s0.other = &s1;
      s1.other = &s0;
      t.state = 1;
      return 0;
    case 1:
      if (!waited(loads_idle() != 0)) return 0;
      create_background();
      side_build_views(s0);
      side_build_views(s1);
      side_refresh_views(s0);
      side_refresh_views(s1);
      // With one controller for both, side 0 begins and side 1 waits for the switch button.
      if (s0.controller == s1.controller && s0.controller != kTsControllerNone) {
        s1.active = 0;
        show_waiting(s1, true);
      }
      // One update before the picture lifts brings the views up to date; its result is not used.
      settings_side_update(s0);
      settings_side_update(s1);
      t.state = 2;
      return 0;
    case 2:
      // With no controller on either side there is nobody to show the screen to, so it goes on
      // without fading in, and state 4 likewise skips the fade out.
      if (any_controller()) {
        const bool lifted = t.cover < 0 ? start_fade(0, kFadeSpeed) != 0 : update_screen_fade() != 0;
        if (!waited(lifted)) return 0;
      }
      t.state = 3;
      return 0;
    case 3: {
      const int a = settings_side_update(s0);
      const int b = settings_side_update(s1);
      // Both sides must report finished in the same frame, and a busy side holds the screen even
      // if it reported so.
      if (a && b && !s0.busy && !s1.busy) t.state = 4;
      return 0;
    }
    case 4:
      if (any_controller()) {
        const bool covered = (t.cover >= 0 && s0.flags != (kOpenFromFrontEnd | kOpenFullSettings))
                                 ? start_screen_fade(static_cast<std::uint32_t>(t.cover)) != 0
                                 : start_fade(1, kFadeSpeed) != 0;
        if (!waited(covered)) return 0;
      }
      t.state = 5;
      [[fallthrough]];
    case 5:
      if (music_modes(s0.flags)) stop_menu_music();
      team_settings_close();
      t.state = 6;
      [[fallthrough]];
    default: return 1;
  }
}

// The nodes are freed before the resources they draw with. The sides' flags and edit work stay,
// since team_settings_commit still needs them.
void team_settings_close() {
  TeamSettingsScreen& t = g_team_settings;
  for (TeamSettingsSide& s : t.sides) side_free_views(s);
  free_page_widgets(false);
  free_node(t.background);
  free_state_pair(t.depth_pair);
  t.depth_pair = nullptr;
  unload_resources();
  save_memory_slots();
}

void team_settings_commit() {
  TeamSettingsScreen& t = g_team_settings;
  for (TeamSettingsSide& s : t.sides) {
    const bool has = s.controller != kTsControllerNone;
    if (has && (s.flags & kOpenFromFrontEnd)) {
      for (ControllerSlot& r : g_controller_slots.rows)
        if (r.controller_index < kEditControllers && r.team_index == s.side && r.disabled == 0)
          r.squad_slot = s.work.edit.controller_choices[r.controller_index];
      // A front-end opening without the full settings stores just the controllers' player choices;
      // the team itself is left alone.
      if ((s.flags & (kOpenFromFrontEnd | kOpenFullSettings)) != (kOpenFromFrontEnd | kOpenFullSettings)) continue;
    }
    // Before a match a side without a controller is stored too, as cpu_adjust_formation may have
    // changed its work.
    if (has || screen_mode(s.flags) == kScreenModePreMatch) store_edit_work(s.side, s.work, s.flags);
  }
  // Compared after both sides are stored, so that the sheets hold the new values. The flag is
  // raised on a difference and is not cleared here when there is none.
  bool changed = false;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kEditStarters; ++i)
      changed = changed || t.saved_starters[side][i] != g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)];
    changed = changed || t.saved_captain[side] != g_team_data.sheets[side].takers[kTakerCount - 1];
  }
  if (changed) g_line_up_changes.line_up_changed = 1;
  // Side 0's flags speak for both, as the opening gives the two sides the same ones. Outside the
  // pre-match and split modes the new formation is applied at once.
  const int mode = screen_mode(t.sides[0].flags);
  if (mode != kScreenModePreMatch && mode != kScreenModeSplit) apply_formation_slots();
}
