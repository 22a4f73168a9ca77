// Whether a player is shooting at the goal he attacks: a kick motion, near
// enough, aimed between the posts; a gauge kick aims from its run-up on by
// the goal-line point it holds, whatever its kick direction says.
#include <gtest/gtest.h>

#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/harness/scenario.h"
#include "match/setpieces/shot_on_goal.h"

namespace {

constexpr std::uint16_t kShot = 202;
constexpr std::uint16_t kPass = 238;
constexpr std::uint16_t kRun = 17;

TEST(ShotOnGoal, KickNearTheGoalAimedBetweenThePosts) {
  struct Case {
    const char* name;
    std::uint8_t id;
    float x, z;
    std::uint16_t motion;
    float aim_z;  // the point he kicks at on the goal line nearer him
    bool shooting;
  };
  const Case cases[] = {
      {"shot at the centre of the goal", 9, 10000.0f, 0.0f, kShot, 0.0f, true},
      {"pass aimed just inside the post", 9, 10000.0f, 300.0f, kPass, kPostZ - 20.0f, true},
      {"shot aimed just wide of the post", 9, 10000.0f, 300.0f, kShot, kPostZ + 60.0f, false},
      {"shot from beyond the range", 9, 8000.0f, 0.0f, kShot, 0.0f, false},
      {"running, no kick", 9, 10000.0f, 0.0f, kRun, 0.0f, false},
      {"the other side at its own attacked goal", 20, -10000.0f, 0.0f, kShot, 0.0f, true},
      {"the other side kicking at its own goal", 20, 10000.0f, 0.0f, kShot, 0.0f, false},
  };
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(7, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = c.id, .x = c.x, .z = c.z, .motion = c.motion});
    kvtest::refresh_player_geometry();
    // He kicks at the goal line nearer him.
    const float aim_x = c.x > 0.0f ? kGoalLineX : -kGoalLineX;
    p.kick_direction = angle_to_point(p.x, p.z, aim_x, c.aim_z);
    EXPECT_EQ(player_shooting_at_goal(&p, 1), c.shooting);
  }
  kvtest::reset_motion_world();
}

TEST(ShotOnGoal, AGaugeKickAimsByItsGoalLinePoint) {
  struct Case {
    const char* name;
    std::uint16_t sub_state;
    float aim_z;       // the goal-line point of the gauge kick
    float kick_at_z;   // where his kick direction points on the goal line
    bool shooting;
  };
  const Case cases[] = {
      {"run-up, point in the goal, kick direction wide", sub_code(GaugeKickStep::kRunUp), 0.0f, 4000.0f, true},
      {"follow-through, point inside the post", sub_code(GaugeKickStep::kStraightKick), kPostZ - 20.0f, -4000.0f,
       true},
      {"run-up, point wide, kick direction in the goal", sub_code(GaugeKickStep::kRunUp), kPostZ + 60.0f, 0.0f,
       false},
      {"setting up, by the kick direction", sub_code(GaugeKickStep::kSetUp), 0.0f, 4000.0f, false},
  };
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario(8, 0);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 9, .x = 10000.0f, .z = 300.0f, .motion = kShot, .action_state = kActGaugeKick});
    p.sub_state = c.sub_state;
    p.action_param_b = static_cast<std::int32_t>(c.aim_z);
    kvtest::refresh_player_geometry();
    p.kick_direction = angle_to_point(p.x, p.z, kGoalLineX, c.kick_at_z);
    EXPECT_EQ(player_shooting_at_goal(&p, 1), c.shooting);
  }
  kvtest::reset_motion_world();
}

}  // namespace
