// Step traces of the in-match mode and the preparation and ending modes,
// without data: the loads find nothing to load and the queue stays idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <vector>

#include "filesys/resource_slots.h"
#include "match/core/line_marker.h"
#include "filesys/load_queue.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/match_frame.h"
#include "match/harness/match_harness.h"
#include "modes/match_environment.h"
#include "modes/match_modes.h"
#include "match/core/team_data.h"
#include "match/core/controller_rows.h"
#include "modes/match_preparation.h"
#include "match/motion/motion_flags.h"
#include "match/setpieces/setpiece_defaults.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_hook.h"
#include "modes/team_records.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/pause_control.h"
#include "presentation/presentation.h"
#include "presentation/replay_playback.h"
#include "shell/task_list.h"
#include "presentation/match_end_steps.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "ui2d/ui2d.h"

namespace {

class MatchModes : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    // No load of an earlier test is left in the queue, and no archive is
    // mounted: a load the match asks for fails after its retries.
    cancel_all_loads();
    init_load_queue(kArchiveFileSource);
    kvtest::reset_match_world();
    reset_in_match_state();
    reset_match_mode_steps();
    reset_highlight_pool();
    reset_ball_trail();
    reset_event_scene_camera();
    reset_motion_flags();
    reset_scene_hook();
    init_code_module_table();
    clear_system_modes();
  }
  // Calls the in-match mode until the top-level mode changes or the frames
  // run out; the steps seen after the calls, a step that waits once.
  std::vector<std::uint32_t> trace(int frames, bool to_play = false) {
    std::vector<std::uint32_t> steps;
    set_system_mode(0, kModeInMatch);
    for (int i = 0; i < frames && get_system_mode(0) == kModeInMatch; ++i) {
      if (to_play && g_in_match.step == 6) break;
      mode_in_match();
      draw_screen_fade();
      run_load_queue();
      if (steps.empty() || steps.back() != g_in_match.step) steps.push_back(g_in_match.step);
      if (g_in_match.finished) break;
    }
    return steps;
  }
  // From the start to play: the load waits while the queue is busy.
  std::vector<std::uint32_t> to_play() { return trace(200, true); }
};

using Steps = std::vector<std::uint32_t>;

TEST_F(MatchModes, FullLoadPlayAndEndByPlayMode) {
  struct Case {
    std::uint32_t play_mode;
    std::uint32_t next_mode;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 7}, Case{2, 7}, Case{3, 4}, Case{13, 7}, Case{20, 4}}) {
    SCOPED_TRACE(c.play_mode);
    SetUp();
    g_match_settings.play_mode = c.play_mode;
    // Set-up to the load, game initialisation, play.
    EXPECT_EQ(to_play(), (Steps{2, 4, 6}));
    g_in_match.end_request = 1;
    const Steps end = trace(100);
    ASSERT_GE(end.size(), 3u);
    // Play ends, the tear-down takes the HUD down a stage a frame, 9, then 12.
    EXPECT_EQ(Steps(end.begin(), end.begin() + 3), (Steps{7, 8, 9}));
    EXPECT_NE(std::find(end.begin(), end.end(), 12u), end.end());
    EXPECT_EQ(end.back(), 1u);
    EXPECT_EQ(get_system_mode(0), c.next_mode);
    // The next entry starts at step 1, keeping the stack.
    EXPECT_EQ(g_in_match.step, 1u);
  }
}

TEST_F(MatchModes, ShortLoadUnlessShootoutOrScripted) {
  g_in_match.short_load = 1;
  // The short load runs the interface set-up only.
  const Steps short_load = trace(50, true);
  ASSERT_GE(short_load.size(), 2u);
  EXPECT_EQ(Steps(short_load.begin(), short_load.begin() + 2), (Steps{3, 4}));
  for (std::uint32_t mode : {7u, 10u}) {
    SetUp();
    g_in_match.short_load = 1;
    g_match_settings.play_mode = mode;
    EXPECT_EQ(trace(1), (Steps{2}));
  }
}

TEST_F(MatchModes, PlayRunsTheMatchFrameUntilTheEndRequest) {
  to_play();
  ASSERT_EQ(g_in_match.step, 6u);
  const std::uint32_t frames = g_match_frame.frame_counter;
  trace(5);
  EXPECT_EQ(g_match_frame.frame_counter, frames + 5);
  // An end request during a pause ends the match at the next frame.
  g_in_match.pause_state = 1;
  g_in_match.end_request = 1;
  EXPECT_EQ(trace(1), (Steps{7}));
}

