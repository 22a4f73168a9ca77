/*
 * Runs the load queue against archives written to a temporary folder, with the file server either
 * on its own thread or on the main thread. A test submits requests with a tag and then steps
 * frames until the queue is idle; on_loaded turns each completion record into an entry of g_done,
 * whose order and contents are then compared. The second fixture covers the start-up archives:
 * loading their tables of contents, the fallback to English, and the exit with a message when one
 * cannot be read.
 */
#include "filesys/load_queue_local.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filesys/middleware/thread_manager.h"
#include "sound/sound_output.h"
#include "support/filesys_env.h"
#include "platform/system.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "writers/afs_writer.h"
#include "writers/packed_block_writer.h"

namespace {

using kvtest::FilesysEnv;
using kvtest::pattern_bytes;

// Bounds the waiting in frames, so a queue that stalls fails the test instead of hanging it.
constexpr int kMaxFrames = 200;

struct Completion {
  std::uint32_t tag;
  FileId id;
  std::vector<std::uint8_t> data;
  bool failed;
};
// Global because the callback is a plain function pointer that can carry no fixture. SetUp empties
// it once the partition is loaded.
std::vector<Completion> g_done;

void on_loaded(LoadCompletionRecord* record) {
  // The bytes passed with the request come back at the start of the record, so word 0 is the tag.
  // A zero data word means that the load failed.
  Completion c{record->words[0], record->words[kCompletionFileIdWord], {}, record->words[kCompletionDataWord] == 0};
  std::uint32_t size = record->words[kCompletionSizeWord];
  if (!c.failed && size) {
    // The record holds a 32-bit arena address, which has to be translated before use. The bytes
    // are copied out here because the block is freed a few lines below.
    const auto* p = static_cast<const std::uint8_t*>(arena_ptr(record->words[kCompletionDataWord], size));
    EXPECT_NE(p, nullptr);
    if (p) c.data.assign(p, p + size);
  }
  if (!c.failed && size && memory_area_of(record->words[kCompletionDataWord]) != 255)
    heap_free(arena_ptr(record->words[kCompletionDataWord], 1));
  g_done.push_back(std::move(c));
}

std::vector<std::uint8_t> stored_block(const std::vector<std::uint8_t>& bytes) {
  // The last argument picks the packing: 0 stores the bytes as they are, 1 compresses them with
  // zlib.
  return writers::write_packed_block(bytes.data(), bytes.size(), 0);
}
std::vector<std::uint8_t> zlib_block(const std::vector<std::uint8_t>& bytes) {
  return writers::write_packed_block(bytes.data(), bytes.size(), 1);
}

// Partition 0's files: sized stored blocks, then zlib blocks, then a block
// whose stored count exceeds its bytes, then one plain byte.
std::vector<std::vector<std::uint8_t>> fixture_files() {
  std::vector<std::vector<std::uint8_t>> files;
  std::uint32_t seed = 10;
  // The sizes sit around the 2048-byte sector: empty, one byte, exactly one sector, one byte more,
  // and several. The seeds run on from 10 across both loops, and the load test rebuilds the
  // expected bytes by counting the same way.
  for (std::size_t size : {0u, 1u, 2048u, 2049u, 5000u}) files.push_back(stored_block(pattern_bytes(size, seed++)));
  for (std::size_t size : {1u, 2049u, 5000u}) files.push_back(zlib_block(pattern_bytes(size, seed++)));
  // The block claims 100000 bytes but 64 follow, so unpacking has to fail. It is file 8, and the
  // plain byte, which is no packed block, is file 9.
  files.push_back(writers::write_raw_packed_block(0, 100000, 100000, pattern_bytes(64, 3)));
  files.push_back({0x42});
  return files;
}

class LoadQueueTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    // The archive has to be on disk before its partition is loaded below. It is written in lower
    // case and opened in upper case, so the lookup must ignore case.
    env.write_file("0_sound.afs", writers::write_afs(fixture_files()));
    env.start(GetParam());
    init_load_queue(kArchiveFileSource);
    table.assign(kSectorBytes, 0);
    ASSERT_EQ(adxf_load_partition(0, "0_SOUND.AFS", nullptr, partition_info(0), table.data(), kSectorBytes), 0);
    while (adxf_GetPtStat(0) == kAdxfReading) adxt_wait_fssvr();
    ASSERT_EQ(adxf_GetPtStat(0), kAdxfComplete);
    // Entries left by an earlier test would upset the counts and orders checked later.
    g_done.clear();
  }

  // One game frame: the queue advances, the middleware gets its turn on the main thread, and the
  // wait lets the file server finish a pass. Without the wait, progress per frame would depend on
  // thread scheduling.
  void frame() {
    run_load_queue();
    adxm_exec_main();
    adxt_wait_next_fssvr_pass();
  }
  void run_until_idle() {
    for (int i = 0; i < kMaxFrames && !loads_idle(); ++i) frame();
    ASSERT_TRUE(loads_idle());
  }
  void submit(int index, std::uint32_t tag, std::uint32_t flags = 0) {
    // The tag is a parameter that is gone when the load completes, so the queue has to copy it
    // during the request.
    ASSERT_EQ(request_file_load_flags(make_file_id(0, index), on_loaded, &tag, sizeof tag, flags), 1);
  }
  std::vector<std::uint32_t> order() const {
    std::vector<std::uint32_t> tags;
    for (const Completion& c : g_done) tags.push_back(c.tag);
    return tags;
  }

  FilesysEnv env;
  std::vector<std::uint8_t> table;
};

