// The match environment set-up and the environment file loader.
//
// File tables (common text archive):
//   environment bases   six per stadium kind: day weather 0..2, then night
//                       weather 0..2; each the first of a run of files:
//                         +0 .. +3  the side-1 crowd file by crowd level
//                         +4 .. +7  the side-0 crowd file by crowd level
//                         +8        the stadium (five blocks)
//                         +9        the stadium scene files (two blocks)
//                         +10       the crowd by size (two blocks)
//   crowd class files   one per crowd class 0..13
//   calm-wind files     by the calm-wind flag
//   crowd sound files   by the top byte (list) and the next byte (file) of a
//                       crowd sound reference
// Every environment file is a relocatable block whose table lists its parts,
// each a packed block.
#include "modes/match_environment.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/characters/light_sets.h"
#include "match/core/environment.h"
#include "modes/game_data.h"
#include "modes/stadium_view.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "match/core/team_data.h"
#include "modes/team_database.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "shell/shell.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"

// The chosen conditions and crowd. File numbers and flag pictures are worked out from it at the
// time of use, so it must be filled before a load starts and stay unchanged while a stepwise load
// runs.
MatchEnvironmentSetup g_environment_setup;
// Owns the heap blocks of the environment: the raw files waiting to be unpacked, the unpacked
// blocks and the flag-colour file.
EnvironmentLoader g_environment_loader;

