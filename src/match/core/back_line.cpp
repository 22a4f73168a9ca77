#include "match/core/back_line.h"

#include "match/core/team_data.h"
#include "match/core/team_sheet.h"

std::int32_t adjust_percent_by_level(std::int32_t value, std::int32_t level) {
  std::int32_t v = value;
  if (level == 0) v = value < 50 ? value + 50 : 99;
  else if (level == 2) v = value >= 50 ? value - 50 : 0;
  return v > 99 ? 99 : v;
}

namespace {

// The setting is the strategy level byte of the side's current formation set
// (the team settings' strategy pages edit it; a new set holds 2). The level is
// the current formation's first level byte, taken into the set-up whenever
// the side's formation data is reloaded.
std::int32_t side_back_line_setting(int team) {
  const SideMatchSetup& setup = g_team_data.setups[team & 1];
  constexpr int kSets = sizeof setup.formation_blocks / sizeof setup.formation_blocks[0];
  const int set = setup.formation < kSets ? setup.formation : 0;
  return setup.formation_blocks[set][formation::kSetByte];
}

}  // namespace

std::int32_t side_back_line_percent(int team) {
  const SideMatchSetup& setup = g_team_data.setups[team & 1];
  return adjust_percent_by_level(33 + 4 * side_back_line_setting(team), setup.back_line_level);
}
