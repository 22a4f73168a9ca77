/*
 * Runs the memory card calls against a real temporary folder and checks results, file contents and
 * limits. A request such as card_open or card_write leaves its outcome to be fetched with
 * card_sync, which last_result does for the tests. Written data stays with the handle until
 * card_close stores it scrambled on disk, so a file is examined only after its handle is closed.
 * The last test stands outside the fixture because it looks at the default root.
 */
#include "shell/console/memory_card.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/stored_file.h"

namespace {

namespace fs = std::filesystem;

class MemoryCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // clearing the folder first removes anything left under a reused id.
    root_ = fs::temp_directory_path() / ("kv_cards_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    set_card_root(root_.string());
  }
  void TearDown() override {
    // A failure still armed here would hit a write of a later test. Handles are closed while the
    // root still points to the temporary folder, and the folder goes last.
    plat::fail_next_stored_write(plat::StoredWriteError::None);
    card_close_all();
    set_card_root("");
    fs::remove_all(root_);
  }
  int last_result() {
    int command = 0, result = 0;
    EXPECT_EQ(card_sync(0, &command, &result), 1);
    return result;
  }
  // Gives a handle above 0 on success or one of the card error codes. The handle comes from
  // card_sync, not from card_open itself.
  int open(int port, int slot, const char* path, int mode) {
    card_open(port, slot, path, mode);
    return last_result();
  }
  std::vector<std::uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
};

TEST_F(MemoryCardTest, SaveFolderPathBecomesOneFileInTheCardFolder) {
  // Folders are numbered port * 4 + slot + 1, so port 1, slot 3 is 1 * 4 + 3 + 1 = 8. When folder
  // and file have the same name the two collapse into one file; otherwise the folder stays in the
  // path.
  EXPECT_EQ(card_host_path(0, 1, "/NAME/NAME"), root_.string() + "/folder2/NAME");
  EXPECT_EQ(card_host_path(1, 3, "/NAME/icon.sys"), root_.string() + "/folder8/NAME/icon.sys");
  // Names that could leave the card folder are refused.
  for (const char* bad : {"/../x", "/a/../../b", "/a//b", "/a\\b", "", "/a/./a"})
    EXPECT_EQ(card_host_path(0, 0, bad), "") << bad;
  EXPECT_EQ(card_host_path(2, 0, "/A/A"), "");
  EXPECT_EQ(open(0, 0, "/../../etc/passwd", kCardRead), kCardNoFile);
}

