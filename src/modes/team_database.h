// The team database by TeamId: kinds, names, nations, emblems, records and
// per-team bytes, the two edited teams behind ids 242 and 243, and the emblem
// store of user emblems. It reads the game-data blocks and the compiled-in
// team table; it never allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_area.h"

using TeamId = std::uint16_t;

inline constexpr int kTeamTableRows = 244;
inline constexpr TeamId kEditedTeamIdA = 242;
inline constexpr TeamId kEditedTeamIdB = 243;
inline constexpr TeamId kSpecialNationalIdA = 0xfffc;
inline constexpr TeamId kSpecialNationalIdB = 0xfffd;
inline constexpr TeamId kNoTeam = 0xffff;
// Text id of the first language-text team name (teams 222..227, 230..233
// and 237 in order).
inline constexpr std::uint32_t kSpecialTeamNameText = 0x6c0079;
inline constexpr int kFirstClub = 64;
inline constexpr int kLastClub = 201;
inline constexpr int kClubCount = 138;
inline constexpr int kNationalRecordCount = 64;
inline constexpr int kNoNation = 109;
inline constexpr int kNoEmblem = 448;
inline constexpr int kFirstClubEmblem = 109;

inline constexpr std::size_t kPlayerRecordSize = 124;
inline constexpr std::size_t kTeamRecordSize = 628;
inline constexpr std::size_t kClubListEntrySize = 140;
inline constexpr std::size_t kNationalRecordSize = 352;
inline constexpr std::size_t kClubRecordSize = 544;
inline constexpr std::size_t kKitDesignSize = 608;
inline constexpr std::size_t kKitEntrySize = 62;
inline constexpr std::size_t kEmblemImageSize = 5184;

// Club list entry fields.
namespace clubentry {
inline constexpr std::size_t kLongName = 0;
inline constexpr std::size_t kLongNameSize = 49;
inline constexpr std::size_t kLongName2 = 49;
inline constexpr std::size_t kLongName2Size = 24;
inline constexpr std::size_t kShortName = 73;
inline constexpr std::size_t kShortNameSize = 4;
inline constexpr std::size_t kShortName2 = 77;
inline constexpr std::size_t kShortName2Size = 31;
inline constexpr std::size_t kTeamId = 108;
inline constexpr std::size_t kCustomName = 110;
inline constexpr std::size_t kBaseEmblem = 112;
inline constexpr std::size_t kCurrentEmblem = 116;
inline constexpr std::size_t kEmblemFlag = 122;
inline constexpr std::size_t kEmblemWords = 124;
inline constexpr std::size_t kCrowdColours = 132;
inline constexpr std::size_t kFlagByte = 133;
}  // namespace clubentry

// Edited team block: list entry, club-style record, 4 bytes, four kit design
// records and the emblem image.
namespace editedblock {
inline constexpr std::size_t kListEntry = 0;
inline constexpr std::size_t kClubRecord = 140;
inline constexpr std::size_t kKitDesigns = 688;
inline constexpr std::size_t kEmblem = 3120;
}  // namespace editedblock

// One row of the compiled-in team table.
struct TeamTableRow {
  const char* long_name;
  const char* short_name;
  std::int16_t nation;
  std::int16_t national_emblem;
  std::int16_t club_emblem_index;
  std::uint16_t flags;
};
// Flag word bit: the team has emblem words of its own in the per-team table.
inline constexpr std::uint16_t kTeamOwnEmblemWords = 1u << 0;
extern const TeamTableRow kTeamTable[kTeamTableRows];

// The per-team tables loaded at boot (byte tables have 248 entries, the
// special national ids 0xfffc and 0xfffd read entries 244 and 245). Lifetime:
// filled once by the boot data, never freed.
inline constexpr int kPerTeamBytes = 248;
inline constexpr int kPerTeamWords = 244;
struct PerTeamTables {
  std::uint32_t emblem_words[kPerTeamWords] = {};
  std::uint8_t crowd_colours[kPerTeamBytes] = {};
  std::uint8_t flag_bytes[kPerTeamBytes] = {};
  std::uint32_t chant_index[kPerTeamWords] = {};
  std::uint32_t crowd_sound_ref[kPerTeamWords] = {};
  std::uint8_t home_climate[kPerTeamBytes] = {};
  // The four kit entries of teams 219 and 220 (team 219 first).
  std::uint8_t fixed_kits[8 * kKitEntrySize] = {};
};
extern PerTeamTables g_per_team_tables;

// An edited team (A behind 242, B behind 243). Lifetime: static for the whole
// process; its block is created at boot.
struct EditedTeam {
  ArenaAddr block = 0;
  std::uint8_t team_record[kTeamRecordSize] = {};
  TeamId base_team = 0;
  std::uint8_t custom = 0;
  std::uint8_t players[32][kPlayerRecordSize] = {};
  std::uint16_t reference_ids[32] = {};  // list A
  std::uint16_t squad_ids[32] = {};      // list B
  std::uint8_t shirt_numbers[32] = {};
};
void reset_team_database();

int team_kind(TeamId id);
TeamId resolve_team_id(TeamId id);
EditedTeam* edited_team(TeamId id);
int edited_team_custom(TeamId id);
std::uint8_t* edited_team_block(TeamId id);

// form 1 the short name, else the long name. "NULL" for ids of 244 and up.
const char* team_name(TeamId id, int form, int follow_base);
const char* team_name_lookup(TeamId id, int form, int follow_base);
TeamId team_list_id(TeamId id);
int team_nation(TeamId id);
int team_emblem_id(TeamId id);
int clamp_emblem_id(int n);
int team_emblem_flag(TeamId id);
std::uint32_t team_emblem_words(TeamId id, int k);
int team_flag_byte(TeamId id, int stock);
int team_crowd_colours(TeamId id, int stock);
int team_colours_edited(TeamId id);
std::uint32_t team_chant_base(TeamId id);
std::uint32_t crowd_sound_ref_for_colour(int colour, std::uint32_t base);
std::uint32_t team_crowd_sound_ref(TeamId id);
int team_home_climate(TeamId id);

std::uint8_t* club_list_entry(TeamId id);
std::uint8_t* club_record(TeamId id);
std::uint8_t* national_record(TeamId id);
std::uint8_t* special_team_record(TeamId id);
// Stock twins: the game never installs stock copies, so these find none.
std::uint8_t* club_record_stock(TeamId id);
std::uint8_t* national_record_stock(TeamId id);
std::uint8_t* special_team_record_stock(TeamId id);

std::uint8_t* team_kit_entry(TeamId id, int n);
std::uint8_t* team_kit_word(TeamId id, int n);
std::uint8_t* team_kit_slot(TeamId id, int n);
std::uint8_t* club_kit_extra(TeamId id, int n);
std::uint8_t* kit_design_record(int k);
int team_kit_premade(TeamId id);
void reset_team_kit_header(TeamId id, int stock);
void reset_team_kit_slots(TeamId id, int stock);
void ensure_edited_team_b();

// Emblem store.
inline constexpr std::uint32_t kEmblemStoreHeaderSize = 164;
inline constexpr int kLargeEmblems = 50;
inline constexpr int kSmallEmblems = 100;
inline constexpr int kEmblemPositions = 150;
inline constexpr std::uint8_t kEmptyEmblemPosition = 153;
std::uint8_t* emblem_part(int number, int part);
std::uint8_t* emblem_part_at(int emblem_id, int part);
std::uint8_t* emblem_palette_at(int emblem_id);
std::uint8_t* emblem_pixels_at(int emblem_id);
int emblem_depth_at(int emblem_id);
int emblem_present_at(int emblem_id);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_edited_teams();
