// The motion table as the banks fill it: records, lengths and travel steps
// of a registered bank, refused records and banks, the key table, the speed
// tables and the motion packs.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/characters/motion_banks.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace {

using kvtest::kPlainMotion;
using kvtest::kTravelMotion;
using kvtest::kWindowMotion;
using writers::MotionCatalogueRow;

// The motion table and the bank slots are globals, so the world is reset on both sides of a test.
// The reset also clears g_motion_banks.refused, which lets the tests compare it with exact counts.
class MotionTableTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_motion_world(); }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(MotionTableTest, ARegisteredBankFillsRecordsLengthsAndTravelSteps) {
  ASSERT_TRUE(kvtest::register_rows(0, kvtest::motion_rows(0, 541)));
  EXPECT_EQ(g_motion_banks.refused, 0);
  EXPECT_EQ(motion_length(kPlainMotion), 30);
  EXPECT_EQ(motion_length(kWindowMotion), 40);
  EXPECT_EQ(motion_window_start(kWindowMotion), 10);
  EXPECT_EQ(motion_window_end(kWindowMotion), 30);
  EXPECT_EQ(motion_window_span(kWindowMotion), 20);
  // A window end of 0 is the motion's end.
  EXPECT_EQ(motion_window_end(kPlainMotion), 30);
  // The span is end less start, so the stored 0 must be resolved to the length first: 30 - 0 is
  // 30, where the raw fields would give 0.
  EXPECT_EQ(motion_window_span(kPlainMotion), 30);
  EXPECT_EQ(record_follow_motion(motion_record(kPlainMotion)), kWindowMotion);
  EXPECT_EQ(record_follow_position(motion_record(kPlainMotion)), 5000);
  EXPECT_EQ(motion_key_frame(kPlainMotion), 14);
  EXPECT_EQ(motion_break_frame(kPlainMotion), 10);
  EXPECT_EQ(record_contact_part(motion_record(kPlainMotion)), 13);
  // Ramp down over 11 pairs: 255 at pair 0, none at the last; frames past
  // the end read the last pair.
  ASSERT_NE(motion_header(kTravelMotion), nullptr);
  EXPECT_EQ(motion_travel_step(kTravelMotion, 0).speed_fraction, 255);
  // A pair covers two frames, so frame 11 reads pair 5, half way down the ramp: 255 * 5 / 10 is
  // 127.5, kept as 127.
  EXPECT_EQ(motion_travel_step(kTravelMotion, 11).speed_fraction, 127);
  EXPECT_EQ(motion_travel_step(kTravelMotion, 20).speed_fraction, 0);
  EXPECT_EQ(motion_travel_step(kTravelMotion, 500).speed_fraction, 0);
  // A frame before the start reads the first pair, so callers need no check of their own at either
  // end.
  EXPECT_EQ(motion_travel_step(kTravelMotion, -4).speed_fraction, 255);
  // Bank 1 is not loaded: no record, no length.
  EXPECT_EQ(motion_record(600), nullptr);
  EXPECT_EQ(motion_length(600), 0);
  // An id past the table's last, 1553, gives null just as an unloaded one does.
  EXPECT_EQ(motion_record(2000), nullptr);
  // Freeing the bank leaves no motion pointing into it.
  free_motion_bank(0);
  EXPECT_EQ(motion_record(kPlainMotion), nullptr);
  EXPECT_EQ(motion_header(kTravelMotion), nullptr);
}

// Each case breaks one record of an otherwise good bank; the record is
// reported and the motion plays the standing motion instead.
struct BrokenRecord {
  const char* what;
  // Gets the record of kPlainMotion and that motion's word in the travel-step offset table, both
  // inside the block; a case damages one and leaves the other alone.
  void (*poke)(std::uint8_t* record, std::uint8_t* steps_offset);
};

