// Where a figure's bones are, for the match's own decisions.
//
// The answer is computed on the CPU from the match state and the motion data
// alone: the figure's motion state (its current motion at its frame, blended
// from the previous one while a blend runs, mirrored by its flag) is played
// on the figure's body as the match keeps it, the bone's matrix is scaled by
// the figure's bone scale, turned by the figure's facing + 0x4000 and placed
// at its position; the answer is returned in game units (height negative
// upward). Whether the figure is drawn, culled, at which level of detail, or
// whether its model exists at all when the question is asked never changes
// the answer, and nothing is kept between two questions.
//
#pragma once

#include "graphics/data/skeleton_post.h"
#include "match/core/figure_bodies.h"

struct MatchPlayer;

// Where bone n of a figure is; bones past the body's nodes, and every bone of
// a figure without a body or motion player, answer the figure's position.
BoneWorldPosition figure_bone_position(const MatchPlayer& player, int bone);
// Where a point `offset` game units from bone n (in the bone's frame) is, on
// the same pose; the bone itself when n is not one of the 19 bones.
BoneWorldPosition figure_bone_point_position(const MatchPlayer& player, int bone, const float offset[3]);
