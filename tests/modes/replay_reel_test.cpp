// The replay reel over clip files loaded through the load queue from a small
// archive: a clip whose recorded frames are a block in the middle of the
// ring, a clip too large for the clip buffer and one shorter than the ring;
// and the bounds of a scene's prop list.
#include "modes/replay_reel.h"

#include <gtest/gtest.h>

#include <vector>

#include "filesys/load_queue.h"
#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/thread_manager.h"
#include "platform/byte_order.h"
#include "presentation/replay_playback.h"
#include "shell/game_main.h"
#include "core/memory_area.h"
#include "support/filesys_env.h"
#include "writers/afs_writer.h"
#include "writers/packed_block_writer.h"

namespace {

enum : int { kClipMiddle, kClipTooLarge, kClipShort, kClipCount };
constexpr int kFirstRecorded = 100;
constexpr int kLastRecorded = 139;
// Steps from a stop request to the reel's end: 16 frames and the end step.
constexpr int kStopBound = 18;

// A ring image (and the four bytes after it) whose frames are empty but
// for a recorded block.
std::vector<std::uint8_t> clip_image(int first, int last, std::size_t size = kReplayRingBytes + 4) {
  std::vector<std::uint8_t> bytes(size, 0);
  for (int f = 0; f < kReplayRingFrames; ++f) {
    const std::size_t at = kReplayFrameBytes * static_cast<std::size_t>(f) + kReplayEmptyField;
    if (at + 2 > size) break;
    plat::store_u16_le(&bytes[at], f >= first && f <= last ? 1 : kReplayEmptyFrame);
  }
  return bytes;
}

class ReplayReel : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    clear_system_modes();
    reset_replay_playback();
    std::vector<std::vector<std::uint8_t>> files(kClipCount);
    files[kClipMiddle] = writers::write_packed_block(clip_image(kFirstRecorded, kLastRecorded), 1);
    files[kClipTooLarge] = writers::write_packed_block(clip_image(0, 299, kClipBufferBytes + 1), 1);
    files[kClipShort] = writers::write_packed_block(clip_image(0, 299, kReplayRingBytes - 1), 1);
    env.write_file("0_sound.afs", writers::write_afs(files));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    table.assign(kSectorBytes, 0);
    ASSERT_EQ(adxf_load_partition(0, "0_SOUND.AFS", nullptr, partition_info(0), table.data(), kSectorBytes), 0);
    while (adxf_GetPtStat(0) == kAdxfReading) adxt_wait_fssvr();
    clips[0].file = make_file_id(0, kClipMiddle);
    clips[1].file = make_file_id(0, kClipTooLarge);
    clips[2].file = make_file_id(0, kClipShort);
  }
  // Runs reel steps with the load queue between them; the frames played
  // (current replay frame after each step) until the reel ends or `limit`.
  std::vector<int> run(int limit, int stop_after = -1) {
    std::vector<int> frames;
    for (int i = 0; i < limit; ++i) {
      if (i == stop_after) request_replay_reel_stop();
      const int done = snapshot_playback_step();
      frames.push_back(replay_current_frame());
      if (done) {
        ended = true;
        break;
      }
      run_load_queue();
      adxm_exec_main();
      adxt_wait_next_fssvr_pass();
    }
    return frames;
  }
  kvtest::FilesysEnv env;
  std::vector<std::uint8_t> table;
  ReplayClipEntry clips[3];
  bool ended = false;
};

TEST_F(ReplayReel, OneClipPlaysItsRecordedFramesOnceAndEnds) {
  const std::uint32_t blocks = area_live_blocks(12) + area_live_blocks(1);
  start_replay_reel(0, clips, 1, [](int, int, int, int) {});
  const std::vector<int> frames = run(400);
  ASSERT_TRUE(ended);
  // The clip starts at its first recorded frame although its own start is
  // 0, and ends at its last.
  EXPECT_EQ(g_replay_reel.start, kFirstRecorded);
  EXPECT_EQ(g_replay_reel.end, kLastRecorded);
  EXPECT_EQ(frames.back(), kLastRecorded);
  EXPECT_LT(frames.size(), 60u);
  EXPECT_EQ(g_replay_reel.buffer, nullptr);
  EXPECT_EQ(area_live_blocks(12) + area_live_blocks(1), blocks);
  EXPECT_EQ(get_system_mode(1), 0u);
}

TEST_F(ReplayReel, ASceneCameraReelLoopsUntilStoppedWithin16Frames) {
  start_replay_reel(1, clips, 1, nullptr);
  run(300);
  ASSERT_FALSE(ended);  // 40 frames a pass: it went round several times
  const int at = replay_current_frame();
  const std::vector<int> frames = run(100, 0);
  ASSERT_TRUE(ended);
  EXPECT_LE(static_cast<int>(frames.size()), kStopBound);
  EXPECT_LE(frames.back(), at + 16);
}

TEST_F(ReplayReel, ClipFilesThatDoNotFitAreNotCopied) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    ended = false;
    // A recorded ring left from before: the refused clip must not play it.
    std::uint8_t* ring = replay_ring();
    ASSERT_NE(ring, nullptr);
    const std::vector<std::uint8_t> old = clip_image(0, 299);
    std::copy(old.begin(), old.begin() + kReplayRingBytes, ring);
    start_replay_reel(0, &clips[n], 1, nullptr);
    const std::vector<int> frames = run(100);
    ASSERT_TRUE(ended);
    EXPECT_EQ(g_replay_reel.start, 0);
    EXPECT_EQ(g_replay_reel.end, 0);
    EXPECT_TRUE(replay_frame_empty(150));
  }
}

TEST(ScenePropList, CountAndOffsetAreChecked) {
  std::vector<std::uint8_t> list(8 + 2 * kPropEntryBytes, 0);
  plat::store_u32_le(&list[0], 2);
  plat::store_u32_le(&list[4], 8);
  EXPECT_EQ(scene_prop_count(list.data(), list.size()), 2);
  plat::store_u32_le(&list[0], 3);  // one entry more than the bytes hold
  EXPECT_EQ(scene_prop_count(list.data(), list.size()), 0);
  plat::store_u32_le(&list[0], 0x80000000u);
  EXPECT_EQ(scene_prop_count(list.data(), list.size()), 0);
  plat::store_u32_le(&list[0], 1);
  plat::store_u32_le(&list[4], 0xfffffff0u);
  EXPECT_EQ(scene_prop_count(list.data(), list.size()), 0);
  // Mesh indices beyond the table leave null models; destroying skips them.
  plat::store_u32_le(&list[0], 2);
  plat::store_u32_le(&list[4], 8);
  plat::store_u32_le(&list[8], 5);
  ModelInstance* models[2] = {reinterpret_cast<ModelInstance*>(&list), reinterpret_cast<ModelInstance*>(&list)};
  create_scene_prop_models(models, list.data(), list.size(), SceneMeshTable{});
  EXPECT_EQ(models[0], nullptr);
  EXPECT_EQ(models[1], nullptr);
  destroy_scene_prop_models(models, list.data(), list.size());
}

}  // namespace
