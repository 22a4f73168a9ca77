// The direction in which the computer ball player carries the ball.
//
// choose_dribble_direction is the common steering of the dribbling tasks:
// it prefers the side's direction-preference lists, filtered by the
// pressure of each 45-degree sector around him, with special cases near
// the goal (straight at it when nobody is near), for the take-on flag, for
// an open way to goal and for a player pressed in the middle; a side step
// and a smoothing toward a freer neighbouring sector follow. The chosen
// direction and whether to dash are stored as the side's last wanted
// direction; the caller turns them into a stick command. dash_allowed says
// whether the carry may be a dash.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint16_t kNoDribbleDirection = 0xffff;

// 0 when a direction was stored, kNoDribbleDirection when none was found
// (only the dash flag is cleared then).
std::uint16_t choose_dribble_direction(MatchPlayer* player);
bool dash_allowed(const MatchPlayer* player, std::uint16_t d);
