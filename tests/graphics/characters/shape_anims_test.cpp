#include "graphics/characters/shape_anims.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/work_cells.h"
#include "graphics/data/mesh.h"
#include "graphics/renderer/renderer_test_device.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "writers/clip_writer.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"

namespace {

// A two-channel clip holding `value` (in 1/32) on both channels for `length` frames.
std::vector<std::uint8_t> flat_clip(std::uint8_t value, std::uint16_t length = 4) {
  writers::ChannelClipSpec spec;
  spec.length = length;
  spec.channels = {{{0, value}}, {{0, value}}};
  return writers::write_channel_clip(spec);
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { plat::store_u16_le(b.data() + at, v); }

// A face-animation row: kind word, three offsets, then the clips.
std::vector<std::uint8_t> row(std::uint16_t kind, std::uint8_t first, std::uint8_t left, std::uint8_t right,
                              std::uint16_t length = 4) {
  std::vector<std::uint8_t> r(8, 0);
  put16(r, 0, kind);
  const std::uint8_t values[3] = {first, left, right};
  for (int i = 0; i < 3; ++i) {
    if (!values[i]) continue;
    put16(r, 2 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(r.size()));
    const auto c = flat_clip(values[i], length);
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

// A table block as it comes from the load queue: count, table offset, the
// offsets, then the rows.
void load_table(int table, const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> b(8 + 4 * rows.size(), 0);
  plat::store_u32_le(b.data(), static_cast<std::uint32_t>(rows.size()));
  plat::store_u32_le(b.data() + 4, 8);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    plat::store_u32_le(b.data() + 8 + 4 * i, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), rows[i].begin(), rows[i].end());
  }
  void* data = heap_malloc(b.size());
  ASSERT_NE(data, nullptr);
  std::memcpy(data, b.data(), b.size());
  startup_table_loaded(kFirstFaceAnimFile + static_cast<FileId>(table), data, static_cast<std::uint32_t>(b.size()));
}

class ShapeAnims : public ModelDrawTest {
 protected:
  void SetUp() override {
    ModelDrawTest::SetUp();
    reset_character_models();
    reset_graphics_startup();
    work_cell_pool_reset();
    reset_shape_anims();
    writers::MeshDataSpec spec = writers::make_drop_shadow_mesh(10, 0x53484131);
    spec.shape_channels = 2;
    morph_ = writers::write_mesh_data(spec);
    model_ = charmodel_create(3);
    // The figure's own empty instance gives way to one with three morphs.
    model_destroy(model_->instance);
    model_->instance = model_create(0, 0, 3, 0, 0);
    for (int i = 0; i < 3; ++i)
      model_attach_morph(model_->instance, i, MeshData{morph_.data(), static_cast<std::uint32_t>(morph_.size())});
    model_->state = 2;
    record_ = static_cast<MotionRecord*>(heap_malloc(512));
    std::memset(static_cast<void*>(record_), 0, 512);
  }
  void TearDown() override {
    heap_free_if_managed(record_);
    reset_character_models();
    reset_graphics_startup();
    work_cell_pool_reset();
    ModelDrawTest::TearDown();
  }
  float weight(int morph) const {
    const auto& m = model_->instance->morphs[static_cast<std::size_t>(morph)];
    return m.copy && !m.copy->shape_values.empty() ? m.copy->shape_values[0] : -1.0f;
  }
  // Gives the record a shape block with the three clips (values in 1/32).
  void record_shape_block(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(record_);
    plat::store_u16_le(bytes + motion_field::kShapeBlock, 32);
    std::size_t at = 32 + 6;
    const std::uint8_t values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      const auto clip = flat_clip(values[i]);
      plat::store_u16_le(bytes + 32 + 2 * i, static_cast<std::uint16_t>(at - 32));
      std::memcpy(bytes + at, clip.data(), clip.size());
      at += clip.size();
    }
  }
  std::vector<std::uint8_t> morph_;
  CharacterModel* model_ = nullptr;
  MotionRecord* record_ = nullptr;
};

TEST_F(ShapeAnims, TheMotionsShapeBlockDrivesTheThreeMorphsAndMirroringSwapsThePair) {
  ASSERT_NE(model_->instance->morphs[0].cell, nullptr) << "an attached morph takes a work cell";
  ASSERT_EQ(model_->instance->morphs[0].cell->count, 2);
  record_shape_block(8, 16, 24);
  update_shape_anims(model_, record_, 1, false);
  EXPECT_EQ(model_->anim_mode, 1u);
  EXPECT_FLOAT_EQ(weight(0), 0.25f);
  EXPECT_FLOAT_EQ(weight(1), 0.5f);
  EXPECT_FLOAT_EQ(weight(2), 0.75f);
  update_shape_anims(model_, record_, 2, true);
  EXPECT_FLOAT_EQ(weight(1), 0.75f);
  EXPECT_FLOAT_EQ(weight(2), 0.5f);
  // A culled model or one past the nearest level keeps its weights.
  record_shape_block(4, 4, 4);
  model_->culled = 1;
  update_shape_anims(model_, record_, 1, false);
  EXPECT_FLOAT_EQ(weight(0), 0.25f);
  // Detaching gives the cell back.
  WorkCell* cell = model_->instance->morphs[0].cell;
  model_detach_morph(model_->instance, 0);
  EXPECT_EQ(cell->used, 0);
}

TEST_F(ShapeAnims, ShapeSetsPickRowsOfTheTablesAndOutOfRangeSetsStayInside) {
  load_table(0, {row(0, 2, 0, 0), row(0, 4, 0, 0), row(0, 6, 0, 0), row(0, 8, 0, 0)});
  std::vector<std::vector<std::uint8_t>> faces;
  for (int i = 0; i < 10; ++i) faces.push_back(row(0, static_cast<std::uint8_t>(10 + i), 0, 0));
  load_table(1, faces);
  load_table(2, {row(0, 0, 1, 3), row(0, 0, 5, 7)});
  load_table(3, {row(0, 0, 12, 14)});
  ASSERT_EQ(face_anim_row_count(1), 10);
  auto* bytes = reinterpret_cast<std::uint8_t*>(record_);
  struct Case {
    std::uint8_t a, b;
    float first, left, right;
  };
  const Case cases[] = {
      {3, 3, 4 / 32.0f, 5 / 32.0f, 7 / 32.0f},    // row 1 of the first and third tables
      {2, 2, 2 / 32.0f, 1 / 32.0f, 3 / 32.0f},    // row 0 of each
      {200, 2, 4 / 32.0f, 1 / 32.0f, 3 / 32.0f},  // A past the table: row count - 3
      {1, 3, 19 / 32.0f, 5 / 32.0f, 7 / 32.0f},   // A 0 or 1: row 9 of the second table
      {3, 1, 4 / 32.0f, 12 / 32.0f, 14 / 32.0f},  // B 0 or 1: row 0 of the fourth table
      {3, 9, 4 / 32.0f, 0.0f, 0.0f},              // B past the third table: no pair (cleared)
  };
  for (const Case& c : cases) {
    bytes[motion_field::kShapeA] = c.a;
    bytes[motion_field::kShapeB] = c.b;
    update_shape_anims(model_, record_, 0, false);
    EXPECT_EQ(model_->anim_mode, 1u);
    EXPECT_FLOAT_EQ(weight(0), c.first) << int(c.a) << "/" << int(c.b);
    EXPECT_FLOAT_EQ(weight(1), c.left) << int(c.a) << "/" << int(c.b);
    EXPECT_FLOAT_EQ(weight(2), c.right) << int(c.a) << "/" << int(c.b);
    EXPECT_EQ(bytes[motion_field::kShapeA], c.a) << "the loaded record is not written";
  }
  // Mode 3 takes rows anim_a and anim_b of the first and third tables; an
  // index past a table gives no clip.
  bytes[motion_field::kShapeA] = 0;
  bytes[motion_field::kShapeB] = 0;
  model_->anim_mode = 3;
  model_->anim_a = 2;
  model_->anim_b = 200;
  charmodel_set_shape_anims(model_, record_, 0, false);
  EXPECT_EQ(cell_clip_length(model_->instance->morphs[0].cell), 4);
  EXPECT_EQ(cell_clip_length(model_->instance->morphs[1].cell), 0);
}

TEST_F(ShapeAnims, WithoutShapeDataAFaceAnimationIsChosenPlayedToItsEndAndChosenAgain) {
  std::vector<std::vector<std::uint8_t>> faces;
  for (int i = 0; i < 13; ++i) faces.push_back(row(i == 11 ? 3 : 0, static_cast<std::uint8_t>(i + 1), 20, 21, 3));
  load_table(1, faces);
  load_table(3, {row(0, 0, 1, 1, 3), row(0, 0, 2, 2, 3), row(0, 0, 3, 3, 3)});
  auto* bytes = reinterpret_cast<std::uint8_t*>(record_);
  // Shape set A 1 (no clip of its own): faces 1..5 for the home side, 6..9 away.
  bytes[motion_field::kShapeA] = 1;
  for (int side = 0; side < 2; ++side) {
    model_->side = static_cast<std::uint32_t>(side);
    for (int i = 0; i < 20; ++i) {
      model_->anim_mode = 0;
      update_shape_anims(model_, record_, 0, false);
      EXPECT_EQ(model_->anim_mode, 4u);
      EXPECT_EQ(model_->anim_b, 255);
      EXPECT_GE(model_->anim_a, side == 0 ? 1 : 6);
      EXPECT_LE(model_->anim_a, side == 0 ? 5 : 9);
      EXPECT_FLOAT_EQ(weight(0), (model_->anim_a + 1) / 32.0f);
    }
  }
  // Shape set A 0: faces 10..12 with pairs 1..2 of the fourth table, or the
  // face's own pair when its kind word is 3 (face 11).
  bytes[motion_field::kShapeA] = 0;
  bool saw_own_pair = false;
  for (int i = 0; i < 40; ++i) {
    model_->anim_mode = 0;
    update_shape_anims(model_, record_, 0, false);
    ASSERT_GE(model_->anim_a, 10);
    ASSERT_LE(model_->anim_a, 12);
    ASSERT_GE(model_->anim_b, 1);
    ASSERT_LE(model_->anim_b, 2);
    const float pair = model_->anim_a == 11 ? 20 / 32.0f : (model_->anim_b + 1) / 32.0f;
    saw_own_pair |= model_->anim_a == 11;
    EXPECT_FLOAT_EQ(weight(1), pair) << int(model_->anim_a);
  }
  EXPECT_TRUE(saw_own_pair);
  // The chosen face runs frames 0, 1, 2 of its 3; at frame 3 the next
  // update falls back and the one after chooses again.
  model_->anim_mode = 0;
  update_shape_anims(model_, record_, 50, false);
  EXPECT_EQ(model_->anim_frame, 0);
  update_shape_anims(model_, record_, 50, false);
  update_shape_anims(model_, record_, 50, false);
  EXPECT_EQ(model_->anim_mode, 4u);
  update_shape_anims(model_, record_, 50, false);
  EXPECT_EQ(model_->anim_frame, 3);
  EXPECT_EQ(model_->anim_mode, 0u);
  update_shape_anims(model_, record_, 50, false);
  EXPECT_EQ(model_->anim_mode, 4u);
  EXPECT_EQ(model_->anim_frame, 0);
}

TEST_F(ShapeAnims, NoTablesAndBrokenOffsetsBindNothing) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(record_);
  // A shape block whose clip offsets point far outside any memory.
  plat::store_u16_le(bytes + motion_field::kShapeBlock, 32);
  for (int i = 0; i < 3; ++i) plat::store_u16_le(bytes + 32 + 2 * i, 0xfff0);
  update_shape_anims(model_, record_, 0, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cell_clip_length(model_->instance->morphs[static_cast<std::size_t>(i)].cell), 0);
  // No face-animation tables loaded: the choice is made and binds nothing.
  std::memset(static_cast<void*>(record_), 0, 64);
  update_shape_anims(model_, record_, 0, false);
  EXPECT_EQ(face_anim_row_count(0), 0);
  EXPECT_FALSE(face_anim_row(1, 0));
  EXPECT_FALSE(face_anim_row(7, 0));
  update_shape_anims(model_, nullptr, 0, false);
  update_shape_anims(nullptr, record_, 0, false);
}

}  // namespace
