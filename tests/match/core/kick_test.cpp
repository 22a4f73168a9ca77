/*
 * Drives kick_ball, ball_caught and the landing point helpers directly, then reads the results
 * from the shared globals g_ball, g_ball_play, g_rule_event and g_goal_contact. No frame is run
 * between a call and its checks, so the values are those the call itself left. Tests that kick
 * twice carry state from the first kick into the second and depend on that order.
 */
#include <gtest/gtest.h>

#include "match/harness/match_harness.h"

namespace {

// Player 7 stands on the ball in open play before each test. Height is negative upward: -28 is a
// ball on the ground.
class Kicks : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
    kicker = &kvtest::place_player(7, 1000.0f, 2000.0f);
    kvtest::place_ball(1000.0f, -28.0f, 2000.0f);
  }
  MatchPlayer* kicker = nullptr;
};

// The owner, controller, focus point, cue and contact lock are first given non-default values, so
// the checks prove that the kick clears them.
TEST_F(Kicks, KickWritesTheKickRecord) {
  g_ball_play.ball_owner = 7;
  g_ball_play.ball_controller = 7;
  g_ball_play.focus_point_x = 100;
  g_ball_play.camera_ball_cue = 3;
  g_ball.contact_lock = 5;
  // A negative speed asks for backspin: -8000 leaves at speed 8000 with spin -8000 / 4 = -2000.
  // Loft 20 gives the vertical speed, 20 * -188 = -3760.
  kick_ball(kicker, 0x1234, -8000, 20);
  EXPECT_EQ(g_ball.m.speed, 8000);
  EXPECT_EQ(g_ball.m.spin, -2000);
  EXPECT_EQ(g_ball.m.curl, 0);
  EXPECT_EQ(g_ball.m.direction, 0x1234);
  EXPECT_EQ(g_ball.m.vertical_speed, 20 * -188.0f);
  EXPECT_EQ(g_ball.m.flight_state, kBallInFlight);
  EXPECT_EQ(g_rule_event.current.player, 7);
  EXPECT_EQ(g_rule_event.current.x, 1000.0f);
  EXPECT_EQ(g_rule_event.current.vertical_flags, 1);  // V = -3760: low
  EXPECT_EQ(g_ball_play.touch_ids[0], 7);
  EXPECT_EQ(g_ball_play.out_of_possession[kicker->team], 0);
  EXPECT_EQ(g_ball_play.out_of_possession[kicker->team ^ 1], 1);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(g_ball_play.ball_controller, 0);
  EXPECT_EQ(g_ball_play.focus_point_x, kNoPoint);
  EXPECT_EQ(g_ball_play.camera_ball_cue, 0);
  EXPECT_EQ(g_ball.contact_lock, 0);
  EXPECT_EQ(g_goal_contact.player, 255);
  EXPECT_NE(g_ball_play.landing_point_x, kNoPoint);
  EXPECT_GT(g_ball_play.landing_point_x, 1000);
  EXPECT_EQ(g_ball.state, 0);
}

TEST_F(Kicks, GroundKicksRollOrRest) {
  kick_ball(kicker, 0, 3000, 0);
  EXPECT_EQ(g_ball.m.flight_state, kBallRolling);
  EXPECT_EQ(g_ball_play.landing_point_x, kNoPoint);
  kick_ball(kicker, 0, 0, 0);
  EXPECT_EQ(g_ball.m.flight_state, kBallAtRest);
}

// With loft 0 the ball's height decides: at -300 it flies and gets a landing point, where the same
// kick from the ground rolls.
TEST_F(Kicks, LoftlessKickOfABallInTheAirIsAFlight) {
  g_ball.m.y = -300.0f;
  kick_ball(kicker, 0, 3000, 0);
  EXPECT_EQ(g_ball.m.flight_state, kBallInFlight);
  EXPECT_NE(g_ball_play.landing_point_x, kNoPoint);
}

TEST_F(Kicks, HeightFlags) {
  kick_ball(kicker, 0, 3000, 5);  // V = -940: a low ball
  EXPECT_EQ(g_rule_event.current.vertical_flags, 1);
  // Cleared between kicks so that each expectation shows the bits of one kick alone; the last
  // result, 6, is 4 + 2.
  g_rule_event.current.vertical_flags = 0;
  kick_ball(kicker, 0, 3000, 31);  // V = -5828: steep
  EXPECT_EQ(g_rule_event.current.vertical_flags, 4);
  g_rule_event.current.vertical_flags = 0;
  kick_ball(kicker, 0, 3000, 33);  // V = -6204: both
  EXPECT_EQ(g_rule_event.current.vertical_flags, 6);
}

TEST_F(Kicks, RepeatedKickDoesNotPushTheToucherTwice) {
  kick_ball(kicker, 0, 3000, 0);
  // A value one kick would not leave by chance, so a reset or an increment by the second kick
  // would show.
  g_ball_play.touch_run = 3;
  kick_ball(kicker, 0, 3000, 0);
  EXPECT_EQ(g_ball_play.touch_ids[0], 7);
  EXPECT_EQ(g_ball_play.touch_ids[1], 255);
  EXPECT_EQ(g_ball_play.touch_run, 3);
}

// While restart_byte is 0 a set-piece kick leaves both possession flags as they were; once it is 1
// the same kick clears the kicker's side.
TEST_F(Kicks, SetPieceBeforeTheRestartKeepsPossession) {
  set_game_state(1, 3);  // throw-in
  g_rule_event.restart_byte = 0;
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.out_of_possession[1] = 0;
  kick_ball(kicker, 0, 3000, 0);
  EXPECT_EQ(g_ball_play.out_of_possession[0], 1);
  EXPECT_EQ(g_ball_play.out_of_possession[1], 0);
  g_rule_event.restart_byte = 1;
  kick_ball(kicker, 0, 3000, 0);
  EXPECT_EQ(g_ball_play.out_of_possession[0], 0);
}

// A catch fills in the plain touch code only when no code is waiting, but it records the catcher
// as the event's player even beside a pending shot.
TEST_F(Kicks, CatchKeepsAPendingCode) {
  MatchPlayer& keeper = kvtest::place_player(12, 12000.0f, 0.0f);
  g_rule_event.current.code = kEventShot;
  ball_caught(&keeper);
  EXPECT_EQ(g_rule_event.current.code, kEventShot);
  EXPECT_EQ(g_rule_event.current.player, 12);
  EXPECT_EQ(g_ball_play.ball_owner, 12);
  EXPECT_EQ(g_ball_play.ball_controller, 12);
  EXPECT_EQ(g_ball.m.flight_state, kBallHeld);
  g_rule_event.current.code = 0;
  ball_caught(&keeper);
  EXPECT_EQ(g_rule_event.current.code, kEventPlainTouch);
}

TEST_F(Kicks, HoldLandingPointForTheCamera) {
  // Loft is needed here, since a rolling kick has no landing point to hold.
  kick_ball(kicker, 0, 5000, 20);
  hold_ball_landing_point();
  EXPECT_EQ(g_ball_play.focus_point_x, g_ball_play.landing_point_x);
  EXPECT_EQ(g_ball_play.camera_ball_cue, 1);
  EXPECT_EQ(g_ball_play.camera_cue_frames, 14);
  set_event_at_ball();
  EXPECT_EQ(g_rule_event.current.player, 255);
  EXPECT_EQ(g_rule_event.current.z, 2000.0f);
}

}  // namespace