namespace {

constexpr TeamId kChantTeam = 53;
constexpr int kStadiumTableRows = 16;
// The top byte selects sound list 3. The stream group is added in the low bits, which
// crowd_sound_file does not read, so 0x3000002 still names file 0x12c61.
constexpr std::uint32_t kStadiumSoundBase = 0x3000000;
// The stadium table: flag byte, stream group, climate byte.
struct StadiumRow {
  std::uint8_t flag, stream_group, climate;
};
constexpr StadiumRow kStadiumTable[kStadiumTableRows] = {
    {0, 0, 0}, {1, 1, 1}, {1, 2, 2}, {1, 0, 3}, {1, 1, 4}, {1, 2, 5}, {1, 0, 6}, {1, 1, 7},
    {1, 2, 8}, {1, 0, 9}, {1, 1, 10}, {1, 2, 11}, {1, 0, 12}, {1, 1, 13}, {1, 2, 14}, {1, 0, 15},
};
// The unsigned cast keeps a negative kind inside the table as well: kind 17 reads row 1 and kind
// -1 reads row 15.
const StadiumRow& stadium_row(int kind) { return kStadiumTable[static_cast<unsigned>(kind) % kStadiumTableRows]; }

// The numbers do not follow the class order (class 0 is 0x12348, class 9 is 0x12349), so a file
// cannot be found by adding the class to a base.
constexpr FileId kCrowdClassFiles[14] = {0x12348, 0x12345, 0x12346, 0x12347, 0x1234e, 0x1234f, 0x12350,
                                         0x12351, 0x12352, 0x12349, 0x1234a, 0x1234b, 0x1234c, 0x1234d};
// Short rows are filled up with zeros, so kCrowdSoundListSizes must match the files given here or
// a lookup could return file 0.
constexpr FileId kCrowdSoundLists[4][5] = {{0x12c5e, 0x12c5f, 0x12c60},
                                           {0x12c56, 0x12c57, 0x12c58, 0x12c59, 0x12c5a},
                                           {0x12c5b, 0x12c5c, 0x12c5d},
                                           {0x12c61}};
constexpr int kCrowdSoundListSizes[4] = {3, 5, 3, 1};
// Three palette colour numbers for each low half of a crowd colour byte; crowd_flag_choice uses a
// row when the high half names no second colour of its own.
constexpr std::uint8_t kFlagPresets[16][3] = {{0, 7, 0},  {1, 7, 1},  {2, 7, 2},   {3, 0, 3},  {12, 7, 12}, {5, 7, 5},
                                              {0, 6, 0},  {7, 0, 7},  {0, 7, 0},   {9, 7, 9},  {10, 7, 10}, {11, 7, 11},
                                              {12, 7, 12}, {2, 13, 2}, {14, 0, 14}, {0, 0, 0}};
// Blocks of each slot's file, by the parts of its table in the order they
// are unpacked.
constexpr std::int8_t kSlotParts[kEnvironmentSlots][kSlotBlocks] = {
    {0, -1, -1, -1, -1, -1, -1}, {2, 1, 0, 3, 4, 5, 6},       {0, 1, -1, -1, -1, -1, -1}, {0, 1, -1, -1, -1, -1, -1},
    {0, -1, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1, -1},
    {0, -1, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1, -1}, {0, 1, -1, -1, -1, -1, -1}};
// Stands in the completion record where a slot number would be. It must stay outside 0 to
// kEnvironmentSlots - 1 so that the loader can tell the two apart.
constexpr int kFlagColourRecord = -1;
constexpr std::uint32_t kMaxFlagPart = 64u << 10;

// An unknown kind falls back to stadium 0, so later table and file sums start from a valid kind.
int bounded_stadium(int kind) { return kind >= 0 && kind < kStadiumKinds ? kind : 0; }

TeamId team_of(int side) { return g_match_teams.ids[side & 1]; }

std::uint8_t level_step(int level) {
  static constexpr std::uint8_t kSteps[4] = {6, 4, 2, 0};
  return kSteps[std::clamp(level, 0, 3)];
}

// The default is passed on unchecked; environment_base clamps the weather again before it picks a
// file.
int weather_or_default(int weather, int default_weather) {
  return weather >= 0 && weather <= 2 ? weather : default_weather;
}

int calm_wind_now() { return match_environment()->wind_strength <= 15 ? 1 : 0; }

void set_chants(bool team53_home) {
  MatchEnvironmentSetup& e = g_environment_setup;
  // The flag is passed in besides the two ids because an edited team built on team 53 has another
  // id but still counts.
  const bool any53 = team_of(0) == kChantTeam || team_of(1) == kChantTeam || team53_home;
  e.home_chant = 0;
  // The random number is drawn only for a home team 53, so other matches do not use up a step of
  // the random sequence.
  if (team53_home) e.home_chant = random_int(0, 10) < 7 ? 1 : 2;
  const std::uint8_t* view = view_options();
  e.chant_flag = !any53 && view && view[0] == 1 ? 1 : 0;
}

void set_crowd_class(int crowd_class) {
  g_environment_setup.crowd_class = static_cast<std::uint8_t>(crowd_class);
  g_environment_setup.big_crowd = crowd_class == 4 ? 1 : 0;
}

void set_crowd_levels(int stadium_kind) {
  MatchEnvironmentSetup& e = g_environment_setup;
  for (int s = 0; s < 2; ++s) {
    // Stadium kind 0 has level 0 whatever the settings say. Elsewhere a setting of 5 is cut to 3,
    // which gives step 0, while level 0 gives step 6.
    e.crowd_levels[s] = stadium_kind == 0 ? 0 : std::min<std::uint8_t>(g_match_settings.crowd_levels[s], 3);
    e.level_steps[s] = level_step(e.crowd_levels[s]);
  }
}

void set_team_colours_and_sounds() {
  MatchEnvironmentSetup& e = g_environment_setup;
  for (int s = 0; s < 2; ++s) {
    // Only the two sides' entries are written; the third sound reference belongs to the calling
    // set-up.
    e.crowd_colours[s] = static_cast<std::uint8_t>(team_crowd_colours(team_of(s), 0));
    e.crowd_sound_refs[s] = team_crowd_sound_ref(team_of(s));
  }
}

void set_conditions(int default_weather) {
  const MatchSettings& m = g_match_settings;
  set_match_environment(bounded_stadium(m.stadium), weather_or_default(m.weather, default_weather),
                        m.time_of_day != 0 ? 1 : 0, calm_wind_now());
}

// The conditions and the crowd of a standard or career set-up: a crowd
// class above 8 becomes 3 in play mode 5 (standard) or at stadium kind 0
// (career).
void set_conditions_and_crowd(int default_weather, bool career) {
  // The conditions come first because the crowd class and levels below are read from the stadium
  // kind they store.
  set_conditions(default_weather);
  const MatchEnvironmentSetup& e = g_environment_setup;
  int crowd_class = crowd_class_of_stadium(e.stadium_kind);
  const bool limited = career ? e.stadium_kind == 0 : g_match_settings.play_mode == 5;
  // In a career match at stadium kind 0 the class starts as 10 and becomes 3; class 8 of kind 14
  // is left as it is.
  if (limited && crowd_class > 8) crowd_class = 3;
  set_crowd_class(crowd_class);
  set_crowd_levels(e.stadium_kind);
  set_team_colours_and_sounds();
}

// One part of a fixed-up environment file: its offset and length inside
// the file, or false when the table or the part does not fit.
bool file_part(const std::uint8_t* block, std::uint32_t size, int i, std::uint32_t* start, std::uint32_t* length) {
  if (!block || size < 8 || i < 0) return false;
  const auto count = static_cast<std::int32_t>(plat::load_u32_le(block));
  const ArenaAddr base = arena_addr(block);
  // After the fix-up the block holds arena addresses, so taking off its own address gives offsets
  // again. An address below the block wraps to a huge number and is refused by the next test.
  const std::uint32_t table = plat::load_u32_le(block + 4) - base;
  // The count is signed, so a negative one fails against i. The product is made in 64 bits so that
  // a huge count cannot wrap and pass.
  if (count <= i || table > size || static_cast<std::uint64_t>(count) * 4 > size - table) return false;
  auto offset = [&](int k) -> std::uint32_t {
    const std::uint32_t entry = plat::load_u32_le(block + table + 4 * static_cast<std::size_t>(k));
    return entry ? entry - base : 0;
  };
  const std::uint32_t from = offset(i);
  if (from == 0 || from >= size) return false;
  std::uint32_t to = size;
  // No length is stored: a part ends at the nearest later offset or at the end of the file, and
  // the table need not be sorted. Offsets 64, 512 and 256 in a file of 1024 bytes give lengths
  // 192, 512 and 256.
  for (int k = 0; k < count; ++k)
    if (const std::uint32_t next = offset(k); next > from && next < to) to = next;
  *start = from;
  *length = to - from;
  return true;
}

// Part i of a fixed-up file unpacked into a host buffer (empty on failure,
// or when the part says it is larger than any part of a flag-colour file).
std::vector<std::uint8_t> part_bytes(const std::uint8_t* block, std::uint32_t size, int i) {
  std::uint32_t start = 0, length = 0;
  if (!file_part(block, size, i, &start, &length)) return {};
  const std::uint32_t out = packed_block_output_size(block + start, length);
  // The size is tested before the buffer is made, so a damaged header cannot ask for a huge
  // allocation.
  if (out == 0 || out > kMaxFlagPart) return {};
  std::vector<std::uint8_t> bytes(out);
  if (!unpack_block_into(block + start, length, bytes.data(), bytes.size())) return {};
  return bytes;
}

void free_raw(int slot) {
  EnvironmentLoader& l = g_environment_loader;
  if (l.raw[slot]) heap_free(l.raw[slot]);
  // The pointer is cleared with the free, so a repeated call for the same slot does not free the
  // block twice.
  l.raw[slot] = nullptr;
  l.raw_size[slot] = 0;
}

// A missing or broken environment file ends the game with the load path's
// message: the load queue has retried it already.
[[noreturn]] void environment_file_failed() { fatal_error(3, kArchiveTable[1].name); }

// Turns a slot's raw file into its unpacked blocks and then drops the raw file. Blocks are stored
// in unpack order, not by part number: in slot 1, block 0 is part 2 and block 2 is part 0. The
// pointers are overwritten, so blocks of an earlier load must be released beforehand.
void unpack_slot(int slot) {
  EnvironmentLoader& l = g_environment_loader;
  auto* block = static_cast<std::uint8_t*>(l.raw[slot]);
  if (!block) return;
  for (int b = 0; b < kSlotBlocks; ++b) {
    const int part = kSlotParts[slot][b];
    // A -1 ends the row; the entries after it are not looked at.
    if (part < 0) break;
    std::uint32_t start = 0, length = 0;
    // A part that does not fit is passed over, and the remaining parts are still unpacked.
    if (!file_part(block, l.raw_size[slot], part, &start, &length)) continue;
    l.blocks[slot][b] = unpack_block_in_area(block + start, length, l.area);
    l.block_sizes[slot][b] = l.blocks[slot][b] ? packed_block_output_size(block + start, length) : 0;
  }
  free_raw(slot);
}

// Asks for one file and sends the slot number along in the completion record, which is how
// environment_file_loaded knows where it belongs. Only a request the queue accepts is counted as
// pending.
void request_slot(int slot, FileId file) {
  EnvironmentLoader& l = g_environment_loader;
  l.files[slot] = file;
  const std::int32_t record = slot;
  LoadOptions options;
  options.raw_area = options.data_area = l.area;
  if (request_file_load(file, environment_file_loaded, &record, sizeof record, &options)) ++l.pending;
}

// Makes a blank flag texture for each side. They must exist before the flag-colour file arrives,
// because recolour_crowd_texture only repaints a texture it can find.
void create_crowd_textures() {
  EnvironmentLoader& l = g_environment_loader;
  std::vector<std::uint8_t> pixels(kCrowdFlagWidth * kCrowdFlagHeight, 0);
  std::vector<std::uint8_t> palette(1024, 0);
  const std::int16_t size[4] = {0, 0, kCrowdFlagWidth, kCrowdFlagHeight};
  for (int side = 0; side < 2; ++side) {
    const std::uint32_t number = kCrowdFlagTexture + static_cast<std::uint32_t>(side);
    // A texture already registered under the number is kept with its present picture.
    if (!find_texture(number)) create_texture_from_pixels(number, 2, size, pixels.data(), palette.data());
  }
  l.crowd_textures = 1;
}

void free_crowd_textures() {
  for (int side = 0; side < 2; ++side)
    if (RegisteredTexture* t = find_texture(kCrowdFlagTexture + static_cast<std::uint32_t>(side))) release_texture(t);
  g_environment_loader.crowd_textures = 0;
}

void request_flag_colours() {
  EnvironmentLoader& l = g_environment_loader;
  const std::int32_t record = kFlagColourRecord;
  LoadOptions options;
  options.raw_area = options.data_area = l.area;
  if (request_file_load(kFlagColourFile, environment_file_loaded, &record, sizeof record, &options)) ++l.pending;
}

}  // namespace

