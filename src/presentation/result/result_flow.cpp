#include "presentation/result/result_flow.h"

#include <cstdio>
#include <cstring>

#include "core/fade.h"
#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/motion_banks.h"
#include "frontend/unlocks.h"
#include "match/core/controller_rows.h"
#include "match/core/event_capture.h"
#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "modes/game_data.h"
#include "modes/match_emblems.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/match_camera.h"
#include "presentation/hud_core.h"
#include "presentation/hud_popups.h"
#include "presentation/hud_score_clock.h"
#include "presentation/hud_requests.h"
#include "presentation/match_interface_setup.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "presentation/presentation.h"
#include "presentation/stadium_effects.h"
#include "presentation/result/match_report.h"
#include "presentation/result/match_summary.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "presentation/menu_list.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/match_services.h"
#include "ui2d/message_windows.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

ResultControl g_result_control;
ResultWork g_result_work;
ResultMenu g_result_menu;

namespace {

constexpr int kResultFont = 24;
constexpr SoundId kResultMusicSlot = 0x96008D33;
constexpr SoundId kStadiumSlot = 0x96008531;
constexpr int kStreamFadeFrames = 10;
constexpr int kMusicFadeFrames = 60;
constexpr int kLeaveFadeSpeed = 32;
constexpr SoundId kCursorSound = 0x8400F802;
constexpr SoundId kConfirmSound = 0x84028400;
constexpr SoundId kRefusedSound = 0x8C008005;
constexpr std::uint32_t kLeaveText = 0xC000F;
constexpr std::uint32_t kStatisticsText = 0xA0045;
constexpr std::uint32_t kRatingsText = 0xA0040;
constexpr std::uint32_t kPlayAgainText = 0xC0040;
// Frames the flow waits for its layout before it goes on without it.
constexpr std::uint16_t kLayoutWaitFrames = 600;
constexpr std::uint16_t kEditedTeams[2] = {242, 243};
constexpr int kGreyedColour = 1, kSelectedColour = 0, kPlainColour = 3;
constexpr int kLeavingArea = 12, kPlayAgainArea = 1;
constexpr int kMenuButtonConfirm = kEventFaceBottom, kMenuButtonExtra = kEventFaceRight;
// The result screens' files go into memory area 11, where the scene
// motions of bank 5 lie during the match; the scene camera's path bank
// (resource slot 5) goes with the match.
constexpr int kResultArea = 11;
constexpr int kResultAreaPair[2] = {kResultArea, kResultArea};
constexpr int kResultAreaTriple[3] = {kResultArea, kResultArea, kResultArea};
constexpr int kSceneMotionBank = 5;
constexpr int kSceneCameraSlot = 5;
// The motion banks of the set pieces and the scenes, kept for the next
// match in play modes 0 and 7 only, and all three match banks, which the
// restart brings back when they went.
constexpr int kFreedMatchBanks[] = {2, 3};
constexpr int kMatchBanks[] = {1, 2, 3};
// Leaving through the menu marks the view options' flag byte: bit 1 set,
// bits 0, 2 and 3 cleared.
constexpr std::uint8_t kLeaveViewFlagsCleared = 0x0D, kLeaveViewFlagSet = 0x02;

FileId result_text_bank() { return language_bank_file(kResultTextBank); }

// ---- the result menu ----

void redraw_menu() {
  ResultMenu& m = g_result_menu;
  for (int i = 0; i < kMenuEntries; ++i) {
    const int colour = i >= m.count ? kPlainColour : m.greyed[i] ? kGreyedColour : i == m.selection ? kSelectedColour : kPlainColour;
    result_display_colour(kResultMenuSet, kMenuEntryPart + i, colour);
  }
  // The cursor bar stands on the menu's first line, lowered by its line's
  // height for each entry above the selection.
  float line[4] = {};
  board_node_part_rect(line, 1, 0);
  result_display_move(kResultCursorSet, 0.0f, line[3] * static_cast<float>(m.selection));
  m.refresh = 0;
}

int on_menu_move(int step) {
  ResultMenu& m = g_result_menu;
  if (!m.count) return 1;
  SD_call(kCursorSound);
  m.selection = static_cast<std::int16_t>((m.selection + m.count + step) % m.count);
  m.refresh = 1;
  return 1;
}
int on_menu_up(int, int, int, int) { return on_menu_move(-1); }
int on_menu_down(int, int, int, int) { return on_menu_move(1); }
int on_menu_extra(int, int, int, int) { return 1; }

int on_menu_confirm(int controller, int, int, int) {
  ResultMenu& m = g_result_menu;
  ResultWork& w = g_result_work;
  if (w.sub_step != 1 || m.selection >= m.count) return 1;
  const int code = m.codes[m.selection];
  const bool short_of_players = side_player_shortage() == 1 && (code == kChainStatistics || code == kChainRatings);
  if (m.greyed[m.selection] || short_of_players) {
    SD_call(kRefusedSound);
    return 1;
  }
  SD_call(kConfirmSound);
  suspend_pad_events();
  w.menu_pad_slot = static_cast<std::int8_t>(controller);
  if (code == kChainLeave) {
    m.leave_mark = 2;
    if (std::uint8_t* view = view_options()) {
      std::uint8_t& flags = view[viewopt::kFlagWord];
      flags = static_cast<std::uint8_t>((flags & ~kLeaveViewFlagsCleared) | kLeaveViewFlagSet);
    }
    w.sub_step = 5;
  } else {
    w.sub_step = 7;
  }
  return 1;
}

void build_result_menu() {
  ResultMenu& m = g_result_menu;
  ResultWork& w = g_result_work;
  m = ResultMenu{};
  for (auto& row : m.handler_ids)
    for (std::int32_t& id : row) id = -1;
  set_page_form(0);
  show_score_box(1);
  set_result_header(-1, 0);
  const bool shortage = side_player_shortage() == 1;
  const auto add = [&](int code, std::uint32_t text, bool greyed) {
    m.codes[m.count] = static_cast<std::uint8_t>(code);
    m.text_ids[m.count] = text;
    m.greyed[m.count] = greyed ? 1 : 0;
    ++m.count;
  };
  add(kChainLeave, kLeaveText, false);
  add(kChainStatistics, kStatisticsText, shortage);
  add(kChainRatings, kRatingsText, shortage);
  // Where the rematch is offered the menu leads to the team reselection
  // too (the chain's code 5), after the other entries.
  if (w.reselection_variant) add(kChainReselection, kPlayAgainText, false);
  for (int i = 0; i < kMenuEntries; ++i)
    result_display_text(kResultMenuSet, kMenuEntryPart + i, i < m.count ? result_text(m.text_ids[i]) : "");
  m.selection = w.menu_selection < m.count ? w.menu_selection : 0;
  result_display_show(kResultMenuSet, 1);
  result_display_show(kResultCursorSet, 1);
  redraw_menu();
  // The menu's hint alone: a screen it led to leaves its own behind.
  static constexpr MessageTextPair kHint[1] = {{kResultMenuMessageKey, kResultMenuMessage}};
  show_result_message(kHint, 1);
  report_result_display("menu");
  const unsigned pads = result_pad_mask();
  static constexpr PadEventFn kHandlers[4] = {on_menu_confirm, on_menu_up, on_menu_down, on_menu_extra};
  static constexpr int kButtons[4][2] = {
      {kMenuButtonConfirm, kEventPressed}, {kEventUp, kEventRepeat}, {kEventDown, kEventRepeat}, {kMenuButtonExtra, kEventPressed}};
  for (int pad = 0; pad < 8; ++pad) {
    if (!(pads & (1u << pad))) continue;
    for (int h = 0; h < 4; ++h) m.handler_ids[pad][h] = add_pad_event_handler(pad, kButtons[h][0], kButtons[h][1], kHandlers[h]);
  }
}

int finish_result_menu() {
  ResultMenu& m = g_result_menu;
  ResultWork& w = g_result_work;
  const int code = m.selection < m.count ? m.codes[m.selection] : kChainLeave;
  for (auto& row : m.handler_ids)
    for (std::int32_t& id : row) {
      if (id >= 0) remove_pad_event_handler(id);
      id = -1;
    }
  w.menu_selection = m.selection;
  // A points window still open goes; its points were added when it opened,
  // so it does not open again.
  if (g_award_window.stage != 0) {
    close_award_window();
    g_scoreboard.points_done = 1;
  }
  result_display_show(kResultMenuSet, 0);
  result_display_show(kResultCursorSet, 0);
  resume_pad_events();
  return code;
}

// ---- the chain ----


// One frame of the chain: the current screen, and what its code leads to.
// Returns the exit choice once the chain ends.
int run_chain() {
  ResultWork& w = g_result_work;
  result_scene_update();
  result_screen_frame();
  const int code = w.current_screen ? w.current_screen() : kChainResultMenu;
  if (code == 0) return 0;
  w.sub_step = 0;
  if (code == kChainLeave || code == kChainPlayAgain) {
    stop_sound_in_slot(kResultMusicSlot, kMusicFadeFrames);
    w.exit_choice = code == kChainLeave ? kExitLeave : kExitPlayAgain;
    if (code == kChainLeave) request_screen_fade(kFadeKindOut, kLeaveFadeSpeed);
    return w.exit_choice;
  }
  w.current_screen = result_chain_screen(code);
  if (code != kChainResultMenu && code != kChainTeamSettings && code != kChainStatistics && code != kChainRatings &&
      code != kChainReselection) {
    stop_sound_in_slot(kResultMusicSlot, kMusicFadeFrames);
    w.exit_choice = kExitLeave;
    return w.exit_choice;
  }
  return 0;
}

constexpr int kResultCatalogue = 1;

// Area 11 is made a heap for the result screens' files: the scene motions
// that lie there go first. An area that cannot open leaves the files in the
// current area.
void load_result_resources() {
  ResultWork& w = g_result_work;
  if (motion_bank_loaded(kSceneMotionBank)) free_motion_bank(kSceneMotionBank);
  w.own_area = area_is_open(kResultArea) ? 0 : 1;
  if (w.own_area) open_memory_area(kResultArea);
  const bool in_area = area_is_open(kResultArea);
  const int* pair = in_area ? kResultAreaPair : nullptr;
  load_font(kResultFont, pair);
  load_text_bank(result_text_bank(), pair);
  const FileId pack = language_key_file(kResultPackKey);
  w.own_pack = find_texture_pack(pack) ? 0 : 1;
  if (w.own_pack) load_texture_pack(pack, in_area ? kResultAreaTriple : nullptr);
  load_layout_file(kResultLayoutFile, pair);
  w.own_catalogue = image_catalog_loaded(kResultCatalogue) ? 0 : 1;
  if (w.own_catalogue) load_image_catalog(kResultCatalogue, pair);
  if (reselection_available()) load_reselection_resources();
}

// The set pieces' and scenes' motions are not needed behind the result
// screens; play modes 0 and 7 keep them for the next match.
void free_match_banks_for_result() {
  const std::uint32_t mode = g_match_settings.play_mode;
  if (mode == kPlayModeSingleMatch || mode == kPlayModeShootout) return;
  for (int bank : kFreedMatchBanks) free_motion_bank(bank);
}

// Where the reselection's catalogue goes after the result screens: in play
// modes 0 and 7 it stays, in area 12 when leaving or area 1 for the next
// match; elsewhere it is freed.
int reselection_catalogue_area(std::uint32_t play_mode, int exit_choice) {
  if (play_mode != kPlayModeSingleMatch && play_mode != kPlayModeShootout) return 0;
  return exit_choice == kExitLeave ? kLeavingArea : kPlayAgainArea;
}

void unload_result_resources() {
  free_match_summary();
  close_result_screen();
  // After the reselection's fade the stadium effects' sound comes back.
  if (g_result_work.reselection_variant == 1) fx_set_param2(1);
  free_layout_file(kResultLayoutFile);
  ResultWork& w = g_result_work;
  if (w.own_pack) free_texture_pack(language_key_file(kResultPackKey));
  unload_text_bank(result_text_bank());
  free_font(kResultFont);
  // Catalogue 1 stays in play modes 0 and 7, in the area the next screens
  // use; elsewhere, or when it cannot move, it goes.
  const int area = reselection_catalogue_area(g_match_settings.play_mode, w.exit_choice);
  if (w.own_catalogue && (!area || !move_image_catalog_to_area(kResultCatalogue, area)))
    free_image_catalog(kResultCatalogue);
  w.own_pack = w.own_catalogue = 0;
  free_reselection_resources(area);
  if (w.own_area) close_memory_area(kResultArea);
  w.own_area = 0;
}

int result_object_update(void*) { return result_update(nullptr); }

}  // namespace

