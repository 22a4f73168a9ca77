// The computer team manager's records, one per side: the line-up it edits,
// the copy that line-up started from, the substitutions it has planned and
// its turn schedule (match/ai/tactics/team_manager.h has the operations).
#pragma once

#include <cstdint>

inline constexpr int kManagerLineupSlots = 32;
inline constexpr int kManagerPositions = 11;
inline constexpr int kManagerPlannedPairs = 7;

// A side's line-up as the manager sees it: squad slots in line-up order
// (0..10 on the pitch, then the bench, then the rest of the squad), and for
// each position its role, depth and width (positions 1..10; width 52 is the
// middle of the pitch), its flag bits and its extra byte.
struct LineupCopy {
  std::uint8_t slots[kManagerLineupSlots] = {};
  std::uint8_t depth[kManagerPositions - 1] = {};
  std::uint8_t width[kManagerPositions - 1] = {};
  std::uint8_t role[kManagerPositions] = {};
  std::uint8_t flags[kManagerPositions] = {};
  std::uint8_t extra[kManagerPositions] = {};
  bool operator==(const LineupCopy&) const = default;
};

// One per side (team database index). Lifetime: per period; reset_managers
// at every period start.
struct TeamManagerState {
  // Match minute of the last turn while the period clock runs, and the
  // added-time counter at the last turn in added time.
  std::int32_t last_turn_minute = 0;
  std::int32_t last_added_time = 0;
  // Match minute of the current plan (0: no plan) and the minutes before a
  // pending plan is made again.
  std::int32_t plan_minute = 0;
  std::int32_t replan_interval = 5;
  std::int32_t formation_changed = 0;
  // Average of the 2-bit fatigue value over the working starters on the sheet.
  std::uint8_t fatigue_average = 0;
  std::uint8_t planned_count = 0;
  std::uint8_t planned_in[kManagerPlannedPairs] = {255, 255, 255, 255, 255, 255, 255};
  std::uint8_t planned_out[kManagerPlannedPairs] = {255, 255, 255, 255, 255, 255, 255};
  LineupCopy reference;
  LineupCopy working;
  bool operator==(const TeamManagerState&) const = default;
};

struct TeamManagers {
  TeamManagerState side[2];
  // The roles of each side's formation when the match started (the first
  // period's reset_managers takes them): the lines a position change is
  // measured against.
  std::uint8_t start_roles[2][kManagerPositions] = {};
  bool operator==(const TeamManagers&) const = default;
};
extern TeamManagers& g_team_managers;  // in g_match_state
