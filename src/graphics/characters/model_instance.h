// Model instances and draw lists: one drawable 3D object (a character, the
// ball, a prop) with runtime copies of the model blocks it draws, its node
// sets, placement and per-draw light and shadow values, kept in one of three
// draw lists and brought to the screen by the pose, opaque (with shadows) and
// main passes of the task list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/data/skeletal_anim.h"
#include "graphics/renderer/model_data.h"
#include "platform/d3dx8.h"

inline constexpr int kDrawLists = 3;
// Frames per second of model animation: the animation time scale that
// setup_model_frame sets (frames_to_seconds divides by it).
inline constexpr float kModelFrameRate = 60.0f;
// The most parts, morphs, meshes, extras or node sets an instance may have.
inline constexpr int kInstanceSlotLimit = 32;

// One node set: the bone nodes of the part with the most nodes, linked in
// node order with their parents and mirror partners, and the animation
// player (the pose work) that poses them. Node matrices are model space.
// The nodes link to each other, so a set is moved, never copied.
struct NodeSet {
  std::vector<BoneNode> nodes;
  AnimPlayer pose;
  NodeSet() = default;
  NodeSet(NodeSet&&) = default;
  NodeSet& operator=(NodeSet&&) = default;
  NodeSet(const NodeSet&) = delete;
  NodeSet& operator=(const NodeSet&) = delete;
  int count() const { return static_cast<int>(nodes.size()); }
};

struct WorkCell;

struct InstancePart {
  MeshData block;
  std::unique_ptr<RuntimeMesh> copy;
};

struct InstanceMorph {
  std::uint8_t visible = 0;
  MeshData block;
  std::unique_ptr<RuntimeMesh> copy;
  std::uint8_t bone = 0;
  const plat::D3DXMATRIX* transform = nullptr;
  // The shape channels' work cell, sized by the block's channel count (null
  // when the pool is full).
  WorkCell* cell = nullptr;
};

struct InstanceMesh {
  std::uint8_t visible = 0;
  MeshData block;
  std::unique_ptr<RuntimeMesh> copy;
  std::uint8_t bone = 0;
  std::uint8_t variant = 0;  // 0 none, 1 or 2: the head moved onto the next node
  std::uint8_t byte_flag = 0;
  const plat::D3DXMATRIX* transform = nullptr;
};

// A drop-shadow quad drawn by the shadow pass.
struct DropShadowRecord {
  float corners[4][3] = {};
  std::uint8_t alpha = 0;
};

struct InstanceExtra {
  std::unique_ptr<RuntimeMesh> copy;
  RuntimeMesh* source = nullptr;  // the part copy whose pose it follows
  MeshData block;
  DropShadowRecord* draw = nullptr;
  float size = 0.0f;
};

struct ModelInstance;
using ModelDrawCallback = void (*)(ModelInstance*, std::uint32_t user);

struct ModelInstance {
  std::uint8_t enabled = 0;
  std::uint8_t linked = 0;
  std::uint8_t draw_list = 0;
  std::uint8_t node_set_count = 0;
  std::uint8_t part_count = 0;
  std::uint8_t morph_count = 0;
  std::uint8_t mesh_count = 0;
  std::uint8_t extra_count = 0;
  std::uint8_t long_shadow = 0;
  std::uint8_t state = 0;
  std::uint8_t quaternion_mode = 0;
  std::vector<NodeSet> node_sets;
  std::vector<InstancePart> parts;
  std::vector<InstanceMorph> morphs;
  std::vector<InstanceMesh> meshes;
  std::vector<InstanceExtra> extras;
  int current_node_set = -1, drawn_node_set = -1;
  int current_part = -1, drawn_part = -1;
  int current_extra = -1;
  float quaternion[4] = {0, 0, 0, 1};
  plat::D3DXMATRIX world;
  plat::D3DXMATRIX root;
  float position[4] = {0, 0, 0, 1};
  float angles[3] = {0, 0, 0};
  float scale_w = 1.0f;
  const float (*bone_scales)[4] = nullptr;  // 19 scale vectors or null
  float colour[4] = {1, 1, 1, 1};
  float shade = 1.0f;
  float shadow = 1.0f;
  float shadow_fade = 1.0f;
  int light_set = 0;
  ModelDrawCallback before_draw = nullptr, after_draw = nullptr;
  std::uint32_t before_user = 0, after_user = 0;
  // Colour table of scene models (one RGBA per node), or empty.
  std::vector<float> colour_table;
  ModelInstance* next = nullptr;
};

// Lifetime: the whole run; the draw lists hold instances their owners made.
// clear_model_flags / setup_model_frame reset the flags (setup_model_frame
// also sets the animation time scale to kModelFrameRate); reset_model_lists
// (tests) empties the lists without destroying anything.
struct ModelDrawState {
  ModelInstance* lists[kDrawLists] = {};
  std::uint8_t pose_enabled = 0;
  std::uint8_t draw_enabled = 0;
  plat::D3DXMATRIX identity;
  std::uint32_t shadow_texture = 0;
};
extern ModelDrawState g_model_draw;
void reset_model_lists();

