/*
 * Builds, poses and draws model instances. An instance holds runtime copies of mesh blocks in
 * fixed slots, node sets that carry its animated skeleton, and a link in one of the draw lists of
 * g_model_draw. Parts are attached before the node sets are built, because the sets take their
 * node count, parents and rest pose from them. The pose pass writes the world matrix and the
 * current part's node matrices, which the drawing passes read. The opaque pass draws list 0 and
 * the shadows cast by list 1; the main pass draws lists 1 and 2.
 */
#include "graphics/characters/model_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/work_cells.h"
#include "graphics/data/skeleton_post.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "platform/byte_order.h"
#include "core/game_time.h"

using plat::D3DXMATRIX;
using plat::D3DX_PI;

// The identity is set at start-up because draw_with_transform and node_set_build use it in place
// of a missing matrix.
ModelDrawState g_model_draw = [] {
  ModelDrawState s;
  D3DXMatrixIdentity(&s.identity);
  return s;
}();

// Only the list heads are cleared. An instance that was linked keeps its flag; a later unlink
// finds the list empty and just clears the flag and the next pointer.
void reset_model_lists() {
  for (ModelInstance*& l : g_model_draw.lists) l = nullptr;
}

namespace {

bool has_block(const MeshData& b) { return b.bytes != nullptr; }

// The destroy call needs the block as well as the copy, so callers run this before they clear the
// slot's block.
void destroy_copy(const MeshData& block, std::unique_ptr<RuntimeMesh>& copy) {
  if (copy) mesh_instance_destroy(block, copy.get());
  copy.reset();
}

// A fresh runtime copy of a block; 1 when the block was refused (the copy
// then stays invisible).
int make_copy(const MeshData& block, std::unique_ptr<RuntimeMesh>* copy) {
  *copy = std::make_unique<RuntimeMesh>();
  // The copy is stored whether or not the build succeeds, so a non-null copy does not prove that
  // the block was accepted.
  return mesh_instance_build(block, copy->get());
}

// The current part, node set and extra use -1 for none, which fails here, so callers need no
// separate test for it.
template <typename T>
bool in_range(const std::vector<T>& v, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < v.size();
}

// Every runtime copy of the instance with its block (parts, morphs, meshes,
// then the extras that have a block).
template <typename F>
void each_copy(ModelInstance* inst, F f) {
  for (InstancePart& p : inst->parts)
    if (p.copy) f(p.block, p.copy.get());
  for (InstanceMorph& m : inst->morphs)
    if (m.copy) f(m.block, m.copy.get());
  for (InstanceMesh& m : inst->meshes)
    if (m.copy) f(m.block, m.copy.get());
  for (InstanceExtra& e : inst->extras)
    if (e.copy && has_block(e.block)) f(e.block, e.copy.get());
}

void draw_with_transform(const MeshData& block, RuntimeMesh* copy, const D3DXMATRIX* transform,
                         const D3DXMATRIX& world) {
  D3DXMATRIX w;
  // The piece's own transform applies first and the world matrix second. A null transform leaves
  // the piece at the instance's world matrix.
  D3DXMatrixMultiply(&w, transform ? transform : &g_model_draw.identity, &world);
  draw_model(block, copy, w);
}

}  // namespace

// Returns null when a count is out of range. The caller owns the instance and ends it with
// model_destroy.
ModelInstance* model_create(int node_sets, int parts, int morphs, int meshes, int extras) {
  for (int c : {node_sets, parts, morphs, meshes, extras})
    if (c < 0 || c > kInstanceSlotLimit) {
      std::fprintf(stderr, "model_create: a count of %d is outside 0..%d\n", c, kInstanceSlotLimit);
      return nullptr;
    }
  auto* inst = new ModelInstance;
  // Two node sets are added to the number asked for, so 1 gives 3, while 0 stays 0 for a model
  // without a skeleton.
  inst->node_set_count = static_cast<std::uint8_t>(node_sets ? node_sets + 2 : 0);
  inst->part_count = static_cast<std::uint8_t>(parts);
  inst->morph_count = static_cast<std::uint8_t>(morphs);
  inst->mesh_count = static_cast<std::uint8_t>(meshes);
  inst->extra_count = static_cast<std::uint8_t>(extras);
  inst->node_sets.resize(inst->node_set_count);
  inst->parts.resize(static_cast<std::size_t>(parts));
  inst->morphs.resize(static_cast<std::size_t>(morphs));
  inst->meshes.resize(static_cast<std::size_t>(meshes));
  inst->extras.resize(static_cast<std::size_t>(extras));
  // Index 0 is current as soon as the slots exist, even though nothing is attached yet. Code that
  // uses a slot therefore tests its copy as well as the index.
  inst->current_node_set = inst->drawn_node_set = node_sets ? 0 : -1;
  inst->current_part = inst->drawn_part = parts ? 0 : -1;
  inst->current_extra = extras ? 0 : -1;
  D3DXMatrixIdentity(&inst->world);
  D3DXMatrixIdentity(&inst->root);
  return inst;
}

