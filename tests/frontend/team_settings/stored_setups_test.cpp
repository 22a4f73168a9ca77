// Stored team set-ups: the copies between the ten stored records, the edit
// work and the team's own record, the realignment of a stored order to a
// squad that has moved, the automatic lookup before a match, and the
// split squad's second keeper.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/team_settings/team_settings.h"
#include "ts_fixture.h"

namespace {

constexpr std::uint16_t kPreMatch = 2, kSplitFrontEnd = 4;

// Set-ups travel between the slots in `stored`, the edit work and a team record. Tests build a
// record from the work, change some bytes, and then see which of them come back when it is
// applied.
class StoredSetups : public tstest::TeamSettingsWorld {
 public:
  TeamSettingsSide s;
  // The work only points at this buffer, so it has to live as long as the work does.
  std::uint8_t data[kEditPlayers * kPlayerDataBytes] = {};
  std::uint8_t stored[kMemorySlotsPerSide * kTeamRecordSize] = {};
  // Starts the edit work afresh but leaves `stored` alone, so slots filled earlier in a test
  // survive a second load.
  void load(std::uint16_t flags) {
    s.side = 0;
    s.flags = flags;
    s.stored = stored;
    s.work.player_data = data;
    load_edit_work(0, s.work, 0, flags);
  }
  std::uint8_t* slot(int i) { return stored + static_cast<std::size_t>(i) * kTeamRecordSize; }
  std::uint8_t* record_block(std::uint8_t* record, int set) {
    return record + teamrec::kFormationBlock0 + static_cast<std::size_t>(set) * kFormationBlockSize;
  }
  std::uint8_t at(int p) const { return slot_at(s.work, p); }
};

TEST_F(StoredSetups, StoringFillsAWholeSlotAndTheTeamsOwnRecordCannotBeAStoreTarget) {
  load(kPreMatch);
  // Filled with a pattern first, so that a byte the copy leaves out would differ from the expected
  // record.
  std::memset(slot(3), 0xee, kTeamRecordSize);
  EXPECT_EQ(copy_team_setup(s, 10, 11), 0) << "target 11 is the team's own record";
  // Source 10 is the edit work, so the slot must equal what work_to_team_record makes of it.
  EXPECT_EQ(copy_team_setup(s, 10, 3), 1);
  std::uint8_t want[kTeamRecordSize];
  work_to_team_record(s.work, want);
  EXPECT_EQ(std::memcmp(slot(3), want, kTeamRecordSize), 0) << "the whole record is overwritten";
  // The record opens with the team's id, low byte first.
  EXPECT_EQ(slot(3)[0] | (slot(3)[1] << 8), 70);
  EXPECT_EQ(copy_team_setup(s, 12, 3), 0) << "no such source";
}

TEST_F(StoredSetups, KindZeroKeepsTheOrderAndTakesTheFormationTheMarkingsOnlyWhenAsked) {
  load(kPreMatch);
  std::uint8_t record[kTeamRecordSize];
  work_to_team_record(s.work, record);
  std::uint8_t* order = record + teamrec::kLineupData + lineup::kSlots;
  // The record now differs from the work in order, role and markings, so each check below shows
  // which side a value came from.
  std::swap(order[2], order[9]);
  std::uint8_t* b = record_block(record, 0);
  b[formation::kRoles + 6] = 21;
  b[formation::kMarkingKinds + 4] = 2;
  b[formation::kMarkedPositions + 4] = 7;
  current_block(s.work)[formation::kMarkingKinds + 4] = 1;
  struct Case {
    int take_markings;
    std::uint8_t marking, marked;
  };
  for (const Case c : {Case{0, 1, current_block(s.work)[formation::kMarkedPositions + 4]}, Case{1, 2, 7}}) {
    // Applying a record changes the work, so each case starts from a fresh load with marking kind
    // 1 at position 4. Without take_markings that 1 and its marked position stay; with it the
    // record's 2 and 7 replace them.
    load(kPreMatch);
    current_block(s.work)[formation::kMarkingKinds + 4] = 1;
    const std::uint8_t before_marked = current_block(s.work)[formation::kMarkedPositions + 4];
    apply_team_record(s.work, record, 0, c.take_markings);
    EXPECT_EQ(at(2), 2) << "the line-up order stays";
    EXPECT_EQ(at(9), 9);
    EXPECT_EQ(current_block(s.work)[formation::kRoles + 6], 21) << "the formation comes from the record";
    EXPECT_EQ(current_block(s.work)[formation::kMarkingKinds + 4], c.marking) << "take markings " << c.take_markings;
    EXPECT_EQ(current_block(s.work)[formation::kMarkedPositions + 4], c.take_markings ? c.marked : before_marked);
  }
}

TEST_F(StoredSetups, AStoredOrderFollowsItsPlayersAfterTheSquadHasMoved) {
  load(kPreMatch);
  std::uint8_t record[kTeamRecordSize];
  work_to_team_record(s.work, record);
  // The record puts squad index 3 (player 103) at position 3 and squad index
  // 5 (player 105) at position 5; since then the two players traded squad
  // indexes.
  std::swap(s.work.player_id[3], s.work.player_id[5]);
  for (int kind : {2, 3}) {
    // The reload restores the original ids, so the swapped ones are kept here and written back
    // before the record is applied.
    const std::uint16_t id3 = s.work.player_id[3], id5 = s.work.player_id[5];
    load(kPreMatch);
    s.work.player_id[3] = id3, s.work.player_id[5] = id5;
    apply_team_record(s.work, record, kind, 0);
    // Position 3 was stored as squad index 3, but player 103 now has index 5. The order has to be
    // translated through the player ids, so position 3 ends up holding index 5.
    EXPECT_EQ(s.work.player_id[at(3)], 103) << "kind " << kind << ": player 103 keeps position 3";
    EXPECT_EQ(s.work.player_id[at(5)], 105) << "kind " << kind;
    // Ids take two bytes each, low byte first, so squad index 3 is at bytes 6 and 7. It reads 105,
    // the player who has that index now, not the record's 103.
    const std::uint8_t* ids = s.work.edit.work + lineup::kPlayerIds;
    EXPECT_EQ(ids[6] | (ids[7] << 8), id3) << "the work's own ids go into the line-up";
  }
}

TEST_F(StoredSetups, TheLookupBeforeAMatchAppliesTheFirstMatchingSlotOnlyOnce) {
  load(kPreMatch);
  std::uint8_t record[kTeamRecordSize];
  work_to_team_record(s.work, record);
  // Slots 4 and 6 both belong to this team and differ only in the role at position 6. Getting 21
  // and not 26 shows that the lower slot wins.
  record_block(record, 0)[formation::kRoles + 6] = 21;
  std::memcpy(slot(4), record, kTeamRecordSize);
  record_block(record, 0)[formation::kRoles + 6] = 26;
  std::memcpy(slot(6), record, kTeamRecordSize);
  struct Case {
    std::uint16_t flags;
    std::uint8_t flag_before;
    int applied;
    std::uint8_t role;
    const char* what;
  };
  // Read before any lookup, as the value expected whenever nothing is applied.
  const std::uint8_t own_role = current_block(s.work)[formation::kRoles + 6];
  const Case cases[] = {
      {kPreMatch, 0, 1, 21, "the first slot with the team's id"},
      {kPreMatch, 1, 0, own_role, "once the side's record flag is set, nothing"},
      {0, 0, 0, own_role, "in the match nothing is looked up, yet the flag is set"},
  };
  for (const Case& c : cases) {
    load(c.flags);
    // The flag is what limits the lookup to once per side. It ends up set in every case, including
    // those where no set-up was applied.
    g_match_teams.side_record_flags[0] = c.flag_before;
    EXPECT_EQ(side_apply_stored_setup(s), c.applied) << c.what;
    EXPECT_EQ(current_block(s.work)[formation::kRoles + 6], c.role) << c.what;
    EXPECT_EQ(g_match_teams.side_record_flags[0], 1) << c.what;
  }
}

TEST_F(StoredSetups, TheSecondElevensKeeperIsNeverAnAbsentPlayer) {
  load(kSplitFrontEnd);
  // A copy taken while the two works still agree; the fix has to bring the other side's order in
  // line with the changed one.
  TeamEditWork other = s.work;
  // Absence is stored by squad index, not by position, so each position is turned into its index
  // first.
  for (int p : {11, 12}) s.work.absent[slot_at(s.work, p)] = 1;
  // With positions 11 and 12 absent, 13 is the first who can keep goal for the second eleven.
  const std::uint8_t first_present = slot_at(s.work, 13);
  split_squad_fix_second_keeper(s.work, other);
  EXPECT_EQ(at(11), first_present);
  EXPECT_FALSE(s.work.absent[at(11)]);
  EXPECT_EQ(slot_at(other, 0), first_present) << "side 1's keeper is side 0's position 11";
  // Side 1 sees the same squad with the two elevens exchanged: its positions 0 to 10 are side 0's
  // 11 to 21, and the other way round.
  for (int p = 0; p < kEditStarters; ++p) {
    EXPECT_EQ(slot_at(other, p), at(11 + p));
    EXPECT_EQ(slot_at(other, 11 + p), at(p));
  }
}

}  // namespace
