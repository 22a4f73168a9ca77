// The movement-mode choice of the positioning code: the gait by the
// pressure mode, the ball's distance and width, a held mark and the dash
// command; the shuffle walk's near test; the jobs that hold a player to his
// place.
#include <gtest/gtest.h>

#include "match/ai/tactics/pressure_levels.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"

namespace {

// Each row is one call of pressure_level. It reads the ball and its owner from the globals g_ball
// and g_ball_play, so a row has to set those as well as the player and the arguments.
TEST(PressureLevels, GaitFollowsThePressureMode) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    // Squared distances: d2 to the place he is going to, b2 to the ball. The expected levels rise
    // with speed: 0 walk, 1 and 2 the two trots, 3 run, 4 dash.
    std::uint32_t d2, b2;
    float ball_z;
    std::uint8_t owner, marking;
    std::uint32_t facing_gap;
    int caller;
    bool dash;
    int level;
  };
  // The unsigned suffix keeps the squares in 32-bit unsigned arithmetic; the largest one in the
  // table, 8800 squared, is 77440000 and fits.
  constexpr std::uint32_t kFar = 6000u * 6000u, kNearBall = 2000u * 2000u;
  const Case cases[] = {
      {"dash before everything", 1, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, true, 4},
      {"tightest mode walks", 1, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, false, 0},
      {"measured mode, ball near: trot", 2, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, false, 1},
      // 5/4 of 7900^2 lies beyond 8729^2; 7900^2 itself does not.
      {"measured mode, ball far: walk", 2, kFar, 7900u * 7900u, 0, 2, 0, 0, kPressureCallerRun, false, 0},
      {"measured mode, ball wide: walk", 2, kFar, kNearBall, 6000, 2, 0, 0, kPressureCallerRun, false, 0},
      {"loose mode, ball near: trot 2", 3, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, false, 2},
      {"loose mode, ball far: trot 1", 3, kFar, 8800u * 8800u, 0, 2, 0, 0, kPressureCallerRun, false, 1},
      {"neutral mode runs", 4, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, false, 3},
      {"hurried mode without the dash runs", 5, kFar, kNearBall, 0, 2, 0, 0, kPressureCallerRun, false, 3},
      {"loose ball at his feet: trot", 4, kFar, 300u * 300u, 0, 0, 0, 0, kPressureCallerRun, false, 1},
      {"close and turned away: trot 2", 4, 700u * 700u, kNearBall, 0, 2, 0, 0x1800, kPressureCallerRun, false, 2},
      {"held mark far: the tightest mode runs to it", 1, kFar, kNearBall, 0, 2, 5, 0, kPressureCallerRun, false, 3},
      {"held mark far, measured mode: trot 2", 2, kFar, kNearBall, 0, 2, 5, 0, kPressureCallerRun, false, 2},
      {"held mark close, measured mode: trot 1", 2, 1000u * 1000u, kNearBall, 0, 2, 5, 0, kPressureCallerTrot, false,
       1},
      {"held mark near: the trotter trots", 4, 1500u * 1500u, kNearBall, 0, 2, 5, 0, kPressureCallerTrot, false, 2},
      {"held mark near: the runner runs", 4, 1500u * 1500u, kNearBall, 0, 2, 5, 0, kPressureCallerRun, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both globals are cleared whole, since they outlive a row and a test; then only the ball's z
    // and its owner are set.
    g_ball = {};
    g_ball.m.z = c.ball_z;
    g_ball_play = {};
    g_ball_play.ball_owner = c.owner;
    MatchPlayer p{};
    p.pressure_mode = c.mode;
    p.mark_step = c.marking;
    // Bit 0x800 is the dash command. The first two rows differ in nothing else, and it lifts the
    // level from 0 to 4.
    if (c.dash) p.command_bits = 0x800;
    EXPECT_EQ(pressure_level(&p, 0, 0, c.facing_gap, c.d2, c.b2, c.caller), c.level);
  }
}

// The limit 0x24000 is 147456, or 384 squared, and is itself outside: one less passes, the exact
// value fails. With the dash bit set even 0x100, 16 squared, fails.
TEST(PressureLevels, ShuffleWalkNearTest) {
  MatchPlayer p{};
  EXPECT_TRUE(pressure_test_near(&p, 0x24000 - 1, 0, 0));
  EXPECT_FALSE(pressure_test_near(&p, 0x24000, 0, 0));
  p.command_bits = 0x800;
  EXPECT_FALSE(pressure_test_near(&p, 0x100, 0, 0));
}

TEST(PressureLevels, JobsThatHoldAPlayerAndFarTargets) {
  for (int job = 0; job < 60; ++job) {
    MatchPlayer p{};
    p.job = static_cast<std::uint8_t>(job);
    // The free jobs are 0 to 8, 24, 25, 36, 42 and 46. The other 46 of the 60 values tried must
    // report the player as held.
    const bool free_job = job < 8 || job == 8 || job == 24 || job == 25 || job == 36 || job == 42 || job == 46;
    EXPECT_EQ(player_job_reserved(&p), !free_job) << job;
  }
}

// A target 512 or more off is one he goes for at once only with a man to
// mark, a held mark or a pressure mode above 4; nearer, never.
TEST(PressureLevels, FarTargetsThatSetHimGoing) {
  struct Case {
    const char* name;
    std::uint32_t d2;
    std::uint8_t mode, marking_kind, marking_target;
    bool far;
  };
  // The threshold 0x40000 is 512 squared and counts as far, while 0x3ffff is one short. Distance
  // alone is not enough: mode 4 at 512 with no mark stays false.
  const Case cases[] = {{"neutral mode", 0x40000, 4, 0, 0, false},
                        {"hurried mode, just short of 512", 0x3ffff, 5, 0, 0, false},
                        {"hurried mode at 512", 0x40000, 5, 0, 0, true},
                        {"all-out mode", 0x100000, 6, 0, 0, true},
                        {"tightest mode holding a mark", 0x40000, 1, 3, 0, true},
                        {"neutral mode with a man to mark", 0x40000, 4, 0, 9, true},
                        {"a man to mark, short of 512", 0x3ffff, 4, 0, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer p{};
    p.pressure_mode = c.mode;
    // Two separate fields can make the target urgent: mark_step, the mark he holds, and
    // job_bytes[1], the man he is to mark. Zero means none in either.
    p.mark_step = c.marking_kind;
    p.job_bytes[1] = c.marking_target;
    EXPECT_EQ(far_target_urgent(&p, c.d2), c.far);
  }
}

}  // namespace
