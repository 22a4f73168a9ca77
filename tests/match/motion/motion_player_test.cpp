// The motion player on a synthetic bank at 60, 50 and 30 logic frames per
// second: played and finished, loops and windows, blends, the gait-phase
// changes, positions and frame tests.
#include <gtest/gtest.h>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

using kvtest::kLoopMotion;
using kvtest::kPlainMotion;
using kvtest::kWindowMotion;

class MotionPlayerTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    ASSERT_TRUE(kvtest::register_rows(0, kvtest::motion_rows(0, 541)));
    ASSERT_TRUE(kvtest::register_rows(1, kvtest::motion_rows(541, 466)));
    apply_sim_rate(GetParam());
    init_motion_player(&mp, nullptr);
  }
  void TearDown() override {
    apply_sim_rate(0);
    kvtest::reset_motion_world();
  }
  float rate() const { return g_motion_table.base_rate; }
  MotionPlayer mp;
};

std::string rate_name(const ::testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"At60", "At50", "At30"};
  return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(Rates, MotionPlayerTest, ::testing::Values(0, 1, 2), rate_name);

TEST_P(MotionPlayerTest, InitStandsAtTheBaseRate) {
  EXPECT_EQ(mp.motion_id, kStandingMotion);
  EXPECT_EQ(mp.frame, 0.0f);
  EXPECT_EQ(mp.rate, rate());
  EXPECT_EQ(mp.blend_progress, 1.0f);
  EXPECT_NE(mp.record, 0u);
}

TEST_P(MotionPlayerTest, APlainMotionPlaysToItsEndOnce) {
  set_motion(&mp, kPlainMotion, 0);
  EXPECT_FALSE(motion_finished(&mp));  // a new id: not finished until the end
  const int steps = static_cast<int>(30.0f / rate() - 0.001f);
  for (int i = 0; i < steps; ++i) advance_motion(&mp);
  EXPECT_LT(mp.frame, 30.0f);
  EXPECT_NE(mp.played, kMotionPlayedToEnd);
  advance_motion(&mp);
  EXPECT_EQ(mp.frame, 30.0f);
  EXPECT_EQ(mp.played, kMotionPlayedToEnd);
  EXPECT_TRUE(motion_finished(&mp));
  advance_motion(&mp);  // stays at the end
  EXPECT_EQ(mp.frame, 30.0f);
  EXPECT_TRUE(motion_finished(&mp));
}

TEST_P(MotionPlayerTest, ALoopWrapsAndIsFinishedForOneTick) {
  set_motion(&mp, kLoopMotion, 0);
  const int steps = static_cast<int>(30.0f / rate() - 0.001f) + 1;
  for (int i = 0; i < steps; ++i) advance_motion(&mp);
  EXPECT_EQ(mp.played, kMotionPlayedToEnd);
  EXPECT_NEAR(mp.frame, steps * rate() - 30.0f, 1e-4);
  EXPECT_LT(mp.frame, rate());
  advance_motion(&mp);
  EXPECT_FALSE(motion_finished(&mp));
}

TEST_P(MotionPlayerTest, StartFramesAndRestarts) {
  set_motion(&mp, kPlainMotion, 30);
  EXPECT_EQ(mp.frame, 30.0f);
  set_motion(&mp, kPlainMotion, 31);
  EXPECT_EQ(mp.frame, 0.0f);
  // The same id again at frame 0, nothing blending: finished at once.
  mp.motion_changed = 0;
  set_motion(&mp, kPlainMotion, 0);
  EXPECT_TRUE(motion_finished(&mp));
  set_motion(&mp, kLoopMotion, 0);
  EXPECT_EQ(mp.motion_changed, 1);
  EXPECT_FALSE(motion_finished(&mp));
  // A composite id whose set is not loaded keeps its frame.
  set_motion(&mp, 1440, 17);
  EXPECT_EQ(mp.frame, 17.0f);
  set_motion_at_frame(&mp, kPlainMotion, 300.0f);  // no range check
  EXPECT_EQ(mp.frame, 300.0f);
  set_motion_speed(&mp, 50);
  EXPECT_FLOAT_EQ(mp.rate, 1.5f * rate());
}

