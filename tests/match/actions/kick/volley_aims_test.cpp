// Where a volley goes: the receiver of a volleyed pass is a free team-mate
// at a passing distance along the wanted direction; a clearance is
// unchanged outside his own box, close to his goal or facing up the pitch,
// and goes toward a point on a touch line when he is turned toward his own
// goal in the box.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "match/actions/kick/volley_kick.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kDefender = 5;   // side 0, his own goal at -x
constexpr std::uint8_t kOpponent = 16;  // side 1's active player
constexpr std::uint16_t kAcrossGoal = 0x4000;

// The four directions a touch-line clearance can take from (x, z): toward
// 60 to 90 per cent of x on the touch line at zs.
std::set<std::uint16_t> touch_line_aims(float x, float z, float zs) {
  std::set<std::uint16_t> out;
  for (int k = 6; k <= 9; ++k) out.insert(angle_to_point(x, z, x * static_cast<float>(k) / 10.0f, zs));
  return out;
}

TEST(VolleyAims, ClearanceDirectionByPlaceFacingAndPressure) {
  struct Case {
    const char* name;
    float x, z;
    std::uint16_t facing;
    float opponent_x;  // 0: nobody on him
    int rate;
    float touch_line;  // 0: the kick direction stays
  };
  const Case cases[] = {
      {"outside his box", -8000.0f, 3000.0f, 0x8000, 0.0f, 0, 0.0f},
      {"on his goal line", -13000.0f, 400.0f, 0x8000, 0.0f, 0, 0.0f},
      {"facing up the pitch", -11000.0f, 3000.0f, 0x0000, 0.0f, 0, 0.0f},
      {"turned away and pressed", -11000.0f, 3000.0f, 0x8000, -10000.0f, 0, kTouchLineZ},
      {"turned away and pressed, at 50", -11000.0f, 3000.0f, 0x8000, -10000.0f, 1, kTouchLineZ},
      {"facing his goal, on the near side", -11000.0f, -3000.0f, 0x8000, 0.0f, 0, -kTouchLineZ},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(11, c.rate);
    if (c.opponent_x != 0.0f) {
      kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .z = c.z});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    }
    MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = c.x, .z = c.z, .facing = c.facing});
    kvtest::place_moving_ball(c.x + 300.0f, kBallRestHeight, c.z, 0x8000, 1024);
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    const std::uint16_t got = clearance_direction(&p, kAcrossGoal);
    if (c.touch_line == 0.0f) {
      EXPECT_EQ(got, kAcrossGoal) << c.name;
    } else {
      const auto aims = touch_line_aims(c.x, c.z, c.touch_line);
      EXPECT_TRUE(aims.count(got) == 1) << c.name << ": " << got;
    }
  }
}

// Team-mates too close, too far or deep in their own half are never
// chosen; of two at the same distance the one along the wanted direction
// is.
TEST(VolleyAims, VolleyReceiverIsAFreeMateAtPassingDistanceAlongTheWantedDirection) {
  constexpr std::uint8_t kMateA = 7, kMateB = 8;
  struct Case {
    const char* name;
    float ax, az;  // mate A's place (mate B stays off the play)
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"too close", 2000.0f + 1000.0f, 0.0f, 0},
      {"too far", 2000.0f + 7500.0f, 0.0f, 0},
      {"deep in his own half", -9000.0f, 0.0f, 0},
      {"at passing distance", 2000.0f + 3000.0f, 0.0f, kMateA},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(3, 0);
    kvtest::place_scenario_player({.id = kMateA, .x = c.ax, .z = c.az});
    MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 2000.0f, .z = 0.0f});
    p.control_kind = 1;
    kvtest::place_moving_ball(2100.0f, kBallRestHeight, 0.0f, 0, 1024);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(choose_volley_receiver(&p), c.expected) << c.name;
  }
  // Two mates 3000 away: one along the wanted direction, one across it
  // (angles turn from +x toward -z).
  kvtest::reset_scenario(3, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 2000.0f, .z = 0.0f});
  p.control_kind = 1;
  kvtest::place_moving_ball(2100.0f, kBallRestHeight, 0.0f, 0, 1024);
  kvtest::refresh_player_geometry();
  const std::uint16_t w = automatic_volley_direction(&p);
  const float ax = 2000.0f + 3000.0f * std::cos(static_cast<float>(w) * 6.2831853f / 65536.0f);
  const float az = -3000.0f * std::sin(static_cast<float>(w) * 6.2831853f / 65536.0f);
  kvtest::place_scenario_player({.id = kMateA, .x = ax, .z = az});
  kvtest::place_scenario_player({.id = kMateB, .x = 2000.0f, .z = 3000.0f});
  kvtest::refresh_player_geometry();
  ASSERT_EQ(automatic_volley_direction(&p), w) << "the mates change the wanted direction";
  EXPECT_EQ(choose_volley_receiver(&p), kMateA);
}

}  // namespace
