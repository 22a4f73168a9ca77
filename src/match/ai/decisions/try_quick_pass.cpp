// Least behaviour until its own work lands here (see attack_task_calls.h).
#include "match/ai/decisions/attack_task_calls.h"

bool try_quick_pass(MatchPlayer*, int) { return false; }
