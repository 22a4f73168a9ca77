// Scripted motion requests: how a scene starts a figure on a scripted walk
// and drives it, frame by frame, through the walk phases toward a target
// point.
//
// Phases: 0 start, 1 wait for the scene's start condition (flag bit 4),
// 2 let a fall or get-up motion play out, 3 start walking, 4 walk, 5 arrive.
// A phase that completes passes to the next in the same frame. The request
// phase is 1 before walking and 2 while starting or arriving (a new gait
// then waits as the pending gait); a pending gait is asked for in a frame
// that ends with the request phase other than 2. The walk never changes the
// figure's speed by more than 512 a frame.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

inline constexpr std::int32_t kScriptedWalkSpeedStep = 512;

// Clears the request of the figure's control record and asks for the gait.
int reset_and_request_motion(PlayerTableEntry entry, std::uint8_t gait);
// One frame of the walk toward (x, z); returns the speed the phases set,
// before the limit.
std::int32_t scripted_walk_step(PlayerTableEntry entry, float x, float z);
