/*
 * Checks how the system data record is turned into file bytes and back, and when the file on disk
 * is touched. The first two tests work on byte vectors through encode_system_data and
 * read_system_data: a damaged file is refused whole, while a single value out of range falls back
 * alone. The last test runs load_system_data and save_system_data on the record registered in the
 * game data table, with the file kept in a temporary home. Reading needs a target already filled
 * with defaults, because whatever the file does not supply stays as it was.
 */
#include "modes/system_data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/memory_area.h"
#include "core/settings.h"
#include "frontend/controller_config.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "platform/stored_file.h"
#include "support/temp_home.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record with the boot defaults the fields below are checked against.
Bytes default_record() {
  Bytes r(kSystemDataRecordSize, 0);
  r[sysrec::kSoundOptions + 2] = 15;
  r[sysrec::kPadConfigs + kPadConfigAssignmentOffset] = 8;
  r[sysrec::kGameOptions + 13] = 35;
  // Stored low byte first, so 120 is 0x78 followed by zeros. The range test later sets byte 2 to
  // 0x02, which makes 0x020078, or 131192, past the 99999 limit.
  plat::store_u32_le(r.data() + sysrec::kPoints, 120);
  return r;
}

class SystemDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::make_temp_home("kv_sysdata");
    reset_settings_state();
    reset_system_data_file();
    // The memory areas must exist and one must be current before heap_calloc can take the record
    // from it.
    init_memory_areas();
    switch_current_area(1);
    g_game_data = GameDataTable{};
    record_ = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
    // Registering the block lets sound_options() and the load and save calls reach the same bytes
    // the tests fill through record_.
    game_data_block(record_, kDataSystemRecord);
  }
  void TearDown() override { g_game_data = GameDataTable{}; }
  std::uint8_t* record_ = nullptr;
};

TEST_F(SystemDataFileTest, ARecordSurvivesTheFileAndABrokenFileChangesNothing) {
  Bytes saved = default_record();
  // These three values differ from the defaults, so the comparison after reading can hold only if
  // they came through the file.
  saved[sysrec::kSoundOptions + 2] = 4;
  saved[sysrec::kPadConfigs + kPadConfigAssignmentOffset] = 19;
  saved[sysrec::kUserName] = 'K';
  const Bytes file = encode_system_data(saved.data());
  ASSERT_EQ(file.size(), kSystemDataHeaderSize + kSystemDataRecordSize);
  Bytes r = default_record();
  ASSERT_TRUE(read_system_data(file.data(), file.size(), r.data()));
  EXPECT_EQ(r, saved);

  struct Broken {
    const char* name;
    std::size_t at;  // byte changed (size when the file is cut)
    bool cut;
  } broken[] = {
      {"short by one byte", file.size() - 1, true},
      {"tag", 0, false},
      {"version", 4, false},
      {"sum", 6, false},
      {"record size", 8, false},
      {"a record byte under the sum", kSystemDataHeaderSize + 100, false},
  };
  for (const Broken& b : broken) {
    Bytes f = file;
    // Flipping bits with a non-zero mask changes the byte whatever it held, so no row depends on
    // the actual header values.
    if (b.cut) f.resize(b.at);
    else f[b.at] ^= 0x5A;
    Bytes target = default_record();
    EXPECT_FALSE(read_system_data(f.data(), f.size(), target.data())) << b.name;
    // A refused file must leave the target untouched; a partial copy made before the failure was
    // noticed would show here.
    EXPECT_EQ(target, default_record()) << b.name;
  }
  // The size has to match exactly: one extra byte at the end is refused just like one missing.
  Bytes longer = file;
  longer.push_back(0);
  EXPECT_FALSE(read_system_data(longer.data(), longer.size(), r.data()));
}

TEST_F(SystemDataFileTest, AValueOutsideItsRangeKeepsTheDefault) {
  struct Field {
    const char* name;
    std::size_t at;
    std::uint8_t value;
    bool taken;
  } fields[] = {
      {"volume 15", sysrec::kSoundOptions + 2, 15, true},
      {"volume 16", sysrec::kSoundOptions + 2, 16, false},
      {"button function 19", sysrec::kPadConfigs + kPadConfigAssignmentOffset, 19, true},
      {"button function 20", sysrec::kPadConfigs + kPadConfigAssignmentOffset, 20, false},
      {"button function 7", sysrec::kPadConfigs + kPadConfigAssignmentOffset, 7, false},
      {"button function 200", sysrec::kPadConfigs + kPadConfigAssignmentOffset, 200, false},
      {"stadium 35", sysrec::kGameOptions + 13, 35, true},
      {"stadium 36", sysrec::kGameOptions + 13, 36, false},
      {"points past 99999", sysrec::kPoints + 2, 0x02, false},
  };
  for (const Field& f : fields) {
    Bytes saved = default_record();
    saved[f.at] = f.value;
    const Bytes file = encode_system_data(saved.data());
    Bytes r = default_record();
    // The file is encoded after the change and so is well formed. A bad value costs that field its
    // saved setting but does not fail the read.
    ASSERT_TRUE(read_system_data(file.data(), file.size(), r.data())) << f.name;
    EXPECT_EQ(r[f.at], f.taken ? f.value : default_record()[f.at]) << f.name;
  }
  // The user name always ends inside its field.
  Bytes saved = default_record();
  // With 'A' in every byte the field has no terminator, and its last two bytes must both come back
  // as zero.
  std::memset(saved.data() + sysrec::kUserName, 'A', sysrec::kUserNameSize);
  const Bytes file = encode_system_data(saved.data());
  Bytes r = default_record();
  ASSERT_TRUE(read_system_data(file.data(), file.size(), r.data()));
  EXPECT_EQ(r[sysrec::kUserName + sysrec::kUserNameSize - 1], 0);
  EXPECT_EQ(r[sysrec::kUserName + sysrec::kUserNameSize - 2], 0);
}

TEST_F(SystemDataFileTest, OnlyAChangedRecordIsWrittenAndItIsReadBackAtTheNextStart) {
  const Bytes defaults = default_record();
  std::memcpy(record_, defaults.data(), defaults.size());
  EXPECT_FALSE(load_system_data()) << "no file yet";
  // True here means nothing was left to write, not that a file was made.
  EXPECT_TRUE(save_system_data());
  EXPECT_FALSE(std::filesystem::exists(system_data_path())) << "the record as it started is not written";

  sound_options()[3] = 7;
  EXPECT_TRUE(save_system_data());
  ASSERT_TRUE(std::filesystem::exists(system_data_path()));
  EXPECT_EQ(std::filesystem::file_size(system_data_path()), kSystemDataHeaderSize + kSystemDataRecordSize);

  // A failed write reports failure and is tried again next time.
  sound_options()[4] = 3;
  // The failure hits a single write. The failed save must not count the record as written, or the
  // retry would skip it and the 3 would be missing after the load below.
  plat::fail_next_stored_write(plat::StoredWriteError::NoSpace);
  EXPECT_FALSE(save_system_data());
  EXPECT_TRUE(save_system_data());

  // The next start: defaults first, then the file.
  reset_system_data_file();
  std::memcpy(record_, defaults.data(), defaults.size());
  ASSERT_TRUE(load_system_data());
  EXPECT_EQ(sound_options()[3], 7);
  EXPECT_EQ(sound_options()[4], 3);
  // With the file gone, a save still writes nothing: the record is compared with what was last
  // read or written, not with the disk.
  std::filesystem::remove(system_data_path());
  EXPECT_TRUE(save_system_data());
  EXPECT_FALSE(std::filesystem::exists(system_data_path())) << "what was read counts as written";
}

}  // namespace
