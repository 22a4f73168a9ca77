// Head-look: the blend of a look in and out by the step count, suppression
// and snaps, the angle limits of the modes, the chest and head bones, and
// the per-frame update on a figure's drawn skeleton.
#include "match/motion/head_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/mesh.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"
#include "platform/math_constants.h"

using plat::D3DXMATRIX;

namespace {

constexpr float kDeg = kDegreesToRadians;

int frames_to_blend_in(int step) {
  reset_match_state();
  switch_head_look(1);
  set_head_look_step(step);
  HeadLookState look;
  look.mode = 1;
  int frames = 0;
  while (look.current == 0 && frames < 100) {
    head_look_blend_step(look, g_motion_players.head_look, false);
    ++frames;
  }
  return frames;
}

TEST(HeadLook, BlendsInOverTheStepCount) {
  struct Case {
    int step, frames;
  } cases[] = {{8, 10}, {16, 5}, {2, 20}, {40, 5}};
  for (const Case& c : cases) EXPECT_EQ(frames_to_blend_in(c.step), c.frames) << "step " << c.step;
  // Switching on sets 8 steps and a snap; 0 steps stay 0 and hold the look.
  reset_match_state();
  switch_head_look(1);
  EXPECT_EQ(g_motion_players.head_look.step_count, 8);
  EXPECT_EQ(g_head_look_drawn.snap, 1);
  set_head_look_step(0);
  HeadLookState look;
  look.mode = 1;
  EXPECT_FALSE(head_look_blend_step(look, g_motion_players.head_look, false));
  EXPECT_EQ(look.blend, 0);
}

TEST(HeadLook, SuppressedAndDroppedLooksBlendOutAndSnapsApplyAtOnce) {
  reset_match_state();
  switch_head_look(1);
  const HeadLookSettings& s = g_motion_players.head_look;
  HeadLookState look;
  look.mode = 1;
  ASSERT_TRUE(head_look_blend_step(look, s, true));
  EXPECT_EQ(look.current, 1);
  EXPECT_EQ(look.blend, kHeadLookBlendSteps);
  EXPECT_FLOAT_EQ(head_look_blend_weight(look), 1.0f);

  // Suppressed while still requested: blends out over 10 frames, eased.
  look.suppress = 1;
  head_look_blend_step(look, s, false);
  EXPECT_EQ(look.next, 0);
  EXPECT_EQ(look.current, 1);
  EXPECT_EQ(look.blend, 72);
  EXPECT_FLOAT_EQ(head_look_blend_weight(look), 0.9f * 0.9f);
  for (int i = 0; i < 9; ++i) head_look_blend_step(look, s, false);
  EXPECT_EQ(look.blend, 0);
  EXPECT_EQ(look.current, 0);

  // A new mode while one is shown is taken without blending out; the count
  // holds that frame.
  look.suppress = 0;
  head_look_blend_step(look, s, true);
  look.mode = 2;
  head_look_blend_step(look, s, false);
  EXPECT_EQ(look.next, 2);
  EXPECT_EQ(look.current, 1);
  head_look_blend_step(look, s, false);
  EXPECT_EQ(look.current, 2);

  // A look dropped half-way blends back out from where it was.
  HeadLookState half;
  half.mode = 7;
  for (int i = 0; i < 5; ++i) head_look_blend_step(half, s, false);
  EXPECT_EQ(half.blend, 40);
  EXPECT_FLOAT_EQ(head_look_blend_weight(half), 0.75f);
  half.mode = 0;
  head_look_blend_step(half, s, false);
  EXPECT_EQ(half.current, 7);
  EXPECT_EQ(half.next, 0);
  EXPECT_EQ(half.blend, 32);
}

TEST(HeadLook, AimsAreHeldWithinTheModesLimits) {
  struct Case {
    const char* what;
    int mode;
    float yaw_deg, pitch_deg;  // direction of the target from the chest
    float aim_yaw_deg, aim_pitch_deg;
    bool yaw_out, pitch_out;
  } cases[] = {
      {"ball ahead and low", 1, 10, -20, 10, -20, false, false},
      {"ball wide to the left", 1, 100, 0, 70, 0, false, false},
      {"ball above: mode 1 never looks up", 1, 0, 15, 0, 0, false, false},
      {"ball above with wider limits", 7, 0, 30, 0, 20, false, false},
      {"player to the right", 2, -60, 5, -40, 5, false, false},
      {"steeply below", 2, 0, -50, 0, -30, false, false},
      {"straight down", 2, 0, -85, 0, -30, false, true},
      {"straight up", 5, 0, 85, 0, 10, false, true},
      {"behind on the left", 2, 175, 0, 40, 0, true, false},
      {"behind on the right", 1, -175, 0, -70, 0, true, false},
      {"an unknown mode looks as at the ball", 9, 100, 15, 70, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float y = c.yaw_deg * kDeg, p = c.pitch_deg * kDeg;
    const HeadLookAim aim =
        head_look_aim(c.mode, -std::sin(p), std::cos(p) * std::cos(y), std::cos(p) * std::sin(y));
    EXPECT_NEAR(aim.yaw, c.aim_yaw_deg * kDeg, 1e-4f);
    EXPECT_NEAR(aim.pitch, c.aim_pitch_deg * kDeg, 1e-4f);
    EXPECT_EQ(aim.yaw_out, c.yaw_out);
    EXPECT_EQ(aim.pitch_out, c.pitch_out);
  }
}

TEST(HeadLook, AnglesCloseByTheModesFactorAndHoldBehind) {
  HeadLookState look;
  HeadLookAim aim;
  aim.yaw = 0.1f;
  // A small correction closes at the factor (0.4 for mode 1) per 8 steps.
  EXPECT_TRUE(head_look_smooth(look, 1, aim, 8, false));
  const float x = 0.1f * 0.38197f;
  EXPECT_NEAR(look.yaw, 0.1f * ((1 - x * x) * 0.4f + x * x * 0.05f), 1e-6f);
  // A target behind on the other side is not followed through the front.
  look.yaw = 0.5f;
  aim.yaw = -40.0f * kDeg;
  aim.yaw_out = true;
  EXPECT_FALSE(head_look_smooth(look, 2, aim, 8, false));
  EXPECT_EQ(look.yaw, 0.5f);
  // A snap takes the aim whatever it is.
  EXPECT_TRUE(head_look_smooth(look, 2, aim, 8, true));
  EXPECT_EQ(look.yaw, aim.yaw);
}

D3DXMATRIX bone_at(float x, float y, float z) {
  D3DXMATRIX m;
  plat::D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

TEST(HeadLook, TheHeadTurnsAndTheChestLeansWithinTheWeight) {
  const plat::D3DXQUATERNION rest;
  const plat::D3DXVECTOR3 ahead{0, 0, 1};
  HeadLookState look;
  look.blend = kHeadLookBlendSteps;
  look.current = look.next = 2;
  look.yaw = 30.0f * kDeg;
  D3DXMATRIX chest = bone_at(0, -72, 0), head = bone_at(0, -87, 0);
  apply_head_look_bones(look, chest, head, rest, true, ahead, true, 8, true);
  // Turned to the left by the yaw, the chest untouched with no pitch.
  EXPECT_NEAR(head.m[2][0], std::sin(look.yaw), 1e-5f);
  EXPECT_NEAR(head.m[2][2], std::cos(look.yaw), 1e-5f);
  EXPECT_NEAR(head.m[3][1], -87.0f, 1e-5f);
  EXPECT_EQ(chest.m[2][1], 0.0f);
  // The eyes carry the rest of the way to a target straight ahead of the
  // chest, the other way round.
  EXPECT_NEAR(look.eye_angle, look.yaw, 1e-4f);
  EXPECT_NEAR(look.eye_share, look.yaw / (45.0f * kDeg), 1e-4f);

  // Looking down 30 degrees bends the chest 10 degrees forward and the head
  // moves with it.
  look.yaw = 0.0f;
  look.pitch = -30.0f * kDeg;
  chest = bone_at(0, -72, 0);
  head = bone_at(0, -87, 0);
  apply_head_look_bones(look, chest, head, rest, true, ahead, false, 8, false);
  EXPECT_NEAR(chest.m[2][1], std::sin(10.0f * kDeg), 1e-5f);
  EXPECT_NEAR(head.m[3][2], 15.0f * std::sin(10.0f * kDeg), 1e-4f);
  // The referee's kind of chest stays upright.
  chest = bone_at(0, -72, 0);
  apply_head_look_bones(look, chest, head, rest, false, ahead, false, 8, false);
  EXPECT_EQ(chest.m[2][1], 0.0f);

  // Full weight byte: the motion's pose is kept.
  look.weight = 255;
  chest = bone_at(0, -72, 0);
  head = bone_at(0, -87, 0);
  apply_head_look_bones(look, chest, head, rest, true, ahead, false, 8, false);
  EXPECT_EQ(head.m[2][2], 1.0f);
  EXPECT_EQ(chest.m[2][1], 0.0f);
}

// A figure with a drawn skeleton of 19 upright bones standing at the
// drawing-space origin, facing +z.
class HeadLookFigure : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_match_state();
    reset_head_look_drawn();
    reset_character_models();
    model = charmodel_create(kSlot);
    ASSERT_NE(model, nullptr);
    saved_instance = model->instance;
    instance.parts.resize(1);
    instance.parts[0].copy = std::make_unique<RuntimeMesh>();
    instance.current_part = 0;
    plat::D3DXMatrixIdentity(&instance.world);
    for (int i = 0; i < kBones; ++i) instance.parts[0].copy->node_matrices.push_back(bone_at(0, -50, 0));
    nodes()[kHeadLookChestBone] = bone_at(0, -72, 0);
    nodes()[kHeadLookHeadBone] = bone_at(0, -87, 0);
    model->state = 2;
    model->instance = &instance;
    figure = &g_match_players.slots[kSlot];
    figure->motion_slot = kSlot;
    figure->id = kSlot;
    motion_player_of(*figure)->active = 1;
  }
  void TearDown() override {
    reset_head_look_drawn();
    model->instance = saved_instance;
    model->state = 0;
    reset_character_models();
    reset_match_state();
  }
  D3DXMATRIX* nodes() { return instance.parts[0].copy->node_matrices.data(); }
  HeadLookState& shown() { return g_head_look_drawn.figures[kSlot]; }

  static constexpr int kSlot = 3;
  CharacterModel* model = nullptr;
  ModelInstance instance;
  ModelInstance* saved_instance = nullptr;
  MatchPlayer* figure = nullptr;
};

TEST_F(HeadLookFigure, TheGoalPointOfEachSideIsLookedAt) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    figure->side = static_cast<std::uint8_t>(side);
    nodes()[kHeadLookChestBone] = bone_at(0, -72, 0);
    nodes()[kHeadLookHeadBone] = bone_at(0, -87, 0);
    motion_player_of(*figure)->head_look = HeadLookRequest{};
    reset_head_look_drawn();
    set_head_look_at_player(figure, kHeadLookGoalTarget);
    switch_head_look(1);
    update_head_look();
    const HeadLookState& look = shown();
    // The goal point lies square to the figure's left (side 0) or right:
    // held at the 40-degree limit of mode 2.
    EXPECT_NEAR(look.yaw, (side == 0 ? 40.0f : -40.0f) * kDeg, 1e-5f);
    EXPECT_NEAR(nodes()[kHeadLookHeadBone].m[2][0], std::sin(look.yaw), 0.01f);
    EXPECT_EQ(g_head_look_drawn.snap, 0) << "the snap is used up";
  }
}

