// Contact points of a motion: where a body point (the hand) is at a frame,
// on the pitch. So far the figure's own position.
#pragma once

#include <cstdint>
struct MatchPlayer;

void motion_contact_point(const MatchPlayer* player, std::uint16_t motion, float frame, int mirror, float* out);
