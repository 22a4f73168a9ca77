/*
 * Hands out cells from a fixed pool, plays keyed weight channels in them, and prepares the bone
 * lists for skeletal animation. A cell is allocated for a channel count, bound to a clip and then
 * stepped: cell_step moves the frame and channel_value works out a weight from the key list and
 * the weight before it. Binding checks the offsets, so evaluation reads them without further
 * tests. For bones, the default pose must be copied before mirrors are linked, as linking compares
 * the rest rotations stored there.
 */
#include "graphics/characters/work_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/data/mesh_math.h"
#include "graphics/data/skeletal_anim.h"
#include "platform/byte_order.h"
#include "graphics/data/view_params.h"
#include "core/memory_area.h"
#include "ui2d/debug_print.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;

WorkCellPool g_work_cells;

namespace {

constexpr std::uint8_t kKindKeyedLinear = 4;
constexpr std::uint32_t kChannelOffsets = 8;

int clip_kind(const ChannelClip& c) { return c.bytes[4]; }
int clip_count(const ChannelClip& c) { return c.bytes[5]; }
int clip_length(const ChannelClip& c) { return plat::load_u16_le(c.bytes + 6); }
std::uint32_t clip_list(const ChannelClip& c, int i) { return plat::load_u16_le(c.bytes + kChannelOffsets + 2 * i); }
std::uint16_t key_at(const ChannelClip& c, std::uint32_t list, int i) {
  return plat::load_u16_le(c.bytes + list + 2 + 2 * i);
}
int key_frame(std::uint16_t k) { return k & 0x7ff; }
// The key 0x8004 is frame 4 with value 16, so 16/32 = 0.5. The largest value is 31/32.
float key_value(std::uint16_t k) { return static_cast<float>(k >> 11) / 32.0f; }

// Header, offsets and every key list inside the clip's bytes.
bool channel_clip_sound(const ChannelClip& c) {
  // Offsets and counts are 16-bit and are summed in 32 bits, so these bounds cannot wrap. The
  // order of the keys is not checked.
  if (!c || c.size < kChannelOffsets) return false;
  const int count = clip_count(c);
  if (kChannelOffsets + 2u * count > c.size) return false;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t list = clip_list(c, i);
    if (list + 2u > c.size) return false;
    if (list + 2u + 2u * plat::load_u16_le(c.bytes + list) > c.size) return false;
  }
  return true;
}

bool in_pool(const WorkCell* cell) {
  return cell >= g_work_cells.cells && cell < g_work_cells.cells + kWorkCellCount;
}

}  // namespace

void work_cell_pool_reset() {
  // The value arrays are freed first, because the assignment below would lose their pointers.
  for (WorkCell& cell : g_work_cells.cells) pool_free_cell(&cell);
  g_work_cells = WorkCellPool{};
}

// Takes the first unused cell, with its weights at zero. The count is kept in one byte, so it must
// stay within 255. A full pool gives null, which callers must handle.
WorkCell* pool_alloc_cell(int count) {
  for (WorkCell& cell : g_work_cells.cells) {
    if (cell.used) continue;
    cell = WorkCell{};
    cell.used = 1;
    cell.count = static_cast<std::uint8_t>(count);
    if (cell.count != 0) cell.values = static_cast<float*>(heap_calloc(cell.count, sizeof(float)));
    return &cell;
  }
  return_null("クラスターのワークが足りない\n");
  return nullptr;
}

void pool_free_cell(WorkCell* cell) {
  // A cell outside the pool or already freed is ignored, so freeing twice does nothing.
  if (!cell || !in_pool(cell) || !cell->used) return;
  if (cell->values) heap_free(cell->values);
  *cell = WorkCell{};
}

void cell_bind_clip(WorkCell* cell, const ChannelClip& clip) {
  if (!cell) return;
  if (!clip) {
    cell->clip = ChannelClip{};
    if (cell->values) std::fill(cell->values, cell->values + cell->count, 0.0f);
    return;
  }
  // One key-list offset is read per channel of the cell, so the counts must agree; a refused clip
  // leaves the earlier binding in place. An accepted one keeps the current weights, from which
  // channel_value eases into the first key.
  if (!channel_clip_sound(clip) || clip_count(clip) != cell->count) return;
  cell->clip = clip;
  cell->frame = 0;
  cell->restart = 1;
}

