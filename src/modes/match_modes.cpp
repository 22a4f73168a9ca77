// The match modes.
//
// Mode 8, mode_in_match, is one step machine over in_match_step:
//   0  clear the game-state stack                          -> 1 (falls through)
//   1  per-match set-up                                    -> 2 full load, 3 short load
//   2  the full match load sequence (level 1)              -> 4
//   3  the short load sequence (level 1)                   -> 4
//   4  play mode 10: black cover, loading screen, its sound; game initialisation -> 5
//   5  play mode 10: wait for the fade-out, drop the cover -> 6 (level 1 kept)
//   6  play: one match frame a call until the end request -> 7
//   7  the view flag bit back to its value at the start    -> 8
//   8  the tear-down sequence (level 1)                    -> 9, or 12 in run kind 4
//   9  nothing                                             -> 12
//   12 stop the play-mode-10 sound, clear the stack, module 18 not resident -> 13 or 14
//   13 wait for the loading screen to finish (not in run kind 4)            -> 14
//   14 the next top-level mode (or the finished flag in run kind 4); the next entry starts at 1
// Every change of step but 5 -> 6 resets level 1 of the stack so that the
// sequence of the next step starts at its own step 0.
#include "modes/match_modes.h"

#include <cstring>

#include "frontend/team_settings/team_settings.h"
#include "graphics/characters/model_instance.h"
#include "match/core/play_modes.h"
#include "modes/match_environment.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "modes/game_data.h"
#include "modes/match_officials.h"
#include "modes/match_start.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "modes/team_strength.h"
#include "filesys/resource_slots.h"
#include "graphics/device/frame_layer.h"
#include "match/core/net_cloth.h"
#include "match/core/referee_records.h"
#include "match/core/rule_event.h"
#include "match/core/match_stats.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_flags.h"
#include "match/scenes/period_end.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/restarts.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/hud_requests.h"
#include "presentation/match_end_steps.h"
#include "presentation/match_loading.h"
#include "presentation/pause_control.h"
#include "presentation/presentation.h"
#include "presentation/result/result_flow.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "sound/crowd_director.h"
#include "sound/sound.h"
#include "sound/match_sound.h"
#include "ui2d/loading_screen.h"
#include "ui2d/match_services.h"
#include "ui2d/screen_cover.h"

InMatchState g_in_match;
MatchModeSteps g_match_mode_steps;

