// The cut-scene camera banks: a bank file read through resource slot 5 as
// the match camera's path bank, broken banks refused, and the generated
// banks fit the scenes (every shot plays a level camera that looks at the
// subject from a broadcast distance).
#include "presentation/scenes/scene_camera_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/resource_slots.h"
#include "graphics/data/camera_anim.h"
#include "graphics/data/view_params.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "presentation/match_camera.h"
#include "writers/demo_manifest.h"
#include "writers/scene_camera_writer.h"

namespace {

using writers::SceneCameraBankSpec;

// The block as the slot keeps it: in the arena, fixed up.
bool load_into_slot(const std::vector<std::uint8_t>& bytes, FileId id = 0x10123) {
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  g_resource_slots.slots[kSceneCameraSlot].file_id = id;
  if (!resource_table_fixup(kSceneCameraSlot, block, static_cast<std::uint32_t>(bytes.size()))) {
    heap_free(block);
    g_resource_slots.slots[kSceneCameraSlot].file_id = 0;
    return false;
  }
  return true;
}

class SceneCameraBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    reset_resource_slots();
    reset_match_camera_record();
    reset_scene_camera_bank();
    g_motion_table.base_rate = 1.0f / 60.0f;
  }
  void TearDown() override {
    resource_slot_release(kSceneCameraSlot);
    reset_scene_camera_bank();
  }
};

SceneCameraBankSpec small_bank() {
  SceneCameraBankSpec spec = writers::demo_scene_camera_spec(151);
  spec.paths.resize(4);
  spec.shots = {{1, 1}, {2, 3}};
  return spec;
}

// A bank loaded into slot 5 is what a bank shot plays: shot 2 chains paths 2
// to 4, their lengths adding up; emptying the slot takes the bank away.
TEST_F(SceneCameraBankTest, ABankInSlotFiveIsTheCameraPathBank) {
  const SceneCameraBankSpec spec = small_bank();
  ASSERT_TRUE(load_into_slot(writers::write_scene_camera_bank(spec)));
  start_bank_shot(10, 2);
  const SceneCameraBank& bank = installed_scene_camera_bank();
  ASSERT_EQ(bank.view.shot_count, 2);
  EXPECT_EQ(g_match_camera.path_bank, &bank.view);
  EXPECT_NE(camera_anim_bank_entry(1, 0), nullptr);
  EXPECT_EQ(g_match_camera.spot_index, 2);
  EXPECT_EQ(g_match_camera.path.chain_count, 3);
  EXPECT_EQ(g_match_camera.path.chain[0], bank.paths[2]);
  EXPECT_NEAR(path_duration(), spec.paths[1].duration + spec.paths[2].duration + spec.paths[3].duration, 1e-4f);

  // A camera record cleared whole gets the bank of the same file again.
  g_match_camera = MatchCamera{};
  sync_scene_camera_bank();
  EXPECT_EQ(g_match_camera.path_bank, &bank.view);

  resource_slot_release(kSceneCameraSlot);
  sync_scene_camera_bank();
  EXPECT_EQ(g_match_camera.path_bank, nullptr);
  EXPECT_EQ(camera_anim_bank_entry(1, 0), nullptr);
  g_match_camera.path.chain_count = 0;
  start_bank_shot(10, 1);
  EXPECT_EQ(g_match_camera.path.chain_count, 0) << "no bank, no shot";
}

// A bank installed by hand (no file in slot 5) is left alone.
TEST_F(SceneCameraBankTest, AHandInstalledBankIsKept) {
  CameraPathBank mine;
  set_camera_path_bank(&mine);
  sync_scene_camera_bank();
  EXPECT_EQ(g_match_camera.path_bank, &mine);
  set_camera_path_bank(nullptr);
}

