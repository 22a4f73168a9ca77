// Team records: the 628-byte record of a team's squad order and its three
// formation blocks, one per team id 0..201 in the game data, one inside each
// edited team.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/team_database.h"

inline constexpr std::size_t kFormationBlockSize = 171;
inline constexpr int kFormationBlocks = 3;

namespace teamrec {
inline constexpr std::size_t kTeamId = 0;
inline constexpr std::size_t kShortName = 2;
inline constexpr std::size_t kSquadOrder = 6;
inline constexpr std::size_t kSquadPlayerIds = 38;
inline constexpr std::size_t kTeamBytesA = 102;
inline constexpr std::size_t kTeamBytesB = 108;
inline constexpr std::size_t kFormationBlock0 = 114;
}  // namespace teamrec

namespace formation {
inline constexpr std::size_t kValid = 0;
inline constexpr std::size_t kDepths = 1;
inline constexpr std::size_t kWidths = 11;
inline constexpr std::size_t kRoles = 21;
inline constexpr std::size_t kRunBytes = 32;
inline constexpr std::size_t kLines = 131;
inline constexpr std::size_t kMarkingKinds = 142;
inline constexpr std::size_t kMarkedPositions = 153;
inline constexpr std::size_t kSweeperFlag = 164;
inline constexpr std::size_t kSetByte = 166;
inline constexpr std::size_t kLevels = 167;
}  // namespace formation

// Clears and fills the record for a team (returns 0 for a null record).
int init_team_record(std::uint8_t* record, TeamId id);
// The record of a team: 0..201 in the game data, 242 and 243 inside their
// edited team; null for others.
std::uint8_t* team_slot_entry(TeamId id);
