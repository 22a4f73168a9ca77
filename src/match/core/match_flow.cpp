#include "match/core/match_flow.h"

MatchFlowValues g_match_flow;

void reset_match_flow_values() { g_match_flow = MatchFlowValues{}; }
