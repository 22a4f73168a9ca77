/*
 * Combines, corrects and queries figure poses. It blends two motions into one node set, bends a
 * leg so that its foot meets ground level, converts bone positions to game coordinates and
 * rebuilds poses from a ring of replay records. Posing runs through the node sets' own players,
 * whereas the foot code edits the node matrices of a part copy, so those must be filled before it
 * runs. Replay uses the last two node sets of an instance as working space and writes its result
 * to the model's current pose.
 */
#include "graphics/data/skeleton_post.h"

#include <cmath>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/mesh_math.h"
#include "graphics/data/skeletal_anim.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "platform/math_constants.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;
using plat::D3DXVECTOR4;

FootAdjustFlags g_foot_adjust;

namespace {

// Poses one node set on a motion record at a frame; false when the record
// has no playable clip (the set keeps its pose).
bool play_record(NodeSet& set, const MotionRecord* record, float frame, bool mirror) {
  if (set.nodes.empty() || !anim_player_start(&set.pose, record, frame)) return false;
  // Has to be set before the update, which copies it into the flags. As the player has just been
  // started, that update decodes `frame` itself without advancing.
  set.pose.mirror_wanted = mirror ? 1 : 0;
  anim_player_update(&set.pose, 0);
  return true;
}


// Game and render space differ by a factor of 5 and by the sign of x, so every conversion below
// negates x as well as scaling it.
constexpr float kRenderToGame = 5.0f;
constexpr float kGameToRender = 0.2f;
constexpr float kPointScale = 160.0f;  // game-unit offsets on a bone, in model units
constexpr int kFootBones[2][3] = {{2, 4, 12}, {3, 5, 13}};
constexpr int kFootAdjustMinNodes = 13;

D3DXVECTOR3 row3(const D3DXMATRIX& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
void set_row3(D3DXMATRIX* m, const D3DXVECTOR3& v) {
  m->m[3][0] = v.x;
  m->m[3][1] = v.y;
  m->m[3][2] = v.z;
}
D3DXVECTOR3 sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DXVECTOR3 add_scaled(const D3DXVECTOR3& a, const D3DXVECTOR3& d, float s) {
  return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s};
}
float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return plat::D3DXVec3Dot(&a, &b); }
D3DXVECTOR3 normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 r;
  plat::D3DXVec3Normalize(&r, &v);
  return r;
}

// The character model of a figure: the model of its motion player's slot.
CharacterModel* figure_model(const MatchPlayer* p) {
  if (!p || p->motion_slot >= kPlayerModels) return nullptr;
  return charmodel_of(p->motion_slot);
}

// The posed copy of a built instance's part, or null.
RuntimeMesh* part_copy(ModelInstance* inst, int part) {
  if (!inst || part < 0 || part >= static_cast<int>(inst->parts.size())) return nullptr;
  return inst->parts[static_cast<std::size_t>(part)].copy.get();
}

// Node n of the drawn node set scaled by bone scale n (element 15 1.0);
// false when n is not one of the set's first 19 nodes.
bool scaled_node_matrix(const CharacterModel* m, int n, D3DXMATRIX* out) {
  const ModelInstance* inst = m->instance;
  if (!inst || n < 0 || n >= kBoneScaleCount || inst->drawn_node_set < 0 ||
      inst->drawn_node_set >= static_cast<int>(inst->node_sets.size()))
    return false;
  const NodeSet& set = inst->node_sets[static_cast<std::size_t>(inst->drawn_node_set)];
  if (n >= set.count()) return false;
  const D3DXVECTOR4 v{m->bone_scales[n][0], m->bone_scales[n][1], m->bone_scales[n][2], m->bone_scales[n][3]};
  matrix_scale_rows(&set.nodes[static_cast<std::size_t>(n)].matrix, &v, out);
  // The scaling also multiplies row 3 by the fourth scale, so its last element is put back to 1 to
  // keep the matrix affine.
  out->m[3][3] = 1.0f;
  return true;
}

}  // namespace

