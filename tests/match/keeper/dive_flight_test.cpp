// The keeper's saves straight at him in his shot-stopping state, at both
// rates: how he slows, leaves the ground and comes down again by the
// motion's flight frame (record byte 2), how he turns in them, and how they
// end (lying on the ground after all but the turning one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {


constexpr float kKeeperX = -12600.0f;  // keeper 1, side 0
constexpr std::uint16_t kAtBody = 8;
constexpr std::uint16_t kLyingAfterDive = 35;

class KeeperDiveFlight : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(5150, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }
  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  // The keeper in a save at his body, moving at `speed`, with the ball
  // at rest behind him, just touched, and no chase open to him.
  static MatchPlayer& keeper_in_dive(std::uint16_t motion, std::int32_t speed) {
    MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, motion, kAtBody);
    k.speed = speed;
    return k;
  }
  static void one_frame(MatchPlayer& k) { kvtest::run_keeper_save_frame(k); }
};

// The flight frame written into the record of the dive (the generated
// dives carry frame 8).
void set_flight_frame(std::uint16_t motion, std::uint8_t half) {
  const_cast<MotionRecord*>(motion_record(motion))->bytes[motion_field::kWindowEndHalf] = half;
}
// The follow-up written into the record of the dive.
void set_follow_motion(std::uint16_t motion, std::uint16_t follow) {
  std::uint8_t* b = const_cast<MotionRecord*>(motion_record(motion))->bytes;
  b[motion_field::kFollowMotion] = static_cast<std::uint8_t>(follow & 0xff);
  b[motion_field::kFollowMotion + 1] = static_cast<std::uint8_t>(follow >> 8);
}

// Up to the flight frame he rises by his vertical speed and slows to 97% a
// frame; from it he comes down, on the ground by twice it; past that he
// slows to 90% a frame with his height 0. Without a flight frame he slows
// to 90% on the ground from the first frame.
TEST_P(KeeperDiveFlight, SpeedAndHeightFollowTheFlightFrame) {
  struct Case {
    std::uint16_t motion;
    std::uint8_t flight;  // record byte 2
  };
  const Case cases[] = {{309, 6}, {311, 10}, {314, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.motion << " flight " << int(c.flight));
    SetUp();
    set_flight_frame(c.motion, c.flight);
    MatchPlayer& k = keeper_in_dive(c.motion, 4000);
    k.vy = -8.0f;
    const float flight = static_cast<float>(c.flight);
    float top = 0.0f;
    int rising = 0, falling = 0, grounded = 0;
    for (int f = 0; f < rate() && k.action_state == kActKeeperStance; ++f) {
      const std::int32_t before = k.speed;
      const float y_before = k.y;
      one_frame(k);
      if (k.action_state != kActKeeperStance || before < 100) break;
      // The motion has stepped before the keeper's own step of the frame.
      const float frame = motion_player_of(k)->frame;
      const float ratio = static_cast<float>(k.speed) / static_cast<float>(before);
      if (frame > 2.0f * flight) {
        EXPECT_NEAR(ratio, 0.90f, 0.01f) << "frame " << frame;
        EXPECT_EQ(k.y, 0.0f) << "frame " << frame;
        ++grounded;
      } else if (frame < flight) {
        EXPECT_NEAR(ratio, 0.97f, 0.01f) << "frame " << frame;
        EXPECT_FLOAT_EQ(k.y, y_before - 8.0f) << "frame " << frame;
        ++rising;
      } else {
        EXPECT_NEAR(ratio, 0.97f, 0.01f) << "frame " << frame;
        EXPECT_GE(k.y, y_before) << "frame " << frame;
        EXPECT_LE(k.y, 0.0f);
        ++falling;
      }
      top = std::min(top, k.y);
    }
    EXPECT_GT(grounded, 0);
    if (c.flight != 0) {
      EXPECT_GT(rising, 0);
      EXPECT_GT(falling, 0);
      EXPECT_LT(top, -8.0f) << "never left the ground";
    }
    TearDown();
  }
}

// The turning dive turns him by its turn step toward its mirror side every
// frame; the other dives turn him to his wanted angle.
TEST_P(KeeperDiveFlight, TheTurningDiveTurnsByItsStepTheOthersToTheWantedAngle) {
  struct Case {
    std::uint16_t motion;
    std::uint8_t mirror;
    int step_sign;  // per frame, in units of the turn step (0: to the wanted angle)
  };
  const Case cases[] = {{313, 0, -1}, {313, 1, 1}, {309, 0, 0}, {312, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.motion << " mirror " << int(c.mirror));
    SetUp();
    MatchPlayer& k = keeper_in_dive(c.motion, 0);
    motion_player_of(k)->mirror = c.mirror;
    k.turn_step = 0x300;
    const std::uint16_t start = k.facing;
    k.wanted_angle = static_cast<std::uint16_t>(start + 0x2000);
    for (int f = 0; f < 4; ++f) one_frame(k);
    ASSERT_EQ(k.action_state, kActKeeperStance);
    if (c.step_sign != 0) {
      EXPECT_EQ(k.facing, static_cast<std::uint16_t>(start + c.step_sign * 4 * 0x300));
    } else {
      EXPECT_EQ(k.facing, k.wanted_angle);
    }
    TearDown();
  }
}

// At their end the dives go down onto the ground. Their generated
// follow-up is the slide off the ground, so a keeper who may handle the
// ball gets up from it at once, toward the ball; with a follow-up that is
// no fall he lies, playing it on faster with his agility. The turning dive
// lands instead.
TEST_P(KeeperDiveFlight, TheDivesEndLyingAndTheTurningDiveLands) {
  constexpr std::uint16_t kQuickRecoveries[] = {508, 509, 512};
  for (const bool generated_follow : {true, false}) {
    for (std::uint16_t m = 308; m <= 315; ++m) {
      SCOPED_TRACE(testing::Message() << m << (generated_follow ? " generated follow-up" : " standing follow-up"));
      SetUp();
      if (generated_follow) {
        EXPECT_EQ(record_follow_motion(motion_record(m)), m == 313 ? 447 : 645);
      } else {
        set_follow_motion(m, 447);
      }
      MatchPlayer& k = keeper_in_dive(m, 0);
      const std::uint16_t follow = record_follow_motion(motion_record(m));
      for (int f = 0; f < 5 * rate() && k.action_state == kActKeeperStance; ++f) one_frame(k);
      if (m == 313) {
        EXPECT_EQ(k.action_state, kActKeeperLanding);
        TearDown();
        continue;
      }
      ASSERT_EQ(k.action_state, kActDown);
      const MotionPlayer* mp = motion_player_of(k);
      if (generated_follow) {
        EXPECT_NE(k.sub_state, kLyingAfterDive);
        EXPECT_NE(std::find(std::begin(kQuickRecoveries), std::end(kQuickRecoveries), mp->motion_id),
                  std::end(kQuickRecoveries))
            << mp->motion_id;
      } else {
        EXPECT_EQ(k.sub_state, kLyingAfterDive);
        EXPECT_EQ(mp->motion_id, follow);
      }
      EXPECT_GE(mp->rate, 1.2f * g_motion_table.base_rate - 1e-4f);
      EXPECT_LE(mp->rate, 1.4f * g_motion_table.base_rate + 1e-4f);
      TearDown();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperDiveFlight, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
