// Squads and players.
//
// Player ids: 0..4999 the player database (block kind 5); 0x7020..0x709f the
// players of the edited teams (A and B alternate by blocks of 32); 0x8000 up
// the 184 created players (block kind 6). Teams 239..241 hold reference ids
// 0x7000 + 32 (t - 239) + s that `edited_player_id` turns into list-A ids.
//
// The player-name file (kept whole once loaded): u16 count n at byte 8, n u16
// player ids at byte 12, then n records of 128 bytes: long names A and B (46
// bytes of UTF-8 each), shirt names A and B (16 bytes each), 4 bytes.
#include "modes/squads.h"

#include <cstring>

#include "modes/game_data.h"
#include "match/core/team_data.h"
#include "modes/text_codec.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/packed_block.h"

namespace {

constexpr std::size_t kNameFileCount = 8;
constexpr std::size_t kNameFileIds = 12;
constexpr std::size_t kNameFileRecordSize = 128;
constexpr std::size_t kNameFileLongName = 46;
constexpr std::size_t kNameFileShirtName = 16;
constexpr std::size_t kNameFileShirtNames = 92;
// Where a name file loaded without a buffer of its own is kept.
constexpr int kNameFileArea = 2;

// Lifetime: the name file and the placeholders live for the whole process;
// reset_squads for tests.
struct SquadsState {
  // Once allocated, the buffer stays through failed loads and is reused; name_file_size is its
  // capacity, not the size of the last file read.
  std::uint8_t* name_file = nullptr;
  std::uint32_t name_file_size = 0;
  std::uint16_t name_count = 0;
  // Set only after the count has been checked against the size. Lookups test this flag and not the
  // pointer, because the buffer exists before its contents arrive.
  bool name_file_loaded = false;
  std::uint8_t unregistered[32] = {};
  std::uint8_t empty_shirt_name[32] = {' ', 0, ' ', 0};
};
SquadsState g_squads;

bool is_edited(TeamId id) { return id == kEditedTeamIdA || id == kEditedTeamIdB; }

// The index counts two-byte entries, not bytes. A missing block reads as 0, the id that stands for
// no player.
std::uint16_t table_u16(int kind, std::size_t index) {
  const std::uint8_t* block = game_data(kind);
  return block ? plat::load_u16_le(block + 2 * index) : 0;
}

std::uint8_t table_u8(int kind, std::size_t index) {
  const std::uint8_t* block = game_data(kind);
  return block ? block[index] : kNoShirtNumber;
}

// The player id of a squad table entry (current data).
std::uint16_t squad_table_id(TeamId id, int slot) {
  // The row and slot are flattened into one entry index: team 221, slot 3 is row 64, so entry 64 *
  // 23 + 3 = 1475. Edited teams have no table here and give 0.
  SquadRow r = squad_row(id, slot);
  if (r.family == SquadFamily::National)
    return table_u16(kDataNationalSquads, static_cast<std::size_t>(r.row * kNationalSquadSlots + r.slot));
  if (r.family == SquadFamily::Club)
    return table_u16(kDataClubSquads, static_cast<std::size_t>(r.row * kClubSquadSlots + r.slot));
  return 0;
}

// Which of the two name variants applies to a team kind and a player's
// variant flag: 0 for A, 1 for B.
int name_variant(int kind, int flag) {
  // Kinds 0 and 3 mirror each other: flag 1 selects B under kind 0 but A under kind 3. Other kinds
  // take B whatever the flag.
  if (kind == 0) return flag == 1 ? 1 : 0;
  if (kind == 3) return flag == 1 ? 0 : 1;
  return 1;
}

// Linear search over the ids; the first match wins. The records follow the whole id list, so with
// n = 3 they begin at byte 12 + 6 = 18 and record 2 is at 18 + 256 = 274.
const std::uint8_t* name_file_record(std::uint16_t player) {
  if (!g_squads.name_file_loaded) return nullptr;
  const std::uint8_t* ids = g_squads.name_file + kNameFileIds;
  for (std::uint16_t i = 0; i < g_squads.name_count; ++i)
    if (plat::load_u16_le(ids + 2 * i) == player)
      return ids + 2 * std::size_t{g_squads.name_count} + kNameFileRecordSize * i;
  return nullptr;
}

// A name may fill its field with no terminator, so the scan is bounded by the field size as well
// as by the room in `out`.
void copy_utf8_field(const std::uint8_t* field, std::size_t size, char* out) {
  std::size_t n = 0;
  while (n < size && n + 1 < kPlayerNameBufferSize && field[n]) ++n;
  std::memcpy(out, field, n);
  out[n] = '\0';
}

}  // namespace

