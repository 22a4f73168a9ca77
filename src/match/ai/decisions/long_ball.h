// The long-ball test shared by the task choice and the tasks that move the
// ball on: the id of a team-mate far ahead toward goal to play a long ball
// to, or 0 when a long ball is not on.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint8_t long_ball_open(MatchPlayer* player);

// A team's tactic percentage 1..5 from the set-up it plays by (its
// strategy row); 0 for any other number.
std::int32_t side_tactic_percent(const MatchPlayer* player, int which);
