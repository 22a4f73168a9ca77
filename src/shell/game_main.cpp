/*
 * Runs the one-time set-up, then drives the game by a three-level mode record: level 0 picks a
 * handler from a table, and the start-up handlers use level 1 as their step number. Setting a
 * level clears the deeper ones, so a newly entered mode begins at its first step. Handlers return
 * to wait for another frame, and loop or fall through to go on at once. Beside this, the logic
 * step runs a soft-reset watch that can force the title mode, and the end-of-frame hooks change
 * the logic interval and decide whether end_frame runs.
 */
#include "shell/game_main.h"

#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "frontend/frontend.h"
#include "frontend/system_screens.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "graphics/device/console_screen.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/match_frame.h"
#include "modes/boot_data.h"
#include "modes/match_preparation.h"
#include "modes/match_modes.h"
#include "modes/modes.h"
#include "modes/title_screen.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/camera_kinds.h"
#include "presentation/pause_control.h"
#include "presentation/presentation.h"
#include "shell/console/pad_library.h"
#include "shell/console/save_command.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "shell/match_outputs.h"
#include "shell/scripted_run.h"
#include "shell/task_list.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"
#include "ui2d/loading_screen.h"
#include "ui2d/ui2d.h"

SystemModeRecord g_system_mode;
FrameValues g_frame_values;
SoftResetWatch g_soft_reset;
EndFrameHookState g_end_frame_hooks;
StartupSequenceState g_startup_sequence;

