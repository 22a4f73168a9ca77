// The records a match is set up with, checked byte for byte in their stored
// layouts: side set-ups and team sheets from the tactics rows (fixture rows
// and the compiled-in rows), squad players from player data records, match
// kits from kit data records; and the chances, conditions, rivalries and
// officials drawn for a match.
#include <gtest/gtest.h>

#include "modes/kit_clash.h"

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "match/ai/tactics/match_officials.h"
#include "match/core/match_rules.h"
#include "match/core/match_state.h"
#include "match/core/team_sheet.h"
#include "modes/game_data.h"
#include "modes/match_kits.h"
#include "modes/match_officials.h"
#include "modes/match_rosters.h"
#include "modes/match_settings_prep.h"
#include "modes/team_records.h"
#include "modes/team_strength.h"
#include "modes/team_tactics.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

namespace {

std::vector<std::uint8_t> bytes(const std::uint8_t* p, std::size_t n) { return {p, p + n}; }

class MatchSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    reset_team_tables();
    reset_match_teams();
    reset_match_kits();
  }
  void TearDown() override { reset_team_tables(); }

  // A club row: a 3-5-2 with its own takers, strategy bytes 0 where they
  // are corrected, and three key players that are not in any squad.
  static void set_club_rows(TeamId team) {
    TeamTables& t = g_team_tables;
    t.tactics_rows = t.taker_rows = t.strategy_rows = team + 1;
    std::uint8_t* tactics = t.tactics + kTacticsRowSize * team;
    for (int i = 0; i < 10; ++i) {
      tactics[i] = static_cast<std::uint8_t>(1 + 3 * i);
      tactics[10 + i] = static_cast<std::uint8_t>(5 + 4 * i);
      tactics[20 + i] = static_cast<std::uint8_t>(10 + 8 * i);
    }
    tactics[30 + 4] = 3;
    tactics[41 + 4] = 7;
    tactics[52 + 10] = 2;
    const std::uint8_t takers[6] = {21, 22, 23, 24, 25, 26};
    std::memcpy(t.takers + kTakerRowSize * team, takers, 6);
    std::uint8_t* strategy = t.strategy + kStrategyRowSize * team;
    strategy[3] = 0;
    strategy[10] = 9;
    strategy[12] = 4;
    plat::store_u16_le(strategy + 16, 4001);
    plat::store_u16_le(strategy + 18, 4002);
    plat::store_u16_le(strategy + 20, 4003);
    strategy[22] = 1;
    strategy[23] = 2;
    strategy[24] = 3;
    strategy[25] = 60;
    strategy[26] = 50;
    strategy[27] = 40;
    for (int i = 31; i < 35; ++i) strategy[i] = static_cast<std::uint8_t>(i - 30);
  }
};