// Runs when a requested file has arrived and takes over its block. The flag-colour file is kept
// whole and painted into both flag textures; a slot file is stored raw and, outside a stepwise
// load, unpacked at once.
void environment_file_loaded(LoadCompletionRecord* record) {
  EnvironmentLoader& l = g_environment_loader;
  const auto slot = static_cast<std::int32_t>(record->words[0]);
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
  if (!block || size == 0) environment_file_failed();
  BlockError error = BlockError::None;
  // The fix-up turns the file's relative offsets into arena addresses, the form file_part expects,
  // so it has to come before any part is read.
  fixup_relative_pointers(block, size, &error);
  if (error != BlockError::None) {
    heap_free(block);
    environment_file_failed();
  }
  // The test keeps the count from dropping below 0 when reset_environment_loader has cleared it
  // while a file was still on its way.
  if (l.pending) --l.pending;
  if (slot == kFlagColourRecord) {
    if (l.flag_colours) heap_free(l.flag_colours);
    l.flag_colours = block;
    l.flag_colours_size = size;
    for (int side = 0; side < 2; ++side) recolour_crowd_texture(side, static_cast<std::uint8_t*>(block), size);
    return;
  }
  if (slot < 0 || slot >= kEnvironmentSlots) {
    // No slot takes this block over, so it is freed here.
    heap_free(block);
    return;
  }
  free_raw(slot);
  l.raw[slot] = block;
  l.raw_size[slot] = size;
  // In a stepwise load the file stays raw until unpack_environment_files is called.
  if (!l.stepwise) unpack_slot(slot);
}

