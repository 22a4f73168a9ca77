// Least behaviour until its own work lands here (see attack_task_calls.h).
#include "match/ai/decisions/attack_task_calls.h"

bool pass_to_task_target(MatchPlayer*, std::uint8_t, std::uint32_t) { return false; }
