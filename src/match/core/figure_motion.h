// A figure's motion as the scenes read it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The motion the figure plays, the frame it stands at and whether it has
// ended; a figure with no motion player plays motion 0 at frame 0, ended.
std::uint16_t figure_motion_id(const MatchPlayer& player);
float figure_motion_frame(const MatchPlayer& player);
bool figure_motion_finished(const MatchPlayer& player);