void reset_squads() {
  // Must come before the assignment below, which overwrites the only pointer to the buffer.
  if (g_squads.name_file) heap_free_if_managed(g_squads.name_file);
  g_squads = SquadsState{};
}

void player_name_file_loaded(LoadCompletionRecord* record) {
  std::uint32_t size = record->words[kCompletionSizeWord];
  void* data = arena_ptr(record->words[kCompletionDataWord], size);
  // Cleared first so that a refused file leaves lookups returning null instead of reading a buffer
  // that no longer matches the old count.
  g_squads.name_file_loaded = false;
  g_squads.name_count = 0;
  // Runs only when load_player_name_file has not already made the buffer.
  if (data && !g_squads.name_file && size > 0) {
    g_squads.name_file = static_cast<std::uint8_t*>(heap_malloc_in(kNameFileArea, size));
    g_squads.name_file_size = g_squads.name_file ? size : 0;
  }
  // A file larger than the kept buffer is refused, since the copy would overrun it. The 12-byte
  // minimum covers the count read at byte 8.
  bool ok = data && g_squads.name_file && size <= g_squads.name_file_size && size >= kNameFileIds;
  if (ok) {
    std::memcpy(g_squads.name_file, data, size);
    std::uint16_t count = plat::load_u16_le(g_squads.name_file + kNameFileCount);
    // Each player takes 2 bytes of id and 128 of record, so 100 players need 12 + 13000 = 13012
    // bytes. This bound is what lets name_file_record index without further checks.
    ok = kNameFileIds + std::size_t{count} * (2 + kNameFileRecordSize) <= size;
    if (ok) g_squads.name_count = count;
  }
  g_squads.name_file_loaded = ok;
  if (data) heap_free(data);
}

// Only negative slots are refused for most teams; an upper bound is the caller's job, as a slot
// past the row's end would flatten into the next row.
SquadRow squad_row(TeamId id, int slot) {
  if (slot < 0) return {};
  if (id <= 63) return {SquadFamily::National, id, slot};
  if (id == 221) return {SquadFamily::National, 64, slot};
  // Team 232 runs on through rows 66 to 73, 8 * 23 = 184 slots; slot 184 would be row 74 and is
  // refused.
  if (id == 232) {
    int row = 66 + slot / kNationalSquadSlots;
    if (row >= kNationalSquadRows) return {};
    return {SquadFamily::National, row, slot % kNationalSquadSlots};
  }
  if (id == 233) {
    if (slot >= kClubSquadSlots) return {};
    // Team 233 is a window on the last 32 of those 184 entries: slot 0 becomes 152, row 72 slot
    // 14, and slot 31 becomes 183, row 73 slot 22.
    return {SquadFamily::National, 66 + (slot + 152) / kNationalSquadSlots, (slot + 152) % kNationalSquadSlots};
  }
  if (id >= kFirstClub && id <= kLastClub) return {SquadFamily::Club, id - kFirstClub, slot};
  if (id >= 222 && id <= 226) return {SquadFamily::Club, 138 + (id - 222), slot};
  if (id == 219 || id == 220) return {SquadFamily::Club, 143 + (id - 219), slot};
  if (is_edited(id)) return {SquadFamily::Edited, 0, slot};
  return {};
}

// These sizes bound the search in squad_player_slot, not the table rows. Team 221 has size 0, so a
// search there finds nobody, although squad_player_id still answers for its slots 0 to 22.
int squad_size(TeamId id) {
  if ((id >= kFirstClub && id <= kLastClub) || (id >= 222 && id <= 226) || (id >= 239 && id <= 243)) return 32;
  if (id == 221) return 0;
  return 23;
}

std::uint16_t squad_player_id(TeamId id, int slot, int source) {
  if (slot < 0) return 0;
  bool club_sized = (id >= kFirstClub && id <= kLastClub) || (id >= 222 && id <= 226) || is_edited(id);
  if (club_sized && slot >= 32) return 0;
  if ((id <= 63 || id == 221) && slot >= 23) return 0;
  // The reference id is returned unresolved: team 240, slot 5 gives 0x7025, which edited_player_id
  // then looks up as entry 5 of team A.
  if (id >= 239 && id <= 241) return slot < 32 ? static_cast<std::uint16_t>(0x7000 + 32 * (id - 239) + slot) : 0;
  if (is_edited(id)) return edited_team(id)->squad_ids[slot];
  if (id >= kFirstClub && id <= kLastClub) {
    // In career play source 0 gives no player for a club, while source 1 still reads the table.
    if (source == 0 && g_match_settings.play_mode == kPlayModeCareer) return 0;
    if (source == 2) return 0;
    return squad_table_id(id, slot);
  }
  if (id == 219 || id == 220 || (id >= 222 && id <= 226)) return squad_table_id(id, slot);
  // The stock squad tables are never installed.
  return source != 0 ? 0 : squad_table_id(id, slot);
}

