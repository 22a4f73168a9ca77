#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/character_fixtures.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/model_kind_setup.h"
#include "graphics/characters/scene_models.h"
#include "core/packed_block.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_device_data.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/renderer_test_device.h"
#include "character_draw_test.h"
#include "core/memory_area.h"
#include "writers/demo_characters.h"
#include "writers/humanoid_writer.h"
#include "writers/packed_block_writer.h"

namespace {

using namespace plat;

class CharacterModelTest : public CharacterDrawTest {
 protected:
  void SetUp() override {
    CharacterDrawTest::SetUp();
    reset_light_sets();
    reset_model_lists();
    reset_character_models();
    setup_model_frame();
    apply_default_light_setup();
  }
  void TearDown() override {
    reset_character_models();
    reset_model_lists();
    reset_light_sets();
    CharacterDrawTest::TearDown();
  }

  // A player model facing the camera at view depth `depth`, feet at y 49.
  CharacterModel* player(int index, float depth = 256.0f) {
    CharacterModel* m = charmodel_create(index);
    charmodel_set_body(m, blocks_.parts, kPlayerLodLevels, blocks_.head_block);
    charmodel_build_instance(m);
    m->facing = 16384;
    m->position[0] = 0.0f;
    m->position[1] = 49.0f / 0.2f;
    m->position[2] = depth / 0.2f;
    return m;
  }

