#include "match/core/back_line.h"

#include "match/core/team_data.h"

std::int32_t adjust_percent_by_level(std::int32_t value, std::int32_t level) {
  std::int32_t v = value;
  if (level == 0) v = value < 50 ? value + 50 : 99;
  else if (level == 2) v = value >= 50 ? value - 50 : 0;
  return v > 99 ? 99 : v;
}

// The level is the current formation's first level byte, taken into the
// set-up whenever the side's formation data is reloaded. The set-up carries
// no back-line setting of its own yet, so every team plays setting 0.
std::int32_t side_back_line_percent(int team) {
  constexpr std::int32_t kBackLineSetting = 0;
  const SideMatchSetup& setup = g_team_data.setups[team & 1];
  return adjust_percent_by_level(33 + 4 * kBackLineSetting, setup.back_line_level);
}