// Only the records are cleared; the heap blocks they point to are not freed here, so
// release_environment has to come first when any are held.
void reset_match_environment_setup() {
  g_environment_setup = MatchEnvironmentSetup{};
  g_environment_loader = EnvironmentLoader{};
}

// Of these classes only the default 10 is above 8, so it is the one that set_conditions_and_crowd
// can lower to 3.
int crowd_class_of_stadium(int kind) {
  switch (kind) {
    case 1: return 5;
    case 3:
    case 13:
    case 15: return 7;
    case 12: return 6;
    case 14: return 8;
    default: return 10;
  }
}

// Gives the first file number of the run for a stadium, time and weather. Kind 9 at night in
// weather 1 has index 4 and shares the set of kind 30, so the result is 0x12354 + 132 + 44 =
// 0x12404.
FileId environment_base(int stadium_kind, int night, int weather) {
  const int kind = bounded_stadium(stadium_kind);
  const int index = (night ? 3 : 0) + std::clamp(weather, 0, 2);
  // Runs of kind 0 are 10 numbers apart, those of the other kinds 11.
  if (kind == 0) return 0x12522 + 10u * static_cast<FileId>(index);
  if (kind == 1) return 0x1255e + 11u * static_cast<FileId>(index);
  // Kinds 28..34 have sets of their own; the others share theirs.
  const int own = kind >= 28 ? kind : 28 + kind % 7;
  return 0x12354 + 66u * static_cast<FileId>(own - 28) + 11u * static_cast<FileId>(index);
}

FileId crowd_class_file(int crowd_class) { return kCrowdClassFiles[std::clamp(crowd_class, 0, 13)]; }

FileId calm_wind_file(int calm) { return calm ? 0x12344 : 0x12343; }

// Reference 0x01020000 means list 1, file 2, which is 0x12c58. A top byte above 3 uses list 3, and
// a file number past the list's end uses its first file.
FileId crowd_sound_file(std::uint32_t reference) {
  const unsigned list = std::min<unsigned>(reference >> 24, 3);
  const unsigned file = (reference >> 16) & 0xff;
  return kCrowdSoundLists[list][file < static_cast<unsigned>(kCrowdSoundListSizes[list]) ? file : 0];
}

// Works out the file of each slot from the present set-up without loading anything. With base
// 0x12404, side 0 at level 2 gets 0x1240a in slot 4 and side 1 at level 1 gets 0x12405 in slot 5.
void environment_slot_files(FileId out[kEnvironmentSlots]) {
  const MatchEnvironmentSetup& e = g_environment_setup;
  const FileId base = environment_base(e.stadium_kind, e.night, e.weather);
  out[0] = kEnvironmentFixedFile;
  out[1] = base + 8;
  out[2] = base + 10;
  out[3] = crowd_class_file(e.crowd_class);
  out[4] = base + 4 + std::min<FileId>(e.crowd_levels[0], 3);
  out[5] = base + std::min<FileId>(e.crowd_levels[1], 3);
  out[6] = calm_wind_file(e.calm_wind);
  for (int i = 0; i < 3; ++i) out[7 + i] = crowd_sound_file(e.crowd_sound_refs[i]);
  out[10] = base + 9;
}

void prepare_match_environment(int default_weather) {
  switch (g_match_settings.play_mode) {
    case 0:
    case 5:
    case 7: setup_standard_environment(default_weather); break;
    case 1:
    case 2:
    case 4:
    case 14: setup_career_environment(default_weather); break;
    case 10: setup_edited_teams_environment(default_weather); break;
    // Other play modes keep whatever set-up was stored before.
    default: break;
  }
}

