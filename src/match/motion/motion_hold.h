// Motion hold points: where a figure holds something in his hands at a
// frame of a motion (the ball carried, put down or handed over, a team-mate
// met in a greeting), as a track of one point per two frames for the
// motions that move the hands and one point for the others. The result,
// like a contact point, goes into BoneWorldPosition.
#pragma once

#include <cstdint>

#include "match/motion/motion_geometry.h"

struct MatchPlayer;

// The hands held before the chest, the ball between them: the one point of
// every motion without a track of its own.
inline constexpr ContactKey kDefaultHoldPoint{0, -250, -72};

// The hold-point entry of a motion at a half-frame (pair of frames). Scene
// motions are looked up by the base motion they play; pairs beyond a track
// read its last entry.
ContactKey motion_hold_track(std::uint16_t motion, int half_frame);

// The hold point of a motion at a (fractional) frame for the figure at his
// own position, turned by the facing and mirror flag, into
// BoneWorldPosition.
void motion_hold_point(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                       std::uint8_t mirror);