// Null when a count is above kInstanceSlotLimit.
ModelInstance* model_create(int node_sets, int parts, int morphs, int meshes, int extras);
void model_destroy(ModelInstance* instance);
void model_link_draw_list(ModelInstance* instance, int list);
void model_unlink_draw_list(ModelInstance* instance);
void model_set_draw_callback(ModelInstance* instance, ModelDrawCallback function, std::uint32_t user);

// The attach calls return 0 when the block is usable, 1 when n is outside
// the instance's slots or the block was refused (the slot then stays empty
// or draws nothing).
int model_attach_part(ModelInstance* instance, int n, const MeshData& block);
void model_detach_part(ModelInstance* instance, int n);
int model_attach_morph(ModelInstance* instance, int n, const MeshData& block);
void model_detach_morph(ModelInstance* instance, int n);
void model_set_morph_bone(ModelInstance* instance, int n, int bone);
void model_set_morph_transform(ModelInstance* instance, int n, const plat::D3DXMATRIX* matrix);
int model_attach_mesh(ModelInstance* instance, int n, const MeshData& block);
void model_detach_mesh(ModelInstance* instance, int n);
void model_set_mesh_bone(ModelInstance* instance, int n, int bone);
void set_part_slot_data(ModelInstance* instance, int n, const plat::D3DXMATRIX* matrix);
int model_attach_extra_mesh(ModelInstance* instance, int n, const MeshData& block);
void model_detach_extra_mesh(ModelInstance* instance, int n);
void model_set_extra_draw(ModelInstance* instance, int n, DropShadowRecord* record, float size);
void model_clear_extra_draw(ModelInstance* instance, int n);

// Node sets from the part with the most nodes, posed in the default pose.
// The parents come from the part's parent table: one 16-bit index per node
// right after its node records (-1 none); a node whose parent does not come
// before it, or a part whose block ends before the table, has none.
void model_build_node_sets(ModelInstance* instance, const std::uint8_t* mirror_table);
void model_make_node_set(ModelInstance* instance, int n, int node_count, const std::uint8_t* mirror_table);
// A node set of `node_count` nodes on an instance's parts, posed in the
// default pose, outside the instance (the set model_make_node_set builds).
void node_set_build(NodeSet& set, const ModelInstance& instance, int node_count, const std::uint8_t* mirror_table);
// A node set from a skeleton given as data: each node's parent (-1 none;
// parents precede their children), its default matrix and the mirror
// partners of the first 19 nodes (null: none).
void node_set_build_from(NodeSet& set, const int* parents, const plat::D3DXMATRIX* defaults, int node_count,
                         const std::uint8_t* mirror_table);
// The node count of the instance's part with the most nodes.
int model_most_nodes(const ModelInstance& instance);
void model_free_node_sets(ModelInstance* instance);
// Parent of each of a part's nodes (-1 none), from its parent table.
std::vector<int> model_part_parents(const MeshData& block);
// Starts a clip on every node set `seconds` in and poses it.
void model_play_on_node_sets(ModelInstance* instance, const AnimData& clip, float seconds);
// Starts a clip on the first node set `frames` animation frames in; false
// when the clip is refused (the player keeps its clip).
bool model_start_clip(ModelInstance* instance, const AnimData& clip, float frames);
// The player of the current node set, or null.
AnimPlayer* model_current_pose(ModelInstance* instance);
void model_copy_pose(NodeSet& pose, RuntimeMesh* copy, const float (*bone_scales)[4]);

using ModelPartOp = void (*)(const MeshData& block, RuntimeMesh* copy, std::uint32_t a, std::uint32_t b);
void for_each_model_part(ModelInstance* instance, ModelPartOp op, std::uint32_t a, std::uint32_t b);
void model_set_texture(ModelInstance* instance, int id, std::uint32_t texture);
void model_set_pixel_texture(ModelInstance* instance, int id, std::uint32_t texture);
void model_set_palette_texture(ModelInstance* instance, int id, std::uint32_t texture);
void model_set_texture_enabled(ModelInstance* instance, int id, int on);
void model_set_texture_offset(ModelInstance* instance, int id, float u, float v);
void model_set_texture_scale(ModelInstance* instance, int id, float su, float sv);
void model_part_set_texture(ModelInstance* instance, int n, int id, std::uint32_t texture);
void model_part_set_pixel_texture(ModelInstance* instance, int n, int id, std::uint32_t texture);
void model_mesh_set_pixel_texture(ModelInstance* instance, int n, int id, std::uint32_t texture);
void model_morph_set_pixel_texture(ModelInstance* instance, int n, int id, std::uint32_t texture);
void model_set_part_mask(ModelInstance* instance, int sub_part, std::uint32_t mask);

void set_model_pose_enabled(int on);
int get_model_pose_enabled();
void set_model_rendering(int on);
int get_model_draw_enabled();
void clear_model_flags();
void setup_model_frame();

// World matrix of an instance from its angles (or quaternion) and position.
void model_compute_world(ModelInstance* instance);
// The task-list passes.
void model_pose_pass();
void model_opaque_pass();
void model_shadow_pass();
void model_main_pass();
// Draws the enabled instances of one list.
void draw_model_list(int list);