// Stores the four values cut to a byte and checks no range, so the caller has to bound the stadium
// kind first.
void set_match_environment(int stadium_kind, int weather, int night, int calm_wind) {
  MatchEnvironmentSetup& e = g_environment_setup;
  e.stadium_kind = static_cast<std::uint8_t>(stadium_kind);
  e.weather = static_cast<std::uint8_t>(weather);
  e.night = static_cast<std::uint8_t>(night);
  e.calm_wind = static_cast<std::uint8_t>(calm_wind);
}

void setup_standard_environment(int default_weather) {
  set_conditions_and_crowd(default_weather, false);
  MatchEnvironmentSetup& e = g_environment_setup;
  e.crowd_sound_refs[2] = kStadiumSoundBase + stadium_row(e.stadium_kind).stream_group;
  set_chants(team_of(0) == kChantTeam);
  e.reserved = 0;
}

// Starts from the common conditions and crowd, then replaces the entries that differ in a career
// match, so the order of the steps matters.
void setup_career_environment(int default_weather) {
  set_conditions_and_crowd(default_weather, true);
  MatchEnvironmentSetup& e = g_environment_setup;
  // An all-star team takes the other side's crowd.
  for (int s = 0; s < 2; ++s) {
    const TeamId id = team_of(s);
    if (id >= 202 && id <= 218) {
      // The other side is looked up by its team id, not copied from the stored entries, so the
      // result does not depend on which side is handled first.
      e.crowd_colours[s] = static_cast<std::uint8_t>(team_crowd_colours(team_of(s ^ 1), 0));
      e.crowd_sound_refs[s] = team_crowd_sound_ref(team_of(s ^ 1));
    }
  }
  // This comes after the all-star loop, so the away side copies the home side's final sound
  // reference.
  if (g_match_settings.play_mode == 4 && team_of(1) == kEditedTeamIdB) e.crowd_sound_refs[1] = e.crowd_sound_refs[0];
  e.crowd_sound_refs[2] = team_chant_base(team_of(0));
  bool home53 = team_of(0) == kChantTeam;
  if (g_match_settings.play_mode == 14) {
    // An edited team has its own id, so in mode 14 its base team decides whether it counts as team
    // 53.
    const EditedTeam* edited = edited_team(team_of(0));
    if (edited && edited->base_team == kChantTeam) home53 = true;
  }
  set_chants(home53);
  e.reserved = 0;
}

// Takes the colours from the two edited teams, not from the match's team ids. The crowd class,
// sound references and chant fields keep their earlier values.
void setup_edited_teams_environment(int default_weather) {
  set_conditions(default_weather);
  MatchEnvironmentSetup& e = g_environment_setup;
  set_crowd_levels(e.stadium_kind);
  e.crowd_colours[0] = static_cast<std::uint8_t>(team_crowd_colours(kEditedTeamIdA, 0));
  e.crowd_colours[1] = static_cast<std::uint8_t>(team_crowd_colours(kEditedTeamIdB, 0));
}

// Fills the whole set-up with fixed crowd values for showing a stadium without a match. It also
// overwrites both match team ids with 0, so the teams must be set again before a match uses them.
void setup_preview_environment(int stadium_kind, int weather, int night, int calm_wind) {
  g_match_teams.ids[0] = g_match_teams.ids[1] = 0;
  set_match_environment(bounded_stadium(stadium_kind), weather, night, calm_wind);
  MatchEnvironmentSetup& e = g_environment_setup;
  set_crowd_class(2);
  e.crowd_levels[0] = e.crowd_levels[1] = 0;
  // The steps are set to 0 directly; level_step would give 6 for level 0.
  e.level_steps[0] = e.level_steps[1] = 0;
  e.crowd_colours[0] = e.crowd_colours[1] = 7;
  const std::uint32_t stadium = kStadiumSoundBase + stadium_row(e.stadium_kind).stream_group;
  for (std::uint32_t& r : e.crowd_sound_refs) r = stadium;
  e.home_chant = 0;
  e.chant_flag = 0;
}

// Redoes what depends on the teams after they change and leaves stadium, weather, time, wind and
// crowd levels alone. The home chant is drawn anew, and the crowd class is taken without the limit
// of set_conditions_and_crowd.
void refresh_match_environment() {
  MatchEnvironmentSetup& e = g_environment_setup;
  const std::uint32_t stadium = e.crowd_sound_refs[2];
  set_team_colours_and_sounds();
  e.crowd_sound_refs[2] = stadium;
  set_chants(team_of(0) == kChantTeam);
  set_crowd_class(crowd_class_of_stadium(e.stadium_kind));
}

