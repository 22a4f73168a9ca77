// Action-state services the positioning jobs call: the press chase and the
// run to the ball of a player near the ball, the marking target, and the
// off-ball move to the target point (action state 7). Least behaviour so
// far: no press chase or run to the ball starts, the marking target is left
// as the job set it, and state 7 runs to the target by the locomotion steps,
// then stands facing the ball.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool start_press_chase(MatchPlayer* player);
bool start_run_to_ball(MatchPlayer* player);
void mark_target_position(MatchPlayer* player, std::uint8_t target);
void move_to_target_update(MatchPlayer* player);