bool pose_node_sets_from_motions(NodeSet& now, NodeSet& blend_from, const MotionRecord* current, float frame,
                                 bool mirror, const MotionRecord* previous, float previous_frame,
                                 bool previous_mirror, float progress) {
  // The current motion is required and the previous one optional: if that cannot be played, the
  // unblended pose stands. progress is the share of the current motion, so 0.25 leaves three
  // quarters of the previous one, and negative values count as 0.
  if (!play_record(now, current, frame, mirror)) return false;
  if (previous && progress < 1.0f && play_record(blend_from, previous, previous_frame, previous_mirror))
    anim_blend_poses(&now.pose, &blend_from.pose, &now.pose, std::max(progress, 0.0f));
  return true;
}

void foot_adjust_reset() { g_foot_adjust = FootAdjustFlags{}; }

void foot_adjust_all() {
  if (!g_foot_adjust.adjust_feet) return;
  for (int i = 0; i < kPlayerModels; ++i) {
    MatchPlayer* p = &g_match_players.slots[i];
    const MotionPlayer* mp = motion_player_of(*p);
    const CharacterModel* m = figure_model(p);
    if (!mp || !mp->active || !m || m->culled) continue;
    foot_adjust(p, 0);
    foot_adjust(p, 1);
  }
}

void foot_adjust(MatchPlayer* player, int side) {
  CharacterModel* m = figure_model(player);
  if (!m || m->state != 2 || side < 0 || side > 1) return;
  RuntimeMesh* copy = part_copy(m->instance, m->instance->current_part);
  if (!copy) return;
  foot_adjust_part(mesh_node_matrices(copy), static_cast<int>(copy->node_matrices.size()), side);
}

BoneWorldPosition drawn_bone_world_position(MatchPlayer* player, int n) {
  CharacterModel* m = figure_model(player);
  const BoneWorldPosition standing{player->x, player->y, player->z};
  if (!m || m->state != 2 || !m->instance || n < 0) return standing;
  // 0x4000 is a quarter of the 65536 steps in a turn, and the cast wraps the sum. The player's
  // facing is left out in replay playback, where replay_record_pose turns the roots by the
  // recorded facing.
  const std::uint16_t facing =
      static_cast<std::uint16_t>((g_match_players.state.replay_playback ? 0 : player->facing) + 0x4000);
  const RuntimeMesh* drawn = part_copy(m->instance, m->instance->drawn_part);
  const int g = drawn ? bone_query_part_count(static_cast<int>(drawn->node_matrices.size())) : 0;
  D3DXMATRIX bone;
  // Low indices read the drawn part's own matrices; higher ones fall back to the scaled nodes, and
  // to the player's position if those have no such node.
  if (n < g)
    bone = drawn->node_matrices[static_cast<std::size_t>(n)];
  else if (!scaled_node_matrix(m, n, &bone))
    return standing;
  return bone_world_point(bone, facing, player->x, player->y, player->z);
}