void reset_result_control() { g_result_control = ResultControl{}; }

void reset_result_records() {
  reset_result_control();
  g_result_work = ResultWork{};
  g_result_menu = ResultMenu{};
  g_match_summary = MatchSummary{};
  g_match_report = MatchReportRecord{};
  g_player_blocks = PlayerReportBlocks{};
  reset_result_display_records();
  reset_stats_page_records();
  reset_player_screen_records();
}

unsigned result_pad_mask() {
  unsigned mask = 0;
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < 8) mask |= 1u << row.controller_index;
  return mask ? mask : 1u;
}

int result_screen_stage() {
  const ResultWork& w = g_result_work;
  if (g_result_control.result_step != 3) return 0;
  if (w.step == 5) return result_display_visible(kResultMessageSet) ? 5 : 0;
  if (w.step != 6) return 0;
  if (w.current_screen == result_menu_step) return w.sub_step == 1 ? 1 : 0;
  if (w.current_screen == run_statistics_pages) return 2;
  if (w.current_screen == run_player_ratings) return 3;
  if (w.current_screen == run_reselection) return 4;
  return 0;
}

const char* result_team_name(int side) { return g_result_work.team_names[side & 1]; }

void setup_result_object() {
  ResultControl& c = g_result_control;
  if (c.result_step != 0) return;
  c.object = create_object(nullptr, result_object_update, nullptr, 0, 0, "Resultsetup");
  if (!c.object) return;
  add_logic_object(c.object);
  c.result_step = 1;
  c.match_ending = 0;
  c.match_finished = 0;
  c.restart_done = 0;
  c.next_match_request = 0;
}

