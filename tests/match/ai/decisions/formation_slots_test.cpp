// The formation role and cells each outfield player takes from his side's
// current formation.
#include <gtest/gtest.h>

#include <utility>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/formation_slots.h"
#include "match/ai/tactics/role_rating.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"

namespace {

// Checks that a player's role comes from his place in the line-up of the team he plays for, not
// from the side his id belongs to. Formations, line-ups, teams and squad slots must all be set
// before apply_formation_slots, which leaves its results in the players and in slot_cells.
TEST(FormationSlots, PlayersTakeTheRoleAndCellsOfTheirPosition) {
  kvtest::reset_match_world();
  for (int side = 0; side < 2; ++side) {
    SideMatchSetup& s = g_team_data.setups[side];
    s.formation = 1;
    std::uint8_t* b = s.formation_blocks[1];
    for (int i = 0; i < 10; ++i) {
      // For position n (1 to 10) the block keeps the along cell at byte n, the across cell at 10 +
      // n and the role at 21 + n. Position 3 gets 12, 42 and role 8.
      b[1 + i] = static_cast<std::uint8_t>(10 + i);  // along
      b[11 + i] = static_cast<std::uint8_t>(40 + i);  // across
      b[22 + i] = static_cast<std::uint8_t>(2 + 3 * i);
    }
    b[22 + 9] = b[22 + 8];  // positions 9 and 10 share a role: the later cells win
  }
  TeamSheet& sheet = g_team_data.sheets[1];
  // Two men trade positions, so the result has to follow the line-up and not the order of the
  // squad slots.
  std::swap(sheet.line_up[2], sheet.line_up[5]);
  // After the break: the ids of side 0 play for team 1 and read its sheet.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.team = static_cast<std::uint8_t>(id <= 11 ? 1 : 0);
    // Ids 1 and 12 take line-up entry 0, and the ten ids after each take entries 1 to 10.
    p.squad_slot = g_team_data.sheets[p.team].line_up[static_cast<std::size_t>((id - 1) % 11)];
  }
  MatchPlayer& outside = player_by_id(13 + 3);  // team 0, index 3
  outside.squad_slot = 25;                      // stands at no outfield position
  // The formation's roles run 2, 5, 8 up to 26, so a 7 found afterwards cannot have come from it.
  outside.role = 7;
  apply_formation_slots();
  for (int side = 0; side < 2; ++side)
    for (int j = 0; j < 10; ++j) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>((side == 0 ? 2 : 13) + j));
      if (p.squad_slot == 25) continue;
      const int team = p.team;
      int position = 1;
      while (position <= 10 && g_team_data.sheets[team].line_up[static_cast<std::size_t>(position)] != p.squad_slot)
        ++position;
      // A search without a match ends at 11, which would read past the ten roles below.
      ASSERT_LE(position, 10) << "slot " << int(p.squad_slot) << " side " << side << " j " << j;
      // Positions 9 and 10 both carry role 26 and so both expect cells 19 and 49, while position 4
      // expects 13 and 43.
      const int cell = position >= 9 ? 9 : position - 1;
      EXPECT_EQ(p.role, g_team_data.setups[team].formation_blocks[1][22 + position - 1]) << side << " " << j;
      // The first index is the team played for and the last the player's place among his side's
      // ids: id 2 plays for team 1 here, so his along cell is slot_cells[1][0][0].
      EXPECT_EQ(g_computer_players.slot_cells[team][0][j], 10 + cell) << side << " " << j;
      EXPECT_EQ(g_computer_players.slot_cells[team][1][j], 40 + cell) << side << " " << j;
    }
  EXPECT_EQ(outside.role, 7) << "a player at no outfield position keeps his role";
}

// Fills formation set f of a team: position i (1..10) gets role roles[i-1]
// and the cells base + i - 1 (along) and base + 50 + i - 1 (across).
void fill_formation(int team, int f, const std::uint8_t (&roles)[10], std::uint8_t base) {
  // Bytes 0 and 21 stay as they were. With base 20, position 1 gets cells 20 and 70 and position
  // 10 gets 29 and 79.
  std::uint8_t* b = g_team_data.setups[team].formation_blocks[f];
  for (int i = 0; i < 10; ++i) {
    b[1 + i] = static_cast<std::uint8_t>(base + i);
    b[11 + i] = static_cast<std::uint8_t>(base + 50 + i);
    b[22 + i] = roles[i];
  }
}

