// Least behaviour until its own work lands here (see attack_task_calls.h).
#include "match/ai/decisions/attack_task_calls.h"

int keep_ball_reason(MatchPlayer*) { return 0; }