namespace {

constexpr int kLevels = 3;
constexpr std::uint16_t kDefaultFourthParam = 60;
constexpr std::uint16_t kDefaultTimeoutSeconds = 480;
constexpr SoundId kResetSoundCommand = 0x22000028;
constexpr SoundId kResetSoundStatusA = 0x22000035;
constexpr SoundId kResetSoundStatusB = 0x22000036;

// Priorities of the thirteen placeholder tasks added at start-up.
constexpr int kPlaceholderTaskPriorities[] = {3, 25, 27, 14, 18, 5, 16, 20, 6, 17, 22, 26, 28};

// Private-use glyph codes (U+E000..U+E0B7 as big-endian UTF-8 triples) that
// the text layer treats as pictures.
struct GlyphRun {
  std::uint32_t first;
  std::uint32_t last;
};
// Each run keeps one middle byte, because the last byte of a UTF-8 triple only goes from 0x80 to
// 0xBF. A single code has equal ends: 0xEE82B7 is U+E0B7.
constexpr GlyphRun kGlyphCodeRuns[] = {
    {0xEE8080, 0xEE8096}, {0xEE8098, 0xEE80AF}, {0xEE81BB, 0xEE81BF}, {0xEE8280, 0xEE8284},
    {0xEE8289, 0xEE828E}, {0xEE8290, 0xEE82B5}, {0xEE82B7, 0xEE82B7},
};

void mark_glyph_code_ranges() {
  for (const GlyphRun& run : kGlyphCodeRuns) tag_address_range(-1, run.first, run.last, 0);
}

void init_graphics_state() {
  reset_renderer_values();
  init_frame_layer();
  set_default_states();
  set_logic_interval(1);
  set_frame_interval(1);
  init_animation_time_scale();
  TexInit();
  renderer_init();
  clear_lights();
  set_render_far_clip(100000.0f);
  set_fog_range(10000.0f, 100000.0f);
  set_virtual_screen_size(kConsoleScreenWidth, kConsoleScreenHeight);
  heap_set_area_count(24);
}

void set_module_two_resident() {
  if (slot_module(3) != 2) set_module_resident(2);
}

using ModeHandler = void (*)();

void to_front_end() { set_system_mode(0, kModeFrontEnd); }
void nothing() {}

// Indexed by mode number, so the order must follow SystemMode. A mode without work gets an empty
// function and not null, since the dispatcher calls the entry untested.
constexpr ModeHandler kModeHandlers[] = {
    mode_startup_load,    // 0
    mode_startup_data,    // 1
    mode_startup_screen,  // 2
    mode_title,           // 3
    mode_front_end,       // 4
    mode_match_start,     // 5
    to_front_end,         // 6
    nothing,              // 7
    mode_in_match,        // 8
    mode_match_sequence,  // 9
    mode_prepare_match_b, // 10
    mode_prepare_match_c, // 11
    mode_attract_demo,    // 12
    mode_ending,          // 13
    nothing,              // 14
    to_front_end,         // 15
};
constexpr std::uint32_t kModeHandlerCount = sizeof kModeHandlers / sizeof kModeHandlers[0];

// Hook 0: applies a requested logic interval. Both entries of the table
// indexed by the half-rate flag are 2.
void end_frame_hook_0() {
  static constexpr int kRequestedInterval[2] = {2, 2};
  if (g_end_frame_hooks.logic_interval_request) {
    set_logic_interval(kRequestedInterval[match_half_rate_flag() == 1 ? 1 : 0]);
    g_end_frame_hooks.logic_interval_request = 0;
  }
  // An odd counter makes end_frame_hooks skip end_frame, so hook 0 keeps it at zero.
  g_end_frame_hooks.governor_counter = 0;
}

// Hook 1: the late-frame governor of event scenes.
void end_frame_hook_1() {
  std::uint32_t mode = get_system_mode(0);
  bool conditions = (mode == kModeMatchSequence || mode == kModeAttractDemo || mode == kModeEnding) &&
                    match_half_rate_flag() != 1 && get_logic_interval() == 1 && replay_running_flag() == 0 &&
                    get_frame_interval() <= get_logic_interval();
  std::uint8_t& counter = g_end_frame_hooks.governor_counter;
  // The conditions count only while no countdown runs; a started one goes on even if the mode
  // changes. With neither, hook 0 takes over from the next call.
  if (counter == 0 && !conditions) {
    counter = 0;
    g_end_frame_hooks.hook_index = 0;
    return;
  }
  // A late frame starts a countdown of 8, or adds 2 to a running one, which keeps its parity. From
  // 8, this pass sets interval 2, requests a task skip and leaves 7, so end_frame is skipped; the
  // next pass sets interval 1, leaves 6, and end_frame runs. Without more late frames this
  // alternates for eight passes and ends at 0 with interval 1.
  if (logic_time_measure() > 1) counter = counter == 0 ? 8 : static_cast<std::uint8_t>(counter + 2);
  if (counter != 0) {
    if (counter & 1) {
      set_logic_interval(1);
    } else {
      set_logic_interval(2);
      request_task_skip();
    }
    --counter;
  }
}

// After the reset sequence the game goes back to the title and fades in.
void finish_soft_reset() {
  g_frame_values.soft_reset_request = 1;
  // Step 0 rearms the watch, and zeroing external_request drops any request made while the
  // sequence ran.
  g_soft_reset.step = 0;
  g_soft_reset.inactivity_frames = 0;
  g_soft_reset.external_request = 0;
  g_soft_reset.fade_in_pending = 1;
  set_system_mode(0, kModeTitle);
}

}  // namespace

void game_main_init() {
  soft_reset_init();
  init_console_timer();
  g_frame_values = FrameValues{};
  set_rate_mode(0, 0);
  set_system_value(kSystemSpeechLanguage, 0);
  set_system_value(kSystemTextLanguage, 0);
  g_end_frame_hooks = EndFrameHookState{};
  init_memory_areas();
  init_graphics_state();
  // Must come before set_prim_screen_box below, which takes its size from these values. This call
  // also makes the frame count 1.
  record_frame_values();
  clear_system_modes();
  init_pads();
  build_task_list();
  for (int priority : kPlaceholderTaskPriorities) add_task_with_flags(empty_task, priority, kTaskSkippable);
  // The in-match interface keeps the replay overlay's task in this list.
  set_overlay_task_list([](TaskCallback callback, int priority) { add_task(callback, priority); }, remove_task);
  // The current area is switched around groups of set-up calls. The function ends with area 1
  // current, as the start-up steps also do after their own switches.
  switch_current_area(2);
  sound_startup();
  start_sound_middleware();
  create_stream_handles();
  switch_current_area(1);
  init_data_archives();
  switch_current_area(2);
  init_game_sound();
  switch_current_area(1);
  switch_current_area(2);
  init_code_module_table();
  view_snapshot_reset();
  reset_camera();
  set_camera_kind_callback(change_camera_kind);
  install_game_match_outputs();
  install_overlay_panel_services();
  init_node_systems();
  fx_set_slot_area(5);
  fx_set_module_area(1);
  fx_reset();
  switch_current_area(1);
  init_match_figures();
  switch_current_area(2);
  reset_head_look_frame();
  clear_ball_trail();
  switch_current_area(2);
  init_2d_game_services();
  switch_current_area(1);
  init_message_windows();
  switch_current_area(2);
  init_game_object_list();
  reset_fade_clear_color();
  init_screen_fade();
  set_prim_screen_box(g_frame_values.screen_width, g_frame_values.screen_height);
  switch_current_area(1);
  g_startup_sequence = StartupSequenceState{};
}

