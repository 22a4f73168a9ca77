// The handlers of the match situations owned by the situation code, and
// their per-frame event byte. No handler is installed so far.
#pragma once

#include <cstdint>

constexpr int kMatchPhaseHandlerSlots = 19;
using MatchPhaseHandler = void (*)();

// Slot order: situations 18, 6, 19, 16, 20, 10, 21, 7, 17, 22, 23, 15, 25,
// 26, 27, 29, 30, 31, 32. Lifetime: never reset.
struct MatchPhaseHandlers {
  MatchPhaseHandler slot[kMatchPhaseHandlerSlots] = {};
};
extern MatchPhaseHandlers g_match_phase_handlers;

// Cleared by every logic step. Lifetime: per frame.
extern std::uint8_t g_situation_event_byte;

// Whether the result of the match is settled for the current period.
bool match_decided();

// Set by the goal handling in periods 2 and 3 under the golden-goal rule.
// Lifetime: per match.
struct GoldenGoalFlag {
  std::uint8_t flag = 0;
  bool operator==(const GoldenGoalFlag&) const = default;
};
extern GoldenGoalFlag& g_golden_goal;  // in g_match_state
void reset_golden_goal_flag();

struct MatchPlayer;
// In situations 7 and 8: the player's reaction motion reached its trigger
// frame.
bool reaction_motion_at_frame(const MatchPlayer* player);

// Scripted entrance and exit of the players of the substitutions just applied.
void apply_substitution_entrances();
// 0 team 0 won, 1 team 1 won, 2 undecided.
int match_winner();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_situation_event_byte();