TEST_F(HeadLookFigure, SkippedModelsAndASwitchedOffLookAreLeftAlone) {
  set_head_look_mode(figure, 1);
  switch_head_look(1);
  model->skip_head_look = 1;
  update_head_look();
  EXPECT_EQ(shown().blend, 0);
  EXPECT_EQ(nodes()[kHeadLookHeadBone].m[2][2], 1.0f);

  model->skip_head_look = 0;
  shown().eye_share = 0.5f;
  reset_head_look();
  update_head_look();
  EXPECT_EQ(shown().eye_share, 0.0f);
  EXPECT_EQ(shown().blend, 0);

  // A skeleton of 16 nodes has no head to turn.
  instance.parts[0].copy->node_matrices.resize(16);
  switch_head_look(1);
  update_head_look();
  EXPECT_EQ(shown().blend, 0);
}

// The shown look follows the drawn skeleton; the match keeps only what was
// asked, so drawing a look leaves the match state as it was.
TEST_F(HeadLookFigure, TheDrawnLookLeavesTheMatchStateAlone) {
  set_head_look_mode(figure, 1);
  switch_head_look(1);
  const std::uint64_t before = match_state_hash(g_match_state);
  update_head_look();
  EXPECT_EQ(shown().blend, kHeadLookBlendSteps) << "snapped in";
  EXPECT_EQ(match_state_hash(g_match_state), before);
}

TEST_F(HeadLookFigure, NeighboursAndSuppressionReachEveryFigure) {
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    g_match_players.slots[slot].motion_slot = static_cast<std::uint8_t>(slot);
    figure->dist_sq[slot] = 37748737;
  }
  figure->dist_sq[5] = 37748736;
  set_head_look_for_neighbours(figure, 7);
  EXPECT_EQ(get_head_look_mode(&g_match_players.slots[5]), 7);
  EXPECT_EQ(get_head_look_mode(&g_match_players.slots[6]), 0);
  EXPECT_EQ(get_head_look_mode(figure), 0);
  suppress_head_look_all(1);
  for (const MotionPlayer& mp : g_motion_players.players) EXPECT_EQ(mp.head_look.suppress, 1);
  set_head_look_at_point(figure, 0x1000, 0xf000);
  EXPECT_EQ(get_head_look_mode(figure), 6);
  EXPECT_EQ(get_head_look_angle_a(figure), 0x1000);
  EXPECT_EQ(get_head_look_angle_b(figure), 0xf000);
}

}  // namespace