int cell_clip_length(const WorkCell* cell) { return cell && cell->clip ? clip_length(cell->clip) : 0; }

void cell_set_frame(WorkCell* cell, int frame) {
  cell->frame = frame;
  cell->restart = 1;
}

// Returns 1 when there is nothing to play or the last frame is reached without looping. With
// length 10 the frames are 0 to 9: the step that evaluates 9 returns 1, and later steps evaluate 9
// again.
int cell_step(WorkCell* cell, int loop) {
  if (!cell || !cell->used || !cell->clip) return 1;
  const int length = clip_length(cell->clip);
  if (length <= 0) return 1;
  if (cell->restart)
    cell->restart = 0;
  else
    cell->frame += 1;
  cell->frame = std::clamp(cell->frame, 0, length - 1);
  const auto evaluate = clip_kind(cell->clip) == kKindKeyedLinear ? channel_value : channel_value_zero;
  for (int i = 0; i < cell->count && cell->values; ++i)
    cell->values[i] = evaluate(cell->clip, clip_list(cell->clip, i), cell->frame, cell->values[i]);
  if (cell->frame < length - 1) return 0;
  if (!loop) return 1;
  cell->frame = 0;
  // Without the flag the next step would advance first and skip frame 0.
  cell->restart = 1;
  return 0;
}

// The destination needs room for the cell's count of floats and is left untouched if the cell has
// no values.
void cell_copy_values(const WorkCell* cell, float* destination) {
  if (cell->values) std::memcpy(destination, cell->values, sizeof(float) * cell->count);
}

float channel_value(const ChannelClip& clip, std::uint32_t list, int f, float x) {
  const int n = plat::load_u16_le(clip.bytes + list);
  if (n == 0) return 0.0f;
  const std::uint16_t first = key_at(clip, list, 0);
  // Before the first key the weight closes an equal share of the remaining gap each frame. With a
  // first key of 0.5 at frame 4 and a weight of 0, frames 0 to 3 give 0.125, 0.25, 0.375 and 0.5.
  if (f < key_frame(first)) return x + (key_value(first) - x) / static_cast<float>(key_frame(first) - f);
  if (n == 1) return key_value(first);
  const std::uint16_t last = key_at(clip, list, n - 1);
  if (key_frame(last) < f) return key_value(last);
  // The last key a with frame(a) <= f; its successor b has frame(b) >= f.
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (key_frame(key_at(clip, list, mid)) <= f)
      lo = mid;
    else
      hi = mid;
  }
  const std::uint16_t a = key_at(clip, list, lo), b = key_at(clip, list, hi);
  const int fa = key_frame(a), fb = key_frame(b);
  // Two keys on the same frame would otherwise divide by zero.
  if (fb <= fa) return key_value(a);
  // Between 0 at frame 0 and 0.5 at frame 8, frame 2 gives 0.5 * 2 / 8 = 0.125.
  return key_value(a) + (key_value(b) - key_value(a)) * static_cast<float>(f - fa) / static_cast<float>(fb - fa);
}

float channel_value_zero(const ChannelClip&, std::uint32_t, int, float) { return 0.0f; }

// --- node sets ---

void node_set_copy_default_pose(AnimPlayer* pose, const D3DXMATRIX* defaults, int count) {
  int i = 0;
  for (BoneNode* n = pose->nodes; n && i < count; n = n->next, ++i) {
    n->matrix = defaults[i];
    plat::D3DXQuaternionRotationMatrix(&n->rest_rotation, &defaults[i]);
  }
  // Bits 2, 6 and 7 of the flags survive; the others are cleared before the matrix flag is set.
  pose->flags = static_cast<std::uint8_t>((pose->flags & 0xc4) | kPoseMatrices);
}