TEST_F(MatchModes, QuitGoesToTheFrontEndAndRunKind4OnlyFinishes) {
  g_match_settings.play_mode = 1;
  to_play();
  g_in_match.quit_request = 1;
  g_in_match.end_request = 1;
  trace(100);
  EXPECT_EQ(get_system_mode(0), 4u);
  EXPECT_EQ(g_in_match.quit_request, 0);

  SetUp();
  set_match_run_kind(4);
  to_play();
  g_in_match.end_request = 1;
  // Step 8 (the tear-down) goes straight to 12, and 13 does not wait for
  // the loading screen.
  EXPECT_EQ(trace(10), (Steps{7, 8, 12, 13, 1}));
  EXPECT_EQ(g_in_match.finished, 1);
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
}

TEST_F(MatchModes, PreparationModesEnterTheMatch) {
  // Mode 10 waits in its interface preparation while the emblem
  // catalogues cannot arrive (the booted match test runs it through).
  set_system_mode(0, kModePrepareMatchB);
  for (int i = 0; i < 20; ++i) mode_prepare_match_b();
  EXPECT_EQ(get_system_mode(0), kModePrepareMatchB);
  EXPECT_EQ(g_match_mode_steps.prepare_b, 2u);

  set_system_mode(0, kModePrepareMatchC);
  for (int i = 0; i < 20 && get_system_mode(0) == kModePrepareMatchC; ++i) mode_prepare_match_c();
  EXPECT_EQ(get_system_mode(0), kModeInMatch);
  EXPECT_EQ(match_run_kind(), 3u);
  EXPECT_EQ(g_match_mode_steps.replay_mode, 12);
}

TEST_F(MatchModes, EndingModeExits) {
  g_environment_setup.weather = 3;
  g_environment_setup.night = 1;
  enter_ending_mode();
  for (int i = 0; i < 5 && get_system_mode(0) == kModeEnding; ++i) mode_ending();
  EXPECT_EQ(get_system_mode(0), 4u);
  EXPECT_EQ(g_match_settings.stadium, 30);
  EXPECT_EQ(g_match_settings.team_ids[0], 56);
  // The environment selectors follow the stadium, the others cleared.
  EXPECT_EQ(g_environment_setup.stadium_kind, 30);
  EXPECT_EQ(g_environment_setup.weather, 0);
  EXPECT_EQ(g_environment_setup.night, 0);

  reset_match_mode_steps();
  g_match_settings.stadium = 7;
  set_system_mode(0, kModeEnding);
  g_match_mode_steps.ending = 12;
  for (int i = 0; i < 5 && get_system_mode(0) == kModeEnding; ++i) mode_ending();
  EXPECT_EQ(get_system_mode(0), 7u);
  EXPECT_EQ(g_match_settings.play_mode, 1u);
  EXPECT_EQ(g_match_settings.stadium, 7);
}

TEST_F(MatchModes, FilePairsEndingRecordAndInterfaceStyle) {
  select_match_file_pair(9);
  EXPECT_EQ(match_file_pair()[0], 0x10006u);
  select_match_file_pair(7);
  EXPECT_EQ(match_file_pair()[1], 0x10003u);
  set_ending_kind(5, 3);
  EXPECT_EQ(g_match_mode_steps.ending_kind, 5);
  EXPECT_EQ(g_match_mode_steps.ending_variant, 0);
  g_match_players.slots[4].team = 1;
  set_ending_by_event(9, 3, 2);
  EXPECT_EQ(g_match_mode_steps.ending_flag, 1);
  EXPECT_EQ(g_match_mode_steps.ending_kind, 3);
  EXPECT_EQ(g_match_mode_steps.ending_variant, 1);
  EXPECT_FALSE(ending_scene_active());
  for (std::uint32_t mode = 0; mode < 16; ++mode) {
    g_match_settings.play_mode = mode;
    select_hud_style();
    const bool competition = mode == 1 || mode == 2 || mode == 4 || mode == 14;
    EXPECT_EQ(hud_style(), competition ? 2u : 0u) << mode;
  }
  EXPECT_EQ(hud_style_group_of(15), 1);
  EXPECT_EQ(hud_style_group_of(14), 6);
}

