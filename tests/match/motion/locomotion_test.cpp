// Locomotion: the speed approach at both rates, the slowing quirk, the
// out-of-possession start, fatigue levels, the fixed turn steps, gait bands,
// turns from a stand by angle and distance, and running through small
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "movement_world.h"

namespace {

class LocomotionTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { kvtest::reset_movement_world(GetParam()); }
  void TearDown() override { kvtest::reset_movement_world(0); }
  MotionPlayer& motion(MatchPlayer& p) { return *motion_player_of(p); }
};

std::string rate_name(const ::testing::TestParamInfo<int>& info) { return info.param ? "At50" : "At60"; }
INSTANTIATE_TEST_SUITE_P(Rates, LocomotionTest, ::testing::Values(0, 1), rate_name);

TEST_P(LocomotionTest, FullRunInTheStatedFramesAtEitherRate) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  const int step = GetParam() ? 6400 / 26 : 200;  // 246 a frame at 50 fps
  EXPECT_EQ(approach_speed(&p, 6400, 32), step);
  int frames = 1;
  while (p.speed < 6400 && frames < 100) {
    approach_speed(&p, 6400, 32);
    ++frames;
  }
  EXPECT_EQ(frames, GetParam() ? 27 : 32);
  EXPECT_EQ(p.speed, 6400);
  // The same time in seconds: 32 frames at 60, 26.x at 50.
  EXPECT_NEAR(frames / static_cast<double>(g_sim_rate.sim_fps), 32.0 / 60.0, 0.02);
  // And down again.
  approach_speed(&p, 0, 32);
  EXPECT_EQ(p.speed, 6400 - step);
}

TEST_P(LocomotionTest, SlowingPastTheTargetEndsAtZero) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  p.speed = 100;
  approach_speed(&p, 50, 32);  // the step (200 or 246) passes 0
  EXPECT_EQ(p.speed, 0);
  p.speed = 1000;
  approach_speed(&p, 900, 32);
  EXPECT_EQ(p.speed, 900);
}

TEST_P(LocomotionTest, OutOfPossessionStartsAtHalfStep) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  p.team = 0;
  g_ball_play.out_of_possession[0] = 1;
  g_ball_play.touch_run = 1;
  g_loose_ball.frames_since_touch = 3.0f;
  approach_speed(&p, 6400, 32);
  EXPECT_EQ(p.speed, GetParam() ? 6400 / 52 : 100);
  g_loose_ball.frames_since_touch = static_cast<float>(scaled_frames(24) + 1);
  p.speed = 0;
  approach_speed(&p, 6400, 32);
  EXPECT_EQ(p.speed, GetParam() ? 6400 / 26 : 200);
}

TEST_P(LocomotionTest, FatigueLowersEveryLevel) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  p.fatigue = 20;
  // Full run 6160: the step of a 32-frame approach at 60 fps is 6160 / 32.
  approach_speed(&p, 10000, 32);
  EXPECT_EQ(p.speed, GetParam() ? 6160 / 26 : 6160 / 32);
  // The run step caps every wanted speed at the full-run level.
  p.speed = 6160;
  motion(p).motion_id = 692;
  run_step_toward(&p, 0, 9000);
  EXPECT_EQ(p.speed, 6160);
}

TEST_P(LocomotionTest, SpeedHelpers) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0x1000);
  p.speed = 700;
  reduce_player_speed(&p, 500);
  EXPECT_EQ(p.speed, 200);
  p.move_angle = 0x3000;
  brake_player(&p, 500);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.move_angle, 0x1000);
  set_move_speed_capped(&p, 5000, 4000);
  EXPECT_EQ(p.move_speed, 4000);
  p.move_speed = -1;
  approach_move_speed(&p, 3000, 16);
  EXPECT_EQ(p.move_speed, 3000);
  p.speed = 5000;
  approach_speed_capped(&p, 0, 4);  // the step is at most 512 however short
  EXPECT_EQ(p.speed, 5000 - 512);
  EXPECT_EQ(clamp_value(5, 4, 1), 4);
  EXPECT_EQ(clamp_value(0, 4, 1), 1);
}

