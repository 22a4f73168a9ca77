/*
 * Holds the match's phase handler table and event byte, clears and tests the golden goal flag, and
 * gives fixed answers, such as 2 from match_winner.
 */
#include "match/situations/phase_handlers.h"

#include "match/core/neighbour_calls.h"

MatchPhaseHandlers g_match_phase_handlers;
std::uint8_t g_situation_event_byte = 0;

void reset_golden_goal_flag() { g_golden_goal = GoldenGoalFlag{}; }
bool match_decided() { return g_golden_goal.flag != 0; }

bool reaction_motion_at_frame(const MatchPlayer*) { return false; }

void apply_substitution_entrances() { note_neighbour_call("apply_substitution_entrances"); }
int match_winner() {
  note_neighbour_call("match_winner");
  return 2;
}