TEST_P(MotionPlayerTest, MotionAtFrameCoversOneStep) {
  set_motion_at_frame(&mp, kPlainMotion, 0.0f);
  const float half = rate() / 2;
  const float edges[][2] = {{10 - half + 0.001f, 1}, {10 + half - 0.01f, 1}, {10 + half, 0}, {10 - half - 0.01f, 0}};
  for (const auto& e : edges) {
    mp.frame = e[0];
    EXPECT_EQ(motion_at_frame(&mp, 10), e[1] != 0) << e[0];
  }
  mp.frame = 10;
  mp.motion_id = 0;
  EXPECT_FALSE(motion_at_frame(&mp, 10));  // never for motion 0
  mp.motion_id = kPlainMotion;
  start_motion_blended(kPlainMotion, &mp, 10, 8);  // a holding blend
  EXPECT_FALSE(motion_at_frame(&mp, 10));
  end_motion_blend(&mp);
  EXPECT_TRUE(motion_at_frame(&mp, 10));
  mp.frame = 14;
  EXPECT_TRUE(motion_at_key_frame(&mp));
}

TEST_P(MotionPlayerTest, BlendsScaleWithTheRateAndNeverShorten) {
  set_motion(&mp, kPlainMotion, 0);
  start_motion_with_prev(&mp, kLoopMotion, 0, 8);
  const int expected = 8 / static_cast<int>(rate());
  EXPECT_EQ(mp.blend_frames, expected);
  EXPECT_FLOAT_EQ(mp.blend_progress, 1.1f / static_cast<float>(expected));
  EXPECT_EQ(mp.blend_started, 1);
  // A holding blend keeps the frame until it ends.
  int held = 0;
  while (mp.blend_frames && held < 20) {
    advance_motion(&mp);
    ++held;
  }
  EXPECT_EQ(held, expected - 1);  // 1.1 / n start, + 1 / n per advance
  EXPECT_EQ(mp.blend_progress, 1.0f);
  // A marked re-blend advances the motion and marks the pose buffer flipped.
  reblend_motion(&mp, 4);
  reblend_motion(&mp, 12);
  EXPECT_EQ(mp.pose_flipped, 1);
  EXPECT_EQ(mp.blend_frames, 12 / static_cast<int>(rate()));
  reblend_motion(&mp, 4);  // a running blend is never shortened
  EXPECT_EQ(mp.blend_frames, 12 / static_cast<int>(rate()));
  const float before = mp.frame;
  advance_motion(&mp);
  EXPECT_FLOAT_EQ(mp.frame, before + rate());
}

TEST_P(MotionPlayerTest, FrameAtRatioRounding) {
  // Window 10..30 of the window motion; whole length 40.
  EXPECT_EQ(frame_at_ratio(kWindowMotion, 0, false), 10);
  EXPECT_EQ(frame_at_ratio(kWindowMotion, 1000, false), 12);   // x = 12.0
  EXPECT_EQ(frame_at_ratio(kWindowMotion, 1150, false), 13);   // x = 12.3
  EXPECT_EQ(frame_at_ratio(kPlainMotion, 4000, true), 12);     // 12.0
  EXPECT_EQ(frame_at_ratio(kWindowMotion, 10000, true), 40);
  EXPECT_EQ(frame_at_ratio(kWindowMotion, 20000, true), 40);   // capped at the length
  set_motion_at_ratio(&mp, kWindowMotion, 10000);
  EXPECT_EQ(mp.frame, 30.0f);
  set_motion_at_ratio(&mp, kWindowMotion, 10001);
  EXPECT_EQ(mp.frame, 11.0f);  // position 1
  set_motion_at_ratio_whole(&mp, kWindowMotion, 12000);
  EXPECT_EQ(mp.frame, 40.0f);
  mp.frame = 20;
  EXPECT_EQ(motion_progress(&mp), 5000);
  mp.frame = 9;
  EXPECT_EQ(motion_progress(&mp), 0);
  mp.frame = 31;
  EXPECT_EQ(motion_progress(&mp), 10000);
}

