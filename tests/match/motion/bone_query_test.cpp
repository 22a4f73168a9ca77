// The match's bone queries: the pose of a figure's body computed from its
// motion state and the motion data alone, the same at both rates and
// whatever the last contact point was, and the decisions that read it.
#include <gtest/gtest.h>

#include "match/actions/kick/kick_motion_choice.h"
#include "match/core/ball.h"
#include "match/core/match_state.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/harness/scenario.h"
#include "movement_world.h"
#include "writers/humanoid_writer.h"

namespace {

constexpr std::uint8_t kFigure = 5;
constexpr int kHead = writers::kBoneHead;
constexpr int kLeftFoot = writers::kBoneFootL;

// The figure standing at (x, z) in a motion at a frame, with the humanoid's
// body, in the movement world at the given rate.
MatchPlayer& posed_figure(int fps_kind, MotionId motion, float frame, bool mirror) {
  kvtest::reset_movement_world(fps_kind);
  MatchPlayer& p = kvtest::standing_figure(kFigure, 700.0f, -300.0f, 0x2400);
  kvtest::give_humanoid_body(p);
  MotionPlayer& mp = *motion_player_of(p);
  set_motion(&mp, motion, 0);
  mp.frame = frame;
  mp.mirror = mirror ? 1 : 0;
  return p;
}

TEST(BoneQuery, AnswersComeFromTheMotionStateAtEitherRate) {
  struct Case {
    MotionId motion;
    float frame;
    bool mirror;
  } const cases[] = {{kStandingMotion, 0.0f, false}, {10, 12.0f, false}, {10, 12.0f, true}, {53, 20.0f, false}};
  for (const Case& c : cases) {
    std::vector<BoneWorldPosition> at_rate[2];
    for (int fps_kind : {0, 1}) {
      MatchPlayer& p = posed_figure(fps_kind, c.motion, c.frame, c.mirror);
      for (int bone = 0; bone < writers::kHumanoidBones; ++bone) {
        // Whatever the last contact point was, the answer is the same.
        g_bone_world_position = BoneWorldPosition{1e6f, 1e6f, 1e6f};
        const BoneWorldPosition a = figure_bone_position(p, bone);
        g_bone_world_position = BoneWorldPosition{-5.0f, 0.0f, 9.0f};
        EXPECT_EQ(figure_bone_position(p, bone), a) << c.motion << " bone " << bone;
        at_rate[fps_kind].push_back(a);
      }
      // The head stands above the feet, within a body's reach of the figure.
      const BoneWorldPosition head = at_rate[fps_kind][kHead], foot = at_rate[fps_kind][kLeftFoot];
      EXPECT_LT(head.y, foot.y - 200.0f) << c.motion;
      EXPECT_LT(std::abs(head.x - p.x) + std::abs(head.z - p.z), 400.0f) << c.motion;
    }
    EXPECT_EQ(at_rate[0], at_rate[1]) << "motion " << c.motion;
  }
  kvtest::reset_movement_world(0);
}

// A figure whose body was never taken, or a bone past its body, answers
// where the figure stands (never an earlier answer).
TEST(BoneQuery, WithoutABodyEveryBoneIsWhereTheFigureStands) {
  MatchPlayer& p = posed_figure(0, 10, 12.0f, false);
  const BoneWorldPosition standing{p.x, p.y, p.z};
  EXPECT_EQ(figure_bone_position(p, 40), standing);
  const float up[3] = {0.0f, -1.0f, 0.0f};
  EXPECT_EQ(figure_bone_point_position(p, 25, up), standing);
  g_figure_bodies.figures[p.motion_slot] = FigureBody{};
  for (int bone : {kHead, kLeftFoot}) EXPECT_EQ(figure_bone_position(p, bone), standing);
  EXPECT_EQ(figure_bone_point_position(p, kHead, up), standing);
  kvtest::reset_movement_world(0);
}

// A decision that reads a bone: the kick's aim turned toward the ball from
// the body (bone 16) when the contact point is off the ball. Two different
// earlier contact points, both off the ball, give the same aim.
TEST(BoneQuery, AimFromTheBodyDoesNotReadAnEarlierAnswer) {
  MatchPlayer& p = posed_figure(0, kStandingMotion, 0.0f, false);
  g_ball.m.x = p.x - 800.0f;
  g_ball.m.z = p.z - 800.0f;
  g_bone_world_position = BoneWorldPosition{p.x - 900.0f, -40.0f, p.z + 900.0f};
  const std::uint16_t a = aim_toward_ball_from_body(&p, 0x1000);
  g_bone_world_position = BoneWorldPosition{p.x + 900.0f, -40.0f, p.z - 1900.0f};
  EXPECT_EQ(aim_toward_ball_from_body(&p, 0x1000), a);
  EXPECT_NE(a, 0x1000) << "the aim turns toward the ball";
  kvtest::reset_movement_world(0);
}

}  // namespace