TEST_F(MatchSetupTest, ClubSetUpAndSheetBytes) {
  constexpr TeamId kClub = 70;
  set_club_rows(kClub);
  set_side_match_setup(1, kClub);
  std::uint8_t s[kSideMatchSetupSize];
  pack_side_match_setup(1, s);
  EXPECT_EQ(s[0], kClub);
  EXPECT_EQ(s[1], 0);
  for (int set = 0; set < 3; ++set) {
    const std::uint8_t* b = s + 4 + 171 * set;
    SCOPED_TRACE(set);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(bytes(b + 1, 10), (std::vector<std::uint8_t>{5, 9, 13, 17, 21, 25, 29, 33, 37, 41}));
    EXPECT_EQ(bytes(b + 11, 10), (std::vector<std::uint8_t>{10, 18, 26, 34, 42, 50, 58, 66, 74, 82}));
    EXPECT_EQ(bytes(b + 21, 11), (std::vector<std::uint8_t>{0, 1, 4, 7, 10, 13, 16, 19, 22, 25, 28}));
    // Position 4 runs in directions 3 and 7; nobody runs in direction 0.
    std::vector<std::uint8_t> runs(9, 0);
    runs[3] = runs[7] = 1;
    EXPECT_EQ(bytes(b + 32 + 9 * 4, 9), runs);
    EXPECT_EQ(b[32 + 9 * 3 + 3], 0);
    EXPECT_EQ(b[131 + 10], 2);
    EXPECT_EQ(bytes(b + 142, 11), std::vector<std::uint8_t>(11, 1));
    EXPECT_EQ(bytes(b + 153, 11), std::vector<std::uint8_t>(11, 255));
    EXPECT_EQ(b[166], set == 0 ? 2 : 0);
    EXPECT_EQ(bytes(b + 167, 4), set == 0 ? (std::vector<std::uint8_t>{1, 2, 3, 4}) : std::vector<std::uint8_t>(4, 0));
  }
  // The copies of set 0 and the strategy row with its corrections.
  EXPECT_EQ(bytes(s + 517, 20), bytes(s + 4 + 1, 20));
  EXPECT_EQ(bytes(s + 537, 11), bytes(s + 4 + 21, 11));
  const std::vector<std::uint8_t> strategy = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 9, 0, 4, 0, 0, 0,
                                              255, 0, 255, 0, 255, 0, 1, 2, 3, 40, 33, 26, 0, 0, 0, 1, 2, 3, 4, 0};
  EXPECT_EQ(bytes(s + 588, 36), strategy);
  // The row's four strategy buttons (bytes 12..15) are the side's prepared
  // tactic codes, one per slot, as the match's tactics read them.
  EXPECT_EQ(bytes(g_team_data.setups[1].tactic_trigger, 4), (std::vector<std::uint8_t>{4, 0, 0, 0}));

  std::uint8_t sheet[kTeamSheetImageSize];
  pack_team_sheet(1, sheet);
  EXPECT_EQ(bytes(sheet, 6), (std::vector<std::uint8_t>{24, 23, 25, 22, 21, 26}));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(sheet[6 + i], i);
}