// The instance leaves its draw list first; otherwise the list would still point at freed memory.
// The slots are then detached one by one, so that mesh copies and morph cells are released by
// their own calls.
void model_destroy(ModelInstance* inst) {
  if (!inst) return;
  model_unlink_draw_list(inst);
  for (int i = 0; i < static_cast<int>(inst->parts.size()); ++i) model_detach_part(inst, i);
  for (int i = 0; i < static_cast<int>(inst->morphs.size()); ++i) model_detach_morph(inst, i);
  for (int i = 0; i < static_cast<int>(inst->meshes.size()); ++i) model_detach_mesh(inst, i);
  for (int i = 0; i < static_cast<int>(inst->extras.size()); ++i) model_detach_extra_mesh(inst, i);
  model_free_node_sets(inst);
  delete inst;
}

// The instance goes in at the head, so the one linked last is drawn first. Linking again moves it,
// since an instance has a single next pointer; a list out of range leaves the present link as it
// is.
void model_link_draw_list(ModelInstance* inst, int list) {
  if (!inst || list < 0 || list >= kDrawLists) return;
  model_unlink_draw_list(inst);
  inst->draw_list = static_cast<std::uint8_t>(list);
  inst->next = g_model_draw.lists[list];
  g_model_draw.lists[list] = inst;
  inst->linked = 1;
}

void model_unlink_draw_list(ModelInstance* inst) {
  if (!inst || !inst->linked) return;
  // Walks the links rather than the instances, so taking out the head needs no special case.
  for (ModelInstance** p = &g_model_draw.lists[inst->draw_list]; *p; p = &(*p)->next)
    if (*p == inst) {
      *p = inst->next;
      break;
    }
  inst->next = nullptr;
  inst->linked = 0;
}

// The callback runs in draw_model_list just before the instance is drawn. A null function turns it
// off.
void model_set_draw_callback(ModelInstance* inst, ModelDrawCallback function, std::uint32_t user) {
  if (!inst) return;
  inst->before_draw = function;
  inst->before_user = user;
}

int model_attach_part(ModelInstance* inst, int n, const MeshData& block) {
  if (!inst || !in_range(inst->parts, n)) return 1;
  // The old copy goes before the block is replaced, because it has to be destroyed with the block
  // it was built from.
  model_detach_part(inst, n);
  InstancePart& p = inst->parts[static_cast<std::size_t>(n)];
  p.block = block;
  return make_copy(block, &p.copy);
}

void model_detach_part(ModelInstance* inst, int n) {
  if (!inst || !in_range(inst->parts, n)) return;
  InstancePart& p = inst->parts[static_cast<std::size_t>(n)];
  // Extras borrow a plain pointer to a part's copy. It is cleared before the copy is destroyed, so
  // no extra is left with a dangling source.
  for (InstanceExtra& e : inst->extras)
    if (p.copy && e.source == p.copy.get()) e.source = nullptr;
  destroy_copy(p.block, p.copy);
  p.block = MeshData{};
}

int model_attach_morph(ModelInstance* inst, int n, const MeshData& block) {
  if (!inst || !in_range(inst->morphs, n)) return 1;
  model_detach_morph(inst, n);
  InstanceMorph& m = inst->morphs[static_cast<std::size_t>(n)];
  m.block = block;
  // The slot points at the instance's root matrix instead of holding a copy, so later changes to
  // the root take effect without another call.
  m.transform = &inst->root;
  const int result = make_copy(block, &m.copy);
  // The cell is sized by the copy's shape values, so it can be allocated only after the copy has
  // been built.
  m.cell = pool_alloc_cell(m.copy ? static_cast<int>(m.copy->shape_values.size()) : 0);
  return result;
}

// The whole slot returns to its defaults, bone and transform included. Since model_attach_morph
// also comes through here, those settings must be made after attaching.
void model_detach_morph(ModelInstance* inst, int n) {
  if (!inst || !in_range(inst->morphs, n)) return;
  InstanceMorph& m = inst->morphs[static_cast<std::size_t>(n)];
  destroy_copy(m.block, m.copy);
  pool_free_cell(m.cell);
  m = InstanceMorph{};
}

void model_set_morph_bone(ModelInstance* inst, int n, int bone) {
  if (inst && in_range(inst->morphs, n)) inst->morphs[static_cast<std::size_t>(n)].bone = static_cast<std::uint8_t>(bone);
}

// The pointer is kept, so the matrix must outlive its use here. It counts only when the instance
// is drawn without a part copy; otherwise the morph is placed by its bone. Null means no transform
// of its own.
void model_set_morph_transform(ModelInstance* inst, int n, const D3DXMATRIX* matrix) {
  if (inst && in_range(inst->morphs, n)) inst->morphs[static_cast<std::size_t>(n)].transform = matrix;
}

int model_attach_mesh(ModelInstance* inst, int n, const MeshData& block) {
  if (!inst || !in_range(inst->meshes, n)) return 1;
  model_detach_mesh(inst, n);
  InstanceMesh& m = inst->meshes[static_cast<std::size_t>(n)];
  m.block = block;
  m.transform = &inst->root;
  return make_copy(block, &m.copy);
}

