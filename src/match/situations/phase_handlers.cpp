#include "match/situations/phase_handlers.h"

#include "match/core/neighbour_calls.h"

MatchPhaseHandlers g_match_phase_handlers;
std::uint8_t g_situation_event_byte = 0;
