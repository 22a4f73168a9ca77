// The end-of-period scene on the generated installation, at both rates: the
// scene reads its camera file into resource slot 5 and its bank of scene
// motions into motion bank slot 5 through the game's load queue, the
// players' pair and group scenes join once the bank is in, and the scene
// lets the slot go when it ends. A bank that never arrives, or a closing
// fade that never finishes, does not hold the match up.
#include <gtest/gtest.h>

#include <string>

#include "core/fade.h"
#include "core/random.h"
#include "filesys/load_queue.h"
#include "filesys/middleware/thread_manager.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_scores.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"
#include "support/filesys_env.h"
#include "support/stuck_loads.h"
#include "support/test_install.h"

namespace {

constexpr int kSceneSlot = 5;

void set_score(int goals0, int goals1) {
  const int goals[2] = {goals0, goals1};
  for (int s = 0; s < 2; ++s) {
    SideMatchRecord& r = side_match_record(s);
    r.goals = static_cast<std::int16_t>(goals[s]);
    r.period_goals[0] = static_cast<std::int16_t>(goals[s]);
  }
}

// What one end scene did, frame by frame.
struct EndRun {
  bool handed_over = false;
  int frames = 0;            // from the whistle to the hand-over
  int bank_frame = -1;       // the first frame with the bank flag set
  bool camera_file_held = false;
  bool bank_held = false;
  bool scene_acted = false;  // a pair or group scene aligned or acted
  std::uint16_t duration = 0;
  std::uint8_t bank_key = 160;
};

class PeriodEndScene : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
  }
  void TearDown() override {
    resource_slot_release(kSceneSlot);
    set_scene_file_ids(nullptr, 0);
    free_motion_bank(kSceneSlot);
    kvtest::reset_motion_world();
    init_load_queue(-1);
  }

  // A match a few seconds into the period, then the whistle.
  static void whistle(std::uint32_t seed, std::uint8_t period, int goals0, int goals1) {
    reset_random_streams();
    reset_screen_fade();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    set_motion_key_table(kMotionSetKeyTable.data());
    kvtest::reset_match_world(seed, GetParam().fps_kind);
    kvtest::give_sides_default_formation_cells();
    install_stoppage_handlers();
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    resource_slot_release(kSceneSlot);
    kvtest::start_open_play();
    kvtest::run_scenario_frames(3 * g_sim_rate.sim_fps);
    set_match_period(period);
    set_score(goals0, goals1);
    set_game_state(1, kSituationPeriodEnd);
    set_game_state(2, 0);
  }

  // Frames of the scene with the load queue served (and the screen fade
  // stepped unless `fade` is false) until the period change takes over.
  static EndRun run_scene(bool fade = true) {
    EndRun r;
    const int fps = g_sim_rate.sim_fps;
    for (; r.frames < 60 * fps && get_game_state(1) == kSituationPeriodEnd; ++r.frames) {
      kvtest::run_match_frames(1);
      if (fade) draw_screen_fade();
      run_load_queue();
      adxm_exec_main();
      const PeriodEndState& e = g_period_end;
      r.duration = e.end_duration;
      const ResourceSlot* slot = resource_slot(kSceneSlot);
      if (slot && slot->block && slot->file_id == scene_file_id(134)) r.camera_file_held = true;
      if (motion_bank_loaded(kSceneSlot) && e.bank_file != 0 && motion_bank_file(kSceneSlot) == e.bank_file) {
        r.bank_held = true;
        r.bank_key = static_cast<std::uint8_t>(find_motion_key(e.bank_file));
      }
      if ((e.end_flags & kEndBankLoaded) && r.bank_frame < 0) r.bank_frame = r.frames;
      for (const EndSceneSlot& s : e.slots)
        if (s.state == 1 || s.state == 2) r.scene_acted = true;
    }
    r.handed_over = get_game_state(1) != kSituationPeriodEnd;
    return r;
  }

  kvtest::FilesysEnv env;
};

// Half-time brings the period-change bank, full time the result bank; both
// scenes read the calm scene's camera file. With the bank in, the players
// meet for their pair and group scenes; at the end the camera file goes.
TEST_P(PeriodEndScene, TheSceneReadsItsCameraFileAndBankAndThePlayersMeetForTheirScenes) {
  const struct {
    const char* name;
    std::uint8_t period;
    int goals0, goals1;
    std::uint8_t bank_key;
  } cases[] = {
      {"half-time", 0, 1, 0, 149},
      {"full time", 1, 2, 1, 148},
  };
  bool any_scene = false;
  for (const auto& c : cases) {
    for (std::uint32_t seed : {11u, 12u}) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      whistle(seed, c.period, c.goals0, c.goals1);
      const EndRun r = run_scene();
      ASSERT_TRUE(r.handed_over) << "the end scene never handed over";
      EXPECT_TRUE(r.camera_file_held) << "the scene never read its camera file";
      EXPECT_TRUE(r.bank_held) << "the scene's bank never arrived";
      EXPECT_EQ(r.bank_key, c.bank_key);
      ASSERT_GE(r.bank_frame, 0) << "the bank flag was never set";
      EXPECT_LT(r.bank_frame, 2 * g_sim_rate.sim_fps) << "the bank took over two seconds";
      any_scene = any_scene || r.scene_acted;
      EXPECT_EQ(resource_slot(kSceneSlot)->file_id, 0u) << "the scene keeps its camera file after its end";
      // The scene ran its length, the closing fade a little more.
      EXPECT_GT(r.frames, static_cast<int>(r.duration));
      EXPECT_LT(r.frames, static_cast<int>(r.duration) + g_sim_rate.sim_fps);
    }
  }
  EXPECT_TRUE(any_scene) << "no pair or group scene came together in four end scenes";
}

// A load queue that never serves: the scene plays its gestures without the
// bank and ends on its own clock.
TEST_P(PeriodEndScene, ABankThatNeverArrivesLeavesTheSceneToEndOnTime) {
  whistle(11, 0, 1, 0);
  const kvtest::StuckLoadQueue stuck;
  const EndRun r = run_scene();
  ASSERT_TRUE(r.handed_over) << "the end scene waited for its bank";
  EXPECT_LT(r.bank_frame, 0) << "the bank flag without the bank";
  EXPECT_FALSE(r.scene_acted) << "a bank scene without the bank";
  EXPECT_LT(r.frames, static_cast<int>(r.duration) + g_sim_rate.sim_fps);
}

// A closing fade that never finishes is given up after two seconds.
TEST_P(PeriodEndScene, AClosingFadeThatNeverFinishesIsGivenUp) {
  whistle(11, 0, 1, 0);
  const EndRun r = run_scene(false);
  ASSERT_TRUE(r.handed_over) << "the end scene waited for its fade";
  const int fps = g_sim_rate.sim_fps;
  EXPECT_GE(r.frames, static_cast<int>(r.duration) + 2 * fps);
  EXPECT_LT(r.frames, static_cast<int>(r.duration) + 3 * fps);
}

INSTANTIATE_TEST_SUITE_P(Rates, PeriodEndScene, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
