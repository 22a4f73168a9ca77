// Shielding the ball: with the nearest opponent close, dribble_locomotion
// picks the side-on motion by where he stands against the way the carrier
// faces (behind, to one side or the other, ahead) and how near the ball is;
// with him far away the carrier steers exactly as steer_player_motion does.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/carry/ball_carry.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kCarrier = 6, kOpponent = 17;
constexpr std::uint8_t kDrivenState = 100;
// One step of the turn gap in angle units.
constexpr int kGapUnit = 256;

struct ShieldCase {
  const char* name;
  float opponent_dist;   // how far the opponent stands
  int face_off;          // b = angle to the opponent + face_off gap steps
  int move_off;          // a = b + move_off gap steps
  std::int32_t distance; // distance to the point he runs for
  std::uint16_t motion;  // the motion he plays afterwards
};

struct Outcome {
  std::uint16_t motion;
  std::uint16_t facing;
  std::int32_t speed;
};

std::uint16_t at(int gap_steps) { return static_cast<std::uint16_t>(gap_steps * kGapUnit); }

// The carrier stands at the centre spot facing b, the ball at his feet, the
// opponent at the given distance along a fixed bearing.
Outcome run_case(const ShieldCase& c, bool steer_only) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(7, 0);
  const float bearing = 0.6f;
  kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_dist * std::cos(bearing),
                                 .z = c.opponent_dist * std::sin(bearing), .facing = 0, .motion = 0,
                                 .action_state = kDrivenState});
  const std::uint16_t lo = angle_to_point(0.0f, 0.0f, c.opponent_dist * std::cos(bearing),
                                          c.opponent_dist * std::sin(bearing));
  const std::uint16_t b = static_cast<std::uint16_t>(lo + at(c.face_off));
  const std::uint16_t a = static_cast<std::uint16_t>(b + at(c.move_off));
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kCarrier, .x = 0.0f, .z = 0.0f, .facing = b, .motion = 0, .action_state = kDrivenState});
  place_ball_at_rest(0.0f, 0.0f);
  kvtest::refresh_player_geometry();
  if (steer_only) steer_player_motion(&p, a, b, 2048, c.distance);
  else dribble_locomotion(&p, a, b, 2048, c.distance);
  return {motion_player_of(p)->motion_id, p.facing, p.speed};
}

// The motion banks the cases register are left behind for no later test.
class DribbleShield : public ::testing::TestWithParam<ShieldCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};
class DribbleShieldFar : public DribbleShield {};

TEST_P(DribbleShield, PicksTheShieldingMotionByTheOpponentsPlace) {
  EXPECT_EQ(run_case(GetParam(), false).motion, GetParam().motion);
}

INSTANTIATE_TEST_SUITE_P(
    ByPlace, DribbleShield,
    ::testing::Values(
        // Behind him (b points at the opponent's far side of the ball).
        ShieldCase{"BehindBallAhead", 200.0f, 0, 0, 200, 720},
        ShieldCase{"BehindBallAtFeet", 150.0f, 0, 0, 40, 719},
        // Off to one side or the other.
        ShieldCase{"SideLeft", 200.0f, 56, 0, 200, 714},
        ShieldCase{"SideRight", 200.0f, -56, 0, 200, 717},
        // Ahead of him, moving away from or across the opponent.
        ShieldCase{"AheadMovingAway", 250.0f, 100, 0, 200, 716},
        ShieldCase{"AheadMovingAcross", 250.0f, 100, -60, 200, 715},
        ShieldCase{"AheadBallAtFeet", 200.0f, 100, 0, 40, 718}),
    [](const ::testing::TestParamInfo<ShieldCase>& i) { return std::string(i.param.name); });

// An opponent beyond 384 units leaves the carrier to the plain carry steering.
TEST_F(DribbleShieldFar, OpponentBeyondReachSteersNormally) {
  for (const ShieldCase& c : {ShieldCase{"FarBehind", 900.0f, 0, 10, 600, 0},
                              ShieldCase{"FarSide", 500.0f, 56, 40, 600, 0}}) {
    SCOPED_TRACE(c.name);
    const Outcome shield = run_case(c, false);
    const Outcome steer = run_case(c, true);
    EXPECT_EQ(shield.motion, steer.motion);
    EXPECT_EQ(shield.facing, steer.facing);
    EXPECT_EQ(shield.speed, steer.speed);
    EXPECT_TRUE(shield.motion < 714 || shield.motion > 720);
  }
}

}  // namespace
