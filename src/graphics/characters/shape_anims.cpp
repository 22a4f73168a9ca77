/*
 * Picks the clips that move a model's face and its two paired shapes, binds them to the work cells
 * of its instance and evaluates them. update_shape_anims settles the mode, from the motion record
 * if that carries shapes of its own, otherwise often from a random face choice.
 * charmodel_set_shape_anims turns the mode into three clips and reports whether they have run out,
 * which makes way for a new choice. The resulting weights are copied into the shape values of the
 * morph's copy.
 */
#include "graphics/characters/shape_anims.h"

#include <algorithm>

#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/work_cells.h"
#include "graphics/data/mesh.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

ShapeAnimState g_shape_anims;
void reset_shape_anims() { g_shape_anims = ShapeAnimState{}; }

namespace {

// First face-animation table (shape set A), second (defaults and chosen
// faces), third (shape set B), fourth (defaults and chosen pairs).
enum FaceTable { kFacesBySet = 0, kFaces = 1, kPairsBySet = 2, kPairs = 3 };

struct ShapeClips {
  ChannelClip clip[3];
};

// Both ends are included, and high must not be below low. From state 1 the next state is
// 1103527590, whose upper 16 bits are 16838, so random_between(1, 5) gives 1 + 16838 mod 5 = 4.
int random_between(int low, int high) {
  std::uint32_t& r = g_shape_anims.random;
  r = r * 1103515245u + 12345u;
  return low + static_cast<int>((r >> 16) % static_cast<std::uint32_t>(high - low + 1));
}

// The clip at a u16 offset from the start of a region; none for 0 or an
// offset outside the region.
ChannelClip clip_at(const ChannelClip& region, std::uint32_t at) {
  if (!region || at == 0 || at >= region.size) return {};
  return ChannelClip{region.bytes + at, region.size - at};
}

// Clip n (0 to 2) has its offset at byte 2 + 2n, behind the kind word, so a row shorter than 8
// bytes yields none.
ChannelClip row_clip(int table, int row, int n) {
  const ChannelClip r = face_anim_row(table, row);
  if (!r || r.size < 8) return {};
  return clip_at(r, plat::load_u16_le(r.bytes + 2 + 2 * n));
}

// A missing row gives -1, which no u16 kind word can equal.
int row_kind(int table, int row) {
  const ChannelClip r = face_anim_row(table, row);
  return r && r.size >= 2 ? plat::load_u16_le(r.bytes) : -1;
}

const std::uint8_t* record_bytes(const MotionRecord* m) {
  return m && in_arena(m, sizeof(MotionRecord)) ? m->bytes : nullptr;
}

// The shape block of a record, bounded by the memory that holds it.
ChannelClip shape_block(const MotionRecord* m) {
  const std::uint8_t* b = record_bytes(m);
  if (!b) return {};
  const std::uint16_t off = plat::load_u16_le(b + motion_field::kShapeBlock);
  if (!off) return {};
  const ArenaAddr at = arena_addr(m) + off;
  // The block stores no size of its own, so it is given all the bytes up to the end of main
  // memory; cell_bind_clip later checks the clip's key lists against that bound.
  if (at >= main_memory_end()) return {};
  const std::uint32_t size = main_memory_end() - at;
  const auto* bytes = static_cast<const std::uint8_t*>(arena_ptr(at, size));
  return bytes ? ChannelClip{bytes, size} : ChannelClip{};
}

ShapeClips clips_of_record(const MotionRecord* m) {
  ShapeClips s;
  const std::uint8_t* b = record_bytes(m);
  if (!b) return s;
  // A record's own block wins outright: even one too short for its three offsets ends the search
  // with empty clips and does not fall back to the tables.
  if (const ChannelClip block = shape_block(m)) {
    if (block.size >= 6)
      for (int i = 0; i < 3; ++i) s.clip[i] = clip_at(block, plat::load_u16_le(block.bytes + 2 * i));
    return s;
  }
  int a = b[motion_field::kShapeA];
  if (a <= 1) {
    s.clip[0] = row_clip(kFaces, 9, 0);
  } else {
    // A set past the table takes its last usable row; the loaded record
    // itself is left as it is.
    const int rows = face_anim_row_count(kFacesBySet);
    if (a - 2 >= rows) a = rows - 1;
    s.clip[0] = row_clip(kFacesBySet, a - 2, 0);
  }
  // Sets 0 and 1 share the default pair row 0; from 2 up the row is the set less two, so set 5
  // reads row 3.
  const int bset = b[motion_field::kShapeB];
  const int table = bset <= 1 ? kPairs : kPairsBySet;
  const int row = bset <= 1 ? 0 : bset - 2;
  s.clip[1] = row_clip(table, row, 1);
  s.clip[2] = row_clip(table, row, 2);
  return s;
}

WorkCell* morph_cell(ModelInstance* inst, int n) {
  return n < static_cast<int>(inst->morphs.size()) ? inst->morphs[static_cast<std::size_t>(n)].cell : nullptr;
}

// The frame the channels are set to in the model's current mode.
int shape_frame(const CharacterModel* model, int frame) { return model->anim_mode == 4 ? model->anim_frame : frame; }

}  // namespace