namespace {

constexpr int kPlayModeScripted = 10;
constexpr std::uint32_t kRunKindStartSequence = 4;
// The top-level mode of the match start (its set-up and team settings).
constexpr std::uint32_t kModeMatchStartAfterMatch = 5;
constexpr std::uint32_t kLastStep = 14;
constexpr FileId kSceneTableFile = 0x10021;
constexpr int kSceneTableSlot = 4;
constexpr SoundId kScriptedMatchSound = 0x9a08840c;
constexpr SoundId kMatchStartSound = 0x82000010;
constexpr SoundId kRefusedSound = 0x8c008005;
constexpr int kMatchModule = 18;
constexpr std::size_t kViewFlagWord = 12;
constexpr std::uint8_t kViewFlagBit = 2;
constexpr int kHighlightArea = 12;
constexpr std::uint32_t kEventSceneCameraStart = 0x10206;
constexpr std::uint32_t kBallTrailOn = 1;

constexpr FileId kFilePairs[kFilePairPresets][2] = {
    {0x10006, 0x10007}, {0x10004, 0x10005}, {0x10008, 0x10009}, {0x1000a, 0x1000b},
    {0x1000c, 0x1000d}, {0x1000e, 0x1000f}, {0x10000, 0x10001}, {0x10002, 0x10003}};

constexpr int kEndingScenes[] = {2, 3, 4, 5, 8, 9, 10, 12, 14, 17, 19, 21, 23, 25, 27, 28, 29, 32, 33, 38, 39, 45};

constexpr int kHudStyleGroups[16] = {0, 1, 1, 2, 2, 2, 2, 2, 2, 3, 4, 4, 5, 5, 6, 1};
constexpr std::uint8_t kCompetitionStyles[47] = {2,  9,  9,  9,  9,  14, 14, 14, 14, 2,  9,  1,  2,  1,  2,  5,
                                                 5,  5,  3,  3,  4,  4,  6,  6,  7,  7,  8,  8,  10, 10, 10, 10,
                                                 11, 11, 11, 11, 12, 12, 12, 13, 15, 15, 15, 15, 15, 15, 15};

struct InterfaceState {
  std::uint32_t hud_style = 0;
};
InterfaceState g_interface;

std::uint32_t play_mode() { return g_match_settings.play_mode; }

void to_step(std::uint32_t step) {
  g_in_match.step = step;
  set_game_state(1, 0);
}

std::uint8_t* view_flag_word() {
  std::uint8_t* view = view_options();
  return view ? view + kViewFlagWord : nullptr;
}

bool competition_mode(std::uint32_t mode) {
  return mode == kPlayModeCup || mode == kPlayModeLeague || mode == kPlayModeCareer || mode == 14;
}

void next_mode_after_match() {
  InMatchState& s = g_in_match;
  s.step = 1;
  if (match_run_kind() == kRunKindStartSequence) {
    s.finished = 1;
    return;
  }
  // A rematch with reselected teams: their match is set up from the start.
  if (g_result_control.next_match_request == kNextMatchReselected) {
    g_result_control.next_match_request = 0;
    g_match_setup.team_settings_done = 1;
    set_system_mode(0, kModeMatchStartAfterMatch);
    return;
  }
  if (s.quit_request) {
    set_system_mode(0, 4);
    s.quit_request = 0;
    return;
  }
  const std::uint32_t mode = play_mode();
  set_system_mode(0, mode == 1 || mode == 2 || mode == 4 || mode == 13 || mode == 14 ? 7 : 4);
}

// Play: the match frame (it runs the scene camera of the current kind
// after its rule checks, sound cues and replay recording), the replay
// overlay's task, then the interface's end-of-match wait. A double-step
// match moves the camera a second time unless paused. From full time the
// result flow has the match: its frame stands still until the flow says
// the match is over (or plays it again).
void play_frame() {
  const ResultControl& result = g_result_control;
  if (result.match_finished) {
    g_in_match.end_request = 1;
    return;
  }
  if (result.match_ending) return;
  match_frame();
  if (g_in_match.pause_state == 0 && g_in_match.double_step == 1) update_scene_camera();
  update_replay_overlay_task();
  end_match_wait();
  // A period end handed over: the next period starts, or the match ends
  // (through the result screens when their object waits).
  if (period_hand_over() == kMatchHasEnded && !begin_match_ending()) g_in_match.end_request = 1;
}

}  // namespace

void reset_in_match_state() { g_in_match = InMatchState{}; }
void reset_match_mode_steps() {
  g_match_mode_steps = MatchModeSteps{};
  g_interface = InterfaceState{};
}

void reset_in_match_step() { g_in_match.step = 0; }

bool in_match_mode() { return get_system_mode(0) == kModeInMatch; }

