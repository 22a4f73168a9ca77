/*
 * Puts the shared match-flow values back to their default member initialisers.
 */
#include "match/core/match_flow.h"


void reset_match_flow_values() { g_match_flow = MatchFlowValues{}; }