void foot_adjust_part(D3DXMATRIX* nodes, int count, int side) {
  if (count < kFootAdjustMinNodes) return;
  D3DXMATRIX& shin = nodes[kFootBones[side][1]];
  D3DXMATRIX& foot = nodes[kFootBones[side][2]];
  const D3DXVECTOR3 h = row3(nodes[kFootBones[side][0]]), k = row3(shin), f = row3(foot);
  if (!(k.y < kGroundLevel && f.y > kGroundLevel)) return;
  const D3DXVECTOR3 a = normalised(sub(k, h));
  const D3DXVECTOR3 shin_vec = sub(f, k);
  const float shin_sq = dot(shin_vec, shin_vec);
  const D3DXVECTOR3 c = normalised(shin_vec);
  if (c.y == 0.0f) return;
  // The point where the line of the shin crosses ground level. If k.y is 30 less than the level
  // and c.y is 0.6, the factor is -30 / -0.6 = 50, and 50 * 0.6 makes up the 30.
  const D3DXVECTOR3 p = add_scaled(k, c, (k.y - kGroundLevel) / -c.y);
  D3DXVECTOR3 s;
  plat::D3DXVec3Cross(&s, &a, &c);
  // s is perpendicular to the plane of the leg. A straight leg gives no plane and a vertical s no
  // single direction along the ground, so both leave the pose alone.
  if (s.x == 0.0f && s.z == 0.0f) return;
  // n is horizontal and perpendicular to s, so it runs along the line where the leg's plane meets
  // the ground. q is the point of that line nearest to k.
  const D3DXVECTOR3 n = normalised(D3DXVECTOR3{-s.z, 0.0f, s.x});
  const D3DXVECTOR3 q = add_scaled(p, n, dot(sub(k, p), n));
  const D3DXVECTOR3 r = sub(k, q);
  // Pythagoras keeps the shin's length: with a shin of 13 and a distance of 12 from k to the line,
  // the foot goes sqrt(169 - 144) = 5 along n from q. If v is not positive, the shin is too short
  // to reach past q.
  const float v = shin_sq - dot(r, r);
  if (v <= 0.0f) return;
  const D3DXVECTOR3 placed = add_scaled(q, n, std::sqrt(v));
  const D3DXVECTOR3 w_raw = sub(placed, k);
  if (w_raw.x == 0.0f && w_raw.y == 0.0f && w_raw.z == 0.0f) return;
  const D3DXVECTOR3 w = normalised(w_raw);
  D3DXQUATERNION turn;
  quat_from_to(&turn, &c, &w);
  D3DXMATRIX t;
  plat::D3DXMatrixRotationQuaternion(&t, &turn);

  const D3DXMATRIX shin_before = shin;
  plat::D3DXMatrixMultiply(&shin, &shin_before, &t);
  // The multiplication turned the translation row as well, so the joint is put back where it was.
  set_row3(&shin, k);
  if (g_foot_adjust.turn_foot) {
    // The foot is turned about k rather than the origin: its position is made relative to k,
    // rotated and moved back. The other branch only moves it and keeps its orientation.
    set_row3(&foot, sub(row3(foot), k));
    const D3DXMATRIX foot_before = foot;
    plat::D3DXMatrixMultiply(&foot, &foot_before, &t);
    set_row3(&foot, add_scaled(row3(foot), k, 1.0f));
  } else {
    set_row3(&foot, placed);
  }
}

// The factor is negative, so 0x4000 becomes a turn of -pi / 2.
D3DXMATRIX* facing_rotation(D3DXMATRIX* out, std::uint16_t angle) {
  return plat::D3DXMatrixRotationY(out, static_cast<float>(angle) * -2.0f * kPi / 65536.0f);
}

void rotate_roots_by_facing(AnimPlayer* player, std::uint16_t angle) {
  D3DXMATRIX identity, turn, m;
  plat::D3DXMatrixIdentity(&identity);
  facing_rotation(&turn, angle);
  plat::D3DXMatrixMultiply(&m, &identity, &turn);
  anim_transform_roots(player, &m);
}

// Row i is multiplied by component i, so v->w scales the translation row. The return value is
// `in`, not `out`.
const D3DXMATRIX* matrix_scale_rows(const D3DXMATRIX* in, const D3DXVECTOR4* v, D3DXMATRIX* out) {
  const float s[4] = {v->x, v->y, v->z, v->w};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = in->m[i][j] * s[i];
  return in;
}

int bone_query_part_count(int nodes) { return (nodes == 13 || nodes == 8) ? nodes - 1 : nodes; }

// The figure's placement is applied after the bone matrix. A player at x = 10 is placed at -2, and
// a bone without an offset comes back as -2 * -5 = 10.
BoneWorldPosition bone_world_point(const D3DXMATRIX& bone, std::uint16_t facing, float x, float y, float z) {
  D3DXMATRIX root, world;
  facing_rotation(&root, facing);
  set_row3(&root, D3DXVECTOR3{x * -kGameToRender, y * kGameToRender, z * kGameToRender});
  root.m[3][3] = 1.0f;
  plat::D3DXMatrixMultiply(&world, &bone, &root);
  return BoneWorldPosition{world.m[3][0] * -kRenderToGame, world.m[3][1] * kRenderToGame,
                           world.m[3][2] * kRenderToGame};
}

