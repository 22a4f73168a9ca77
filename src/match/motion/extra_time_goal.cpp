#include "match/motion/extra_time_goal.h"

#include "match/core/match_frame.h"
#include "match/core/team_data.h"

namespace {
// Play modes whose extra time follows the chosen rule; every other mode
// ends at the first goal of extra time.
bool mode_follows_rule(std::uint32_t mode) {
  return mode == 0 || mode == 1 || mode == 2 || mode == 4 || mode == 8 || mode == 14;
}
}  // namespace

int extra_time_goal_ends_match() {
  if (g_match_frame.period < 2) return 0;
  if (mode_follows_rule(g_match_settings.play_mode)) return g_match_settings.extra_time_rule == kExtraTimeRuleGoldenGoal ? 1 : 0;
  return 1;
}