TEST_P(LocomotionTest, FixedTurnStepsOfTurnMotions) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0x1000);
  set_motion(&motion(p), 182, 0);
  motion(p).mirror = 1;
  EXPECT_EQ(apply_turn_motion_step(&p), 1);
  EXPECT_EQ(p.facing, static_cast<std::uint16_t>(0x1000 - 7168));
  set_motion(&motion(p), 275, 0);
  motion(p).mirror = 0;
  p.facing = 0;
  EXPECT_EQ(apply_turn_motion_step(&p), 0);
  EXPECT_EQ(p.facing, 0x3800);
  set_motion(&motion(p), 50, 0);
  EXPECT_EQ(apply_turn_motion_step(&p), 0);
  EXPECT_EQ(p.facing, 0x3800);
}

TEST_P(LocomotionTest, SlowGaitBand) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  struct Case {
    std::uint16_t motion, run;
    std::int32_t wanted;
    std::uint16_t expect_loop;
  };
  // 3100 in motion 52 or 579 becomes 3072 (a walk); 3300 stays (a jog).
  for (const Case& c : {Case{52, 692, 3100, 52}, Case{52, 692, 3300, 51}, Case{579, 182, 3100, 579},
                        Case{579, 182, 3300, 199}}) {
    set_motion(&motion(p), c.motion, 0);
    p.first_touch_timer = 0;
    p.speed = 3000;
    select_run_motion(&p, c.run, 0, c.wanted, 0);
    EXPECT_EQ(motion(p).motion_id, c.expect_loop) << c.motion << " " << c.wanted;
  }
}

TEST_P(LocomotionTest, TurnFromAStandByDistance) {
  struct Case {
    std::int32_t distance;
    std::uint16_t expect;
  };
  for (const Case& c : {Case{288, 107}, Case{287, 108}}) {
    MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
    update_locomotion(&p, 0x8000, 0x8000, 6400, c.distance);
    EXPECT_EQ(motion(p).motion_id, c.expect) << c.distance;
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.stored_direction, 0x8000);
    EXPECT_GT(p.turn_step, 0);
  }
}

TEST_P(LocomotionTest, StartFromAStandAcceleratesIntoTheRun) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  int frames = 0;
  while (motion(p).motion_id != 692 && frames < 200) {
    advance_motion(&motion(p));
    update_locomotion(&p, 0, 0, 6400, 2048);
    kvtest::tick_countdowns(p);
    ++frames;
  }
  EXPECT_EQ(motion(p).motion_id, 692);
  EXPECT_GE(p.speed, 4352);
  // About a second to full pace, at either rate.
  for (int i = 0; i < g_sim_rate.sim_fps; ++i) {
    advance_motion(&motion(p));
    update_locomotion(&p, 0, 0, 6400, 2048);
    kvtest::tick_countdowns(p);
  }
  EXPECT_EQ(p.speed, 6400);
  EXPECT_EQ(p.facing, 0);
  EXPECT_EQ(p.move_angle, 0);
}

TEST_P(LocomotionTest, SmallChangesTurnInsideTheRunLoop) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  set_motion(&motion(p), 692, 0);
  p.speed = 5000;
  p.chase_word_b = 16;
  const std::uint16_t twenty_degrees = 3641;
  for (int i = 0; i < 20; ++i) {
    advance_motion(&motion(p));
    update_locomotion(&p, twenty_degrees, twenty_degrees, 6400, 2048);
    kvtest::tick_countdowns(p);
    EXPECT_EQ(motion(p).motion_id, 692);
  }
  EXPECT_EQ(p.facing, twenty_degrees);
  EXPECT_EQ(p.move_angle, twenty_degrees);
}

TEST_P(LocomotionTest, AQuarterTurnAtPaceTakesASideStepRun) {
  MatchPlayer& p = kvtest::standing_figure(5, 0, 0, 0);
  set_motion(&motion(p), 692, 0);
  p.speed = 6400;
  p.chase_word_b = 16;
  advance_motion(&motion(p));
  update_locomotion(&p, 0x4000, 0x4000, 6400, 2048);
  EXPECT_EQ(motion(p).motion_id, 43);
  int frames = 0;
  while (p.facing != 0x4000 && frames < 100) {
    advance_motion(&motion(p));
    update_locomotion(&p, 0x4000, 0x4000, 6400, 2048);
    kvtest::tick_countdowns(p);
    ++frames;
  }
  EXPECT_EQ(p.facing, 0x4000);
  // Within half a second, at either rate, and still on the move.
  EXPECT_LT(frames / static_cast<double>(g_sim_rate.sim_fps), 0.5);
  EXPECT_GT(p.speed, 2048);
}