void clear_system_modes() { g_system_mode = SystemModeRecord{}; }

// Restarts the level even when the mode is unchanged, which mode_title uses to begin again.
// Setting level 1 to 3 keeps level 0, zeroes the counter of level 1 and clears level 2. Levels
// outside 0 to 2 are ignored.
void set_system_mode(int level, std::uint32_t mode) {
  if (level < 0 || level >= kLevels) return;
  g_system_mode.level[level].mode = mode;
  g_system_mode.level[level].frame_counter = 0;
  for (int l = level + 1; l < kLevels; ++l) g_system_mode.level[l] = SystemModeLevel{};
}

void advance_system_mode(int level) {
  if (level < 0 || level >= kLevels) return;
  set_system_mode(level, g_system_mode.level[level].mode + 1);
}

std::uint32_t get_system_mode(int level) {
  return (level >= 0 && level < kLevels) ? g_system_mode.level[level].mode : 0;
}

void dispatch_system_mode() {
  std::uint32_t mode = g_system_mode.level[0].mode;
  if (mode < kModeHandlerCount) kModeHandlers[mode]();
  // Counters rise after the handler, so a mode set inside a handler first runs with its counter at
  // 1. Mode numbers past the table run nothing but still count.
  for (SystemModeLevel& l : g_system_mode.level) ++l.frame_counter;
}

void soft_reset_init() {
  g_soft_reset = SoftResetWatch{};
  g_soft_reset.reason = kResetExternal;
  // params was just zeroed, so both defaults are taken; params[4] is the inactivity limit in
  // seconds.
  if (g_soft_reset.params[3] == 0) g_soft_reset.params[3] = kDefaultFourthParam;
  if (g_soft_reset.params[4] == 0) g_soft_reset.params[4] = kDefaultTimeoutSeconds;
  g_soft_reset.enabled = 1;
}

void request_soft_reset() { g_soft_reset.external_request = 1; }

void soft_reset_watch() {
  SoftResetWatch& w = g_soft_reset;
  // Retried on each call until the fade request succeeds, and placed ahead of the enabled test so
  // that a disabled watch still completes the fade-in.
  if (w.fade_in_pending && request_screen_fade(kFadeKindIn, kSoftResetFadeSpeed)) w.fade_in_pending = 0;
  if (!w.enabled) return;
  if (w.step == 0) {
    // Outside a match, running loads also reset the count, so a long load is not taken for an idle
    // player.
    if (pad_pressed(0) != 0)
      w.inactivity_frames = 0;
    else if (get_system_mode(0) == kModeInMatch || loads_idle())
      ++w.inactivity_frames;
    else
      w.inactivity_frames = 0;
    // At 60 frames per second and the default 480 seconds the limit is 28800 frames.
    if (w.inactivity_frames >= static_cast<std::uint32_t>(frames_per_second()) * w.params[4]) {
      w.step = 1;
      w.reason = kResetInactivity;
    }
    if (pad_held_all(0, PAD_SELECT | PAD_START)) {
      w.step = 1;
      w.reason = kResetButtons;
    }
    // Later tests overwrite the reason, so an external request wins over the buttons, and the
    // buttons over inactivity.
    if (w.external_request == 1) {
      w.step = 1;
      w.reason = kResetExternal;
    }
  }
  // One step runs per call, apart from 1 falling into 2. Steps that wait on a fade, sound, streams
  // or loads stay put until their test passes, so the title is not entered before all of them are
  // done.
  switch (w.step) {
    case 1:
      cancel_all_loads();
      w.step = 2;
      [[fallthrough]];
    case 2:
      // A fade-in still waiting from an earlier reset would compete with this fade-out.
      w.fade_in_pending = 0;
      if (request_screen_fade(kFadeKindOut, kSoftResetFadeSpeed)) w.step = 3;
      break;
    case 3:
      SD_call(kResetSoundCommand);
      w.step = 4;
      break;
    case 4:
      if (sound_query(kResetSoundStatusA, 0, 0, 0) == 0 && sound_query(kResetSoundStatusB, 0, 0, 0) == 0) w.step = 5;
      break;
    case 5:
      for (int c = 0; c < kStreamChannelCount; ++c) stop_stream_channel(c);
      w.step = 6;
      break;
    case 6: {
      bool idle = true;
      for (int c = 0; c < kStreamChannelCount; ++c)
        if (stream_status(c) != 0) idle = false;
      if (idle) w.step = 7;
      break;
    }
    case 7:
      if (loads_idle()) w.step = 8;
      break;
    case 8: w.step = 9; break;
    case 9: finish_soft_reset(); break;
    default: break;
  }
}

