// Challenges for a controlled ball. A player who reaches the ball while an
// opponent controls it pokes it away with a tackle or a lunge, and the two
// then meet in a body contact that may be a foul. Called with take = 1 and
// nobody to challenge, the same operation hands him the ball.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The poke speed always lies in this range.
constexpr std::int32_t kPokeSpeedMin = 4096;
constexpr std::int32_t kPokeSpeedMax = 28672;

bool challenge_for_ball(MatchPlayer* player, int take);
// challenge_for_ball, then the offside hooks of the touch.
bool challenge_for_ball_checked(MatchPlayer* player, int take);