// Every broken bank is refused whole: the camera then has no path bank.
TEST_F(SceneCameraBankTest, BrokenBanksAreRefused) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    std::function<void(SceneCameraBankSpec&)> spec_fault;
    std::function<void(Bytes&)> byte_fault;
  };
  // The header's and path 1's places in a written bank.
  auto entry = [](const Bytes& b, int i) { return plat::load_u32_le(b.data() + plat::load_u32_le(b.data() + 4) + 4 * i); };
  const Case cases[] = {
      {"no shots", [](SceneCameraBankSpec& s) { s.shots.clear(); }, nullptr},
      {"a shot past the last path", [](SceneCameraBankSpec& s) { s.shots[1] = {3, 3}; }, nullptr},
      {"a shot from path 0 (the header)", [](SceneCameraBankSpec& s) { s.shots[0] = {0, 1}; }, nullptr},
      {"a shot of no paths", [](SceneCameraBankSpec& s) { s.shots[0] = {1, 0}; }, nullptr},
      {"no paths at all", [](SceneCameraBankSpec& s) { s.paths.clear(); }, nullptr},
      {"a shot count past the block", nullptr, [&](Bytes& b) { plat::store_u32_le(b.data() + entry(b, 0), 5000); }},
      {"a shot table past the block", nullptr, [&](Bytes& b) { plat::store_u32_le(b.data() + entry(b, 0) + 4, 0xfff0); }},
      {"a path that is no camera clip", nullptr, [&](Bytes& b) { std::memset(b.data() + entry(b, 1), 0xff, 16); }},
  };
  for (const Case& c : cases) {
    SetUp();
    SceneCameraBankSpec spec = small_bank();
    if (c.spec_fault) c.spec_fault(spec);
    Bytes bytes = writers::write_scene_camera_bank(spec);
    if (c.byte_fault) c.byte_fault(bytes);
    if (load_into_slot(bytes)) sync_scene_camera_bank();
    EXPECT_EQ(g_match_camera.path_bank, nullptr) << c.what;
    EXPECT_EQ(installed_scene_camera_bank().view.shot_count, 0) << c.what;
    TearDown();
  }
}

std::vector<std::uint8_t> unpacked_demo_file(FileId id) {
  const writers::DemoFileRow* row = writers::find_demo_file(id);
  if (!row) return {};
  const std::vector<std::uint8_t> file = row->write(writers::DemoContext{});
  const std::uint32_t size = packed_block_output_size(file.data(), file.size());
  std::vector<std::uint8_t> out(size);
  if (!size || !unpack_block_into(file.data(), file.size(), out.data(), out.size())) return {};
  return out;
}

// The generated banks: every scene file the scenes read into slot 5 is
// written, reads back with every shot, and each path lasts a few seconds
// and shows the subject at the origin from 500 to 1800 units away, above
// the ground, level and looking at him, all along its length.
TEST_F(SceneCameraBankTest, TheGeneratedBanksFitTheCutScenes) {
  for (const int n : writers::demo_scene_camera_files()) {
    SCOPED_TRACE(n);
    SetUp();
    set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
    const std::vector<std::uint8_t> bytes = unpacked_demo_file(scene_file_id(n));
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(load_into_slot(bytes, scene_file_id(n)));
    sync_scene_camera_bank();
    const SceneCameraBank& bank = installed_scene_camera_bank();
    ASSERT_EQ(bank.view.shot_count, writers::kDemoSceneCameraShots);
    ASSERT_EQ(bank.view.path_count, writers::kDemoSceneCameraPaths + 1);
    for (int k = 1; k < bank.view.path_count; ++k) {
      CameraAnim anim;
      camera_anim_init(&anim);
      camera_anim_set(&anim, bank.paths[static_cast<std::size_t>(k)], 0.0f);
      ASSERT_TRUE(anim.clip) << k;
      // Paths run on the motion clock (60 units a second): 2 to 4 seconds.
      EXPECT_GE(anim.duration, 120.0f) << k;
      EXPECT_LE(anim.duration, 240.0f) << k;
      for (int step = 0; step <= 8; ++step) {
        setup_projection(&anim, nullptr, 1.0f, anim.duration * static_cast<float>(step) / 8.0f, 0, 0, 1 | 4);
        const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
        const float reach = std::hypot(e.x, e.z);
        EXPECT_GT(reach, 500.0f) << k << " " << step;
        EXPECT_LT(reach, 1800.0f) << k << " " << step;
        EXPECT_LT(e.y, -100.0f) << "above the ground " << k;
        // The look passes within 20 units of the subject's chest.
        const float look[3] = {t.x - e.x, t.y - e.y, t.z - e.z};
        const float to[3] = {-e.x, -95.0f - e.y, -e.z};
        const float along = (look[0] * to[0] + look[1] * to[1] + look[2] * to[2]) /
                            std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
        const float off = std::sqrt(std::max(0.0f, to[0] * to[0] + to[1] * to[1] + to[2] * to[2] - along * along));
        EXPECT_GT(along, 0.0f) << k;
        EXPECT_LT(off, 20.0f) << k << " " << step;
        // Level: the view's inverse rolls by less than 2 degrees (the turn
        // between two level keys may roll a little).
        plat::D3DXMATRIX m = get_view_matrix(), inv;
        matrix_invert_rigid(&m, &inv);
        EXPECT_NEAR(inv.m[0][1], 0.0f, 0.035f) << k;
        EXPECT_GT(inv.m[1][1], 0.0f) << k;
      }
    }
    TearDown();
  }
}

}  // namespace
