// The active pair (the player who goes for the ball or has it, and his
// backer) and the near-ball pair of a side, re-decided by the team-AI tick
// for one side per frame.
#pragma once

#include <cstdint>

// The active pair of the side of id (called with the side's first outfield
// player, 2 or 13). For now the least choice of a computer side in play:
// the two fielded outfield players nearest the ball's point ten frames
// ahead, the one on the ball first, the present active player kept unless
// another is nearer by 0x400000 in squared distance. A side a controller
// plays keeps the pair its controller switching made.
void choose_active_pair(std::uint8_t id);
// The two outfield players of the side of id, other than its active pair,
// nearest the ball within 512 units (ties keep the earlier id).
void update_near_ball_pair(std::uint8_t id);
