// Least behaviour until its own work lands here (see attack_task_calls.h).
#include "match/ai/decisions/attack_task_calls.h"

bool side_leads_by_one_late(const MatchPlayer*) { return false; }