// No role repeats within either formation, so each position keeps its own cells and player j
// simply expects base + j.
TEST(FormationSlots, AChangeOfFormationMovesRolesAndCells) {
  kvtest::reset_match_world();
  constexpr std::uint8_t kFourFourTwo[10] = {8, 3, 1, 9, 15, 12, 11, 16, 31, 35};
  constexpr std::uint8_t kThreeFiveTwo[10] = {3, 4, 1, 22, 17, 19, 21, 23, 31, 35};
  for (int team = 0; team < 2; ++team) {
    fill_formation(team, 0, kFourFourTwo, 0);
    fill_formation(team, 2, kThreeFiveTwo, 20);
    g_team_data.setups[team].formation = 0;
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.team = static_cast<std::uint8_t>(id <= 11 ? 0 : 1);
    p.squad_slot = g_team_data.sheets[p.team].line_up[static_cast<std::size_t>((id - 1) % 11)];
  }
  // Side 1 plays the second formation from the start; side 0 changes to it.
  g_team_data.setups[1].formation = 2;
  apply_formation_slots();
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(player_by_id(static_cast<std::uint8_t>(2 + j)).role, kFourFourTwo[j]) << j;
    EXPECT_EQ(player_by_id(static_cast<std::uint8_t>(13 + j)).role, kThreeFiveTwo[j]) << j;
    EXPECT_EQ(g_computer_players.slot_cells[0][0][j], j);
    EXPECT_EQ(g_computer_players.slot_cells[0][1][j], 50 + j);
    EXPECT_EQ(g_computer_players.slot_cells[1][0][j], 20 + j);
    EXPECT_EQ(g_computer_players.slot_cells[1][1][j], 70 + j);
  }
  g_team_data.setups[0].formation = 2;
  // Nothing is reset between the two calls, so the second must overwrite the roles and cells left
  // by the first.
  apply_formation_slots();
  for (int j = 0; j < 10; ++j) {
    // Positions 3, 9 and 10 have the same role in both formations, so for them only the cells show
    // the change.
    EXPECT_EQ(player_by_id(static_cast<std::uint8_t>(2 + j)).role, kThreeFiveTwo[j]) << j;
    EXPECT_EQ(g_computer_players.slot_cells[0][0][j], 20 + j);
    EXPECT_EQ(g_computer_players.slot_cells[0][1][j], 70 + j);
  }
}

// A natural role has grade 9, so ability 90 gives 90 * 9 / 9 = 90 and 127 is cut to 99. Grade 7
// gives 90 * 7 / 9 = 70. On the wrong side 9 halves to a whole 4, giving 40 and not 45.
TEST(LineupRating, FitGradeTimesAbilityOverNineCappedAt99) {
  kvtest::reset_match_world();
  MatchPlayer& p = player_by_id(4);
  SquadPlayer& sq = g_team_data.squads[p.team][p.squad_slot];
  // Class bits: 0 keeper (word 0 bit 30), 4 full-back (word 1 bit 29), 6
  // wing-back (word 1 bit 31), 5 midfield (word 1 bit 30).
  constexpr std::uint32_t kKeeper = 1u << 30, kFullBack = 1u << 29, kWingBack = 1u << 31, kMidfield = 1u << 30;
  struct Case {
    const char* what;
    std::uint32_t word0, word1;
    std::uint8_t role;
    std::uint32_t ability_w;
    int rating;
  } cases[] = {
      {"natural, top ability: capped", 0, kMidfield, 12, 127, 99},
      {"natural, ability 90", 0, kMidfield, 12, 90, 90},
      {"natural, ability 0", 0, kMidfield, 12, 0, 0},
      {"alternative class at 7", 1, kWingBack, 8, 90, 70},
      {"wrong side halves the grade", 1, kFullBack, 9, 90, 40},
      {"right side keeps it", 0, kFullBack, 9, 90, 90},
      {"cannot play the role at all", kKeeper, 0, 12, 127, 0},
      {"keeper in goal", kKeeper, 0, 0, 50, 50},
  };
  for (const Case& c : cases) {
    // Clearing every word leaves only the three set below to decide the rating, whatever the reset
    // put there.
    for (std::uint32_t& w : sq.ability) w = 0;
    sq.ability[0] = c.word0;
    sq.ability[1] = c.word1;
    sq.ability[7] = c.ability_w;
    p.role = c.role;
    refresh_lineup_rating(&p);
    EXPECT_EQ(p.role_fitness, c.rating) << c.what;
  }
}

}  // namespace