  static int red(std::uint32_t c) { return (c >> 16) & 0xff; }
  static int green(std::uint32_t c) { return (c >> 8) & 0xff; }
  static int blue(std::uint32_t c) { return c & 0xff; }

};

TEST_F(CharacterModelTest, InstancesAndDrawLists) {
  ModelInstance* empty = model_create(0, 0, 0, 0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->node_set_count, 0);
  EXPECT_TRUE(empty->parts.empty());
  EXPECT_EQ(empty->current_part, -1);
  EXPECT_EQ(model_create(0, kInstanceSlotLimit + 1, 0, 0, 0), nullptr);
  ModelInstance* a = model_create(1, 1, 0, 0, 0);
  EXPECT_EQ(a->node_set_count, 3);
  EXPECT_EQ(a->shade, 1.0f);
  model_link_draw_list(a, 1);
  model_link_draw_list(empty, 1);
  EXPECT_EQ(g_model_draw.lists[1], empty);  // newest first
  EXPECT_EQ(empty->next, a);
  model_link_draw_list(a, 2);  // moves lists
  EXPECT_EQ(g_model_draw.lists[1], empty);
  EXPECT_EQ(empty->next, nullptr);
  EXPECT_EQ(g_model_draw.lists[2], a);
  model_link_draw_list(a, 3);  // no such list: stays where it is
  EXPECT_EQ(a->draw_list, 2);
  EXPECT_EQ(model_attach_part(a, 1, blocks_.parts[0]), 1);  // outside its slots
  ASSERT_EQ(model_attach_part(a, 0, blocks_.parts[0]), 0);
  model_build_node_sets(a, kBoneMirrorTable);
  ASSERT_EQ(a->node_sets[0].nodes.size(), 19u);
  const std::vector<BoneNode>& nodes = a->node_sets[0].nodes;
  EXPECT_EQ(nodes[2].mirror_partner, &nodes[3]);
  EXPECT_EQ(nodes[16].mirror_partner, nullptr);
  // The parents come from the part's parent table: thigh under the hips,
  // shin under the thigh, the hips a root.
  EXPECT_EQ(nodes[2].parent, &nodes[0]);
  EXPECT_EQ(nodes[4].parent, &nodes[2]);
  EXPECT_EQ(nodes[0].parent, nullptr);
  model_destroy(a);
  model_destroy(empty);
  EXPECT_EQ(g_model_draw.lists[1], nullptr);
  EXPECT_EQ(g_model_draw.lists[2], nullptr);
}

TEST_F(CharacterModelTest, GeneratedPlayerDrawnInTheDefaultPoseReadsAsAPerson) {
  set_model_rendering(1);
  CharacterModel* m = player(1);
  ASSERT_EQ(m->state, 2);
  ASSERT_NE(m->instance, nullptr);
  ASSERT_EQ(m->instance->meshes.size(), 3u);
  const InstanceMesh& head = m->instance->meshes[2];
  ASSERT_NE(head.copy, nullptr);
  EXPECT_EQ(head.visible, 1);
  EXPECT_EQ(head.bone, 16);
  EXPECT_EQ(head.copy->flags & 1, 1) << mesh_last_refusal();
  std::vector<std::uint32_t> px = frame();
  // 98 units tall at view depth 256: about 196 pixels, feet on row 338.
  EXPECT_NEAR(bottom_row(px), 338, 3);
  EXPECT_NEAR(top_row(px), 338 - 196, 4);
  // Shirt (red) on the chest, skin on the face, a gap between the legs,
  // arms beside the body, and nothing beside the arms.
  std::uint32_t chest = at(px, 320, 240 + 2 * (49 - 74));
  std::uint32_t face = at(px, 320, 240 + 2 * (49 - 92));
  EXPECT_GT(red(chest), 2 * green(chest) + 10) << std::hex << chest;
  EXPECT_GT(red(face), blue(face)) << std::hex << face;
  EXPECT_NE(face, chest);
  EXPECT_EQ(at(px, 320, 240 + 2 * (49 - 35)), kBackground) << "between the legs";
  EXPECT_NE(at(px, 320 + 14, 240 + 2 * (49 - 35)), kBackground) << "a leg";
  EXPECT_NE(at(px, 320 + 2 * 14, 240 + 2 * (49 - 60)), kBackground) << "an arm";
  EXPECT_EQ(at(px, 320 + 2 * 22, 240 + 2 * (49 - 60)), kBackground);
  // With drawing off nothing is drawn, while the pose pass still runs.
  g_model_draw.draw_enabled = 0;
  px = frame();
  EXPECT_EQ(top_row(px), -1);
}

// The generated officials' body carries the referee's cards, notebook and
// pencil as sub-parts: the officials' set-up hides them, and switching one
// on in every level of detail draws it in his hand.
TEST_F(CharacterModelTest, RefereeShowsACardOnlyWhileItsSubPartIsOn) {
  set_model_rendering(1);
  std::vector<std::vector<std::uint8_t>> bodies;
  MeshData parts[kPlayerLodLevels];
  for (int i = 0; i < kPlayerLodLevels; ++i) {
    writers::HumanoidOptions o;
    o.nodes = i < 3 ? 19 : i == 3 ? 12 : 7;
    o.key = 0x4f464630u + static_cast<std::uint32_t>(i);
    bodies.push_back(writers::write_mesh_data(writers::make_official_body(o)));
    parts[i] = MeshData{bodies.back().data(), static_cast<std::uint32_t>(bodies.back().size())};
  }
  CharacterModel* m = charmodel_create(0);
  m->kind = 2;
  charmodel_set_body(m, parts, kPlayerLodLevels, blocks_.head_block);
  charmodel_build_instance(m);
  ASSERT_EQ(m->state, 2);
  m->facing = 16384;
  m->position[1] = 49.0f / 0.2f;
  m->position[2] = 256.0f / 0.2f;
  auto coloured = [](const std::vector<std::uint32_t>& px, bool (*test)(std::uint32_t)) {
    return std::count_if(px.begin(), px.end(), test);
  };
  // Under the test light: yellow as red and green with no blue, scarlet as
  // red alone (the skin keeps its green and blue, the kit is near black).
  auto yellow = [](std::uint32_t c) { return red(c) > 80 && green(c) > 80 && blue(c) < red(c) / 4; };
  auto scarlet = [](std::uint32_t c) { return red(c) > 80 && green(c) < red(c) / 4 && blue(c) < red(c) / 4; };
  EXPECT_EQ(coloured(frame(), yellow), 0) << "no card before one is shown";
  model_set_part_mask(m->instance, writers::kRefereePartYellowCard, kMaskAll);
  std::vector<std::uint32_t> px = frame();

  EXPECT_GT(coloured(px, yellow), 40) << "the yellow card in his hand";
  EXPECT_EQ(coloured(px, scarlet), 0);
  model_set_part_mask(m->instance, writers::kRefereePartYellowCard, kMaskHide);
  model_set_part_mask(m->instance, writers::kRefereePartRedCard, kMaskAll);
  px = frame();
  EXPECT_EQ(coloured(px, yellow), 0);
  EXPECT_GT(coloured(px, scarlet), 40) << "the red card in his hand";
  model_set_part_mask(m->instance, writers::kRefereePartRedCard, kMaskHide);
  EXPECT_EQ(coloured(frame(), scarlet), 0);
}

TEST_F(CharacterModelTest, TwentyThreeModelsWithHeights148And211) {
  set_model_rendering(1);
  for (int i = 0; i < kPlayerModels; ++i) player(i);
  int count = 0;
  for (CharacterModel* m = g_charmodels.list; m; m = m->next) {
    EXPECT_EQ(m->state, 2);
    EXPECT_EQ(m->instance->part_count, 5);
    EXPECT_EQ(m->instance->draw_list, 1);
    charmodel_set_visible(m, m->index == 5);
    ++count;
  }
  EXPECT_EQ(count, kPlayerModels);
  CharacterModel* m = charmodel_of(5);
  int rows[2] = {};
  const int heights[2] = {148, 211};
  for (int k = 0; k < 2; ++k) {
    float q = heights[k] * 0.005441022f;
    for (auto& s : m->bone_scales) {
      s[0] = s[2] = 1.0f;
      s[1] = s[3] = q;
    }
    m->appearance[kAppearanceHeight] = static_cast<std::uint8_t>(heights[k] - 148);
    std::vector<std::uint32_t> px = frame();
    EXPECT_NEAR(bottom_row(px), 338, 3);
    rows[k] = bottom_row(px) - top_row(px);
  }
  // Drawn heights follow the height scale (0.805 and 1.148 of about 200
  // pixels, the nearest boxes a little larger in perspective).
  EXPECT_NEAR(rows[0], 200 * 148 * 0.005441022, 6);
  EXPECT_NEAR(rows[1], 200 * 211 * 0.005441022, 8);
  EXPECT_NEAR(static_cast<double>(rows[1]) / rows[0], 211.0 / 148.0, 0.03);
  // Destroying a player model keeps it in the list, emptied.
  charmodel_destroy(m);
  EXPECT_EQ(m->state, 0);
  EXPECT_EQ(charmodel_of(5), m);
}

TEST_F(CharacterModelTest, LevelOfDetailFollowsDepthWithHysteresis) {
  CharacterModel* m = player(3);
  struct Step {
    float depth;
    int level;
  };
  // Inside the 0.033 band above a threshold the level stays only when it
  // is the level just below; coming down from above it moves.
  const Step steps[] = {{0.3f, 0}, {0.62f, 0}, {0.7f, 1}, {2.01f, 1}, {2.1f, 2}, {5.0f, 4}, {2.41f, 3}, {0.61f, 1}};
  m->lod = 0;
  for (const Step& s : steps) {
    m->depth = s.depth;
    EXPECT_EQ(charmodel_select_lod(m), 1);
    EXPECT_EQ(m->lod, s.level) << s.depth;
  }
  EXPECT_EQ(m->instance->current_part, m->lod);
  charmodel_set_lod_lock(m, 1);
  m->depth = 0.1f;
  charmodel_select_lod(m);
  EXPECT_EQ(m->lod, 1);
  g_view_snapshots.lod_distance_factor = 0.2f;  // the view's near limit
  EXPECT_EQ(charmodel_select_lod(m), 0);
  view_snapshot_reset();
}

TEST_F(CharacterModelTest, LightSetupRecordsFillTheLightSet) {
  std::uint8_t bytes[kLightSetupBytes];
  write_light_setup(default_light_setup(), bytes);
  LightSetup back;
  ASSERT_TRUE(read_light_setup(bytes, sizeof bytes, &back));
  EXPECT_EQ(back.lit[0].y, 720);
  EXPECT_EQ(back.shaded[2].z, -150);
  EXPECT_FLOAT_EQ(back.depth_fade[2], 2.5f);
  EXPECT_FALSE(read_light_setup(bytes, kLightSetupBytes - 1, &back));
  apply_light_setup(&back);
  EXPECT_EQ(g_lights.sets[0].light_count, 3);
  EXPECT_EQ(g_lights.sets[0].shadow_count, 1);  // the one type-1 light
  EXPECT_FLOAT_EQ(g_lights.sets[0].ambient_lit[1], 0.15f);
  EXPECT_FLOAT_EQ(g_lights.sets[0].lights[1].variants[0].vector[0], 0.85f);  // wrap vector x 0.01
  EXPECT_FLOAT_EQ(g_lights.shadow_plane_height, -100.0f);
  LightSetup none = back;
  for (auto& l : none.lit) l.type = 0;
  none.type = 4;
  apply_light_setup(&none);
  EXPECT_EQ(g_lights.sets[0].light_count, 0);
  EXPECT_EQ(g_lights.shadows_enabled, 0);
  ModelInstance inst;
  update_model_light_factors(&inst, 0.4f, 0.0f);
  EXPECT_EQ(inst.shade, 1.0f);  // type 4: every model at shade 1
  apply_default_light_setup();
  update_model_light_factors(&inst, 0.8f, -1300.0f);
  EXPECT_EQ(inst.shadow, 0.0f);  // more than 1200 units up: no shadow
  update_model_light_factors(&inst, 0.8f, 0.0f);
  EXPECT_FLOAT_EQ(inst.shadow, 0.8f);
  // Listed set-ups out of range fall back to the default record.
  apply_listed_light_setup(1, 7);
  EXPECT_EQ(g_lights.current.lit[0].x, 140);
}

TEST_F(CharacterModelTest, TexturePoolAndCharacterBuffers) {
  reset_graphics_startup();
  switch_current_area(kStartupArea);
  ASSERT_TRUE(setup_texture_pool());
  EXPECT_NE(TexGet(9150), nullptr);
  EXPECT_NE(TexGet(9422), nullptr);
  EXPECT_EQ(TexGet(9250), nullptr);
  EXPECT_EQ(TexGet(9400), nullptr);
  EXPECT_NE(TexGet(9343), nullptr);
  EXPECT_EQ(g_graphics_startup.shadow_texture, 129u);
  ASSERT_TRUE(setup_character_buffers());
  void* body = g_graphics_startup.body_model_buffer;
  std::uint32_t live = area_live_blocks(kStartupArea);
  ASSERT_TRUE(setup_character_buffers());
  EXPECT_EQ(g_graphics_startup.body_model_buffer, body);
  EXPECT_EQ(area_live_blocks(kStartupArea), live);
  switch_current_area(1);
  reset_graphics_startup();
}

}  // namespace

