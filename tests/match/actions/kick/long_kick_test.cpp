// Where a long kick or clearance goes, and when a kicker's run to the ball
// is given up.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/actions/kick/kick_reach.h"
#include "match/actions/shared/ball_views.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/ai/decisions/computer_decisions.h"

namespace {

constexpr std::uint8_t kKeeper = 1;     // side 0, his own goal at -x
constexpr std::uint8_t kMidfielder = 7;
constexpr std::uint8_t kMate = 9;
constexpr std::uint8_t kOpponent = 16;  // side 1

void settle_ball(float x, float z, std::uint16_t direction, std::int32_t speed) {
  kvtest::place_moving_ball(x, kBallRestHeight, z, direction, speed);
  simulate_ball_frames(prediction_length());
  kvtest::refresh_player_geometry();
}

// A run is given up when someone else has the ball, when outside the boxes
// he is not one of the two players his side sends, when the ball is at a
// pitch line, and kept while he is sent and the ball is in play.
TEST(KickChase, ChaseBlockedByOwnerPlaceAndThePlayersSent) {
  struct Case {
    const char* name;
    float ball_x, ball_z;
    bool sent;           // in his side's active pair
    std::uint8_t owner;  // 0: nobody
    bool blocked;
  };
  const Case cases[] = {
      {"sent, ball in midfield", 1000.0f, 0.0f, true, 0, false},
      {"not sent, ball in midfield", 1000.0f, 0.0f, false, 0, true},
      {"sent, an opponent has it", 1000.0f, 0.0f, true, kOpponent, true},
      {"sent, ball over the goal line", kGoalLineX + 10.0f, 0.0f, true, 0, true},
      {"sent, ball on the touch line", 1000.0f, kTouchLineZ + 10.0f, true, 0, true},
      {"not sent, ball in the box", 11000.0f, 0.0f, false, 0, true},
      {"sent, ball in the box", 11000.0f, 0.0f, true, 0, false},
  };
  for (int rate = 0; rate < 2; ++rate) {
    for (const Case& c : cases) {
      kvtest::reset_scenario(7, rate);
      kvtest::place_scenario_player({.id = kOpponent, .x = 6000.0f, .z = 6000.0f});
      MatchPlayer& p = kvtest::place_scenario_player({.id = kMidfielder, .x = c.ball_x - 600.0f, .z = c.ball_z});
      g_active_player_pair[0] = {.active = static_cast<std::uint8_t>(c.sent ? kMidfielder : kMate), .second = 255};
      settle_ball(c.ball_x, c.ball_z, 0x8000, 512);  // toward him
      g_ball_play.ball_owner = c.owner;
      EXPECT_EQ(ball_chase_blocked(&p), c.blocked) << c.name << " at rate " << rate;
    }
  }
}

// A ball running away from him low and far is left; the same ball near him
// is not.
TEST(KickChase, ChaseBlockedForALowBallRunningAwayFar) {
  for (const float gap_x : {3000.0f, 800.0f}) {
    kvtest::reset_scenario(7, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kMidfielder, .x = 0.0f, .z = 0.0f});
    g_active_player_pair[0] = {.active = kMidfielder, .second = 255};
    settle_ball(gap_x, 0.0f, 0x0000, 2048);  // away from him along +x
    EXPECT_EQ(ball_chase_blocked(&p), gap_x > 2048.0f) << gap_x;
  }
}

// A keeper pressed in his box clears to his own touch line 2048 into his
// half; a kick with a chosen receiver goes to where the receiver will be.
TEST(KickChase, LongKickDirectionForAPressedKeeperAndToAReceiver) {
  for (int rate = 0; rate < 2; ++rate) {
    kvtest::reset_scenario(3, rate);
    kvtest::place_scenario_player({.id = kOpponent, .x = -11500.0f, .z = 1200.0f});
    g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = -12600.0f, .z = 1000.0f});
    settle_ball(-12400.0f, 1000.0f, 0x8000, 256);
    EXPECT_EQ(long_kick_direction(&k), angle_to_point(k.x, k.z, -2048.0f, kTouchLineZ)) << rate;

    kvtest::reset_scenario(3, rate);
    MatchPlayer& m = kvtest::place_scenario_player({.id = kMate, .x = 3000.0f, .z = -2500.0f});
    MatchPlayer& p = kvtest::place_scenario_player({.id = kMidfielder, .x = -1000.0f, .z = 0.0f});
    p.control_kind = 1;
    p.receiver = kMate;
    settle_ball(-900.0f, 0.0f, 0x8000, 0);  // at his feet, still
    const std::uint32_t before = match_random_state();
    EXPECT_EQ(long_kick_direction(&p), angle_to_point(g_ball.m.x, g_ball.m.z, m.x, m.z)) << rate;
    EXPECT_EQ(match_random_state(), before) << "a receiver's kick draws nothing";
  }
}

// A computer clearance from the middle of his box goes up the pitch, never
// back toward his own goal, at both rates and over many draws.
TEST(KickChase, CentralClearanceGoesUpThePitch) {
  for (int rate = 0; rate < 2; ++rate) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      kvtest::reset_scenario(seed, rate);
      kvtest::place_scenario_player({.id = kOpponent, .x = -10500.0f, .z = 500.0f});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
      MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -11000.0f, .z = 300.0f, .facing = 0x8000});
      p.control_kind = 1;
      settle_ball(-10900.0f, 300.0f, 0x8000, 256);
      const std::uint16_t d = long_kick_direction(&p);
      EXPECT_TRUE(d < 0x4000 || d > 0xC000) << "seed " << seed << " rate " << rate << ": " << d;
    }
  }
}

}  // namespace