TEST_F(MemoryCardTest, RoundTripIsScrambledOnDiskAndReadsBackTheSame) {
  std::vector<std::uint8_t> data(5000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_EQ(card_make_dir(0, 1, "/SAVE"), 0);
  EXPECT_EQ(last_result(), 0);
  EXPECT_EQ(open(0, 1, "/SAVE/SAVE", kCardRead), kCardNoFile);
  int h = open(0, 1, "/SAVE/SAVE", kCardCreate | kCardRead | kCardWrite);
  ASSERT_GT(h, 0);
  card_write(h, data.data(), static_cast<std::int32_t>(data.size()));
  EXPECT_EQ(last_result(), 5000);
  card_close(h);
  EXPECT_EQ(last_result(), 0);
  fs::path file = root_ / "folder2" / "SAVE";
  std::vector<std::uint8_t> disk = file_bytes(file);
  ASSERT_EQ(disk.size(), data.size());
  EXPECT_NE(disk, data);
  std::vector<std::uint8_t> copy = data;
  // Applying the same stream to a copy must reproduce the file byte for byte, which pins the
  // stored format and not merely the fact that it differs from the plain data.
  xor_stream(copy.data(), copy.size(), 0);
  EXPECT_EQ(disk, copy);

  h = open(0, 1, "/SAVE/SAVE", kCardRead);
  ASSERT_GT(h, 0);
  std::vector<std::uint8_t> back(5000);
  card_read(h, back.data(), 5000);
  EXPECT_EQ(last_result(), 5000);
  EXPECT_EQ(back, data);
  // The position is already at 5000, the end of the data. A read there gives an error code and not
  // a count of 0.
  card_read(h, back.data(), 1);
  EXPECT_EQ(last_result(), kCardNoFile);  // past the end
  auto before = fs::last_write_time(file);
  card_close(h);  // not written to: nothing rewritten
  EXPECT_EQ(last_result(), 0);
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_EQ(card_open_handles(), 0);
}

TEST_F(MemoryCardTest, DummyHandlesAcceptEverythingAndLeaveNoFile) {
  // This name gets a handle that reports success for each request, with the full count for the
  // write, but closing it creates nothing on disk.
  int h = open(0, 0, "/SAVE/icon.sys", kCardCreate | kCardWrite);
  ASSERT_GT(h, 0);
  char bytes[16] = {};
  card_write(h, bytes, 16);
  EXPECT_EQ(last_result(), 16);
  card_seek(h, 100, 0);
  EXPECT_EQ(last_result(), 0);
  card_close(h);
  EXPECT_EQ(last_result(), 0);
  EXPECT_FALSE(fs::exists(root_ / "folder1" / "SAVE" / "icon.sys"));
}

TEST_F(MemoryCardTest, SeeksAndWritesStayInsideTheCardCapacity) {
  int h = open(0, 0, "/BIG/BIG", kCardCreate | kCardWrite);
  ASSERT_GT(h, 0);
  struct Case {
    std::int32_t offset;
    int origin;
    int result;
  };
  // The cases share one handle, so their order matters: the seek to 10 makes -11 from the current
  // position come out at -1, which is refused. The capacity itself is a valid position. A refused
  // seek leaves the position alone, so the handle still stands at the capacity after the unknown
  // origin 7.
  for (Case c : {Case{-1, 0, kCardNoFile}, Case{10, 0, 0}, Case{-11, 1, kCardNoFile},
                 Case{kCardFileCapacity + 1, 0, kCardNoFile}, Case{kCardFileCapacity, 0, 0},
                 Case{0, 7, kCardNoFile}}) {
    card_seek(h, c.offset, c.origin);
    EXPECT_EQ(last_result(), c.result) << c.offset << " " << c.origin;
  }
  char b = 1;
  card_write(h, &b, 1);  // at the capacity: refused
  EXPECT_EQ(last_result(), kCardNoFile);
  // The result of this seek is not fetched; last_result below reports the latest command, the
  // write.
  card_seek(h, kCardFileCapacity - 1, 0);
  card_write(h, &b, 1);  // the last byte: fine, a full card file
  EXPECT_EQ(last_result(), 1);
  card_write(h, &b, -5);
  EXPECT_EQ(last_result(), kCardNoFile);
  card_close(h);
  EXPECT_EQ(last_result(), 0);
  EXPECT_EQ(fs::file_size(root_ / "folder1" / "BIG"), static_cast<std::uintmax_t>(kCardFileCapacity));
  // A file over the capacity (a broken or foreign file) is refused on open.
  std::ofstream(root_ / "folder1" / "HUGE", std::ios::binary)
      << std::string(static_cast<std::size_t>(kCardFileCapacity) + 1, 'x');
  EXPECT_EQ(open(0, 0, "/HUGE/HUGE", kCardRead), kCardOpenFailed);
  EXPECT_EQ(card_open_handles(), 0);
}

TEST_F(MemoryCardTest, FailedWriteBackKeepsTheDataForAnotherTry) {
  int h = open(0, 0, "/KEEP/KEEP", kCardCreate | kCardWrite);
  const char text[] = "season progress";
  card_write(h, text, sizeof text);
  // The failure applies to one write only. The first close therefore fails but keeps the handle
  // open with its data, and the second close stores it.
  plat::fail_next_stored_write(plat::StoredWriteError::NoSpace);
  card_close(h);
  EXPECT_EQ(last_result(), kCardNoFile);
  EXPECT_TRUE(card_handle_has_data(h));
  EXPECT_FALSE(fs::exists(root_ / "folder1" / "KEEP"));
  card_close(h);
  EXPECT_EQ(last_result(), 0);
  h = open(0, 0, "/KEEP/KEEP", kCardRead);
  char back[sizeof text] = {};
  card_read(h, back, sizeof back);
  EXPECT_STREQ(back, text);
  card_close(h);
  card_close(h);
  EXPECT_EQ(last_result(), kCardNoFile);  // no longer open
}

TEST_F(MemoryCardTest, ListingIsBoundedByModeAndCapacity) {
  fs::create_directories(root_ / "folder3");
  for (const char* n : {"A1", "A2", "A3", "B1", "A_a_name_longer_than_thirty_two_chars"})
    std::ofstream(root_ / "folder3" / n) << "12345";
  std::vector<CardDirEntry> table(8);
  // Four names match, and the table limit of 2 splits them over two calls. Mode 0 starts a listing
  // and mode 1 continues it behind the entries already in the table, so the second result is the
  // running total 4 and table[3] holds the long name, cut from 37 to 32 characters.
  card_list_dir(0, 2, "/A*", 0, 2, table.data());
  EXPECT_EQ(last_result(), 2);
  card_list_dir(0, 2, "/A*", 1, 2, table.data());
  EXPECT_EQ(last_result(), 4);
  EXPECT_EQ(card_entry_name(table[0]), "A1");
  EXPECT_EQ(card_entry_size(table[0]), 5u);
  EXPECT_EQ(card_entry_attributes(table[0]), 0x20);
  EXPECT_GE(card_entry_modified(table[0]).year, 2000);
  EXPECT_EQ(card_entry_name(table[3]).size(), 32u);
  card_list_dir(0, 2, "/A*", -1, 2, table.data());
  EXPECT_EQ(last_result(), 0);
  // Slot 3 maps to folder4, which was never created; that counts as an empty listing and not as an
  // error.
  card_list_dir(0, 3, "/*", 0, 8, table.data());  // empty card
  EXPECT_EQ(last_result(), 0);
}

TEST_F(MemoryCardTest, DeleteAndBrokenFiles) {
  // Deleting a name that does not exist gives the same result 0 as a real deletion, so only a look
  // at the disk tells them apart.
  card_delete(0, 0, "/NONE");
  EXPECT_EQ(last_result(), 0);
  fs::create_directories(root_ / "folder1" / "DIR");
  std::ofstream(root_ / "folder1" / "GONE") << "x";
  card_delete(0, 0, "/GONE");
  EXPECT_EQ(last_result(), 0);
  card_delete(0, 0, "/DIR");
  EXPECT_EQ(last_result(), 0);
  EXPECT_FALSE(fs::exists(root_ / "folder1" / "DIR"));
  // An unreadable save (a folder where the file should be) fails to open.
  fs::create_directories(root_ / "folder1" / "ODD");
  EXPECT_EQ(open(0, 0, "/ODD/ODD", kCardRead), kCardNoFile);
  int type = 0, free = 0, formatted = 0;
  card_get_info(0, 0, &type, &free, &formatted);
  EXPECT_EQ(last_result(), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(free, 16000);
  EXPECT_EQ(formatted, 1);
  card_path_query(0, 0, "/X");
  // The result starts at 5 so that the 0 expected below must have been written by card_sync.
  int command = 0, result = 5;
  card_sync(0, &command, &result);
  EXPECT_EQ(command, kCardCmdPathQuery);
  EXPECT_EQ(result, 0);
}

TEST(MemoryCardRoot, DefaultRootIsAFolderInTheUserFolder) {
  set_card_root("");
  // Only the tail of the path is compared, because the user folder before it depends on the
  // machine.
  EXPECT_NE(card_root().find("Kickvale 5 DEMO 2/memory cards"), std::string::npos);
  EXPECT_NE(card_root()[0], '\0');
}

}  // namespace
