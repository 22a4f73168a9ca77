#include "match/situations/phase_handlers.h"

#include "match/core/neighbour_calls.h"

MatchPhaseHandlers g_match_phase_handlers;
std::uint8_t g_situation_event_byte = 0;

void apply_substitution_entrances() { note_neighbour_call("apply_substitution_entrances"); }
bool match_decided() {
  note_neighbour_call("match_decided");
  return true;
}
int match_winner() {
  note_neighbour_call("match_winner");
  return 2;
}