TEST_P(LoadQueueTest, LoadsHandOverTheUnpackedBytes) {
  for (int i = 0; i < 8; ++i) submit(i, static_cast<std::uint32_t>(i));
  run_until_idle();
  ASSERT_EQ(g_done.size(), 8u);
  std::uint32_t seed = 10;
  std::size_t sizes[] = {0, 1, 2048, 2049, 5000, 1, 2049, 5000};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_done[i].id, make_file_id(0, i));
    EXPECT_EQ(g_done[i].data, pattern_bytes(sizes[i], seed++));
  }
}

// With reads settling in their frame, a load takes the same frames however
// the file server is scheduled: only the queue runs here, nothing waits on
// the server between frames.
TEST_P(LoadQueueTest, SettledReadsTakeAFixedNumberOfFrames) {
  // Switches process-wide behaviour, so it is turned off again at the end. The check inside the
  // loop is an EXPECT, which lets the test reach that line even when it fails.
  set_load_reads_settle(true);
  std::vector<int> frames_taken;
  for (int pass = 0; pass < 2; ++pass) {
    g_done.clear();
    for (int i : {2, 4, 6}) submit(i, static_cast<std::uint32_t>(i));
    int frames = 0;
    while (!loads_idle() && frames < kMaxFrames) {
      run_load_queue();
      ++frames;
    }
    EXPECT_EQ(g_done.size(), 3u);
    frames_taken.push_back(frames);
  }
  set_load_reads_settle(false);
  // Three loads at no more than three frames each.
  EXPECT_LE(frames_taken[0], 3 * 3);
  EXPECT_EQ(frames_taken[0], frames_taken[1]);
}

TEST_P(LoadQueueTest, UrgentRequestsRunFirstInTheirOwnOrder) {
  submit(1, 'A');
  submit(1, 'B');
  submit(1, 'C');
  // No frame has run yet, so 'A' is still waiting and can be overtaken. Urgent requests keep their
  // own order: 'V' goes behind 'U' and not in front of it.
  submit(1, 'U', kLoadUrgent);
  submit(1, 'V', kLoadUrgent);
  run_until_idle();
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{'U', 'V', 'A', 'B', 'C'}));
  g_done.clear();
  submit(1, 'U', kLoadUrgent);
  submit(1, 'V', kLoadUrgent);
  run_until_idle();
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{'U', 'V'}));
}

