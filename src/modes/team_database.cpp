// Team database lookups by TeamId.
//
// Clubs (64..201) and the two edited teams keep their changeable values (the
// names, emblem ids and the crowd and flag bytes) in their club list entry;
// every other team reads the compiled-in team table and the per-team tables
// loaded at boot. The edited teams forward most questions to their base team.
#include "modes/team_database.h"

#include <cstring>
#include <iterator>

#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "ui2d/text_banks.h"

PerTeamTables g_per_team_tables;

namespace {

// Lifetime: static for the whole process; reset_team_database for tests.
struct EditedTeams {
  EditedTeam a;
  EditedTeam b;
};
EditedTeams g_edited_teams;

// Names of edited teams and custom clubs are copied here to hand back a
// terminated string.
struct NameScratch {
  char name[clubentry::kLongNameSize + 1] = {};
};
// The buffer is shared by the lookups, so a name copied here lasts only until the next such copy;
// a caller that needs two names at once must copy the first.
NameScratch g_name_scratch;

bool is_club(TeamId id) { return id >= kFirstClub && id <= kLastClub; }
bool is_edited(TeamId id) { return id == kEditedTeamIdA || id == kEditedTeamIdB; }
bool is_special_national(TeamId id) { return id == kSpecialNationalIdA || id == kSpecialNationalIdB; }

// Entry of the 248-entry byte tables; -1 when the id has none.
int byte_table_index(TeamId id) {
  if (id < kTeamTableRows) return id;
  if (id == kSpecialNationalIdA) return kTeamTableRows;
  if (id == kSpecialNationalIdB) return kTeamTableRows + 1;
  return -1;
}

// Teams whose long name is a language text, in the order of their text ids.
constexpr TeamId kSpecialNameTeams[] = {222, 223, 224, 225, 226, 227, 230, 231, 232, 233, 237};

// The language text naming a team, or null when the team has none.
const char* special_team_name(TeamId id) {
  for (std::uint32_t i = 0; i < std::size(kSpecialNameTeams); ++i)
    if (kSpecialNameTeams[i] == id) return get_text(kSpecialTeamNameText + i);
  return nullptr;
}

// A field may be full with no terminator, such as a four-letter short name in its 4 bytes. The
// copy stops at the field's end or the first zero byte and adds its own terminator.
const char* copy_name(const std::uint8_t* bytes, std::size_t size) {
  std::size_t n = 0;
  while (n < size && n < clubentry::kLongNameSize && bytes[n]) ++n;
  std::memcpy(g_name_scratch.name, bytes, n);
  g_name_scratch.name[n] = '\0';
  return g_name_scratch.name;
}

}  // namespace

void reset_team_database() {
  g_per_team_tables = PerTeamTables{};
  g_edited_teams.a = EditedTeam{};
  g_edited_teams.b = EditedTeam{};
  g_name_scratch = NameScratch{};
}

// The tests run in order and each relies on the earlier ones having failed: 222..226 give 3,
// 227..233 give 0, and 234, 236 and 238..241 reach the last 3. An edited team takes its base
// team's kind; an edited base gives 3 at once, which stops 242 and 243 from recursing into each
// other.
int team_kind(TeamId id) {
  if (id <= 56) return 0;
  if (id <= 63) return 2;
  if (id <= 220) return 3;
  if (id == 221) return 0;
  if (id <= 226) return 3;
  if (id <= 233 || id == 235 || id == 237) return 0;
  if (id <= 241) return 3;
  if (is_edited(id)) {
    TeamId base = edited_team(id)->base_team;
    return is_edited(base) ? 3 : team_kind(base);
  }
  return 0;
}

EditedTeam* edited_team(TeamId id) {
  if (id == kEditedTeamIdA) return &g_edited_teams.a;
  if (id == kEditedTeamIdB) return &g_edited_teams.b;
  return nullptr;
}

TeamId resolve_team_id(TeamId id) {
  EditedTeam* team = edited_team(id);
  return team ? team->base_team : id;
}

