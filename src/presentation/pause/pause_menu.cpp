/*
 * Builds the pause menu for the current context, keeps its selection and runs the screens opened
 * from it. Opening fills one shared record and starts a menu task that fades the list; up and down
 * move the selection and put the chosen entry's handler on the confirm row. Resuming merely starts
 * the fade-out, and the task's exit function then closes the menu and lets the match go on. The
 * options, the replay and the team settings are menu tasks of their own: pad events are suspended
 * while one runs, and its exit function resumes them and clears the menu's sub_open.
 */
#include "presentation/pause/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "filesys/load_queue.h"
#include "core/fade.h"
#include "core/memory_area.h"
#include "frontend/option_hosts.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/unlocks.h"
#include "graphics/characters/model_instance.h"
#include "graphics/renderer/display_list.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "modes/match_modes.h"
#include "platform/input_script.h"
#include "platform/math_constants.h"
#include "presentation/hud_notices.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_clock.h"
#include "presentation/match_interface_setup.h"
#include "presentation/pause/camera_settings.h"
#include "presentation/pause/frame_rate_menu.h"
#include "presentation/pause/squad_menus.h"
#include "presentation/pause_control.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "presentation/stadium_effects.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/message_windows.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/window_frames.h"

PauseMenu* g_pause_menu = nullptr;

