/*
 * Defines the situation handler table and the per-frame event byte, with resets for that byte and
 * the golden-goal flag.
 */
#include "match/scenes/phase_handlers.h"

#include "match/core/match_frame.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "match/core/team_data.h"

MatchPhaseHandlers g_match_phase_handlers;
std::uint8_t g_situation_event_byte = 0;

// While the flag stays set, match_decided returns true in any period, even with the score level.
void reset_golden_goal_flag() { g_golden_goal = GoldenGoalFlag{}; }

bool reaction_motion_at_frame(const MatchPlayer*) {
  note_neighbour_call("reaction_motion_at_frame");
  return false;
}

void reset_situation_event_byte() {
  g_situation_event_byte = 0;
}