bool charmodel_set_shape_anims(CharacterModel* model, const MotionRecord* motion, int frame, bool mirrored) {
  ModelInstance* inst = model && model->state == 2 ? model->instance : nullptr;
  if (!inst) return true;
  ShapeClips s;
  switch (model->anim_mode) {
    case 1: s = clips_of_record(motion); break;
    case 2: s = clips_of_record(motion_record(model->anim_a)); break;
    case 3:
      s.clip[0] = row_clip(kFacesBySet, model->anim_a, 0);
      s.clip[1] = row_clip(kPairsBySet, model->anim_b, 1);
      s.clip[2] = row_clip(kPairsBySet, model->anim_b, 2);
      break;
    case 4: {
      s.clip[0] = row_clip(kFaces, model->anim_a, 0);
      // A face row of kind 3 brings its own paired clips; with any other kind they come from pair
      // row anim_b.
      const bool same_row = row_kind(kFaces, model->anim_a) == 3;
      const int table = same_row ? kFaces : kPairs;
      const int row = same_row ? model->anim_a : model->anim_b;
      s.clip[1] = row_clip(table, row, 1);
      s.clip[2] = row_clip(table, row, 2);
      break;
    }
    default: break;
  }
  if (mirrored) std::swap(s.clip[1], s.clip[2]);
  int longest = 0;
  for (int i = 0; i < 3; ++i) {
    WorkCell* cell = morph_cell(inst, i);
    if (!cell) continue;
    // Binding rewinds the cell, so it is done only when the clip changes. If the cell refuses the
    // clip, the length below is that of the clip still bound.
    if (cell->clip.bytes != s.clip[i].bytes) cell_bind_clip(cell, s.clip[i]);
    longest = std::max(longest, cell_clip_length(cell));
  }
  return shape_frame(model, frame) >= longest;
}

void update_shape_anims(CharacterModel* model, const MotionRecord* motion, int frame, bool mirrored) {
  ModelInstance* inst = model && model->state == 2 ? model->instance : nullptr;
  if (!inst || inst->morphs.empty()) return;
  const std::uint8_t* b = record_bytes(motion);
  // Set numbers 0 and 1 stand for the defaults, so they do not count as shapes of the record's
  // own.
  const bool from_record =
      b && (plat::load_u16_le(b + motion_field::kShapeBlock) != 0 || b[motion_field::kShapeA] > 1 ||
            b[motion_field::kShapeB] > 1);
  if (from_record)
    model->anim_mode = 1;
  else if (model->anim_mode == 1)
    model->anim_mode = 0;
  if (model->anim_mode == 0) {
    // Shape A can only be 0 or 1 here, since a larger value has already put the model in mode 1. A
    // 1 draws from face rows 1 to 5 for the home side and 6 to 9 for the other; a 0, or no record,
    // draws from rows 10 to 12 with a pair row.
    if (b && b[motion_field::kShapeA] != 0) {
      model->anim_a = static_cast<std::uint8_t>(model->side == g_charmodels.home_side ? random_between(1, 5)
                                                                                      : random_between(6, 9));
      model->anim_b = 255;
    } else {
      model->anim_a = static_cast<std::uint8_t>(random_between(10, 12));
      model->anim_b = static_cast<std::uint8_t>(random_between(1, 2));
    }
    model->anim_mode = 4;
    model->anim_frame = 0;
  } else if (model->anim_frame < 255) {
    ++model->anim_frame;
  }
  // Taken before the call below, because a finished animation sets the mode to 0 and shape_frame
  // would then return the motion's frame.
  const int at = shape_frame(model, frame);
  if (charmodel_set_shape_anims(model, motion, frame, mirrored) && model->anim_mode == 4) model->anim_mode = 0;
  // Culled and reduced models still choose faces and count frames; only the evaluation is skipped,
  // so the animation is at the right frame when they return.
  if (model->culled || model->lod > 0) return;
  for (int i = 0; i < 3 && i < static_cast<int>(inst->morphs.size()); ++i) {
    InstanceMorph& m = inst->morphs[static_cast<std::size_t>(i)];
    if (!m.cell) continue;
    // Setting the frame raises the restart flag, so the step evaluates this very frame and not the
    // one after it.
    cell_set_frame(m.cell, at);
    cell_step(m.cell, 0);
    if (m.copy && m.cell->values)
      std::copy_n(m.cell->values, std::min<std::size_t>(m.cell->count, m.copy->shape_values.size()),
                  m.copy->shape_values.begin());
  }
}
