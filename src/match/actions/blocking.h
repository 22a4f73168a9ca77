// Blocking the opponent's ball play. try_start_receive_action is asked every
// frame by the contest, tackle and run-to-ball states whether the player
// should commit to an action against the ball the other side plays (clear
// it off his goal line, play a low first-time ball, throw himself into the
// path of a shot or pass, or go into a block tackle). It returns 1 when it
// started such an action.
//
// So far only its refusals are built: a ball out of his reach or above 624
// units is never blocked, and a computer player below MatchLevel 2 never
// blocks. The clearance, the kick block, the headers and the block tackles
// need states not built yet and start nothing.
#pragma once

#include <cstdint>

struct MatchPlayer;

int try_start_receive_action(MatchPlayer* player, std::uint16_t look);
