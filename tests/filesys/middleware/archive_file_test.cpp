/*
 * Tests the archive layer under the load queue: loading a partition's table of contents, opening
 * files by index, and reading them in whole sectors. Archives are built in memory, damaged where a
 * test needs it, and written to a temporary folder before the environment starts. Requests return
 * at once, so the helpers poll the status and wait on the file server until it is no longer
 * reading. The same tests run with the server on its own thread and on the calling thread.
 */
#include "filesys/middleware/archive_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filesys/middleware/thread_manager.h"
#include "support/filesys_env.h"
#include "writers/afs_writer.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

constexpr int kPartition = 7;
// Large enough for the 520-file archive and one less than the 601 files claimed by the damaged
// one.
constexpr std::uint32_t kCapacity = 600;

// The info points into the two vectors beside it. A copy would still point at the arrays of the
// original, so a Partition has to stay where it was built.
struct Partition {
  PartitionInfo info;
  std::vector<std::uint32_t> starts = std::vector<std::uint32_t>(kCapacity);
  std::vector<std::uint32_t> counts = std::vector<std::uint32_t>(kCapacity);
  Partition() {
    info.capacity = kCapacity;
    info.start_sectors = starts.data();
    info.sector_counts = counts.data();
  }
};

class ArchiveFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // Loads a partition with a table buffer of the given size; returns the
  // final status.
  int load(const char* name, std::int32_t buffer_size = 2 * kSectorBytes) {
    // The buffer is a member because the load goes on filling from it after the call that starts
    // it has returned.
    table.assign(buffer_size, 0);
    if (adxf_load_partition(kPartition, name, nullptr, &partition.info, table.data(), buffer_size) != 0)
      return kAdxfError;
    int status;
    while ((status = adxf_GetPtStat(kPartition)) == kAdxfReading) adxt_wait_fssvr();
    return status;
  }

  // Returns whole sectors, so the result is usually longer than the file and callers compare just
  // its first bytes. An empty file has 0 sectors, and its read completes with nothing.
  std::vector<std::uint8_t> read_whole(int index) {
    AdxfHandle* h = adxf_open_by_id(kPartition, index);
    // EXPECT and an explicit return, since ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_NE(h, nullptr);
    if (!h) return {};
    std::int32_t sectors = adxf_GetFsizeSct(h);
    // One byte more than is asked for, filled with 0xCD, reveals a read that writes past its last
    // sector.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(sectors) * kSectorBytes + 1, 0xCD);
    EXPECT_EQ(adxf_ReadNw32(h, sectors, out.data()), sectors);
    while (adxf_GetStat(h) == kAdxfReading) adxt_wait_fssvr();
    EXPECT_EQ(adxf_GetStat(h), kAdxfComplete);
    EXPECT_EQ(out.back(), 0xCD);  // nothing past the sectors asked for
    out.pop_back();
    adxf_close(h);
    return out;
  }

  FilesysEnv env;
  Partition partition;
  std::vector<std::uint8_t> table;
};

std::vector<std::vector<std::uint8_t>> sized_files() {
  std::vector<std::vector<std::uint8_t>> files;
  std::uint32_t seed = 1;
  for (std::size_t size : {0u, 1u, 2048u, 2049u, 5000u}) files.push_back(pattern_bytes(size, seed++));
  return files;
}

TEST_P(ArchiveFileTest, ReadsByIndexEqualTheWrittenBytes) {
  writers::AfsOptions gaps;
  gaps.gap_sectors = 1;  // entries' own offsets must be followed
  env.write_file("sizes.afs", writers::write_afs(sized_files(), gaps));
  env.start(GetParam());
  // Opened in upper case although written in lower case.
  ASSERT_EQ(load("SIZES.AFS"), kAdxfComplete);
  EXPECT_EQ(partition.info.file_count, 5u);
  std::vector<std::vector<std::uint8_t>> files = sized_files();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    std::vector<std::uint8_t> got = read_whole(i);
    ASSERT_EQ(got.size() % kSectorBytes, 0u);
    ASSERT_GE(got.size(), files[i].size());
    EXPECT_TRUE(std::equal(files[i].begin(), files[i].end(), got.begin()));
  }
}

TEST_P(ArchiveFileTest, TablesSpanningSeveralChunksAreRead) {
  std::vector<std::vector<std::uint8_t>> files;
  // Sizes run from 1 to 7 bytes, so no file is empty and the comparisons below always have
  // something to compare.
  for (int i = 0; i < 520; ++i) files.push_back(pattern_bytes(i % 7 + 1, i));
  env.write_file("many.afs", writers::write_afs(files));
  env.start(GetParam());
  // One sector holds 255 entries after the header: three chunks.
  ASSERT_EQ(load("many.afs", kSectorBytes), kAdxfComplete);
  EXPECT_EQ(partition.info.file_count, 520u);
  // The first chunk holds entries 0 to 254 and the second 256 more, up to 510. File 519 is
  // therefore described in the third chunk and file 300 in the second.
  std::vector<std::uint8_t> last = read_whole(519);
  EXPECT_TRUE(std::equal(files[519].begin(), files[519].end(), last.begin()));
  std::vector<std::uint8_t> middle = read_whole(300);
  EXPECT_TRUE(std::equal(files[300].begin(), files[300].end(), middle.begin()));
}

