/*
 * Checks the lookups that turn a team id into its kind, names, emblem, kits, records and crowd
 * values. Nearly all the tests boot the game first, then compare the results with the stock tables
 * or with addresses worked out from the data blocks. Several write straight into the live club
 * list, edited team blocks or emblem store and expect the next lookup to follow, so the order of
 * writes and checks within a test matters.
 */
#include "modes/team_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modes/boot_fixture.h"
#include "platform/byte_order.h"
#include "ui2d/text_banks.h"

namespace {

using kvtest::BootedGame;

TEST_F(BootedGame, TeamKindsNamesAndEmblemsByRange) {
  ASSERT_GT(boot(), 0);
  struct Case {
    TeamId id;
    int kind;
    int emblem;
  };
  // The ids sit on both sides of range edges, such as 56 and 57 for the kind. For 64, 201 and 210
  // the emblem is the id plus 45: 64 gives 109 and 210 gives 255.
  const Case cases[] = {{0, 0, 0},     {56, 0, 56},    {57, 2, 57},       {63, 2, 63},    {64, 3, 109},
                        {201, 3, 246}, {210, 3, 255},  {221, 0, 0}, {223, 3, 106},
                        {230, 0, 0}, {300, 0, 448}, {0xfffc, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(team_kind(c.id), c.kind);
    // Rows 221 and 230 carry no emblem of their own in the demo's table.
    if (c.id != 221 && c.id != 230) {
      EXPECT_EQ(team_emblem_id(c.id), c.emblem);
    }
  }
  // An id without a team yields the printable text "NULL" rather than a null pointer, unlike
  // league_name, which can return nullptr.
  EXPECT_STREQ(team_name(244, 0, 0), "NULL");
  EXPECT_STREQ(team_name(0x1234, 1, 1), "NULL");
  EXPECT_STREQ(team_name(210, 0, 0), "Galacticos");
  // The second argument picks the long name (0) or the short one (1); the third, when 1, asks for
  // the base name.
  EXPECT_STREQ(team_name(64, 0, 0), kTeamTable[64].long_name);
  EXPECT_STREQ(team_name(64, 1, 0), kTeamTable[64].short_name);
  EXPECT_EQ(clamp_emblem_id(50), 50);
  // Ids out of range do not share one fallback: 0xffff becomes 106 and 300 becomes 448.
  EXPECT_EQ(clamp_emblem_id(0xffff), 106);
  EXPECT_EQ(clamp_emblem_id(300), 448);
}

TEST_F(BootedGame, SpecialTeamsAndLeaguesTakeTheirNamesFromTheLanguageTexts) {
  ASSERT_GT(boot(), 0);
  // Before the system texts are loaded the table's own names stand in.
  EXPECT_STREQ(team_name(237, 0, 0), kTeamTable[237].long_name);
  EXPECT_EQ(league_name(0), nullptr);
  load_system_texts();
  // The texts arrive over several frames. The limit of 200 turns a load that never ends into
  // failed checks instead of a hang.
  for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
  const struct {
    TeamId id;
    const char* name;
  } cases[] = {{222, "Vardel League XI"}, {227, "Vardel Icons"}, {230, "Unaffiliated"},
               {233, "Edit Player (Club)"}, {237, "Rookie"}};
  for (const auto& c : cases) EXPECT_STREQ(team_name(c.id, 0, 0), c.name) << c.id;
  // Only the long form; teams outside the special list keep their table name.
  EXPECT_STREQ(team_name(237, 1, 0), kTeamTable[237].short_name);
  EXPECT_STREQ(team_name(228, 0, 0), "Vardel League New Face");
  EXPECT_STREQ(team_name(236, 0, 0), "FC Cosmo");
  EXPECT_STREQ(league_name(0), "Premier Division");
  EXPECT_STREQ(league_name(27), "Exhibition");
  unload_all_text_banks();
}

TEST_F(BootedGame, ACustomClubNameShowsUnlessTheBaseIsAskedFor) {
  ASSERT_GT(boot(), 0);
  std::uint8_t* entry = club_list_entry(70);
  // The 14 letters are copied without a terminator, so the cleared bytes are what end the long
  // name.
  std::memset(entry, 0, 49);
  std::memcpy(entry, "Renamed Rovers", 14);
  std::memcpy(entry + clubentry::kShortName, "RRV", 3);
  entry[clubentry::kCustomName] = 1;
  EXPECT_STREQ(team_name(70, 0, 0), "Renamed Rovers");
  EXPECT_STREQ(team_name(70, 1, 0), "RRV");
  EXPECT_STREQ(team_name(70, 0, 1), kTeamTable[70].long_name);
}

TEST_F(BootedGame, EditedTeamsFollowTheirBaseTeam) {
  ASSERT_GT(boot(), 0);
  EditedTeam* a = edited_team(kEditedTeamIdA);
  ASSERT_NE(edited_team_block(kEditedTeamIdA), nullptr);
  a->base_team = 80;
  // The block begins with the name. No terminator is copied, so the match relies on the byte after
  // the 14 letters being zero after boot.
  std::memcpy(edited_team_block(kEditedTeamIdA), "My Edited Side", 14);
  EXPECT_STREQ(team_name(kEditedTeamIdA, 0, 1), kTeamTable[80].long_name);
  EXPECT_STREQ(team_name(kEditedTeamIdA, 0, 0), "My Edited Side");
  EXPECT_EQ(resolve_team_id(kEditedTeamIdA), 80);
  EXPECT_EQ(team_kind(kEditedTeamIdA), 3);
  EXPECT_EQ(team_nation(kEditedTeamIdA), kTeamTable[80].nation);
  a->custom = 1;
  // With custom set, the nation no longer follows base team 80.
  EXPECT_EQ(team_nation(kEditedTeamIdA), 6);
  // Based on the other edited team: it resolves to 243 and counts as a club.
  a->base_team = kEditedTeamIdB;
  a->custom = 0;
  // Resolving goes one step: the result is the other edited team's id, not that team's own base.
  EXPECT_EQ(resolve_team_id(kEditedTeamIdA), kEditedTeamIdB);
  EXPECT_EQ(team_kind(kEditedTeamIdA), 3);
  // When the base is itself an edited team, asking for the base name still gives this team's own
  // name.
  EXPECT_STREQ(team_name(kEditedTeamIdA, 0, 1), "My Edited Side");
}

TEST_F(BootedGame, KitEntriesAndRecords) {
  ASSERT_GT(boot(), 0);
  EXPECT_EQ(team_kit_entry(10, 4), nullptr);
  EXPECT_EQ(team_kit_entry(10, 0), national_record(10));
  // Kit entries are 62 bytes apart, so kit 1 starts 62 bytes into the club record.
  EXPECT_EQ(team_kit_entry(100, 1), club_record(100) + 62);
  EXPECT_EQ(team_kit_entry(219, 0), g_per_team_tables.fixed_kits);
  // Teams 219 and 220 share one table with four kits a team: (220 - 219) * 4 + 3 = 7.
  EXPECT_EQ(team_kit_entry(220, 3), g_per_team_tables.fixed_kits + 7 * 62);
  EXPECT_EQ(club_record(219), nullptr);
  EXPECT_EQ(club_kit_extra(100, 0), club_record(100) + 352);
  EXPECT_EQ(kit_design_record(88), nullptr);
  // Design records are 608 bytes apart from offset 688 of an edited team's block. Number 81 is one
  // step into the first team's records, and 84 starts the second team's.
  EXPECT_EQ(kit_design_record(81), edited_team_block(kEditedTeamIdA) + 688 + 608);
  EXPECT_EQ(kit_design_record(84), edited_team_block(kEditedTeamIdB) + 688);
  // Generated kits are not premade; a team without a record counts as premade.
  EXPECT_EQ(team_kit_premade(10), 0);
  EXPECT_EQ(team_kit_premade(230), 1);
}

TEST_F(BootedGame, PerTeamBytesStayInsideTheirTables) {
  ASSERT_GT(boot(), 0);
  for (TeamId id : {TeamId{0}, TeamId{63}, TeamId{100}, TeamId{241}, kSpecialNationalIdA, kSpecialNationalIdB,
                    TeamId{244}, TeamId{0x7777}}) {
    SCOPED_TRACE(id);
    // The results are dropped on purpose: these calls only have to run for ids at the range edges
    // and far outside them.
    team_flag_byte(id, 0);
    team_flag_byte(id, 1);
    team_crowd_colours(id, 0);
    team_crowd_sound_ref(id);
    team_chant_base(id);
    team_home_climate(id);
    team_emblem_words(id, 1);
  }
  EXPECT_EQ(team_flag_byte(244, 0), 255);
  EXPECT_EQ(team_crowd_colours(0x7777, 0) & 0xff, 255);
  EXPECT_EQ(team_crowd_sound_ref(0x7777), 0x2000000u);
  EXPECT_EQ(team_chant_base(100), 0x3000000u);
  // The high byte of the unknown id, 0x12, comes through in the result.
  EXPECT_EQ(team_home_climate(0x1234) & 0xff00, 0x1200);
  // A club's bytes come from its list entry unless the stock value is asked.
  club_list_entry(100)[clubentry::kCrowdColours] = 0x77;
  EXPECT_EQ(team_crowd_colours(100, 0), 0x77);
  EXPECT_EQ(team_crowd_colours(100, 1), g_per_team_tables.crowd_colours[100]);
  EXPECT_EQ(team_colours_edited(100), 1);
  // 0x77 holds 7 in both halves, so the colour expected here is 7 whichever half is used.
  EXPECT_EQ(team_crowd_sound_ref(100), crowd_sound_ref_for_colour(7, team_chant_base(100)));
}

TEST(CrowdSoundReference, FromColourAndBase) {
  EXPECT_EQ(crowd_sound_ref_for_colour(0, 0x3000000), 0x2000000u);
  EXPECT_EQ(crowd_sound_ref_for_colour(7, 0x3000000), (0x201u << 16) + 2);  // n = 42
  // The two bases differ by 8, which must not change the reference.
  EXPECT_EQ(crowd_sound_ref_for_colour(1, 0x3000009), crowd_sound_ref_for_colour(1, 0x3000001));
}

TEST_F(BootedGame, EmblemStorePartsAndPositions) {
  ASSERT_GT(boot(), 0);
  std::uint8_t* store = game_data(kDataEmblemStore);
  std::uint8_t* slots = store + kEmblemStoreHeaderSize;
  EXPECT_EQ(emblem_part_at(300, 0), nullptr);  // map byte 153
  // The map byte for an emblem position is at 6 + (position - 282), so position 300 uses byte 24.
  // It now names slot 3, but a stored count of three covers slots 0 to 2 only.
  store[6 + (300 - 282)] = 3;
  EXPECT_EQ(emblem_part_at(300, 0), nullptr);  // only three large emblems stored
  store[4] = 4;
  EXPECT_EQ(emblem_part_at(300, 0), slots + 3 * 5184);
  EXPECT_EQ(emblem_present_at(300), 1);
  EXPECT_EQ(emblem_palette_at(300), slots + 3 * 5184 + 64);
  // The palette starts 64 bytes into the slot and takes 1024, which leaves 4096 of the 5184 bytes
  // for pixels.
  EXPECT_EQ(emblem_pixels_at(300), slots + 3 * 5184 + 64 + 1024);
  store[5] = 3;
  // Small emblems are numbered from 50 and lie two to a slot, 2176 bytes apart, filling slots
  // downwards from 49. So 51 is the second half of slot 49 and 52 the first half of slot 48; with
  // three stored, 53 is refused.
  EXPECT_EQ(emblem_part(51, 0), slots + 49 * 5184 + 2176);
  EXPECT_EQ(emblem_part(52, 0), slots + 48 * 5184);
  EXPECT_EQ(emblem_part(52, 2), slots + 48 * 5184 + 128);
  EXPECT_EQ(emblem_part(53, 0), nullptr);
  EXPECT_EQ(emblem_part(153, 0), nullptr);
  // Position 432 lies in the edited team's block, not the store. Offset 3120 is 688 + 4 * 608,
  // just past four design records.
  EXPECT_EQ(emblem_part_at(432, 0), edited_team_block(kEditedTeamIdA) + 3120);
  EXPECT_EQ(emblem_depth_at(282), 2);
  EXPECT_EQ(emblem_depth_at(400), 1);
  EXPECT_EQ(emblem_depth_at(433), 2);
  EXPECT_EQ(emblem_depth_at(100), 0);
}

}  // namespace