namespace {

constexpr SoundId kSoundsResume = 0x82000001;
constexpr SoundId kSoundsEnd = 0x82000002;

// The frame-rate entry is on the list once this shop feature is bought
// (bit 12 of the feature word).
constexpr int kFrameRateFeature = 14;

// Items are filled in the order of the text rows in kPauseRows: 18 entry lines, then the title as
// item 18 and the controller label as item 19. Moving a text row there shifts these indices.
constexpr int kLines = 18;
constexpr int kTitleItem = 18;
constexpr int kControllerItem = 19;
constexpr int kFewestEntries = 5;
constexpr int kLastTextAnimation = 10;
constexpr float kDimDepthOffset = 50.0f;
constexpr int kDimAlphaCap = 76;
constexpr std::uint8_t kColourGreyed = 22, kColourSelected = 20, kColourNormal = 21;
constexpr int kBackgroundSlot = 0, kCursorSlot = 1, kWindowSlot = 4, kTextSlot = 5;
constexpr int kFrameStyleNormal = 0, kFrameStyleDimmed = 2;

// Nodes 0..3, the window (a copy of set 4, not moved), the twenty text
// lines of node 5 (parts 2..19, then the title 0 and the controller 1) and
// the frame marking the selected line.
constexpr MenuListEntry kPauseRows[] = {
    {0, kMenuRowNode, 0},  {1, kMenuRowNode, 0},  {2, kMenuRowNode, 0},  {3, kMenuRowNode, 0},
    {4, kMenuRowCopy, -2}, {5, kMenuRowText, 2},  {5, kMenuRowText, 3},  {5, kMenuRowText, 4},
    {5, kMenuRowText, 5},  {5, kMenuRowText, 6},  {5, kMenuRowText, 7},  {5, kMenuRowText, 8},
    {5, kMenuRowText, 9},  {5, kMenuRowText, 10}, {5, kMenuRowText, 11}, {5, kMenuRowText, 12},
    {5, kMenuRowText, 13}, {5, kMenuRowText, 14}, {5, kMenuRowText, 15}, {5, kMenuRowText, 16},
    {5, kMenuRowText, 17}, {5, kMenuRowText, 18}, {5, kMenuRowText, 19}, {5, kMenuRowText, 0},
    {5, kMenuRowText, 1},  {-1, kMenuRowFrame, -4},
};

// The dimming sprite's corner colours.
constexpr std::uint8_t kDimColours[16] = {0, 0, 0, 0, 255, 255, 255, 255, 132, 130, 132, 255, 255, 255, 89, 255};

struct EntryRow {
  MenuPadFn handler;
  std::uint32_t text_id;
};

int camera_entry(int, int, int, int);

// Indexed directly by the PauseEntry value, so the rows must stay in the order of that
// enumeration.
constexpr EntryRow kEntryRows[] = {
    {pause_resume, 0xC000D},       {open_team_settings_from_pause, 0xC0004},
    {open_taker_menu, 0xC001C},    {open_members_menu, 0xB002E},
    {pause_not_available, 0xC0019}, {camera_entry, 0xC0021},
    {pause_not_available, 0xF0000}, {open_pause_options, 0xC001B},
    {open_pause_options, 0xC001A}, {open_frame_rate_menu, 0xC0014},
    {open_controls_help, 0xC0053}, {open_pause_replay, 0xC001D},
    {open_quit_confirmation, 0xC000F},
};
constexpr std::uint32_t kQuitTextInCompetition = 0xC0018;
constexpr std::uint32_t kThrowInTakersText = 0xC0029;
constexpr std::uint32_t kQuitQuestion = 0xC0039;

constexpr PauseEntry kMatchEntries[] = {kEntryResume,   kEntryTeamSettings, kEntryTakers,   kEntryMembers,
                                        kEntryNotAvailable, kEntryCamera,   kEntryHudSettings, kEntryOptionsB,
                                        kEntryOptionsA, kEntryFrameRate,    kEntryControls, kEntryReplay,
                                        kEntryQuit};
constexpr PauseEntry kShootoutEntries[] = {kEntryResume,   kEntryNotAvailable, kEntryOptionsB,
                                           kEntryOptionsA, kEntryFrameRate,    kEntryQuit};

constexpr std::uint32_t kControllerLabels[8] = {0x640071, 0x640072, 0x640074, 0x640075,
                                                0x640076, 0x640078, 0x640079, 0x64007A};
constexpr std::uint32_t kMultitapLabels[2] = {0x640073, 0x640077};

WindowFrame* selection_frame(const PauseMenu& m) { return menu_list_frame(m.list); }

// An unattended run (the input script) prints the menu each time its
// selection is drawn, and its closing:
//   kickvale: pause menu: ENTRY | (GREYED ENTRY) | ... ; selected ENTRY
//   kickvale: pause menu closed
void report_pause_menu(const PauseMenu* m) {
  if (!plat::input_script_active()) return;
  if (!m) {
    std::printf("kickvale: pause menu closed\n");
    std::fflush(stdout);
    return;
  }
  const auto text = [](std::uint32_t id) -> std::string {
    const char* t = get_text(id);
    return t ? t : "?";
  };
  std::string line = "kickvale: pause menu:";
  for (int i = 0; i < m->count; ++i) {
    line += i ? " | " : " ";
    line += m->disabled[i] ? "(" + text(m->text_ids[i]) + ")" : text(m->text_ids[i]);
  }
  line += " ; selected " + text(m->text_ids[m->selection]);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

LayoutInstance* slot(const PauseMenu& m, int n) { return n < m.list.node_count ? m.list.slots[n].instance : nullptr; }

void menu_task_exit(void*) { close_pause_menu(-1); }
int menu_task_update(void* argument) { return pause_menu_update(argument); }

// The handlers of rows 1..3 (cancel, up, down); row 0 follows the
// selection.
void register_menu_handlers(PauseMenu& m) {
  const MenuPadFn handlers[4] = {nullptr, pause_resume, pause_previous, pause_next};
  register_pad_handlers(g_menu_pad_slot, m.handler_ids, handlers, 4);
  // The start key resumes as well. A pad slot above 7, such as the 255 left by closing, gets no
  // such handler, and the id stays -1.
  m.pause_key_id = g_menu_pad_slot <= 7 ? add_pad_event_handler(g_menu_pad_slot, kEventStart, kEventPressed, pause_resume)
                                        : -1;
}

void release_menu_handlers(PauseMenu& m, std::int32_t keep) {
  release_pad_handlers(m.handler_ids, 4, keep);
  if (m.pause_key_id >= 0 && m.pause_key_id != keep) remove_pad_event_handler(m.pause_key_id);
  m.pause_key_id = -1;
}

// Writes the disabled flag of the entries that depend on the match or the pads, or can't be used,
// and leaves the others alone, so open_pause_menu must clear the flags first. It can also change a
// text, so it has to run before the selection is drawn.
void apply_availability(PauseMenu& m) {
  const int pad = g_menu_pad_slot;
  const bool plays = pad_plays(pad);
  for (int i = 0; i < m.count; ++i) {
    switch (m.entries[i]) {
      case kEntryTakers:
        m.text_ids[i] = get_game_state(1) == kSituationThrowIn ? kThrowInTakersText : kEntryRows[kEntryTakers].text_id;
        set_item_text_id(&m.items[i], m.text_ids[i]);
        m.disabled[i] = !(plays && taker_menu_available(side_of_pad(pad)));
        break;
      // The referee's foul handling does not block line-up changes yet.
      case kEntryTeamSettings:
      case kEntryMembers: m.disabled[i] = playing_pad_count() == 0; break;
      case kEntryNotAvailable:
      case kEntryHudSettings:
      case kEntryOptionsB: m.disabled[i] = 1; break;
      case kEntryReplay: m.disabled[i] = !pause_replay_stored(); break;
      default: break;
    }
  }
}

// The options screens and the quit question run as menu tasks of their
// own; their records live here.
struct OptionsTask {
  std::uint8_t which = 0;  // 0 options A, 1 options B
  std::uint8_t loaded = 0;
};
OptionsTask g_options_task;
bool g_quit_chosen = false;

void show_pause_display(int show) {
  show_pause_menu(show);
  // Static because the state saved by the hiding call is needed again by the later showing call.
  static HiddenMatchState saved;
  hide_match_for_screen(show ? 0 : 1, &saved);
}

int options_update(void* argument) {
  auto* t = static_cast<OptionsTask*>(argument);
  // The wait for loading happens once; the loaded flag keeps later loads from holding up the
  // screen.
  if (!t->loaded) {
    if (!loads_idle()) return 0;
    t->loaded = 1;
  }
  return t->which == 0 ? pause_pc_options_host() : pause_sound_options_host();
}

void options_exit(void*) {
  resume_pad_events();
  if (g_pause_menu) g_pause_menu->sub_open = 0;
}

// Records the answer and closes the window; the match isn't ended here but in quit_exit, once the
// window is finished with. Pausing is disallowed from this moment.
int quit_yes(int, int, int, int id) {
  SD_call(kSoundMenuDecide);
  close_confirm_window(g_confirm_window, id);
  g_pause_control.pause_allowed = 0;
  g_quit_chosen = true;
  return 3;
}

int quit_no(int, int, int, int id) {
  SD_call(kSoundMenuBack);
  close_confirm_window(g_confirm_window, id);
  g_quit_chosen = false;
  return 3;
}

// Handles both answers. The window is freed first; after a no the menu simply stays, after a yes
// the match is finished, the flag is cleared and the pause menu is closed with -1, since no pad
// handler has to be kept.
void quit_exit(int) {
  free_confirm_window(g_confirm_window);
  if (!g_quit_chosen) return;
  g_quit_chosen = false;
  finish_match_from_pause(true);
  g_in_match.restart_byte = 0;
  SD_call(kSoundsEnd);
  close_pause_menu(-1);
}

// The replay watched from the pause: the match runs its replay situation
// (kind 7, which hands back the paused moment) while the menu is hidden,
// then stands still again. Steps of its task: 0 the HUD off; 1 the replay
// runs until the match is back in its own situation; 2..4 a frame each (the
// HUD back on at 3 and 4); then done.
struct PauseReplayTask {
  std::uint8_t step = 0;
  std::uint8_t saved_return = 0;
  std::uint8_t saved_added_time = 0;
};
PauseReplayTask g_pause_replay;
constexpr std::uint8_t kPausedReplayReturn = 7;

int pause_replay_update(void* argument) {
  auto* t = static_cast<PauseReplayTask*>(argument);
  switch (t->step) {
    case 0:
      hud_request_show(0);
      t->step = 1;
      return 0;
    case 1:
      // Waits while anything is loading or the match is still in the replay situation; then the
      // match is put back in pause phase 1.
      if (!loads_idle() || get_game_state(1) == kSituationReplay) return 0;
      set_pause_phase(1);
      t->step = 2;
      return 0;
    case 2: t->step = 3; return 0;
    case 3:
    case 4:
      hud_request_show(1);
      ++t->step;
      return 0;
    default: return 1;
  }
}

// Undoes what open_pause_replay set up: the saved added-time flag and return byte go back, pausing
// is allowed again and the menu reappears. Leaving one out would carry the replay's setting into
// the paused match.
void pause_replay_exit(void* argument) {
  auto* t = static_cast<PauseReplayTask*>(argument);
  set_model_pose_enabled(0);
  resume_pad_events();
  set_pause_phase(1);
  g_pause_control.pause_allowed = 1;
  g_match_clock.added_time_running = t->saved_added_time;
  g_match_frame.replay_running = 0;
  show_pause_menu(1);
  if (g_pause_menu) g_pause_menu->sub_open = 0;
  g_match_players.state.replay_bytes[0] = t->saved_return;
}

// The team settings screen over the paused match (or the result screens):
// the match fades out and hides, the screen's resources load, the screen
// runs until both sides are done, its changes go to the match, and the
// match comes back with a fade-in a few frames later. Steps of its task:
// 0 sound; 1 the fade-out (bounded) and the match hidden; 2 the resources;
// 3 the screen opened; 4 the screen run and its changes applied; 5 the
// match shown again.
struct TeamSettingsTask {
  std::uint8_t step = 0;
  std::uint16_t fade_frames = 0;
  HiddenMatchState hidden;
};
TeamSettingsTask* g_team_settings_task = nullptr;
constexpr int kTeamSettingsModule = 5;
constexpr int kTeamSettingsFadeSpeed = 64;
// A fade-out of speed 64 takes four frames; the wait ends after this many
// all the same.
constexpr int kTeamSettingsFadeLimit = 60;
constexpr std::uint8_t kTeamSettingsFadeInDelay = 5;

int team_settings_screen_mode() {
  if (g_pause_resources.context[0] == 5) return kScreenModeSplitPause;
  return g_pause_control.match_ending ? kScreenModeResult : kScreenModeMatch;
}

int team_settings_task_update(void* argument) {
  auto* t = static_cast<TeamSettingsTask*>(argument);
  const bool ending = g_pause_control.match_ending != 0;
  switch (t->step) {
    case 0:
    case 1:
      // The counter rises only while the fade reports that it isn't finished. The task stays here
      // for up to 59 such frames; on the 60th it goes on regardless, so a fade that never
      // completes can't hang the pause.
      if (!request_screen_fade(kFadeKindOut, kTeamSettingsFadeSpeed) && ++t->fade_frames < kTeamSettingsFadeLimit)
        return 0;
      if (!ending) show_pause_menu(0);
      hide_match_for_screen(1, &t->hidden);
      t->step = 2;
      return 0;
    case 2:
      if (!loads_idle()) return 0;
      set_module_resident(kTeamSettingsModule);
      team_settings_load_resources(nullptr, 0);
      t->step = 3;
      return 0;
    case 3:
      if (!loads_idle()) return 0;
      team_settings_open(static_cast<std::uint16_t>(team_settings_screen_mode()), -1);
      t->step = 4;
      return 0;
    case 4: {
      // A zero means that the screen is still running. Its changes are committed once, in the
      // frame it finishes, before the module's resident mark from step 2 is removed.
      if (!team_settings_step()) return 0;
      team_settings_commit();
      const int module_at = module_slot(kTeamSettingsModule);
      if (module_at >= 0) clear_slot_resident(module_at);
      t->step = 5;
      return 0;
    }
    default:
      hide_match_for_screen(0, &t->hidden);
      if (!ending) show_pause_menu(1);
      g_pause_control.pause_fade_countdown = kTeamSettingsFadeInDelay;
      return 1;
  }
}

void team_settings_task_exit(void*) {
  resume_pad_events();
  // Clearing the pointer is what makes team_settings_idle true and lets the screen be opened
  // again.
  delete g_team_settings_task;
  g_team_settings_task = nullptr;
  if (g_pause_menu) g_pause_menu->sub_open = 0;
}

int camera_entry(int, int, int, int) {
  camera_settings_open(g_menu_pad_slot);
  return 1;
}

}  // namespace

WindowFrame* menu_list_frame(const MenuList& list) {
  // Extras sit at the end of the slots. With node_count 7 and one extra, the frame is at 7 - 1 =
  // 6. Just the first extra is looked at, so a frame behind another extra would not be found.
  const int first_extra = list.node_count - list.extra_count;
  return list.extra_count && list.extra_kinds[0] == kMenuExtraFrame ? list.slots[first_extra].frame : nullptr;
}

bool frame_rate_entry_unlocked() { return feature_unlocked(kFrameRateFeature) != 0; }

// Writes the entries for the context to out and returns their number. Contexts 0 and 2 give 13
// entries, or 12 without the frame rate; 3 and 4 give 6 or 5; any other gives 0. The caller's
// array must have room for 13.
int pause_entries(int context, bool frame_rate, std::uint8_t* out) {
  const PauseEntry* list = nullptr;
  int n = 0;
  switch (context) {
    case 0:
    case 2:
      list = kMatchEntries;
      n = static_cast<int>(std::size(kMatchEntries));
      break;
    case 3:
    case 4:
      list = kShootoutEntries;
      n = static_cast<int>(std::size(kShootoutEntries));
      break;
    default: return 0;
  }
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (list[i] != kEntryFrameRate || frame_rate) out[count++] = list[i];
  return count;
}

std::uint32_t pause_entry_text(PauseEntry entry, int context) {
  if (entry == kEntryQuit && (context == 2 || context == 4)) return kQuitTextInCompetition;
  return kEntryRows[entry].text_id;
}

std::uint32_t pause_controller_label(int slot, std::uint32_t snapshot) {
  if (slot < 0 || slot > 7) return 0;
  if (slot >= 2) return kControllerLabels[slot];
  // Bits 1..3 of the snapshot belong to slot 0 and bits 5..7 to slot 1. A snapshot of 0x03 leaves
  // 0x02 for slot 0, so it gets the multitap label, and 0 for slot 1, which keeps the plain one.
  const std::uint32_t taps = slot == 0 ? snapshot & 0x0E : snapshot & 0xE0;
  return taps ? kMultitapLabels[slot] : kControllerLabels[slot];
}

void record_pause_context() {
  PauseControl& p = g_pause_control;
  // The context is read when the count is still 0; later openings keep that answer while the count
  // goes on rising.
  if (p.pause_open_count++ == 0) {
    const auto context = static_cast<std::uint8_t>(pause_context());
    g_pause_resources.context[0] = g_pause_resources.context[1] = context;
  }
}

int open_pause_menu() {
  LayoutFile* layout = find_layout_file(kPauseLayout);
  if (!layout) return 0;
  if (!g_pause_menu) {
    record_pause_context();
    g_pause_menu = new PauseMenu{};
  }
  PauseMenu& m = *g_pause_menu;
  const int context = g_pause_resources.context[0];
  m.count = static_cast<std::uint8_t>(pause_entries(context, frame_rate_entry_unlocked(), m.entries));
  if (m.count == 0) {
    // Play mode 5 has no list: the pause ends at once.
    delete g_pause_menu;
    g_pause_menu = nullptr;
    resume_pad_events();
    set_pause_phase(2);
    return 1;
  }
  build_menu_list(&m.list, m.items, kPauseMenuItems, nullptr, layout, kPauseRows, static_cast<int>(std::size(kPauseRows)));
  try_set_layout_animation(slot(m, kBackgroundSlot), 0);
  float rect[4] = {};
  layout_part_rect(slot(m, kBackgroundSlot), rect, 0);
  frame_set_rect(selection_frame(m), rect);
  // The dimming sprite's depth is 50 less than that of the background part, and it covers a 512 by
  // 448 screen whose origin is in the middle. It starts transparent and follows the fade.
  m.dim_group = create_menu_sprite_group(0, layout_part_depth(slot(m, kBackgroundSlot), 0) - kDimDepthOffset);
  const float screen[4] = {-256.0f, -224.0f, 512.0f, 448.0f};
  m.dim_sprite = add_menu_sprite(m.dim_group, screen, kDimColours);
  set_sprite_alpha(m.dim_sprite, 0);
  for (int i = 0; i < m.count; ++i) {
    m.text_ids[i] = pause_entry_text(static_cast<PauseEntry>(m.entries[i]), context);
    m.disabled[i] = 0;
    set_item_text_id(&m.items[i], m.text_ids[i]);
  }
  // The animation number is the entry count less 5, the length of the shortest list: 13 entries
  // pick animation 8 and 5 pick 0. The text node's number is also capped at 10.
  try_set_layout_animation(slot(m, kWindowSlot), m.count - kFewestEntries);
  try_set_layout_animation(slot(m, kTextSlot), std::min(m.count - kFewestEntries, kLastTextAnimation));
  for (int i = m.count; i < kLines; ++i) set_item_visible(&m.items[i], 0);
  m.task = start_menu_task(menu_task_update, menu_task_exit, &m);
  m.fade[0] = 0;
  m.fade[1] = 1;
  m.fade_result = menu_list_fade_step(&m.list, m.fade);
  // Must follow the loop that resets the texts and flags and come before refresh_pause_selection,
  // which draws from them.
  apply_availability(m);
  register_menu_handlers(m);
  set_item_text_id(&m.items[kControllerItem],
                   pause_controller_label(g_menu_pad_slot, g_pause_control.connected_pad_snapshot));
  m.selection = 0;
  refresh_pause_selection();
  frame_set_style(selection_frame(m), kFrameStyleNormal);
  m.fade_result = menu_list_fade_step(&m.list, m.fade);
  hud_request_team_plates(0);
  set_pause_host_ops(PauseHostOps{show_pause_display});
  return 1;
}

// Ends the pause: frees the menu's parts, gives the pads back to the match and sets pause phase 2.
// keep is a handler id to leave registered, or -1 for none. Without a menu it returns at once, so
// a second close has no effect.
void close_pause_menu(std::int32_t keep) {
  PauseMenu* m = g_pause_menu;
  if (!m) return;
  SD_call(kSoundsResume);
  PauseControl& p = g_pause_control;
  if (p.active_pad_mask == 0) {
    refresh_connected_pad_snapshot();
    update_active_pad_mask();
  }
  free_menu_list(&m->list);
  release_menu_handlers(*m, keep);
  end_menu_task(m->task);
  if (m->dim_group) free_sprite_group(m->dim_group);
  resume_pad_events();
  install_pause_keys();
  g_pause_menu = nullptr;
  delete m;
  score_clock_refresh_clock();
  g_menu_pad_slot = 255;
  set_pause_phase(2);
  p.hud_keep_hidden = 0;
  report_pause_menu(nullptr);
}

int pause_menu_update(void* argument) {
  auto* m = static_cast<PauseMenu*>(argument);
  m->fade_result = menu_list_fade_step(&m->list, m->fade);
  // The full fade of 255 gives 255 * 3 / 10 = 76, the cap; a fade of 100 gives 30.
  set_sprite_alpha(m->dim_sprite, static_cast<std::uint8_t>(std::min(kDimAlphaCap, m->fade[0] * 3 / 10)));
  return m->fade_result;
}

void move_pause_selection(int step) {
  PauseMenu* m = g_pause_menu;
  if (!m || m->count == 0) return;
  int s = m->selection;
  for (int tries = 0; tries < m->count; ++tries) {
    // Adding the count keeps the modulo from going negative: from 0 with step -1 and 13 entries it
    // gives 12. If every entry is disabled, the loop makes a full round and ends where it began.
    s = (s + step + m->count) % m->count;
    if (!m->disabled[s]) break;
  }
  m->selection = static_cast<std::int16_t>(s);
}

// Redraws the list for the current selection and exchanges the confirm handler. The old handler is
// removed before the new one is registered, or both would answer the same press.
void refresh_pause_selection() {
  PauseMenu* m = g_pause_menu;
  if (!m) return;
  if (m->handler_ids[0] >= 0) remove_pad_event_handler(m->handler_ids[0]);
  const MenuPadFn chosen = kEntryRows[m->entries[m->selection]].handler;
  register_pad_handlers(g_menu_pad_slot, m->handler_ids, &chosen, 1);
  for (int i = 0; i < m->count; ++i) {
    set_item_text_id(&m->items[i], m->text_ids[i]);
    set_item_colour(&m->items[i], m->disabled[i] ? kColourGreyed : i == m->selection ? kColourSelected : kColourNormal);
  }
  try_set_layout_animation(slot(*m, kCursorSlot), 0);
  float rect[4] = {};
  if (layout_part_rect(slot(*m, kCursorSlot), rect, 1)) {
    // rect starts as the cursor's place on the first line, and its height serves as the line
    // spacing: with a height of 20, selection 3 adds 60 to y.
    rect[1] += static_cast<float>(m->selection) * rect[3];
    frame_set_rect(selection_frame(*m), rect);
  }
  report_pause_menu(m);
}

void show_pause_menu(int on) {
  PauseMenu* m = g_pause_menu;
  if (!m) return;
  set_layout_visible(slot(*m, kBackgroundSlot), on);
  set_layout_visible(slot(*m, kWindowSlot), on);
  set_layout_visible(slot(*m, kTextSlot), on);
  for (int i = 0; i < kPauseMenuItems; ++i)
    set_item_visible(&m->items[i], on && (i < m->count || i == kTitleItem || i == kControllerItem));
  frame_set_visible(selection_frame(*m), on);
  set_group_visible(m->dim_group, static_cast<std::uint8_t>(on));
}

void set_pause_frame_style(int n) {
  if (g_pause_menu) frame_set_style(selection_frame(*g_pause_menu), n ? kFrameStyleDimmed : kFrameStyleNormal);
}

// Fade step for a sub-menu's own list. The pause menu's dimming sprite follows the sub-menu's fade
// byte, on the same scale as in pause_menu_update.
int pause_menu_fade(MenuList* list, std::uint8_t fade[2]) {
  const int r = menu_list_fade_step(list, fade);
  if (g_pause_menu)
    set_sprite_alpha(g_pause_menu->dim_sprite, static_cast<std::uint8_t>(std::min(kDimAlphaCap, fade[0] * 3 / 10)));
  return r;
}

// Mode 1 hides the match and any other mode brings it back. At the match's end the scoreboard and
// message windows are handled in place of the HUD, and saved isn't filled. Both calls of a pair
// need the same record, since the second restores the distance display and the stamina bars from
// it.
void hide_match_for_screen(int mode, HiddenMatchState* saved) {
  const bool ending = g_pause_control.match_ending != 0;
  if (mode == 1) {
    set_model_drawing_suppressed(1);
    fx_set_param0(0);
    if (ending) {
      show_scoreboard(0);
      close_message_windows();
      return;
    }
    if (saved) {
      saved->saved = 1;
      saved->distance_on = static_cast<std::uint8_t>(distance_is_on() ? 1 : 0);
      saved->distance = distance_value();
      saved->stamina = static_cast<std::uint8_t>(team_panel_stamina_enabled() ? 1 : 0);
    }
    hud_request_show(0);
    return;
  }
  if (ending) {
    show_scoreboard(1);
    put_message_text_id(kResultMenuMessageKey, kResultMenuMessage);
  } else if (!g_pause_control.hud_keep_hidden) {
    set_model_drawing_suppressed(0);
    set_model_pose_enabled(0);
    hud_request_show(1);
    // These two are put back after the HUD is shown, and just when a hiding call has filled the
    // record; clearing saved below keeps a second restore from using old values.
    if (saved && saved->saved) {
      if (saved->distance_on && saved->distance > 0) distance_set_value(saved->distance);
      hud_set_stamina_bars(saved->stamina);
    }
  }
  if (saved) saved->saved = 0;
  fx_set_param0(1);
}

void create_dial_sprites(SpriteGroup* group, Sprite** out, int n, const float centre[2], const std::uint8_t colour[4],
                         const std::uint8_t centre_colour[4]) {
  for (int k = 0; k < n; ++k) {
    Sprite* s = add_sprite(group);
    out[k] = s;
    if (!s) continue;
    const float at[4] = {centre[0], centre[1], 0.0f, 0.0f};
    set_sprite_position(s, at);
    set_sprite_colour(s, colour);
    set_sprite_vertex_colour(s, 0, centre_colour);
    set_sprite_visible(s, 1);
  }
}

// Lays n pieces as a fan from start to end, in units of 65536 to the full turn. Each piece has
// vertex 0 at the centre, 1 and 2 at the ends of its arc and 3 halfway along it, so the rim is
// rounder than the number of pieces alone would give. Null pieces are skipped and leave a gap.
void layout_dial(Sprite* const* pieces, int n, int start, int end, float r) {
  if (n <= 0) return;
  constexpr float kRadiansPerUnit = kTwoPi / 65536.0f;
  // d is half the span of a piece. From 0 to 16384 with 4 pieces it is 16384 / 8 = 2048, so a
  // piece covers 4096 units, or 22.5 degrees.
  const float d = static_cast<float>(end - start) / static_cast<float>(2 * n);
  const auto at = [&](float a, float* v) {
    v[0] = r * std::cos(a * kRadiansPerUnit);
    v[1] = -r * std::sin(a * kRadiansPerUnit);
    v[2] = v[3] = 0.0f;
  };
  for (int k = 0; k < n; ++k) {
    if (!pieces[k]) continue;
    const float from = static_cast<float>(start) + 2.0f * static_cast<float>(k) * d;
    float c[4][4] = {};
    at(from, c[1]);
    at(from + 2.0f * d, c[2]);
    at(from + d, c[3]);
    set_sprite_vertices(pieces[k], c);
  }
}

// A call needs a matching leave_pause_sub_menu: this one suspends the pad events, dims the
// selection frame and sets sub_open, and that one reverses all three.
void enter_pause_sub_menu(const char* name) {
  if (plat::input_script_active()) {
    std::printf("kickvale: pause screen %s\n", name);
    std::fflush(stdout);
  }
  suspend_pad_events();
  set_pause_frame_style(1);
  if (g_pause_menu) g_pause_menu->sub_open = 1;
}

void leave_pause_sub_menu() {
  if (plat::input_script_active()) {
    std::printf("kickvale: pause screen closed\n");
    std::fflush(stdout);
  }
  resume_pad_events();
  set_pause_frame_style(0);
  if (g_pause_menu) g_pause_menu->sub_open = 0;
}

// Starts the closing. With 255 in the fade's second byte the list fades out, and the record lives
// on until the task's exit function closes the menu. Releasing the handlers now stops further
// presses from reaching the fading menu.
int pause_resume(int, int, int, int id) {
  PauseMenu* m = g_pause_menu;
  if (!m) return 2;
  SD_call(kSoundPauseToggle);
  m->fade[1] = 255;
  release_menu_handlers(*m, id);
  return 3;
}

int pause_previous(int, int, int, int) {
  move_pause_selection(-1);
  refresh_pause_selection();
  SD_call(kSoundMenuCursor);
  return 1;
}

int pause_next(int, int, int, int) {
  move_pause_selection(1);
  refresh_pause_selection();
  SD_call(kSoundMenuCursor);
  return 1;
}

int pause_not_available(int, int, int, int) {
  SD_call(kSoundMenuRefused);
  return 1;
}

int open_quit_confirmation(int, int, int, int) {
  // In context 3, unless the match is ending, the window gets text id 0 in place of the quit
  // question.
  const bool plain = g_pause_resources.context[0] == 3 && !g_pause_control.match_ending;
  g_quit_chosen = false;
  open_confirm_window(plain ? 0 : kQuitQuestion, quit_yes, quit_no, quit_exit);
  return 1;
}

int open_pause_options(int, int, int, int) {
  PauseMenu* m = g_pause_menu;
  if (!m) return 1;
  suspend_pad_events();
  SD_call(kSoundMenuDecide);
  m->sub_open = 1;
  g_options_task = OptionsTask{};
  g_options_task.which = m->entries[m->selection] == kEntryOptionsB ? 1 : 0;
  start_menu_task(options_update, options_exit, &g_options_task);
  return 1;
}

int open_team_settings_from_pause(int, int, int, int) {
  // The record doubles as the mark that the screen is running, so a second call while it exists
  // does nothing. The pause menu itself may be absent, as the null test below allows.
  if (g_team_settings_task) return 1;
  suspend_pad_events();
  g_team_settings_task = new TeamSettingsTask{};
  if (!g_pause_control.match_ending) SD_call(kSoundMenuDecide);
  if (g_pause_menu) g_pause_menu->sub_open = 1;
  start_menu_task(team_settings_task_update, team_settings_task_exit, g_team_settings_task);
  return 1;
}

bool team_settings_idle() { return g_team_settings_task == nullptr; }

bool pause_replay_stored() { return g_replay_recorder.header != 0; }

int open_pause_replay(int, int, int, int) {
  PauseMenu* m = g_pause_menu;
  if (!m || !pause_replay_stored()) {
    SD_call(kSoundMenuRefused);
    return 1;
  }
  SD_call(kSoundMenuDecide);
  suspend_pad_events();
  PauseReplayTask& t = g_pause_replay;
  t = PauseReplayTask{};
  show_pause_menu(0);
  m->sub_open = 1;
  start_menu_task(pause_replay_update, pause_replay_exit, &t);
  // The match runs again for the replay; it holds no pause and its added
  // time stands still until the replay hands the paused moment back.
  g_pause_control.pause_allowed = 0;
  set_pause_phase(0);
  // Each value is saved before it is overwritten, so that pause_replay_exit can put it back. The
  // return byte 7 makes the replay hand back the paused moment.
  t.saved_added_time = g_match_clock.added_time_running;
  g_match_clock.added_time_running = 0;
  std::uint8_t& back = g_match_players.state.replay_bytes[0];
  t.saved_return = back;
  back = kPausedReplayReturn;
  g_match_frame.replay_running = 1;
  request_instant_replay(kReplayPaused);
  return 1;
}

// Drops the records and the quit answer directly, without the sounds, pad changes and change of
// pause phase that a normal close brings.
void reset_pause_menu() {
  delete g_pause_menu;
  g_pause_menu = nullptr;
  g_options_task = OptionsTask{};
  g_pause_replay = PauseReplayTask{};
  reset_frame_rate_menu();
  delete g_team_settings_task;
  g_team_settings_task = nullptr;
  g_quit_chosen = false;
}