TEST_P(ArchiveFileTest, BrokenTablesAreRefused) {
  std::vector<std::uint8_t> good = writers::write_afs(sized_files());
  std::vector<std::uint8_t> bad_magic = good;
  bad_magic[1] = 'X';
  std::vector<std::uint8_t> fourth_byte = good;
  // The magic is compared over three letters, so a different fourth byte is accepted.
  fourth_byte[3] = 0x7F;
  std::vector<std::uint8_t> too_many = good;
  // The count is stored low byte first at offset 4: 0x59 and 0x02 give 0x0259, which is 601.
  too_many[4] = 0x59;  // 601 files: more than the partition holds
  too_many[5] = 0x02;
  std::vector<std::uint8_t> huge = good;
  // Sets bit 16, making 0x10005. Read as 16 bits this would look like a valid count of 5.
  huge[6] = 0x01;  // 65541 files
  std::vector<std::uint8_t> outside = good;
  // Entries are 8 bytes and follow the 8-byte header, so the last of the five starts at 40, with
  // its offset first.
  outside[8 + 8 * 4 + 1] = 0x40;  // last file's offset far past the end
  std::vector<std::uint8_t> unaligned = good;
  // The low byte of the third file's offset becomes 0x10, which is no multiple of the sector size.
  unaligned[8 + 8 * 2] = 0x10;
  env.write_file("magic.afs", bad_magic);
  env.write_file("fourth.afs", fourth_byte);
  env.write_file("many.afs", too_many);
  env.write_file("huge.afs", huge);
  env.write_file("outside.afs", outside);
  env.write_file("unaligned.afs", unaligned);
  env.write_file("short.afs", {'A', 'F'});
  env.start(GetParam());
  EXPECT_EQ(load("magic.afs"), kAdxfError);
  EXPECT_TRUE(env.saw_error("E0040701:Illigal format(not AFS).(adxf_GetPtStat)"));
  EXPECT_EQ(load("fourth.afs"), kAdxfComplete);
  // Forgets the message of the first archive, so the next check sees errors of the loads after
  // this point.
  env.clear_errors();
  EXPECT_EQ(load("many.afs"), kAdxfError);
  EXPECT_EQ(load("huge.afs"), kAdxfError);
  EXPECT_TRUE(env.saw_error("E0040702:Illigal number of file.(adxf_GetPtStat)"));
  EXPECT_EQ(load("outside.afs"), kAdxfError);
  EXPECT_EQ(load("unaligned.afs"), kAdxfError);
  EXPECT_EQ(load("short.afs"), kAdxfError);
  // All these loads go to the same partition, which held the valid fourth.afs for a while. The
  // open below shows that its files do not outlive the later refusals.
  EXPECT_EQ(load("missing.afs"), kAdxfError);
  EXPECT_TRUE(env.saw_error("E9040804:can't open file.(load partition)"));
  // A refused table leaves no file to open.
  EXPECT_EQ(adxf_open_by_id(kPartition, 0), nullptr);
}

TEST_P(ArchiveFileTest, HandleOperationsAtTheEdges) {
  env.write_file("sizes.afs", writers::write_afs(sized_files()));
  env.start(GetParam());
  ASSERT_EQ(load("sizes.afs"), kAdxfComplete);
  env.clear_errors();
  // Indexes run from 0 to 4, so 5 is the first one outside.
  EXPECT_EQ(adxf_open_by_id(kPartition, 5), nullptr);
  EXPECT_TRUE(env.saw_error("E9040828:'flid' is range outside."));
  AdxfHandle* h = adxf_open_by_id(kPartition, 4);
  ASSERT_NE(h, nullptr);
  // Positions count sectors: 5000 bytes take 3 sectors of 2048, so seeking to the end gives 3.
  EXPECT_EQ(adxf_Seek(h, 0, 2), 3);
  std::vector<std::uint8_t> buffer(3 * kSectorBytes);
  // At the end a read completes at once.
  EXPECT_EQ(adxf_ReadNw32(h, 1, buffer.data()), 0);
  EXPECT_EQ(adxf_GetStat(h), kAdxfComplete);
  // Relative to position 3 this would be -7, and it is held at the start.
  EXPECT_EQ(adxf_Seek(h, -10, 1), 0);
  EXPECT_EQ(adxf_ReadNw32(h, 3, buffer.data()), 3);
  // A second read while reading leaves the first alone.
  EXPECT_EQ(adxf_ReadNw32(h, 3, buffer.data()), 0);
  // The read may be under way or already over by now, depending on the server. Stopping has to
  // work either way and leave the status as stopped.
  EXPECT_GE(adxf_Stop(h), 0);
  EXPECT_EQ(adxf_GetStat(h), kAdxfStopped);
  adxf_close(h);
  // Only one table loads at a time.
  table.assign(kSectorBytes, 0);
  // This load fills the local object and the shared table buffer, so the test waits at its end
  // until partition 3 is no longer reading before both go away.
  Partition other;
  ASSERT_EQ(adxf_load_partition(3, "sizes.afs", nullptr, &other.info, table.data(), kSectorBytes), 0);
  env.clear_errors();
  EXPECT_EQ(adxf_load_partition(4, "sizes.afs", nullptr, &other.info, table.data(), kSectorBytes), -1);
  EXPECT_TRUE(env.saw_error("E20040917 : It is impossible to load AFS files in parallel."));
  while (adxf_GetPtStat(3) == kAdxfReading) adxt_wait_fssvr();
}

INSTANTIATE_TEST_SUITE_P(ServedBy, ArchiveFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FileServerThread" : "CallingThread"; });

}  // namespace
