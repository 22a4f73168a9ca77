#include "match/ai/decisions/attack_task_calls.h"

#include "match/motion/sectors_and_lanes.h"

// The sector evaluation keeps this answer as least_pressured_sector.
std::uint16_t least_pressure_direction() { return least_pressured_sector(); }