int edited_team_custom(TeamId id) {
  EditedTeam* team = edited_team(id);
  return team ? team->custom : 0;
}

// 8304 is the full block: the emblem offset 3120 plus its 5184 bytes.
std::uint8_t* edited_team_block(TeamId id) {
  EditedTeam* team = edited_team(id);
  return team ? static_cast<std::uint8_t*>(arena_ptr(team->block, 8304)) : nullptr;
}

// The list entry lies at offset 0 of an edited team's block, so the block pointer serves as the
// entry. Clubs count from id 64, so 66 is at 2 * 140 = 280.
std::uint8_t* club_list_entry(TeamId id) {
  if (is_edited(id)) return edited_team_block(id);
  if (!is_club(id)) return nullptr;
  std::uint8_t* block = game_data(kDataClubList);
  return block ? block + kClubListEntrySize * static_cast<std::size_t>(id - kFirstClub) : nullptr;
}

// A club with its custom flag set answers from its list entry, unless follow_base asks for the
// table name. An edited team answers from its own block, or moves on to its base team when
// follow_base is set and the base is not itself edited; follow_base stays set, so a club base then
// gives its table name. An edited team without a block gives null, which callers must allow for.
const char* team_name_lookup(TeamId id, int form, int follow_base) {
  for (int hops = 0; hops < 3; ++hops) {
    if (is_club(id) && !follow_base) {
      const std::uint8_t* entry = club_list_entry(id);
      if (entry && entry[clubentry::kCustomName])
        return form == 1 ? copy_name(entry + clubentry::kShortName, clubentry::kShortNameSize)
                         : copy_name(entry + clubentry::kLongName, clubentry::kLongNameSize);
      follow_base = 1;
    }
    if (is_edited(id)) {
      TeamId base = edited_team(id)->base_team;
      if (follow_base && !is_edited(base)) {
        id = base;
        continue;
      }
      const std::uint8_t* entry = club_list_entry(id);
      if (!entry) return nullptr;
      return form == 1 ? copy_name(entry + clubentry::kShortName, clubentry::kShortNameSize)
                       : copy_name(entry + clubentry::kLongName, clubentry::kLongNameSize);
    }
    if (id >= kTeamTableRows) return "NULL";
    if (form != 1)
      if (const char* text = special_team_name(id)) return text;
    return form == 1 ? kTeamTable[id].short_name : kTeamTable[id].long_name;
  }
  return "NULL";
}

const char* team_name(TeamId id, int form, int follow_base) { return team_name_lookup(id, form, follow_base); }

TeamId team_list_id(TeamId id) {
  if (!is_edited(id)) return id;
  const std::uint8_t* entry = club_list_entry(id);
  return entry ? plat::load_u16_le(entry + clubentry::kTeamId) : id;
}

int team_nation(TeamId id) {
  if (id <= 241) return kTeamTable[id].nation;
  if (is_edited(id)) {
    EditedTeam* team = edited_team(id);
    // The base id is checked before it indexes the table: 0xfffc would read far past the 244 rows.
    // Such bases and custom teams share the fixed nation 6.
    if (team->custom || is_edited(team->base_team) || team->base_team > 241) return 6;
    return kTeamTable[team->base_team].nation;
  }
  return kNoNation;
}

int team_emblem_id(TeamId id) {
  // 0xfffc and 0xfffd have no table row, so they borrow the national emblem of row 0; the special
  // test must come before the index.
  if (id <= 63 || id == 221 || is_special_national(id))
    return is_special_national(id) ? kTeamTable[0].national_emblem : kTeamTable[id].national_emblem;
  if (is_club(id)) {
    const std::uint8_t* entry = club_list_entry(id);
    return entry ? static_cast<int>(plat::load_u32_le(entry + clubentry::kCurrentEmblem))
                 : kTeamTable[id].club_emblem_index + kFirstClubEmblem;
  }
  if (id >= 223 && id <= 226) return 106;
  if ((id >= 202 && id <= 220) || id == 222 || (id >= 227 && id <= 241))
    return kTeamTable[id].club_emblem_index + kFirstClubEmblem;
  if (is_edited(id)) {
    const std::uint8_t* entry = club_list_entry(id);
    if (!entry) return kNoEmblem;
    std::size_t field = team_kind(id) == 3 ? clubentry::kCurrentEmblem : clubentry::kBaseEmblem;
    return static_cast<int>(plat::load_u32_le(entry + field));
  }
  return kNoEmblem;
}