void remove_result_object() {
  ResultControl& c = g_result_control;
  if (c.object) {
    unlink_object(c.object);
    object_free(c.object);
    c.object = nullptr;
  }
  c.result_step = 0;
}

bool begin_match_ending() {
  ResultControl& c = g_result_control;
  if (c.result_step != 1) return false;
  c.match_ending = 1;
  return true;
}

int result_update(void*) {
  ResultControl& c = g_result_control;
  switch (c.result_step) {
    case 1:
      if (!c.match_ending || c.match_finished) return 0;
      c.result_step = 2;
      [[fallthrough]];
    case 2:
      if (!loads_idle()) return 0;
      set_camera_kind(0);
      prepare_result_screens();
      c.result_step = 3;
      [[fallthrough]];
    case 3: {
      const int exit = run_result_screens();
      if (exit == kExitLeave) {
        c.match_ending = 0;
        c.match_finished = 1;
        c.result_step = 1;
      } else if (exit == kExitPlayAgain) {
        reset_restart_steps();
        c.result_step = 4;
      }
      return 0;
    }
    case 4:
      if (!restart_match()) return 0;
      // The in-match loop starts the match again; this object ends.
      c.restart_done = 1;
      c.result_step = 0;
      c.match_ending = 0;
      c.object = nullptr;
      return 1;
    default:
      return 0;
  }
}

