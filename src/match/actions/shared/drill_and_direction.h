// Small shared operations of the predicates and gates: a training-drill word
// read only while that drill runs, the facing of a pose bone, and the choice
// of a side's two players nearest to and best aligned with a direction.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The word when play mode 5 runs drill kind 1, else 0.
std::uint32_t read_drill_state(const std::uint32_t* word);
// The horizontal direction of bone k's forward axis relative to the facing
// (absolute while a replay pose is shown); the facing itself when the axis
// is vertical. Without a posed skeleton the bone lies along the facing.
std::uint16_t bone_facing(const MatchPlayer* player, int bone);
// Restarts a figure's motion playback (motion 447 from frame 0) when its
// model is of kind 2; any other figure keeps its motion.
void reset_figure_motion(MatchPlayer* figure);
// bone_facing from a bone's 4x4 matrix (row vectors: the forward axis is the
// third row).
std::uint16_t bone_facing_from_matrix(const float* matrix, std::uint16_t facing, bool replay_pose);
// Writes the side's PressingPair: first the nearest eligible player, second
// the best aligned (the second best when he is the first).
void pick_players_near_direction(int side, float x, float z, std::uint16_t direction, std::uint32_t tolerance,
                                 std::uint32_t max_dist_sq);