// Does not move to the nearest value: 0..108 pass, 0xffff becomes 106 and anything else, such as
// 109, becomes kNoEmblem.
int clamp_emblem_id(int n) {
  if (n >= 0 && n < kFirstClubEmblem) return n;
  return n == 0xffff ? 106 : kNoEmblem;
}

int team_emblem_flag(TeamId id) {
  if (!is_club(id) && !is_edited(id)) return 0;
  const std::uint8_t* entry = club_list_entry(id);
  return entry ? entry[clubentry::kEmblemFlag] : 0;
}

std::uint32_t team_emblem_words(TeamId id, int k) {
  // An entry has two emblem words, at 124 and 128, and the crowd colours begin at 132; keeping
  // only the low bit of k stops a 2 from reading those.
  k &= 1;
  if (is_club(id) || is_edited(id)) {
    const std::uint8_t* entry = club_list_entry(id);
    return entry ? plat::load_u32_le(entry + clubentry::kEmblemWords + 4 * k) : 0xffffffffu;
  }
  return id < kPerTeamWords ? g_per_team_tables.emblem_words[id] : 0xffffffffu;
}

namespace {
// A per-team byte: national, special and 0xfffc/0xfffd ids (and clubs asked
// for the stock value) read the loaded table; clubs their list entry; the
// edited teams their entry, or their base team's stock value.
int per_team_byte(TeamId id, int stock, const std::uint8_t* table, std::size_t entry_field) {
  bool from_table = id <= 63 || (id >= 202 && id <= 241) || is_special_national(id) || (is_club(id) && stock == 1);
  // Each id that gets here has an index: 0..63, clubs and 202..241 are below 244, and the special
  // nationals map to 244 and 245. So -1 cannot reach this subscript.
  if (from_table) return table[byte_table_index(id)];
  if (is_club(id)) {
    const std::uint8_t* entry = club_list_entry(id);
    return entry ? entry[entry_field] : table[id];
  }
  if (is_edited(id)) {
    if (stock == 0) {
      const std::uint8_t* entry = club_list_entry(id);
      return entry ? entry[entry_field] : 255;
    }
    // At most one level deep, because an edited base gives 255. `stock` is passed on unchanged,
    // and a club base skips its list entry only when it is exactly 1.
    TeamId base = edited_team(id)->base_team;
    return is_edited(base) ? 255 : per_team_byte(base, stock, table, entry_field);
  }
  return 255;
}
}  // namespace

int team_flag_byte(TeamId id, int stock) {
  return per_team_byte(id, stock, g_per_team_tables.flag_bytes, clubentry::kFlagByte);
}

int team_crowd_colours(TeamId id, int stock) {
  return per_team_byte(id, stock, g_per_team_tables.crowd_colours, clubentry::kCrowdColours);
}

// Compares the current crowd colours with the loaded table, using the base team's row for an
// edited team. A team without an entry gives 0; a base with no row counts as changed.
int team_colours_edited(TeamId id) {
  const std::uint8_t* entry = club_list_entry(id);
  if (!entry) return 0;
  TeamId table_id = is_edited(id) ? edited_team(id)->base_team : id;
  int index = byte_table_index(table_id);
  if (index < 0) return 1;
  return entry[clubentry::kCrowdColours] != g_per_team_tables.crowd_colours[index] ? 1 : 0;
}

