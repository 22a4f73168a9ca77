// Team records moved into a side of the match and read back.
#include "modes/team_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "match/core/match_rules.h"
#include "match/core/team_data.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

namespace {

// Checks the copy of a team record into one side of the match and the way back from side to
// record. Each test starts from reset team data, database and match teams, plus a fresh record of
// team 70 in record_. The tests apply that record with a mode argument, then compare the side's
// formation blocks with the record's bytes and look at the side's record flag. The state is
// global, so the resets in SetUp keep one test's side data out of the next.
class SideRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    g_team_data = TeamData{};
    reset_team_database();
    reset_match_teams();
    ASSERT_EQ(init_team_record(record_, 70), 1);
  }
  // Gives every formation block of a side places of its own.
  static void own_places(int side) {
    // These values differ from what the record brings, so a block shows which source each byte
    // came from: kLines reads 9 if the side's was kept and 1 if the record's was taken.
    for (auto& block : g_team_data.setups[side].formation_blocks) {
      block[formation::kValid] = 1;
      block[formation::kDepths] = 99;
      block[formation::kWidths] = 77;
      block[formation::kRoles] = 5;
      block[formation::kLines] = 9;
    }
  }
  // Blocks lie back to back in the record, so block b starts b * kFormationBlockSize bytes after
  // the first.
  const std::uint8_t* record_block(int b) const {
    return record_ + teamrec::kFormationBlock0 + kFormationBlockSize * static_cast<std::size_t>(b);
  }
  std::uint8_t record_[kTeamRecordSize] = {};
};

TEST_F(SideRecords, RefusedSidesAndRecordsChangeNothing) {
  std::uint8_t no_team[kTeamRecordSize];
  // Id 230 yields a record marked kNoTeam, which the assertion confirms before the record is used
  // as a refused input.
  init_team_record(no_team, 230);
  ASSERT_EQ(plat::load_u16_le(no_team), kNoTeam);
  std::uint8_t repeated[kTeamRecordSize];
  std::memcpy(repeated, record_, sizeof repeated);
  repeated[teamrec::kSquadOrder + 1] = 0;  // squad slot 0 twice
  const TeamData before = g_team_data;
  EXPECT_EQ(apply_team_record_to_side(2, record_, 1), 0);
  EXPECT_EQ(apply_team_record_to_side(-1, record_, 1), 0);
  EXPECT_EQ(apply_team_record_to_side(0, nullptr, 1), 0);
  EXPECT_EQ(apply_team_record_to_side(0, no_team, 1), 0);
  EXPECT_EQ(apply_team_record_to_side(0, repeated, 1), 0);
  // One comparison after all five calls is enough, since a partial write by any of them would
  // remain visible here.
  EXPECT_TRUE(g_team_data == before);
  EXPECT_EQ(g_match_teams.side_record_flags[0], 0);
}

TEST_F(SideRecords, ModeOneTakesTheRecordsPlacesOtherModesKeepTheSides) {
  own_places(0);
  own_places(1);
  ASSERT_EQ(apply_team_record_to_side(0, record_, 2), 1);
  for (const auto& block : g_team_data.setups[0].formation_blocks) {
    EXPECT_EQ(block[formation::kDepths], 99);
    EXPECT_EQ(block[formation::kWidths], 77);
    EXPECT_EQ(block[formation::kRoles], 5);
    EXPECT_EQ(block[formation::kLines], 1) << "beyond the kept bytes the record's";
  }
  EXPECT_EQ(g_match_teams.side_record_flags[0], 0);

  ASSERT_EQ(apply_team_record_to_side(1, record_, 1), 1);
  for (int b = 0; b < kFormationBlocks; ++b)
    EXPECT_EQ(std::memcmp(g_team_data.setups[1].formation_blocks[b], record_block(b), kFormationBlockSize), 0) << b;
  EXPECT_EQ(g_match_teams.side_record_flags[1], 1);
  clear_side_record_flags();
  EXPECT_EQ(g_match_teams.side_record_flags[1], 0);
  // Applying the match teams starts from fresh rules and clear flags.
  ASSERT_EQ(apply_team_record_to_side(1, record_, 1), 1);
  // Flipping every bit of byte 0 guarantees a difference from the present rules; if
  // apply_match_teams left the rules alone, they would still equal this copy.
  g_match_rules.bytes[0] ^= 0xff;
  const MatchRules changed = g_match_rules;
  apply_match_teams();
  EXPECT_EQ(g_match_teams.side_record_flags[1], 0);
  EXPECT_FALSE(g_match_rules == changed);
  EXPECT_EQ(match_squad_size(), 23);
}

TEST_F(SideRecords, ASideReadsBackAsItsResolvedTeamAndItsSheet) {
  ASSERT_EQ(apply_team_record_to_side(0, record_, 1), 1);
  // The side now names an edited team based on team 70, so the record read back must carry 70,
  // while the crowd colours are still looked up under the edited id.
  edited_team(kEditedTeamIdA)->base_team = 70;
  match_team_ids()[0] = kEditedTeamIdA;
  std::uint8_t out[kTeamRecordSize] = {};
  read_side_team_record(0, out);
  EXPECT_EQ(plat::load_u16_le(out), 70);
  for (int b = 0; b < kFormationBlocks; ++b)
    EXPECT_EQ(std::memcmp(out + teamrec::kFormationBlock0 + kFormationBlockSize * static_cast<std::size_t>(b),
                          record_block(b), kFormationBlockSize),
              0)
        << b;
  EXPECT_EQ(match_team_value(2), team_crowd_colours(kEditedTeamIdA, 0));
}

}  // namespace
