#include "match/ai/decisions/formation_slots.h"

#include <cstddef>

#include "match/ai/decisions/computer_decisions.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"

namespace {

constexpr int kOutfield = 10;
// Inside a formation block: the along cells (depths), the across cells
// (widths) and the roles, each from position 1 on.
constexpr std::size_t kCellA = 1, kCellB = 11, kOutfieldRoles = 22;

}  // namespace

void apply_formation_slots() {
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t first = side == 0 ? kKeeperIdSide0 + 1 : kKeeperIdSide1 + 1;
    for (int j = 0; j < kOutfield; ++j) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + j));
      const int team = p.team & 1;
      const SideMatchSetup& setup = g_team_data.setups[team];
      const std::uint8_t* block = setup.formation_blocks[setup.formation < 3 ? setup.formation : 0];
      for (int i = 1; i <= kOutfield; ++i)
        if (p.squad_slot == g_team_data.sheets[team].line_up[static_cast<std::size_t>(i)])
          set_player_role(&p, block[kOutfieldRoles + static_cast<std::size_t>(i - 1)]);
    }
    for (int j = 0; j < kOutfield; ++j) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + j));
      const int team = p.team & 1;
      const SideMatchSetup& setup = g_team_data.setups[team];
      const std::uint8_t* block = setup.formation_blocks[setup.formation < 3 ? setup.formation : 0];
      for (int i = 0; i < kOutfield; ++i)
        if (p.role == block[kOutfieldRoles + static_cast<std::size_t>(i)]) {
          g_computer_players.slot_cells[team][0][j] = block[kCellA + static_cast<std::size_t>(i)];
          g_computer_players.slot_cells[team][1][j] = block[kCellB + static_cast<std::size_t>(i)];
        }
    }
  }
}