// Packs the menu's choices into a seven-byte request. Modes 0 and 7 take the climate from the
// chosen stadium, the others from the home team; without game options bytes 3 and 4 fall back to
// the values for a cleared option.
void request_match_conditions_from_menu(int weather, int value, int seed, int extra) {
  const std::uint32_t mode = g_match_settings.play_mode;
  const std::uint8_t* options = game_options();
  std::uint8_t request[7];
  if (mode != 0 && mode != 7) {
    request[0] = static_cast<std::uint8_t>(team_home_climate(team_of(0)));
    request[3] = 1;
  } else {
    request[0] = stadium_row(g_match_settings.stadium).climate;
    request[3] = options && options[9] ? 2 : 8;
  }
  request[1] = static_cast<std::uint8_t>(weather);
  request[2] = static_cast<std::uint8_t>(value);
  request[4] = options && options[8] ? 21 : 13;
  // A seed of 0 means that none was given, so a random one is drawn.
  if (seed == 0) seed = 1 + random_int(0, 255);
  request[5] = static_cast<std::uint8_t>(seed);
  request[6] = static_cast<std::uint8_t>(extra);
  request_match_environment(request, static_cast<std::uint8_t>(mode));
}

// Drops the raw files and starts the step count again. Unpacked blocks, the flag-colour file and
// the flag textures stay.
void reset_environment_loader() {
  EnvironmentLoader& l = g_environment_loader;
  for (int s = 0; s < kEnvironmentSlots; ++s) free_raw(s);
  l.stepwise = 0;
  l.step = 0;
  l.pending = 0;
  std::memset(l.files, 0, sizeof l.files);
}

void load_environment_all() {
  EnvironmentLoader& l = g_environment_loader;
  const MatchEnvironmentSetup& e = g_environment_setup;
  // With stepwise at 0 each file is unpacked as soon as it arrives, so no call to
  // unpack_environment_files is needed.
  l.stepwise = 0;
  l.base = environment_base(e.stadium_kind, e.night, e.weather);
  create_crowd_textures();
  request_flag_colours();
  FileId files[kEnvironmentSlots];
  environment_slot_files(files);
  // Slot 10, the stadium scene, is left out; load_stadium_scene asks for it separately.
  for (int s = 0; s < 10; ++s) request_slot(s, files[s]);
}

// Makes one step's requests per call: the first eight calls answer 0, the ninth 1. That 1 means
// that the requests have been made, not that the files are here; the pending count shows what is
// still to come. Afterwards unpack_environment_files does the unpacking.
int load_environment_stepwise() {
  EnvironmentLoader& l = g_environment_loader;
  const MatchEnvironmentSetup& e = g_environment_setup;
  FileId files[kEnvironmentSlots];
  environment_slot_files(files);
  l.stepwise = 1;
  switch (l.step++) {
    case 0:
      l.base = environment_base(e.stadium_kind, e.night, e.weather);
      create_crowd_textures();
      request_flag_colours();
      return 0;
    case 1: request_slot(0, files[0]); return 0;
    case 2: request_slot(1, files[1]); return 0;
    case 3: request_slot(4, files[4]); return 0;
    case 4: request_slot(5, files[5]); return 0;
    case 5:
      request_slot(6, files[6]);
      request_slot(2, files[2]);
      return 0;
    case 6: request_slot(3, files[3]); return 0;
    case 7:
      for (int s = 7; s <= 9; ++s) request_slot(s, files[s]);
      return 0;
    // The switch has already raised the step, so it is set back to 8 and further calls keep
    // answering 1.
    default: l.step = 8; return 1;
  }
}

// Slots with no raw file are passed over and the answer is 1 regardless, so it should be called
// once the pending files have arrived.
int unpack_environment_files() {
  for (int s = 0; s < kEnvironmentSlots; ++s) unpack_slot(s);
  return 1;
}

// Frees the raw files, the flag colours and the flag textures but leaves the unpacked blocks in
// use. Step 0 allows a new stepwise load.
void free_environment_files() {
  EnvironmentLoader& l = g_environment_loader;
  for (int s = 0; s < kEnvironmentSlots; ++s) free_raw(s);
  if (l.flag_colours) heap_free(l.flag_colours);
  l.flag_colours = nullptr;
  l.flag_colours_size = 0;
  free_crowd_textures();
  l.step = 0;
}

void release_environment() {
  EnvironmentLoader& l = g_environment_loader;
  // The stadium's effects read the blocks: they go first.
  fx_set_stadium_callback(nullptr);
  // The effects are shut down and handed empty parts before the blocks are freed, so they hold no
  // pointer into freed memory.
  fx_free_screen_models();
  fx_teardown();
  const ByteSpan no_stadium[kStadiumFileParts] = {};
  fx_set_resources(no_stadium);
  l.effects_enabled = 0;
  free_environment_files();
  for (auto& slot : l.blocks)
    for (void*& b : slot) {
      // Each pointer is cleared after its free, so a second release finds nothing to free and
      // environment_block answers null.
      if (b) heap_free(b);
      b = nullptr;
    }
}

