// The memory page: the grid's moves between its sections, copying the
// current set-up into a slot and back (identical), the refusals (an empty
// slot, the commands while a cell is picked), deleting a slot, the swap
// with a side nobody uses, and the slot file read back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "modes/memory_slot_file.h"
#include "ts_fixture.h"

namespace {

// Checks the memory page from three sides: the cursor rules of its grid, the slot file's encoding
// and reading, and the commands as a player presses them. Slots are raw team records in global
// storage, and a slot counts as empty when the little-endian team number in its first two bytes is
// kNoTeam. Because that storage outlives a test, the file test resets it before and after its
// work. The page tests compare whole records, turning the current set-up into the same byte layout
// first.
bool empty_slot(const std::uint8_t* r) { return (r[0] | (r[1] << 8)) == kNoTeam; }

TEST(SlotGrid, MovesBetweenTheSections) {
  struct Case {
    int section, index, picked, step;
    int want_section, want_index;
  } cases[] = {
      {1, 2, 0, -5, 0, 2},  {0, 2, 0, 5, 1, 2},  {1, 7, 0, 5, 2, 2},  {2, 2, 0, 5, 3, 2},   {3, 2, 0, 5, 0, 2},
      {2, 2, 1, 5, 0, 2},   {0, 1, 1, -5, 2, 1}, {0, 1, 0, -5, 3, 1}, {1, 5, 0, -1, 1, 9},  {1, 4, 0, 1, 1, 0},
      {3, 4, 0, 1, 3, 0},   {0, 3, 0, 1, 0, 3},  {2, 3, 0, -1, 2, 3}, {3, 0, 0, -5, 2, 0},
  };
  // A step of 5 moves between rows and a step of 1 along a row. Column 2 is kept on the way down:
  // slot 7, in the second row, leads to section 2 with index 2. Sideways moves wrap within a row
  // of five (5 back to 9, 4 on to 0) and do nothing in sections 0 and 2. With a cell picked,
  // section 3 is passed over both ways.
  for (const Case& c : cases) {
    SlotGrid g;
    g.section = static_cast<std::uint8_t>(c.section);
    g.index = static_cast<std::uint8_t>(c.index);
    g.picked = c.picked ? 10 : kNoCell;
    slot_grid_move(g, c.step);
    EXPECT_EQ(g.section, c.want_section) << c.section << "/" << c.index << " step " << c.step;
    EXPECT_EQ(g.index, c.want_index) << c.section << "/" << c.index << " step " << c.step;
  }
}

TEST(MemorySlotFile, ReadsBackWhatItWroteAndRefusesWhatIsNotItsOwn) {
  reset_memory_slots();
  std::uint8_t* r = memory_slot(0, 4);
  init_team_record(r, 70);
  // The reversed order is still a valid permutation of 0 to 31, so the reader accepts it. It also
  // puts 31 first, which the repeated-slot fault further down relies on.
  for (int i = 0; i < 32; ++i) r[teamrec::kSquadOrder + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(31 - i);
  r[teamrec::kFormationBlock0 + formation::kSetByte] = 3;
  std::uint8_t* other = memory_slot(1, 9);
  init_team_record(other, 71);
  const std::vector<std::uint8_t> file = encode_memory_slots();
  const std::vector<std::uint8_t> want(r, r + kTeamRecordSize);
  // Emptied before reading, so the records compared next can only have come from the file.
  reset_memory_slots();
  ASSERT_TRUE(read_memory_slots(file.data(), file.size()));
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(0, 4), memory_slot(0, 4) + kTeamRecordSize), want);
  EXPECT_FALSE(empty_slot(memory_slot(1, 9)));
  EXPECT_TRUE(empty_slot(memory_slot(0, 0)));
  // Refused files leave the slots as they are.
  std::vector<std::uint8_t> bad = file;
  bad[kMemorySlotFileHeader + 100] ^= 1;  // the sum no longer fits
  EXPECT_FALSE(read_memory_slots(bad.data(), bad.size()));
  EXPECT_FALSE(read_memory_slots(file.data(), file.size() - 1));
  bad = file;
  bad[0] = 'X';
  EXPECT_FALSE(read_memory_slots(bad.data(), bad.size()));
  // The slots still hold the earlier good read, which shows that a refused file is rejected before
  // anything is overwritten.
  EXPECT_FALSE(empty_slot(memory_slot(0, 4)));
  // A record whose line-up order repeats a squad slot or whose formation
  // value is out of range is read as an empty slot.
  struct Fault {
    // The first fault writes 31 at order entry 1 although entry 0 already holds 31; the role fault
    // is 41, one above the highest accepted 40.
    std::size_t at;
    std::uint8_t value;
  } faults[] = {{teamrec::kSquadOrder + 1, 31}, {teamrec::kTeamBytesB, 40},
                {teamrec::kFormationBlock0 + formation::kRoles + 3, 41}, {teamrec::kFormationBlock0 + formation::kLevels, 3}};
  for (const Fault& f : faults) {
    reset_memory_slots();
    ASSERT_TRUE(read_memory_slots(file.data(), file.size()));
    std::memcpy(memory_slot(0, 4), want.data(), kTeamRecordSize);
    memory_slot(0, 4)[f.at] = f.value;
    // Encoding again after the damage makes the sum fit, so the file as a whole is accepted and
    // the record check alone empties the slot.
    const std::vector<std::uint8_t> faulty = encode_memory_slots();
    ASSERT_TRUE(read_memory_slots(faulty.data(), faulty.size()));
    EXPECT_TRUE(empty_slot(memory_slot(0, 4))) << "byte " << f.at;
    EXPECT_FALSE(empty_slot(memory_slot(1, 9)));
  }
  reset_memory_slots();
}

