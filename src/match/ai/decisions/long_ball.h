// The long-ball test shared by the task choice and the tasks that move the
// ball on: the id of a team-mate far ahead toward goal to play a long ball
// to, or 0 when a long ball is not on.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint8_t long_ball_open(MatchPlayer* player);

// A side's tactic percentage (2, 3 or 4) from its set-up; 0 while the set-up
// carries no tactic bytes.
std::int32_t side_tactic_percent(const MatchPlayer* player, int which);
