// Action state 22: closing down. A computer defender contests the other
// side's active player: with the ball at that player's feet he runs to a
// contain point goal-side of the ball, holds there and goes in only when the
// contest tests allow; with the ball loose he runs for his own meeting point
// or, when the opponent will be there first, presses him from the goal side.
#pragma once

#include <cstdint>

struct MatchPlayer;

void player_state_22_update(MatchPlayer* player);
// The first steps of closing down and of covering: a player who has won the
// ball goes to state 1; when play stops or the keeper holds the ball he
// leaves (a pad player to state 1, others to 24). True when he left.
bool leave_when_won_or_stopped(MatchPlayer* player);
// Whether he presses the opposing active player o on a loose ball rather
// than run for his own meeting point (tx, tz).
bool should_press_opponent(MatchPlayer* player, MatchPlayer* o, std::uint16_t look, std::int16_t tx, std::int16_t tz);
// Whether he moves by the steered run (locomotion mode 4) toward a at d.
bool use_steered_approach(MatchPlayer* player, std::uint16_t look, std::uint16_t a, std::int32_t d);
// The standoff distance of his contain point from the ball.
std::int32_t contain_distance(MatchPlayer* player, std::uint16_t look);
// Puts his contain point, v goal-side of the opponent's meeting point
// (loaded in the ball's target cursor by the caller), in the cursor.
void set_contain_point(MatchPlayer* player, std::int32_t v, std::uint16_t look);