// The strategy row's leading bytes are the side's play settings and its key
// players the role list, each after the row's corrections.
TEST_F(MatchSetupTest, TheStrategyRowGivesTheSidesPlaySettingsAndRoleList) {
  constexpr TeamId kClub = 70;
  set_club_rows(kClub);
  std::uint8_t* strategy = g_team_tables.strategy + kStrategyRowSize * kClub;
  const std::uint8_t leading[12] = {41, 0, 35, 2, 46, 21, 30, 31, 32, 5, 55, 45};
  std::memcpy(strategy, leading, sizeof leading);
  set_side_match_setup(0, kClub);
  const SideMatchSetup& s = g_team_data.setups[0];
  // Byte 1 was 0 and is corrected to 1; the level (byte 3) keeps its value.
  EXPECT_EQ(bytes(s.tactic, 5), (std::vector<std::uint8_t>{41, 1, 35, 46, 21}));
  EXPECT_EQ(s.tactic_level, 2);
  EXPECT_EQ((std::vector<int>{s.pref_a, s.pref_b, s.pref_c}), (std::vector<int>{30, 31, 32}));
  EXPECT_EQ(s.attack_weight, 55);
  EXPECT_EQ(s.defence_weight, 45);
  // No key player is in the squad, so no role entry names a slot; kinds and
  // the scaled chances are kept.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.role_slot[k], 0xffff) << k;
  EXPECT_EQ(bytes(s.role_kind, 3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(bytes(s.role_value, 3), (std::vector<std::uint8_t>{40, 33, 26}));
}

TEST_F(MatchSetupTest, FixedDataAndNationalTeamsReadTheirRows) {
  // Team 219 has a row of its own and the fixed takers and strategy.
  set_side_match_setup(0, 219);
  std::uint8_t s[kSideMatchSetupSize];
  pack_side_match_setup(0, s);
  EXPECT_EQ(bytes(s + 4 + 22, 10), (std::vector<std::uint8_t>{7, 1, 9, 8, 12, 28, 24, 30, 29, 38}));
  EXPECT_EQ(bytes(s + 4 + 1, 10), (std::vector<std::uint8_t>{8, 8, 10, 10, 19, 29, 31, 40, 42, 45}));
  EXPECT_EQ(bytes(g_team_data.sheets[0].takers, 6), (std::vector<std::uint8_t>{8, 8, 5, 8, 8, 5}));
  EXPECT_EQ(bytes(s + 588 + 31, 4), std::vector<std::uint8_t>(4, 1));
  EXPECT_EQ(g_team_data.side_styles[0][7], 11);
  // A fixed-data team reads no table row even when one exists for its index.
  EXPECT_TRUE(is_fixed_data_team(210));
  EXPECT_FALSE(is_fixed_data_team(10));
  EXPECT_EQ(team_role_byte(210, 1, 0), 7);
  // Position 0 keeps its depth and width for every team; direction 0 never runs.
  for (TeamId team : {0, 70, 219, 220}) {
    EXPECT_EQ(team_position_byte(team, 0, 0), 2);
    EXPECT_EQ(team_marker_byte(team, 0, 0), 52);
    EXPECT_EQ(team_run_flag(team, 0, 0, 0), 0);
  }
  // A nation past the rows unpacked reads the default row, and keeps its
  // missing key players at 255 (only clubs borrow).
  set_side_match_setup(1, 12);
  pack_side_match_setup(1, s);
  EXPECT_EQ(bytes(s + 4 + 22, 10), (std::vector<std::uint8_t>{7, 3, 1, 14, 10, 16, 15, 26, 40, 36}));
  EXPECT_EQ(plat::load_u16_le(s + 604), 255);
  EXPECT_EQ(plat::load_u16_le(s + 608), 255);
}

TEST_F(MatchSetupTest, EditedTeamsReadTheRowsOfTheirBase) {
  set_club_rows(70);
  std::memcpy(g_team_tables.tactics + kTacticsRowSize * 12, g_team_tables.tactics + kTacticsRowSize * 70,
              kTacticsRowSize);
  EditedTeam* edited = edited_team(kEditedTeamIdA);
  const TeamId saved = edited->base_team;
  // Based on a club: a fixed-data team, so the default row.
  edited->base_team = 70;
  EXPECT_TRUE(is_fixed_data_team(kEditedTeamIdA));
  set_side_match_setup(0, kEditedTeamIdA);
  EXPECT_EQ(g_team_data.setups[0].formation_blocks[0][22], 7);
  EXPECT_EQ(g_team_data.setups[0].team, static_cast<std::uint8_t>(kEditedTeamIdA));
  // Based on a nation: that nation's row.
  edited->base_team = 12;
  EXPECT_FALSE(is_fixed_data_team(kEditedTeamIdA));
  set_side_match_setup(0, kEditedTeamIdA);
  EXPECT_EQ(g_team_data.setups[0].formation_blocks[0][22], 1);
  edited->base_team = saved;
}

TEST_F(MatchSetupTest, RowsAreBoundedByWhatTheFileDelivered) {
  set_club_rows(70);
  g_team_tables.tactics_rows = 70;  // row 70 not delivered
  EXPECT_EQ(team_role_byte(70, 1, 0), 7);
  g_team_tables.tactics_rows = 71;
  EXPECT_EQ(team_role_byte(70, 1, 0), 1);
}

// Kit data records of team 219: record n's bytes are n * 64 + offset, so
// every copied byte names the record and offset it came from; records 2 and
// 3 (the second kit) are texture kits when `textured`.
void set_fixed_kits(bool textured) {
  for (int n = 0; n < 4; ++n) {
    std::uint8_t* e = team_kit_entry(219, n);
    for (int i = 0; i < static_cast<int>(kKitEntrySize); ++i) e[i] = static_cast<std::uint8_t>(n * 64 + i);
    e[57] = textured && n >= 2 ? 1 : 0;
    e[60] = static_cast<std::uint8_t>(n & 1);
  }
}

TEST_F(MatchSetupTest, ColourKitRecordBytes) {
  set_fixed_kits(false);
  g_match_teams.ids[0] = g_match_teams.ids[1] = 219;
  // Outfield: shirt from the second kit; goalkeeper: choice bits 0, 1, 0.
  g_kit_choice.choice[1] = 1 | 2 << 3;
  set_side_kits(1);
  const std::uint8_t* out = match_kit_row(0, 1);
  const std::uint8_t* keeper = match_kit_row(1, 1);
  // Outfield shirt record 3, shorts and socks record 1 (the outfield kits
  // are records 1 and 3, the goalkeepers' 0 and 2).
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[16], 1);
  EXPECT_EQ(out[17], 1);
  EXPECT_EQ(plat::load_u16_le(out + 14), 10 * (2 * 219));
  EXPECT_EQ(bytes(out + 52, 3), (std::vector<std::uint8_t>{1, 0, 0}));
  EXPECT_EQ(out[9], 192 + 42);
  EXPECT_EQ(plat::load_u32_le(out + 20), 192u + 42u);
  EXPECT_EQ(plat::load_u32_le(out + 24), 192u + 46u);
  EXPECT_EQ(plat::load_u16_le(out + 58), plat::load_u16_le(team_kit_entry(219, 3) + 8));
  EXPECT_EQ(plat::load_u16_le(out + 66), plat::load_u16_le(team_kit_entry(219, 1) + 10));
  EXPECT_EQ(plat::load_u32_le(out + 44), 64u + 48u);
  // Goalkeeper: first shirt (record 0), second shorts (record 2), first socks.
  EXPECT_EQ(bytes(keeper + 52, 3), (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(keeper[17], 0);
  EXPECT_EQ(plat::load_u16_le(keeper + 14), 10 * (2 * 219 + 1));
  EXPECT_EQ(keeper[9], 42);
  EXPECT_EQ(keeper[13], 2 * 64 + 56);
  EXPECT_EQ(plat::load_u32_le(keeper + 44), 48u);
  // Kit code: f = byte 60 of outfield shirt record 3 (1), g = byte 60 of
  // goalkeeper shirt record 0 (0): table entry 2 is 2, plus its byte 59.
  EXPECT_EQ(out[0], static_cast<std::uint8_t>(2 + 59));
}

TEST_F(MatchSetupTest, TextureKitAndPlainDrillKit) {
  set_fixed_kits(true);
  g_match_teams.ids[0] = 219;
  g_kit_choice.choice[0] = 0x3f;  // the second kit throughout
  set_side_kits(0);
  const std::uint8_t* keeper = match_kit_row(1, 0);
  const std::uint32_t base = 10 * (2 * 219 + 1);
  EXPECT_EQ(keeper[16], 0);
  EXPECT_EQ(plat::load_u32_le(keeper + 20), base + 5);
  EXPECT_EQ(plat::load_u32_le(keeper + 40), base + 5 + 1);
  EXPECT_EQ(plat::load_u32_le(keeper + 44), base + 5 + 2);
  EXPECT_EQ(plat::load_u32_le(keeper + 24), 0xffffffffu);
  EXPECT_EQ(keeper[0], 2 * 64 + 59);
  EXPECT_EQ(keeper[10], 0);
  EXPECT_EQ(keeper[2], 2 * 64 + 54);

  g_match_settings.play_mode = 5;
  g_match_teams.ids[0] = 70;
  g_match_settings.plain_kit_colours[0][0] = 255;
  g_match_settings.plain_kit_colours[0][2] = 16;
  g_kit_choice.choice[0] = 0;
  set_side_kits(0);
  const std::uint8_t* plain = match_kit_row(0, 0);
  EXPECT_EQ(plain[16], 2);
  EXPECT_EQ(plain[0], 100);
  EXPECT_EQ(plat::load_u16_le(plain + 56), 0x8000 | 2 << 10 | 31);
  EXPECT_EQ(plat::load_u16_le(plain + 14), 0);
  EXPECT_EQ(plat::load_u16_le(plain + 92), 0xffff);
}

TEST_F(MatchSetupTest, SeededConditionRoll) {
  g_match_settings.play_mode = 3;  // rolled for both sides
  random_seed(0, 4242);
  roll_player_conditions();
  std::array<int, 5> seen{};
  std::vector<int> first;
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kSquadSize; ++slot) {
      const int c = g_team_data.squads[side][slot].form;
      ASSERT_GE(c, 0);
      ASSERT_LE(c, 4);
      ++seen[static_cast<std::size_t>(c)];
      first.push_back(c);
    }
  // Condition 2 is the most common: both ends fall back to it.
  EXPECT_GT(seen[2], seen[0]);
  EXPECT_GT(seen[2], seen[4]);
  // The same seed rolls the same conditions.
  random_seed(0, 4242);
  roll_player_conditions();
  std::vector<int> again;
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kSquadSize; ++slot) again.push_back(g_team_data.squads[side][slot].form);
  EXPECT_EQ(first, again);
  // The drills give side 1 side 0's conditions, slot by slot.
  g_match_settings.play_mode = 5;
  roll_player_conditions();
  for (int slot = 0; slot < kSquadSize; ++slot)
    EXPECT_EQ(g_team_data.squads[1][slot].form, g_team_data.squads[0][slot].form);
  // Competitions play everybody at condition 0 and roll nothing.
  g_match_settings.play_mode = 2;
  roll_player_conditions();
  for (int side = 0; side < 2; ++side) EXPECT_EQ(g_team_data.squads[side][7].form, 0);
  // Substitution entries are cleared.
  EXPECT_EQ(g_team_data.sheets[1].requests[3].in_slot, 255);
}

TEST_F(MatchSetupTest, RivalryInEitherOrder) {
  struct Case {
    TeamId a, b;
    int level;
  };
  for (const Case& c : {Case{74, 75, 1}, Case{75, 74, 1}, Case{170, 162, 2}, Case{6, 31, 3}, Case{31, 6, 3},
                        Case{74, 76, 0}}) {
    SCOPED_TRACE(c.a * 1000 + c.b);
    reset_match_rules();
    set_rivalry_level(c.a, c.b);
    EXPECT_EQ(rules_two_bit_value(), c.level);
  }
  set_rivalry_bits(4);  // levels of 4 and above change nothing
  EXPECT_EQ(rules_two_bit_value(), 0);
}

TEST_F(MatchSetupTest, OfficialsAreDistinctAndOfOtherNations) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    random_seed(0, seed);
    const TeamId home = static_cast<TeamId>(seed % 57), away = static_cast<TeamId>((seed * 7) % 57);
    std::uint32_t r = 0, o[3] = {};
    choose_match_officials(home, away, 0, 1, 0, &r, &o[0], &o[1], &o[2]);
    const std::set<std::uint32_t> rows = {r, o[0], o[1], o[2]};
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_TRUE(r == 0 || r == 10 || r == 20 || r == 30 || r == 39 || r == 49 || r == 69 || r == 72 || r == 74 ||
                r == 78);
    for (std::uint32_t row : rows) {
      const int nation = plat::load_u16_le(official_preset(static_cast<int>(row)) + kPresetNation);
      EXPECT_NE(nation, team_nation(home));
      EXPECT_NE(nation, team_nation(away));
    }
  }
  // A kept referee above 80 is replaced by a random row.
  std::uint32_t r = 200, a = 0, b = 0, c = 0;
  choose_match_officials(0, 1, 0, 0, 1, &r, &a, &b, &c);
  EXPECT_LE(r, 80u);
  // An include list that no candidate survives gives row 0.
  const int none[] = {500};
  OfficialFilters f;
  f.include = none;
  f.include_count = 1;
  EXPECT_EQ(pick_official(f), 0);
}

