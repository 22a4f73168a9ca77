// Team records. A new record holds the squad order 0..31 and three formation
// blocks. The team's own tactics rows are data of the match preparation that
// is not loaded yet, so every team starts from the default 4-4-2 blocks that
// a record without a team takes.
#include "modes/team_records.h"

#include <cstring>

#include "modes/game_data.h"
#include "platform/byte_order.h"

namespace {

constexpr std::uint8_t kDefaultRoles[11] = {0, 1, 7, 8, 9, 12, 22, 23, 26, 36, 40};
constexpr std::uint8_t kDefaultDepths[10] = {9, 9, 11, 11, 18, 26, 26, 34, 43, 43};
constexpr std::uint8_t kDefaultWidths[10] = {41, 63, 19, 85, 52, 26, 78, 52, 38, 66};
constexpr std::uint8_t kNoMarking = 1;
constexpr std::uint8_t kNoMarkedPosition = 255;
constexpr std::uint8_t kNewSetByte = 2;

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

std::uint8_t* team_slot_entry(TeamId id) {
  if (id <= kLastClub) {
    std::uint8_t* block = game_data(kDataTeamRecords);
    return block ? block + kTeamRecordSize * id : nullptr;
  }
  if (EditedTeam* team = edited_team(id)) return team->team_record;
  return nullptr;
}
