// Running turns and the shared movement routines: turns only from 2048,
// the turn thresholds, the decay of motion 276, the follow turn's least
// angle, the turn and stop motions by angle, and the small routines.
#include <gtest/gtest.h>

#include "match/core/ball.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/motion/locomotion.h"
#include "match/motion/movement_routines.h"
#include "match/motion/running_turns.h"
#include "match/core/abilities.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "movement_world.h"

namespace {

class RunningTurnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_movement_world(0);
    p = &kvtest::standing_figure(5, 0, 0, 0);
  }
  void TearDown() override { kvtest::reset_movement_world(0); }
  MotionPlayer& motion() { return *motion_player_of(*p); }
  void running(MotionId id, std::int32_t speed, std::uint16_t angle = 0) {
    set_motion(&motion(), id, 0);
    p->speed = speed;
    p->facing = p->move_angle = p->run_base_angle = angle;
  }
  MatchPlayer* p = nullptr;
};

TEST_F(RunningTurnsTest, NoRunningTurnBelow2048) {
  running(692, 1900);
  EXPECT_EQ(start_run_turn(p, 0x8000, 128, 2048), 0);
  EXPECT_EQ(p->speed, 0);
  EXPECT_EQ(p->move_angle, 0x8000);
  EXPECT_EQ(p->run_base_angle, 0x8000);
  EXPECT_EQ(motion().motion_id, 692);
  // From 2048 a turn motion takes over and locks the turn.
  running(692, 2048);
  EXPECT_EQ(start_run_turn(p, 0x8000, 128, 2048), 1);
  EXPECT_NE(motion().motion_id, 692);
  EXPECT_GE(p->locomotion_timer, 3);
}

TEST_F(RunningTurnsTest, TurnThresholds) {
  // In the run loop 692 the threshold is 112: a gap of 111 is no turn.
  running(692, 5000);
  EXPECT_EQ(continue_turn_motion(p, static_cast<std::uint16_t>(111 * 256), 2048), 0);
  EXPECT_EQ(motion().motion_id, 692);
  EXPECT_EQ(continue_turn_motion(p, static_cast<std::uint16_t>(112 * 256), 2048), 1);
  // Motion 51 with the facing off the move angle (36 gap units, no early
  // turn): 56 at 5000, 56 + 2352 / 72 = 88 at 2000, where the turn is
  // refused and the figure stops toward the new angle.
  struct Case {
    std::int32_t speed;
    std::uint32_t below, at;
  };
  for (const Case& c : {Case{5000, 55, 56}, Case{2000, 87, 88}}) {
    SCOPED_TRACE(c.speed);
    running(51, c.speed, 0);
    p->facing = 0x2400;
    EXPECT_EQ(continue_turn_motion(p, static_cast<std::uint16_t>(c.below * 256), 2048), 0);
    EXPECT_EQ(motion().motion_id, 51);
    EXPECT_EQ(p->speed, c.speed);
    running(51, c.speed, 0);
    p->facing = 0x2400;
    const int handled = continue_turn_motion(p, static_cast<std::uint16_t>(c.at * 256), 2048);
    if (c.speed >= 2048) {
      EXPECT_EQ(handled, 1);
      EXPECT_NE(motion().motion_id, 51);
    } else {
      EXPECT_EQ(handled, 0);
      EXPECT_EQ(p->speed, 0);
      EXPECT_EQ(p->move_angle, c.at * 256);
    }
  }
}

TEST_F(RunningTurnsTest, Motion276DecaysToAStand) {
  running(276, 3000);
  motion().frame = 2.0f * 8 + 1;
  p->locomotion_timer = 2;
  int frames = 0;
  while (continue_turn_motion(p, 0, 2048) == 1 && frames < 50) ++frames;
  EXPECT_LT(p->speed, 1024);
  EXPECT_EQ(motion().motion_id, 0);
  EXPECT_EQ(p->locomotion_timer, 0);
  EXPECT_EQ(frames, 6);  // 3000 x 0.85^n falls below 1024 at the 7th step
}

TEST_F(RunningTurnsTest, FollowTurnTurnsAtLeastFortyDegrees) {
  running(185, 5000);
  // The ball 8 frames ahead 20 degrees to the left.
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = 1000.0f;
    g_ball.prediction.z[i] = -364.0f;  // about 20 degrees
  }
  continue_follow_turn(p);
  const MotionId next = motion().motion_id;
  EXPECT_TRUE(next == 184 || next == 186);
  EXPECT_EQ(p->turn_step, 7281 / (motion_length(next) - 2));
}

