// The restart taker's motion pack loads through the game's load queue on a
// generated installation: it arrives in the extra motion bank slot (the
// pack bank) and its kinds resolve; another key frees and reloads the slot;
// a key with no file gives the load up at once, so nobody waits for it.
#include <gtest/gtest.h>

#include "filesys/load_queue.h"
#include "filesys/middleware/thread_manager.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "support/filesys_env.h"
#include "support/test_install.h"

namespace {

class RestartMotionPackLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    set_motion_key_table(kMotionSetKeyTable.data());
    ASSERT_TRUE(kvtest::copy_demo_data(env.folder()));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    init_data_archives();
    run_until_idle();
  }
  void TearDown() override {
    free_motion_bank(kExtraMotionBankSlot);
    init_load_queue(-1);
    kvtest::reset_motion_world();
  }
  // Frames until the extra slot is ready (at most `limit`).
  static int frames_until_ready(int limit) {
    int frames = 0;
    for (; frames < limit && !extra_motion_bank_ready(); ++frames) {
      run_load_queue();
      adxm_exec_main();
    }
    return frames;
  }
  static void run_until_idle() {
    for (int i = 0; i < 2000 && !loads_idle(); ++i) {
      run_load_queue();
      adxm_exec_main();
    }
  }
  kvtest::FilesysEnv env;
};

TEST_F(RestartMotionPackLoad, TheTakersPackArrivesInThePackBankThroughTheLoadQueue) {
  const int refused = g_motion_banks.refused;
  // The driven free kick's pack: queued, not there yet.
  load_extra_motion_bank(90);
  EXPECT_EQ(extra_motion_key(), 90);
  EXPECT_FALSE(extra_motion_bank_ready());
  EXPECT_EQ(motion_for_kind(21), kNoPackMotion);
  const int frames = frames_until_ready(2000);
  ASSERT_TRUE(extra_motion_bank_ready());
  EXPECT_GT(frames, 0);
  EXPECT_EQ(motion_bank_loaded(kExtraMotionBankSlot), 1);
  EXPECT_FALSE(motion_bank_given_up(kExtraMotionBankSlot));
  EXPECT_EQ(g_motion_banks.refused, refused);
  EXPECT_EQ(loaded_motion_pack(), 90);
  const std::uint16_t driven = motion_for_kind(21);
  ASSERT_NE(driven, kNoPackMotion);
  ASSERT_NE(motion_record(driven), nullptr);
  EXPECT_EQ(motion_length(driven), 160);

  // Another taker's pack takes the slot's place.
  load_extra_motion_bank(87);
  EXPECT_FALSE(extra_motion_bank_ready()) << "the old pack was not freed";
  EXPECT_EQ(motion_record(driven), nullptr);
  frames_until_ready(2000);
  ASSERT_TRUE(extra_motion_bank_ready());
  EXPECT_EQ(loaded_motion_pack(), 87);
  EXPECT_EQ(motion_for_kind(21), kNoPackMotion);
  EXPECT_NE(motion_for_kind(12), kNoPackMotion);
}

TEST_F(RestartMotionPackLoad, AKeyWithNoFileIsGivenUpAtOnce) {
  load_extra_motion_bank(kNoExtraMotionKey);
  EXPECT_TRUE(extra_motion_bank_ready());
  EXPECT_TRUE(motion_bank_given_up(kExtraMotionBankSlot));
  EXPECT_EQ(motion_bank_loaded(kExtraMotionBankSlot), 0);
  EXPECT_EQ(loaded_motion_pack(), -1);
  // The next load starts afresh.
  load_extra_motion_bank(84);
  EXPECT_FALSE(motion_bank_given_up(kExtraMotionBankSlot));
  EXPECT_FALSE(extra_motion_bank_ready());
  frames_until_ready(2000);
  EXPECT_EQ(loaded_motion_pack(), 84);
}

}  // namespace
