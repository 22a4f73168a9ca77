// Fills the game-data image, the edited teams and the per-team tables with
// arbitrary bytes and asks every team-database and squad question of every
// team id range, so that no stored value can index outside its table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "core/memory_area.h"

namespace {
std::uint8_t* g_image = nullptr;
std::uint8_t* g_edited[2] = {};

// Repeats the input until dest is full: with size 8, dest[8] is data[0] again. size must not be
// zero, since it is the divisor.
void fill(std::uint8_t* dest, std::size_t dest_size, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < dest_size; ++i) dest[i] = data[i % size];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The three arena blocks are allocated once and reused; their contents are rewritten for each
  // input.
  static bool ready = [] {
    init_memory_areas();
    g_image = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, kGameDataImageSize));
    g_edited[0] = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, 8304));
    g_edited[1] = static_cast<std::uint8_t*>(heap_calloc_in(2, 1, 8304));
    return g_image && g_edited[0] && g_edited[1];
  }();
  if (!ready) std::abort();
  // Eight bytes cover the direct reads of data[0] to data[4] and leave at least five for the fill
  // that starts at data + 3.
  if (size < 8) return 0;
  reset_game_data();
  reset_team_database();
  layout_game_data_image(g_image);
  game_data_block(g_edited[0], kDataEditedTeamA);
  game_data_block(g_edited[1], kDataEditedTeamB);
  // The image is large: repeat the input through the blocks that are read.
  for (int kind : {kDataClubList, kDataEmblemStore, kDataNationalSquads, kDataClubSquads, kDataNationalShirtNumbers,
                   kDataClubShirtNumbers, kDataLeagueNames})
    fill(game_data(kind), game_data_size(kind), data, size);
  // Each fill starts one byte further on, so the edited teams and the tables get shifted copies of
  // the input: A begins with data[1], B with data[2].
  fill(g_edited[0], 8304, data + 1, size - 1);
  fill(g_edited[1], 8304, data + 2, size - 2);
  fill(reinterpret_cast<std::uint8_t*>(&g_per_team_tables), sizeof g_per_team_tables, data + 3, size - 3);
  // Set after the fills, which write the edited blocks whole. The low byte comes first: 0x34, 0x12
  // gives team id 0x1234.
  edited_team(kEditedTeamIdA)->base_team = static_cast<TeamId>(data[0] | data[1] << 8);
  edited_team(kEditedTeamIdB)->base_team = static_cast<TeamId>(data[2] | data[3] << 8);
  edited_team(kEditedTeamIdA)->custom = data[4] & 1;

  char out[kPlayerNameBufferSize];
  std::uint8_t record[kTeamRecordSize];
  const TeamId extra[] = {kSpecialNationalIdA, kSpecialNationalIdB, 0x7777, 0xffff};
  // Ids 0 to 243 are asked directly, then i = 244 to 247 picks extra[0] to extra[3], ending with
  // 0xffff.
  for (int i = 0; i < 244 + 4; ++i) {
    TeamId id = i < 244 ? static_cast<TeamId>(i) : extra[i - 244];
    team_kind(id);
    team_name(id, 0, 0);
    team_name(id, 1, 1);
    team_list_id(id);
    team_nation(id);
    team_emblem_id(id);
    team_emblem_flag(id);
    team_emblem_words(id, 1);
    team_flag_byte(id, 0);
    team_flag_byte(id, 1);
    team_crowd_colours(id, 0);
    team_colours_edited(id);
    team_crowd_sound_ref(id);
    team_home_climate(id);
    // Starts at -1 so the kit lookups also get an index below zero.
    for (int n = -1; n < 5; ++n) {
      team_kit_entry(id, n);
      team_kit_word(id, n);
      team_kit_slot(id, n);
      club_kit_extra(id, n);
    }
    team_kit_premade(id);
    init_team_record(record, id);
    // Slots run 0, 3, 6 up to 33, so slot % 4 cycles through 0, 3, 2, 1 and shirt_number sees all
    // four values.
    for (int slot = 0; slot < 34; slot += 3) {
      player_name_of_slot(id, slot, slot % 3, out);
      shirt_number(id, slot, slot % 4);
    }
  }
  for (int e = 270; e < 450; ++e) {
    emblem_part_at(e, 2);
    emblem_present_at(e);
  }
  for (int n = 0; n < 160; ++n) emblem_part(n, 1);
  for (int n = 0; n < 30; ++n) league_name(n);
  return 0;
}
