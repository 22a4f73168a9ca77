// The generated figure under the default light set-up, posed eight ways and
// seen from three quarters: a figure in one colour (skin everywhere) keeps
// that colour on every limb. Full-strength materials with a white ambient
// factor turned limbs raised towards the overhead light white and washed
// the shaded ones blue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/model_instance.h"
#include "character_draw_test.h"
#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"

namespace {

class FigureLightingTest : public CharacterDrawTest {
 protected:
  void SetUp() override {
    CharacterDrawTest::SetUp();
    reset_light_sets();
    reset_model_lists();
    reset_character_models();
    setup_model_frame();
    apply_default_light_setup();
    // Shirt, shorts and socks in the skin's own colour (given as seen: the
    // skin is stored at 3/5 of it).
    writers::HumanoidOptions o;
    for (int c = 0; c < 3; ++c) o.shirt[c] = o.shorts[c] = static_cast<std::uint8_t>(o.skin[c] * 5 / 3);
    for (int nodes : {19, 19, 19, 12, 7}) {
      o.nodes = nodes;
      o.key = 0x534b4e30u + static_cast<std::uint32_t>(nodes);
      bodies_.push_back(writers::write_mesh_data(writers::make_humanoid_body(o)));
    }
    for (int i = 0; i < kPlayerLodLevels; ++i)
      parts_[i] = MeshData{bodies_[static_cast<std::size_t>(i)].data(), static_cast<std::uint32_t>(bodies_[static_cast<std::size_t>(i)].size())};
  }
  void TearDown() override {
    reset_character_models();
    reset_model_lists();
    reset_light_sets();
    CharacterDrawTest::TearDown();
  }

  std::vector<std::vector<std::uint8_t>> bodies_;
  MeshData parts_[kPlayerLodLevels];
};

struct Pose {
  const char* what;
  int bone;
  float axis[3];
  float degrees;
};

TEST_F(FigureLightingTest, EveryLimbKeepsTheSkinColourAtEightPoses) {
  set_model_rendering(1);
  CharacterModel* m = charmodel_create(3);
  charmodel_set_body(m, parts_, kPlayerLodLevels, blocks_.head_block);
  charmodel_build_instance(m);
  m->facing = 16384 + 6000;  // three quarters
  m->position[1] = 49.0f / 0.2f;
  m->position[2] = 256.0f / 0.2f;
  const Pose poses[8] = {
      {"rest", writers::kBoneUpperArmL, {0, 0, 1}, 0},     {"arm out", writers::kBoneUpperArmL, {0, 0, 1}, -90},
      {"arm up", writers::kBoneUpperArmL, {0, 0, 1}, -170}, {"arm forward", writers::kBoneUpperArmR, {1, 0, 0}, -90},
      {"arm back", writers::kBoneUpperArmR, {1, 0, 0}, 60},  {"thigh forward", writers::kBoneThighL, {1, 0, 0}, -90},
      {"thigh back", writers::kBoneThighR, {1, 0, 0}, 50},   {"shin bent", writers::kBoneShinL, {1, 0, 0}, 100},
  };
  const int skin[3] = {writers::HumanoidOptions{}.skin[0], writers::HumanoidOptions{}.skin[1], writers::HumanoidOptions{}.skin[2]};
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.what);
    std::vector<writers::BonePose> pose = writers::humanoid_rest_pose();
    const float h = p.degrees * 3.14159265f / 360.0f;
    pose[static_cast<std::size_t>(p.bone)].rotation = {p.axis[0] * std::sin(h), p.axis[1] * std::sin(h), p.axis[2] * std::sin(h), std::cos(h)};
    const std::vector<std::uint8_t> clip = writers::write_humanoid_pose_clip(pose, pose, 1.0f);
    model_play_on_node_sets(m->instance, AnimData{clip.data(), static_cast<std::uint32_t>(clip.size())}, 0.5f);
    const std::vector<std::uint32_t> px = frame();
    int figure = 0, white = 0, off_hue = 0, brightest = 0;
    for (std::uint32_t c : px) {
      if (c == kBackground) continue;
      const int r = static_cast<int>(c >> 16 & 255), g = static_cast<int>(c >> 8 & 255), b = static_cast<int>(c & 255);
      // The head mesh (hair) is not in the skin colour.
      if (r + g + b < 120) continue;
      ++figure;
      if (std::min({r, g, b}) >= 235) ++white;
      if (!(r >= g && g >= b)) ++off_hue;
      brightest = std::max(brightest, r + g + b);
    }
    ASSERT_GT(figure, 2000);
    EXPECT_EQ(white, 0) << "no limb turns white";
    EXPECT_LT(off_hue, figure / 50) << "the ambient does not wash the skin blue";
    // The brightest surface (turned up to the overhead light) stays within
    // 1.9 times the skin's own colour.
    EXPECT_LT(brightest, (skin[0] + skin[1] + skin[2]) * 5 / 3 * 19 / 10);
  }
}

}  // namespace
