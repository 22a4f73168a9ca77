// Scenes of a harness match on the generated installation, at both rates:
// a called foul reads its camera file (scene file 151) and a goal its own
// (scene file 140) into resource slot 5 through the game's load queue, the
// scene's camera plays bank shots out of that file, and the scene's end
// releases the slot once no path of it is playing.
#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "filesys/load_queue.h"
#include "filesys/middleware/thread_manager.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration_scene_harness.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/stoppage_handlers.h"
#include "presentation/camera_fixture.h"
#include "presentation/camera_kinds.h"
#include "presentation/goal_shots.h"
#include "presentation/scenes/scene_camera_bank.h"
#include "support/filesys_env.h"
#include "support/test_install.h"

namespace {

constexpr std::uint8_t kOffender = 15;  // side 1
constexpr std::uint8_t kVictim = 7;     // side 0
constexpr int kFoulSceneFile = 151;
constexpr int kPenaltySceneSet = 81;
constexpr int kGoalSceneFile = 140;

class SceneCameraMatch : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
  }
  void TearDown() override {
    resource_slot_release(kSceneCameraSlot);
    reset_scene_camera_bank();
    set_scene_file_ids(nullptr, 0);
    install_match_outputs(MatchOutputs{});
    free_motion_bank(5);
    kvtest::reset_motion_world();
    set_camera_kind_callback(nullptr);
    init_load_queue(-1);
  }
  // One match frame with the load queue served and the camera run.
  static void frame() {
    kvtest::run_match_frames(1);
    run_load_queue();
    adxm_exec_main();
    update_scene_camera();
  }
  kvtest::FilesysEnv env;
};

// True when the camera plays a path whose data lies in slot 5's block.
bool playing_a_path_of_slot_5() {
  const ResourceSlot* slot = resource_slot(kSceneCameraSlot);
  const CameraPath& p = g_match_camera.path;
  if (!slot || !slot->block || p.state != 2 || (p.kind & 15) != 4 || !p.chain[0]) return false;
  const auto* first = static_cast<const std::uint8_t*>(slot->block);
  return p.chain[0].bytes >= first && p.chain[0].bytes + p.chain[0].size <= first + slot->block_size;
}

TEST_P(SceneCameraMatch, TheFoulSceneReadsItsCameraFileAndPlaysItsPaths) {
  const int fps_kind = GetParam().fps_kind;
  // The foul camera picks its shots by chance: a few fouls, each from its
  // own seed, until one plays a bank shot.
  int bank_shots = 0;
  for (std::uint32_t seed = 1; seed <= 8 && bank_shots == 0; ++seed) {
    SCOPED_TRACE(seed);
    reset_random_streams();
    reset_screen_fade();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    cameratest::reset_cameras();
    kvtest::reset_match_world(4242 + seed, fps_kind);
    kvtest::give_sides_default_formation_cells();
    install_stoppage_handlers();
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    resource_slot_release(kSceneCameraSlot);
    kvtest::start_open_play();
    // A foul in side 1's penalty area: the penalty's scene, whose camera
    // turns to a bank shot on one draw in two.
    ASSERT_TRUE(kvtest::register_scene_motion_set(kPenaltySceneSet));
    kvtest::call_foul_at(kOffender, kVictim, 11000.0f, 300.0f, kCardNone);
    ASSERT_EQ(get_game_state(1), kSituationFoul);
    set_camera_kind(14);
    const int fps = g_sim_rate.sim_fps;
    bool held = false;
    bool released_under_a_path = false;
    for (int f = 0; f < 30 * fps && get_game_state(1) == kSituationFoul; ++f) {
      const ResourceSlot* slot = resource_slot(kSceneCameraSlot);
      const bool was_held = slot->file_id == scene_file_id(kFoulSceneFile) && slot->block;
      if (was_held && !held) {
        // The scene read its file into slot 5, whole, as the bank.
        held = true;
        sync_scene_camera_bank();
        EXPECT_EQ(installed_scene_camera_bank().view.shot_count, 32);
      }
      const bool path_before = playing_a_path_of_slot_5();
      frame();
      bank_shots += playing_a_path_of_slot_5() ? 1 : 0;
      // The scene's end lets its file go only once the camera has stopped
      // playing paths out of it.
      if (was_held && !slot->block && g_match_camera.path.state == 2 && path_before) released_under_a_path = true;
    }
    EXPECT_TRUE(held) << "the scene never read its camera file";
    EXPECT_NE(get_game_state(1), kSituationFoul);
    EXPECT_EQ(resource_slot(kSceneCameraSlot)->file_id, 0u) << "the scene keeps its file after its end";
    EXPECT_FALSE(released_under_a_path);
  }
  EXPECT_GT(bank_shots, 0) << "no foul camera shot played a path of the scene file";
}

// Each choreographed routine (celebration kinds 106..109) starts the
// celebration camera at its path shot, which films the routine along one of
// the routine's three paths of the goal scene's file.
TEST_P(SceneCameraMatch, TheGoalSceneReadsItsCameraFileAndFilmsTheRoutineAlongItsPaths) {
  const int fps_kind = GetParam().fps_kind;
  for (int kind = 106; kind <= 109; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    reset_random_streams();
    reset_screen_fade();
    cameratest::reset_cameras();
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    resource_slot_release(kSceneCameraSlot);
    MatchOutputs cameras;
    cameras.camera_kind = set_camera_kind;
    cameras.camera_step = set_camera_step;
    install_match_outputs(cameras);
    celebration_test::goal_with_kind(fps_kind, 4242, kind);
    ASSERT_EQ(get_game_state(1), kSituationGoal);
    EXPECT_EQ(get_camera_kind(), 19) << "the goal opens with the fly toward the goal";
    const int fps = g_sim_rate.sim_fps;
    bool held = false, released_under_a_path = false;
    int path_frames = 0, shot = 0;
    for (int f = 0; f < 60 * fps && get_game_state(1) == kSituationGoal; ++f) {
      const ResourceSlot* slot = resource_slot(kSceneCameraSlot);
      const bool was_held = slot->file_id == scene_file_id(kGoalSceneFile) && slot->block;
      held = held || was_held;
      const bool path_before = playing_a_path_of_slot_5();
      frame();
      if (playing_a_path_of_slot_5() && g_shot_director.type == 3) {
        ++path_frames;
        shot = g_shot_director.path;
      }
      if (was_held && !slot->block && g_match_camera.path.state == 2 && path_before) released_under_a_path = true;
    }
    EXPECT_TRUE(held) << "the goal never read its camera file";
    EXPECT_GT(path_frames, 0) << "the routine was never filmed along a path of the goal's file";
    const int first = 2 + 3 * (kind - 106);
    if (path_frames > 0) {
      EXPECT_GE(shot, first);
      EXPECT_LE(shot, first + 2);
    }
    EXPECT_NE(get_game_state(1), kSituationGoal);
    EXPECT_EQ(resource_slot(kSceneCameraSlot)->file_id, 0u) << "the goal keeps its file after its scene";
    EXPECT_FALSE(released_under_a_path);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneCameraMatch, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
