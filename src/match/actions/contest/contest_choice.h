// The commitment choice of a defender closing down (action state 22): block
// the other side's play, let a controller's command act, hand over to the
// side's new active player, challenge, or go into the ball hunt. How readily
// a computer defender commits depends on the match level, his abilities and
// how near the ball is to his goal.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1 when the frame's contest is settled (a new state was started, or
// nothing more is to be tried), 0 when state 22 goes on with its own tests.
int choose_contest_action(MatchPlayer* player, std::uint16_t look);
// True when he is first to the ball already and needs no challenge.
bool no_challenge_needed(const MatchPlayer* player);
