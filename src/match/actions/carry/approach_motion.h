// The close approach with the slow carry motions: the player who closes in
// on a point or the ball steps with the short turn motions (299, 422 for
// small turns, 300/301/286 sharp, 298/284 half, 420/421/978 wide, the back
// runs and cut turns beyond) instead of the running carry motions of
// steer_player_motion. The bands and their hysteresis at the edges are
// those of the carry steering, with the approach's own motion choice in
// each band. a is the direction he wants to move in, b the one he should
// face; the speed is capped at the level 6400.
//
// The turn gap f = gap(b, a) is banded: up to 16 the small band, up to 32
// the sharp band, up to 48 the half band, up to 80 the wide band, beyond
// that the cut band.
#pragma once

#include <cstdint>

struct MatchPlayer;

void approach_motion_step(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                          std::int32_t distance);
