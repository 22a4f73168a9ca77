// Work cells, shape channels and node-set preparation.
//
// Morph meshes are driven by shape channels: per channel a short key list
// of weights, stepped one frame at a time. Each morph slot of a model
// instance takes one work cell from the fixed WorkCellPool; the cell keeps
// the channel clip bound to it, its current frame and its current values.
//
// Channel clip (little-endian): byte 4 interpolation kind (4 keyed linear,
// any other value evaluates to 0), byte 5 channel count, u16 at 6 the length
// in frames, then one u16 per channel at 8: the offset of its key list from
// the clip start. Key list: u16 n, then n u16 keys, bits 0..10 the frame and
// bits 11..15 the value in 1/32. A clip whose key lists leave its bytes is
// not bound.
//
// Node-set preparation makes the bones of a model instance from its part's
// default pose (absolute matrices) and links the left-right mirror partners
// with the corrections the skeletal mirror needs.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct AnimPlayer;
struct BoneNode;

// A channel clip: its first byte and how many bytes may be read from there.
struct ChannelClip {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  explicit operator bool() const { return bytes != nullptr; }
};

struct WorkCell {
  ChannelClip clip;
  std::uint8_t used = 0;
  std::uint8_t count = 0;
  std::uint8_t spare = 0;
  std::uint8_t restart = 0;
  std::int32_t frame = 0;
  float* values = nullptr;  // `count` floats on the game heap, null for count 0
};

inline constexpr int kWorkCellCount = 105;

// The fixed cell table. Reset: work_cell_pool_reset (tests; cells live from
// a morph's attach to its detach).
struct WorkCellPool {
  WorkCell cells[kWorkCellCount];
};
extern WorkCellPool g_work_cells;
void work_cell_pool_reset();

WorkCell* pool_alloc_cell(int count);
void pool_free_cell(WorkCell* cell);
void cell_bind_clip(WorkCell* cell, const ChannelClip& clip);
int cell_clip_length(const WorkCell* cell);
void cell_set_frame(WorkCell* cell, int frame);
int cell_step(WorkCell* cell, int loop);
void cell_copy_values(const WorkCell* cell, float* destination);

// A key list at `list` in the clip (checked by the binding).
float channel_value(const ChannelClip& clip, std::uint32_t list, int frame, float current);
float channel_value_zero(const ChannelClip& clip, std::uint32_t list, int frame, float current);

// Node-set preparation from `count` default matrices (absolute, one per node).
void node_set_copy_default_pose(AnimPlayer* pose, const plat::D3DXMATRIX* defaults, int count);
void node_set_local_from_default(BoneNode* nodes, const plat::D3DXMATRIX* defaults, int count);
// One byte per node: 255 no partner, its own index a bone that mirrors
// itself, else the index of its partner.
void node_set_link_mirrors(AnimPlayer* pose, const std::uint8_t* mirror_table, int count);