void mode_in_match() {
  InMatchState& s = g_in_match;
  if (s.step > kLastStep || s.step == 10 || s.step == 11) s.step = 0;
  switch (s.step) {
    case 0:
      clear_game_state();
      to_step(1);
      [[fallthrough]];
    case 1:
      in_match_setup();
      // The match cues and the crowd for this match.
      install_match_sound_cues();
      set_game_state(1, 0);
      if (play_mode() == kPlayModeShootout || play_mode() == kPlayModeScripted) to_step(2);
      else to_step(s.short_load ? 3 : 2);
      s.short_load = 0;
      return;
    case 2:
      if (match_load_sequence()) to_step(4);
      return;
    case 3:
      if (match_reload_sequence()) to_step(4);
      return;
    case 4:
      if (play_mode() == kPlayModeScripted) {
        set_black_cover(1);
        if (!show_loading_screen(0)) return;
        SD_call(kScriptedMatchSound);
      }
      init_match_game();
      to_step(5);
      [[fallthrough]];
    case 5:
      if (play_mode() == kPlayModeScripted) {
        if (!request_screen_fade(kFadeKindOut, 255)) return;
        set_black_cover(0);
      }
      s.step = 6;
      [[fallthrough]];
    case 6:
      // Played again: the match starts over through the quick load.
      if (g_result_control.restart_done) {
        g_result_control.restart_done = 0;
        s.short_load = 1;
        to_step(0);
        return;
      }
      if (s.end_request) {
        to_step(7);
        return;
      }
      play_frame();
      return;
    case 7:
      if (std::uint8_t* flag = view_flag_word())
        *flag = static_cast<std::uint8_t>((*flag & ~kViewFlagBit) | ((s.saved_view_flag & 1) << 1));
      to_step(8);
      [[fallthrough]];
    case 8:
      if (!match_teardown_sequence()) return;
      // The stadium goes with the match: its effects stop drawing and its
      // resources are freed, so the front end is not drawn over it and the
      // next match loads its own.
      stop_match_sound();
      g_match_setup.environment_loaded = 0;
      to_step(match_run_kind() == kRunKindStartSequence ? 12 : 9);
      return;
    case 9:
      to_step(12);
      return;
    case 12:
      if (play_mode() == kPlayModeScripted) SD_stop(kScriptedMatchSound);
      set_game_state(0, 0);
      clear_slot_resident(module_slot(kMatchModule));
      to_step(loading_screen_state() == 1 ? 13 : 14);
      return;
    case 13:
      if (match_run_kind() != kRunKindStartSequence && !hide_loading_screen(0)) return;
      to_step(14);
      [[fallthrough]];
    case 14:
      next_mode_after_match();
      return;
    default:
      return;
  }
}

int in_match_setup() {
  InMatchState& s = g_in_match;
  s.match_fps = get_rate_mode() == 1 ? 50 : 60;
  s.restart_byte = 0;
  s.quit_request = 0;
  seed_match_random();
  resource_slot_load(kSceneTableFile, kSceneTableSlot);
  s.snapshot_word = 0;
  s.injury_enable = 1;
  const MatchSettings& m = g_match_settings;
  set_match_officials(m.officials[0], m.officials[1], m.officials[2], m.officials[3], m.official_value);
  // The referee's rating counts only once the match has started (byte 28).
  s.referee_factor = 0;
  s.situation_bytes[0] = 0;
  s.situation_bytes[1] = 1;
  return 1;
}

int init_match_game() {
  InMatchState& s = g_in_match;
  s.saved_logic_interval = get_logic_interval();
  s.logic_interval_saved = 1;
  side_ratings(s.side_ratings[0], 0);
  side_ratings(s.side_ratings[1], 1);
  reset_camera_kind();
  // The highlight clips come from area 12, opened to any allocation only
  // while they are taken. The area is not closed and opened again first:
  // the resource slots and the replay reel load into it, and what they hold
  // would be lost.
  lift_area_share_limit(kHighlightArea);
  allocate_highlight_buffers();
  set_area_share_limit(kHighlightArea, 0);
  // The match's replays start from an empty ring and no highlight.
  reset_highlights();
  reset_replay_situation();
  clear_replay_buffer();
  set_programme_camera_file(kProgrammeCameraFile);
  start_event_scene_camera(kEventSceneCameraStart);
  for (int team = 0; team < 2; ++team) clear_substitution_requests(team);
  start_ball_trail(kBallTrailOn);
  install_stoppage_handlers();
  set_scene_hook(set_end_frame_hook, 0, 1);
  set_motion_flags(1);
  reset_referee_and_control_records();
  reset_rule_event_record();
  reset_match_stats_values();
  // The computer's skill chosen on the settings screens.
  g_computer_players.skill_setting = g_match_settings.computer_skill;
  request_net_reset();
  reset_match_end_steps();
  s.end_request = 0;
  s.extra_motion_key = 160;
  set_game_state(0, 0);
  std::memset(s.stoppage_words, 0, sizeof s.stoppage_words);
  s.stoppage_hook_installed = 1;
  install_shortage_hook(team_settings_stoppage_hook);
  s.stoppage_step = 0;
  const std::uint8_t* flag = view_flag_word();
  s.saved_view_flag = flag ? static_cast<std::uint8_t>((*flag >> 1) & 1) : 0;
  return 1;
}