// As with morphs, the slot's bone and transform are lost here and must be set again after a new
// attach.
void model_detach_mesh(ModelInstance* inst, int n) {
  if (!inst || !in_range(inst->meshes, n)) return;
  InstanceMesh& m = inst->meshes[static_cast<std::size_t>(n)];
  destroy_copy(m.block, m.copy);
  m = InstanceMesh{};
}

// The bone is a node index of the current part, kept in eight bits. A mesh with a variant is drawn
// at the node after it.
void model_set_mesh_bone(ModelInstance* inst, int n, int bone) {
  if (inst && in_range(inst->meshes, n)) inst->meshes[static_cast<std::size_t>(n)].bone = static_cast<std::uint8_t>(bone);
}

// Acts on the mesh slots, not the parts. The matrix is borrowed and is used only while no part
// copy is drawn.
void set_part_slot_data(ModelInstance* inst, int n, const D3DXMATRIX* matrix) {
  if (inst && in_range(inst->meshes, n)) inst->meshes[static_cast<std::size_t>(n)].transform = matrix;
}

int model_attach_extra_mesh(ModelInstance* inst, int n, const MeshData& block) {
  if (!inst || !in_range(inst->extras, n)) return 1;
  model_detach_extra_mesh(inst, n);
  InstanceExtra& e = inst->extras[static_cast<std::size_t>(n)];
  e.block = block;
  // The source is the current part's copy at this moment, so the part should be attached first;
  // before that the source is null. Detaching or replacing the part later clears it again.
  if (inst->current_part >= 0 && in_range(inst->parts, inst->current_part))
    e.source = inst->parts[static_cast<std::size_t>(inst->current_part)].copy.get();
  return make_copy(block, &e.copy);
}

// The drop-shadow record and its size go with the slot. The record itself is borrowed and is not
// freed.
void model_detach_extra_mesh(ModelInstance* inst, int n) {
  if (!inst || !in_range(inst->extras, n)) return;
  InstanceExtra& e = inst->extras[static_cast<std::size_t>(n)];
  destroy_copy(e.block, e.copy);
  e = InstanceExtra{};
}

// The shadow pass writes the corners and alpha into this record, so it must stay alive while set.
// The size is half the side of the quad: 50 gives a square 100 units wide. A null record stops the
// drop shadow.
void model_set_extra_draw(ModelInstance* inst, int n, DropShadowRecord* record, float size) {
  if (!inst || !in_range(inst->extras, n)) return;
  inst->extras[static_cast<std::size_t>(n)].draw = record;
  inst->extras[static_cast<std::size_t>(n)].size = size;
}

void model_clear_extra_draw(ModelInstance* inst, int n) { model_set_extra_draw(inst, n, nullptr, 0.0f); }

// Gives one parent index for each node, with -1 for a root. An entry that cannot be used also
// stays -1.
std::vector<int> model_part_parents(const MeshData& block) {
  const int n = model_node_count(block);
  std::vector<int> parents(static_cast<std::size_t>(n), -1);
  if (n == 0 || !block.bytes) return parents;
  // The table after the node records, counted without wrapping.
  const std::uint64_t end = static_cast<std::uint64_t>(mesh_header_word(block, kMeshNodes)) + 4 +
                            static_cast<std::uint64_t>(n) * (kNodeRecordBytes + 2);
  // A table that would run past the end of the block is not read at all, and every node then
  // counts as a root.
  if (end > block.size) return parents;
  const std::uint32_t at = model_after_nodes(block);
  for (int i = 0; i < n; ++i) {
    // The entries are read as signed 16-bit values, so a stored 0xFFFF becomes -1, no parent.
    const int p = static_cast<std::int16_t>(plat::load_u16_le(block.bytes + at + 2 * i));
    // Parents precede their children in the node list.
    if (p >= 0 && p < i) parents[static_cast<std::size_t>(i)] = p;
  }
  return parents;
}

void model_make_node_set(ModelInstance* inst, int n, int node_count, const std::uint8_t* mirror_table) {
  if (!inst || !in_range(inst->node_sets, n) || node_count < 0) return;
  node_set_build(inst->node_sets[static_cast<std::size_t>(n)], *inst, node_count, mirror_table);
}