TEST_F(MatchModes, GameInitialisationResetsTheMatchRecordsItOwnsAtTheStart) {
  // Left-overs of an earlier match.
  g_scene_camera.kind = 7;
  g_team_data.sheets[1].requests[0].in_slot = 14;
  g_team_data.sheets[1].requests[0].out_slot = 3;
  g_match_end_steps.end_status = kMatchEnded;
  // The computer's skill chosen on the settings screen reaches the match AI.
  const std::uint8_t stored_skill = g_match_settings.computer_skill;
  g_match_settings.computer_skill = 4;
  g_computer_players.skill_setting = 2;
  to_play();
  g_match_settings.computer_skill = stored_skill;
  ASSERT_EQ(g_in_match.step, 6u);
  EXPECT_EQ(g_computer_players.skill_setting, 4);
  EXPECT_EQ(g_in_match.extra_motion_key, 160);
  EXPECT_EQ(g_scene_camera.kind, 0);
  EXPECT_EQ(g_team_data.sheets[1].requests[0].in_slot, kNoSlot);
  EXPECT_EQ(g_team_data.sheets[1].requests[0].out_slot, kNoSlot);
  EXPECT_EQ(g_match_end_steps.end_status, 0);
  EXPECT_EQ(g_in_match.stoppage_hook_installed, 1);
  // The presentation's match start: the event-scene camera's start value
  // with no events, the ball trail on; the situation handlers, the scene
  // hook (the end-of-frame hook selector, off 0, on 1) and the motion flags.
  EXPECT_EQ(g_event_scene_camera.start_value, 0x10206u);
  EXPECT_EQ(g_event_scene_camera.event_count, 0);
  EXPECT_EQ(g_ball_trail.mode, 1u);
  EXPECT_NE(g_match_phase_handlers.slot[5], nullptr);
  EXPECT_EQ(g_scene_hook.function, &set_end_frame_hook);
  EXPECT_EQ(g_scene_hook.off_value, 0);
  EXPECT_EQ(g_scene_hook.on_value, 1);
  EXPECT_EQ(g_motion_flags.value, 8u);
  EXPECT_EQ(g_motion_flags.flag_bytes[0], 1);
  EXPECT_EQ(g_motion_flags.flag_bytes[1], 1);
  EXPECT_EQ(area_share_limit(12), 0u);
}

// Highlight clips are taken at game initialisation only where the match
// keeps highlights, each once, and given back with the match.
TEST_F(MatchModes, HighlightClipsFollowThePlayModeAndRunKind) {
  struct Case {
    std::uint32_t play_mode, run_kind;
    std::uint8_t situation;
    bool kept;
  };
  const Case cases[] = {
      {0, 0, 0, true},  {0, 2, 0, true},  {0, 1, 0, false}, {0, 3, 0, false}, {0, 4, 0, false},
      {5, 0, 0, false}, {5, 2, 0, false}, {0, 0, 13, false}, {0, 2, 13, true}, {1, 2, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "play mode " << c.play_mode << " run kind " << c.run_kind << " situation "
                                    << int(c.situation));
    reset_highlight_pool();
    g_match_settings.play_mode = c.play_mode;
    set_match_run_kind(c.run_kind);
    set_game_state(1, c.situation);
    EXPECT_EQ(highlights_kept(), c.kept);
    const std::uint32_t before = area_live_blocks(12);
    init_match_game();
    EXPECT_EQ(area_live_blocks(12) - before, c.kept ? 6u : 0u);
    for (ArenaAddr clip : g_highlight_pool.clips) EXPECT_EQ(clip != kNullAddr, c.kept);
    // A second initialisation takes nothing more.
    set_game_state(1, c.situation);
    init_match_game();
    EXPECT_EQ(area_live_blocks(12) - before, c.kept ? 6u : 0u);
    free_highlight_pool();
    EXPECT_EQ(area_live_blocks(12), before);
  }
}

// A block already held in area 12 outlives the initialisation, and no clip
// is placed over it.
TEST_F(MatchModes, GameInitialisationKeepsWhatArea12Holds) {
  set_match_run_kind(2);
  void* held = heap_malloc_in(12, 4096);
  ASSERT_NE(held, nullptr);
  std::memset(held, 0x5a, 4096);
  init_match_game();
  const ArenaAddr at = arena_addr(held);
  for (ArenaAddr clip : g_highlight_pool.clips) {
    ASSERT_NE(clip, kNullAddr);
    EXPECT_TRUE(clip + kHighlightClipBytes <= at || at + 4096 <= clip) << clip;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(held);
  EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](std::uint8_t b) { return b == 0x5a; }));
  free_highlight_pool();
  EXPECT_TRUE(heap_free(held));
}

