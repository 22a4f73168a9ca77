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
// The body (FigureBody): the skeleton (each node's parent, rest matrix and
// mirror partner) and the 19 bone scales of the figure's build, copied into
// the match state from the figure's body model when that is made
// (take_figure_body). A figure whose body was never taken has no bones apart
// from its root: every bone of it is where the figure stands.
#pragma once

#include <cstdint>

#include "graphics/data/skeleton_post.h"

struct MatchPlayer;

inline constexpr int kFigureBodies = 23;  // one per figure slot (the player models)
inline constexpr int kFigureBodyNodes = 32;
inline constexpr int kFigureBodyBones = 19;

// Lifetime: per match (reset with the match state; taken again whenever the
// figures' body models are made).
struct FigureBody {
  std::uint32_t nodes = 0;                     // 0: no body taken
  std::int8_t parent[kFigureBodyNodes] = {};   // -1 none; parents precede their children
  std::uint8_t mirror[kFigureBodyNodes] = {};  // mirror partner of each of the 19 bones, 255 none
  float rest[kFigureBodyNodes][16] = {};       // rest matrix of each node, row by row
  float bone_scales[kFigureBodyBones][4] = {};
};
struct FigureBodies {
  FigureBody figures[kFigureBodies];
};
extern FigureBodies& g_figure_bodies;  // in g_match_state

// The body of figure slot `slot` from its built body model (nothing taken,
// the slot's body cleared, when the model is not built).
void take_figure_body(int slot);
void take_all_figure_bodies();

// Where bone n of a figure is; bones past the body's nodes, and every bone of
// a figure without a body or motion player, answer the figure's position.
BoneWorldPosition figure_bone_position(const MatchPlayer& player, int bone);
// Where a point `offset` game units from bone n (in the bone's frame) is, on
// the same pose; the bone itself when n is not one of the 19 bones.
BoneWorldPosition figure_bone_point_position(const MatchPlayer& player, int bone, const float offset[3]);