BoneWorldPosition bone_offset_point(const D3DXMATRIX& bone, const D3DXMATRIX& world, const float offset[3]) {
  D3DXMATRIX m;
  plat::D3DXMatrixMultiply(&m, &bone, &world);
  // The fourth component of 1 lets the matrix translation apply to the point. An offset of 0.5
  // becomes 80 model units.
  const D3DXVECTOR4 v{offset[0] * kPointScale, offset[1] * kPointScale, offset[2] * kPointScale, 1.0f};
  D3DXVECTOR4 w;
  plat::D3DXVec4Transform(&w, &v, &m);
  return BoneWorldPosition{w.x * -kRenderToGame, w.y * kRenderToGame, w.z * kRenderToGame};
}

// Picks the two records to blend, as offsets from the middle one, and the blend factor. Some
// changes are spread over two frames: the first runs from 0 to 0.5 and the second from 0.5 to 1.
// Sub-frame 4 gives f = 0.5, hence 0.25 in the first half and 0.75 in the second. The order of the
// tests matters, as repeated records are handled before motion changes.
ReplayPick replay_frame_class(const ReplayRecord (&r)[5], int sub_frame) {
  const ReplayRecord &before_p = r[0], &p = r[1], &c = r[2], &n = r[3], &nn = r[4];
  auto same = [](const ReplayRecord& a, const ReplayRecord& b) { return a.motion == b.motion; };
  auto equal = [](const ReplayRecord& a, const ReplayRecord& b) { return a.motion == b.motion && a.time == b.time; };
  const float f = static_cast<float>(sub_frame) / 8.0f;
  if (equal(n, nn) && !equal(c, n)) return {2, 0, 1, f / 2.0f};
  if (equal(c, n) && !equal(p, c)) return {3, -1, 1, f / 2.0f + 0.5f};
  if (!replay_starts_motion(nn) &&
      ((!same(c, n) && !same(n, nn)) || (same(p, c) && !same(c, n) && same(n, nn))))
    return {4, 0, 2, f / 2.0f};
  if (!replay_starts_motion(p) &&
      ((!same(p, c) && !same(c, n)) || (same(before_p, p) && !same(p, c) && same(c, n))))
    return {5, -1, 1, f / 2.0f + 0.5f};
  return {0, 0, 1, f};
}

// Steps back in the ring and stops at the oldest frame by returning it unchanged, which callers
// use as an end test. Adding kReplayFrames - 1 avoids a negative remainder at index 0.
int replay_prev(const ReplayWindow& window, int frame) {
  return frame == window.oldest ? frame : (frame + kReplayFrames - 1) % kReplayFrames;
}

int replay_next(const ReplayWindow& window, int frame) {
  return frame == window.newest ? frame : (frame + 1) % kReplayFrames;
}

// Mirrors directly, with the wanted request turned off, and only then applies the facing; in the
// other order the facing would be mirrored too.
void replay_record_pose(AnimPlayer* player, const ReplayRecord& record) {
  player->mirror_wanted = 0;
  anim_player_start(player, motion_record(record.motion & 0x7ff), record.time);
  anim_player_update(player, 0);
  if (record.flags & 4) anim_mirror_pose(player);
  rotate_roots_by_facing(player, static_cast<std::uint16_t>(record.facing));
}

