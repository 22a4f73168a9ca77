/*
 * Checks the state a boot leaves behind and the unpacking of boot files into registered
 * destinations. The BootedGame tests run the boot first and then read the records, club list, team
 * slots and names it filled. The BootPartsTest cases skip the boot: they build small files, load
 * them into emulated memory, register destinations by number and call the unpacker directly. One
 * death test hands the load callback a record naming a boot file and expects the process to end.
 */
#include "modes/boot_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modes/boot_fixture.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "writers/demo_league.h"
#include "writers/packed_block_writer.h"

namespace {

using kvtest::BootedGame;

TEST_F(BootedGame, BootFillsTheRecordWithItsDefaults) {
  ASSERT_GT(boot(), 0);
  const std::uint8_t* record = system_data();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(game_options(), game_options() + 17),
            (std::vector<std::uint8_t>{1, 2, 1, 0, 0, 3, 1, 1, 2, 2, 3, 3, 3, 35, 0, 1, 10}));
  EXPECT_EQ(std::vector<std::uint8_t>(sound_options(), sound_options() + 7),
            (std::vector<std::uint8_t>{0, 3, 15, 15, 15, 0, 0}));
  const std::uint8_t* view = view_options();
  EXPECT_EQ(view[0], 1);
  EXPECT_EQ(view[5], 2);
  EXPECT_EQ(view[7], 8);
  // Fields wider than a byte go through the little-endian loaders, so the expected values hold
  // whatever the host's byte order.
  EXPECT_EQ(plat::load_u16_le(view + 8), 0x13d);
  EXPECT_EQ(plat::load_u32_le(view + 12), 3u);
  EXPECT_EQ(plat::load_u16_le(system_block() + 64), 5739);
  EXPECT_EQ(system_block()[66], 1);
  EXPECT_EQ(plat::load_u32_le(record + 48), 1u);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(pad_config(n)[0], 1);
    EXPECT_EQ(pad_config(n)[15], 8);
    EXPECT_EQ(pad_config(n)[30], 19);
    EXPECT_EQ(pad_slot_24(n)[0], 5);
    // The byte falls by one per pad: 10 for pad 0, 9 for pad 1, down to 3 for pad 7.
    EXPECT_EQ(pad_slot_24(n)[3], 10 - n);
  }
  char name[46];
  get_user_name(name);
  EXPECT_STREQ(name, "----");
  // The copy in kind 1 was taken before the clock and the user name.
  EXPECT_EQ(std::memcmp(game_data(kDataSystemRecordCopy), record, sysrec::kClock), 0);
  EXPECT_NE(std::memcmp(game_data(kDataSystemRecordCopy) + sysrec::kUserName, record + sysrec::kUserName, 8), 0);
  // The empty emblem store.
  const std::uint8_t* store = game_data(kDataEmblemStore);
  EXPECT_EQ(plat::load_u32_le(store), 164u);
  EXPECT_EQ(store[4], 0);
  EXPECT_EQ(store[6], 153);
  EXPECT_EQ(store[155], 153);
}

TEST_F(BootedGame, TheClockIsStampedInBinaryCodedDecimal) {
  ASSERT_GT(boot(), 0);
  const std::uint8_t* clock = system_clock();
  plat::LocalTime now = plat::local_time();
  // Each nibble holds one decimal digit, the tens in the high one: 0x59 gives 5 * 10 + 9 = 59.
  auto from_bcd = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 15); };
  EXPECT_EQ(clock[0], 0);
  EXPECT_EQ(from_bcd(clock[7]), now.year % 100);
  EXPECT_GE(from_bcd(clock[6]), 1);
  EXPECT_LE(from_bcd(clock[6]), 12);
  EXPECT_LE(from_bcd(clock[1]), 59);
  EXPECT_LT(plat::load_u32_le(clock + 8), 0xffffu);
}

TEST_F(BootedGame, ClubListEntriesAndTeamRecordsAfterBoot) {
  ASSERT_GT(boot(), 0);
  for (TeamId id = kFirstClub; id <= kLastClub; ++id) {
    const std::uint8_t* entry = club_list_entry(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(plat::load_u16_le(entry + clubentry::kTeamId), id);
    EXPECT_EQ(plat::load_u32_le(entry + clubentry::kBaseEmblem), plat::load_u32_le(entry + clubentry::kCurrentEmblem));
    // The long name sits at the very start of the entry and ends in a zero, so the entry pointer
    // itself is read as a C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(entry), kTeamTable[id].long_name);
  }
  const std::uint8_t* record = team_slot_entry(100);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(plat::load_u16_le(record), 100);
  // Just the three letters are compared, without a terminator.
  EXPECT_EQ(std::memcmp(record + 2, kTeamTable[100].short_name, 3), 0);
  EXPECT_EQ(record[teamrec::kSquadOrder + 31], 31);
  // Kit slots of every team carry the reset byte.
  EXPECT_EQ(team_kit_slot(5, 3)[3], 88);
  EXPECT_EQ(team_kit_slot(150, 0)[3], 88);
  EXPECT_EQ(team_kit_word(5, 0)[0], 0x55);
}

TEST_F(BootedGame, TheUnregisteredPlaceholderIsTheTextLanguagesWord) {
  // The archives are mounted; the text language changes before the boot.
  set_system_value(kSystemTextLanguage, 5);
  ASSERT_GT(boot(), 0);
  char out[kPlayerNameBufferSize];
  player_name(0, 0, out);
  EXPECT_STREQ(out, "未登録");
  const std::uint8_t* raw = static_cast<const std::uint8_t*>(player_name(0, 4, out));
  // Form 4 gives 16-bit characters instead of UTF-8, so the first one is read as a number: 0x672a
  // is the code of 未.
  EXPECT_EQ(plat::load_u16_le(raw), 0x672a);
}

// Boot files built by hand, unpacked into registered destinations.
class BootPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    reset_boot_data();
  }
  // Copies the file's relocatable block into the emulated memory and fixes it.
  std::uint8_t* load(const std::vector<std::uint8_t>& file, std::size_t* size) {
    PackedBlockInfo info;
    // The checks here are EXPECTs because gtest's fatal ASSERTs need a function that returns void,
    // and this one returns the block.
    EXPECT_EQ(read_packed_header(file.data(), file.size(), &info), BlockError::None);
    *size = info.stored_size;
    // The caller owns the block and gives it back with heap_free.
    auto* block = static_cast<std::uint8_t*>(heap_malloc_in(2, *size));
    std::memcpy(block, file.data() + kPackedBlockHeaderSize, *size);
    BlockError e;
    EXPECT_NE(fixup_relative_pointers(block, *size, &e), nullptr);
    return block;
  }
};

