// Penalty shoot-out: when it is decided, and a scripted shoot-out run in the
// harness from its set-up to the end of the period.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

#include "filesys/load_queue.h"
#include "filesys/load_queue_local.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_scores.h"
#include "match/core/shootout.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "support/stuck_loads.h"
#include "match/core/team_data.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/scene_props.h"
#include "match/scenes/shootout_scenes.h"
#include "match/scenes/shootout_reactions.h"
#include "match/scenes/player_table.h"
#include "match/scenes/gait_requests.h"
#include "match/motion/scripted_requests.h"
#include "match/core/action_codes.h"

namespace {

static_assert(sizeof(ShootoutState::kick_index) >= 4, "the kick counter must never wrap");

TEST(Shootout, DecidedTable) {
  struct Case {
    std::uint32_t kick;
    std::int32_t a, b;
    bool decided;
  };
  const Case cases[] = {
      {0, 1, 0, false}, {4, 3, 0, false}, {5, 3, 0, true},  {5, 2, 0, false}, {5, 0, 3, true},
      {6, 0, 2, true},  {6, 2, 0, false}, {6, 3, 0, true},  {6, 1, 2, false}, {7, 3, 1, true},
      {7, 3, 2, false}, {8, 3, 4, true},  {8, 4, 3, false}, {8, 5, 3, true},  {9, 4, 3, true},
      {9, 4, 4, false}, {10, 5, 4, false}, {11, 5, 4, true}, {12, 6, 5, false}, {255, 9, 8, true},
      {256, 9, 8, false}, {257, 9, 8, true}, {70001, 3, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shootout_decided_at(c.kick, c.a, c.b), c.decided) << c.kick << ": " << c.a << "-" << c.b;
  g_shootout.kick_index = 5;
  EXPECT_TRUE(shootout_decided(3, 0));
}

TEST(Shootout, KickerCountIsTheSmallerSheet) {
  kvtest::reset_scenario();
  g_team_data.squads[1][g_team_data.sheets[1].line_up[9]].on_sheet = 0;
  g_team_data.squads[1][g_team_data.sheets[1].line_up[10]].on_sheet = 0;
  shootout_step_setup();
  EXPECT_EQ(g_shootout.kicker_count, 9);
  EXPECT_EQ(g_shootout.kick_result, kKickResultUnknown);
  EXPECT_EQ(get_game_state(2), 1);
}

// The watcher decides nothing before the taker has struck the ball: his
// kick flag is action word 3. Word 0 (his run-up kind) is set long before the
// kick and must not count as the strike.
TEST(Shootout, KickResultWaitsForTheTakersKickFlag) {
  struct Case {
    const char* name;
    std::int32_t run_up_kind;  // word 0
    std::int32_t kick_flag;    // word 3
    std::uint8_t result;
  };
  const Case cases[] = {
      {"placed, not yet struck", 3, 0, kKickResultUnknown},
      {"struck", 3, 1, kKickScored},
      {"struck, no run-up kind", 0, 1, kKickScored},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    set_game_state(1, kSituationShootout);
    ShootoutState& s = g_shootout;
    s.kicker_id = 2;
    s.kick_result = kKickResultUnknown;
    s.watch_counter = 0;
    MatchPlayer& taker = player_by_id(2);
    taker.action_param_a = c.run_up_kind;
    taker.action_flags = c.kick_flag;
    kvtest::place_ball(-13600.0f, kBallRestHeight, 0.0f);
    check_shootout_kick_result();
    EXPECT_EQ(s.kick_result, c.result) << c.name;
  }
}

// Runs the shoot-out, striking each kick as the script says once the kick
// step waits for it: the side kicking at even indices scores every kick, the
// other side misses wide. Returns the frames run, -1 when it never ended.
int run_scripted_shootout(std::uint32_t seed, int max_frames, int fps_kind = 0) {
  kvtest::reset_scenario(seed, fps_kind);
  reset_motion_banks();  // the extra bank holds no run-up set yet
  set_game_state(1, kSituationShootout);
  for (int frame = 0; frame < max_frames; ++frame) {
    if (get_game_state(1) != kSituationShootout) return frame;
    ShootoutState& s = g_shootout;
    if (get_game_state(2) == 5 && s.sub_step == 3 && !s.kick_taken) {
      const bool score = (s.kick_index & 1u) == 0;
      kvtest::place_ball(-13600.0f, kBallRestHeight, score ? 0.0f : 2000.0f);
      s.kick_taken = 1;
    }
    // The scripted strike stands until the watcher has judged it, whatever
    // the taker's own run-up does to his kick flag meanwhile.
    if (s.kick_taken && s.kick_result == kKickResultUnknown && is_player_id(s.kicker_id))
      player_by_id(s.kicker_id).action_flags = 1;
    kvtest::run_scenario_frames(1);
  }
  return -1;
}

TEST(Shootout, ScriptedShootoutRunsToADecision) {
  const int frames = run_scripted_shootout(7, 20000);
  ASSERT_GT(frames, 0);
  // Six kicks of at least 3 seconds each, fades and the closing scene.
  EXPECT_GT(frames, 6 * 3 * 60);
  EXPECT_EQ(get_game_state(1), 10);  // end of period
  EXPECT_EQ(team_shootout_goals(0), 3);
  EXPECT_EQ(team_shootout_goals(1), 0);
  EXPECT_EQ(g_shootout.kick_index, 5u);
  EXPECT_EQ(match_run_kind(), 2u);
  // Kickers came from the kicking order and rotated.
  EXPECT_EQ(g_shootout.kicker_rotation[0], 3);
  EXPECT_EQ(g_shootout.kicker_rotation[1], 3);
  // The run-up set of a spot kick was loaded into the extra motion bank and
  // the pose computation is on again.
  EXPECT_GE(extra_motion_key(), 100);
  EXPECT_LE(extra_motion_key(), 104);
  EXPECT_EQ(get_model_pose_enabled(), 1);
  reset_motion_banks();
}

TEST(Shootout, ScriptedShootoutAt50FramesPerSecond) {
  const int frames = run_scripted_shootout(7, 20000, 1);
  ASSERT_GT(frames, 6 * 3 * 50);
  EXPECT_EQ(get_game_state(1), 10);
  EXPECT_EQ(team_shootout_goals(0), 3);
}

// The opening scene's file read: when it never arrives the scene goes on
// after two seconds, at either rate, and the next wait starts afresh.
TEST(Shootout, ASceneFileThatNeverArrivesIsGivenUp) {
  for (const int fps_kind : {0, 1}) {
    kvtest::reset_scenario(7, fps_kind);
    // The scene file and motion banks the shoot-out asks for never arrive.
    std::optional<kvtest::StuckLoadQueue> stuck(std::in_place, false);
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    set_game_state(1, kSituationShootout);
    set_game_state(2, 1);
    g_shootout.scene_step = 10;
    int calls = 0;
    while (calls < 1000 && get_game_state(2) == 1) {
      shootout_step_scene();
      ++calls;
    }
    // The file asked for is scene file 153 of the scene file table.
    EXPECT_EQ(g_resource_slots.slots[5].file_id, kSceneFileIdTable[153]);
    resource_slot_release(5);
    set_scene_file_ids(nullptr, 0);
    stuck.reset();
    const int fps = fps_kind ? 50 : 60;
    EXPECT_EQ(get_game_state(2), 2) << fps;
    EXPECT_EQ(calls, 1 + 2 * fps) << fps;  // the request, then two seconds of polls
    EXPECT_EQ(g_shootout.load_wait_frames, 0) << fps;
  }
  reset_motion_banks();
}

// The players' model rebuild waits for the load queue to fall idle: with a
// load that never ends the opening goes on after two seconds, at either rate,
// and lines the players up.
TEST(Shootout, AModelRebuildThatNeverSettlesIsGivenUp) {
  for (const int fps_kind : {0, 1}) {
    kvtest::reset_scenario(7, fps_kind);
    std::optional<kvtest::StuckLoadQueue> stuck(std::in_place);
    ASSERT_EQ(loads_idle(), 0);
    set_game_state(1, kSituationShootout);
    set_game_state(2, 1);
    g_shootout.scene_step = 3;
    int calls = 0;
    while (calls < 1000 && g_shootout.scene_step != 5) {
      shootout_step_scene();
      ++calls;
    }
    stuck.reset();
    const int fps = fps_kind ? 50 : 60;
    EXPECT_EQ(g_shootout.scene_step, 5) << fps;
    EXPECT_EQ(calls, 1 + 2 * fps) << fps;  // the rebuild's start, then two seconds of polls
    EXPECT_EQ(g_shootout.load_wait_frames, 0) << fps;
  }
  reset_motion_banks();
}

// A skip asked for during the opening runs the players thirty seconds on
// at once, at either rate: a player walking back to his place in the line
// stands there when the fade-in begins, and the skip is served only once.
TEST(Shootout, ASkipDuringTheOpeningPutsThePlayersWhereTheSceneLeavesThem) {
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(7, fps_kind);
    set_game_state(1, kSituationShootout);
    set_game_state(2, 1);
    g_shootout.scene_step = 4;
    shootout_step_scene();  // the models are rebuilt at once: the line-up
    ASSERT_EQ(g_shootout.scene_step, 5);
    // A player set off on his walk back as the scene sends him: a walking
    // gait asked for, no reaction on the way.
    MatchPlayer& walker = g_match_players.slots[6];
    walker.action_state = kActSceneWait;
    walker.sub_state = shootout_sub::kLineWalkBack;
    const PlayerTableEntry e = get_player(walker.id);
    e.control->reaction_code = 255;
    reset_and_request_motion(e, 1);
    set_control_flag_bit(e, 2, 1);
    walker.target_x = walker.x + 2400.0f;
    walker.target_z = walker.z - 600.0f;
    const float tx = walker.target_x, tz = walker.target_z;
    request_shootout_skip(1);
    shootout_step_scene();
    EXPECT_EQ(g_shootout.skip_request, 0);
    EXPECT_LT(std::hypot(walker.x - tx, walker.z - tz), 260.0f) << "he stands at his place";
    EXPECT_EQ(walker.sub_state, shootout_sub::kLineIdle);
    const float x = walker.x, z = walker.z;
    shootout_step_scene();
    EXPECT_EQ(walker.x, x);
    EXPECT_EQ(walker.z, z);
  }
}

// What the scene hook was given, and what the shoot-out had ready then.
struct HookCall {
  int value;
  int level2;
  int scene_step;
  int prepare_step;
};
std::vector<HookCall> g_hook_calls;
void record_hook(int value) {
  g_hook_calls.push_back({value, get_game_state(2), g_shootout.scene_step, g_shootout.scene_counters[0]});
}

// Scene mode: the opening turns the scene hook on once its scenes are ready,
// and the shoot-out's end turns it off and releases the scene files and
// props, at either rate. (The scenario's load queue refuses the reads, so
// every wait on them ends at once.)
TEST(Shootout, TheOpeningTurnsSceneModeOnAndTheEndTurnsItOff) {
  FileId ids[40];
  for (int n = 0; n < 40; ++n) ids[n] = static_cast<FileId>(7000 + n);
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind ? "50 Hz" : "60 Hz");
    g_hook_calls.clear();
    kvtest::reset_scenario(7, fps_kind);
    set_scene_file_ids(ids, 40);
    set_scene_hook(record_hook, 0, 1);
    // run_scripted_shootout resets the scenario: keep the hook and table.
    const SceneHook hook = g_scene_hook;
    kvtest::reset_scenario(7, fps_kind);
    g_scene_hook = hook;
    set_scene_file_ids(ids, 40);
    reset_motion_banks();
    set_game_state(1, kSituationShootout);
    int frames = 0;
    for (; frames < 20000 && get_game_state(1) == kSituationShootout; ++frames) {
      ShootoutState& st = g_shootout;
      if (get_game_state(2) == 5 && st.sub_step == 3 && !st.kick_taken) {
        kvtest::place_ball(-13600.0f, kBallRestHeight, (st.kick_index & 1u) ? 2000.0f : 0.0f);
        st.kick_taken = 1;
      }
      if (st.kick_taken && st.kick_result == kKickResultUnknown && is_player_id(st.kicker_id))
        player_by_id(st.kicker_id).action_flags = 1;
      kvtest::run_scenario_frames(1);
    }
    ASSERT_EQ(get_game_state(1), 10);
    ASSERT_EQ(g_hook_calls.size(), 2u);
    EXPECT_EQ(g_hook_calls[0].value, 1) << "on at the opening";
    EXPECT_EQ(g_hook_calls[0].level2, 1);
    EXPECT_EQ(g_hook_calls[0].scene_step, 3) << "once the scenes got ready";
    EXPECT_EQ(g_hook_calls[0].prepare_step, 0);
    EXPECT_EQ(g_hook_calls[1].value, 0) << "off at the end";
    EXPECT_EQ(g_hook_calls[1].level2, 7);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(g_resource_slots.slots[slot].file_id, 0u) << slot;
    for (int i = 0; i < kShootoutPropSlots; ++i) EXPECT_EQ(shootout_prop_slots()[i].model, nullptr);
  }
  reset_scene_hook();
  set_scene_file_ids(nullptr, 0);
  reset_motion_banks();
}

TEST(Shootout, SameSeedSameShootout) {
  run_scripted_shootout(11, 20000);
  const auto first = kvtest::capture_match();
  const ShootoutState a = g_shootout;
  run_scripted_shootout(11, 20000);
  EXPECT_EQ(kvtest::first_difference(first, kvtest::capture_match()), "");
  EXPECT_TRUE(a == g_shootout);
}

}  // namespace
