// Boot-time game data.
//
//   step 0  request the boot files (each into its registered destinations)
//   step 1  wait until every requested file has arrived, advancing the
//           random stream once a frame meanwhile
//   step 2  create the blocks and fill them with their defaults
//   step 3  stamp the system record's clock and user name
//   step 4  wait for an idle load queue, then report done once
//
// A boot file is a relocatable block whose table lists one packed block per
// part, in destination order from the file's first destination. A file that
// cannot be read or does not hold what its table claims ends the game with
// the load path's "Can't read file." message; nothing waits on it forever.
#include "modes/boot_data.h"

#include <cstring>

#include "frontend/controller_config.h"
#include "modes/game_data.h"
#include "modes/modes.h"
#include "modes/squads.h"
#include "modes/memory_slot_file.h"
#include "modes/system_data_file.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "modes/team_tactics.h"
#include "modes/text_codec.h"
#include "platform/byte_order.h"
#include "platform/system.h"
#include "core/memory_area.h"
#include "core/fatal.h"
#include "core/random.h"
#include "core/system_values.h"

namespace {

constexpr int kBootArea = 2;
constexpr int kDefaultLoadArea = 1;
// stamp_system_clock gives up on the twentieth call without a valid year; the first nineteen
// return 0 and are repeated.
constexpr int kClockRetries = 20;
constexpr int kWordLanguages = 9;
// Bytes for one word: room for 16 two-byte units, which is why utf8_to_ucs2 is given kWordRow / 2.
constexpr std::size_t kWordRow = 32;
constexpr std::size_t kFixedKitsSize = 8 * kKitEntrySize;
constexpr std::uint16_t kSystemBlockWord = 5739;

// The row is the language number and the column the word: 0 for unregistered, 1 for random. The
// two lookups at the end of the file rely on this order.
const char* const kUnregisteredWords[kWordLanguages][2] = {
    {"Unregistered", "Random"},     {"Non inscrit", "Hasard"},      {"Unregistriert", "Zufall"},
    {"Non registrato", "Casuale"},  {"No registrado", "Al azar"},   {"未登録", "ランダム"},
    {"미등록", "무작위"},           {"---", "---"},                 {"Unregistered", "Random"}};

// The demo's own stadiums.
const char* const kStadiumNames[kStadiumRows] = {
    "Kickvale Park",      "Aldoria Arena",     "Belmark Stadium",    "Riverside Ground",  "Harbour Field",
    "Northgate Park",     "Crown Meadow",      "Millbrook Stadium",  "Oakhurst Lane",     "Stonebury Road",
    "Valemouth Arena",    "Westhaven Park",    "Redcliffe Ground",   "Larkhill Stadium",  "Eastmere Bowl",
    "Glenport Field",     "Harwick Park",      "Ironbridge Arena",   "Kingsreach Stadium", "Pendlebury Park",
    "Queensferry Ground", "Thornbury Field",   "Upperton Arena",     "Ambleside Park",    "Bramwell Stadium",
    "Coldstream Ground",  "Dalesford Park",    "Elmstead Arena",     "Fairholt Field",    "Greywater Stadium",
    "Highcombe Park",     "Ivybridge Ground",  "Lindenfield Arena",  "Marlow Cross Park", "Netherby Stadium"};

// Staging buffers the boot files are unpacked into before the blocks exist.
struct BootStaging {
  // Each array's size is both the capacity given to the unpacker and the length copied into the
  // game data block later, so a change here affects both. A part larger than its array is refused
  // with TooSmall.
  std::uint8_t players[620000];
  std::uint8_t national_squads[3404];
  std::uint8_t club_squads[9280];
  std::uint8_t national_shirts[1702];
  std::uint8_t club_shirts[4640];
  std::uint8_t national_records[22528];
  std::uint8_t club_records[75072];
  std::uint8_t boot_words[828];
};

// Lifetime: one boot per process; reset_boot_data for tests.
struct BootDataState {
  int step = 0;
  // An entry goes back to null once its part is unpacked, so it must be registered again before
  // another load of the same file.
  void* destinations[kUnpackDestinations] = {};
  std::size_t capacities[kUnpackDestinations] = {};
  // Bytes each destination received from its part (0 until it arrived).
  std::size_t unpacked[kUnpackDestinations] = {};
  // Set by request_boot_file and cleared by the callback after a successful unpack.
  bool pending[kBootFiles] = {};
  // Areas for the next requests; they return to the default each time a boot file completes.
  int raw_area = kDefaultLoadArea;
  int data_area = kDefaultLoadArea;
  int clock_tries = 0;
  std::uint8_t words[kWordLanguages][2][kWordRow] = {};
  BootStaging staging;
};
BootDataState g_boot;

// Finds the table row for a completed load; the callback treats -1, an id that is not in the
// table, as fatal.
int boot_file_of(FileId id) {
  for (int i = 0; i < kBootFiles; ++i)
    if (kBootFileTable[i].id == id) return i;
  return -1;
}

// The pending mark is set before the request, so that a completion arriving at any later moment
// finds it set and can clear it.
void request_boot_file(int index) {
  LoadOptions options;
  options.raw_area = static_cast<std::uint32_t>(g_boot.raw_area);
  options.data_area = static_cast<std::uint32_t>(g_boot.data_area);
  g_boot.pending[index] = true;
  request_file_load(kBootFileTable[index].id, boot_data_loaded_callback, nullptr, 0, &options);
}

// Packs the last two decimal digits into one byte, tens in the high half: 59 becomes 0x59 and 123
// becomes 0x23.
std::uint8_t bcd(int value) { return static_cast<std::uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

// Cuts the text at size bytes and writes no terminator. Callers clear the field first and pass one
// byte less than it holds, so the last byte stays zero.
void copy_text(std::uint8_t* field, std::size_t size, const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  std::memcpy(field, text, n < size ? n : size);
}

void fill_club_list_entry(std::uint8_t* entry, TeamId id) {
  std::memset(entry, 0, kClubListEntrySize);
  const TeamTableRow& row = kTeamTable[id];
  copy_text(entry + clubentry::kLongName, clubentry::kLongNameSize - 1, row.long_name);
  copy_text(entry + clubentry::kLongName2, clubentry::kLongName2Size - 1, row.long_name);
  copy_text(entry + clubentry::kShortName, clubentry::kShortNameSize - 1, row.short_name);
  copy_text(entry + clubentry::kShortName2, clubentry::kShortName2Size - 1, row.short_name);
  plat::store_u16_le(entry + clubentry::kTeamId, id);
  std::uint32_t emblem = static_cast<std::uint32_t>(row.club_emblem_index + kFirstClubEmblem);
  plat::store_u32_le(entry + clubentry::kBaseEmblem, emblem);
  plat::store_u32_le(entry + clubentry::kCurrentEmblem, emblem);
  // Only teams with the flag take their words from the loaded table; the others get all bits set.
  // Both emblem word slots receive the same value.
  std::uint32_t words = (row.flags & kTeamOwnEmblemWords) ? g_per_team_tables.emblem_words[id] : 0xffffffffu;
  plat::store_u32_le(entry + clubentry::kEmblemWords, words);
  plat::store_u32_le(entry + clubentry::kEmblemWords + 4, words);
  entry[clubentry::kCrowdColours] = g_per_team_tables.crowd_colours[id];
  entry[clubentry::kFlagByte] = g_per_team_tables.flag_bytes[id];
}

}  // namespace

// Clears the fields in place; assigning a temporary BootDataState would put more than 700 KB of
// staging on the stack. Blocks already allocated in g_game_data are not touched.
void reset_boot_data() {
  g_boot.step = 0;
  std::memset(g_boot.destinations, 0, sizeof g_boot.destinations);
  std::memset(g_boot.capacities, 0, sizeof g_boot.capacities);
  std::memset(g_boot.unpacked, 0, sizeof g_boot.unpacked);
  std::memset(g_boot.pending, 0, sizeof g_boot.pending);
  g_boot.raw_area = g_boot.data_area = kDefaultLoadArea;
  g_boot.clock_tries = 0;
  std::memset(g_boot.words, 0, sizeof g_boot.words);
  std::memset(&g_boot.staging, 0, sizeof g_boot.staging);
}

// Meant to be called again and again until it returns 1. Each call runs the current step, and a
// step that must wait returns 0 without advancing.
int init_game_data() {
  switch (g_boot.step) {
    case 0:
      request_boot_data();
      g_boot.step = 1;
      return 0;
    case 1:
      if (!boot_data_loaded()) {
        // One draw per waiting call, so the position of the random stream afterwards depends on
        // how long loading took.
        random_below(0xffff);
        return 0;
      }
      g_boot.step = 2;
      // The call that finds the last file arrived also fills the blocks.
      [[fallthrough]];
    case 2:
      count_team_table_rows();
      fill_game_data_defaults();
      g_boot.step = 3;
      return 0;
    case 3:
      // The clock may need several calls, and nothing below runs before it is done. The lookup and
      // the two loads come after step 2, so the defaults and squads are already in place.
      if (!stamp_system_clock()) return 0;
      build_roster_lookup();
      load_system_data();
      load_memory_slots();
      g_boot.step = 4;
      return 0;
    case 4:
      if (!loads_idle()) return 0;
      g_boot.step = 5;
      [[fallthrough]];
    default:
      // Going back to step 0 makes a later call run the whole boot again.
      g_boot.step = 0;
      return 1;
  }
}

// A null pointer unregisters the destination, and unpack_boot_parts then skips that part. An index
// out of range is ignored.
void set_unpack_destination(void* pointer, std::size_t capacity, int index) {
  if (index < 0 || index >= kUnpackDestinations) return;
  g_boot.destinations[index] = pointer;
  g_boot.capacities[index] = pointer ? capacity : 0;
}

// 0 can mean that the part has not arrived, that it was skipped or that the index is out of range.
std::size_t unpacked_part_size(int index) {
  return index >= 0 && index < kUnpackDestinations ? g_boot.unpacked[index] : 0;
}

// Register the file's destinations before calling this: they were cleared when last filled, and
// parts without one are skipped. boot_data_loaded returns 0 again until the file is in.
void load_data_block(int n) {
  if (n < 0 || n >= kBootFiles) return;
  g_boot.unpacked[kBootFileTable[n].first_destination] = 0;
  request_boot_file(n);
}

// Accepts areas 1 to 23; anything else, such as 0 or 24, becomes the default. The choice lasts
// only until the next boot file completes.
void set_data_load_area(int area) {
  int a = area >= 1 && area <= 23 ? area : kDefaultLoadArea;
  g_boot.raw_area = g_boot.data_area = a;
}

// Registers each file's destinations before requesting it, since the callback unpacks straight
// into them. Players, squads, shirt numbers, records and words go to staging because their blocks
// are filled only in step 2; the fixed kits and per-team tables go directly to their final place.
void request_boot_data() {
  BootStaging& s = g_boot.staging;
  set_unpack_destination(s.national_records, sizeof s.national_records, kDestNationalRecords);
  set_unpack_destination(s.club_records, sizeof s.club_records, kDestClubRecords);
  set_unpack_destination(g_per_team_tables.fixed_kits, kFixedKitsSize, kDestFixedKits);
  request_boot_file(3);
  set_unpack_destination(s.players, sizeof s.players, kDestPlayers);
  set_unpack_destination(s.national_squads, sizeof s.national_squads, kDestNationalSquads);
  set_unpack_destination(s.club_squads, sizeof s.club_squads, kDestClubSquads);
  set_unpack_destination(s.national_shirts, sizeof s.national_shirts, kDestNationalShirtNumbers);
  set_unpack_destination(s.club_shirts, sizeof s.club_shirts, kDestClubShirtNumbers);
  request_boot_file(0);
  set_unpack_destination(s.boot_words, sizeof s.boot_words, kDestBootWords);
  request_boot_file(4);
  start_team_data_load();
  PerTeamTables& t = g_per_team_tables;
  set_unpack_destination(t.emblem_words, sizeof t.emblem_words, kDestEmblemWords);
  set_unpack_destination(t.crowd_colours, sizeof t.crowd_colours, kDestCrowdColours);
  set_unpack_destination(t.flag_bytes, sizeof t.flag_bytes, kDestFlagBytes);
  set_unpack_destination(t.chant_index, sizeof t.chant_index, kDestChantIndex);
  set_unpack_destination(t.crowd_sound_ref, sizeof t.crowd_sound_ref, kDestCrowdSoundRefs);
  set_unpack_destination(t.home_climate, sizeof t.home_climate, kDestHomeClimate);
  request_boot_file(5);
}

// Also returns 1 when nothing was requested, so the answer means something only after
// request_boot_data or load_data_block.
int boot_data_loaded() {
  for (bool pending : g_boot.pending)
    if (pending) return 0;
  return 1;
}

// Part i of the block goes to destination first + i. The first pass checks each part's header and
// size, the second unpacks. The block's pointers must already be fixed up to arena addresses,
// because offsets are found here by subtracting the block's own address.
BlockError unpack_boot_parts(const std::uint8_t* block, std::size_t size, int first, int last) {
  if (!block || size < 8 || first < 0 || last >= kUnpackDestinations || first > last) return BlockError::Truncated;
  auto count = static_cast<std::int32_t>(plat::load_u32_le(block));
  ArenaAddr base = arena_addr(block);
  // A table address below the block wraps to a huge unsigned offset, which the next test is there
  // to reject.
  std::uint32_t table = plat::load_u32_le(block + 4) - base;
  // table > size is tested first so that size - table cannot wrap, and the count is widened to 64
  // bits so that the multiplication cannot overflow.
  if (count < 0 || table > size || static_cast<std::uint64_t>(count) * 4 > size - table) return BlockError::BadTable;
  auto part_offset = [&](int i) -> std::uint32_t {
    std::uint32_t entry = plat::load_u32_le(block + table + 4 * static_cast<std::size_t>(i));
    // A zero entry marks a part that is absent; it stays 0 and is skipped below.
    return entry ? entry - base : 0;
  };
  // Check every part first, so that a bad file changes nothing.
  for (int pass = 0; pass < 2; ++pass) {
    for (int d = first; d <= last; ++d) {
      int i = d - first;
      // A file may hold fewer parts than it has destinations; the remaining ones keep their
      // registration.
      if (i >= count || !g_boot.destinations[d]) continue;
      std::uint32_t start = part_offset(i);
      if (start == 0) continue;
      // The table gives no lengths, so a part ends at the nearest higher start among the later
      // entries, or at the end of the block. With size 1000 and starts 100, 400 and 700, the first
      // part ends at 400 and the last at 1000.
      std::uint32_t end = static_cast<std::uint32_t>(size);
      for (int j = i + 1; j < count; ++j)
        if (std::uint32_t next = part_offset(j); next > start && next < end) end = next;
      // Must come before end - start is used, which would wrap for a start beyond the block.
      if (start >= size) return BlockError::BadTable;
      if (pass == 0) {
        std::uint32_t out = packed_block_output_size(block + start, end - start);
        PackedBlockInfo info;
        BlockError e = read_packed_header(block + start, end - start, &info);
        if (e != BlockError::None) return e;
        if (out > g_boot.capacities[d]) return BlockError::TooSmall;
        continue;
      }
      BlockError e = BlockError::None;
      if (!unpack_block_into(block + start, end - start, g_boot.destinations[d], g_boot.capacities[d], &e)) return e;
      g_boot.unpacked[d] = packed_block_output_size(block + start, end - start);
      // Dropping the destination keeps a later load from writing into this buffer unless it is
      // registered again.
      g_boot.destinations[d] = nullptr;
      g_boot.capacities[d] = 0;
    }
  }
  return BlockError::None;
}

// Runs when a boot file's load completes: finds the table row from the file id, turns the block's
// relative pointers into addresses, unpacks the parts and frees the block.
void boot_data_loaded_callback(LoadCompletionRecord* record) {
  int index = boot_file_of(record->words[kCompletionFileIdWord]);
  std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
  BlockError error = block ? BlockError::None : BlockError::Truncated;
  if (block) fixup_relative_pointers(block, size, &error);
  if (error == BlockError::None && index >= 0)
    error = unpack_boot_parts(static_cast<std::uint8_t*>(block), size, kBootFileTable[index].first_destination,
                              kBootFileTable[index].last_destination);
  // The parts have been copied out by now, so the block is released on success and failure alike,
  // before the error is acted on.
  if (block) heap_free(block);
  // An unknown file must stop here, since index -1 would write outside the pending array below.
  if (error != BlockError::None || index < 0) fatal_error(3, kArchiveTable[1].name);
  g_boot.pending[index] = false;
  g_boot.raw_area = g_boot.data_area = kDefaultLoadArea;
}

// Needs the boot files in staging. The blocks are created first, because the game_data calls
// further down return pointers into them.
void fill_game_data_defaults() {
  // 1. The blocks allocated here, and the image.
  struct BootBlock {
    // -1 marks the work block, which is allocated but not registered under a data kind.
    int kind;
    std::uint32_t size;
  };
  const BootBlock boot_blocks[kGameDataBootBlocks] = {{kDataSystemRecordCopy, 1028}, {kDataReserved20, 204},
                                                      {kGameDataImageKind, kGameDataImageSize},
                                                      {kDataEditedTeamA, 8304}, {kDataEditedTeamB, 8304},
                                                      {-1, kGameDataWorkBlockSize}};
  for (int i = 0; i < kGameDataBootBlocks; ++i) {
    // A second boot keeps the blocks it already has and only fills them again.
    if (g_game_data.boot_blocks[i]) continue;
    void* block = heap_calloc_in(kBootArea, 1, boot_blocks[i].size);
    if (!block) fatal_error(0, "game data");
    g_game_data.boot_blocks[i] = arena_addr(block);
    // The image is one allocation that holds many blocks, so it is laid out as a whole; the others
    // are registered singly by kind.
    if (boot_blocks[i].kind == kGameDataImageKind) layout_game_data_image(block);
    else if (boot_blocks[i].kind >= 0) game_data_block(block, boot_blocks[i].kind);
  }

  // 2. The words of the nine languages; the text language's into the
  // placeholders.
  for (int l = 0; l < kWordLanguages; ++l)
    for (int w = 0; w < 2; ++w) utf8_to_ucs2(kUnregisteredWords[l][w], g_boot.words[l][w], kWordRow / 2);
  // Must follow the conversion above, which fills the words this reads.
  set_unregistered_placeholder(unregistered_word(static_cast<int>(get_system_value(1))));

  // 3. Options, controller set-ups, view options and the system block.
  std::uint8_t* record = system_data();
  std::memcpy(game_options(), kDefaultGameOptions, sizeof kDefaultGameOptions);
  for (int n = 0; n < 8; ++n) default_pad_config(pad_config(n));
  const std::uint8_t sound[sysrec::kSoundOptionCount] = {
      0, 3, 15, 15, 15, static_cast<std::uint8_t>(get_system_value(0)), 0};
  std::memcpy(sound_options(), sound, sizeof sound);
  init_controller_slots();
  std::uint8_t* view = view_options();
  std::memset(view, 0, sysrec::kViewOptionsSize);
  view[0] = 1;
  view[5] = 2;
  view[7] = 8;
  // The result is 0x013d, with both bits of 0x0042 clear.
  plat::store_u16_le(view + viewopt::kDisplayFlags, (0x0001 | 0x013c) & ~0x0042);
  plat::store_u32_le(view + viewopt::kFlagWord, 0x3);
  view[20] = 1;
  std::uint8_t* block = system_block();
  std::memset(block, 0, sysrec::kSystemBlockSize);
  plat::store_u16_le(block + 64, kSystemBlockWord);
  block[66] = 1;
  reset_shop_progress();
  std::memset(game_data(kDataReserved2), 0, game_data_size(kDataReserved2));

  // 4. Created players start as copies of the database's first record.
  std::uint8_t* created = game_data(kDataCreatedPlayers);
  for (int i = 0; i < kCreatedPlayers; ++i)
    std::memcpy(created + kPlayerRecordSize * static_cast<std::size_t>(i), g_boot.staging.players, kPlayerRecordSize);

  // 5. Club list and team records.
  init_club_list_entries();
  init_team_records();

  // 6. An empty emblem store.
  std::uint8_t* store = game_data(kDataEmblemStore);
  std::memset(store, 0, game_data_size(kDataEmblemStore));
  plat::store_u32_le(store, kEmblemStoreHeaderSize);
  // Has to follow the memset, which would otherwise wipe the empty marks.
  std::memset(store + 6, kEmptyEmblemPosition, kEmblemPositions);

  // 7..9.
  std::memcpy(game_data(kDataBootWords), g_boot.staging.boot_words, sizeof g_boot.staging.boot_words);
  init_team_kit_records();
  // The copy is taken before step 3, so the clock and user name stamped there are not in it.
  std::memcpy(game_data(kDataSystemRecordCopy), record, kSystemDataRecordSize);

  // 10. Reserved blocks, stadium and league names, the databases.
  std::memset(game_data(kDataReserved19), 0, game_data_size(kDataReserved19));
  std::memset(game_data(kDataReserved20), 0, game_data_size(kDataReserved20));
  std::uint8_t* stadiums = game_data(kDataStadiumNames);
  std::memset(stadiums, 0, game_data_size(kDataStadiumNames));
  for (int i = 0; i < kStadiumRows; ++i)
    copy_text(stadiums + kStadiumRowSize * static_cast<std::size_t>(i), kStadiumRowSize - 1, kStadiumNames[i]);
  std::uint8_t* leagues = game_data(kDataLeagueNames);
  std::memset(leagues, 0, game_data_size(kDataLeagueNames));
  // A league row starts with a number instead of a text: row 3 holds kLeagueNameText + 3, and the
  // rest of the row stays zero.
  for (int i = 0; i < kLeagueRows; ++i)
    plat::store_u32_le(leagues + kLeagueRowSize * static_cast<std::size_t>(i), kLeagueNameText + i);
  const BootStaging& s = g_boot.staging;
  // These copies take the whole staging array, not just the bytes that arrived, so each block must
  // be at least as large as its array.
  std::memcpy(game_data(kDataPlayers), s.players, sizeof s.players);
  std::memcpy(game_data(kDataNationalShirtNumbers), s.national_shirts, sizeof s.national_shirts);
  std::memcpy(game_data(kDataClubShirtNumbers), s.club_shirts, sizeof s.club_shirts);
  std::memcpy(game_data(kDataNationalSquads), s.national_squads, sizeof s.national_squads);
  std::memcpy(game_data(kDataClubSquads), s.club_squads, sizeof s.club_squads);
}

// Returns 0 while the platform reports no year, so that the caller tries again. When the tries run
// out it finishes with the placeholder bytes in place of a time.
int stamp_system_clock() {
  std::uint8_t* clock = system_clock();
  const std::uint8_t placeholder[8] = {5, 7, 6, 5, 0, 4, 3, 0};
  std::memcpy(clock, placeholder, sizeof placeholder);
  random_below(0xffff);
  plat::LocalTime now = plat::local_time();
  // The short circuit counts a try only when the year is missing.
  if (now.year <= 0 && ++g_boot.clock_tries < kClockRetries) return 0;
  if (now.year > 0) {
    clock[0] = 0;
    clock[1] = bcd(now.second);
    clock[2] = bcd(now.minute);
    clock[3] = bcd(now.hour);
    clock[4] = 0;
    clock[5] = bcd(now.day);
    clock[6] = bcd(now.month);
    // Only the years 2000 to 2099 fit two digits here: 2024 is stored as 0x24, while 1999 and 2100
    // both give 0x99.
    clock[7] = now.year >= 2000 && now.year <= 2099 ? bcd(now.year % 100) : 0x99;
  }
  // Draws once per second on the clock, 37 times at second 37, so the stream differs with the
  // moment of starting. Without a clock there are no draws.
  for (int i = 0; i < (now.year > 0 ? now.second : 0); ++i) random_below(16);
  // This value goes after the eight clock bytes and depends on the draws above, so their order
  // matters.
  plat::store_u32_le(clock + 8, random_below(0xffff));
  set_user_name("----");
  // Gives the next boot its full number of tries.
  g_boot.clock_tries = 0;
  return 1;
}

void init_controller_slots() {
  for (int i = 0; i < 8; ++i) {
    std::uint8_t* slot = pad_slot_24(i);
    std::memset(slot, 0, sysrec::kControllerSlotSize);
    slot[0] = 5;
    // Counts down by slot, from 10 for slot 0 to 3 for slot 7.
    slot[3] = static_cast<std::uint8_t>(10 - i);
  }
}

// Entries are numbered from the first club, so kFirstClub fills entry 0; kLastClub is included.
// The edited team block is cleared here as well.
void init_club_list_entries() {
  std::uint8_t* list = game_data(kDataClubList);
  for (int id = kFirstClub; id <= kLastClub; ++id)
    fill_club_list_entry(list + kClubListEntrySize * static_cast<std::size_t>(id - kFirstClub), static_cast<TeamId>(id));
  std::memset(game_data(kDataEditedTeamA), 0, game_data_size(kDataEditedTeamA));
}

// Unlike the club list, these records are indexed by the team id itself and include the ids below
// the first club.
void init_team_records() {
  std::uint8_t* records = game_data(kDataTeamRecords);
  for (int id = 0; id <= kLastClub; ++id)
    init_team_record(records + kTeamRecordSize * static_cast<std::size_t>(id), static_cast<TeamId>(id));
}

// The loaded records are copied before the resets run; copying afterwards would overwrite anything
// the resets had changed in those blocks.
void init_team_kit_records() {
  const BootStaging& s = g_boot.staging;
  std::memcpy(game_data(kDataNationalRecords), s.national_records, sizeof s.national_records);
  std::memcpy(game_data(kDataClubRecords), s.club_records, sizeof s.club_records);
  // No kit design records come with the boot files; they start empty.
  std::memset(game_data(kDataKitDesigns), 0, game_data_size(kDataKitDesigns));
  // Only ids in the national range without a premade kit get their header reset, whereas the slots
  // are reset for every id up to kLastClub.
  for (int id = 0; id < kNationalRecordCount; ++id)
    if (!team_kit_premade(static_cast<TeamId>(id))) reset_team_kit_header(static_cast<TeamId>(id), 0);
  for (int id = 0; id <= kLastClub; ++id) reset_team_kit_slots(static_cast<TeamId>(id), 0);
}

// A language outside the table falls back to row 0. The pointer leads into g_boot, where the words
// are zero until fill_game_data_defaults converts them and again after reset_boot_data.
const std::uint8_t* unregistered_word(int language) {
  return g_boot.words[language >= 0 && language < kWordLanguages ? language : 0][0];
}
// Works like unregistered_word, but reads the second column.
const std::uint8_t* random_word(int language) {
  return g_boot.words[language >= 0 && language < kWordLanguages ? language : 0][1];
}
