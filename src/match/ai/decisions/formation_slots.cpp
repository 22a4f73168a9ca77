/*
 * Walks the ten outfield players of each side in id order, first giving each the role his squad
 * slot holds in the formation block, then storing the two cells that go with that role. The cell
 * lookup reads the role just set, so it has to come second. The line-up rating also depends on the
 * current role, so it describes a new role only once it has been refreshed.
 */
#include "match/ai/decisions/formation_slots.h"

#include <cstddef>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/role_rating.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"

namespace {

constexpr int kOutfield = 10;
// Inside a formation block: the along cells (depths), the across cells
// (widths) and the roles, each from position 1 on.
constexpr std::size_t kCellA = 1, kCellB = 11, kOutfieldRoles = 22;
constexpr int kTopGrade = 9;
constexpr int kTopRating = 99;

}  // namespace

void apply_formation_slots() {
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t first = side == 0 ? kKeeperIdSide0 + 1 : kKeeperIdSide1 + 1;
    for (int j = 0; j < kOutfield; ++j) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + j));
      const int team = p.team & 1;
      const SideMatchSetup& setup = g_team_data.setups[team];
      // A formation number of 3 or more falls back to block 0, which keeps the index inside the
      // blocks used here.
      const std::uint8_t* block = setup.formation_blocks[setup.formation < 3 ? setup.formation : 0];
      for (int i = 1; i <= kOutfield; ++i)
        if (p.squad_slot == g_team_data.sheets[team].line_up[static_cast<std::size_t>(i)])
          set_player_role(&p, block[kOutfieldRoles + static_cast<std::size_t>(i - 1)]);
    }
    // Cells are stored under j, the player's place in id order, not under his formation position.
    // The search does not stop at a match, so when two positions share a role, both players get
    // the later position's cells.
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

int position_fit_grade(const MatchPlayer& player) {
  return role_fit_level(squad_player_of(player).ability, player.role);
}

void refresh_lineup_rating(MatchPlayer* player) {
  const auto w = static_cast<int>(decision_fields::ability(player, decision_fields::kAbilityW));
  // Multiplying before dividing keeps the fraction: grade 6 with ability 80 gives 480 / 9 = 53,
  // while 80 / 9 first would give 48.
  const int rating = position_fit_grade(*player) * w / kTopGrade;
  decision_fields::lineup_rating(player) = static_cast<std::uint8_t>(rating > kTopRating ? kTopRating : rating);
}