TEST_F(RunningTurnsTest, TurnAndStopMotionsByAngle) {
  struct Case {
    std::uint16_t wanted;
    std::int32_t distance;
    MotionId expect;
  };
  // From a stand: over the shoulder far or near, a half turn, a small turn.
  const Case cases[] = {{0x8000, 2048, 107}, {0x8000, 100, 108}, {0x4000, 2048, 110}, {0x2800, 2048, 109},
                        {0x1000, 2048, 106}};
  for (const Case& c : cases) {
    kvtest::reset_movement_world(0);
    p = &kvtest::standing_figure(5, 0, 0, 0);
    update_locomotion(p, c.wanted, c.wanted, 6400, c.distance);
    EXPECT_EQ(motion().motion_id, c.expect) << std::hex << c.wanted << std::dec << " " << c.distance;
  }
  // At pace, a half-turn back toward the ball behind him: a turn motion.
  kvtest::reset_movement_world(0);
  p = &kvtest::standing_figure(5, 0, 0, 0);
  running(692, 6400);
  p->ball_angle = 0x8000;
  update_locomotion(p, 0x8000, 0x8000, 6400, 2048);
  EXPECT_TRUE(motion().motion_id == 188 || motion().motion_id == 189 || motion().motion_id == 183 ||
              motion().motion_id == 187 || motion().motion_id == 288)
      << motion().motion_id;
}

TEST_F(RunningTurnsTest, SharedRoutines) {
  // Grade 0: x 130 percent, truncated toward zero.
  g_team_data.squads[p->team][p->squad_slot].ability[7] &= ~(7u << 13);
  EXPECT_EQ(scale_by_grade(p, -10), -13);
  EXPECT_EQ(ability_bonus_amount(p, 100), 30);
  // Motion rates: c = 110 speeds up only the applied rate.
  kvtest::set_squad_ability(p->team, p->squad_slot, 2, 14, 0);
  kvtest::set_squad_ability(p->team, p->squad_slot, 2, 7, 110);
  EXPECT_EQ(player_motion_rate(p), g_motion_table.base_rate);
  apply_player_motion_rate(p, 0.0f);
  EXPECT_EQ(motion().rate, g_motion_table.base_rate * (110 + 1024) / 1024.0f);
  // The landing past its frame halves the height.
  set_motion(&motion(), 17, 0);
  motion().frame = 40.0f;
  p->y = -100.0f;
  set_landing_speed(p);
  EXPECT_EQ(p->vy, -50.0f);
  // Run speed by distance.
  p->top_speed = 7000;
  EXPECT_EQ(run_speed_for_distance(p, 3000, 100), 7000);
  EXPECT_EQ(run_speed_for_distance(p, 1000, 100), 6400);
  EXPECT_EQ(run_speed_for_distance(p, 400, 100), 100);
  // A finished motion resumes by its follow-up.
  set_motion(&motion(), 24, 0);
  motion().played = kMotionPlayedToEnd;
  EXPECT_EQ(finish_motion_and_resume(p), 1);
  EXPECT_EQ(p->action_state, 24);
  EXPECT_EQ(p->return_state, 255);
}

TEST_F(RunningTurnsTest, SideStepRunEndsOnlyWhenItsTimerIsOut) {
  running(43, 5000, 0x1000);
  motion().mirror = 1;  // the side of a straight run
  p->walk_turn_timer = 3;
  EXPECT_EQ(run_steer_step(p, 0x1000, 6400), 0);
  p->walk_turn_timer = 0;
  EXPECT_EQ(run_steer_step(p, 0x1000, 6400), 1);
  // Run on the other side, it ends whatever the timer.
  motion().mirror = 0;
  p->walk_turn_timer = 3;
  EXPECT_EQ(run_steer_step(p, 0x1000, 6400), 1);
}

TEST_F(RunningTurnsTest, NoRunTurnMotionFarBehindTheBall) {
  running(692, 6000, 0);
  EXPECT_EQ(choose_run_turn_motion(p, 0x4800, 0x4800, 2049, 6400), 0);
  EXPECT_EQ(motion().motion_id, 692);
  // Close by, the same change starts a turn motion.
  EXPECT_EQ(choose_run_turn_motion(p, 0x5800, 0x5800, 200, 6400), 1);
  EXPECT_NE(motion().motion_id, 692);
}

}  // namespace
