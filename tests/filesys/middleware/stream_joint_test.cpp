/*
 * Checks the two kinds of stream joint, the ring buffer and the one-shot memory block, and the
 * splitting of chunks. Space travels in a circle: a chunk taken from the free line is filled and
 * put on the data line, then taken from there and put back as free. Errors on a live ring joint go
 * to its own error function, while invalid handles are reported through the server manager's error
 * callback.
 */
#include "filesys/middleware/stream_joint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesys/middleware/server_manager.h"

namespace {

std::vector<std::string> g_texts;
std::vector<int> g_codes;

class StreamJointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_server_manager();
    reset_stream_joints();
    SJRBF_Init();
    SJMEM_Init();
    g_texts.clear();
    g_codes.clear();
    SVM_SetCbErr([](void*, const char* text) { g_texts.emplace_back(text); }, nullptr);
  }
  void TearDown() override {
    SJRBF_Finish();
    SJMEM_Finish();
    reset_server_manager();
  }
  static void record_code(void*, int code) { g_codes.push_back(code); }
};

TEST_F(StreamJointTest, RingChunkCrossingTheEndMirrorsTheExtraAreaToTheStart) {
  std::uint8_t buffer[12] = {};
  // Eight ring bytes plus four extra ones, which make up the 12 of the buffer.
  StreamJoint* j = SJRBF_Create(buffer, 8, 4);
  ASSERT_NE(j, nullptr);
  // Passing six bytes through both lines leaves the ring empty with its next chunk at offset 6.
  SjChunk free_chunk = sj_get_chunk(j, kChunkFree, 6);
  ASSERT_EQ(free_chunk.length, 6);
  sj_put_chunk(j, kChunkData, free_chunk);
  SjChunk data = sj_get_chunk(j, kChunkData, 6);
  ASSERT_EQ(data.length, 6);
  sj_put_chunk(j, kChunkFree, data);

  SjChunk wrap = sj_get_chunk(j, kChunkFree, 8);
  // From offset 6 there are two bytes to the end of the ring and four in the extra area, so only 6
  // of the 8 requested bytes come in one piece.
  EXPECT_EQ(wrap.length, 6);
  EXPECT_EQ(wrap.data, buffer + 6);
  for (int i = 0; i < 6; ++i) wrap.data[i] = static_cast<std::uint8_t>(0xA0 + i);
  sj_put_chunk(j, kChunkData, wrap);
  // Offsets 8..11 (the extra area) come back at 0..3.
  EXPECT_EQ(buffer[0], 0xA2);
  EXPECT_EQ(buffer[3], 0xA5);
  EXPECT_EQ(sj_amount(j, kChunkData), 6);
  // The data chunk reads on through the extra area in one piece.
  SjChunk read = sj_get_chunk(j, kChunkData, 100);
  EXPECT_EQ(read.data, buffer + 6);
  EXPECT_EQ(read.length, 6);
  EXPECT_EQ(read.data[5], 0xA5);
  sj_destroy(j);
}

TEST_F(StreamJointTest, UngetOfAChunkThatIsNotTheLastCallsTheErrorFunction) {
  std::uint8_t buffer[64];
  StreamJoint* j = SJRBF_Create(buffer, 64, 0);
  j->ops->set_error_function(j, record_code, nullptr);
  SjChunk first = sj_get_chunk(j, kChunkFree, 16);
  SjChunk second = sj_get_chunk(j, kChunkFree, 16);
  // Chunks have to go back in the reverse order of taking. The last one taken is second, at offset
  // 16, so first is refused and the free amount stays at 64 - 32 = 32.
  sj_unget_chunk(j, kChunkFree, first);
  EXPECT_EQ(g_codes, std::vector<int>{kJointOrderError});
  EXPECT_EQ(sj_amount(j, kChunkFree), 32);
  sj_unget_chunk(j, kChunkFree, second);
  sj_unget_chunk(j, kChunkFree, first);
  EXPECT_EQ(g_codes.size(), 1u);
  EXPECT_EQ(sj_amount(j, kChunkFree), 64);
  // An unknown line number is reported through the same error function.
  sj_get_chunk(j, 7, 1);
  EXPECT_EQ(g_codes.size(), 2u);
  sj_destroy(j);
}

TEST_F(StreamJointTest, MemoryJointIsConsumedOnceInChunks) {
  std::uint8_t buffer[10];
  StreamJoint* j = SJMEM_Create(buffer, 10);
  ASSERT_NE(j, nullptr);
  std::vector<int> lengths;
  for (int i = 0; i < 4; ++i) lengths.push_back(sj_get_chunk(j, kChunkData, 4).length);
  // Ten bytes in requests of four: the last chunk is cut to the two that remain, and an exhausted
  // joint returns length 0.
  EXPECT_EQ(lengths, (std::vector<int>{4, 4, 2, 0}));
  EXPECT_EQ(sj_amount(j, kChunkData), 0);
  sj_reset(j);
  SjChunk c = sj_get_chunk(j, kChunkData, 3);
  sj_unget_chunk(j, kChunkData, c);
  // The three bytes given back make the block whole again.
  EXPECT_EQ(sj_amount(j, kChunkData), 10);
  sj_destroy(j);
}

TEST_F(StreamJointTest, DestroyedAndNullJointsReportTheirCodes) {
  std::uint8_t buffer[16];
  StreamJoint* ring = SJRBF_Create(buffer, 16, 0);
  StreamJoint* mem = SJMEM_Create(buffer, 16);
  sj_destroy(ring);
  sj_destroy(mem);
  // The operations are called through their tables, so these checks do not depend on the ops
  // pointer inside a destroyed joint, and a null joint can be passed at all.
  kRingJointOps.amount(ring, kChunkData);
  kMemoryJointOps.get_chunk(mem, kChunkData, 1);
  kRingJointOps.reset(nullptr);
  EXPECT_EQ(g_texts, (std::vector<std::string>{"E2004090210 : Specified handle is invalid.",
                                               "E2004090242 : Specified handle is invalid.",
                                               "E2004090207 : NULL pointer is specified."}));
}

TEST_F(StreamJointTest, PoolsRunOutAndSplitKeepsTheRest) {
  std::uint8_t buffer[8];
  std::vector<StreamJoint*> all;
  // The joints can share one buffer, since only the number of handles matters here.
  for (int i = 0; i < kMemoryJointPool; ++i) all.push_back(SJMEM_Create(buffer, 8));
  EXPECT_EQ(SJMEM_Create(buffer, 8), nullptr);
  SjChunk head, rest;
  SJ_SplitChunk({buffer, 8}, 3, &head, &rest);
  EXPECT_EQ(head.length, 3);
  EXPECT_EQ(rest.data, buffer + 3);
  EXPECT_EQ(rest.length, 5);
  SJ_SplitChunk({buffer, 8}, 8, &head, &rest);
  // With nothing left over, the rest is a null chunk, not a pointer to the end of the buffer.
  EXPECT_EQ(rest.data, nullptr);
  EXPECT_EQ(rest.length, 0);
}

}  // namespace
