/*
 * Checks streams that read a range of file sectors into a joint's free space. adxstm_exec_server
 * issues and collects the reads while cvfs_exec_servers carries them out on the device, so a
 * request can be finished there and still be in flight for the stream.
 */
#include "filesys/middleware/stream_handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "filesys/middleware/thread_manager.h"
#include "support/filesys_env.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

class StreamHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.write_file("DATA.BIN", pattern_bytes(4 * kSectorBytes, 5));
    env.start(false);
  }
  FilesysEnv env;
};

TEST_F(StreamHandleTest, RangeOfNoSectorsIsDoneAtOnceAndStartsAreClamped) {
  AdxStmHandle* h = adxstm_create(nullptr, kStreamSecondPoolSelector);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h - g_streams.handles, kStreamFirstPool);
  // Sector 10 lies past the end of the four-sector file, so no sectors remain of the three asked
  // for.
  adxstm_set_file(h, "DATA.BIN", nullptr, 10, 3);
  EXPECT_EQ(adxstm_length(h), 0);
  adxstm_start(h);
  EXPECT_EQ(adxstm_status(h), kStmDone);
  adxstm_destroy(h);
}

TEST_F(StreamHandleTest, SmallFreeChunksIssueNothingAndStopsWaitForTheReadInFlight) {
  std::vector<std::uint8_t> buffer(4 * kSectorBytes, 0);
  // One byte short of a sector: no free chunk can ever take a read.
  StreamJoint* small = SJRBF_Create(buffer.data(), kSectorBytes - 1, 0);
  AdxStmHandle* h = adxstm_create(small, 0);
  adxstm_set_file(h, "DATA.BIN", nullptr, 0, 4);
  adxstm_set_end_position(h, -1);
  adxstm_start(h);
  for (int i = 0; i < 3; ++i) adxt_exec_fssvr();
  EXPECT_EQ(h->in_flight, 0);
  EXPECT_EQ(adxstm_tell(h), 0);
  // The stream is stopped before the joint it was created with is destroyed.
  adxstm_stop_wait(h);
  sj_destroy(small);

  StreamJoint* joint = SJRBF_Create(buffer.data(), 4 * kSectorBytes, 0);
  adxstm_bind_joint(h, joint);
  // With a unit of one sector, the first read takes one although four are free.
  adxstm_set_read_unit(h, 1);
  adxstm_start(h);
  // One pass issues and completes the device read; stop it while the
  // stream still holds the request.
  adxstm_exec_server();
  cvfs_exec_servers();
  ASSERT_EQ(h->in_flight, 1);
  adxstm_stop_request(h);
  // The finished read is still collected: its sector turns up as data in the joint after the stop.
  adxstm_stop_wait(h);
  EXPECT_EQ(adxstm_status(h), kStmStopped);
  EXPECT_EQ(sj_amount(joint, kChunkData), kSectorBytes);
  std::vector<std::uint8_t> first(buffer.begin(), buffer.begin() + kSectorBytes);
  std::vector<std::uint8_t> expected = pattern_bytes(4 * kSectorBytes, 5);
  expected.resize(kSectorBytes);
  EXPECT_EQ(first, expected);
  adxstm_destroy(h);
  sj_destroy(joint);
}

TEST_F(StreamHandleTest, AFileThatCannotBeOpenedEndsTheStreamInError) {
  AdxStmHandle* h = adxstm_create(nullptr, 0);
  adxstm_set_file(h, "NONE.BIN", nullptr, 0, 1);
  // The error shows without adxstm_start or a server pass by the test.
  EXPECT_EQ(adxstm_status(h), kStmError);
  EXPECT_TRUE(env.saw_error("E02110501 adxstmf_stat_exec: can't open NONE.BIN"));
  adxstm_destroy(h);
}

}  // namespace
