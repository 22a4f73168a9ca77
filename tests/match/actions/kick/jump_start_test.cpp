// Planning the jump for a high ball: a dropping ball a player can reach by
// a header starts a jumping motion at contact frame 16, 14 or 12 with a jump
// inside his limit (state 36, or 37 as a clearance near his goal under
// pressure); a ball still climbing fast is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "match/actions/kick/jump_plan.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kHeader = 9;     // side 0, attacking +x
constexpr std::uint8_t kOpponent = 20;  // side 1

// A long ball along +x, high and dropping, that comes down to head height
// at the spot the search finds.
struct HighBall {
  float x = -1700.0f;
  float height = -1000.0f;
  float vertical_speed = 4700.0f;
  std::int32_t speed = 9000;
};

class JumpStart : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(777, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The header stands on the ball's line facing it; with `pressed` the
  // opposing active player stands 1500 units off him.
  static MatchPlayer& header_at(float x, float z, const HighBall& b, bool pressed = false, std::int32_t speed = 0) {
    if (pressed) {
      kvtest::place_scenario_player({.id = kOpponent, .x = x + 600.0f, .z = 1400.0f});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    }
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = x, .z = z, .facing = 0x8000, .speed = speed});
    kvtest::place_moving_ball(b.x, b.height, 0.0f, 0, b.speed);
    g_ball.m.vertical_speed = b.vertical_speed;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
    return p;
  }

  // The first spot along the ball's line from which the jump is planned.
  bool find_spot(const HighBall& b, float* x, bool pressed = false) {
    for (float px = b.x + 400.0f; px <= b.x + 3000.0f; px += 16.0f) {
      SetUp();
      MatchPlayer& p = header_at(px, 0.0f, b, pressed);
      if (try_start_jump_for_ball(&p, g_motion_table.base_rate) && p.action_state != 12) {
        *x = px;
        return true;
      }
    }
    return false;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, JumpStart, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// The plan enters state 36 at sub-state 3 with a jumping motion running, its
// contact frame one of 16, 14 and 12, the meeting frame the logic frames
// that contact frame takes, the jump within 512 a frame either way and the
// kick direction kept.
TEST_P(JumpStart, PlannedJumpEntersTheJumpStateWithItsContactFrame) {
  float x = 0.0f;
  ASSERT_TRUE(find_spot(HighBall{}, &x)) << "no spot met the high ball";
  SetUp();
  MatchPlayer& p = header_at(x, 0.0f, HighBall{});
  ASSERT_TRUE(try_start_jump_for_ball(&p, g_motion_table.base_rate));
  EXPECT_EQ(p.action_state, kActJumpPlay);
  EXPECT_EQ(p.sub_state, 3);
  const int contact = p.aim_angle_c;
  EXPECT_TRUE(contact == 16 || contact == 14 || contact == 12) << contact;
  EXPECT_EQ(p.action_param_f, frames_to_cover(static_cast<float>(contact), g_motion_table.base_rate));
  EXPECT_GE(p.vy, -512.0f);
  EXPECT_LE(p.vy, 512.0f);
  const MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  EXPECT_GE(mp->motion_id, 118);
  EXPECT_EQ(p.speed, p.action_param_e);
  EXPECT_EQ(p.action_param_d, 4096) << "the power kind after planning";
}

// The header's motion lifts his forehead to the reach of a jumping head by
// the contact frames, so a ball crossing his line at that reach, well above
// his standing head, is met: of the spots along the ball's line, one plans
// the jump for a ball as high as his jump reach at the meeting frame.
TEST_P(JumpStart, MeetsABallAtTheReachOfHisJumpingHead) {
  const HighBall b;
  float highest = 0.0f;
  float reach = 0.0f;
  for (float px = b.x + 400.0f; px <= b.x + 3000.0f; px += 16.0f) {
    SetUp();
    MatchPlayer& p = header_at(px, 0.0f, b);
    reach = static_cast<float>(scale_by_ability(&p, -544));
    if (!try_start_jump_for_ball(&p, g_motion_table.base_rate) || p.action_state == 12) continue;
    highest = std::min(highest, g_ball.prediction.y[prediction_frame(p.action_param_f)]);
  }
  EXPECT_LE(highest, reach + 32.0f) << "the highest ball met lies below his jump reach " << reach;
}

// Near his own goal with the opposing active player close by the same jump
// is a clearance (state 37).
TEST_P(JumpStart, NearHisGoalUnderPressureTheJumpIsAClearance) {
  HighBall b;
  b.x = -12000.0f;
  float x = 0.0f;
  ASSERT_TRUE(find_spot(b, &x, true)) << "no spot met the high ball";
  SetUp();
  MatchPlayer& p = header_at(x, 0.0f, b, true);
  ASSERT_TRUE(try_start_jump_for_ball(&p, g_motion_table.base_rate));
  EXPECT_EQ(p.action_state, kActJumpClear);
  EXPECT_EQ(p.sub_state, 3);
}

// A ball still climbing faster than 3008 at the meeting frame is refused,
// unless it comes flat at him; the player is left as he was.
TEST_P(JumpStart, RefusesABallStillClimbingFast) {
  HighBall b;
  b.height = -300.0f;
  b.vertical_speed = -6000.0f;
  b.speed = 1500;  // steep: not flat
  SetUp();
  MatchPlayer& p = header_at(b.x + 600.0f, 0.0f, b);
  const MatchPlayer before = p;
  EXPECT_FALSE(try_start_jump_for_ball(&p, g_motion_table.base_rate));
  EXPECT_EQ(p.action_state, before.action_state);
  EXPECT_EQ(p.speed, before.speed);
  EXPECT_EQ(p.vy, before.vy);
}

// The farthest spot along the ball's line from which he goes up, standing
// or running at the ball (0 when none).
class JumpStartReach : public JumpStart {
 public:
  void TestBody() override {}
  float farthest_spot(int rate_kind, std::int32_t speed) {
    const HighBall b;
    float farthest = 0.0f;
    for (float px = b.x + 400.0f; px <= b.x + 3000.0f; px += 16.0f) {
      kvtest::reset_motion_world();
      kvtest::reset_scenario(777, rate_kind);
      kvtest::register_catalogue_base_banks();
      MatchPlayer& p = header_at(px, 0.0f, b, false, speed);
      if (try_start_jump_for_ball(&p, g_motion_table.base_rate) && p.action_state != 12) farthest = px;
    }
    kvtest::reset_motion_world();
    return farthest;
  }
};

// How far ahead of the ball he may go up is the reach radius plus the run he
// may make to the ball's point by the meeting frame: the needed speed, the
// run's cap and the frames to the meeting all go by the rate, so the far
// edge lies within one step of the scan at 60 and 50 Hz, standing or running.
TEST(JumpStartAtBothRates, TheFarthestSpotHeGoesUpFromIsTheSameAtBothRates) {
  JumpStartReach scanner;
  for (std::int32_t speed : {0, 4000}) {
    const float at60 = scanner.farthest_spot(0, speed), at50 = scanner.farthest_spot(1, speed);
    ASSERT_NE(at60, 0.0f) << "speed " << speed;
    ASSERT_NE(at50, 0.0f) << "speed " << speed;
    EXPECT_NEAR(at60, at50, 16.0f) << "speed " << speed;
  }
}

}  // namespace
