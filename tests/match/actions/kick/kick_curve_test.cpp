// The aim correction of a kick with side spin.
#include <gtest/gtest.h>

#include "match/actions/kick/kick_curve.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kKicker = 7;
constexpr std::uint32_t kReachSq = 4096u * 4096u;

std::int32_t signed_turn(std::uint16_t from, std::uint16_t to) { return static_cast<std::int16_t>(to - from); }

class KickCurve : public ::testing::Test {
 protected:
  MatchPlayer* set_up(float x, float z, std::uint16_t curl, std::uint8_t side) {
    kvtest::reset_scenario();
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKicker, .x = x - 100.0f, .z = z});
    kvtest::place_ball_held_path(x, kBallRestHeight, z, 0, 0);
    g_ball.m.curl = curl;
    g_ball.m.curl_side = side;
    g_ball.m.spin = 0;
    return &k;
  }
};

// Without side spin the flight stays on its line: the aim is kept.
TEST_F(KickCurve, StraightFlightKeepsTheAim) {
  for (std::uint16_t a : {std::uint16_t{0}, std::uint16_t{0x3000}, std::uint16_t{0xA000}}) {
    MatchPlayer* k = set_up(0.0f, 0.0f, 0, 0);
    EXPECT_LE(angle_gap(curve_corrected_direction(k, a, 16384, 8, kReachSq), a), 1u) << a;
  }
}

// Side spin bends the flight; the correction aims the other way, by the
// same amount for either side.
TEST_F(KickCurve, SideSpinIsAimedOff) {
  MatchPlayer* k = set_up(0.0f, 0.0f, 96, 1);
  const std::int32_t one = signed_turn(0x4000, curve_corrected_direction(k, 0x4000, 16384, 8, kReachSq));
  k = set_up(0.0f, 0.0f, 96, 0);
  const std::int32_t other = signed_turn(0x4000, curve_corrected_direction(k, 0x4000, 16384, 8, kReachSq));
  EXPECT_NE(one, 0);
  EXPECT_LT(one * other, 0) << one << " " << other;
  EXPECT_LE(std::abs(one + other), 2 * 256) << one << " " << other;
}

// A flight that starts off the pitch is not corrected.
TEST_F(KickCurve, OffThePitchKeepsTheAim) {
  MatchPlayer* k = set_up(13600.0f, 0.0f, 96, 1);
  EXPECT_EQ(curve_corrected_direction(k, 0x1234, 16384, 8, kReachSq), 0x1234);
  k = set_up(0.0f, -8800.0f, 96, 1);
  EXPECT_EQ(curve_corrected_direction(k, 0x8000, 16384, 8, kReachSq), 0x8000);
}

}  // namespace