// Empty slots hold id 0, so searching for player 0 finds the first empty slot.
int squad_player_slot(TeamId id, std::uint16_t player, int source) {
  int size = squad_size(id);
  for (int slot = 0; slot < size; ++slot)
    if (squad_player_id(id, slot, source) == player) return slot;
  return 255;
}

std::uint16_t edited_player_id(std::uint16_t id) {
  EditedTeam* team = nullptr;
  if ((id >= 0x7000 && id <= 0x703f) || (id >= 0x7060 && id <= 0x707f)) team = edited_team(kEditedTeamIdA);
  else if ((id >= 0x7040 && id <= 0x705f) || (id >= 0x7080 && id <= 0x709f)) team = edited_team(kEditedTeamIdB);
  // The ranges start on multiples of 32, so the remainder is the list index: 0x7045 is entry 5 of
  // team B. Ids outside the ranges come back unchanged.
  return team ? team->reference_ids[id % 32] : id;
}

// The result points into the live block or edited team, so writing through it changes the current
// data.
std::uint8_t* player_record(std::uint16_t player, int stock) {
  if (stock == 1) return nullptr;
  if (player < kPlayerDatabaseSize) {
    std::uint8_t* block = game_data(kDataPlayers);
    return block ? block + kPlayerRecordSize * player : nullptr;
  }
  if (player >= 0x7020 && player <= 0x709f) {
    // Blocks of 32 alternate between the teams, so 0x7045 and 0x7085 both reach players[5] of team
    // B.
    EditedTeam* team = edited_team(((player - 0x7020) / 32) % 2 == 0 ? kEditedTeamIdA : kEditedTeamIdB);
    return team->players[player % 32];
  }
  if (player >= kFirstCreatedPlayer && player < kFirstCreatedPlayer + kCreatedPlayers) {
    std::uint8_t* block = game_data(kDataCreatedPlayers);
    return block ? block + kPlayerRecordSize * static_cast<std::size_t>(player - kFirstCreatedPlayer) : nullptr;
  }
  return nullptr;
}

const void* player_name(std::uint16_t player, int kind, char out[kPlayerNameBufferSize]) {
  const std::uint8_t* record = player_record(player, 0);
  // Kind 4 returns without touching `out`, so callers must use the returned pointer. Id 0 counts
  // as no player even though the database has a record 0.
  if (kind == 4) return player != 0 && record ? record + playerrec::kLongName : g_squads.unregistered;
  out[0] = '\0';
  if (player != 0 && record) {
    // The record's own name takes precedence; the name file is consulted only when its first two
    // characters are both zero.
    if (plat::load_u16_le(record) != 0 || plat::load_u16_le(record + 2) != 0) {
      ucs2_to_utf8(record + playerrec::kLongName, playerrec::kLongNameChars, out, kPlayerNameBufferSize);
      return out;
    }
    if (const std::uint8_t* name = player_name_file_entry(player, kind)) {
      copy_utf8_field(name, kNameFileLongName, out);
      return out;
    }
  }
  ucs2_to_utf8(g_squads.unregistered, playerrec::kLongNameChars, out, kPlayerNameBufferSize);
  return out;
}

const char* player_shirt_name(std::uint16_t player, int kind, char out[kPlayerNameBufferSize]) {
  const std::uint8_t* record = player_record(player, 0);
  // Only the low byte of the first character is tested. Unlike player_name, the name file is tried
  // even when the player has no record.
  if (record && record[playerrec::kShirtName] != 0) {
    ucs2_to_utf8(record + playerrec::kShirtName, playerrec::kShirtNameChars, out, kPlayerNameBufferSize);
    return out;
  }
  if (const std::uint8_t* name = player_name_file_shirt_name(player, kind)) {
    copy_utf8_field(name, kNameFileShirtName, out);
    return out;
  }
  ucs2_to_utf8(g_squads.empty_shirt_name, 16, out, kPlayerNameBufferSize);
  return out;
}

const void* player_name_of_slot(TeamId id, int slot, int source, char out[kPlayerNameBufferSize]) {
  return player_name(squad_player_id(id, slot, source), team_kind(id), out);
}

std::uint8_t* player_sub_record(std::uint16_t player) {
  std::uint8_t* record = player_record(player, 0);
  // An unknown id borrows database record 0, so the result is null only when the player database
  // itself is absent.
  if (!record) record = player_record(0, 0);
  return record ? record + playerrec::kSubRecord : nullptr;
}

