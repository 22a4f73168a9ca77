// The run for a loose ball against the opposing active player, and whether
// the player near the ball goes on for it.
#include <gtest/gtest.h>

#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

class LooseBallRun : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    g_loose_ball.frames_since_touch = 100.0f;
  }
  // A ball rolling toward +x from the centre spot, the home player (id 4)
  // and the opposing active player (id 15) at the given x on either side of
  // its line; the target cursor holds the home player's point 500 ahead.
  static MatchPlayer& race(float home_x, float away_x) {
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 6000);
    g_ball.state = 4;
    g_ball_play.touch_ids[0] = 18;  // an opponent played it
    MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = home_x, .z = -300.0f, .speed = 3000});
    MatchPlayer& q = kvtest::place_scenario_player({.id = 15, .x = away_x, .z = 800.0f, .speed = 3000});
    p.top_speed = q.top_speed = 6000;
    g_active_player_pair[0] = {.active = 4, .second = 255};
    g_active_player_pair[1] = {.active = 15, .second = 255};
    kvtest::refresh_player_geometry();
    put_cursor(500.0f, 0.0f, 20);
    return p;
  }
  static void put_cursor(float x, float z, std::uint8_t frame) {
    g_ball.sim.x = x;
    g_ball.sim.y = kBallRestHeight;
    g_ball.sim.z = z;
    g_ball.target_frame = frame;
  }
};

TEST_F(LooseBallRun, GoesWhenHisPointComesFirstAndPutsTheCursorBack) {
  // He is level with his point; the opponent far behind meets the ball later.
  MatchPlayer& p = race(500.0f, -6000.0f);
  EXPECT_TRUE(start_loose_ball_run(&p));
  EXPECT_EQ(p.action_state, 27);
  EXPECT_EQ(p.sub_state, 0);
  EXPECT_EQ(p.target_x, 500.0f);
  EXPECT_EQ(g_ball.sim.x, 500.0f);
  EXPECT_EQ(g_ball.target_frame, 20);
}

TEST_F(LooseBallRun, RefusalsPutTheCursorBack) {
  struct Case {
    const char* name;
    float home_x, away_x;
    void (*setup)(MatchPlayer&);
  };
  const Case cases[] = {
      {"the opponent meets it first", -6000.0f, 500.0f, [](MatchPlayer&) {}},
      {"chase timer running", 500.0f, -6000.0f, [](MatchPlayer& p) { p.chase_timer = 3; }},
      {"ball just played by another", 500.0f, -6000.0f,
       [](MatchPlayer&) { g_loose_ball.frames_since_touch = 1.0f; }},
      {"own slow touch of a slow ball", 500.0f, -6000.0f,
       [](MatchPlayer& p) {
         g_ball_play.touch_ids[0] = p.id;
         p.speed = 0;
         p.x = 100.0f;
         g_ball.m.speed = 1000;
         kvtest::refresh_player_geometry();
       }},
      {"no opposing active player", 500.0f, -6000.0f,
       [](MatchPlayer&) { g_active_player_pair[1].active = 255; }},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = race(c.home_x, c.away_x);
    c.setup(p);
    EXPECT_FALSE(start_loose_ball_run(&p)) << c.name;
    EXPECT_EQ(p.action_state, 0) << c.name;
    EXPECT_EQ(g_ball.sim.x, 500.0f) << c.name;
    EXPECT_EQ(g_ball.target_frame, 20) << c.name;
  }
}

TEST_F(LooseBallRun, KeepGoingForTheBall) {
  {
    MatchPlayer& p = race(500.0f, -6000.0f);
    g_ball_play.ball_owner = p.id;
    EXPECT_TRUE(keep_going_for_ball(&p, 0)) << "the owner goes on";
  }
  {
    // A team-mate on the ball: he gives it up.
    SetUp();
    MatchPlayer& p = race(500.0f, -6000.0f);
    g_ball_play.ball_owner = 9;
    kvtest::place_scenario_player({.id = 9, .x = 0.0f, .z = 0.0f});
    kvtest::refresh_player_geometry();
    EXPECT_FALSE(keep_going_for_ball(&p, 0));
  }
  {
    SetUp();
    MatchPlayer& p = race(500.0f, -6000.0f);
    g_ball.m.flight_state = 4;
    EXPECT_FALSE(keep_going_for_ball(&p, 0)) << "ball in flight state 4";
  }
  {
    SetUp();
    MatchPlayer& p = race(500.0f, -6000.0f);
    g_loose_ball.frames_since_touch = 0.0f;
    EXPECT_FALSE(keep_going_for_ball(&p, 0)) << "ball just played";
  }
  {
    // A computer player who keeps his role goes on, the cursor unchanged.
    SetUp();
    MatchPlayer& p = race(500.0f, -6000.0f);
    p.control_kind = 2;
    EXPECT_TRUE(keep_going_for_ball(&p, 0));
    EXPECT_EQ(g_ball.sim.x, 500.0f);
    EXPECT_EQ(g_ball.target_frame, 20);
  }
}

}  // namespace