void prepare_result_screens() {
  ResultWork& w = g_result_work;
  w = ResultWork{};
  // The players are not drawn behind the result screens.
  set_model_rendering(0);
  reset_match_camera();
  resource_slot_release(kSceneCameraSlot);
  // The shoot-out board goes with the match.
  hud_request_49(0);
  // The statistics of the match end here; what they hold is condensed once.
  end_match_statistics();
  build_match_summary();
  build_match_report();
  build_player_blocks();
  for (int side = 0; side < 2; ++side) {
    w.saved_team_ids[side] = g_match_settings.team_ids[side];
    w.edited_team[side] = w.saved_team_ids[side] == kEditedTeams[0] || w.saved_team_ids[side] == kEditedTeams[1];
  }
}

int run_result_screens() {
  ResultWork& w = g_result_work;
  switch (w.step) {
    case 0:
      load_result_resources();
      if (!sound_slot_idle(kResultMusicSlot)) stop_sound_in_slot(kResultMusicSlot, kStreamFadeFrames);
      if (!sound_slot_idle(kStadiumSlot)) stop_sound_in_slot(kStadiumSlot, kStreamFadeFrames);
      w.step = 1;
      return 0;
    case 1:
      if (!sound_slot_idle(kResultMusicSlot) || !sound_slot_idle(kStadiumSlot)) return 0;
      hud_freeze_score(1);
      hud_set_shown(0);
      w.step = 2;
      return 0;
    case 2: {
      // The layout may not arrive (a damaged or missing file): after a
      // bounded wait the screens go on without it and show nothing.
      if (!find_layout_file(kResultLayoutFile) && ++w.load_wait < kLayoutWaitFrames) return 0;
      free_match_banks_for_result();
      for (int side = 0; side < 2; ++side) {
        const char* name = team_name(static_cast<TeamId>(g_match_settings.team_ids[side]), 0, 0);
        std::snprintf(w.team_names[side], kTeamNameBytes, "%s", name ? name : "");
      }
      w.reselection_variant = reselection_available() ? 2 : 0;
      setup_result_screen();
      w.current_screen = result_menu_step;
      w.sub_step = 0;
      show_scoreboard(0);
      // The chain starts from the result menu in every play mode, so the
      // screens start from a clear screen with the reselection offered too:
      // kept, the fade of the match's end held the menu black until the
      // reselection's own fade, which comes only once it is chosen.
      reset_fade();
      if (w.reselection_variant) {
        player_card_on(0);
        score_clock_set_score_enabled(0);
      }
      w.music_on = 1;
      w.step = 3;
      return 0;
    }
    case 3:
      w.step = 4;
      [[fallthrough]];
    case 4:
      result_scene_update();
      show_scoreboard(1);
      resume_reselection();
      w.step = 5;
      return 0;
    case 5:
      result_scene_update();
      if (!run_condition_messages()) return 0;
      w.sub_step = 0;
      w.step = 6;
      return 0;
    case 6:
      if (!run_chain()) return 0;
      w.sub_step = 0;
      w.step = 7;
      return 0;
    case 7:
      if (!loads_idle() || !screen_fade_idle()) return 0;
      w.music_on = 0;
      stop_result_music();
      unload_result_resources();
      w.step = 8;
      return 0;
    case 8:
      w.step = 9;
      [[fallthrough]];
    default:
      hud_freeze_score(0);
      w.step = 0;
      return w.exit_choice;
  }
}