namespace {

// A kicker runs toward where he meets a ball dropping in front of him, at
// both rates; a pad player holding both dash buttons gives the run up.
TEST(KickerRun, RunsTowardTheMeetingPointAndDashButtonsEndIt) {
  for (int rate = 0; rate < 2; ++rate) {
    kvtest::reset_scenario(5, rate);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kMidfielder, .x = 0.0f, .z = 0.0f, .facing = 0x4000});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kMidfielder, .second = 255};
    kvtest::place_moving_ball(3000.0f, -600.0f, 1500.0f, 0x8000, 1024);
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 120.0f;  // nobody has touched it for a while
    for (int i = 0; i < 8; ++i) run_to_ball_step(&p, 0.0f, 0.0f, 0, -419);
    const std::uint16_t to_ball = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
    EXPECT_GT(std::max(p.speed, p.move_speed), 0) << rate;
    EXPECT_LT(angle_gap(p.move_angle, to_ball), 64u) << "move " << p.move_angle << " ball " << to_ball << " rate " << rate;

    p.control_kind = 0;
    p.held_command_bits = 0x200 | 0x800;
    run_to_ball_step(&p, 0.0f, 0.0f, 0, -419);
    EXPECT_EQ(p.action_state, 1) << rate;
  }
}

// A kicker in his full run, lined up with a still ball far ahead, sprints
// in; a computer player of the match's own side below skill 2 keeps his
// full run instead, and another computer kind sprints at any skill.
TEST(KickerRun, TheSprintInIsAFullRunForTheComputerBelowSkillTwo) {
  struct Case {
    const char* name;
    std::uint8_t control_kind;
    std::uint8_t skill;
    bool sprints;
  };
  const Case cases[] = {{"computer, skill 0", 1, 0, false},
                        {"computer, skill 1", 1, 1, false},
                        {"computer, skill 2", 1, 2, true},
                        {"computer, skill 5", 1, 5, true},
                        {"other computer kind, skill 0", 2, 0, true}};
  for (int rate = 0; rate < 2; ++rate) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at rate " << rate);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      kvtest::reset_scenario(5, rate);
      g_computer_players.skill_setting = c.skill;
      kvtest::place_ball_held_path(4000.0f, kBallRestHeight, 0.0f, 0, 0);
      g_loose_ball.frames_since_touch = 120.0f;
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kMidfielder, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 6400, .motion = 182, .action_state = 38});
      p.control_kind = c.control_kind;
      p.move_angle = 0;
      p.top_speed = 8142;
      g_active_player_pair[0] = {.active = kMidfielder, .second = 255};
      kvtest::refresh_player_geometry();
      bool sprint_motion = false;
      std::int32_t fastest = 0;
      for (int i = 0; i < 30; ++i) {
        kvtest::refresh_player_geometry();
        advance_motion(motion_player_of(p));
        run_to_ball_step(&p, 0.0f, 0.0f, 0, -419);
        move_player_by_speed(&p);
        sprint_motion = sprint_motion || motion_player_of(p)->motion_id == 20;
        fastest = std::max(fastest, p.speed);
      }
      EXPECT_EQ(sprint_motion, c.sprints);
      EXPECT_EQ(fastest > 6656, c.sprints) << fastest;
    }
  }
  kvtest::reset_motion_world();
}

// A kicker whose point of meeting a high ball comes within his motion's reach
// takes no stride to it: with the ball ahead he stands and brakes by 1,024 a
// frame, from his top-speed run loop as from a jog; with the ball well off
// his side he starts the turn on the spot toward it at his pace. He never
// stops dead, at either rate.
TEST(KickerRun, AMeetingPointWithinReachNeverStopsHimDead) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::int32_t speed;
    float ahead;   // the meeting point straight ahead of him
    float ball_z;  // where the ball is beside his line
    std::uint16_t motion_after;
    std::int32_t speed_after;
  };
  const Case cases[] = {{"top-speed run loop, the ball ahead", 17, 8142, 420.0f, 0.0f, 0, 8142 - 1024},
                        {"standing motion at a jog, the ball ahead", 0, 3000, 200.0f, 0.0f, 0, 3000 - 1024},
                        {"top-speed run loop, the ball off his side", 17, 8142, 420.0f, 1200.0f, 899, 8142}};
  for (int rate = 0; rate < 2; ++rate) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at rate " << rate);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      kvtest::reset_scenario(5, rate);
      // The ball high in the air well ahead, dropping toward the point.
      kvtest::place_moving_ball(c.ahead, -1200.0f, c.ball_z, 0x8000, 2048);
      simulate_ball_frames(prediction_length());
      g_loose_ball.frames_since_touch = 120.0f;
      MatchPlayer& p = kvtest::place_scenario_player(
          {.id = kMidfielder, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = c.speed, .motion = c.motion, .action_state = 37});
      p.control_kind = 1;
      p.move_angle = 0;
      p.top_speed = 8142;
      g_active_player_pair[0] = {.active = kMidfielder, .second = 255};
      kvtest::refresh_player_geometry();
      PlayerBallView* view = player_ball_view(&p);
      ASSERT_NE(view, nullptr);
      *view = PlayerBallView{};
      view->state = 0;
      view->own_x = c.ahead;
      view->own_height = -544.0f;
      view->own_z = 0.0f;
      view->own_frames = 30;
      view->stamp = g_match_frame.frame_counter;
      advance_motion(motion_player_of(p));  // a frame into his motion
      run_to_ball_step(&p, 0.0f, 0.0f, 7, -544);
      EXPECT_EQ(motion_player_of(p)->motion_id, c.motion_after);
      EXPECT_EQ(p.speed, c.speed_after);
      EXPECT_EQ(p.action_state, 37);
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