constexpr int kStoppageSettingsArea = 11;
constexpr int kStoppageSettingsModule = 5;

// The team settings screen at a stoppage: the set-piece handlers stay in
// their hook step until the screen has been run and closed. Step 0 hides
// the match and asks for the screen's resources (in area 11, opened here
// when the match has it closed), 1 opens the screen once they are in, 2 runs
// it and, when both sides are done, applies its changes and shows the match
// again.
int team_settings_stoppage_hook() {
  InMatchState& s = g_in_match;
  static constexpr int kHeaps[2] = {kStoppageSettingsArea, kStoppageSettingsArea};
  switch (s.stoppage_step) {
    case 0:
      set_model_rendering(0);
      g_environment_loader.effect_params[0] = 0;
      hud_request_show(0);
      set_module_resident(kStoppageSettingsModule);
      s.stoppage_area_opened = !area_is_open(kStoppageSettingsArea);
      if (s.stoppage_area_opened) open_memory_area(kStoppageSettingsArea);
      team_settings_load_resources(kHeaps, 1);
      s.stoppage_step = 1;
      [[fallthrough]];
    case 1:
      if (!loads_idle()) return 0;
      team_settings_open(kScreenModeMatch, -1);
      s.stoppage_step = 2;
      [[fallthrough]];
    default: {
      if (!team_settings_step()) return 0;
      team_settings_commit();
      const int slot = module_slot(kStoppageSettingsModule);
      if (slot >= 0) clear_slot_resident(slot);
      if (s.stoppage_area_opened) close_memory_area(kStoppageSettingsArea);
      s.stoppage_area_opened = 0;
      set_model_rendering(1);
      g_environment_loader.effect_params[0] = 1;
      hud_request_show(1);
      s.stoppage_step = 0;
      return 1;
    }
  }
}

void mode_prepare_match_b() {
  MatchModeSteps& m = g_match_mode_steps;
  if (m.prepare_b > 5) m.prepare_b = 0;
  switch (m.prepare_b) {
    case 0:
      if (set_module_resident(kMatchModule)) m.prepare_b = 1;
      return;
    case 1:
      m.prepare_b = 2;
      return;
    case 2:
      if (match_resource_load_step()) m.prepare_b = 3;
      return;
    case 3:
      if (loads_idle()) m.prepare_b = 4;
      return;
    case 4:
      m.prepare_b = 5;
      return;
    default:
      SD_call(kMatchStartSound);
      start_crowd_director();
      set_game_state(0, 0);
      set_match_run_kind(2);
      set_system_mode(0, 8);
      m.prepare_b = 0;
      return;
  }
}

void mode_prepare_match_c() {
  MatchModeSteps& m = g_match_mode_steps;
  if (m.prepare_c > 3) m.prepare_c = 0;
  switch (m.prepare_c) {
    case 0:
      if (set_module_resident(kMatchModule)) m.prepare_c = 1;
      return;
    case 1:
      if (loads_idle()) m.prepare_c = 2;
      return;
    case 2:
      m.prepare_c = 3;
      return;
    default:
      SD_call(kMatchStartSound);
      set_game_state(0, 0);
      set_match_run_kind(3);
      set_system_mode(0, 8);
      m.replay_mode = 12;
      m.prepare_c = 0;
      return;
  }
}

