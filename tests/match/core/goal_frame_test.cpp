// The ball against the posts, the bar, the corner flags and the back
// stanchions; the ball in the net; the net cloth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "match/core/goal_frame.h"
#include "match/core/goal_net.h"
#include "match/core/net_cloth.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_geometry.h"
#include "presentation/net_model.h"

namespace {

class GoalFrame : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
    setup_net_cloth();
  }

  // The ball moved from p to c this frame with the given speed, direction
  // and vertical speed.
  static void sweep(float px, float py, float pz, float cx, float cy, float cz, std::int32_t speed,
                    std::uint16_t direction, float vertical = 0.0f) {
    g_ball.prev_x = px;
    g_ball.prev_y = py;
    g_ball.prev_z = pz;
    g_ball.m.x = cx;
    g_ball.m.y = cy;
    g_ball.m.z = cz;
    g_ball.m.speed = speed;
    g_ball.m.direction = direction;
    g_ball.m.vertical_speed = vertical;
  }
};

TEST_F(GoalFrame, PostReboundKeepsSeventyPerCent) {
  // Along the ground into the +z post of the +x goal, straight along +x.
  sweep(13380, -28, 951, 13420, -28, 951, 8000, 0x0000, 0.0f);
  ASSERT_EQ(collide_ball_with_goal_frame(), kFramePost);
  EXPECT_EQ(g_goal_contact.kind, kFramePost);
  EXPECT_EQ(g_ball.state, 13);
  EXPECT_EQ(g_ball.net_byte, 1);
  // The ball comes back toward the pitch (direction within a quarter turn of -x).
  EXPECT_LT(angle_distance(g_ball.m.direction, 0x8000), 0x4000u);
  EXPECT_LT(g_ball.m.speed, 8000 * 7 / 10 + 1024);
  EXPECT_GT(g_ball.m.speed, 0);
  EXPECT_LT(g_ball.m.x, 13400.0f);  // pushed out of the post circle
}

TEST_F(GoalFrame, BarReboundIsTheSameAtBothEnds) {
  std::int32_t speed[2] = {};
  float vertical[2] = {};
  for (int end = 0; end < 2; ++end) {
    SetUp();
    const float s = end == 0 ? 1.0f : -1.0f;
    const std::uint16_t toward = end == 0 ? 0x0000 : 0x8000;
    sweep(s * 13380, -650, 0, s * 13420, -650, 0, 8000, toward, -500.0f);
    ASSERT_EQ(collide_ball_with_goal_frame(), kFrameCrossbar) << s;
    EXPECT_LT(s * std::cos(g_ball.m.direction * 6.2831853f / 65536.0f), 0.0f) << s;  // back toward the pitch
    EXPECT_EQ(g_goal_contact.kind, kFrameCrossbar);
    speed[end] = g_ball.m.speed;
    vertical[end] = g_ball.m.vertical_speed;
  }
  // Mirrored angles fall on different steps of the direction table, so the
  // two ends agree to a few per cent, not exactly.
  EXPECT_NEAR(speed[0], speed[1], speed[0] / 15);
  EXPECT_NEAR(vertical[0], vertical[1], std::fabs(vertical[0]) / 15);
  EXPECT_GT(speed[0], 0);
}

TEST_F(GoalFrame, MissesAndTheStanchionAfterTheNet) {
  // Along the goal line between the post and the corner flag: nothing.
  sweep(13465, -28, 4000, 13465, -28, 4200, 4000, 0xc000);
  EXPECT_EQ(collide_ball_with_goal_frame(), 0);
  // The corner flag deflects the ball.
  sweep(13400, -28, 8700, 13440, -28, 8720, 4000, 0x0000);
  EXPECT_EQ(collide_ball_with_goal_frame(), kFrameCornerFlag);
  EXPECT_EQ(g_match_flow.ball_claim_state, 2);
  // A ball that has touched the net passes the back stanchion.
  sweep(14160, -28, 1112, 14200, -28, 1112, 4000, 0x0000);
  g_ball.net_byte = 1;
  EXPECT_EQ(collide_ball_with_goal_frame(), 0);
  g_ball.net_byte = 0;
  EXPECT_EQ(collide_ball_with_goal_frame(), kFrameStanchion);
  EXPECT_EQ(g_ball.net_byte, 2);
}