TEST_F(MatchSetupTest, OfficialsCopiedIntoTheMatch) {
  set_match_officials(3, 70, 80, 999, 0x1234);
  EXPECT_EQ(plat::load_u16_le(g_match_official_bodies.identity[1]), 70);
  // A row outside the table reads row 0.
  EXPECT_EQ(plat::load_u16_le(g_match_official_bodies.identity[3]), 0);
  EXPECT_EQ(g_match_official_bodies.body[2][9], static_cast<std::uint8_t>(official_preset(80)[kPresetBody + 9] + 148));
  EXPECT_EQ(0, std::memcmp(g_match_officials.traits[0], official_preset(3) + kPresetTraits, kOfficialTraits));
  EXPECT_EQ(g_match_official_bodies.value[2], 0x1234u);
  // The name's text id has a field of its own; the first word is the row.
  EXPECT_NE(plat::load_u32_le(official_preset(70) + kPresetNameText), 70u);
}

// The body byte the figure takes its height from is stored as centimetres
// above 148 and becomes centimetres in the copy: every official stands as
// tall as a player can be (148..211 cm), never wrapped round to a figure a
// third of a player's height.
TEST_F(MatchSetupTest, EveryOfficialStandsAsTallAsAPlayer) {
  for (int row = 0; row < kOfficialPresets; ++row) {
    set_match_officials(row, row, row, row, 0);
    const int height = g_match_official_bodies.body[0][9];
    EXPECT_GE(height, 148) << "row " << row;
    EXPECT_LE(height, 211) << "row " << row;
  }
}