void node_set_build(NodeSet& set, const ModelInstance& instance, int node_count, const std::uint8_t* mirror_table) {
  if (node_count < 0) return;
  // The default pose and the parents: those of the first part with enough
  // nodes (the rest pose of its runtime copy).
  const InstancePart* part = nullptr;
  // Parts with too few nodes are passed over: for 19 nodes, a part of 12 is skipped and the first
  // with 19 or more is taken.
  for (const InstancePart& p : instance.parts)
    if (p.copy && node_count > 0 && p.copy->node_matrices.size() >= static_cast<std::size_t>(node_count) &&
        model_node_count(p.block) >= node_count) {
      part = &p;
      break;
    }
  std::vector<int> parents = part ? model_part_parents(part->block) : std::vector<int>{};
  // Trims the list of a larger part to node_count, or fills it with -1 when no part qualified, so
  // it has the length node_set_build_from reads.
  parents.resize(static_cast<std::size_t>(node_count), -1);
  // Identity stays the default pose when no part qualifies.
  std::vector<D3DXMATRIX> defaults(static_cast<std::size_t>(node_count), g_model_draw.identity);
  // The rest pose from the part's bind matrices: the copy's own matrices
  // hold the last drawn pose once the figure has been drawn.
  if (part && part->copy->bind_matrices)
    for (int i = 0; i < node_count; ++i)
      matrix_invert_rigid(&part->copy->bind_matrices[i], &defaults[static_cast<std::size_t>(i)]);
  else if (part)
    std::copy(part->copy->node_matrices.begin(), part->copy->node_matrices.begin() + node_count, defaults.begin());
  node_set_build_from(set, parents.data(), defaults.data(), node_count, mirror_table);
}

void node_set_build_from(NodeSet& set, const int* parents, const D3DXMATRIX* defaults, int node_count,
                         const std::uint8_t* mirror_table) {
  if (node_count < 0) return;
  // The nodes link to each other by address inside this vector, so resizing it later would break
  // the next, parent and mirror links. Its full length is set before the first link is made.
  set.nodes.assign(static_cast<std::size_t>(node_count), BoneNode{});
  for (int i = 0; i < node_count; ++i) {
    BoneNode& node = set.nodes[static_cast<std::size_t>(i)];
    node.next = i + 1 < node_count ? &set.nodes[static_cast<std::size_t>(i + 1)] : nullptr;
    // Parents precede their children.
    const int parent = parents[i];
    // A parent index that does not come before the node is dropped and the node becomes a root,
    // which also rules out loops.
    node.parent = parent >= 0 && parent < i ? &set.nodes[static_cast<std::size_t>(parent)] : nullptr;
  }
  // The player is initialised before the early return, so an empty set still has a defined player.
  anim_player_init(&set.pose);
  if (node_count == 0) return;
  // The player works on the set's own nodes; model_copy_pose reads the matrices from there after
  // evaluating the pose.
  anim_player_bind_nodes(&set.pose, set.nodes.data());
  node_set_copy_default_pose(&set.pose, defaults, node_count);
  node_set_local_from_default(set.nodes.data(), defaults, node_count);
  if (mirror_table) {
    // The table covers the 19 bones; further nodes have no partner.
    std::vector<std::uint8_t> mirror(static_cast<std::size_t>(node_count), 255);
    // With 25 nodes the 19 table entries are copied and the last 6 stay at 255. The smaller count
    // keeps the copy inside both arrays.
    std::copy(mirror_table, mirror_table + std::min(node_count, kBoneScaleCount), mirror.begin());
    node_set_link_mirrors(&set.pose, mirror.data(), node_count);
  }
}

// Gives 0 when no part is attached, which makes model_build_node_sets build empty sets.
int model_most_nodes(const ModelInstance& instance) {
  int most = 0;
  for (const InstancePart& p : instance.parts)
    if (p.copy && has_block(p.block)) most = std::max(most, static_cast<int>(model_node_count(p.block)));
  return most;
}

// Every set gets the same node count, so two sets can be blended node by node. The sets must be
// built again if a part with more nodes is attached later.
void model_build_node_sets(ModelInstance* inst, const std::uint8_t* mirror_table) {
  if (!inst) return;
  const int most = model_most_nodes(*inst);
  for (int i = 0; i < static_cast<int>(inst->node_sets.size()); ++i) model_make_node_set(inst, i, most, mirror_table);
}

// The sets are emptied but keep their places, so indexes stay valid and model_current_pose returns
// null for them.
void model_free_node_sets(ModelInstance* inst) {
  if (!inst) return;
  for (NodeSet& s : inst->node_sets) s = NodeSet{};
}

void model_play_on_node_sets(ModelInstance* inst, const AnimData& clip, float seconds) {
  if (!inst) return;
  for (NodeSet& s : inst->node_sets) {
    // Empty sets and sets whose player refuses the clip are skipped, and the rest still start. The
    // update by 0 follows only a clip that was accepted.
    if (s.nodes.empty() || !anim_player_set_clip(&s.pose, clip, seconds)) continue;
    anim_player_update(&s.pose, 0);
  }
}

// Starts the clip on set 0 only, whichever set is current. The start position comes in frames,
// while the player takes seconds.
bool model_start_clip(ModelInstance* inst, const AnimData& clip, float frames) {
  if (!inst || inst->node_sets.empty()) return false;
  return anim_player_set_clip(&inst->node_sets[0].pose, clip, frames_to_seconds(frames));
}

AnimPlayer* model_current_pose(ModelInstance* inst) {
  if (!inst || !in_range(inst->node_sets, inst->current_node_set)) return nullptr;
  NodeSet& s = inst->node_sets[static_cast<std::size_t>(inst->current_node_set)];
  return s.nodes.empty() ? nullptr : &s.pose;
}

