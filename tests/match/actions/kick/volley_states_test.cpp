// The striking states: volleys, the overhead kick and the diving header.
#include <gtest/gtest.h>

#include <string>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/kick/volley_states.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kStriker = 9;  // side 0, attacks +x

class Volleys : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Outside their windows the starts refuse and leave the player as he was:
// a ball rolling on the ground far from him, and one in the air behind him.
TEST_F(Volleys, StartsRefuseOutsideTheirWindows) {
  struct Start {
    const char* name;
    bool (*start)(MatchPlayer*);
  };
  const Start starts[] = {{"side volley", start_side_volley},       {"scissor volley", start_scissor_volley},
                          {"overhead kick", start_overhead_kick},   {"diving header", start_diving_header},
                          {"running volley", start_running_volley}, {"stooping volley", start_stooping_volley}};
  struct Ball {
    const char* name;
    float x, y, z;
    std::uint16_t direction;
  };
  const Ball balls[] = {{"rolling far away", -4000.0f, kBallRestHeight, 3000.0f, 0x4000},
                        {"high behind him", 9000.0f, -900.0f, 0.0f, 0x8000}};
  for (const Ball& b : balls) {
    for (const Start& s : starts) {
      SCOPED_TRACE(std::string(b.name) + ": " + s.name);
      kvtest::reset_scenario();
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kStriker, .x = 9500.0f, .z = 200.0f, .facing = 0, .speed = 3000, .action_state = 7});
      kvtest::place_moving_ball(b.x, b.y, b.z, b.direction, 9000);
      g_loose_ball.frames_since_touch = 60.0f;
      kvtest::refresh_player_geometry();
      const MatchPlayer before = p;
      EXPECT_FALSE(s.start(&p));
      EXPECT_TRUE(p == before);
    }
  }
}

// After the contact every state brings the body back to the ground.
TEST_F(Volleys, FallingPhasesLandAtHeightZero) {
  struct Case {
    std::uint8_t state;
    std::uint16_t sub_state;
    std::uint16_t motion;
    void (*handler)(MatchPlayer*);
  };
  const Case cases[] = {{30, 1, 902, player_state_30_update}, {31, 2, 272, player_state_31_update},
                        {32, 2, 689, player_state_32_update}, {33, 1, 112, player_state_33_update},
                        {41, 0, 905, player_state_41_update}, {66, 1, 644, player_state_66_update}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker,
                                                    .x = 5000.0f,
                                                    .z = 0.0f,
                                                    .speed = 2000,
                                                    .motion = c.motion,
                                                    .action_state = c.state,
                                                    .sub_state = c.sub_state});
    kvtest::place_moving_ball(-5000.0f, kBallRestHeight, 0.0f, 0x8000, 0);
    p.y = -64.0f;
    p.vy = -8.0f;
    p.walk_step = 1;  // state 41: the falling phase
    bool landed = false;
    for (int f = 0; f < 240 && !landed; ++f) {
      c.handler(&p);
      landed = p.y == 0.0f;
    }
    EXPECT_TRUE(landed) << "height " << p.y;
  }
}

// The stooping volley plays the ball in its contact window: a shot event is
// posted and the ball leaves at shot speed.
TEST_F(Volleys, StoopingVolleyStrikesInItsWindow) {
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kStriker, .x = 9000.0f, .z = 0.0f, .facing = 0, .motion = 644, .action_state = 66});
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  set_motion_at_frame(mp, 644, 10.4f);
  mp->rate = 0.0f;  // the frame stays where it is
  p.aim_angle_b = 0;
  motion_contact_point(&p, 644, 10, p.facing, mp->mirror);
  kvtest::place_ball_held_path(g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z, 0x8000,
                               3000);
  g_loose_ball.frames_since_touch = 60.0f;
  kvtest::refresh_player_geometry();
  player_state_66_update(&p);
  EXPECT_EQ(g_ball.m.flight_state, 4);
  EXPECT_GT(g_ball.m.speed, 10000);
  EXPECT_LE(angle_gap(g_ball.m.direction, 0), 64u);
}

}  // namespace