void replay_history_blend(const ReplayRecord* ring, const ReplayWindow& window, int n, AnimPlayer* a, AnimPlayer* b,
                          ReplayPoseFn pose, int strategy) {
  constexpr std::uint8_t kBlended = 8;
  auto weight = [](const ReplayRecord& r) { return static_cast<float>(r.weight) / 256.0f; };
  auto mirror = [](const ReplayRecord& r) { return r.flags & 4; };
  // Walk back over the records blended from the ones before them.
  int i = n, steps = 0;
  // share is what remains, in 256ths, of the older poses after the blends passed so far. Weights
  // of 64 and then 128 leave 192 and then 96. Strategy 2 stops once at most 10 are left, as older
  // records would barely show.
  float share = 256.0f - ring[n].weight;
  while ((ring[i].flags & kBlended) && replay_prev(window, i) != i) {
    if (strategy == 2 && share <= 10.0f) break;
    i = replay_prev(window, i);
    ++steps;
    share = share * (256.0f - ring[i].weight) / 256.0f;
  }
  ReplayRecord first = ring[i];
  if (strategy == 3) first.time += static_cast<float>(steps);
  pose(a, first);
  // Forward again to frame n, blending each taken record in by its weight.
  while (i != n) {
    i = replay_next(window, i);
    // Strategies 4 and 0 jump over records so that one pose stands for a run: strategy 4 stops
    // next to a motion start, strategy 0 at the last record with the same motion and mirror bit.
    // The others blend in every record.
    if (strategy == 4) {
      while (i != n && !replay_starts_motion(ring[i]) && !replay_starts_motion(ring[replay_next(window, i)]))
        i = replay_next(window, i);
    } else if (strategy == 0) {
      const auto same_run = [&](int k) {
        const ReplayRecord& after = ring[replay_next(window, k)];
        return ring[k].motion == after.motion && mirror(ring[k]) == mirror(after);
      };
      while (i != n && same_run(i)) i = replay_next(window, i);
    }
    pose(b, ring[i]);
    anim_blend_poses(a, a, b, weight(ring[i]));
  }
  // a now holds frame n, and b becomes the frame after it, so the caller can interpolate between
  // them. At the newest frame both come from the same record. Within a motion, strategy 4 blends
  // by the gain in weight only: 96 after 64 gives 32 / 256 = 0.125.
  const ReplayRecord& next = ring[replay_next(window, n)];
  pose(b, next);
  if (next.flags & kBlended) {
    const float w = strategy != 4 || replay_starts_motion(next) ? weight(next)
                                                                : (static_cast<float>(next.weight) - ring[n].weight) / 256.0f;
    anim_blend_poses(b, a, b, w);
  }
}

void replay_pose(CharacterModel* model, float blend_progress, const ReplayRecord* ring, const ReplayWindow& window,
                 int current, int sub_frame, ReplayPoseFn pose) {
  ModelInstance* inst = model ? model->instance : nullptr;
  AnimPlayer* c = model_current_pose(inst);
  if (!c || inst->node_sets.size() < 2 || current < 0 || current >= kReplayFrames) return;
  NodeSet& spare_a = inst->node_sets[inst->node_sets.size() - 2];
  NodeSet& spare_b = inst->node_sets[inst->node_sets.size() - 1];
  if (spare_a.nodes.empty() || spare_b.nodes.empty()) return;
  AnimPlayer* a = &spare_a.pose;
  AnimPlayer* b = &spare_b.pose;
  float f = static_cast<float>(sub_frame) / 8.0f;
  if (blend_progress < 1.0f) {
    replay_history_blend(ring, window, current, a, b, pose);
  } else {
    const int p = replay_prev(window, current), n = replay_next(window, current);
    const int frames[5] = {replay_prev(window, p), p, current, n, replay_next(window, n)};
    const ReplayRecord records[5] = {ring[frames[0]], ring[frames[1]], ring[frames[2]], ring[frames[3]],
                                     ring[frames[4]]};
    // The outer records only help to classify the change. The picked offsets run from -1 to 2, so
    // adding 2 stays within the five records.
    const ReplayPick pick = replay_frame_class(records, sub_frame);
    f = pick.f;
    pose(a, records[pick.x + 2]);
    pose(b, records[pick.y + 2]);
  }
  // Eases towards the new pose by keeping 0.6 of what c already holds. If just_shown is set or c
  // has no clip, the interpolated pose is written to c directly.
  if (model->just_shown == 0 && c->clip) {
    anim_blend_poses(a, a, b, f);
    anim_blend_poses(c, c, a, 0.4f);
  } else {
    anim_blend_poses(c, a, b, f);
  }
}