TEST_P(LoadQueueTest, CancelledRequestsNeverCallBack) {
  // Taken before any request, so that buffers still held at the end show up as a difference.
  std::uint32_t live_before = area_live_blocks(1);
  submit(4, 'R');
  submit(3, 'Q');
  submit(2, 'N');
  frame();  // 'R' is running now
  // File 3 is cancelled while it waits and file 4 while its read is under way. Neither may reach
  // the callback, and 'N' behind them must still load.
  EXPECT_EQ(cancel_load(make_file_id(0, 3)), 1);
  EXPECT_EQ(load_finished(make_file_id(0, 3)), 1);
  EXPECT_EQ(cancel_load(make_file_id(0, 4)), 1);
  run_until_idle();
  EXPECT_EQ(order(), std::vector<std::uint32_t>{'N'});
  // The cancelled read's raw buffer was freed with the rest.
  EXPECT_EQ(area_live_blocks(1), live_before);
  submit(1, 'X');
  submit(2, 'Y');
  // No frame has run since the two requests, so this cancels loads that have not started.
  cancel_all_loads();
  run_until_idle();
  EXPECT_EQ(order(), std::vector<std::uint32_t>{'N'});
}

TEST_P(LoadQueueTest, FailedLoadsCompleteWithoutDataAndTheQueueMovesOn) {
  submit(8, 'S');   // stored count larger than the file
  // The partition has files 0 to 9. A failed load still calls back, in its place in the order, so
  // a caller waiting for it is not left hanging.
  submit(40, 'M');  // no such file in the partition
  submit(1, 'G');
  run_until_idle();
  ASSERT_EQ(order(), (std::vector<std::uint32_t>{'S', 'M', 'G'}));
  EXPECT_TRUE(g_done[0].failed);
  EXPECT_TRUE(g_done[1].failed);
  EXPECT_FALSE(g_done[2].failed);
}

TEST_P(LoadQueueTest, RawLoadsReadIntoTheCallersBuffer) {
  // Reads fill whole sectors, so even the one-byte file needs a buffer of at least one sector.
  void* buffer = heap_memalign_in(1, 64, 2 * kSectorBytes);
  ASSERT_NE(buffer, nullptr);
  LoadOptions options;
  options.flags = kLoadRaw;
  options.data_buffer = buffer;
  std::uint32_t tag = 'W';
  ASSERT_EQ(request_file_load(make_file_id(0, 9), on_loaded, &tag, sizeof tag, &options), 1);
  run_until_idle();
  ASSERT_EQ(g_done.size(), 1u);
  // A raw load reports the size in whole sectors, 2048 for a file of one byte, since the partition
  // table keeps sector counts. An index without a file has size 0.
  ASSERT_EQ(g_done[0].data.size(), static_cast<std::size_t>(kSectorBytes));
  EXPECT_EQ(g_done[0].data[0], 0x42);
  EXPECT_EQ(static_cast<std::uint8_t*>(buffer)[0], 0x42);
  EXPECT_EQ(data_file_size(make_file_id(0, 9)), static_cast<std::uint32_t>(kSectorBytes));
  EXPECT_EQ(data_file_size(make_file_id(0, 400)), 0u);
}

TEST_P(LoadQueueTest, AFullRequestTableRefusesTheSubmission) {
  // A null callback and no user bytes are allowed. With no frame run in between, no entry is given
  // back and the table fills up.
  for (int i = 0; i < kLoadRequests; ++i) ASSERT_EQ(request_file_load_simple(make_file_id(0, 1), nullptr, nullptr, 0), 1);
  EXPECT_EQ(request_file_load_simple(make_file_id(0, 1), nullptr, nullptr, 0), 0);
  // Empties the table so that no request is left when the fixture goes away.
  cancel_all_loads();
  run_until_idle();
}

