// A side's pressing pair chosen along a direction: the players who stand in
// the line a ball will take from a point.
#pragma once

#include <cstdint>

// Sets the side's pressing pair to its two nearest active players (not the
// player on the ball) within the squared distance of (x, z) whose bearing
// from the point to where they will be (ScaledFrameTable entry 4 frames on)
// lies near the direction: a gap below 40 within 256 units, below 24 up to
// 512, below 12 up to 768, or at most the given window at any distance.
// Returns the first of the pair, 255 when none.
std::uint8_t set_pressing_pair_in_direction(int side, float x, float z, std::uint16_t direction,
                                            std::uint32_t window, std::uint32_t max_dist_sq);
