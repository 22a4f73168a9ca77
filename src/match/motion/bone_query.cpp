/*
 * Finds where a bone of a player's figure is in the match world by posing the skeleton anew for
 * each query. posed_bone builds the rest pose, lays the current motion and a running blend over
 * it, evaluates the nodes and applies the body's bone scale. The two public functions then place
 * that matrix by the player's facing and position, and fall back to his own position when no pose
 * can be had.
 */
#include "match/motion/bone_query.h"

#include <algorithm>

#include "graphics/characters/model_instance.h"
#include "graphics/data/skeletal_anim.h"
#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"


using plat::D3DXMATRIX;
using plat::D3DXVECTOR4;

namespace {

// Match lengths become render lengths at a fifth: a z of 200 becomes 40.
constexpr float kGameToRender = 0.2f;
constexpr std::uint16_t kFacingToModel = 0x4000;

D3DXMATRIX matrix_of(const float (&m)[16]) {
  D3DXMATRIX out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[4 * r + c];
  return out;
}

// The body's skeleton as a node set in its rest pose.
void build_body_nodes(const FigureBody& body, NodeSet& set) {
  // The arrays are of fixed size, so body.nodes must not exceed kFigureBodyNodes.
  int parents[kFigureBodyNodes];
  D3DXMATRIX rest[kFigureBodyNodes];
  for (int i = 0; i < static_cast<int>(body.nodes); ++i) {
    parents[i] = body.parent[i];
    rest[i] = matrix_of(body.rest[i]);
  }
  node_set_build_from(set, parents, rest, static_cast<int>(body.nodes), body.mirror);
}

BoneWorldPosition standing(const MatchPlayer& p) { return {p.x, p.y, p.z}; }

// Node n of the figure's pose, scaled by the body's bone scale n for the 19
// bones (element 15 1.0); false without a body, a motion player or node n.
bool posed_bone(const MatchPlayer& p, int n, D3DXMATRIX* out) {
  const MotionPlayer* mp = motion_player_of(p);
  if (!mp || p.motion_slot >= kFigureBodies) return false;
  const FigureBody& body = g_figure_bodies.figures[p.motion_slot];
  if (n < 0 || n >= static_cast<int>(body.nodes)) return false;
  NodeSet now, blend_from;
  build_body_nodes(body, now);
  build_body_nodes(body, blend_from);
  const bool blending = mp->blend_progress < 1.0f;
  // Stays null once blend_progress has reached 1, so a finished blend brings in no earlier motion.
  const MotionRecord* previous = blending ? motion_record(static_cast<std::uint16_t>(mp->blend_from_motion)) : nullptr;
  // A motion without a playable clip leaves the rest pose.
  pose_node_sets_from_motions(now, blend_from, motion_record(mp->motion_id), mp->frame, mp->mirror != 0, previous,
                              mp->blend_from_frame, mp->blend_from_mirror != 0, mp->blend_progress);
  anim_evaluate_pose(&now.pose);
  const D3DXMATRIX& node = now.nodes[static_cast<std::size_t>(n)].matrix;
  // Nodes beyond the bones have no entry in bone_scales and are returned unscaled.
  if (n >= kFigureBodyBones) {
    *out = node;
    return true;
  }
  const float (&s)[4] = body.bone_scales[n];
  const D3DXVECTOR4 v{s[0], s[1], s[2], s[3]};
  matrix_scale_rows(&node, &v, out);
  // Scaling the rows also multiplies this corner element, which must be 1 for the matrix to place
  // points properly.
  out->m[3][3] = 1.0f;
  return true;
}

}  // namespace

BoneWorldPosition figure_bone_position(const MatchPlayer& p, int n) {
  D3DXMATRIX bone;
  if (!posed_bone(p, n, &bone)) return standing(p);
  // The cast wraps the sum round the circle: facing 0xE000 gives 0x2000.
  return bone_world_point(bone, static_cast<std::uint16_t>(p.facing + kFacingToModel), p.x, p.y, p.z);
}

BoneWorldPosition figure_bone_point_position(const MatchPlayer& p, int n, const float offset[3]) {
  D3DXMATRIX bone;
  // Stricter than figure_bone_position: nodes without a bone scale are turned away here as well.
  if (n >= kFigureBodyBones || !posed_bone(p, n, &bone)) return standing(p);
  D3DXMATRIX root;
  facing_rotation(&root, static_cast<std::uint16_t>(p.facing + kFacingToModel));
  // Render x runs opposite to match x, hence the minus sign: x of 1000 becomes -200, while y and z
  // keep their signs.
  root.m[3][0] = p.x * -kGameToRender;
  root.m[3][1] = p.y * kGameToRender;
  root.m[3][2] = p.z * kGameToRender;
  root.m[3][3] = 1.0f;
  return bone_offset_point(bone, root, offset);
}