TEST_F(BootPartsTest, PartsGoToTheirDestinationsAndAMissingPartLeavesItsDestinationRegistered) {
  std::vector<std::uint8_t> a(100, 7), b(40, 9);
  std::size_t size = 0;
  // A part's place in the list picks its destination, counted from the first number given to the
  // unpacker: a goes to 19, the null part stands for 20 and b goes to 21.
  std::uint8_t* block = load(writers::write_boot_file({&a, nullptr, &b}), &size);
  std::vector<std::uint8_t> da(100), db(40), dc(8, 1);
  set_unpack_destination(da.data(), da.size(), 19);
  set_unpack_destination(dc.data(), dc.size(), 20);
  set_unpack_destination(db.data(), db.size(), 21);
  ASSERT_EQ(unpack_boot_parts(block, size, 19, 24), BlockError::None);
  EXPECT_EQ(da, a);
  EXPECT_EQ(db, b);
  EXPECT_EQ(dc, std::vector<std::uint8_t>(8, 1));
  // Destination 20 stays registered: a later file covering it fills it.
  std::vector<std::uint8_t> c(8, 3);
  // The null first part keeps c at index 1, which is destination 20.
  std::uint8_t* second = load(writers::write_boot_file({nullptr, &c}), &size);
  ASSERT_EQ(unpack_boot_parts(second, size, 19, 24), BlockError::None);
  EXPECT_EQ(dc, c);
  heap_free(block);
  heap_free(second);
}

TEST_F(BootPartsTest, InconsistentFilesAreRefusedAndChangeNothing) {
  std::vector<std::uint8_t> a(100, 7), b(4000, 9);
  std::size_t size = 0;
  std::vector<std::uint8_t> da(100, 0), db(40, 0);
  const std::vector<std::uint8_t> untouched_a = da;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    // Runs after load has fixed the pointers, so it sees arena addresses rather than file offsets;
    // null leaves the block as written.
    void (*spoil)(std::uint8_t* block, std::size_t size);
  };
  const Case cases[] = {
      // The second part is larger than its destination: the first is not
      // unpacked either.
      {"part too large", writers::write_boot_file({&a, &b}), nullptr},
      {"entry past the end", writers::write_boot_file({&a, &b}),
       [](std::uint8_t* block, std::size_t size) {
         // The word at offset 4 holds the table's arena address. Taking the block's own address
         // from it gives the table's offset, and the first entry there is pointed 64 bytes past
         // the block's end.
         std::uint32_t table = plat::load_u32_le(block + 4);
         plat::store_u32_le(block + (table - arena_addr(block)), arena_addr(block) + static_cast<std::uint32_t>(size) + 64);
       }},
      {"count past the block", writers::write_boot_file({&a, &b}),
       [](std::uint8_t* block, std::size_t) { plat::store_u32_le(block, 100000); }},
      {"part header cut", writers::write_boot_file({&a, &b}),
       [](std::uint8_t* block, std::size_t size) { std::memset(block + size - 40, 0xff, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t* block = load(c.file, &size);
    if (c.spoil) c.spoil(block, size);
    set_unpack_destination(da.data(), da.size(), 19);
    set_unpack_destination(db.data(), db.size(), 20);
    EXPECT_NE(unpack_boot_parts(block, size, 19, 24), BlockError::None);
    // Part a is all sevens and da all zeros, so even one byte unpacked before the refusal would
    // show.
    EXPECT_EQ(da, untouched_a);
    heap_free(block);
  }
}

TEST(BootDataDeathTest, AMissingBootFileEndsWithTheFileMessage) {
  // In this style the child process runs the test binary again from the start instead of carrying
  // on from a bare fork, which is safer if other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The set-up stands inside the statement so that it happens in the child, leaving the parent's
  // memory areas alone. The exit code must be 0, and the message is matched against the child's
  // stderr.
  EXPECT_EXIT(
      {
        init_memory_areas();
        reset_boot_data();
        LoadCompletionRecord record;
        record.words[kCompletionFileIdWord] = kBootFileTable[0].id;
        boot_data_loaded_callback(&record);
      },
      ::testing::ExitedWithCode(0), "Can't read file\\.");
}

}  // namespace
