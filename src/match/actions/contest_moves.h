// The movement decisions of a defender contesting the ball, beside the
// contest tests: whether he closes the last yards with the close-quarters
// locomotion, whether he goes for the ball itself instead of holding his
// contain point, and the stand that holds him facing the ball.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when he should move by the close-quarters locomotion (mode 5) toward
// his target in direction a at distance d; look is his ball angle.
bool use_tight_locomotion(const MatchPlayer* player, std::uint16_t a, std::uint16_t look, std::int32_t d);
// True when he goes for the ball itself. Never below MatchLevel 2. May take
// the ball off a holder who has him at his back, and may set the steered
// locomotion (mode 4) while he presses a loose-ball opponent he cannot beat
// to the ball.
bool should_attack_ball(MatchPlayer* player, std::uint16_t look, std::uint16_t a, std::int32_t d);
// 1 when he stands facing the angle and plays the stand motion; 0 when he
// cannot hold the ball position or starts a turn on the spot instead.
int hold_and_turn_to_ball(MatchPlayer* player, std::uint16_t angle, std::uint16_t motion);
// Frames (at 60 Hz) a loose ball must have been free before a defender goes
// for it, by match level (0..5; clamped).
std::int32_t reaction_frames_for_level(int level);
