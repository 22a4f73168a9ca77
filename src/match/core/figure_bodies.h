// The figures' bodies as the match keeps them.
//
// The body (FigureBody): the skeleton (each node's parent, rest matrix and
// mirror partner) and the 19 bone scales of the figure's build, copied into
// the match state from the figure's body model when that is made
// (take_figure_body). A figure whose body was never taken has no bones apart
// from its root: every bone of it is where the figure stands.
#pragma once

#include <cstdint>

#include "graphics/data/skeleton_post.h"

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
// The 19 bone scales of a body model's build, as a figure's body takes them.
struct CharacterModel;
void take_model_bone_scales(FigureBody& body, const CharacterModel& model);