std::uint8_t* player_sub_record_of_slot(TeamId id, int slot, int source) {
  return player_sub_record(squad_player_id(id, slot, source));
}

int player_value9(std::uint16_t player) {
  const std::uint8_t* record = player_record(player, 0);
  if (!record) record = player_record(0, 0);
  // The value is bits 18 to 26 of the word, 0 to 511; a word of 0x00640000 gives 25.
  return record ? static_cast<int>((plat::load_u32_le(record + playerrec::kValueWord) >> 18) & 0x1ff) : 0;
}

int player_name_flag(std::uint16_t player) {
  const std::uint8_t* record = player_record(player, 0);
  return record ? record[playerrec::kNameVariant] : 0;
}

int player_is_unregistered(std::uint16_t player) {
  if (player == 0) return 1;
  if (player >= kFirstCreatedPlayer && player < kFirstCreatedPlayer + kCreatedPlayers) {
    const std::uint8_t* record = player_record(player, 0);
    return !record || plat::load_u16_le(record) == 0 ? 1 : 0;
  }
  // Lower database ids count as registered without a look at their names; ids 4972 to 4999 and the
  // edited players need a name in the record or the name file.
  if (player < 4972) return 0;
  const std::uint8_t* record = player_record(player, 0);
  bool own_name = record && (plat::load_u16_le(record) != 0 || plat::load_u16_le(record + 2) != 0);
  return own_name || player_name_file_entry(player, 0) || player_name_file_entry(player, 3) ? 0 : 1;
}

int shirt_number(TeamId id, int slot, int source) {
  if (source > 2) source = 0;
  std::uint16_t player = squad_player_id(id, slot, source);
  // Slots that squad_player_id refuses come back as player 0 and end here, before any number table
  // is indexed.
  if (player_is_unregistered(player)) return kNoShirtNumber;
  // The stock squads are never installed, so the search among teams 53, 221
  // and 55 finds nothing and the current numbers stand.
  if (id == 221) return table_u8(kDataNationalShirtNumbers, static_cast<std::size_t>(64 * kNationalSquadSlots + slot));
  if (is_edited(id)) return slot >= 0 && slot < 32 ? edited_team(id)->shirt_numbers[slot] : kNoShirtNumber;
  if (id == 232) return 0;
  SquadRow r = squad_row(id, slot);
  if (r.family == SquadFamily::National) {
    if (source != 0) return kNoShirtNumber;
    return table_u8(kDataNationalShirtNumbers, static_cast<std::size_t>(r.row * kNationalSquadSlots + r.slot));
  }
  if (r.family == SquadFamily::Club && r.slot < kClubSquadSlots) {
    // Ordinary clubs with source 2 have already ended as player 0; this catches teams 219, 220 and
    // 222 to 226, whose ids ignore the source.
    if (source == 2) return kNoShirtNumber;
    return table_u8(kDataClubShirtNumbers, static_cast<std::size_t>(r.row * kClubSquadSlots + r.slot));
  }
  return kNoShirtNumber;
}

void load_player_name_file(int area) {
  if (!g_squads.name_file) {
    std::uint32_t size = data_file_size(kPlayerNameFile);
    if (size == 0) return;
    g_squads.name_file = static_cast<std::uint8_t*>(heap_malloc_in(area, size));
    if (!g_squads.name_file) return;
    g_squads.name_file_size = size;
  }
  // The buffer is filled only in the completion, so until then lookups give null, or the names of
  // an earlier load.
  request_file_load_simple(kPlayerNameFile, player_name_file_loaded, nullptr, 0);
}

int player_name_file_loaded() { return g_squads.name_file_loaded ? 1 : 0; }

const std::uint8_t* player_name_file_entry(std::uint16_t player, int kind) {
  const std::uint8_t* record = name_file_record(player);
  if (!record) return nullptr;
  // The variant flag comes from the player's database record, not from the file; variant B starts
  // 46 bytes into the record.
  return record + kNameFileLongName * static_cast<std::size_t>(name_variant(kind, player_name_flag(player)));
}

const std::uint8_t* player_name_file_shirt_name(std::uint16_t player, int kind) {
  const std::uint8_t* record = name_file_record(player);
  if (!record) return nullptr;
  // Variant B lies at 92 + 16 = 108. The field may lack a terminator, so readers must stop after
  // 16 bytes.
  return record + kNameFileShirtNames +
         kNameFileShirtName * static_cast<std::size_t>(name_variant(kind, player_name_flag(player)));
}

void set_unregistered_placeholder(const std::uint8_t name[32]) { std::memcpy(g_squads.unregistered, name, 32); }
const std::uint8_t* unregistered_placeholder() { return g_squads.unregistered; }
