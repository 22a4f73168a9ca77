// Challenges for the ball: the ball won by a challenge leaves within its
// power and loft limits whatever the challenge motion, a dropped ball is not
// kicked, a body contact that fails is not tested again, and a challenger
// knocked down in his own challenge leaves the frame at once.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/challenge_contact.h"
#include "match/actions/contest/challenge_state.h"
#include "match/motion/motion_geometry.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kChallenger = 6;
constexpr std::uint8_t kOpponent = 15;
constexpr float kLoftUnit = -188.0f;

struct Duel {
  MatchPlayer* c;
  MatchPlayer* o;
};

// The opponent on the ball, the challenger coming at him; the ball has been
// free long enough for no quick-retouch scaling.
Duel place_duel(std::uint16_t motion, std::int32_t ball_speed, std::uint16_t sub_state = 0) {
  kvtest::reset_scenario();
  MatchPlayer& c = kvtest::place_scenario_player({.id = kChallenger, .x = -200.0f, .facing = 0, .speed = 4000,
                                                   .motion = motion, .action_state = 12, .sub_state = sub_state});
  MatchPlayer& o = kvtest::place_scenario_player(
      {.id = kOpponent, .x = 0.0f, .facing = 0x8000, .speed = 3000, .motion = 0, .action_state = 1});
  c.stored_direction = kOpponent;  // the challenge target
  c.action_param_b = 1;            // contact armed
  kvtest::place_moving_ball(-60.0f, kBallRestHeight, 20.0f, 0x8000, ball_speed);
  g_ball_play.ball_owner = kOpponent;
  g_loose_ball.frames_since_touch = 100.0f;
  kvtest::refresh_player_geometry();
  g_bone_world_position = {-80.0f, -28.0f, 10.0f};
  return {&c, &o};
}

std::int32_t loft_of_ball() { return static_cast<std::int32_t>(std::lround(g_ball.m.vertical_speed / kLoftUnit)); }

TEST(Challenge, BallPlayedAwayStaysWithinItsLimits) {
  struct Case {
    std::uint16_t motion;
    std::uint16_t sub_state;
    std::int32_t ball_speed;
  };
  const Case cases[] = {
      {0, 0, 2000},   {0, 0, 20000}, {4, 0, 6000},   {7, 0, 6000},  {556, 0, 9000}, {754, 0, 3000},
      {755, 0, 12000}, {757, 0, 5000}, {765, 0, 5000}, {768, 0, 14000}, {788, 0, 8000}, {0, 8, 3000},
      {0, 8, 24000},
  };
  for (std::uint32_t seed : {1u, 7u, 99u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "motion " << k.motion << " sub " << k.sub_state << " ball " << k.ball_speed
                                      << " seed " << seed);
      Duel d = place_duel(k.motion, k.ball_speed, k.sub_state);
      set_match_random_state(seed);
      tackle_knock_ball(d.c, d.o, 1);
      EXPECT_EQ(g_ball.state, 15);
      EXPECT_GE(g_ball.m.speed, 4096);
      EXPECT_LE(g_ball.m.speed, 0x5800);
      EXPECT_GE(loft_of_ball(), -32);
      EXPECT_LE(loft_of_ball(), 24);
      EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[8]);
    }
  }
}

TEST(Challenge, DroppedBallIsNotKicked) {
  Duel d = place_duel(0, 3000);
  MotionPlayer* mp = motion_player_of(*d.o);
  ASSERT_NE(mp, nullptr);
  set_motion(mp, 111, 0);
  mp->played = 20;
  const std::int32_t speed = g_ball.m.speed;
  tackle_knock_ball(d.c, d.o, 1);
  EXPECT_EQ(g_ball.m.speed, speed);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(g_ball_play.out_of_possession[d.c->team & 1], 0);
  EXPECT_EQ(g_ball_play.out_of_possession[(d.c->team & 1) ^ 1], 1);
}

TEST(Challenge, FailedBodyContactIsNotTestedAgain) {
  // A body contact that does not happen marks the opponent (8) and the
  // challenge (flags word 1); the kinds test the body only while it is 0.
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    Duel d = place_duel(0, 3000);
    d.o->speed = 1000;  // slow: the contact chance is 18 percent
    set_match_random_state(seed);
    if (tackle_body_contact(d.o, d.c, 5000, 0) != 0) continue;
    EXPECT_EQ(d.o->contact_mark, 8);
    EXPECT_EQ(d.c->action_flags, 1);
    const std::uint32_t draws = match_random_state();
    d.c->action_param_b = 0;  // disarmed: the step does nothing at all
    challenge_contact_step(d.c, 0);
    EXPECT_EQ(match_random_state(), draws);
    return;
  }
  FAIL() << "no seed gave a failed body contact";
}

TEST(Challenge, KnockedDownChallengerLeavesAtOnce) {
  // In the body challenge alongside the carrier the challenger himself may
  // fall; that frame ends without the common tail (run_base_angle kept).
  int falls = 0;
  for (std::uint32_t seed = 1; seed < 400 && falls < 3; ++seed) {
    Duel d = place_duel(0, 3000, 8);
    d.c->action_flags = 1;  // the alongside rules
    d.c->move_angle = 0x1234;
    d.c->run_base_angle = 0x4321;
    // The ball nearer the opponent than the challenger: far.
    kvtest::place_moving_ball(-10.0f, kBallRestHeight, 0.0f, 0x8000, 3000);
    kvtest::refresh_player_geometry();
    set_match_random_state(seed);
    player_state_12_update(d.c);
    if (!player_knocked_down(d.c)) continue;
    ++falls;
    EXPECT_EQ(d.c->run_base_angle, 0x4321);
  }
  EXPECT_GT(falls, 0);
}

TEST(Challenge, PokerPlaysHisMotionOutThenRunsOn) {
  // The poke of the ball contact code (sub-state 10) ends in state 1.
  Duel d = place_duel(0, 3000, 10);
  for (int f = 0; f < 200 && d.c->action_state == 12; ++f) player_state_12_update(d.c);
  EXPECT_EQ(d.c->action_state, 1);
}

}  // namespace

namespace {

// A challenge beside the carrier that wins the ball off the challenger's
// leg asks only the handling look, which finds nothing: the man, fallen or
// on his feet, is not judged again there (his fall is judged when he is
// brought down).
TEST(Challenge, BallWonBesideTheCarrierIsLookedAtForHandlingOnly) {
  for (bool fallen : {true, false}) {
    SCOPED_TRACE(fallen);
    Duel d = place_duel(0, 3000, 8);
    d.c->speed = 6000;
    d.c->action_flags = 1;  // the alongside rules: no body test of its own
    d.o->x = -120.0f;
    d.o->facing = 0;  // the challenger comes from straight behind
    d.o->action_state = fallen ? 20 : 1;
    g_ball_play.ball_owner = 0;
    kvtest::place_moving_ball(-180.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    challenge_contact_step(d.c, 1);
    ASSERT_EQ(g_ball_play.touch_ids[0], kChallenger);  // the ball was won
    EXPECT_EQ(g_foul_watch.called.advantage_timer, kNoFoulWatch);
  }
}

}  // namespace