void node_set_local_from_default(BoneNode* nodes, const D3DXMATRIX* defaults, int count) {
  int i = 0;
  // All absolute matrices are written before any is made relative, so a parent's matrix is ready
  // wherever it stands in the list.
  for (BoneNode* n = nodes; n && i < count; n = n->next, ++i) n->matrix = defaults[i];
  i = 0;
  for (BoneNode* n = nodes; n && i < count; n = n->next, ++i) {
    D3DXMATRIX relative = n->matrix;
    if (n->parent) {
      D3DXMATRIX inverse;
      matrix_invert_rigid(&n->parent->matrix, &inverse);
      // With row vectors, the bone's matrix times its parent's inverse is the bone in parent
      // space: unrotated, a bone at height 5 under a parent at 3 gets a local height of 2.
      plat::D3DXMatrixMultiply(&relative, &n->matrix, &inverse);
    }
    plat::D3DXQuaternionRotationMatrix(&n->local_rotation, &relative);
    n->local_position = plat::D3DXVECTOR4{relative.m[3][0], relative.m[3][1], relative.m[3][2], 1.0f};
    n->rot_key_a = n->local_rotation;
    n->pos_key_a = n->local_position;
  }
}

void node_set_link_mirrors(AnimPlayer* pose, const std::uint8_t* mirror_table, int count) {
  std::vector<BoneNode*> index;
  for (BoneNode* n = pose->nodes; n && static_cast<int>(index.size()) < count; n = n->next) index.push_back(n);
  const int nodes = static_cast<int>(index.size());
  static constexpr D3DXQUATERNION kIdentity{0, 0, 0, 1};
  static constexpr D3DXQUATERNION kHalfTurnY{0, 1, 0, 0};
  for (int i = 0; i < nodes; ++i) {
    BoneNode* n = index[i];
    const int m = mirror_table[i];
    n->mirror_partner = nullptr;
    n->self_mirrored = 0;
    if (m == 255 || m >= nodes) continue;  // no partner (an index outside the set is none)
    if (m == i) {
      n->self_mirrored = 1;
      continue;
    }
    BoneNode* p = index[m];
    n->mirror_partner = p;
    // A pair is solved once, at its lower index, for both bones. With entries 2 to 5 and 5 to 2,
    // node 2 sets both references and node 5 only its partner, so the table must name the pair
    // both ways.
    if (i > m) continue;
    const D3DXQUATERNION rest_conj = quat_conjugate(n->rest_rotation);
    D3DXQUATERNION r;
    // r is the turn between the two rest rotations; the branches below choose the corrections by
    // its axis.
    plat::D3DXQuaternionMultiply(&r, &p->rest_rotation, &rest_conj);
    auto significant = [](float c) { return std::fabs(c) > 0.001f; };
    if (r.w >= 0.999f) {
      n->mirror_reference = p->mirror_reference = kIdentity;
    } else if (significant(r.x) && !significant(r.y) && !significant(r.z)) {
      n->mirror_reference = D3DXQUATERNION{0, 0, 1, 0};
      p->mirror_reference = kIdentity;
    } else if (!significant(r.x) && !significant(r.z)) {
      // A turn about Y alone needs no correction. An r with w near -1 and the rest near 0, which
      // is the same rotation as w near 1, also ends here.
      n->mirror_reference = kIdentity;
      p->mirror_reference = kIdentity;
    } else if (!significant(r.x) && !significant(r.y) && significant(r.z)) {
      n->mirror_reference = D3DXQUATERNION{1, 0, 0, 0};
      p->mirror_reference = kIdentity;
    } else {
      // For a mixed axis each bone gets a half turn about Y combined with the difference, taken in
      // opposite directions for the two.
      const D3DXQUATERNION r_conj = quat_conjugate(r);
      plat::D3DXQuaternionMultiply(&n->mirror_reference, &kHalfTurnY, &r_conj);
      plat::D3DXQuaternionMultiply(&p->mirror_reference, &kHalfTurnY, &r);
    }
  }
}
