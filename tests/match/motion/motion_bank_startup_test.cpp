// The game's own load path for the base motion banks, on a generated
// installation: the boot-time reset installs the key table and the class
// hook, the start-up graphics loads bring in bank 0, and the match loading's
// banks 1 to 3 follow through the load queue.
#include <gtest/gtest.h>

#include "filesys/load_queue.h"
#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_table.h"
#include "modes/match_preparation.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "support/filesys_env.h"
#include "support/test_install.h"
#include "writers/demo_data.h"
#include "writers/motion_catalogue.h"

namespace {

class MotionBankStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    TexInit();
    reset_graphics_startup();
    reset_sim_rate();
    set_system_value(kSystemRateMode, 0);
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
  }
  void TearDown() override {
    for (int slot = 0; slot < kMotionBankSlots; ++slot) free_motion_bank(slot);
    reset_graphics_startup();
    TexTerm();
    kvtest::reset_motion_world();
    reset_sim_rate();
  }
  void run_until_idle() {
    for (int i = 0; i < 2000 && !loads_idle(); ++i) {
      run_load_queue();
      adxm_exec_main();
    }
    ASSERT_TRUE(loads_idle());
  }
  // Every id of [first, last] has its record and the catalogue's length and
  // speed.
  static void expect_loaded(int first, int last) {
    const auto rows = writers::motion_catalogue();
    for (int id = first; id <= last; ++id) {
      const MotionRecord* r = motion_record(static_cast<MotionId>(id));
      ASSERT_NE(r, nullptr) << id;
      EXPECT_EQ(motion_length(static_cast<MotionId>(id)), rows[static_cast<std::size_t>(id)].length) << id;
      EXPECT_EQ(record_travel_speed(r), rows[static_cast<std::size_t>(id)].speed) << id;
    }
  }
  kvtest::FilesysEnv env;
};

TEST_F(MotionBankStartupTest, StartupLoadsBankZeroAndTheMatchBanksFillTheWholeBaseTable) {
  reset_match_data();
  EXPECT_EQ(g_motion_banks.loaded_hook, &motion_bank_loaded_callback);
  EXPECT_EQ(motion_key(99), kMotionSetKeyTable[99]);
  EXPECT_EQ(g_motion_table.base_rate, 1.0f);

  load_graphics_startup_data();
  run_until_idle();
  EXPECT_EQ(g_motion_banks.refused, 0);
  EXPECT_EQ(motion_bank_loaded(0), 1);
  EXPECT_EQ(motion_bank_file(0), 0x1030au);
  // Bank 0 lives in its own memory area.
  EXPECT_EQ(memory_area_of(g_motion_banks.slots[0].data), motion_bank_area(0));
  expect_loaded(0, 540);
  EXPECT_EQ(motion_record(541), nullptr) << "bank 1 waits for the match";
  // The running motions move: their travel steps are in.
  EXPECT_NE(g_motion_table.travel_steps[kStandingMotion], 0u);

  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(load_motion_bank(slot), 1) << slot;
  run_until_idle();
  EXPECT_EQ(g_motion_banks.refused, 0);
  expect_loaded(541, kFirstCompositeMotion - 1);
  EXPECT_EQ(motion_record(kFirstCompositeMotion), nullptr);
  // A loaded base bank is kept.
  EXPECT_EQ(load_motion_bank(0), 0);
}

TEST(MatchDataReset, AtFiftyHertzTheMotionsStepByTheRateRatio) {
  kvtest::reset_motion_world();
  set_system_value(kSystemRateMode, 1);
  reset_match_data();
  EXPECT_EQ(g_motion_table.base_rate, 60.0f / 50.0f);
  EXPECT_EQ(sim_rate_mode_value(), 1);
  EXPECT_EQ(g_sim_rate.clock_fps, 50);
  set_system_value(kSystemRateMode, 0);
  reset_sim_rate();
  kvtest::reset_motion_world();
}

}  // namespace
