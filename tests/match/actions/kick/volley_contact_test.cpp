// The contact of a volleyed pass or clearance: a clearance from his box
// under pressure goes up the pitch as a touch event and is never weak; a
// volley to a chosen receiver is a pass to him that heads his way; both set
// the ball's touch bookkeeping the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/volley_kick.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kVolleyer = 5;   // side 0, his own goal at -x
constexpr std::uint8_t kMate = 8;
constexpr std::uint8_t kOpponent = 16;  // side 1's active player
constexpr std::uint16_t kSideVolley = 172;

class VolleyContact : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The volleyer at x facing up the pitch in his side volley at its contact
  // frame, the ball dropping onto his foot from ahead.
  static MatchPlayer& volleyer_at(std::uint32_t seed, float x, float opponent_x, std::uint8_t receiver) {
    kvtest::reset_scenario(seed, GetParam());
    if (opponent_x != 0.0f) {
      kvtest::place_scenario_player({.id = kOpponent, .x = opponent_x, .z = 300.0f});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    }
    kvtest::place_scenario_player({.id = kMate, .x = x + 3000.0f, .z = 2500.0f});
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kVolleyer, .x = x, .z = 0.0f, .facing = 0, .speed = 2048, .motion = kSideVolley});
    p.move_angle = 0;
    p.receiver = receiver;
    kick_fields::play_angle(&p) = 0;
    kick_fields::third_aim(&p) = 8;
    kvtest::place_moving_ball(x + 40.0f, -60.0f, 0.0f, 0x8000, 3000);
    g_ball.m.vertical_speed = 800.0f;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 60.0f;
    return p;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, VolleyContact, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

TEST_P(VolleyContact, ClearanceUnderPressureIsATouchEventUpThePitch) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    MatchPlayer& p = volleyer_at(seed, -11000.0f, -10200.0f, 0);
    ASSERT_TRUE(clearance_situation(&p));
    execute_volley(&p);
    const RuleEventEntry& e = g_rule_event.current;
    EXPECT_EQ(e.code, kEventTouch) << seed;
    EXPECT_EQ(e.payload[kTouchKindAt], 1) << seed;
    EXPECT_GE(g_ball.m.speed, 2048) << seed;
    EXPECT_LT(angle_gap(g_ball.m.direction, 0), 0x3000u) << "up the pitch, seed " << seed;
    EXPECT_EQ(g_ball.state, kBallCleared) << seed;
    EXPECT_EQ(g_ball.m.flight_state, 4) << seed;
    EXPECT_LE(g_loose_ball.frames_since_touch, 0.0f) << seed;
    EXPECT_EQ(kick_fields::offside_watch_pending(&p), 1) << seed;
  }
}

TEST_P(VolleyContact, VolleyToAReceiverIsAPassHisWay) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    MatchPlayer& p = volleyer_at(seed, 0.0f, 0.0f, kMate);
    const MatchPlayer& mate = player_by_id(kMate);
    ASSERT_FALSE(clearance_situation(&p));
    execute_volley(&p);
    const RuleEventEntry& e = g_rule_event.current;
    EXPECT_EQ(e.code, kEventPass) << seed;
    EXPECT_EQ(e.payload[kPassTargetAt], kMate) << seed;
    const std::uint16_t to_mate = angle_to_point(p.x, p.z, mate.x, mate.z);
    EXPECT_LT(angle_gap(g_ball.m.direction, to_mate), 24u) << "seed " << seed;
    EXPECT_GT(g_ball.m.speed, 0) << seed;
  }
}

// The volleyed shot goes toward the aim as a shot event with shot pace;
// a volley that is not a shot never posts one.
TEST_P(VolleyContact, VolleyedShotIsAShotAtTheAim) {
  constexpr std::uint16_t kRunningVolley = 157;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    MatchPlayer& p = volleyer_at(seed, 9000.0f, 0.0f, 0);
    p.control_kind = 1;
    if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kRunningVolley, 8);
    volley_shot_strike(&p);
    EXPECT_EQ(g_rule_event.current.code, kEventShot) << seed;
    EXPECT_GT(g_ball.m.speed, 8192) << seed;
    EXPECT_LT(angle_gap(g_ball.m.direction, 0), 32u) << "toward the aim, seed " << seed;
    EXPECT_EQ(g_ball.m.flight_state, 4) << seed;
  }
  MatchPlayer& p = volleyer_at(1, 9000.0f, 0.0f, 0);
  execute_volley(&p);
  EXPECT_NE(g_rule_event.current.code, kEventShot);
}

}  // namespace
