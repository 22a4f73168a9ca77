// Team records. A new record holds the squad order 0..31 and three formation
// blocks. The team's own tactics rows are data of the match preparation that
// is not loaded yet, so every team starts from the default 4-4-2 blocks that
// a record without a team takes.
//
// A record moves into a side of the match through the side's team sheet:
// bytes 6..627 are the sheet's line-up data (squad order, player ids, team
// bytes, takers and the three formation blocks). Written with mode 1 the
// side takes the record's formation places; otherwise the side keeps the
// first 22 bytes of each of its blocks (valid flag, depths, widths and the
// goalkeeper's role).
#include "modes/team_records.h"

#include <cstring>

#include "match/core/match_rules.h"
#include "modes/game_data.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "modes/match_rosters.h"
#include "modes/match_settings_prep.h"
#include "modes/team_tactics.h"
#include "platform/byte_order.h"

namespace {

constexpr std::uint8_t kDefaultRoles[11] = {0, 1, 7, 8, 9, 12, 22, 23, 26, 36, 40};
constexpr std::uint8_t kDefaultDepths[10] = {9, 9, 11, 11, 18, 26, 26, 34, 43, 43};
constexpr std::uint8_t kDefaultWidths[10] = {41, 63, 19, 85, 52, 26, 78, 52, 38, 66};
constexpr std::uint8_t kNoMarking = 1;
constexpr std::uint8_t kNoMarkedPosition = 255;
constexpr std::uint8_t kNewSetByte = 2;
// The leading bytes of a formation block a side keeps: valid flag, ten
// depths, ten widths and the goalkeeper's role.
constexpr std::size_t kKeptBlockBytes = 22;

bool valid_side(int side) { return side == 0 || side == 1; }

// The sheet write kind of an apply mode.
int write_kind(int mode) {
  if (mode == 1 || mode == 2) return 1;
  return mode == 3 ? 2 : 0;
}

TeamId mapped_team_id(TeamId id) {
  if (id <= 201 || (id >= 218 && id <= 220) || id == 222 || id == 234 || id == kEditedTeamIdA ||
      id == kEditedTeamIdB || id == kNoTeam)
    return id;
  if ((id >= 202 && id <= 217) || id == kSpecialNationalIdA || id == kSpecialNationalIdB) return 201;
  return kNoTeam;
}

void fill_default_block(std::uint8_t* block) {
  block[formation::kValid] = 1;
  std::memcpy(block + formation::kDepths, kDefaultDepths, sizeof kDefaultDepths);
  std::memcpy(block + formation::kWidths, kDefaultWidths, sizeof kDefaultWidths);
  std::memcpy(block + formation::kRoles, kDefaultRoles, sizeof kDefaultRoles);
  std::memset(block + formation::kLines, 1, 11);
  std::memset(block + formation::kMarkingKinds, kNoMarking, 11);
  std::memset(block + formation::kMarkedPositions, kNoMarkedPosition, 11);
  block[formation::kSetByte] = kNewSetByte;
}

}  // namespace

MatchTeams g_match_teams;

void reset_match_teams() { g_match_teams = MatchTeams{}; }

TeamId* match_team_ids() { return g_match_teams.ids; }

int match_team_value(int side) { return team_crowd_colours(g_match_teams.ids[side & 1], 0); }

int init_team_record(std::uint8_t* record, TeamId id) {
  if (!record) return 0;
  std::memset(record, 0, kTeamRecordSize);
  TeamId mapped = mapped_team_id(id);
  plat::store_u16_le(record + teamrec::kTeamId, mapped);
  if (mapped != kNoTeam) {
    const char* short_name = team_name(mapped, 1, 0);
    for (int i = 0; i < 3 && short_name && short_name[i]; ++i) record[teamrec::kShortName + i] = short_name[i];
  }
  for (int i = 0; i < 32; ++i) record[teamrec::kSquadOrder + i] = static_cast<std::uint8_t>(i);
  for (int b = 0; b < kFormationBlocks; ++b)
    fill_default_block(record + teamrec::kFormationBlock0 + kFormationBlockSize * static_cast<std::size_t>(b));
  return 1;
}

MemorySlotTable g_memory_slot_table;

void reset_memory_slots() {
  for (auto& side : g_memory_slot_table.records)
    for (auto& record : side) init_team_record(record, kNoTeam);
}

std::uint8_t* memory_slot(int side, int slot) {
  if (side < 0 || side > 1 || slot < 0 || slot >= kMemorySlotsPerSide) return nullptr;
  return g_memory_slot_table.records[side][slot];
}

std::uint8_t* team_slot_entry(TeamId id) {
  if (id <= kLastClub) {
    std::uint8_t* block = game_data(kDataTeamRecords);
    return block ? block + kTeamRecordSize * id : nullptr;
  }
  if (EditedTeam* team = edited_team(id)) return team->team_record;
  return nullptr;
}

int apply_team_record_to_side(int side, const std::uint8_t* record, int mode) {
  if (!valid_side(side) || !record || plat::load_u16_le(record + teamrec::kTeamId) == kNoTeam) return 0;
  SideMatchSetup& setup = g_team_data.setups[side];
  std::uint8_t kept[kFormationBlocks][kKeptBlockBytes];
  for (int b = 0; b < kFormationBlocks; ++b) std::memcpy(kept[b], setup.formation_blocks[b], kKeptBlockBytes);
  if (!import_team_settings(side, record + teamrec::kLineupData, kTeamRecordSize - teamrec::kLineupData,
                            write_kind(mode)))
    return 0;
  if (mode == 1) {
    g_match_teams.side_record_flags[side] = 1;
  } else {
    for (int b = 0; b < kFormationBlocks; ++b) std::memcpy(setup.formation_blocks[b], kept[b], kKeptBlockBytes);
  }
  return 1;
}

void read_side_team_record(int side, std::uint8_t* out) {
  if (!valid_side(side) || !out) return;
  plat::store_u16_le(out + teamrec::kTeamId, resolve_team_id(g_match_teams.ids[side]));
  export_team_settings(side, out + teamrec::kLineupData);
}

void clear_side_record_flags() {
  g_match_teams.side_record_flags[0] = 0;
  g_match_teams.side_record_flags[1] = 0;
}

// The rivalry lookup, the roster builder, the side set-ups from the teams,
// the match kits and the view options are steps of the match preparation
// and the front end that are not built; the rules are reset and the side
// record flags cleared.
void apply_match_teams() {
  reset_match_rules();
  MatchTeams& t = g_match_teams;
  t.ids[0] = g_match_settings.team_ids[0];
  t.ids[1] = g_match_settings.team_ids[1];
  const std::uint32_t mode = g_match_settings.play_mode;
  if (mode != 1 && mode != 2 && mode != 4) {
    set_rivalry_level(t.ids[0], t.ids[1]);
    prepare_match_rosters();
    roll_player_conditions();
    set_side_match_setup(0, t.ids[0]);
    set_side_match_setup(1, t.ids[1]);
  }
  clear_side_record_flags();
  prepare_match_kits();
  set_side_kits(0);
  set_side_kits(1);
  apply_view_options_to_match();
}

// The referee's sound cues are installed by the match sound with its cue
// tables.
void reapply_match_rosters() {
  prepare_match_rosters();
  roll_player_conditions();
  set_side_kits(0);
  set_side_kits(1);
}

void reset_memory_slot_table() {
  g_memory_slot_table = MemorySlotTable{};
}
