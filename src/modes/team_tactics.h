// Team tactics rows and the side match set-up: the three per-team tables of
// the team data file (takers, main formation, strategy), the compiled-in
// rows that stand in for teams without rows of their own, the byte accessors
// the team record builder and the team settings pages read, and the filling
// of a side's SideMatchSetup and TeamSheet and of the players' conditions
// before a match.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/team_database.h"

struct SideMatchSetup;

inline constexpr int kTeamDataRows = 202;
inline constexpr std::size_t kTakerRowSize = 6;
inline constexpr std::size_t kTacticsRowSize = 63;
inline constexpr std::size_t kStrategyRowSize = 36;
inline constexpr std::size_t kSideMatchSetupSize = 624;
inline constexpr std::size_t kTeamSheetImageSize = 221;
// The boot destinations the team data file's three parts unpack into.
inline constexpr int kDestTakerRows = 7;
inline constexpr int kDestTacticsRows = 8;
inline constexpr int kDestStrategyRows = 9;
inline constexpr int kTeamDataBootFile = 1;
inline constexpr std::uint8_t kNoKeyPlayer = 255;

// The team tables as unpacked from the team data file; a table holds as many
// rows as its part carried (at most one per base team). Lifetime: loaded at
// start-up for the whole run; reset_team_tables for tests.
struct TeamTables {
  std::uint8_t takers[kTeamDataRows * kTakerRowSize] = {};
  std::uint8_t tactics[kTeamDataRows * kTacticsRowSize] = {};
  std::uint8_t strategy[kTeamDataRows * kStrategyRowSize] = {};
  int taker_rows = 0;
  int tactics_rows = 0;
  int strategy_rows = 0;
};
extern TeamTables g_team_tables;
void reset_team_tables();
// Sets the row counts from the bytes each part delivered.
void count_team_table_rows();

// Registers the three tables as the team data file's destinations and
// requests the file.
void start_team_data_load();

bool is_fixed_data_team(TeamId team);
// The row of the team for a formation set (the fixed-data defaults apply; a
// team past the rows unpacked gets the default row).
const std::uint8_t* team_tactics_row(int set, TeamId team);
const std::uint8_t* team_taker_row(TeamId team);
const std::uint8_t* team_strategy_row(TeamId team);
const std::uint8_t* team_style_record(TeamId team);

int team_role_byte(TeamId team, int n, int set);
int team_position_byte(TeamId team, int n, int set);
int team_marker_byte(TeamId team, int n, int set);
int team_run_flag(TeamId team, int n, int d, int set);
int team_mentality_byte(TeamId team, int n, int set);
int team_taker_byte(TeamId team, int k);
// Strategy row byte 12 + n (n 0..3) and the four tactic bytes 31..34 (k 0..3).
int team_strategy_position_byte(TeamId team, int n);
int team_strategy_tactic_byte(TeamId team, int k);

void set_side_match_setup(int side, TeamId team);
// The side's play settings and role list from its corrected strategy copy
// (the last step of the set-up).
void take_strategy_settings(SideMatchSetup& s);
void roll_player_conditions();
int preset_player_conditions(int side);

// The stored layouts of a side's set-up (624 bytes) and team sheet (221
// bytes), field by field, as the team settings pages and the tests read them.
void pack_side_match_setup(int side, std::uint8_t out[kSideMatchSetupSize]);
void pack_team_sheet(int side, std::uint8_t out[kTeamSheetImageSize]);