// Clubs and 221..241 get the plain base; the chant index is added for 0..63 and 202..220, so index
// 3 gives 0x3000003.
std::uint32_t team_chant_base(TeamId id) {
  constexpr std::uint32_t kChantBase = 0x3000000;
  if (id <= 63 || (id >= 202 && id <= 220)) return kChantBase + g_per_team_tables.chant_index[id];
  if (is_special_national(id)) return kChantBase;
  if (is_edited(id)) {
    EditedTeam* team = edited_team(id);
    if (team->custom || is_edited(team->base_team) || team->base_team >= kTeamTableRows) return kChantBase;
    return team_chant_base(team->base_team);
  }
  return kChantBase;
}

// Each colour has six consecutive numbers, picked by the low half of the base, and the high half
// goes up by one for every 40 numbers. Base 0x3000002 with colour 7 gives 2 + 42 = 44, so 0x201
// and 4: 0x2010004. A base of 0x3000006 or more is replaced, as its low half would run into the
// next colour's six.
std::uint32_t crowd_sound_ref_for_colour(int colour, std::uint32_t base) {
  if (base >= 0x3000006) base = 0x3000001;
  std::uint32_t n = (base & 0xffff) + 6u * static_cast<std::uint32_t>(colour);
  return (((n / 40) + 0x200) << 16) + n % 40;
}

// The loaded reference is used only while the colours are unchanged; otherwise one is worked out
// from the low four bits of the colour byte and the chant base. An edited team is compared with
// its base team's current colours, not with the table, and a custom one skips the comparison.
std::uint32_t team_crowd_sound_ref(TeamId id) {
  auto first_colour = [](TeamId team) { return team_crowd_colours(team, 0) & 0x0f; };
  if (id <= 220 || is_special_national(id)) {
    if (!team_colours_edited(id))
      return id < kPerTeamWords ? g_per_team_tables.crowd_sound_ref[id] : 0x2000000;
    return crowd_sound_ref_for_colour(first_colour(id), team_chant_base(id));
  }
  if (is_edited(id)) {
    EditedTeam* team = edited_team(id);
    if (team->custom || is_edited(team->base_team) || team->base_team >= kTeamTableRows)
      return crowd_sound_ref_for_colour(first_colour(id), 0x3000000);
    if (team_crowd_colours(id, 0) != team_crowd_colours(team->base_team, 0))
      return crowd_sound_ref_for_colour(first_colour(id), team_chant_base(team->base_team));
    return team->base_team < kPerTeamWords ? g_per_team_tables.crowd_sound_ref[team->base_team] : 0x2000000;
  }
  return 0x2000000;
}

// Only the low byte is replaced: 0xfffc gives 0xff00 plus table entry 244, while 300 (0x12c),
// which has no entry, gives 0x100.
int team_home_climate(TeamId id) {
  int index = byte_table_index(id);
  if (index < 0) return id & 0xff00;
  return (id & 0xff00) | g_per_team_tables.home_climate[index];
}

std::uint8_t* national_record(TeamId id) {
  if (id >= kNationalRecordCount) return nullptr;
  std::uint8_t* block = game_data(kDataNationalRecords);
  return block ? block + kNationalRecordSize * id : nullptr;
}

std::uint8_t* club_record(TeamId id) {
  if (is_edited(id)) {
    std::uint8_t* block = edited_team_block(id);
    return block ? block + editedblock::kClubRecord : nullptr;
  }
  if (!is_club(id)) return nullptr;
  std::uint8_t* block = game_data(kDataClubRecords);
  return block ? block + kClubRecordSize * static_cast<std::size_t>(id - kFirstClub) : nullptr;
}

// The special squads (202..218) and ids 0xfffc/0xfffd have no records in this
// data set.
std::uint8_t* special_team_record(TeamId) { return nullptr; }
std::uint8_t* club_record_stock(TeamId) { return nullptr; }
std::uint8_t* national_record_stock(TeamId) { return nullptr; }
std::uint8_t* special_team_record_stock(TeamId) { return nullptr; }