void game_logic_step() {
  reset_console_timer();
  sound_frame_hook();
  run_middleware_servers();
  // Pads are updated before the logic objects and the reset watch, so both act on this step's
  // buttons.
  update_pads();
  save_command_frame();
  run_logic_objects();
  soft_reset_watch();
}

void set_end_frame_hook(int index) {
  if (index < 0 || index > 1) return;
  // Selecting the current hook again keeps its countdown; changing hooks drops it.
  if (g_end_frame_hooks.hook_index != index) g_end_frame_hooks.governor_counter = 0;
  g_end_frame_hooks.hook_index = static_cast<std::uint8_t>(index);
}

void end_frame_hooks() {
  run_load_queue();
  update_logic_time_measure();
  if (g_end_frame_hooks.hook_index == 0)
    end_frame_hook_0();
  else
    end_frame_hook_1();
  if (g_end_frame_hooks.governor_counter & 1) return;
  end_frame();
}

void record_frame_values() {
  g_frame_values.screen_width = static_cast<std::int16_t>(console_screen_width());
  g_frame_values.screen_height = static_cast<std::int16_t>(console_screen_height());
  g_frame_values.near_clip = get_near_clip();
  g_frame_values.far_clip = get_far_clip();
  ++g_frame_values.frame_count;
}

// Mode 0: the start-up load sequence (step in level 1).
void mode_startup_load() {
  static constexpr int kTexturePackArea[2] = {0, 3};
  // A continue takes the next step in the same call and a return waits for the next call, so only
  // steps that return cost a frame.
  for (;;) {
    switch (g_system_mode.level[1].mode) {
      case 0: advance_system_mode(1); return;
      case 1: set_module_resident(10); advance_system_mode(1); continue;
      case 2: start_setup_file_load(kNoteTriggerFile); advance_system_mode(1); continue;
      case 3:
        if (setup_file_load_state() != 0) return;
        advance_system_mode(1);
        continue;
      case 4:
        load_boot_sound_bank();
        load_texture_pack_in(language_key_file(0), kTexturePackArea);
        load_text_bank_default(language_bank_file(0));
        load_font_default(25);
        load_font_default(23);
        advance_system_mode(1);
        continue;
      case 5:
        // Only the language file is awaited here, before a texture is selected. The next step
        // waits for everything else, so the font loads are over when keep_font is called.
        if (!load_finished(language_key_file(0))) return;
        select_texture(20000);
        advance_system_mode(1);
        continue;
      case 6:
        if (!loads_idle()) return;
        advance_system_mode(1);
        continue;
      case 7:
        keep_font(23);
        keep_font(25);
        switch_current_area(2);
        mark_glyph_code_ranges();
        switch_current_area(1);
        register_font_aliases();
        advance_system_mode(1);
        continue;
      case 8:
        if (sound_bank_load_step()) return;
        free_boot_sound_bank();
        advance_system_mode(1);
        continue;
      default: set_system_mode(0, kModeStartupData); return;
    }
  }
}

