// Action states 8 (first-time pass) and 10/65 (first-time kick or
// clearance), and the own-goal guard of the kick directions.
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_8_update(MatchPlayer* player);
// Serves states 10 and 65.
void player_state_10_update(MatchPlayer* player);
// The direction a unchanged, or, inside the player's own third when a
// points into his own goal mouth (and lies more than 56 off his body
// direction), a replacement that keeps the ball out of it: toward the edge
// of the box on his side when he stands in front of the goal, else straight
// back along his body direction.
std::uint16_t avoid_own_goal_direction(const MatchPlayer* player, std::uint16_t a);