class MemoryPage : public tstest::OpenScreenWorld {
 public:
  void open_page() {
    for (int i = 0; i < 12 && home().menu.cursor != 8; ++i) step(kDirDown);
    step(kButtonConfirm);
    ASSERT_EQ(home().sub_state, 32);
    // The grid slides in, so the helper waits until it has reached its place; the limit of 120
    // frames stops a grid that never arrives from hanging the test.
    for (int i = 0; i < 120 && side_slot_grid(0).x != side_slot_grid(0).target_x; ++i) step();
  }
  static std::vector<std::uint8_t> current_record() {
    std::vector<std::uint8_t> r(kTeamRecordSize);
    work_to_team_record(home().work, r.data());
    return r;
  }
};

TEST_F(MemoryPage, ASetUpStoredInASlotAndLoadedBackIsIdentical) {
  ASSERT_NO_FATAL_FAILURE(open_page());
  SlotGrid& g = side_slot_grid(0);
  ASSERT_EQ(slot_grid_cell(g), 0);
  step(kButtonConfirm);
  EXPECT_EQ(g.picked, kNoCell) << "an empty slot cannot be picked";
  step(kButtonExtra);
  EXPECT_EQ(home().step, 1) << "nor deleted";
  const std::vector<std::uint8_t> stored = current_record();
  step(kDirUp);  // the current set-up
  ASSERT_EQ(slot_grid_cell(g), 10);
  step(kButtonConfirm);
  ASSERT_EQ(g.picked, 10);
  // From cell 10 the four presses go to slot 0, slot 5, section 2 and back to section 0; without a
  // picked cell the fourth would stop on the commands.
  for (int i = 0; i < 4; ++i) step(kDirDown);  // the slots' two rows, the team's own, and round
  EXPECT_EQ(g.section, 0) << "while a cell is picked the commands cannot be reached";
  step(kDirDown);
  ASSERT_EQ(slot_grid_cell(g), 0);
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(memory_slot(0, 0), memory_slot(0, 0) + kTeamRecordSize), stored);
  // Step 2 runs for some frames after a copy before the grid is back at step 1; presses sent
  // earlier would not meet the grid in its normal state.
  for (int i = 0; i < 30 && home().step == 2; ++i) step();
  ASSERT_EQ(home().step, 1);
  step(kDirRight);
  step(kDirLeft);
  EXPECT_EQ(g.emblem_count, 1) << "the slot's team emblem is asked for once, however often the grid is drawn";
  // Change the set-up, then load the slot back.
  current_block(home().work)[tactics::kLevel] = 0;
  current_block(home().work)[tactics::kLetters] = 1;
  // Makes sure the edit really changed the record, otherwise loading the slot back would prove
  // nothing.
  ASSERT_NE(current_record(), stored);
  step(kButtonConfirm);  // pick slot 0
  step(kDirUp);
  step(kButtonConfirm);  // onto the current set-up
  EXPECT_EQ(current_record(), stored);
  for (int i = 0; i < 30 && home().step == 2; ++i) step();
  // Delete it.
  step(kDirDown);
  ASSERT_EQ(slot_grid_cell(g), 0);
  step(kButtonExtra);
  ASSERT_EQ(home().step, 3);
  // The question does not open on yes, so a confirm alone would leave the slot as it is.
  step(kDirUp);  // yes
  step(kButtonConfirm);
  EXPECT_TRUE(empty_slot(memory_slot(0, 0)));
  step(kButtonBack);
  EXPECT_EQ(home().sub_state, 1);
}