// Evaluates the pose, then writes one matrix for each node into the copy, scaled by bone where
// scales are given.
void model_copy_pose(NodeSet& pose, RuntimeMesh* copy, const float (*bone_scales)[4]) {
  if (!copy || pose.nodes.empty()) return;
  anim_evaluate_pose(&pose.pose);
  // The smaller count bounds the loop. Nodes that the copy has beyond the set keep their earlier
  // matrices.
  std::size_t n = std::min(pose.nodes.size(), copy->node_matrices.size());
  D3DXMATRIX* out = mesh_node_matrices(copy);
  for (std::size_t i = 0; i < n; ++i) {
    const D3DXMATRIX& m = pose.nodes[i].matrix;
    if (bone_scales && i < kBoneScaleCount) {
      const plat::D3DXVECTOR4 v{bone_scales[i][0], bone_scales[i][1], bone_scales[i][2], bone_scales[i][3]};
      matrix_scale_rows(&m, &v, &out[i]);
      // The fourth factor scales the whole translation row, its last element included. Setting
      // that back to 1 keeps the matrix a plain affine transform.
      out[i](3, 3) = 1.0f;
    } else {
      out[i] = m;
    }
  }
}

void for_each_model_part(ModelInstance* inst, ModelPartOp op, std::uint32_t a, std::uint32_t b) {
  if (!inst || !op) return;
  // Hidden pieces are visited too, because each_copy tests for a copy and not for visibility.
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) { op(block, copy, a, b); });
}

// The texture goes to every copy, not only the current part, so it is already in place when
// another part becomes current. The id is cut to 16 bits.
void model_set_texture(ModelInstance* inst, int id, std::uint32_t texture) {
  if (!inst) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    mesh_set_texture(block, copy, static_cast<std::uint16_t>(id), texture);
  });
}

void model_set_pixel_texture(ModelInstance* inst, int id, std::uint32_t texture) {
  if (!inst) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    mesh_set_pixel_texture(block, copy, static_cast<std::uint16_t>(id), texture);
  });
}

void model_set_palette_texture(ModelInstance* inst, int id, std::uint32_t texture) {
  if (!inst) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    mesh_set_palette_texture(block, copy, static_cast<std::uint16_t>(id), texture);
  });
}

void model_set_texture_enabled(ModelInstance* inst, int id, int on) {
  if (!inst) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    mesh_texture_enable(block, copy, static_cast<std::uint16_t>(id), on);
  });
}

void model_set_texture_offset(ModelInstance* inst, int id, float u, float v) {
  if (!inst) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    // Copies whose block gives no matrix for this id are skipped. The offset replaces the earlier
    // one; it does not add to it.
    if (D3DXMATRIX* m = mesh_texture_matrix(block, copy, static_cast<std::uint16_t>(id))) {
      m->m[3][0] = u;
      m->m[3][1] = v;
    }
  });
}

void model_set_texture_scale(ModelInstance* inst, int id, float su, float sv) {
  // A zero scale is refused because the matrix stores the reciprocals.
  if (!inst || su == 0.0f || sv == 0.0f) return;
  each_copy(inst, [&](const MeshData& block, RuntimeMesh* copy) {
    if (D3DXMATRIX* m = mesh_texture_matrix(block, copy, static_cast<std::uint16_t>(id))) {
      // The matrix is rebuilt from scratch, which also clears any offset, so
      // model_set_texture_offset has to come after this call. A scale of 2 stores 0.5, so half as
      // much of the texture spans the same surface.
      D3DXMatrixIdentity(m);
      for (int c = 0; c < 4; ++c) {
        m->m[0][c] *= 1.0f / su;
        m->m[1][c] *= 1.0f / sv;
        m->m[2][c] = 0.0f;
        m->m[3][c] = 0.0f;
      }
    }
  });
}

// Changes a single part. The other parts keep their texture, unlike with model_set_texture.
void model_part_set_texture(ModelInstance* inst, int n, int id, std::uint32_t texture) {
  if (!inst || !in_range(inst->parts, n) || !inst->parts[static_cast<std::size_t>(n)].copy) return;
  InstancePart& p = inst->parts[static_cast<std::size_t>(n)];
  mesh_set_texture(p.block, p.copy.get(), static_cast<std::uint16_t>(id), texture);
}

void model_part_set_pixel_texture(ModelInstance* inst, int n, int id, std::uint32_t texture) {
  if (!inst || !in_range(inst->parts, n) || !inst->parts[static_cast<std::size_t>(n)].copy) return;
  InstancePart& p = inst->parts[static_cast<std::size_t>(n)];
  mesh_set_pixel_texture(p.block, p.copy.get(), static_cast<std::uint16_t>(id), texture);
}

