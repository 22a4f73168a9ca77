// The scene director on a scene list of its own: scene time and skips, the
// half rate, a scene without its files, and the camera shots a scene
// starts. No data set: the shot table comes from the data writer, and the
// scenes used need no motion file (scene 5) or lack theirs.
#include "presentation/scenes/event_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "modes/match_sequence.h"
#include "presentation/camera_kinds.h"
#include "presentation/match_camera.h"
#include "presentation/presentation.h"
#include "presentation/scenes/scene_preload.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "core/fade.h"
#include "core/random.h"
#include "writers/scene_shot_writer.h"

namespace {

constexpr std::uint32_t kSkipOne = 0x4000;
constexpr std::uint32_t kSkipAll = 0x8;

SceneShotTable demo_table() {
  const std::vector<std::uint8_t> bytes = writers::write_scene_shot_table(writers::demo_scene_shot_spec());
  SceneShotTable t;
  const char* error = nullptr;
  EXPECT_TRUE(parse_scene_shot_file(bytes.data(), bytes.size(), &t, &error)) << (error ? error : "");
  return t;
}

class Director : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sequence = SequenceState{};
    reset_event_scenes();
    reset_scene_shot_table();
    reset_random_streams();
    clear_system_modes();
    set_system_mode(0, kModeMatchSequence);
    g_controller_slots = ControllerSlotTable{};
    g_pad_library.states[0].pressed = 0;
    g_sim_rate.sim_fps = 60;
    g_match_camera = MatchCamera{};
    reset_match_camera();
    reset_screen_fade();
    install_scene_shot_table(demo_table());
  }
  void TearDown() override {
    leave_scene_rate();
    reset_scene_shot_table();
    g_pad_library.states[0].pressed = 0;
  }
  // A list of the given scene ids, all pending.
  void list(std::initializer_list<int> ids) {
    int n = 0;
    for (int id : ids) {
      g_sequence.list[n++].id = static_cast<std::uint8_t>(id);
      g_sequence.scene_mask |= 1u << (id - 1);
    }
    g_sequence.count = static_cast<std::uint8_t>(n);
  }
  // One frame of the scenes step, as the sequence runs it, and the fade's
  // step of the task list.
  void frame() {
    advance_scene();
    update_scene_preload();
    run_event_scene();
    drive_scene_camera();
    draw_screen_fade();
  }
  // Frames until the current scene leaves its running step (bounded).
  int frames_running(int limit = 4000) {
    int f = 0;
    while (g_event_scenes.step != 3 && f < limit) frame(), ++f;
    int running = 0;
    while (g_event_scenes.step == 3 && running < limit) frame(), ++running;
    return running;
  }
};

TEST_F(Director, AHalfRateSceneOfFourSecondsRunsTheFrameCountOfItsTime) {
  // Scene 5 (slot 3): 4 seconds at half rate. Its time is up at
  // 4 x fps / 2 - 12 frames of its counter.
  for (int fps : {60, 50}) {
    SCOPED_TRACE(fps);
    SetUp();
    g_sim_rate.sim_fps = static_cast<std::uint8_t>(fps);
    list({5});
    const int running = frames_running();
    EXPECT_GT(running, 1);
    EXPECT_TRUE(g_sequence.flags & seqflag::kHalfWindow);
    // The counter starts at 0 in the set-up frame (the fade-in counts);
    // the runner adds 1 each frame before the check.
    EXPECT_EQ(g_sequence.scene_frames, static_cast<std::uint32_t>(4 * fps / 2 - 12));
    // Its shot ran 4 seconds of camera time at half rate.
    EXPECT_EQ(g_event_scenes.shot_number, 16);
    EXPECT_FLOAT_EQ(g_event_scenes.shot_frames, 120.0f);
    for (int i = 0; i < 2000 && g_sequence.scene_mask; ++i) frame();
    EXPECT_EQ(g_sequence.scene_mask, 0u);
    EXPECT_FALSE(g_sequence.flags & seqflag::kHalfWindow) << "the scene restores the full rate";
  }
}

// The stadium show (scene 3) chooses its show list from the sequence's
// flags once it has entered the show camera, whose entry clears the choice.
TEST_F(Director, TheStadiumShowChoosesItsShowListAfterEnteringTheShowCamera) {
  set_camera_kind_callback(change_camera_kind);
  struct Case {
    int id;
    std::uint32_t flags;
    int scene_state;
  };
  for (const Case& c : {Case{3, 1u << 20, 3}, Case{3, 1u << 17, 2}, Case{3, 0, 1}}) {
    SCOPED_TRACE(c.id);
    SetUp();
    change_camera_kind(0);
    g_sequence.flags |= c.flags;
    list({c.id});
    for (int i = 0; i < 2000 && get_camera_kind() != 24; ++i) frame();
    ASSERT_EQ(get_camera_kind(), 24);
    EXPECT_EQ(g_scene_camera.scene_state, c.scene_state);
  }
  change_camera_kind(0);
  set_camera_kind_callback(nullptr);
}

