#include "graphics/data/skeleton_post.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/data/skeletal_anim.h"

using plat::D3DXMATRIX;
using plat::D3DXVECTOR3;

namespace {

D3DXMATRIX at(float x, float y, float z) {
  D3DXMATRIX m;
  return *plat::D3DXMatrixTranslation(&m, x, y, z);
}
D3DXVECTOR3 row3(const D3DXMATRIX& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

class SkeletonPost : public ::testing::Test {
 protected:
  void SetUp() override {
    foot_adjust_reset();
    for (auto& n : nodes) n = at(0, -20, 0);
    // Left leg (side 0): hip, knee, foot; the foot 0.2 below the ground
    // with the shin straight down.
    nodes[2] = at(0, -12, 0);
    nodes[4] = at(0, -8, 1);
    nodes[12] = at(0, -3, 1);
  }
  void TearDown() override { foot_adjust_reset(); }
  D3DXMATRIX nodes[14];
};

TEST_F(SkeletonPost, AFootBelowTheGroundIsSwungOntoIt) {
  foot_adjust_part(nodes, 14, 0);
  const D3DXVECTOR3 knee = row3(nodes[4]), foot = row3(nodes[12]);
  EXPECT_FLOAT_EQ(knee.y, -8.0f) << "the lower leg turns about its own origin";
  EXPECT_FLOAT_EQ(knee.z, 1.0f);
  EXPECT_NEAR(foot.y, kGroundLevel, 1e-5f);
  EXPECT_NEAR(foot.x, 0.0f, 1e-5f);
  EXPECT_NEAR(foot.z, 1.0f - std::sqrt(25.0f - 3.2f * 3.2f), 1e-4f) << "in the leg's plane, at shin length";
  // The lower leg's y axis (its direction to the foot) now points at the foot.
  const D3DXVECTOR3 to_foot{foot.x - knee.x, foot.y - knee.y, foot.z - knee.z};
  EXPECT_NEAR(nodes[4].m[1][1], to_foot.y / 5.0f, 1e-4f);
  EXPECT_NEAR(nodes[4].m[1][2], to_foot.z / 5.0f, 1e-4f);
  EXPECT_EQ(nodes[12].m[1][1], 1.0f) << "without the turn-foot flag the foot keeps its orientation";

  // With the turn-foot flag the foot turns with the shin about the knee.
  SetUp();
  g_foot_adjust.turn_foot = 1;
  foot_adjust_part(nodes, 14, 0);
  EXPECT_NEAR(row3(nodes[12]).y, kGroundLevel, 1e-4f);
  EXPECT_NEAR(nodes[12].m[1][2], nodes[4].m[1][2], 1e-6f);
}

TEST_F(SkeletonPost, FeetAreLeftAloneOutsideTheirCase) {
  struct Case {
    const char* what;
    float knee_y, foot_y;
    int count;
    int side;
  } cases[] = {
      {"foot exactly on the ground", -8.0f, -4.8f, 14, 0},
      {"knee on the ground", -4.8f, -3.0f, 14, 0},
      {"knee below the ground", -4.0f, -3.0f, 14, 0},
      {"a part of 12 nodes", -8.0f, -3.0f, 12, 0},
      {"the other side's bones", -8.0f, -3.0f, 14, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    nodes[4] = at(0, c.knee_y, 1);
    nodes[12] = at(0, c.foot_y, 1);
    D3DXMATRIX before[14];
    for (int i = 0; i < 14; ++i) before[i] = nodes[i];
    foot_adjust_part(nodes, c.count, c.side);
    for (int i = 0; i < 14; ++i)
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(nodes[i].m[r][k], before[i].m[r][k]);
  }
  g_foot_adjust.adjust_feet = 1;
  g_foot_adjust.turn_foot = 1;
  foot_adjust_reset();
  EXPECT_EQ(g_foot_adjust.adjust_feet, 0u);
  EXPECT_EQ(g_foot_adjust.turn_foot, 0u);
}

TEST_F(SkeletonPost, BoneQueriesAnswerInGameUnits) {
  // A bone 1 right, 2 up, 3 ahead of the model origin (render units), on a
  // figure at (100, 0, 50) facing 0: the model is turned a quarter.
  const BoneWorldPosition b = bone_world_point(at(1, -2, 3), 0x4000, 100.0f, 0.0f, 50.0f);
  EXPECT_NEAR(b.x, 115.0f, 1e-3f);
  EXPECT_NEAR(b.y, -10.0f, 1e-3f);
  EXPECT_NEAR(b.z, 55.0f, 1e-3f);

  // A point 0.1 game units along a bone's x, on an instance placed at
  // render (2, 0, 0).
  const float offset[3] = {0.1f, 0.0f, 0.0f};
  const BoneWorldPosition q = bone_offset_point(at(0, 0, 0), at(2, 0, 0), offset);
  EXPECT_NEAR(q.x, (2.0f + 16.0f) * -5.0f, 1e-3f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);

  EXPECT_EQ(bone_query_part_count(13), 12);
  EXPECT_EQ(bone_query_part_count(8), 7);
  EXPECT_EQ(bone_query_part_count(19), 19);

  D3DXMATRIX m = at(1, 2, 3), out;
  m.m[0][0] = 2.0f;
  const plat::D3DXVECTOR4 scale{3, 1, 1, 0.5f};
  EXPECT_EQ(matrix_scale_rows(&m, &scale, &out), &m);
  EXPECT_EQ(out.m[0][0], 6.0f);
  EXPECT_EQ(out.m[3][2], 1.5f);
  EXPECT_EQ(out.m[1][1], 1.0f);
}

TEST_F(SkeletonPost, RootsTurnToTheFacing) {
  BoneNode root, child;
  root.next = &child;
  child.parent = &root;
  root.local_position = {1, 0, 0, 1};
  child.local_position = {0, 0, 2, 1};
  AnimPlayer player;
  anim_player_init(&player);
  anim_player_bind_nodes(&player, &root);
  player.flags = kPoseLocal;
  rotate_roots_by_facing(&player, 0x4000);
  anim_evaluate_pose(&player);
  D3DXMATRIX turn;
  facing_rotation(&turn, 0x4000);
  D3DXVECTOR3 want, p{1, 0, 0};
  plat::D3DXVec3TransformCoord(&want, &p, &turn);
  EXPECT_NEAR(root.matrix.m[3][0], want.x, 1e-6f);
  EXPECT_NEAR(root.matrix.m[3][2], want.z, 1e-6f);
  EXPECT_NEAR(child.matrix.m[3][0] - root.matrix.m[3][0], 2.0f * turn.m[2][0], 1e-5f);
}

TEST(ReplayPoses, TheFrameClassChoosesTheRecordsAndTheFraction) {
  auto rec = [](std::uint16_t motion, float time, std::uint8_t flags = 0) {
    ReplayRecord r;
    r.motion = motion;
    r.time = time;
    r.flags = flags;
    return r;
  };
  struct Case {
    const char* what;
    ReplayRecord r[5];  // before p, p, c, n, nn
    int sub_frame;
    ReplayPick want;
  } cases[] = {
      {"class 2: n equals nn", {rec(1, 0), rec(1, 1), rec(1, 2), rec(1, 3), rec(1, 3)}, 4, {2, 0, 1, 0.25f}},
      {"class 3: c equals n", {rec(1, 0), rec(1, 1), rec(1, 2), rec(1, 2), rec(1, 3)}, 4, {3, -1, 1, 0.75f}},
      {"class 4: motion changes twice ahead",
       {rec(1, 0), rec(1, 1), rec(1, 2), rec(2, 0, 1), rec(3, 0)}, 2, {4, 0, 2, 0.125f}},
      {"class 4 needs nn not starting a motion",
       {rec(1, 0), rec(1, 1), rec(1, 2), rec(2, 0, 1), rec(3, 0, 2)}, 2, {0, 0, 1, 0.25f}},
      {"class 5: motion changed twice behind",
       {rec(1, 0), rec(2, 5), rec(3, 0, 1), rec(4, 1, 1), rec(4, 2, 1)}, 6, {5, -1, 1, 0.875f}},
      {"plain", {rec(1, 0), rec(1, 1), rec(1, 2), rec(1, 3), rec(1, 4)}, 2, {0, 0, 1, 0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReplayPick got = replay_frame_class(c.r, c.sub_frame);
    EXPECT_EQ(got.frame_class, c.want.frame_class);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.f, c.want.f);
  }
}

// A one-bone figure whose pose says which record it shows: position x is
// the record's time.
struct OneBone {
  BoneNode node;
  AnimPlayer player;
  OneBone() {
    anim_player_init(&player);
    anim_player_bind_nodes(&player, &node);
  }
};
void fake_pose(AnimPlayer* player, const ReplayRecord& r) {
  player->nodes->local_position = plat::D3DXVECTOR4{r.time, 0, 0, 1};
  player->nodes->local_rotation = plat::D3DXQUATERNION{0, 0, 0, 1};
  player->flags = kPoseLocal;
}

TEST(ReplayPoses, TheRingLinksStopAtItsEnds) {
  const ReplayWindow w{290, 10};
  EXPECT_EQ(replay_prev(w, 290), 290);
  EXPECT_EQ(replay_next(w, 299), 0);
  EXPECT_EQ(replay_prev(w, 0), 299);
  EXPECT_EQ(replay_next(w, 10), 10);
}

TEST(ReplayPoses, TheHistoryBlendFoldsEarlierRecordsAndBlendsTowardsTheNext) {
  ReplayRecord ring[kReplayFrames];
  for (int i = 0; i < kReplayFrames; ++i) ring[i].time = static_cast<float>(i);
  const ReplayWindow w{0, 299};
  OneBone a, b;

  // The next record blends in without starting a motion: B moves from A
  // towards it by the difference of the weights, 80 / 256.
  ring[50].weight = 120;
  ring[51].weight = 200;
  ring[51].flags = 8;
  replay_history_blend(ring, w, 50, &a.player, &b.player, fake_pose);
  EXPECT_FLOAT_EQ(a.node.local_position.x, 50.0f);
  EXPECT_FLOAT_EQ(b.node.local_position.x, 50.0f + 1.0f * 80.0f / 256.0f);

  // Records blended from the ones before them: the walk starts at the first
  // of the run (40) and folds in each record that starts a motion (or is
  // followed by one) with its weight.
  ring[51] = ReplayRecord{};
  ring[51].time = 51.0f;
  for (int i = 41; i <= 50; ++i) ring[i].flags = 8;
  ring[45].flags = 8 | 1;
  ring[45].weight = 128;
  ring[50].weight = 64;
  replay_history_blend(ring, w, 50, &a.player, &b.player, fake_pose);
  // A: 40, then 44 (followed by a start) at its weight 0, 45 at 1/2
  // (42.5), 46 to 49 skipped, then 50 at 1/4.
  const float after45 = 40.0f + (45.0f - 40.0f) * 0.5f;
  EXPECT_FLOAT_EQ(a.node.local_position.x, after45 + (50.0f - after45) * 0.25f);
  EXPECT_FLOAT_EQ(b.node.local_position.x, 51.0f) << "a next record that is no blend is taken as it is";
}

// The five history strategies over one run of blended records (41 to 50,
// each at weight 1/2, 40 the first), blending towards 51 (weight 200, a
// blend that starts no motion). A record's pose is its time.
TEST(ReplayPoses, EachHistoryStrategyFoldsTheRunItsOwnWay) {
  ReplayRecord ring[kReplayFrames];
  for (int i = 0; i < kReplayFrames; ++i) ring[i].time = static_cast<float>(i);
  for (int i = 41; i <= 50; ++i) {
    ring[i].flags = 8;
    ring[i].weight = 128;
    ring[i].motion = i <= 45 ? 7 : 8;
  }
  ring[51].flags = 8;
  ring[51].weight = 200;
  const ReplayWindow w{0, 299};
  auto halves = [](float a, int from, int to) {
    for (int i = from; i <= to; ++i) a = (a + static_cast<float>(i)) / 2.0f;
    return a;
  };
  struct Case {
    int strategy;
    float a;
    float next_weight;
  } cases[] = {
      {0, halves(halves(40.0f, 45, 45), 50, 50), 200.0f},  // one record per run of a motion: 45, then 50
      {1, halves(40.0f, 41, 50), 200.0f},                   // every record
      {2, halves(46.0f, 47, 50), 200.0f},                   // the share halves from 128: stops at 46 with 8 left
      {3, halves(50.0f, 41, 50), 200.0f},                   // 40 taken ten frames on
      {4, 45.0f, 72.0f},                                    // only N itself, then the weight difference
  };
  for (const Case& c : cases) {
    OneBone a, b;
    replay_history_blend(ring, w, 50, &a.player, &b.player, fake_pose, c.strategy);
    EXPECT_FLOAT_EQ(a.node.local_position.x, c.a) << "strategy " << c.strategy;
    EXPECT_FLOAT_EQ(b.node.local_position.x, c.a + (51.0f - c.a) * c.next_weight / 256.0f) << "strategy " << c.strategy;
  }
}

}  // namespace