namespace {

// Scene models from slot 0's parts: a node model and a mesh, and a clone.
TEST_F(CharacterModelTest, SceneModelsFromSlotZeroParts) {
  reset_resource_slots();
  writers::RelocatableBlockWriter parts(1);
  parts.set_entry(0, parts.add_data(blocks_.head.data(), blocks_.head.size(), 16));
  writers::RelocatableBlockWriter none(0);
  writers::RelocatableBlockWriter outer(2);
  int n = 0;
  for (const auto& nested : {parts.finish(), none.finish()}) {
    std::vector<std::uint8_t> sub(kSubBlockHeader, 0);
    sub.insert(sub.end(), nested.begin(), nested.end());
    outer.set_entry(n++, outer.add_data(sub.data(), sub.size(), 16));
  }
  std::vector<std::uint8_t> bytes = outer.finish();
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(resource_model_fixup(0, block, static_cast<std::uint32_t>(bytes.size())));
  g_resource_slots.slots[0].block = block;
  EXPECT_EQ(create_model_instance(0, 1, 0), nullptr);  // neither a node model nor a mesh
  EXPECT_EQ(create_model_instance(1, 1, 1), nullptr);  // no such part
  ModelInstance* node_model = create_model_instance(0, 1, 1 | 4);
  ASSERT_NE(node_model, nullptr);
  EXPECT_EQ(node_model->part_count, 1);
  EXPECT_EQ(node_model->extra_count, 1);
  EXPECT_EQ(node_model->colour_table.size(), 4u);
  EXPECT_EQ(node_model->draw_list, 1);
  ModelInstance* mesh = create_model_instance(0, 2, 2);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->meshes[0].visible, 1);
  EXPECT_EQ(mesh->mesh_count, 2);
  ModelInstance* clone = model_clone(mesh);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->meshes[0].visible, 1);
  EXPECT_EQ(clone->meshes[0].block.bytes, mesh->meshes[0].block.bytes);
  EXPECT_EQ(g_model_draw.lists[1], clone);
  for (ModelInstance* i : {node_model, mesh, clone}) scene_model_destroy(i);
  EXPECT_EQ(g_model_draw.lists[1], nullptr);
  resource_slot_release(0);
  reset_resource_slots();
}

}  // namespace