TEST_F(Director, SkipOneEndsTheSceneAndSkipAllTheSequence) {
  // Scene 5 (no motion file), then scene 3 (slot 2, the stadium show, no
  // motion file either).
  list({5, 3});
  int f = 0;
  while (g_event_scenes.step != 3 && f++ < 2000) frame();
  ASSERT_EQ(g_event_scenes.step, 3);
  g_pad_library.states[0].pressed = kSkipOne;
  frame();
  g_pad_library.states[0].pressed = 0;
  EXPECT_GE(g_event_scenes.step, 4) << "the skip ends the running step";
  EXPECT_LT(g_sequence.scene_frames, 60u);
  for (int i = 0; i < 2000 && (g_sequence.scene_mask & (1u << 4)); ++i) frame();
  EXPECT_FALSE(g_sequence.scene_mask & (1u << 4));
  frame();
  EXPECT_EQ(g_sequence.kind, 2) << "the next scene plays";
  EXPECT_TRUE(g_sequence.scene_mask & (1u << 2));

  // Skip all: the current scene fades out and leaves, then nothing else
  // plays.
  SetUp();
  list({5, 3});
  f = 0;
  while (g_event_scenes.step != 3 && f++ < 2000) frame();
  g_pad_library.states[0].pressed = kSkipAll;
  frame();
  g_pad_library.states[0].pressed = 0;
  EXPECT_TRUE(g_sequence.flags & seqflag::kSkipAll);
  bool next_played = false;
  for (int after = 0; g_sequence.scene_mask && after < 2000; ++after) {
    frame();
    next_played |= g_sequence.kind == 2;
  }
  EXPECT_EQ(g_sequence.scene_mask, 0u);
  EXPECT_FALSE(next_played) << "scene 3 never started";
}

TEST_F(Director, AMissingSceneFileLeavesTheSceneOut) {
  // Scene 12 needs motion file 65707 or 65706; nothing is installed here.
  // The preloader settles one kind a frame (the resident models at once),
  // then the gate finds no file and leaves the scene out unseen.
  list({12, 5});
  int f = 0;
  for (; f < 16 && (g_sequence.scene_mask & (1u << 11)); ++f) {
    frame();
    EXPECT_EQ(g_event_scenes.driver, kDriverNone) << "no shot was started for it";
    EXPECT_LE(g_event_scenes.step, 0) << "it never reached its set-up";
  }
  EXPECT_FALSE(g_sequence.scene_mask & (1u << 11)) << "left out within a few frames";
  EXPECT_LE(f, 9);
  EXPECT_EQ(g_event_scenes.scenes_skipped, 1);
  EXPECT_TRUE(g_scene_preload.failed & scenekind::kMotionFile);
  // Without a shot table every scene is left out, even one needing no file.
  reset_scene_shot_table();
  for (int i = 0; i < 16 && g_sequence.scene_mask; ++i) frame();
  EXPECT_EQ(g_sequence.scene_mask, 0u);
  EXPECT_EQ(g_event_scenes.scenes_skipped, 2);
}

TEST_F(Director, ShotRowsVariantsMirrorAndSubjects) {
  // Variant 4 of a three-row shot plays row 1.
  start_scene_shot(20, 2.0f, 4);
  EXPECT_EQ(g_event_scenes.shot_variant, 1);
  EXPECT_EQ(g_event_scenes.driver, kDriverShot);
  EXPECT_FLOAT_EQ(g_event_scenes.shot_frames, 120.0f);
  // Beyond the table: nothing starts.
  reset_event_scenes();
  EXPECT_EQ(start_scene_shot(97, 2.0f, 0), 97);
  EXPECT_EQ(g_event_scenes.driver, kDriverNone);
  // At half rate a 5-second shot runs 150 frames.
  g_sequence.flags |= seqflag::kHalfWindow;
  start_scene_shot(76, 5.0f, 255);
  EXPECT_FLOAT_EQ(g_event_scenes.shot_frames, 150.0f);
  g_sequence.flags &= ~seqflag::kHalfWindow;
  // Shared rows: 77 plays 76's rows mirrored (x mirrored, time reversed).
  EXPECT_EQ(get_path_mirror(), 0);
  start_scene_shot(77, 5.0f, 0);
  EXPECT_EQ(get_path_mirror(), kShotMirrorXReversed);
}

