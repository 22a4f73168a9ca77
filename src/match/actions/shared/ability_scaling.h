// Small shared routines of the ball-action code: scaling a length or limit
// by a player's build, converting motion frames into logic frames at a
// playback rate, turning the facing toward the wanted angle, and naming the
// opponent who will challenge for a point.
//
// Motion frames are 60 Hz frames; T is the table's base rate (60 / logic
// fps). Counting loops stop after kMotionStepCap steps.
#pragma once

#include <cstdint>
struct MatchPlayer;

// trunc(v x (148 + h) / 183), h the 6-bit height field of his squad row
// (his height in centimetres minus 148).
std::int32_t scale_by_ability(const MatchPlayer* player, std::int32_t v);
// The inverse: v x 183 / (h + 148).
std::int32_t unscale_by_ability(const MatchPlayer* player, std::int32_t v);

// Logic frames in which a motion played at `rate` advances n motion frames.
int frames_to_cover(float n, float rate);
int frames_to_motion_key_frame(std::uint16_t motion, float rate);
int motion_frames_to_cover(std::uint16_t motion, float start_frame, float rate);
int frames_until_motion_frame(const MatchPlayer* player, float n);
int steps_to_motion_frame(const MatchPlayer* player, float n);

void turn_facing_to_wanted(MatchPlayer* player, std::uint32_t step);
void turn_facing_to_wanted_fast(MatchPlayer* player);
void turn_facing_by_mirror_side(MatchPlayer* player, std::uint32_t step, int reverse);

MatchPlayer* pressing_leader_for_point(const MatchPlayer* player, float x, float z);