TEST_F(MotionTableTest, BadRecordsAreReplacedByTheStandingMotion) {
  // The values lie just or far outside what can be valid: 1554 is the first id past the table,
  // while 0xfff0 and 0x7ffffff0 point beyond the bank's bytes.
  const BrokenRecord cases[] = {
      {"follow-up past the table", [](std::uint8_t* r, std::uint8_t*) { plat::store_u16_le(r + 6, 1554); }},
      {"clip outside the bank", [](std::uint8_t* r, std::uint8_t*) { plat::store_u16_le(r + 20, 0xfff0); }},
      {"clip that is not a clip", [](std::uint8_t* r, std::uint8_t*) { r[24] ^= 0xff; }},
      {"travel steps past the bank", [](std::uint8_t*, std::uint8_t* o) { plat::store_u32_le(o, 0x7ffffff0); }},
  };
  for (const BrokenRecord& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from a clean world makes the count of one refusal below belong to this case
    // alone.
    kvtest::reset_motion_world();
    std::vector<std::uint8_t> bank = writers::write_motion_bank(kvtest::motion_rows(0, 541));
    // Motions point into the registered block, so the bank goes into heap memory and not the
    // vector, which ends with this pass.
    auto* block = static_cast<std::uint8_t*>(heap_malloc_in(1, bank.size()));
    std::memcpy(block, bank.data(), bank.size());
    // Find record 5 and its travel-step offset through the block's own
    // tables (offsets from the block after its 32-byte packed header).
    const std::uint8_t* body = block + 32;
    // The word at body + 4 is the offset of the entry table. Its first entry leads to the nested
    // pack of records, its second to the travel-step offsets, one 4-byte word per motion.
    const std::uint32_t entry0 = plat::load_u32_le(body + plat::load_u32_le(body + 4));
    const std::uint32_t entry1 = plat::load_u32_le(body + plat::load_u32_le(body + 4) + 4);
    // The nested pack has a 32-byte header of its own, and the offsets inside it count from behind
    // that header.
    const std::uint8_t* nested = body + entry0 + 32;
    // Adding entry0 + 32 turns the nested offset into one from body. Motion 5 has its word 4 * 5 =
    // 20 bytes into the record table.
    const std::uint32_t rec = entry0 + 32 + plat::load_u32_le(nested + plat::load_u32_le(nested + 4) + 4 * kPlainMotion);
    c.poke(block + 32 + rec, block + 32 + entry1 + 4 * kPlainMotion);
    // A bad record costs one motion, not the bank: registration still succeeds.
    ASSERT_TRUE(motion_bank_register(0, block, static_cast<std::uint32_t>(bank.size())));
    EXPECT_EQ(g_motion_banks.refused, 1);
    EXPECT_EQ(motion_record(kPlainMotion), motion_record(kStandingMotion));
    EXPECT_EQ(motion_length(kPlainMotion), motion_length(kStandingMotion));
    // The neighbouring motion keeps its own record, so the replacement did not spread.
    EXPECT_NE(motion_record(kWindowMotion), motion_record(kStandingMotion));
  }
}