void model_mesh_set_pixel_texture(ModelInstance* inst, int n, int id, std::uint32_t texture) {
  if (!inst || !in_range(inst->meshes, n) || !inst->meshes[static_cast<std::size_t>(n)].copy) return;
  InstanceMesh& m = inst->meshes[static_cast<std::size_t>(n)];
  mesh_set_pixel_texture(m.block, m.copy.get(), static_cast<std::uint16_t>(id), texture);
}

void model_morph_set_pixel_texture(ModelInstance* inst, int n, int id, std::uint32_t texture) {
  if (!inst || !in_range(inst->morphs, n) || !inst->morphs[static_cast<std::size_t>(n)].copy) return;
  InstanceMorph& m = inst->morphs[static_cast<std::size_t>(n)];
  mesh_set_pixel_texture(m.block, m.copy.get(), static_cast<std::uint16_t>(id), texture);
}

// The mask holds four bits for each part, and the lowest of them shows or hides the sub-part. With
// a mask of 0x101 it is shown on parts 0 and 2 and hidden on the others.
void model_set_part_mask(ModelInstance* inst, int sub_part, std::uint32_t mask) {
  if (!inst || sub_part < 0) return;
  // Eight parts use up the 32 bits of the mask; a ninth would need a shift by 32, which is
  // undefined.
  for (std::size_t i = 0; i < inst->parts.size() && i < 8; ++i) {
    RuntimeMesh* copy = inst->parts[i].copy.get();
    if (copy && copy->part_count > sub_part)
      mesh_set_part_visible(copy, sub_part, static_cast<std::uint8_t>((mask >> (4 * i)) & 1u));
  }
}

// Switches posing alone, so models can hold their last pose and still be drawn.
// set_model_rendering switches both.
void set_model_pose_enabled(int on) { g_model_draw.pose_enabled = on ? 1 : 0; }
int get_model_pose_enabled() { return g_model_draw.pose_enabled; }
void set_model_rendering(int on) {
  g_model_draw.pose_enabled = on ? 1 : 0;
  g_model_draw.draw_enabled = on ? 1 : 0;
}
int get_model_draw_enabled() { return g_model_draw.draw_enabled; }
void clear_model_flags() { set_model_rendering(0); }

void setup_model_frame() {
  // Posing and drawing are both off after this call, and nothing appears until set_model_rendering
  // turns them on.
  clear_model_flags();
  D3DXMatrixIdentity(&g_model_draw.identity);
  // Motion clips are timed in seconds and played in frames: from here on
  // the animation players divide frame counts by 60.
  set_animation_time_scale(kModelFrameRate);
}

void model_compute_world(ModelInstance* inst) {
  D3DXMATRIX r;
  if (inst->quaternion_mode) {
    plat::D3DXQUATERNION q;
    q.x = inst->quaternion[0];
    q.y = inst->quaternion[1];
    q.z = inst->quaternion[2];
    q.w = inst->quaternion[3];
    D3DXMatrixRotationQuaternion(&r, &q);
  } else {
    D3DXMatrixRotationY(&r, inst->angles[1]);
    if (inst->angles[0] != 0.0f || inst->angles[2] != 0.0f) {
      D3DXMATRIX x, z, t;
      D3DXMatrixRotationX(&x, inst->angles[0]);
      D3DXMatrixMultiply(&t, &x, &r);
      D3DXMatrixRotationZ(&z, inst->angles[2]);
      // The angles apply in the order Z, X, Y. When X and Z are both zero the Y rotation alone
      // gives the same result and the extra products are skipped.
      D3DXMatrixMultiply(&r, &z, &t);
    }
  }
  // The rotation has no translation of its own, so the position can be written straight into the
  // fourth row.
  for (int c = 0; c < 3; ++c) r.m[3][c] = inst->position[c];
  r.m[3][3] = 1.0f;
  inst->world = r;
}

void model_pose_pass() {
  if (!g_model_draw.pose_enabled) return;
  for (ModelInstance* list : g_model_draw.lists)
    for (ModelInstance* inst = list; inst; inst = inst->next) {
      if (!inst->enabled) continue;
      // The world matrix is computed before the skeleton test, because instances without a part or
      // node set are drawn with it too.
      model_compute_world(inst);
      if (!in_range(inst->parts, inst->current_part) || !in_range(inst->node_sets, inst->current_node_set))
        continue;
      // Records which set the drawn pose came from, as the current set may change before the next
      // pass.
      inst->drawn_node_set = inst->current_node_set;
      // Only the current part's copy is posed. Another part that becomes current still holds older
      // matrices until this pass runs again.
      model_copy_pose(inst->node_sets[static_cast<std::size_t>(inst->current_node_set)],
                      inst->parts[static_cast<std::size_t>(inst->current_part)].copy.get(), inst->bone_scales);
    }
}

