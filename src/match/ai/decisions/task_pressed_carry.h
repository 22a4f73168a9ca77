// The pressed carry task's tests, shared with the carry task:
// wants_task_2 (an opponent close enough to carry under pressure) and
// pressed_carry_direction (0 a direction stored in the side's last wanted
// angle, 1 a task, pass or skill move set, 0xff no direction).
#pragma once

#include <cstdint>

struct MatchPlayer;

bool wants_task_2(MatchPlayer* player);
std::uint16_t pressed_carry_direction(MatchPlayer* player);
