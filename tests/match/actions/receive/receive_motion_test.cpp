// The receiving motion that meets a ball rolling at the player.
#include <gtest/gtest.h>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"

namespace {

// Checks when start_receive_motion lets a player meet an oncoming ball and when it refuses. SetUp
// resets the scenario and describes a ball long untouched and last played by a team-mate;
// receiver() then adds the player and the ball to that shared global state. One test starts the
// motion from this setup, and the other spoils the setup one condition at a time and expects a
// refusal.
class ReceiveMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    g_loose_ball.frames_since_touch = 100.0f;
    g_ball.state = 1;
    g_ball_play.touch_ids[0] = 7;  // a team-mate passed
  }
  // A player walking toward +x and a ball standing `ahead` units in front of
  // the frame-0 contact point of motion 47, as if rolling slowly at him.
  static MatchPlayer& receiver(float ahead, std::int32_t speed = 2000) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .speed = speed, .motion = 20});
    p.move_angle = 0;
    p.top_speed = 8000;
    // Must come before the ball is placed: it leaves the contact point in g_bone_world_position,
    // from which x and z are read next.
    motion_contact_point(&p, 47, 0, 0, 0);
    const float x = g_bone_world_position.x + ahead, z = g_bone_world_position.z;
    kvtest::place_ball_held_path(x, kBallRestHeight, z, 0x8000, 1000);
    g_active_player_pair[0] = {.active = p.id, .second = 255};
    kvtest::refresh_player_geometry();
    return p;
  }
};

TEST_F(ReceiveMotion, StartsTheWalkingTouchIntoTheMeetingState) {
  MatchPlayer& p = receiver(4.0f);
  // Starts non-zero so that the zero expected below proves the start cleared it.
  p.state_bytes[2] = 90;  // a charged gauge
  p.return_state = 255;
  ASSERT_EQ(start_receive_motion(&p, 0), 1);
  EXPECT_EQ(motion_player_of(p)->motion_id, 47);
  EXPECT_EQ(p.action_state, 14);
  EXPECT_EQ(p.sub_state, 112);
  EXPECT_EQ(p.state_bytes[2], 0);
  EXPECT_EQ(p.wanted_angle, 0);
}

TEST_F(ReceiveMotion, GatesRefuse) {
  struct Case {
    const char* name;
    void (*setup)(MatchPlayer&);
    std::uint16_t angle;
  };
  // Each setup runs after receiver(), so its change overrides the accepted arrangement.
  const Case cases[] = {
      {"both commands held", [](MatchPlayer& p) { p.command_bits |= 0x800 | 0x200; }, 0},
      {"ball state 12", [](MatchPlayer&) { g_ball.state = 12; }, 0},
      {"opponents played it, he is not the active player",
       [](MatchPlayer&) {
         g_ball_play.touch_ids[0] = 15;
         g_active_player_pair[0].active = 7;
       },
       0},
      {"another owns the ball", [](MatchPlayer&) { g_ball_play.ball_owner = 7; }, 0},
      {"computer player running to the ball",
       [](MatchPlayer& p) {
         p.control_kind = 2;
         p.action_state = 27;
       },
       0},
      {"ball just played", [](MatchPlayer&) { g_loose_ball.frames_since_touch = 0.0f; }, 0},
      {"turned away", [](MatchPlayer&) {}, 0x4000},
      {"ball too high",
       [](MatchPlayer&) {
         // Up is negative y; raising every predicted position leaves no later frame with the ball
         // in reach.
         for (float& y : g_ball.prediction.y) y = -600.0f;
       },
       0},
      {"running far too fast for the ball", [](MatchPlayer& p) { p.speed = 6000; }, 0},
      {"opponent nearer the ball",
       [](MatchPlayer& p) {
         kvtest::place_scenario_player({.id = 15, .x = g_ball.prediction.x[0] + 50.0f, .z = p.z});
         g_active_player_pair[1] = {.active = 15, .second = 255};
         // receiver() refreshed the geometry before this opponent existed, so it has to be
         // refreshed again.
         kvtest::refresh_player_geometry();
       },
       0},
  };
  for (const Case& c : cases) {
    // The cases alter globals, so without a fresh reset one case's change could cause the next
    // one's refusal.
    SetUp();
    MatchPlayer& p = receiver(4.0f);
    c.setup(p);
    EXPECT_EQ(start_receive_motion(&p, c.angle), 0) << c.name;
    EXPECT_NE(p.action_state, 14) << c.name;
  }
}

}  // namespace