void draw_model_list(int list) {
  if (list < 0 || list >= kDrawLists) return;
  for (ModelInstance* inst = g_model_draw.lists[list]; inst; inst = inst->next) {
    if (!inst->enabled) continue;
    // The lights are blended before the callback runs, so light state set by the callback is not
    // overwritten by the blend.
    blend_instance_lights(*inst);
    if (inst->before_draw) inst->before_draw(inst, inst->before_user);
    inst->drawn_part = inst->current_part;
    InstancePart* part = in_range(inst->parts, inst->current_part)
                             ? &inst->parts[static_cast<std::size_t>(inst->current_part)]
                             : nullptr;
    if (part && part->copy) {
      RuntimeMesh* copy = part->copy.get();
      // A head drawn at a far level sits on the node after its bone, turned
      // by the attachment variant.
      for (const InstanceMesh& m : inst->meshes) {
        // Only the first visible mesh with a variant gets this treatment; the break below ends the
        // search.
        if (!m.visible || !m.variant || !m.copy) continue;
        std::size_t bone = m.bone;
        // A bone that is the last node has no following node to write into, so the step is left
        // out.
        if (bone + 1 < copy->node_matrices.size()) {
          D3DXMATRIX rot, move, turn;
          // Variant 1 turns by 70 degrees and moves 30 units along the bone's X axis; other
          // variants turn by 90 and move 140.
          D3DXMatrixRotationZ(&rot, (m.variant == 1 ? 70.0f : 90.0f) * D3DX_PI / 180.0f);
          D3DXMatrixTranslation(&move, m.variant == 1 ? 30.0f : 140.0f, 0.0f, 0.0f);
          D3DXMatrixMultiply(&turn, &rot, &move);
          D3DXMATRIX* nodes = mesh_node_matrices(copy);
          // The turn applies first, then the move, then the bone's matrix, so the move follows the
          // bone's axis and not the turned one. This overwrites a node of the copy, which the next
          // pose pass fills again.
          D3DXMatrixMultiply(&nodes[bone + 1], &turn, &nodes[bone]);
        }
        break;
      }
      // The part goes first: the attached pieces give only a node index and take their place from
      // this base until end_attach_draw.
      draw_attach_base(part->block, copy, inst->world);
      for (InstanceMorph& m : inst->morphs)
        if (m.visible && m.copy) draw_at_attach_node(m.block, m.copy.get(), m.bone);
      // A mesh with a variant uses the node written above: for bone 6 that is node 7, and without
      // a variant node 6.
      for (InstanceMesh& m : inst->meshes)
        if (m.visible && m.copy) draw_at_attach_node(m.block, m.copy.get(), m.bone + (m.variant != 0 ? 1 : 0));
      end_attach_draw();
    } else {
      // Without a part copy there are no nodes, so bones and variants play no role and each piece
      // uses its own transform.
      for (InstanceMorph& m : inst->morphs)
        if (m.visible && m.copy) draw_with_transform(m.block, m.copy.get(), m.transform, inst->world);
      for (InstanceMesh& m : inst->meshes)
        if (m.visible && m.copy) draw_with_transform(m.block, m.copy.get(), m.transform, inst->world);
    }
    // Runs for every enabled instance, even when no piece was drawn.
    if (inst->after_draw) inst->after_draw(inst, inst->after_user);
  }
}

namespace {

// The planar shadows of an instance's extra mesh: the shadow-plane row from
// the shadow values, the matrices of the type-4 shadow lights rebuilt from
// the light's position relative to the instance, and the extra's model
// drawn once per shadow matrix of the instance's light set.
void draw_planar_shadows(ModelInstance* inst, InstanceExtra& e, float s) {
  const float h = g_lights.shadow_plane_height;
  const float a = inst->long_shadow ? h * 4.0f : h;
  // The fade runs from height 0 to this edge, which is twice the plane height, or three times for
  // a long shadow.
  const float edge = inst->long_shadow ? h * 3.0f : h * 2.0f;
  const float g = g_lights.shadow_fade_start;
  // Heights are negative upward. With a plane height of -10 the edge is -20: at y = 0 the value is
  // s, at -10 it is halfway between s and g, and from -20 upward it is g. An edge of 0 or more
  // takes s directly, which also avoids a division by zero.
  const float value = edge >= 0.0f ? s : g + (1.0f - std::max(edge, inst->position[1]) / edge) * (s - g);
  if (a != 0.0f) set_shadow_plane(0.0f, a, value, g);
  // The clamp keeps the instance's set number inside the arrays, which are indexed with it below.
  const int set = std::clamp(inst->light_set, 0, kLightSets - 1);
  LightSet& lights = g_lights.sets[set];
  const int count = std::clamp(lights.shadow_count, 0, kShadowLights);
  for (int i = 0; i < count; ++i) {
    const ShadowLight& l = lights.shadow_lights[i];
    // Slots of other types keep the matrix they already hold.
    if (l.type != 4) continue;
    const float relative[3] = {l.position[0] - inst->position[0], l.position[1] - inst->position[1],
                               l.position[2] - inst->position[2]};
    // Each set has four matrix slots, so light 2 of set 1 uses slot 6. They are shared by the
    // instances of that set and are rebuilt for each one just before its draw.
    D3DXMATRIX& m = g_lights.shadow_matrices[set * kShadowLights + i];
    D3DXMatrixIdentity(&m);
    shadow_matrix(&m, relative, 0.0f, 999.9f, 0.0f, 0);
  }
  if (count == 0) return;
  // The pass mode is global screen state, so the earlier value is put back for the draws that
  // follow.
  const int pass = g_screen.pass_mode;
  g_screen.pass_mode = 2;
  draw_model_with_matrices(e.block, e.copy.get(), inst->world, count, &g_lights.shadow_matrices[set * kShadowLights]);
  g_screen.pass_mode = pass;
}

// A drop-shadow quad through the primitive drawer: the shadow texture,
// alpha blended, no depth test.
void draw_drop_shadow(const DropShadowRecord& r) {
  // The state is reset, changed and only then applied, so nothing left by an earlier primitive
  // carries over.
  reset_prim_draw_state();
  prim_no_depth();
  set_prim_cull(0);
  apply_prim_draw_state();
  bind_prim_texture(g_graphics_startup.shadow_texture);
  // Corners in quad order: two triangles (0, 1, 2) and (1, 3, 2).
  static constexpr int kOrder[4] = {0, 1, 3, 2};
  static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  PrimVertex v[4];
  for (int k = 0; k < 4; ++k) {
    // The corners run round the square but the vertices go row by row, so vertex 2 takes corner 3
    // with texture position (0, 1).
    const float* c = r.corners[kOrder[k]];
    v[k].x = c[0];
    v[k].y = c[1];
    v[k].z = c[2];
    v[k].u = kUv[k][0];
    v[k].v = kUv[k][1];
  }
  PrimObject quad;
  // Without a shadow texture the flag is left out and the quad is drawn untextured.
  quad.flags = kPrimKindQuads | (g_graphics_startup.shadow_texture ? kPrimTextured : 0);
  quad.count = 1;
  quad.alpha = r.alpha;
  quad.vertices = v;
  draw_prim_object(&quad);
}

}  // namespace