void result_scene_update() {
  if (g_result_work.music_on) run_result_music();
  if (team_settings_idle()) update_scene_camera();
}

ResultScreenFn result_chain_screen(int code) {
  switch (code) {
    case kChainTeamSettings: return run_result_team_settings;
    case kChainStatistics: return run_statistics_pages;
    case kChainRatings: return run_player_ratings;
    case kChainReselection: return run_reselection;
    default: return result_menu_step;
  }
}

int run_result_team_settings() {
  ResultWork& w = g_result_work;
  if (w.sub_step == 0) {
    stop_result_music();
    w.music_on = 0;
    open_team_settings_from_pause(w.menu_pad_slot, 0, 0, -1);
    w.sub_step = 1;
    return 0;
  }
  if (!team_settings_idle()) return 0;
  w.music_on = 1;
  return kChainResultMenu;
}

int result_menu_step() {
  ResultWork& w = g_result_work;
  switch (w.sub_step) {
    case 0:
      build_result_menu();
      w.sub_step = 1;
      return 0;
    case 1:
      if (g_result_menu.refresh) redraw_menu();
      return 0;
    case 5:
      w.sub_step = 6;
      return 0;
    case 6:
      w.sub_step = 7;
      return 0;
    case 7:
      return finish_result_menu();
    default:
      return 0;
  }
}

void reset_restart_steps() {
  g_result_work.restart_step = 0;
  g_result_work.teardown_step = 0;
}

// The restart keeps what the match loaded (the motion banks, the figures'
// models and kits, the stadium): with unchanged settings and teams the match
// starts again through the quick load, which builds the interface afresh.
// What goes is what that load builds: the HUD, the pause objects and
// resources, the match emblems, the highlight clips and the ball trail; the
// rosters are built again, so the squads start the match afresh.
int restart_match() {
  ResultWork& w = g_result_work;
  switch (w.restart_step) {
    case 0:
      set_game_state(0, 1);
      // The quick load keeps the match's motion banks: those the result
      // screens freed come back first.
      for (int bank : kMatchBanks)
        if (!motion_bank_loaded(bank)) load_motion_bank(bank);
      w.restart_step = 1;
      return 0;
    case 1:
      if (!loads_idle()) return 0;
      w.teardown_step = 0;
      w.restart_step = 2;
      return 0;
    case 2:
      switch (w.teardown_step) {
        case 0:
          w.teardown_step = 1;
          return 0;
        case 1:
          free_highlight_pool();
          stop_ball_trail();
          stop_replay_overlay();
          w.teardown_step = 2;
          return 0;
        case 2:
          // The squads start afresh: no cards, injuries or substitutions
          // carried over from the match just played.
          stop_result_music();
          reset_substitution_state();
          if (!w.teams_reselected) reapply_match_rosters();
          w.teardown_step = 3;
          return 0;
        case 3:
          if (!hud_unload_step()) return 0;
          unload_pause_resources();
          release_match_emblems();
          reset_emblem_build();
          w.teardown_step = 5;
          return 0;
        default:
          if (!loads_idle()) return 0;
          break;
      }
      g_match_frame.period = 0;
      w.restart_step = 3;
      return 1;
    default:
      return 1;
  }
}