// Unlike a bad record, damage to the bank's own tables refuses it whole: registration returns
// false and no motion of it reaches the table.
TEST_F(MotionTableTest, MalformedBanksAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_motion_bank(kvtest::motion_rows(0, 10));
  // Offsets inside the stored bytes (after the 32-byte packed header).
  const std::uint8_t* body = good.data() + 32;
  const std::uint32_t table = plat::load_u32_le(body + 4);
  const std::uint32_t entry0 = plat::load_u32_le(body + table);
  const std::uint32_t stored = static_cast<std::uint32_t>(good.size()) - 32;
  struct Case {
    const char* what;
    std::size_t cut;      // bytes dropped from the end
    std::uint32_t at;     // stored-byte offset of a word to rewrite (0: none)
    std::uint32_t value;
  };
  // The nested pack begins with its record count, then the offset of its record table, hence
  // entry0 + 32 and 4 bytes on. A travel-step table at stored - 4 has room for one offset where
  // ten motions need ten. An entry table at 0 would lie on the count that opens the body.
  const Case cases[] = {
      {"cut short", good.size() / 2, 0, 0},
      {"record count past the bank", 0, entry0 + 32, 0x7fffffff},
      {"record table outside the bank", 0, entry0 + 32 + 4, 0x00fffff0},
      {"travel-step table past the bank", 0, table + 4, stored - 4},
      {"entry table over the count", 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_motion_world();
    std::vector<std::uint8_t> bank(good.begin(), good.end() - static_cast<std::ptrdiff_t>(c.cut));
    // The offsets in the cases count from behind the packed header, so its 32 bytes are added back
    // here.
    if (c.at) plat::store_u32_le(bank.data() + 32 + c.at, c.value);
    auto* block = static_cast<std::uint8_t*>(heap_malloc_in(1, bank.size()));
    std::memcpy(block, bank.data(), bank.size());
    EXPECT_FALSE(motion_bank_register(0, block, static_cast<std::uint32_t>(bank.size())));
    EXPECT_EQ(motion_bank_loaded(0), 0);
    EXPECT_EQ(motion_record(0), nullptr);
  }
}

TEST_F(MotionTableTest, IdsPastTheTableAreDroppedAndReported) {
  // Slot 7 starts at 1506: 60 motions would run past 1553.
  std::vector<MotionCatalogueRow> rows = kvtest::motion_rows(1494, 60);
  // The slot decides the ids, not the catalogue rows: the first row lands on 1506. 1554 - 1506 =
  // 48 rows fit and the last 12 are dropped, yet the bank itself is accepted.
  ASSERT_TRUE(kvtest::register_rows(7, rows));
  EXPECT_GE(g_motion_banks.refused, 1);
  EXPECT_NE(motion_record(1553), nullptr);
  EXPECT_EQ(motion_record(1554), nullptr);
}

TEST_F(MotionTableTest, KeyTableAndLookups) {
  // A failed lookup returns kMotionKeyCount, one past the last position, so callers must compare
  // with it before using the result as an index.
  EXPECT_EQ(find_motion_key(0x10022), kMotionKeyCount);  // no table set yet
  set_motion_key_table(kMotionSetKeyTable.data());
  // Several samples are the two ends of a stretch where id and position rise together: 0 to 16 is
  // 0x10 on, 106 to 158 is 52 or 0x34 on. An entry lost or added between them would shift the
  // later one.
  EXPECT_EQ(motion_key(0), 0x10022u);
  EXPECT_EQ(motion_key(16), 0x10032u);
  EXPECT_EQ(motion_key(84), 0x10207u);
  EXPECT_EQ(motion_key(105), 0x1021cu);
  EXPECT_EQ(motion_key(106), 0x10400u);
  EXPECT_EQ(motion_key(158), 0x10434u);
  EXPECT_EQ(motion_key(159), 0x1019bu);
  EXPECT_EQ(motion_key(160), 0u);
  EXPECT_EQ(find_motion_key(0x1021c), 105);
  EXPECT_EQ(find_motion_key(0x10999), kMotionKeyCount);
  // Every file id appears once.
  for (int i = 0; i < kMotionKeyCount; ++i) EXPECT_EQ(find_motion_key(motion_key(i)), i);
}

TEST_F(MotionTableTest, SpeedTablesAndTheBankLoadedHook) {
  const std::pair<int, int> rows[] = {{0, 0},     {447, 0},    {1, 2560},    {17, 7424},  {18, 7680}, {19, 5888},
                                      {20, 10240}, {21, 8704}, {22, 8192},   {23, 8192},  {33, 8960}, {38, 5376},
                                      {182, 5888}, {190, 6400}, {199, 3584}, {554, 7168}, {555, 7168}, {704, 6144},
                                      {908, 1792}, {912, 1792}, {1007, 4352}, {1008, 4864}, {1032, 6400},
                                      {1035, 4864}, {1036, 4864}, {1158, 7680}};
  for (auto [id, speed] : rows) {
    SCOPED_TRACE(id);
    // The two lookups share the id range out at 1007, the first id of bank 2. Asked for 1007, the
    // base lookup gives 0 although the motion has a speed of 4352 in the other.
    EXPECT_EQ(id < 1007 ? base_motion_speed(id) : special_motion_speed(id), speed);
  }
  EXPECT_EQ(base_motion_speed(1007), 0);
  EXPECT_EQ(special_motion_speed(1434), 0);
  // The match set-up's hook writes the speeds as each base bank arrives.
  install_motion_class_callback();
  std::vector<MotionCatalogueRow> bank2 = kvtest::motion_rows(1007, 201);
  // With the speeds cleared in the rows, the values read from the records below can have come from
  // the hook alone.
  for (MotionCatalogueRow& r : bank2) r.speed = 0;
  g_motion_banks.slots[2].file = 0x10307;
  std::vector<std::uint8_t> bytes = writers::write_motion_bank(bank2);
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(motion_bank_register(2, block, static_cast<std::uint32_t>(bytes.size())));
  // Called after the registration, because the hook writes into records that must already be in
  // the table.
  motion_bank_loaded_callback(2);
  EXPECT_EQ(record_travel_speed(motion_record(1008)), 4864);
  EXPECT_EQ(record_travel_speed(motion_record(1007)), 4352);
  ASSERT_TRUE(kvtest::register_rows(0, kvtest::motion_rows(0, 541)));
  motion_bank_loaded_callback(0);
  EXPECT_EQ(record_travel_speed(motion_record(447)), 0);
  EXPECT_EQ(record_travel_speed(motion_record(17)), 7424);
}

class MotionPackTest : public MotionTableTest {
 protected:
  void load_pack(int position) {
    // motion_key() below reads this table, so it has to be set before the slot's file id can be
    // looked up.
    set_motion_key_table(kMotionSetKeyTable.data());
    const std::vector<std::uint8_t> bytes = writers::write_motion_set_file(position);
    void* block = heap_malloc_in(1, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    // The slot's file id tells which pack is loaded, so it is set along with the bank's bytes.
    set_motion_bank_file(4, motion_key(position));
    ASSERT_TRUE(motion_bank_register(4, block, static_cast<std::uint32_t>(bytes.size())));
  }
};

TEST_F(MotionPackTest, EveryPackMapsItsKindsBothWays) {
  for (int position = kFirstPackKey; position <= kLastPackKey; ++position) {
    SCOPED_TRACE(position);
    // Slot 4 is emptied before the next pack goes in; on the first pass it holds nothing, which is
    // fine.
    free_motion_bank(4);
    load_pack(position);
    EXPECT_EQ(loaded_motion_pack(), position);
    const auto kinds = motion_pack_kinds(position - kFirstPackKey);
    // Marks the kinds this pack has. It catches a kind listed twice, which would break the way
    // back from kind to motion, and then picks out the kinds that must have no motion.
    bool seen[kPackMotionKinds] = {};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      EXPECT_FALSE(seen[kinds[k]]) << "a kind occurs twice";
      seen[kinds[k]] = true;
      // A pack's motions take ids from 1482 up in the order of its kind list, so entry k is motion
      // 1482 + k.
      EXPECT_EQ(motion_for_kind(kinds[k]), 1482 + k);
      EXPECT_EQ(kind_for_motion(static_cast<std::uint16_t>(1482 + k)), kinds[k]);
    }
    for (int kind = 0; kind < kPackMotionKinds; ++kind)
      if (!seen[kind]) {
        EXPECT_EQ(motion_for_kind(kind), kNoPackMotion);
      }
    // The ids just past the pack's last motion and just before its first have no kind.
    EXPECT_EQ(kind_for_motion(static_cast<std::uint16_t>(1482 + kinds.size())), kNoPackMotion);
    EXPECT_EQ(kind_for_motion(1481), kNoPackMotion);
  }
  // The sizes are written out because the loop above takes them from motion_pack_kinds() itself
  // and would not notice a list that lost its last entry.
  const std::size_t counts[] = {5, 7, 1, 17, 16, 16, 16, 14, 16, 17, 15, 17, 16, 9, 9, 12, 11, 10, 10, 10, 10, 8};
  for (int i = 0; i < kMotionPackCount; ++i) EXPECT_EQ(motion_pack_kinds(i).size(), counts[i]);
}

TEST_F(MotionPackTest, NamedExamplesAndNoPack) {
  load_pack(86);
  EXPECT_EQ(motion_for_kind(5), 1482);
  EXPECT_EQ(motion_for_kind(68), kNoPackMotion);
  free_motion_bank(4);
  load_pack(84);
  EXPECT_EQ(motion_for_kind(68), 1482);
  // Pack 84 is the first and has five motions, 1482 to 1486, so 1486 is its last and 1487 already
  // lies outside.
  EXPECT_EQ(kind_for_motion(1486), 3);
  EXPECT_EQ(kind_for_motion(1487), kNoPackMotion);
  // A scene set in the pack bank, or nothing, is no pack.
  free_motion_bank(4);
  // Position 83 is one before the first pack: its bank registers, but its motions have no kinds.
  load_pack(83);
  EXPECT_EQ(motion_for_kind(68), kNoPackMotion);
  EXPECT_EQ(kind_for_motion(1482), kNoPackMotion);
  free_motion_bank(4);
  EXPECT_EQ(motion_for_kind(68), kNoPackMotion);
}

}  // namespace