// Play keeps the offside line marker's drawing task in the task list, once,
// at priority 10, while the marker is active; the tear-down takes it out.
TEST_F(MatchModes, PlayKeepsTheLineMarkerTaskWhileTheMarkerIsActive) {
  build_task_list();
  reset_replay_overlay_task();
  reset_replay_playback();
  set_overlay_task_list([](TaskCallback callback, int priority) { add_task(callback, priority); }, remove_task);
  auto overlay_tasks = [] {
    std::vector<int> priorities;
    for (const TaskNode* n = g_task_list.sentinel.next; n && n != &g_task_list.sentinel; n = n->next)
      if (n->callback == draw_line_marker) priorities.push_back(n->priority);
    return priorities;
  };
  to_play();
  ASSERT_EQ(g_in_match.step, 6u);
  trace(1);
  EXPECT_TRUE(overlay_tasks().empty());
  EXPECT_EQ(line_marker_task_off_value(), 1);
  setup_line_marker(1);
  trace(2);
  EXPECT_EQ(overlay_tasks(), std::vector<int>{kReplayOverlayTaskPriority});
  EXPECT_EQ(line_marker_task_off_value(), 0);
  setup_line_marker(0);
  trace(1);
  EXPECT_TRUE(overlay_tasks().empty());
  setup_line_marker(1);
  trace(1);
  g_in_match.end_request = 1;
  trace(40);
  EXPECT_NE(g_in_match.step, 6u);
  EXPECT_TRUE(overlay_tasks().empty());
  EXPECT_EQ(line_marker_task_off_value(), 1);
  reset_replay_overlay_task();
}

TEST_F(MatchModes, AnEndingMatchIsEndedOnTheThirdPlayFrame) {
  to_play();
  ASSERT_EQ(g_in_match.step, 6u);
  g_match_end_steps.end_status = kMatchEnding;
  trace(2);
  EXPECT_EQ(g_match_end_steps.end_status, kMatchEnding);
  trace(1);
  EXPECT_EQ(g_match_end_steps.end_status, kMatchEnded);
  EXPECT_EQ(g_match_end_steps.end_wait_counter, 0);
}

TEST(MatchData, BootResetLeavesSheetsFormationsAndRowsIdle) {
  kvtest::reset_match_world();
  for (int side = 0; side < 2; ++side) {
    g_team_data.sheets[side].takers[2] = 9;
    g_team_data.setups[side].formation = 1;
    g_team_data.setups[side].formation_blocks[1][32 + 9 * 10 + 4] = 1;
    g_team_data.setups[side].tactic_trigger[0] = 0x12;
  }
  g_controller_slots.rows[3].controller_index = 2;
  g_match_settings.stadium = 12;
  g_match_settings.weather = 2;
  g_match_settings.play_mode = 3;
  set_match_run_kind(3);
  memory_slot(1, 9)[0] = 64;
  memory_slot(1, 9)[1] = 0;
  reset_setpiece_defaults();
  set_scene_file_ids(nullptr, 0);
  reset_match_data();
  // The scene files get their ids: 0x1017e, 0x10180, ... up to scene file 154.
  EXPECT_EQ(scene_file_id(0), 0x1017eu);
  EXPECT_EQ(scene_file_id(1), 0x10180u);
  EXPECT_EQ(scene_file_id(40), 0x101ceu);
  EXPECT_EQ(scene_file_id(41), 0x10380u);
  EXPECT_EQ(scene_file_id(154), 0x103f1u);
  EXPECT_EQ(scene_file_id(155), 0u);
  EXPECT_EQ(g_match_settings.play_mode, 0u);
  EXPECT_EQ(match_run_kind(), 0u);
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kMemorySlotsPerSide; ++slot) {
      EXPECT_EQ(memory_slot(side, slot)[0], 0xff) << side << " " << slot;
      EXPECT_EQ(memory_slot(side, slot)[1], 0xff) << side << " " << slot;
    }
  EXPECT_EQ(memory_slot(2, 0), nullptr);
  EXPECT_EQ(memory_slot(0, kMemorySlotsPerSide), nullptr);
  EXPECT_EQ(g_setpiece_defaults.a[0], 0);
  EXPECT_EQ(g_setpiece_defaults.a[1], 1);
  EXPECT_EQ(g_setpiece_defaults.b[0], 1);
  EXPECT_EQ(g_setpiece_defaults.b[1], 1);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const TeamSheet& sheet = g_team_data.sheets[side];
    for (int k = 0; k < 5; ++k) EXPECT_EQ(sheet.takers[k], 255);
    const std::uint8_t* set = g_team_data.setups[side].formation_blocks[1];
    for (int p = 0; p < 11; ++p) {
      EXPECT_EQ(set[32 + 9 * p], 1) << "player " << p << " enabled";
      for (int b = 1; b < 9; ++b) EXPECT_EQ(set[32 + 9 * p + b], 0);
    }
    EXPECT_EQ(g_team_data.setups[side].tactic_trigger[0], 0);
  }
  for (const ControllerSlot& row : g_controller_slots.rows) {
    EXPECT_EQ(row.controller_index, 255);
    EXPECT_EQ(row.mode, 4);
  }
  EXPECT_EQ(g_match_settings.stadium, 0);
  EXPECT_EQ(g_match_settings.weather, 0);
  EXPECT_EQ(g_in_match.match_fps, get_rate_mode() == 1 ? 50 : 60);
  kvtest::reset_match_world();
}

}  // namespace