TEST_P(MotionPlayerTest, FollowUpAndWrapAtTheWindow) {
  set_motion(&mp, kPlainMotion, 0);
  play_next_motion(&mp);  // motion 6 at 5000 of its window
  EXPECT_EQ(mp.motion_id, kWindowMotion);
  EXPECT_EQ(mp.frame, 20.0f);
  mp.frame = 30.5f;
  wrap_motion_end(&mp);
  EXPECT_EQ(mp.frame, 10.0f);
  play_next_motion_blended(&mp);  // a loop follows itself
  EXPECT_EQ(mp.motion_id, kWindowMotion);
  EXPECT_EQ(mp.blend_marked, 1);
  EXPECT_EQ(change_motion_at_frame_blended(&mp, kWindowMotion, 3.0f), 0);
  EXPECT_EQ(change_motion_at_frame_blended(&mp, kPlainMotion, 7.9f), 1);
  EXPECT_EQ(mp.frame, 7.0f);
}

TEST_P(MotionPlayerTest, LocomotionChangesKeepTheGaitPhase) {
  // 20 and 21 are run loops of 28 and 32 frames with whole-length windows.
  set_motion(&mp, 20, 14);
  EXPECT_EQ(change_motion_blended(&mp, 20, mp.frame), 0);
  EXPECT_EQ(change_motion_blended(&mp, 21, mp.frame), 1);
  EXPECT_EQ(mp.motion_id, 21);
  EXPECT_FLOAT_EQ(mp.frame, 16.5f);  // half a frame past the middle
  EXPECT_EQ(mp.blend_frames, 3 / static_cast<int>(rate()));
  // Out of the list: the window start.
  set_motion(&mp, 20, 14);
  change_motion_blended(&mp, kWindowMotion, mp.frame);
  EXPECT_EQ(mp.frame, 10.0f);
  // Mirroring a windowed gait moves it half a window on, wrapping inside it.
  set_motion(&mp, 191, 20);
  mp.mirror = 0;
  change_motion_keep_phase(&mp, 182, 1);
  EXPECT_EQ(mp.mirror, 1);
  EXPECT_EQ(mp.motion_id, 182);
  EXPECT_FLOAT_EQ(mp.frame, 20.5f + 16.0f);  // 20 -> 20.5 in 182's window, then half of it on
  change_motion_keep_phase(&mp, 191, 0);
  EXPECT_FLOAT_EQ(mp.frame, 36.5f + 16.0f - 32.0f);  // wrapped inside the window
  // Other gaits move by half their length.
  set_motion(&mp, 17, 4);
  change_motion_keep_phase(&mp, 17, 1);
  EXPECT_FLOAT_EQ(mp.frame, 4.0f + 16.0f);
}

// A marked blended start flips the pose buffer of the player's own model
// once a frame; the pose update lets the next frame flip it again.
TEST(MotionPoseBuffer, MarkedStartsFlipTheOwnerModelsBufferOncePerFrame) {
  kvtest::reset_motion_world();
  ASSERT_TRUE(kvtest::register_rows(0, kvtest::motion_rows(0, 541)));
  reset_motion_players();
  reset_character_models();
  constexpr int kSlot = 4;
  CharacterModel* model = charmodel_create(kSlot);
  ASSERT_NE(model, nullptr);
  MotionPlayer& mp = g_motion_players.players[kSlot];
  init_motion_player(&mp, model);
  mp.active = 1;
  MatchPlayer& p = g_match_players.slots[kSlot];
  p.motion_slot = kSlot;
  const std::uint8_t first = model->pose_buffer;
  start_motion_blend(&mp, kLoopMotion, 0, 8);
  reblend_motion(&mp, 4);
  EXPECT_EQ(model->pose_buffer, first ^ 1);
  EXPECT_EQ(g_charmodels.players[kSlot + 1].pose_buffer, 0) << "only the owner's model";
  // A plain blended start (not marked) flips nothing.
  mp.pose_flipped = 0;
  start_motion_with_prev(&mp, kPlainMotion, 0, 8);
  EXPECT_EQ(model->pose_buffer, first ^ 1);
  // The pose update ends the frame: the next marked start flips again.
  mp.pose_flipped = 1;
  mp.pose_done = 1;
  set_model_pose_enabled(1);
  pose_all_players();
  EXPECT_EQ(mp.pose_flipped, 0);
  EXPECT_EQ(mp.pose_done, 0);
  reblend_motion(&mp, 4);
  EXPECT_EQ(model->pose_buffer, first);
  set_model_pose_enabled(0);
  p.motion_slot = kNoSlot;
  reset_character_models();
  reset_motion_players();
  kvtest::reset_motion_world();
}

}  // namespace