namespace {

// The scene staff (the stretcher bearers): the staff body and a scene
// texture list as the game reads them, on a model of kind 3 with the look
// of a kit variant. The head is on the body (the staff have no head model);
// the kind's set-up shows the face, the hair of the variant and either the
// cap or the hair at the back; the badges on the chest take the picture
// of the texture list, and go untextured once the list is released.
class SceneStaffDraw : public CharacterModelTest {
 protected:
  void SetUp() override {
    CharacterModelTest::SetUp();
    writers::HumanoidOptions o;
    body_ = writers::write_mesh_data(writers::make_scene_staff_body(o));
  }
  void TearDown() override {
    release_list_images(list_, true);
    CharacterModelTest::TearDown();
  }
  void load_list(int n) {
    const std::vector<std::uint8_t> file = writers::write_scene_staff_texture_list({}, n);
    BlockError error = BlockError::None;
    void* data = unpack_block_alloc(file.data(), file.size(), &error);
    ASSERT_NE(data, nullptr);
    texture_list_loaded(0, list_, false, data, packed_block_output_size(file.data(), file.size()));
  }
  CharacterModel* staff(int variant, int head_number_a) {
    CharacterModel* m = charmodel_create(24);
    m->kind = kSceneStaffKind;
    m->look.head_number_b = static_cast<std::uint16_t>(variant);
    m->look.head_number_a = static_cast<std::uint16_t>(head_number_a);
    const MeshData part{body_.data(), static_cast<std::uint32_t>(body_.size())};
    charmodel_set_body(m, &part, 1, MeshData{});
    charmodel_build_instance(m);
    m->facing = 16384;
    m->position[1] = 49.0f / 0.2f;
    m->position[2] = 256.0f / 0.2f;
    return m;
  }
  // The pixel at x units beside the middle at rest-pose height y (negative
  // upward from the feet).
  static std::uint32_t at_height(const std::vector<std::uint32_t>& px, int x, float y) {
    return at(px, 320 + 2 * x, 240 + static_cast<int>(2.0f * (49.0f + y)));
  }
  std::vector<std::uint8_t> body_;
  StartupList list_;
};

TEST_F(SceneStaffDraw, TheStaffWearTheirLookAndTheBadgeOfTheirTextureList) {
  set_model_rendering(1);
  const struct {
    int list, variant, head_a;
    bool capped;
    bool (*badge)(std::uint32_t);
  } cases[] = {
      {0, 8, 0, true, [](std::uint32_t c) { return red(c) > 80 && green(c) < red(c) / 3 && blue(c) < red(c) / 3; }},
      {2, 11, 1, false, [](std::uint32_t c) { return blue(c) > 80 && red(c) < blue(c) / 2 && green(c) < blue(c); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    load_list(c.list);
    ASSERT_NE(TexGet(kSceneStaffTexture), nullptr) << "the list's picture is not registered";
    CharacterModel* m = staff(c.variant, c.head_a);
    ASSERT_EQ(m->state, 2);
    const std::vector<std::uint32_t> px = frame();
    const std::uint32_t shirt = at_height(px, 8, -66), badge = at_height(px, 0, -75), face = at_height(px, 0, -91),
                        top = at_height(px, 0, -98.5f);
    EXPECT_GT(green(shirt), red(shirt) + 20) << std::hex << shirt << ": the green shirt";
    EXPECT_GT(green(shirt), blue(shirt)) << std::hex << shirt;
    EXPECT_TRUE(c.badge(badge)) << std::hex << badge << ": the cross of the list";
    EXPECT_GT(red(face), blue(face)) << std::hex << face << ": the face";
    if (c.capped) EXPECT_GT(std::min({red(top), green(top), blue(top)}), 100) << std::hex << top << ": the white cap";
    else EXPECT_LT(blue(top), 100) << std::hex << top << ": the hair";
    // Without its list the badge is drawn plain.
    release_list_images(list_, true);
    EXPECT_EQ(TexGet(kSceneStaffTexture), nullptr);
    EXPECT_FALSE(c.badge(at_height(frame(), 0, -75)));
    reset_character_models();
  }
}

// A scene texture list whose table runs over its header is refused with
// that reason, not with an empty block error.
TEST_F(SceneStaffDraw, ARefusedTextureListSaysWhy) {
  const std::vector<std::uint8_t> file = writers::write_scene_staff_texture_list({}, 0);
  BlockError error = BlockError::None;
  auto* data = static_cast<std::uint8_t*>(unpack_block_alloc(file.data(), file.size(), &error));
  ASSERT_NE(data, nullptr);
  const std::uint32_t size = static_cast<std::uint32_t>(packed_block_output_size(file.data(), file.size()));
  std::memset(data + 4, 0, 4);
  const int refused = g_graphics_startup.refused;
  testing::internal::CaptureStderr();
  texture_list_loaded(0x9901, list_, false, data, size);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_graphics_startup.refused, refused + 1);
  EXPECT_EQ(list_.block, nullptr);
  EXPECT_NE(said.find("a table overlaps its block header"), std::string::npos) << said;
  EXPECT_EQ(said.find("no error"), std::string::npos) << said;
}

}  // namespace
