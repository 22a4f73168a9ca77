// Feeds arbitrary bytes as a stored team set-up (a 628-byte team record) to
// the team settings edit work in every apply kind, then checks that the
// line-up it left is still a whole order of the 32 squad slots and that the
// set-up's short name stays inside its buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/team_settings/team_settings.h"
#include "match/core/match_rules.h"
#include "match/core/team_data.h"
#include "modes/team_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_team_data = TeamData{};
  g_match_settings = MatchSettings{};
  reset_match_rules();
  std::vector<std::uint8_t> record(kTeamRecordSize, 0);
  for (std::size_t i = 0; i < size && i < record.size(); ++i) record[i] = data[i];
  const int kind = size > 0 ? data[size - 1] % 4 : 0;
  TeamEditWork work;
  load_edit_work(0, work, 1, size > 1 ? data[size - 2] % 5 : 2);
  apply_team_record(work, record.data(), kind, size & 1);
  bool seen[kEditPlayers] = {};
  for (int p = 0; p < kEditPlayers; ++p) {
    const std::uint8_t s = slot_at(work, p);
    if (s >= kEditPlayers || seen[s]) __builtin_trap();
    seen[s] = true;
  }
  char name[8];
  stored_setup_short_name(record.data(), name, sizeof name);
  return 0;
}