TEST(SquadAbilities, WordsFlagsAndCategory) {
  std::uint8_t record[72] = {};
  for (int i = 0; i < 10; ++i) plat::store_u32_le(record + 4 * i, 0x01010101u * static_cast<std::uint32_t>(i + 1));
  plat::store_u32_le(record + 32, 0xffffffffu);  // d8: only bits 0..16 are kept
  plat::store_u32_le(record + 36, (5u << 6) | 9u);
  plat::store_u32_le(record + 56, (26u << 18) | (0x15u << 13));
  std::uint32_t w[10] = {};
  w[9] = 2;  // bit 1 stays as it was
  copy_player_abilities(w, record, 1342);  // flags B, D, E = 2
  EXPECT_EQ(w[0], 0x01010101u);
  EXPECT_EQ(w[7], 0x08080808u);
  EXPECT_EQ(w[8], 0x1ffffu | 1u << 18 | 1u << 20 | 2u << 21 | 26u << 23);
  EXPECT_EQ(w[9], 2u | 0x15u << 2 | 5u << 7 | 9u << 14 | 1u << 20 | 1u << 21);
  copy_player_abilities(w, record, 1224);  // B, F, G
  EXPECT_EQ((w[8] >> 17) & 0x3f, 0x2u);
  EXPECT_EQ(w[9] & 1u, 1u);
  EXPECT_EQ(w[9] >> 30, 1u);
}

