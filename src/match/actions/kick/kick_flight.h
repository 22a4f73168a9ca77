// The flight a kick gives the ball: the launch speed that carries it over a
// distance at a lift (found by stepping the ball's simulation copy), and the
// side spin an off-angle kick puts on it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The launch speed that carries the ball over distance along direction,
// starting at lift and raising it while it searches (except kind 4); the
// lift it ended with is left in g_player_frame.last_kick_lift. kind picks
// the arrival speed wanted: 0 a pass, 1 a slow ball, 2 a shot-speed ball,
// 3 and 5 kicks over a range, 4 a ball that keeps its lift. The ball's
// simulation copy must carry the kick's spin word on entry.
std::int32_t lob_speed_for_distance(MatchPlayer* player, std::uint16_t direction, std::int32_t distance,
                                    std::int32_t lift, std::int32_t height, int kind);

// Writes the ball's side-spin amount and side for a kick aimed at aim, the
// turn from the facing counted at least as base.
void set_kick_side_spin(MatchPlayer* player, std::uint16_t aim, std::int32_t base);
