/*
 * Gives a side's players and settings the bytes of the team's current formation block. Choosing a
 * formation by tactic code sets the block index and then runs the same copy, so index and players
 * change together. The players hold copies, so a later change to the block needs another call to
 * reach them.
 */
#include "match/ai/tactics/side_formation_data.h"

#include <cstddef>
#include <cstring>

#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"

namespace {

constexpr int kTacticSlots = 4;
constexpr std::uint8_t kCodeFirstAlternative = 11, kCodeSecondAlternative = 12;
constexpr std::size_t kRunFlagCount = sizeof MatchPlayer{}.run_flags;

// An index of 3 or more falls back to block 0 instead of reading past the alternatives.
std::uint8_t* current_block(SideMatchSetup& setup) {
  return setup.formation_blocks[setup.formation < 3 ? setup.formation : 0];
}

// The opponent a marked position names: ids 12..22 for a player of side 0,
// 1..11 for side 1; a position outside the line-up (255 none) names nobody.
std::uint8_t duty_opponent(std::uint8_t position, int side) {
  // Position 3 names id 15 for a player of side 0 and id 4 for one of side 1.
  if (position >= kPlayersPerSide) return 0;
  return static_cast<std::uint8_t>(position + (side == 0 ? kKeeperIdSide1 : kKeeperIdSide0));
}

bool has_code(const std::uint8_t codes[kTacticSlots], std::uint8_t code) {
  for (int k = 0; k < kTacticSlots; ++k)
    if (codes[k] == code) return true;
  return false;
}

}  // namespace

void apply_side_formation_data(int team) {
  if (team != 0 && team != 1) return;
  SideMatchSetup& setup = g_team_data.setups[team];
  const std::uint8_t* f = current_block(setup);
  std::size_t k = 0;
  // k moves on only for a player of this team, so the players take positions 0 to 10 in id order.
  for (int id = kKeeperIdSide0; id < kMatchPlayerSlots && k < kPlayersPerSide; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    if ((p.team & 1) != team) continue;
    std::memcpy(p.run_flags, f + formation::kRunBytes + kRunFlagCount * k, kRunFlagCount);
    p.defence_mode = f[formation::kLines + k];
    p.slot_duty = f[formation::kMarkingKinds + k];
    p.duty_target = duty_opponent(f[formation::kMarkedPositions + k], side_of_id(static_cast<std::uint8_t>(id)));
    ++k;
  }
  setup.back_line_level = f[formation::kLevels];
  for (std::size_t i = 0; i < sizeof setup.level_settings; ++i) setup.level_settings[i] = f[formation::kLevels + 1 + i];
}

void select_tactic_formation(int team, const std::uint8_t codes[kTacticSlots]) {
  if (team != 0 && team != 1) return;
  SideMatchSetup& setup = g_team_data.setups[team];
  setup.formation = 0;
  if (has_code(codes, kCodeSecondAlternative) && setup.formation_blocks[2][formation::kValid] != 0) setup.formation = 2;
  if (has_code(codes, kCodeFirstAlternative) && setup.formation_blocks[1][formation::kValid] != 0) setup.formation = 1;
  apply_side_formation_data(team);
}