void set_environment_load_area(int area) { g_environment_loader.area = static_cast<std::uint8_t>(area); }

void start_match_sound() {
  EnvironmentLoader& l = g_environment_loader;
  l.effect_word = 0;
  l.parts_hook = 1;
  l.crowd_animation = 1;
  l.stands_hook = 1;
  l.effects_enabled = 1;
  l.effect_params[1] = 1;
  // In mode 10 this parameter is left as it was, not set to 0.
  if (g_match_settings.play_mode != 10) l.effect_params[2] = 1;
}

// Clears the effect parameters here and in the effects module before release_environment takes the
// effects down.
void stop_match_sound() {
  EnvironmentLoader& l = g_environment_loader;
  std::memset(l.effect_params, 0, sizeof l.effect_params);
  fx_set_param0(0);
  fx_set_param1(0);
  fx_set_param2(0);
  l.parts_hook = 0;
  l.stands_hook = 0;
  release_environment();
}

void start_stadium_view() {
  EnvironmentLoader& l = g_environment_loader;
  l.effect_word = 0;
  l.parts_hook = 0;
  l.stands_hook = 0;
  l.crowd_animation = 1;
  l.effects_enabled = 1;
  l.effect_params[1] = 1;
  l.effect_params[2] = 0;
  // With texture number 0, setup_stadium_scene_textures makes no emblem copy until another number
  // is stored.
  g_environment_setup.stadium_emblem_texture = 0;
}

void stop_stadium_view() {
  EnvironmentLoader& l = g_environment_loader;
  l.effect_params[0] = l.effect_params[1] = 0;
  l.parts_hook = 0;
  l.stands_hook = 0;
  release_environment();
}

// Loads only slot 10, in the given memory area. The loader's own area is changed just while the
// request is made, because request_slot copies it into the load options.
void load_stadium_scene(int area) {
  const std::uint8_t kept = g_environment_loader.area;
  g_environment_loader.area = static_cast<std::uint8_t>(area);
  FileId files[kEnvironmentSlots];
  environment_slot_files(files);
  g_environment_loader.stepwise = 0;
  request_slot(10, files[10]);
  g_environment_loader.area = kept;
}

void setup_stadium_scene_textures() {
  const std::uint16_t emblem = g_environment_setup.stadium_emblem_texture;
  // The copy gets a fixed number and is made once; later calls find it and do nothing.
  if (emblem && !find_texture(kSceneEmblemTexture)) clone_registered_texture(emblem, kSceneEmblemTexture);
}

// Frees the scene's own slot and emblem copy and leaves the other slots to release_environment.
void release_stadium_scene() {
  EnvironmentLoader& l = g_environment_loader;
  free_raw(10);
  for (void*& b : l.blocks[10]) {
    if (b) heap_free(b);
    b = nullptr;
  }
  if (RegisteredTexture* t = find_texture(kSceneEmblemTexture)) release_texture(t);
}

void use_team_crowd_texture(int side) {
  RegisteredTexture* pack = find_texture(kTeamCrowdTexture + static_cast<std::uint32_t>(side & 1));
  RegisteredTexture* flag = find_texture(kCrowdFlagTexture + static_cast<std::uint32_t>(side & 1));
  // Pixels and palette are copied as they are, so both textures must have the flag's size and the
  // same format; otherwise the flag keeps its picture.
  if (!pack || !flag || texture_width(pack) != kCrowdFlagWidth || texture_height(pack) != kCrowdFlagHeight ||
      texture_format_code(pack) != texture_format_code(flag))
    return;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCrowdFlagWidth) * kCrowdFlagHeight);
  std::uint8_t palette[1024];
  const std::int16_t rect[4] = {0, 0, kCrowdFlagWidth, kCrowdFlagHeight};
  // Both reads must succeed before anything is written, so the flag is not left with new pixels
  // and an old palette.
  if (!read_texture_rect(pack, pixels.data(), rect) || !read_texture_palette(pack, palette)) return;
  write_texture_rect(flag, pixels.data(), rect);
  write_texture_palette(flag, palette);
}

int home_crowd_has_chant() { return g_environment_setup.home_chant != 0 ? 1 : 0; }

// Picks the flag picture and its three colours from a colour byte. In 0x35 the halves 5 and 3
// differ, giving colours 5, 3, 0 and pictures 3 to 5. In 0xd5 the high half is 5 + 8, so preset
// row 5 gives colours 5, 7, 5 and pictures 0 to 2. Stadium, weather, side and time choose among
// the three.
void crowd_flag_choice(int side, int colour_byte, int* picture, int colours[3]) {
  const MatchEnvironmentSetup& e = g_environment_setup;
  const int c = colour_byte & 15, g = (colour_byte >> 4) & 15;
  int first;
  if (g == c || g == c + 8) {
    first = 0;
    for (int i = 0; i < 3; ++i) colours[i] = kFlagPresets[c][i];
  } else {
    first = 3;
    colours[0] = c;
    colours[1] = g;
    colours[2] = 0;
  }
  *picture = first + (e.stadium_kind + e.weather + side + e.night) % 3;
}