void model_shadow_pass() {
  // Light set-ups without shadows (type 4) place no drop shadows.
  if (!g_lights.shadows_enabled) return;
  // Only instances in list 1 cast shadows.
  for (ModelInstance* inst = g_model_draw.lists[1]; inst; inst = inst->next) {
    if (!inst->enabled || !in_range(inst->extras, inst->current_extra) || inst->shadow <= 0.0f) continue;
    InstanceExtra& e = inst->extras[static_cast<std::size_t>(inst->current_extra)];
    // Both shadows start from this strength; the drop shadow is also scaled by the set-up's
    // opacity.
    float s = inst->shadow_fade * inst->shadow;
    if (s > 0.0f && has_block(e.block) && e.copy) draw_planar_shadows(inst, e, s);
    float drop = s * g_lights.shadow_opacity;
    if (drop <= 0.0f || !e.draw) continue;
    // The drop shadow lies on the ground under the root node of the posed
    // part, or under the instance with its strength scaled by the height.
    float centre[3] = {inst->position[0], inst->position[1], inst->position[2]};
    if (in_range(inst->parts, inst->current_part) && inst->parts[static_cast<std::size_t>(inst->current_part)].copy &&
        !inst->parts[static_cast<std::size_t>(inst->current_part)].copy->node_matrices.empty()) {
      D3DXMATRIX w;
      D3DXMatrixMultiply(&w, &inst->parts[static_cast<std::size_t>(inst->current_part)].copy->node_matrices[0],
                         &inst->world);
      // Only x and z come from the root node. The quad keeps the instance's own height, so it does
      // not rise and fall with the root.
      centre[0] = w.m[3][0];
      centre[2] = w.m[3][2];
    } else {
      // At a height of -100 the strength is halved. The floor of 0.2 is reached at -160 and holds
      // above that.
      drop *= std::max(0.2f, 1.0f + 0.005f * inst->position[1]);
    }
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      e.draw->corners[k][0] = centre[0] + sx[k] * e.size;
      e.draw->corners[k][1] = centre[1];
      e.draw->corners[k][2] = centre[2] + sz[k] * e.size;
    }
    // A fade of 0.5, a shadow of 0.8 and an opacity of 0.7 give 0.28, stored as 71. The limit of
    // 255 keeps larger values from overflowing the byte.
    e.draw->alpha = static_cast<std::uint8_t>(std::min(255.0f, drop * 255.0f));
    draw_drop_shadow(*e.draw);
  }
}

void model_opaque_pass() {
  if (!g_model_draw.draw_enabled) return;
  begin_model_frame();
  draw_model_list(0);
  // The shadows come after list 0, so they blend over what that list has drawn.
  model_shadow_pass();
  // The shadows' primitive state leaves the model passes' depth and alpha
  // tests to be applied again.
  reset_model_depth_state();
  reset_model_alpha_test();
  end_model_frame();
}

// Needs the same draw switch as the opaque pass, and opens and closes its own model frame. List 1
// is drawn before list 2.
void model_main_pass() {
  if (!g_model_draw.draw_enabled) return;
  begin_model_frame();
  draw_model_list(1);
  draw_model_list(2);
  end_model_frame();
}