// The parameter goes straight to env.start: true gives the file server its own thread.
INSTANTIATE_TEST_SUITE_P(ServedBy, LoadQueueTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FileServerThread" : "MainThread"; });

// The start-up archives of the common data and of the text language.
void write_startup_archives(const FilesysEnv& env, const char* skip) {
  for (const char* name : {"0_sound.afs", "0_text.afs", "e_sound.afs", "e_text.afs"}) {
    // The skipped name is how a test leaves one archive out; null writes all four.
    if (skip && std::strcmp(name, skip) == 0) continue;
    env.write_file(name, writers::write_afs({stored_block(pattern_bytes(10, 1))}));
  }
}

class StartupArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    // English is marked as installed and chosen as text language, so the archives with the e_
    // prefix are the ones wanted.
    plat::registry_write("lang_e", "1");
    set_system_value(kSystemTextLanguage, 0);
  }
  FilesysEnv env;
};

TEST_F(StartupArchivesTest, LoadsTheFourTablesOfContents) {
  write_startup_archives(env, nullptr);
  env.start(true);
  init_data_archives();
  // The counts are checked right after the call, so init_data_archives has to wait for all four
  // tables before it returns.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(partition_info(p)->file_count, 1u) << p;
  EXPECT_EQ(g_partition_load.state, 0);
}

TEST_F(StartupArchivesTest, AMissingOrBrokenArchiveEndsWithTheFileMessage) {
  // The threadsafe style runs the test again in a fresh process for each expected exit, instead of
  // forking one in which server threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The archives are written inside the block because it runs in the child process. The exit code
  // is 0 even though the start failed, so the message is what tells this exit from a normal one.
  EXPECT_EXIT(
      {
        write_startup_archives(env, "e_text.afs");
        env.start(false);
        init_data_archives();
      },
      ::testing::ExitedWithCode(0), "Can't read file\\.");
  // Six bytes are fewer than the 8-byte header of magic and file count, so the archive opens but
  // its table cannot be read.
  EXPECT_EXIT(
      {
        write_startup_archives(env, nullptr);
        std::filesystem::resize_file(env.folder() + "0_text.afs", 6);
        env.start(false);
        init_data_archives();
      },
      ::testing::ExitedWithCode(0), "Can't read file\\.");
}

TEST_F(StartupArchivesTest, WithNoLanguageInstalledTheEnglishArchiveIsTakenAndAFailedReadEndsTheWait) {
  write_startup_archives(env, nullptr);
  std::filesystem::resize_file(env.folder() + "e_sound.afs", 6);
  env.start(true);
  plat::registry_write("lang_e", "0");
  // Code 3 (German) is not installed, nor is any other: English is read.
  ASSERT_EQ(load_archive_partition(0, 3, 1), 1);
  int polled = 0;
  for (; polled < 100000 && poll_partition_load() == 0; ++polled) {
    run_middleware_servers();
    adxt_wait_next_fssvr_pass();
  }
  // Polling again after the loop ended still gives 1, so a finished load can be asked about more
  // than once.
  EXPECT_EQ(poll_partition_load(), 1);
  EXPECT_EQ(partition_info(3)->file_count, 1u) << "e_text.afs";

  plat::registry_write("lang_e", "1");
  ASSERT_EQ(load_archive_partition(0, 1, 0), 1);
  int result = 0;
  // Keeps the result in a variable, because the value that ended the wait is what matters: 0 is
  // still reading, 1 is done and -1 is failed.
  for (int i = 0; i < 100000 && (result = poll_partition_load()) == 0; ++i) {
    run_middleware_servers();
    adxt_wait_next_fssvr_pass();
  }
  EXPECT_EQ(result, -1) << "an archive that cannot be read ends the wait with an error";
  EXPECT_EQ(g_partition_load.state, 0);
}

}  // namespace
