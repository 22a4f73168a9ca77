// The formation role and cells each outfield player takes from his side's
// current formation.
#include <gtest/gtest.h>

#include <utility>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/formation_slots.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"

namespace {

TEST(FormationSlots, PlayersTakeTheRoleAndCellsOfTheirPosition) {
  kvtest::reset_match_world();
  for (int side = 0; side < 2; ++side) {
    SideMatchSetup& s = g_team_data.setups[side];
    s.formation = 1;
    std::uint8_t* b = s.formation_blocks[1];
    for (int i = 0; i < 10; ++i) {
      b[1 + i] = static_cast<std::uint8_t>(10 + i);  // along
      b[11 + i] = static_cast<std::uint8_t>(40 + i);  // across
      b[22 + i] = static_cast<std::uint8_t>(2 + 3 * i);
    }
    b[22 + 9] = b[22 + 8];  // positions 9 and 10 share a role: the later cells win
  }
  TeamSheet& sheet = g_team_data.sheets[1];
  std::swap(sheet.line_up[2], sheet.line_up[5]);
  // After the break: the ids of side 0 play for team 1 and read its sheet.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.team = static_cast<std::uint8_t>(id <= 11 ? 1 : 0);
    p.squad_slot = g_team_data.sheets[p.team].line_up[static_cast<std::size_t>((id - 1) % 11)];
  }
  MatchPlayer& outside = player_by_id(13 + 3);  // team 0, index 3
  outside.squad_slot = 25;                      // stands at no outfield position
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
      ASSERT_LE(position, 10) << "slot " << int(p.squad_slot) << " side " << side << " j " << j;
      const int cell = position >= 9 ? 9 : position - 1;
      EXPECT_EQ(p.role, g_team_data.setups[team].formation_blocks[1][22 + position - 1]) << side << " " << j;
      EXPECT_EQ(g_computer_players.slot_cells[team][0][j], 10 + cell) << side << " " << j;
      EXPECT_EQ(g_computer_players.slot_cells[team][1][j], 40 + cell) << side << " " << j;
    }
  EXPECT_EQ(outside.role, 7) << "a player at no outfield position keeps his role";
}

}  // namespace
