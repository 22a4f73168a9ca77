#include "graphics/characters/motion_banks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"
#include "writers/packed_block_writer.h"

namespace {

int g_loaded_group = -1;
void on_group(int group) { g_loaded_group = group; }

class MotionBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    reset_motion_banks();
  }
  void TearDown() override { reset_motion_banks(); }
  static void* in_area(const std::vector<std::uint8_t>& bytes) {
    void* p = heap_malloc_in(1, bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
};

TEST_F(MotionBankTest, StartTableAndPlaceholderBank) {
  EXPECT_EQ(g_motion_banks.slots[1].first_motion, 541u);
  EXPECT_EQ(g_motion_banks.slots[2].file, 0x10307u);
  EXPECT_EQ(motion_bank_area(6), 11);
  EXPECT_EQ(motion_bank_file(0), 0u);  // no data yet
  // A bank of one motion, id 1007.
  std::vector<std::uint8_t> bank = writers::write_catalogue_bank(1007, 1);
  void* block = in_area(bank);
  ASSERT_TRUE(motion_bank_register(2, block, static_cast<std::uint32_t>(bank.size())));
  EXPECT_EQ(motion_bank_loaded(2), 1);
  EXPECT_EQ(motion_bank_file(2), 0x10307u);
  EXPECT_EQ(g_motion_banks.slots[2].count, 1u);
  EXPECT_NE(motion_record(1007), nullptr);
  EXPECT_EQ(motion_record(1008), nullptr);
  // A kept slot that holds data is left alone.
  EXPECT_EQ(load_motion_bank(2), 0);
  EXPECT_EQ(motion_bank_loaded(2), 1);
  free_motion_bank(2);
  EXPECT_EQ(motion_bank_loaded(2), 0);
  EXPECT_EQ(motion_record(1007), nullptr);
}

TEST_F(MotionBankTest, PackedOrBrokenBanksAreRefused) {
  writers::RelocatableBlockWriter w(1);
  std::vector<std::uint8_t> packed = writers::write_packed_block(w.finish(), 1);
  EXPECT_FALSE(motion_bank_register(0, in_area(packed), static_cast<std::uint32_t>(packed.size())));
  std::vector<std::uint8_t> header_table = writers::write_packed_block(std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}, 0);
  EXPECT_FALSE(motion_bank_register(0, in_area(header_table), static_cast<std::uint32_t>(header_table.size())));
  EXPECT_EQ(motion_bank_loaded(0), 0);
  EXPECT_EQ(g_motion_banks.refused, 2);
  EXPECT_EQ(load_motion_bank(4), 0);  // no file set for slot 4
  // A bank file of no bytes is called empty, in a slot with a memory area
  // and in one without (no data folder here: every file has size 0).
  for (int slot : {2, 7}) {
    g_motion_banks.slots[slot].file = 0x10307;
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_motion_bank(slot), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "motion bank " + std::to_string(slot) + ": the bank file is empty\n");
  }
  set_motion_bank_loaded_hook(on_group);
  EXPECT_EQ(g_motion_banks.loaded_hook, on_group);
}

}  // namespace
