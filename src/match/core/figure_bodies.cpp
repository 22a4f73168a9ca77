/*
 * Copies the skeleton and the bone scales of built character models into g_figure_bodies, one body
 * per slot. take_figure_body clears the slot, then fills it through a temporary NodeSet and ends
 * with take_model_bone_scales; a model that is missing or not in state 2 leaves the cleared body.
 */
#include "match/core/figure_bodies.h"

#include <algorithm>
#include <iterator>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_state.h"

static_assert(kFigureBodies == kPlayerModels, "one body per player model");
static_assert(kFigureBodyBones == kBoneScaleCount, "one scale per bone");

void take_figure_body(int slot) {
  if (slot < 0 || slot >= kFigureBodies) return;
  FigureBody& body = g_figure_bodies.figures[slot];
  body = FigureBody{};
  const CharacterModel* m = slot < kPlayerModels ? charmodel_of(slot) : nullptr;
  if (!m || m->state != 2 || !m->instance) return;
  const ModelKind* kind = model_kind(m->kind);
  NodeSet set;
  const int nodes = std::min(model_most_nodes(*m->instance), kFigureBodyNodes);
  node_set_build(set, *m->instance, nodes, kind ? kind->mirror_table : nullptr);
  if (set.nodes.empty()) return;
  body.nodes = static_cast<std::uint32_t>(set.count());
  for (int i = 0; i < set.count(); ++i) {
    const BoneNode& node = set.nodes[static_cast<std::size_t>(i)];
    // The parent pointer becomes an index into set.nodes: a node whose parent is the third entry
    // stores 2, a root -1.
    body.parent[i] = static_cast<std::int8_t>(node.parent ? node.parent - set.nodes.data() : -1);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) body.rest[i][4 * r + c] = node.matrix.m[r][c];
  }
  // The cleared body holds zeros, which would name bone 0 as partner; 255 stays in entries 19 and
  // up, and everywhere when the kind has no mirror table.
  std::fill(std::begin(body.mirror), std::end(body.mirror), std::uint8_t{255});
  if (kind && kind->mirror_table)
    for (int i = 0; i < kFigureBodyBones; ++i) body.mirror[i] = kind->mirror_table[i];
  take_model_bone_scales(body, *m);
}

void take_model_bone_scales(FigureBody& body, const CharacterModel& model) {
  for (int i = 0; i < kFigureBodyBones; ++i)
    std::copy(std::begin(model.bone_scales[i]), std::end(model.bone_scales[i]), std::begin(body.bone_scales[i]));
}

void take_all_figure_bodies() {
  for (int slot = 0; slot < kFigureBodies; ++slot) take_figure_body(slot);
}