namespace {
// The club-style record for kind-3 teams (but the special squads), else the
// national-style one.
std::uint8_t* kit_record(TeamId id) {
  if (team_kind(id) == 3 && !(id >= 202 && id <= 218)) return club_record(id);
  return national_record(id);
}
}  // namespace

// A record starts with four 62-byte entries (0..247), then two 4-byte words (248..255) and four
// 24-byte slots (256..351), which fills a national record. Teams 219 and 220 share one array
// instead: 220 with n = 2 is entry 6, at 372.
std::uint8_t* team_kit_entry(TeamId id, int n) {
  if (n < 0 || n > 3) return nullptr;
  if (id == 219 || id == 220)
    return g_per_team_tables.fixed_kits + kKitEntrySize * static_cast<std::size_t>(4 * (id - 219) + n);
  std::uint8_t* record = kit_record(id);
  return record ? record + kKitEntrySize * static_cast<std::size_t>(n) : nullptr;
}

std::uint8_t* team_kit_word(TeamId id, int n) {
  std::uint8_t* record = kit_record(id);
  return record && n >= 0 && n <= 1 ? record + 248 + 4 * n : nullptr;
}

std::uint8_t* team_kit_slot(TeamId id, int n) {
  std::uint8_t* record = kit_record(id);
  return record && n >= 0 && n <= 3 ? record + 256 + 24 * n : nullptr;
}

// Goes straight to club_record because these four 48-byte parts fill 352..543, past the end of a
// national record.
std::uint8_t* club_kit_extra(TeamId id, int n) {
  std::uint8_t* record = club_record(id);
  return record && n >= 0 && n <= 3 ? record + 352 + 48 * n : nullptr;
}

// Numbers 80..83 belong to edited team A and 84..87 to B: 85 is B's second design, at 688 + 608 =
// 1296 in its block.
std::uint8_t* kit_design_record(int k) {
  if (k >= 0 && k < 80) {
    std::uint8_t* block = game_data(kDataKitDesigns);
    return block ? block + kKitDesignSize * static_cast<std::size_t>(k) : nullptr;
  }
  if (k >= 80 && k < 88) {
    std::uint8_t* block = edited_team_block(k < 84 ? kEditedTeamIdA : kEditedTeamIdB);
    return block ? block + editedblock::kKitDesigns + kKitDesignSize * static_cast<std::size_t>((k - 80) % 4)
                 : nullptr;
  }
  return nullptr;
}

int team_kit_premade(TeamId id) {
  const std::uint8_t* entry = team_kit_entry(id, 0);
  return !entry || entry[57] == 1 ? 1 : 0;
}

void reset_team_kit_header(TeamId id, int) {
  std::uint8_t* word = team_kit_word(id, 0);
  if (!word) return;
  // Together with the three stores below, this leaves the bytes 55 01 55 00 in hex.
  plat::store_u32_le(word, 0);
  word[0] = 0x55;
  word[2] = 0x55;
  word[1] = 1;
}

void reset_team_kit_slots(TeamId id, int) {
  for (int n = 0; n < 4; ++n)
    if (std::uint8_t* slot = team_kit_slot(id, n)) slot[3] = 88;
}

void ensure_edited_team_b() {}

// --- emblem store ---

namespace {
constexpr std::size_t kEmblemHeader = 64;
constexpr std::size_t kLargePalette = 1024;
constexpr std::size_t kSmallPalette = 64;
// A small emblem is 64 header, 64 palette and 2048 pixel bytes, so two fit in one 5184-byte image
// slot. A large one takes it whole: 64 + 1024 + 4096.
constexpr std::size_t kSmallHalf = 2176;
constexpr int kFirstUserEmblem = 282;
constexpr int kEditedEmblemA = 432;
constexpr int kEditedEmblemB = 433;
constexpr int kEditedNumberA = 151;
constexpr int kEditedNumberB = 152;
}  // namespace