TEST_F(MemoryPage, ASwapWithASideNobodyUsesHappensAtOnceAndClearAllEmptiesEverySlot) {
  init_team_record(memory_slot(1, 3), 71);
  ASSERT_EQ(g_team_settings.sides[1].active, 0);
  ASSERT_NO_FATAL_FAILURE(open_page());
  SlotGrid& g = side_slot_grid(0);
  // Slot 0, slot 5, section 2, then the commands at cell 12; three steps right from there give
  // cell 15, the swap.
  for (int i = 0; i < 3; ++i) step(kDirDown);
  ASSERT_EQ(g.section, 3);
  step(kDirRight);
  step(kDirRight);
  step(kDirRight);
  ASSERT_EQ(slot_grid_cell(g), 15);
  // The other side's grid appears as soon as the cursor reaches the command, before any confirm.
  EXPECT_NE(side_involved_grid(1).root, nullptr) << "the other side shows the slots the swap involves";
  step(kButtonConfirm);
  // The record has moved from the other side's slot 3 to the same slot here, and the empty one
  // went the other way. Nobody had to agree, because side 1 is not active.
  EXPECT_FALSE(empty_slot(memory_slot(0, 3)));
  EXPECT_TRUE(empty_slot(memory_slot(1, 3)));
  step(kDirLeft);
  step(kDirLeft);
  ASSERT_EQ(slot_grid_cell(g), 13);
  EXPECT_EQ(side_involved_grid(1).root, nullptr) << "no longer involved";
  step(kButtonConfirm);
  EXPECT_EQ(home().step, 1) << "the two never-offered commands are refused";
  step(kDirRight);
  step(kDirRight);
  step(kDirRight);
  ASSERT_EQ(slot_grid_cell(g), 16);
  step(kButtonConfirm);
  ASSERT_EQ(home().step, 11);
  // As with deleting, the cursor has to be moved to yes before the confirm clears the slots.
  step(kDirUp);
  step(kButtonConfirm);
  for (int i = 0; i < kMemorySlotsPerSide; ++i) EXPECT_TRUE(empty_slot(memory_slot(0, i))) << i;
  step(kDirLeft);  // onto the take-over command, then back out of the page
  step(kDirLeft);
  ASSERT_EQ(slot_grid_cell(g), 14);
  EXPECT_NE(side_involved_grid(1).root, nullptr);
  // Leaving from a command that involves the other side must free the grid shown there too, not
  // only this side's own page.
  step(kButtonBack);
  EXPECT_EQ(side_involved_grid(1).root, nullptr);
}

}  // namespace
