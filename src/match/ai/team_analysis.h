// Team analysis values and player tests of the team tactics that the rule
// events read: the per-team pressure value, the open run to goal, and which
// players lie on the ground and for how long. Least behaviour so far: the
// values are kept as set (tests and later the team analysis write them).
#pragma once

#include <cstdint>

struct MatchPlayer;

// Lifetime: per match; reset by reset_team_analysis.
struct TeamAnalysis {
  std::uint8_t pressure[2] = {};
  std::uint32_t players_down = 0;              // bit id - 1 per lying player
  std::uint32_t down_frames[23] = {};          // by player slot
  bool operator==(const TeamAnalysis&) const = default;
};
extern TeamAnalysis& g_team_analysis;  // in g_match_state
void reset_team_analysis();

std::uint8_t team_pressure_value(int team);
// No opposing outfield player ahead of him inside the angle window toward
// the goal mouth he attacks.
bool player_has_open_run_to_goal(const MatchPlayer* player);
// Bit mask of the 22 players lying on the ground (bit id - 1).
std::uint32_t players_down_mask();
// Frames the player has lain on the ground (0 when standing).
std::uint32_t player_down_frames(std::uint8_t id);