std::uint8_t* emblem_part(int number, int part) {
  if (part < 0 || part > 2) return nullptr;
  if (number == kEditedNumberA || number == kEditedNumberB) {
    std::uint8_t* block = edited_team_block(number == kEditedNumberA ? kEditedTeamIdA : kEditedTeamIdB);
    if (!block) return nullptr;
    std::uint8_t* image = block + editedblock::kEmblem;
    return image + (part == 0 ? 0 : part == 1 ? kEmblemHeader : kEmblemHeader + kLargePalette);
  }
  std::uint8_t* store = game_data(kDataEmblemStore);
  if (!store || number < 0 || number >= kLargeEmblems + kSmallEmblems) return nullptr;
  std::uint8_t* slots = store + kEmblemStoreHeaderSize;
  if (number < kLargeEmblems) {
    if (number >= store[4]) return nullptr;
    std::uint8_t* image = slots + kEmblemImageSize * static_cast<std::size_t>(number);
    return image + (part == 0 ? 0 : part == 1 ? kEmblemHeader : kEmblemHeader + kLargePalette);
  }
  int m = number - kLargeEmblems;
  if (m >= store[5]) return nullptr;
  // Large emblems fill the 50 image slots from the front, small ones from the back, two to a slot.
  // Number 53 is small emblem 3, so it takes the second half of slot 49 - 1 = 48. The two counts
  // must keep the groups apart, since they share the slots.
  std::uint8_t* image = slots + kEmblemImageSize * static_cast<std::size_t>(kLargeEmblems - 1 - m / 2) +
                        kSmallHalf * static_cast<std::size_t>(m % 2);
  return image + (part == 0 ? 0 : part == 1 ? kEmblemHeader : kEmblemHeader + kSmallPalette);
}

// An emblem id is not a store number: ids 282..431 are positions, and the byte at 6 + position
// holds the number, or 153 for empty. Id 290 reads byte 14. The edited teams' emblems bypass the
// store.
std::uint8_t* emblem_part_at(int emblem_id, int part) {
  int number = kEmptyEmblemPosition;
  if (emblem_id >= kFirstUserEmblem && emblem_id < kFirstUserEmblem + kEmblemPositions) {
    const std::uint8_t* store = game_data(kDataEmblemStore);
    if (store) number = store[6 + (emblem_id - kFirstUserEmblem)];
  } else if (emblem_id == kEditedEmblemA) {
    number = kEditedNumberA;
  } else if (emblem_id == kEditedEmblemB) {
    number = kEditedNumberB;
  }
  if (number == kEmptyEmblemPosition) return nullptr;
  return emblem_part(number, part);
}

std::uint8_t* emblem_palette_at(int emblem_id) { return emblem_part_at(emblem_id, 1); }
std::uint8_t* emblem_pixels_at(int emblem_id) { return emblem_part_at(emblem_id, 2); }

// Judged from the id alone, so the store must keep large emblems at positions 0..49 and small ones
// at 50..149 for the depth to fit what emblem_part_at returns.
int emblem_depth_at(int emblem_id) {
  if ((emblem_id >= 282 && emblem_id <= 331) || emblem_id == kEditedEmblemA || emblem_id == kEditedEmblemB) return 2;
  if (emblem_id >= 332 && emblem_id <= 431) return 1;
  return 0;
}

// Tells that a position is filled, not that its image can be reached: emblem_part_at still gives
// null for an edited team without a block.
int emblem_present_at(int emblem_id) {
  if (emblem_id == kEditedEmblemA || emblem_id == kEditedEmblemB) return 1;
  if (emblem_id < kFirstUserEmblem || emblem_id >= kFirstUserEmblem + kEmblemPositions) return 0;
  const std::uint8_t* store = game_data(kDataEmblemStore);
  return store && store[6 + (emblem_id - kFirstUserEmblem)] != kEmptyEmblemPosition ? 1 : 0;
}

// Unlike reset_team_database, this keeps the per-team tables loaded at boot.
void reset_edited_teams() {
  g_edited_teams = EditedTeams{};
}