TEST_F(Director, MirroredShotsExchangeTheirSectionCues) {
  SceneShotTable t = demo_table();
  struct Case {
    std::uint16_t mask;
    int shot;  // 76 plain, 77 mirrored
    std::uint8_t shown;
  };
  const Case cases[] = {{4, 76, 4}, {4, 77, 8}, {8, 77, 4}, {12, 77, 12}, {0x11, 77, 0x11}, {0x14, 77, 0x18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    for (SceneShotRow& row : t.rows) row.cue_mask = c.mask;
    install_scene_shot_table(t);
    start_scene_shot(c.shot, 1.0f, 0);
    EXPECT_EQ(scene_fx_mask(), c.shown);
  }
  // A row with lock mode 0 leaves the camera subject as it was; one with a
  // lock names a cast entry: the player the scene put there (player 9 in
  // entry 3), the referee's figure for an empty entry.
  set_camera_mode(7);
  start_scene_shot(76, 1.0f, 0);
  EXPECT_EQ(camera_subject0(), 7);
  t.rows[t.shots[76].first_row].lock_mode = 1;
  t.rows[t.shots[76].first_row].subject = 3;
  install_scene_shot_table(t);
  g_sequence.lineup[0][3] = 9;
  g_match_players.slots[9].id = 9;
  start_scene_shot(76, 1.0f, 0);
  EXPECT_EQ(camera_subject0(), 9);
  g_sequence.lineup[0][3] = 0;
  start_scene_shot(76, 1.0f, 0);
  EXPECT_EQ(camera_subject0(), 0);
}

// The kick-off groups' shots film the group the scene formed: each follows
// the player put in its cast entry (92 the leader, 93 the facing pair, 94
// the keeper, 95 the lone player) from in front of him, wherever he stands
// and whichever way he faces.
TEST_F(Director, TheKickOffGroupShotsFollowThePlayerInTheirCastEntry) {
  struct Case {
    int shot, entry;
    float x, z;
    std::uint16_t facing;
  };
  const Case cases[] = {{92, 0, -4000.0f, 2500.0f, 0x1000},
                        {93, 5, 3000.0f, -2000.0f, 0x9000},
                        {94, 1, -12057.0f, 0.0f, 0x0000},
                        {95, 2, 1500.0f, 6000.0f, 0xC000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    constexpr int kId = 9;
    g_sequence.lineup[c.entry / 11][c.entry % 11] = kId;
    MatchPlayer& p = g_match_players.slots[kId];
    p.id = kId;
    p.x = c.x;
    p.y = 0.0f;
    p.z = c.z;
    p.facing = c.facing;
    start_scene_shot(c.shot, 4.0f, 255);
    EXPECT_EQ(camera_subject0(), kId);
    for (int i = 0; i < 60; ++i) drive_scene_camera();
    const CamVec eye = g_match_camera.eye, target = g_match_camera.target;
    const float ex = eye.x - c.x, ez = eye.z - c.z;
    const float fx = static_cast<float>(dir_step_x(c.facing, 4096)) / 4096.0f;
    const float fz = static_cast<float>(dir_step_z(c.facing, 4096)) / 4096.0f;
    EXPECT_GT(ex * fx + ez * fz, 300.0f) << "the eye stands in front of him";
    EXPECT_LT(std::hypot(ex, ez), 2500.0f) << "close to him";
    EXPECT_LT(std::hypot(target.x - c.x, target.z - c.z), 800.0f) << "looking at him";
    // From his boots to his head (about 460 units up), he is in the
    // picture (448 high on the console screen).
    const float depth = std::hypot(target.x - eye.x, target.z - eye.z);
    for (float y : {0.0f, -460.0f})
      EXPECT_LT(std::fabs(g_match_camera.projection_distance * (y - target.y) / depth), 224.0f) << "at height " << y;
    g_sequence.lineup[c.entry / 11][c.entry % 11] = 0;
  }
}

TEST_F(Director, TheCameraFollowsItsShotWhileTheDriverRuns) {
  list({5});
  int f = 0;
  while (g_event_scenes.step != 3 && f++ < 2000) frame();
  ASSERT_EQ(g_event_scenes.driver, kDriverShot);
  const CamVec before = g_match_camera.eye;
  for (int i = 0; i < 60; ++i) frame();
  const CamVec after = g_match_camera.eye;
  EXPECT_TRUE(before.x != after.x || before.y != after.y || before.z != after.z) << "the shot moves the eye";
}

}  // namespace