// A sharp change of the wanted angle at a sprint. A man running straight
// (his body on his line) whose point moves 380 to his side, some 32 degrees
// off, keeps sprinting and bends his run; only a man whose body is already
// turned well off his line takes the quick turn, which brakes him by 1,024 a
// frame while his line is 33 or more steps of 256 from the turn's, so that he
// stops within eight frames (at either rate) and sets off on the new line.
TEST_P(LocomotionTest, ASprinterBendsHisRunUnlessHisBodyIsTurnedOffHisLine) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::uint16_t facing;
    std::uint16_t wanted;
    bool stops;
  };
  // 5880: the angle of a point 600 ahead and 380 to his side.
  const Case cases[] = {{"sprinting straight, the point 380 to his side", 18, 0, 5880, false},
                        {"in the top-speed loop, straight, the point 380 to his side", 17, 0, 5880, false},
                        {"in the run loop, straight, the point 380 to his side", 692, 0, 5880, false},
                        {"in the run loop, his body 48 degrees off his line", 692, 0x2200, 0x4c00, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = kvtest::standing_figure(5, 0, 0, c.facing);
    set_motion(&motion(p), c.motion, 8);
    p.move_angle = 0;
    p.speed = p.move_speed = 8142;
    p.top_speed = 8142;
    int quick_turn = 0;
    std::int32_t slowest = p.speed;
    for (int f = 0; f < 12; ++f) {
      advance_motion(&motion(p));
      update_locomotion(&p, c.wanted, 0, 6400, 2048);
      kvtest::tick_countdowns(p);
      if (motion(p).motion_id == 103 && quick_turn == 0) quick_turn = f + 1;
      slowest = std::min(slowest, p.speed);
    }
    if (c.stops) {
      EXPECT_EQ(quick_turn, 1);
      EXPECT_LT(slowest, 513);
      EXPECT_EQ(p.move_angle, c.wanted);
    } else {
      EXPECT_EQ(quick_turn, 0);
      EXPECT_GE(slowest, 5376);
      EXPECT_LE(angle_gap(p.move_angle, c.wanted), 16u);
    }
  }
}

// A man running backward toward his point while he watches the ball behind
// him turns round into a forward run: the body comes round half a turn but
// he keeps going the way he was going, and gains ground on the point
// through the whole turn.
TEST_P(LocomotionTest, AReverseTurnKeepsABackwardRunnerGoingHisWay) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::uint16_t facing;
    std::uint16_t move;
  };
  const Case cases[] = {{"out of a running turn, point behind him", 287, 0x8000, 0x1800},
                        {"out of the run loop, point straight behind him", 692, 0x8000, 0x0000},
                        {"the other way round", 287, 0x0000, 0x9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The point 1,400 away along his travel; the ball along his facing.
    const float px = 1400.0f * std::cos(c.move * 6.283185307f / 65536.0f);
    const float pz = -1400.0f * std::sin(c.move * 6.283185307f / 65536.0f);
    MatchPlayer& p = kvtest::standing_figure(5, 0, 0, c.facing);
    set_motion(&motion(p), c.motion, 9);
    p.move_angle = p.run_base_angle = c.move;
    p.speed = p.move_speed = 4600;
    const std::uint16_t a = angle_to_point(p.x, p.z, px, pz);
    const std::uint16_t look = c.facing;
    update_locomotion(&p, a, look, 6400, 1400);
    ASSERT_EQ(motion(p).motion_id, 3);
    move_player_by_speed(&p);
    float last = std::hypot(px - p.x, pz - p.z);
    int frames = 0;
    while (motion(p).motion_id == 3 && frames < 60) {
      kvtest::tick_countdowns(p);
      advance_motion(&motion(p));
      const std::uint16_t to_point = angle_to_point(p.x, p.z, px, pz);
      update_locomotion(&p, to_point, look, 6400, static_cast<std::int32_t>(last));
      EXPECT_LE(angle_gap(p.move_angle, to_point), 32u) << "frame " << frames;
      move_player_by_speed(&p);
      const float now = std::hypot(px - p.x, pz - p.z);
      EXPECT_LT(now, last) << "frame " << frames;
      last = now;
      ++frames;
    }
    // The turn plays out to its end, about a third of a second at either rate.
    EXPECT_NE(motion(p).motion_id, 3);
    EXPECT_GE(frames, g_sim_rate.sim_fps / 4);
    EXPECT_LE(angle_gap(p.facing, a), 16u);
  }
}

}  // namespace
