// The motion-driven player step. Many motions carry their own movement (a
// kick run-up, a turn, a tackle, a fall): for these the figure's speed and
// move angle, and for some the facing, follow the motion frame by frame.
// player_motion_step sets the move speed by the motion's rule and applies
// the travel step of the current frame (apply_motion_root_step: direction
// relative to the facing, speed as a share of the move speed);
// player_motion_update adds the per-motion facing turns in front of it;
// motion_travel_to_key_frame predicts how far a motion carries the figure up
// to its key frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

void apply_motion_root_step(MatchPlayer* player, int mode, int apply_speed, std::uint16_t offset, int blend);
void player_motion_step(MatchPlayer* player);
void player_motion_update(MatchPlayer* player);
void player_motion_update_stub(MatchPlayer* player);
void composite_motion_step(MatchPlayer* player);
// Travel to the key frame in 1/256 of the move speed per 2-frame unit; the
// largest step value goes to largest_travel_step().
std::int32_t motion_travel_to_key_frame(std::uint16_t motion, float start, float end, float step);
std::int32_t largest_travel_step();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_largest_travel_step();