// Mode 1.
// Mode 1: the languages are settled first (level 1 step 0; music and streams
// are left alone in this mode), then the front end's start-up.
void mode_startup_data() {
  if (g_system_mode.level[1].mode == 0) {
    set_system_screen_kind(kSystemScreenStartupMode1);
    if (run_system_screen() == 1) advance_system_mode(1);
    return;
  }
  if (front_end_startup_step() == 1) set_system_mode(0, kModeStartupScreen);
}

int startup_data_sequence() {
  // This sequence needs its own counter because mode_startup_screen holds level 1 at 0 until it
  // returns 1.
  std::uint32_t& step = g_startup_sequence.data_step;
  for (;;) {
    switch (step) {
      case 0: step = 1; return 0;
      case 1:
        clear_module_slot(6);
        set_module_resident(21);
        step = 2;
        continue;
      case 2: load_system_texts(); step = 3; continue;
      case 3:
        if (!loads_idle()) return 0;
        switch_current_area(13);
        setup_texture_pool();
        setup_character_buffers();
        switch_current_area(1);
        init_match_tables();
        init_match_lists();
        reset_match_data();
        step = 4;
        continue;
      default:
        // Called again on each pass until it returns nonzero. The text bank requested in mode 0 is
        // dropped only then.
        if (!init_game_data()) return 0;
        unload_text_bank(language_bank_file(0));
        step = 0;
        return 1;
    }
  }
}

// Mode 2: start-up data, then the start-up picture.
void mode_startup_screen() {
  switch (g_system_mode.level[1].mode) {
    case 0:
      if (startup_data_sequence()) advance_system_mode(1);
      return;
    case 1: advance_system_mode(1); return;
    case 2:
      open_startup_pictures();
      set_system_mode(1, 3);
      [[fallthrough]];
    default:
      if (step_startup_pictures() & 1) {
        close_startup_pictures();
        set_system_mode(0, kModeTitle);
      }
      return;
  }
}

// Mode 3: the title screen.
void mode_title() {
  switch (g_system_mode.level[1].mode) {
    case 0: advance_system_mode(1); return;
    case 1:
      // Once the module is ready, the title opens and takes its first step in the same call.
      if (title_module_ready() != 1) return;
      advance_system_mode(1);
      [[fallthrough]];
    case 2:
      open_title();
      advance_system_mode(1);
      [[fallthrough]];
    case 3:
      if (step_title()) advance_system_mode(1);
      return;
    default:
      // Any result but 1 restarts the title from step 0, which opens it again.
      if (title_result() == 1) {
        release_title_module();
        hide_loading_screen(0);
        set_system_mode(0, kModeFrontEnd);
      } else {
        set_system_mode(0, kModeTitle);
      }
      return;
  }
}

int startup_preparation() {
  std::uint32_t& step = g_startup_sequence.data_step;
  for (;;) {
    switch (step) {
      case 0:
        load_font_default(25);
        set_team_records_area(2);
        load_graphics_startup_data();
        register_text_layer_resource();
        set_resource_area(12);
        select_menu_sound_bank();
        init_selection_tables();
        init_system_value_flags();
        step = 1;
        continue;
      case 1:
        // The sound bank is stepped only when the loads are idle, because the test short-circuits.
        if (!loads_idle() || sound_bank_load_step() != 0) return 0;
        clear_module_slot(3);
        set_module_two_resident();
        step = 2;
        continue;
      case 2:
        if (!loads_idle()) return 0;
        step = 3;
        continue;
      case 3:
        open_2d_services();
        // A scripted seed makes the seeding repeatable; otherwise the frames spent in the current
        // top-level mode vary it. The product wraps at 32 bits: 1000 frames give 4401216000, which
        // is stored as 106248704.
        random_seed_both(scripted_seed().value_or(g_system_mode.level[0].frame_counter * kSeedMultiplier));
        step = 4;
        // Step 4 lands in the default case, so later calls return 1 without repeating the work.
        return 1;
      default: return 1;
    }
  }
}
