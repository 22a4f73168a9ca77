// A team's back-line percentage: its back-line setting at the three-way
// level of its current formation.
#pragma once

#include <cstdint>

// level 0: value + 50 below 50, else 99; level 2: value - 50 from 50 on,
// else 0; other levels the value; never above 99.
std::int32_t adjust_percent_by_level(std::int32_t value, std::int32_t level);
// The back-line percentage of a team: adjust_percent_by_level(33 + 4 x its
// back-line setting, its back-line level).
std::int32_t side_back_line_percent(int team);