TEST(SquadStamina, RecoveredAtTheFirstTwoBreaksOnly) {
  reset_match_state();
  SquadPlayer& p = g_team_data.squads[0][0];
  p.stamina_start = 50;  // below 100: counts as a divisor of 1
  p.stamina = 40;
  p.max_stamina = 1000;
  p.form = 2;
  p.ability[1] = 70u << 7;
  recover_stamina_at_break();
  // r = 40, x = 70, y = (7 + 6) * 70 / 100 + 19 = 28.
  EXPECT_EQ(p.stamina, 68);
  g_match_frame.period = 2;
  recover_stamina_at_break();
  EXPECT_EQ(p.stamina, 68);
}

TEST(TeamStrength, SevenBestOfElevenScaled) {
  std::uint32_t words[11][10] = {};
  for (int i = 0; i < 11; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(50 + 5 * i);  // 50..100
    words[i][0] = v << 16 | v << 23;
    words[i][4] = v;
    words[i][1] = v | v << 14 | v << 21;
    words[i][7] = v | 3u << 10;
    words[i][6] = v;
    words[i][3] = 40;
  }
  std::uint8_t r[5];
  ratings_from_abilities(r, words, 11);
  // The seven best of 2v - 100 are 40..100, mean 70; x 1.2 = 84.
  EXPECT_EQ(r[0], 84);
  EXPECT_EQ(r[1], 84);
  // Category 2: (70 + (84 - 100)) / 2 = 27, x 1.2 = 32.
  EXPECT_EQ(r[2], 32);
  EXPECT_EQ(r[3], 84);
  // Category 4: (70 - 20) / 2 = 25, x 1.2 = 30.
  EXPECT_EQ(r[4], 30);
  // Everything at 0 clamps to 0; everything at 127 to 100.
  std::uint32_t low[11][10] = {};
  ratings_from_abilities(r, low, 11);
  EXPECT_EQ(r[0], 0);
  std::uint32_t high[11][10];
  std::memset(high, 0xff, sizeof high);
  ratings_from_abilities(r, high, 11);
  EXPECT_EQ(r[3], 100);
}

}  // namespace
