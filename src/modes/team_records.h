// Team records: the 628-byte record of a team's squad order and its three
// formation blocks, one per team id 0..201 in the game data, one inside each
// edited team.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/core/team_sheet.h"
#include "modes/team_database.h"

inline constexpr int kFormationBlocks = 3;

namespace teamrec {
inline constexpr std::size_t kTeamId = 0;
inline constexpr std::size_t kShortName = 2;
inline constexpr std::size_t kSquadOrder = 6;
inline constexpr std::size_t kSquadPlayerIds = 38;
inline constexpr std::size_t kTeamBytesA = 102;
inline constexpr std::size_t kTeamBytesB = 108;
inline constexpr std::size_t kFormationBlock0 = 114;
// Bytes 6..627 carry the line-up data a side's team sheet holds.
inline constexpr std::size_t kLineupData = kSquadOrder;
}  // namespace teamrec

// The two teams of the match (side 0, side 1), chosen by the front end;
// 0xffff until chosen. Lifetime: per match; reset_match_teams for tests.
struct MatchTeams {
  TeamId ids[2] = {kNoTeam, kNoTeam};
  // Set when a team record was applied to the side with its own formation.
  std::uint8_t side_record_flags[2] = {};
};
extern MatchTeams g_match_teams;
void reset_match_teams();
// The two team ids of the match.
TeamId* match_team_ids();
// The crowd colours of the match team of a side (side & 1).
int match_team_value(int side);

// The team settings memory slots: ten team records per side, in slot order.
// Lifetime: the run; emptied at start-up (reset_memory_slots).
inline constexpr int kMemorySlotsPerSide = 10;
struct MemorySlotTable {
  std::uint8_t records[2][kMemorySlotsPerSide][kTeamRecordSize] = {};
};
extern MemorySlotTable g_memory_slot_table;
// Every slot an empty record.
void reset_memory_slots();
// The record of a side's slot; null outside 0..1 and 0..9.
std::uint8_t* memory_slot(int side, int slot);

// Clears and fills the record for a team (returns 0 for a null record).
int init_team_record(std::uint8_t* record, TeamId id);
// Writes a record's line-up data into a side's team sheet and match set-up
// (mode 1 or 2: with the squad order; 3: without the sheet checks; other
// modes: takers and formation blocks only). Mode 1 takes the record's
// formation places and sets the side's record flag; other modes keep the
// side's own depths, widths and goalkeeper role. 0 (nothing changed) for a
// side outside 0..1, a null record, a record without a team or a record
// whose line-up data the sheet refuses.
int apply_team_record_to_side(int side, const std::uint8_t* record, int mode);
// The match team of a side (resolved past an edited team) and the side's
// team sheet read back into a record.
void read_side_team_record(int side, std::uint8_t* out);
void clear_side_record_flags();
// Applies the chosen teams to the match before a match.
void apply_match_teams();
// Builds the rosters again before a replayed match.
void reapply_match_rosters();

// The record of a team: 0..201 in the game data, 242 and 243 inside their
// edited team; null for others.
std::uint8_t* team_slot_entry(TeamId id);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_memory_slot_table();