TEST_F(GoalFrame, SegmentTestAgainstPostsAndBar) {
  place_ball_at_rest(12000.0f, 0.0f);
  EXPECT_FALSE(segment_touches_goal_frame(13000.0f, -28.0f, 0.0f));
  EXPECT_TRUE(segment_touches_goal_frame(13440.0f, -28.0f, 951.0f));  // on the post
  EXPECT_TRUE(segment_touches_goal_frame(13440.0f, -640.0f, 0.0f));   // on the bar
  // Crossing the post line behind x = 13425.
  place_ball_at_rest(13440.0f, 0.0f);
  EXPECT_TRUE(segment_touches_goal_frame(13600.0f, -28.0f, 2000.0f));
  // A segment that ends on the post line from the post line: the divisor is
  // 0 and the answer is no contact.
  place_ball_at_rest(13600.0f, 951.0f);
  EXPECT_FALSE(segment_touches_goal_frame(13600.0f, -28.0f, 951.0f));
  EXPECT_FALSE(segment_touches_goal_frame(13600.0f, -28.0f, 951.0f));  // kept answer
}

// Runs the ball through the ball update and the net step until it stops
// or n frames have passed; counts the back-net frame hits posted.
int run_ball_into_net(int frames, int& back_hits, float& max_x) {
  back_hits = 0;
  max_x = -1e9f;
  int side_seen = 0;
  for (int i = 0; i < frames; ++i) {
    update_ball();
    ball_in_net();
    if (g_rule_event.current.code == kEventFrameHit && g_rule_event.current.payload[0] == 11) back_hits += 1;
    g_rule_event.current.code = 0;
    if (net_side() != 0) side_seen = net_side();
    max_x = std::max(max_x, g_ball.m.x);
  }
  return side_seen;
}

TEST_F(GoalFrame, ShotIntoTheNetIsStoppedByTheBackNet) {
  place_ball_at_rest(13000.0f, 0.0f);
  g_ball.m.y = -200.0f;
  g_ball.m.speed = 9000;
  g_ball.m.direction = 0;
  g_ball.m.flight_state = kBallInFlight;
  int back_hits = 0;
  float max_x = 0.0f;
  EXPECT_EQ(run_ball_into_net(90, back_hits, max_x), 1);
  EXPECT_EQ(net_side(), 1);
  EXPECT_LT(max_x, 14100.0f);  // held by the back net (at 13935 on the ground)
  EXPECT_LT(g_ball.m.x, 13990.0f);
  EXPECT_EQ(back_hits, 1);
  EXPECT_TRUE(net_was_hit());
}

TEST_F(GoalFrame, WideBallIsOutsideTheNet) {
  place_ball_at_rest(13300.0f, 1400.0f);
  g_ball.m.speed = 6000;
  g_ball.m.flight_state = kBallRolling;
  g_ball.m.direction = 0;
  int back_hits = 0;
  float max_x = 0.0f;
  EXPECT_EQ(run_ball_into_net(30, back_hits, max_x), -1);
  EXPECT_EQ(back_hits, 0);
}

TEST_F(GoalFrame, GoalSideFollowsTheLine) {
  g_net_state.ball_net_body.pos[0] = 13436.0f;
  g_net_state.net_side = 1;
  update_goal_side();
  EXPECT_EQ(net_side(), 0);  // at 13436 never inside
}

TEST(NetCloth, RefusesABadTopology) {
  NetTopology t;
  build_net_topology(t);
  EXPECT_TRUE(build_net_cloth(&t));
  EXPECT_EQ(g_net_cloth.spring_count, kNetSprings);
  t.vertex_count = 234;
  EXPECT_FALSE(build_net_cloth(&t));
  EXPECT_EQ(step_net_cloth(0, 0, 1.0f), 0);
  build_net_topology(t);
  t.entries[17][2] = 239;
  EXPECT_FALSE(build_net_cloth(&t));
  EXPECT_FALSE(build_net_cloth(nullptr));
}

TEST(NetCloth, PushedClothSettlesAndResets) {
  kvtest::reset_match_world();
  setup_net_cloth();
  const float point[3] = {13930.0f, -300.0f, 10.0f};
  ASSERT_GT(push_net_cloth(point, 1, 15), 0);
  // Pinned nodes never move.
  for (int i = 0; i < kNetNodes; ++i) {
    const NetNode& n = g_net_cloth.nodes[i];
    if (!n.movable) {
      EXPECT_EQ(n.pos[0], n.rest[0]) << i;
    }
  }
  // A paused replay: springs work, nothing moves.
  NetCloth before = g_net_cloth;
  EXPECT_GT(step_net_cloth(0, 0, 0.0f), 0);
  for (int i = 0; i < kNetNodes; ++i) EXPECT_EQ(g_net_cloth.nodes[i].pos[0], before.nodes[i].pos[0]);
  int frames = 0;
  while (step_net_cloth(0, 0, 1.0f) > 0 && frames < 2000) {
    ++frames;
    for (const NetNode& n : g_net_cloth.nodes)
      for (float v : n.vel) EXPECT_LE(std::fabs(v), 20.0f);
  }
  EXPECT_LT(frames, 2000);
  request_net_reset();
  reset_net_cloth();
  for (const NetNode& n : g_net_cloth.nodes) {
    EXPECT_EQ(n.pos[0], n.rest[0]);
    EXPECT_EQ(n.vel[1], 0.0f);
  }
  EXPECT_EQ(step_net_cloth(0, 0, 1.0f), 0);  // at rest
}