void enter_ending_mode() {
  MatchModeSteps& m = g_match_mode_steps;
  m.ending = 12;
  g_match_settings.time_of_day = 0;
  g_match_settings.season = 1;
  set_ending_kind(5, 0);
  set_system_mode(0, 13);
}

void mode_ending() {
  MatchModeSteps& m = g_match_mode_steps;
  MatchSettings& settings = g_match_settings;
  switch (m.ending) {
    case 12:
      if (!set_module_resident(3)) return;
      m.ending = 13;
      [[fallthrough]];
    case 13:
      if (!loads_idle()) return;
      apply_match_teams();
      clear_module_slot(4);
      settings.time_of_day = 0;
      settings.season = 0;
      settings.team_ids[0] = 56;
      if (settings.stadium == 0) settings.stadium = 30;
      set_match_environment(settings.stadium, 0, 0, 0);
      m.ending = 0;
      return;
    case 0:
      set_system_mode(1, 0);
      set_system_mode(2, 0);
      if (m.ending_kind == 255) {
        set_system_mode(0, 7);
        settings.play_mode = 1;
      } else {
        set_system_mode(0, 4);
      }
      return;
    default:
      m.ending = 0;
      return;
  }
}

void set_ending_kind(int kind, int variant) {
  MatchModeSteps& m = g_match_mode_steps;
  m.ending_kind = m.ending_copy = static_cast<std::uint8_t>(kind);
  m.ending_flag = 0;
  m.ending_variant = static_cast<std::uint8_t>(variant == 0 || variant == 1 ? variant : 0);
}

bool ending_idle() {
  if (g_match_mode_steps.ending != 0) return false;
  g_match_mode_steps.ending = 0;
  return true;
}

void set_ending_by_event(int kind, int player, int variant) {
  MatchModeSteps& m = g_match_mode_steps;
  if (kind == 3) {
    m.ending_kind = m.ending_copy = 255;
    m.ending_flag = 0;
    m.ending_variant = static_cast<std::uint8_t>(variant == 0 || variant == 1 ? variant : 0);
  } else if (kind == 9) {
    m.ending_flag = 1;
    m.ending_kind = static_cast<std::uint8_t>(player);
    m.ending_copy = 255;
    const MatchPlayer* p = player >= 0 && player + 1 < kMatchPlayerSlots ? &g_match_players.slots[player + 1] : nullptr;
    m.ending_variant = static_cast<std::uint8_t>(variant == 0 || variant == 1 ? variant : p ? p->team : 0);
  }
}

int menu_sound_item() {
  SD_call(kRefusedSound);
  return 1;
}

// No scene number is kept, so the scene in progress counts as 0.
bool ending_scene_active() {
  constexpr int scene = 0;
  for (int n : kEndingScenes)
    if (n == scene) return true;
  return false;
}

bool module_4_resident() { return slot_module(4) == 4 && slot_module_resident(4); }

void select_match_file_pair(int n) {
  if (n < 0 || n >= kFilePairPresets) n = 0;
  g_match_mode_steps.file_pair_preset = static_cast<std::uint8_t>(n);
  g_match_settings.file_pair = static_cast<std::uint8_t>(n);
}

const FileId* match_file_pair() { return kFilePairs[g_match_mode_steps.file_pair_preset % kFilePairPresets]; }

std::uint32_t hud_style() { return g_interface.hud_style; }

void select_hud_style() {
  // No competition key is kept: the key is 0.
  constexpr int key = 0;
  const std::uint32_t style = competition_mode(play_mode()) ? kCompetitionStyles[key] : 0;
  g_interface.hud_style = style < 16 ? style : 0;
}

int hud_style_group_of(std::uint32_t style) { return style < 16 ? kHudStyleGroups[style] : 0; }
int hud_style_kind() { return hud_style_group_of(g_interface.hud_style); }

int rules_option_on() {
  const int v = rules_two_bit_value();
  return v == 1 || v == 2 ? 1 : 0;
}
