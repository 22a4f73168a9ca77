// The direction routines of a clearance: the opponent about to meet the
// ball in front of the defender, the nudge of a direction until its line is
// clear, and the turn away from the own goal close to it.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/actions/kick/clearance_direction.h"
#include "match/actions/kick/kick_figures.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"

namespace {

void ball_path_at(float x, float z) {
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = x;
    g_ball.prediction.y[i] = kBallRestHeight;
    g_ball.prediction.z[i] = z;
  }
}

TEST(ClearanceDirection, TurnsOffTheOwnGoalOnlyCloseToItAndPointingAtIt) {
  struct Case {
    const char* name;
    std::uint32_t own_goal_sq;
    std::uint16_t d, facing;
    std::uint16_t result;
  };
  constexpr std::uint16_t kGoal = 0x8000;  // his own goal lies along 0x8000
  const Case cases[] = {
      {"far from his goal", 0x1000001, kGoal, kGoal, kGoal},
      {"near, neither toward the goal", 0x1000000, 0x4000, 0x4000, 0x4000},
      {"near, the clearance toward the goal, facing on the left", 0x100000, kGoal, 0x2000, 0x4000},
      {"near, facing the goal on the right", 0x100000, 0x1000, 0x9000, 0xB000},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -12000.0f, .facing = c.facing});
    p.own_goal_dist_sq = c.own_goal_sq;
    p.own_goal_angle = kGoal;
    EXPECT_EQ(turn_clearance_off_own_goal(&p, c.d), c.result) << c.name;
  }
}

// The defender (4, side 0, attacking along 0) at (-8000, 0), the ball at
// (-7500, 0), the opposing active player (15) placed by the case.
TEST(ClearanceDirection, OpponentMeetsTheBallOnlyInLineAndThereInTime) {
  for (const int fps_kind : {0, 1}) {
    struct Case {
      const char* name;
      float x, z, vx;
      bool meets;
    };
    kvtest::reset_scenario(12345, fps_kind);
    const float k = static_cast<float>(g_scaled_frames.entry[12]);
    const Case cases[] = {
        {"standing at the ball", -7000.0f, 0.0f, 0.0f, true},
        {"standing beyond reach", -6000.0f, 0.0f, 0.0f, false},
        {"running onto it in time", -6000.0f, 0.0f, -1300.0f / k, true},
        {"out of his line", -7000.0f, 2000.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
      kvtest::reset_scenario(12345, fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -8000.0f});
      MatchPlayer& o = kvtest::place_scenario_player({.id = 15, .x = c.x, .z = c.z});
      o.vx = c.vx;
      o.vz = 0.0f;
      p.attack_angle = 0;
      g_active_player_pair[1].active = 15;
      ball_path_at(-7500.0f, 0.0f);
      p.ball_angle = angle_to_point(p.x, p.z, -7500.0f, 0.0f);
      EXPECT_EQ(opponent_will_meet_ball(&p), c.meets) << c.name << " " << fps_kind;
    }
  }
}

// The defender at (-8000, 0) clears along 0 from the ball at (-7800, 0).
TEST(ClearanceDirection, NudgeStepsTheDirectionUntilItsLineIsClear) {
  kvtest::reset_scenario();
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -8000.0f, .facing = 0});
  ball_path_at(-7800.0f, 0.0f);
  // Nobody in the line: the direction stays.
  EXPECT_EQ(nudge_direction_clear(&p, 0), 0);
  // An opponent straight ahead: the direction steps by 768 (clockwise of
  // his facing, so downward) until he is out of it, within 32 steps.
  kvtest::place_scenario_player({.id = 17, .x = -7000.0f, .z = 0.0f});
  const std::uint16_t d = nudge_direction_clear(&p, 0);
  const std::uint16_t moved = static_cast<std::uint16_t>(0 - d);
  EXPECT_NE(d, 0);
  EXPECT_EQ(moved % 768, 0);
  EXPECT_LE(moved / 768, 32);
  EXPECT_GT(angle_gap(d, angle_to_point(-7800.0f, 0.0f, -7000.0f, 0.0f)), 8u);
}

// The defender at (-8000, 4000) clears along 0 with an opponent 800 ahead in
// the line: the direction steps round toward the side he faces, so facing
// back and out it turns toward the near touch line, facing back and in it
// turns toward the middle.
TEST(ClearanceDirection, NudgeTurnsTowardTheSideHeFaces) {
  struct Case {
    const char* name;
    std::uint16_t facing;
    bool outward;  // toward +z, the near touch line
  };
  const Case cases[] = {
      {"facing back and out", 0xA000, true},
      {"facing out", 0xC000, true},
      {"facing back and in", 0x6000, false},
      {"facing in", 0x4000, false},
  };
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      kvtest::reset_scenario(12345, fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -8000.0f, .z = 4000.0f, .facing = c.facing});
      ball_path_at(-7900.0f, 4000.0f);
      kvtest::place_scenario_player({.id = 17, .x = -7100.0f, .z = 4000.0f});
      const std::uint16_t d = nudge_direction_clear(&p, 0);
      ASSERT_NE(d, 0) << c.name << " " << fps_kind;
      // 0x4000 is -z: a turn toward +z goes below 0 (0xC000 side).
      EXPECT_EQ(d > 0x8000, c.outward) << c.name << " " << fps_kind << " d " << d;
      EXPECT_GT(angle_gap(d, angle_to_point(-7900.0f, 4000.0f, -7100.0f, 4000.0f)), 8u) << c.name;
    }
  }
}

}  // namespace