TEST(NetCloth, SideNetsByTheSignOfZ) {
  kvtest::reset_match_world();
  setup_net_cloth();
  const float left[3] = {13700.0f, -300.0f, 940.0f};  // near the +z side net
  EXPECT_EQ(push_net_cloth(left, 1, 4), 0);           // never tested against the left (-z) net
  EXPECT_GT(push_net_cloth(left, 1, 8), 0);
}

// The code of a body at the net: nothing short of the goal line; inside
// when the body's direction leads on into the goal it is in (either end),
// outside when it leads back out. A push with a code marks the net changed.
TEST(NetCloth, ContactCodeBySideOfTheLineAndDirection) {
  struct Case {
    float x;
    std::uint16_t angle;
    int code;
  };
  for (const Case c : {Case{13000.0f, 0, 0}, Case{-13439.0f, 0x8000, 0}, Case{13700.0f, 0, kNetCodeInside},
                       Case{13700.0f, 0x8000, kNetCodeOutside}, Case{-13700.0f, 0x8000, kNetCodeInside},
                       Case{-13700.0f, 0, kNetCodeOutside}}) {
    EXPECT_EQ(net_contact_code(c.x, 0.0f, c.angle), c.code) << c.x << " " << c.angle;
  }
  kvtest::reset_match_world();
  setup_net_cloth();
  EXPECT_EQ(push_goal_net(13930.0f, -300.0f, 10.0f, 0), 0);
  EXPECT_EQ(g_net_state.net_hit, 0);
  EXPECT_EQ(push_goal_net_at(13930.0f, -300.0f, 10.0f), 1);
  EXPECT_EQ(g_net_state.net_hit, 1);
  EXPECT_NE(g_net_cloth.flags & 2, 0);
}

// A camera eye at the net holds the 16 nearest mesh nodes still for the
// step: they keep their place while the rest of the pushed cloth swings;
// the point is mirrored with the ball's side, and the same point reuses
// the found nodes.
TEST(NetCloth, NodesNearAnEyeHoldStill) {
  kvtest::reset_match_world();
  setup_net_cloth();
  const float push[3] = {13930.0f, -300.0f, 10.0f};
  ASSERT_GT(push_net_cloth(push, 1, 15), 0);
  step_net_cloth(0, 0, 1.0f);
  const float eye[3] = {14200.0f, -300.0f, 0.0f};
  ASSERT_EQ(clear_net_vertices_near(eye), kNetNearSlots);
  // The held nodes are the 16 nearest by the scaled distance.
  std::vector<std::pair<float, int>> by_distance;
  for (int i = 0; i < kNetMeshNodes; ++i) {
    const NetNode& n = g_net_cloth.nodes[i];
    const float d[3] = {(n.pos[0] - eye[0]) * 0.02f, (n.pos[1] - eye[1]) * 0.02f, (n.pos[2] - eye[2]) * 0.02f};
    by_distance.push_back({d[0] * d[0] + d[1] * d[1] + d[2] * d[2], i});
  }
  std::sort(by_distance.begin(), by_distance.end());
  std::vector<int> held(std::begin(g_net_cloth.near_nodes), std::end(g_net_cloth.near_nodes));
  std::sort(held.begin(), held.end());
  EXPECT_TRUE(std::binary_search(held.begin(), held.end(), by_distance[0].second));
  const NetCloth before = g_net_cloth;
  step_net_cloth(0, 0, 1.0f);
  int moved_elsewhere = 0;
  for (int i = 0; i < kNetMeshNodes; ++i) {
    const bool is_held = std::binary_search(held.begin(), held.end(), i);
    if (is_held) EXPECT_EQ(g_net_cloth.nodes[i].pos[0], before.nodes[i].pos[0]) << i;
    else if (g_net_cloth.nodes[i].pos[0] != before.nodes[i].pos[0]) ++moved_elsewhere;
  }
  EXPECT_GT(moved_elsewhere, 0);
  // Same point: the list is reused (no new replacements).
  const std::int32_t count = g_net_cloth.near_count;
  clear_net_vertices_near(eye);
  EXPECT_EQ(g_net_cloth.near_count, count);
  // The ball at the other goal mirrors the eye: the same nodes are held.
  g_ball.m.x = -100.0f;
  const float mirrored[3] = {-14200.0f, -300.0f, 0.0f};
  clear_net_vertices_near(mirrored);
  EXPECT_EQ(g_net_cloth.near_count, count);
  // An unsimulated net holds nothing.
  g_net_cloth.simulated = 0;
  EXPECT_EQ(clear_net_vertices_near(eye), 0);
}

}  // namespace