bool crowd_flag_picture(int side, const std::uint8_t* data, std::uint32_t size, std::uint8_t* pixels,
                        std::uint8_t palette[1024]) {
  int picture = 0, colours[3] = {};
  crowd_flag_choice(side & 1, g_environment_setup.crowd_colours[side & 1], &picture, colours);
  const std::vector<std::uint8_t> source = part_bytes(data, size, picture);
  const std::vector<std::uint8_t> palette_picture = part_bytes(data, size, kFlagPalettePart);
  constexpr std::size_t kPixels = static_cast<std::size_t>(kCrowdFlagWidth) * kCrowdFlagHeight;
  // The palette part needs 64 bytes, 16 colours of four bytes, because a colour number can reach
  // 15. On failure the output buffers are untouched.
  if (source.size() < kPixels || palette_picture.size() < 64) return false;
  std::memcpy(pixels, source.data(), kPixels);
  std::memset(palette, 0, 1024);
  // Only palette entries 0 to 2 get colours; the rest stay zero from the line above.
  for (int i = 0; i < 3; ++i) std::memcpy(palette + 4 * i, &palette_picture[4 * static_cast<std::size_t>(colours[i])], 4);
  return true;
}

// Repaints one side's flag from the flag-colour file. Without the texture or a usable picture it
// changes nothing, since both are checked before the first write.
void recolour_crowd_texture(int side, const std::uint8_t* data, std::uint32_t size) {
  RegisteredTexture* t = find_texture(kCrowdFlagTexture + static_cast<std::uint32_t>(side & 1));
  if (!t) return;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCrowdFlagWidth) * kCrowdFlagHeight);
  std::uint8_t palette[1024];
  if (!crowd_flag_picture(side, data, size, pixels.data(), palette)) return;
  const std::int16_t rect[4] = {0, 0, kCrowdFlagWidth, kCrowdFlagHeight};
  write_texture_rect(t, pixels.data(), rect);
  write_texture_palette(t, palette);
}

// The number n counts in unpack order, so a caller must go through kSlotParts to find a given part
// of the file.
void* environment_block(int slot, int n) {
  if (slot < 0 || slot >= kEnvironmentSlots || n < 0 || n >= kSlotBlocks) return nullptr;
  return g_environment_loader.blocks[slot][n];
}

std::uint32_t environment_block_size(int slot, int n) {
  if (slot < 0 || slot >= kEnvironmentSlots || n < 0 || n >= kSlotBlocks) return 0;
  return g_environment_loader.blocks[slot][n] ? g_environment_loader.block_sizes[slot][n] : 0;
}

// Hands the unpacked stadium to the effects module and starts it for a match. Slots 0 and 1 must
// be loaded and unpacked first, because a refused resource ends the game.
void setup_stadium_effects() {
  constexpr int kStadiumSlot = 1;
  ByteSpan parts[kStadiumFileParts];
  for (int b = 0; b < kSlotBlocks; ++b) {
    const int part = kSlotParts[kStadiumSlot][b];
    if (part < 0 || part >= kStadiumFileParts) continue;
    // This puts the blocks back in the file's part order: block 0 of the stadium slot becomes part
    // 2.
    parts[part] = {static_cast<const std::uint8_t*>(environment_block(kStadiumSlot, b)),
                   environment_block_size(kStadiumSlot, b)};
  }
  if (fx_set_resources(parts)) environment_file_failed();
  // The fixed environment file holds the effect pictures and the show lists.
  if (fx_set_effect_resources({static_cast<const std::uint8_t*>(environment_block(0, 0)), environment_block_size(0, 0)}))
    environment_file_failed();
  const MatchEnvironmentSetup& e = g_environment_setup;
  StadiumSelect& s = g_stadium_select;
  // The whole selection is reset first, so fields not set below do not carry over from an earlier
  // stadium.
  s = StadiumSelect{};
  s.weather = e.weather;
  s.light = e.night;
  s.home_colours = e.crowd_colours[0];
  s.away_colours = e.crowd_colours[1];
  // The supporters' flares may burn in a match: the plume module is created
  // with the match's modules and lit after a goal.
  fx_set_plume_allowed(1);
  fx_setup();
  // The second screen's models and the big screen's match-day picture.
  fx_load_screen_models();
  fx_set_stadium_callback(stadium_view_callback);
  fx_match_setup();
  // The supporters' flags and scarves are made ready, not shown: a replay
  // shows them waving.
  fx_restart_crowd();
  // The match is lit by the stadium's selected light set-up.
  apply_light_setup(stadium_env_variant());
  fx_set_param1(1);
  // The same rule as in start_match_sound: mode 10 runs without this parameter.
  fx_set_param2(g_match_settings.play_mode != 10 ? 1 : 0);
  fx_set_param0(1);
}
