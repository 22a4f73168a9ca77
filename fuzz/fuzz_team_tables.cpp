// Feeds arbitrary bytes to the team data file's path: the boot file's parts
// unpacked into the three team tables, the rows counted from what arrived,
// then a side set-up (with the key-player scan over every strategy row) for
// a club, a nation and a fixed-data team, and the conditions rolled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "match/core/match_state.h"
#include "modes/boot_data.h"
#include "modes/team_tactics.h"
#include "core/memory_area.h"
#include "core/packed_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    return true;
  }();
  (void)ready;
  constexpr int kArea = 2;
  if (size < 2 || size > area_capacity(kArea) / 4) return 0;
  auto* block = static_cast<std::uint8_t*>(heap_malloc_in(kArea, size));
  if (!block) std::abort();
  std::memcpy(block, data, size);
  reset_boot_data();
  reset_team_tables();
  reset_match_state();
  TeamTables& t = g_team_tables;
  set_unpack_destination(t.takers, sizeof t.takers, kDestTakerRows);
  set_unpack_destination(t.tactics, sizeof t.tactics, kDestTacticsRows);
  set_unpack_destination(t.strategy, sizeof t.strategy, kDestStrategyRows);
  BlockError e;
  if (fixup_relative_pointers(block, size, &e)) unpack_boot_parts(block, size, kDestTakerRows, kDestStrategyRows);
  count_team_table_rows();
  const TeamId teams[3] = {static_cast<TeamId>(64 + data[0] % 138), static_cast<TeamId>(data[1] % 64), 219};
  for (int i = 0; i < 3; ++i) set_side_match_setup(i & 1, teams[i]);
  roll_player_conditions();
  if (!heap_free(block)) std::abort();
  return 0;
}
