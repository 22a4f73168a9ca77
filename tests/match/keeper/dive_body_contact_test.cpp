// The ball off the keeper's body in his dives (states 141-143) and his
// reflex save (137), at both rates: how much it is lifted before and after
// the dive's contact frame, and that a ball off him is anybody's at once
// (no lock is left on it).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr float kKeeperX = -12900.0f;  // keeper 1, side 0
constexpr std::uint8_t kShooter = 20;
constexpr std::uint16_t kDive = 963;
constexpr std::uint16_t kFlight = 2, kLanding = 3;
constexpr std::uint16_t kBallStateShot = 4, kBallStateLoose = 11;
constexpr int kChest = 6;
// A parry's lift leaves the ball at 188 of vertical speed a unit.
constexpr float kLiftUnit = 188.0f;

class DiveBodyContact : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(4848, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Keeper 1 still in `state` at `sub_state`, playing `motion` from
  // `frame`, `up` off the ground and rising a little, not hurried; the
  // shooter's ball of 0x5000 at his chest, 20 frames after the shot, with
  // the shot's lock on it.
  static MatchPlayer& ball_at_chest(std::uint8_t state, std::uint16_t sub_state, std::uint16_t motion, float frame,
                                    float up = 0.0f) {
    MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, state, motion);
    k.sub_state = sub_state;
    k.speed = 0;
    k.move_speed = 0;
    k.y = -up;
    k.vy = -30.0f;
    k.turn_step = 0;
    kf::hurried(&k) = 0;
    MotionPlayer* mp = motion_player_of(k);
    set_motion_at_frame(mp, motion, frame);
    mp->mirror = 0;
    update_player_pose(&k);
    const BoneWorldPosition c = figure_bone_position(k, kChest);
    kvtest::place_ball_held_path(c.x, c.y, c.z, 0x8000, 0x5000);
    record_ball_touch(kShooter);
    g_ball.state = kBallStateShot;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_ball.contact_lock = static_cast<std::uint8_t>(frames_for_sim_rate(4));
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(20));
    return k;
  }
  static void run_state(MatchPlayer& k) {
    switch (k.action_state) {
      case kActKeeperDiveMiddle: keeper_state_141_update(&k); break;
      case kActKeeperDiveHigh: keeper_state_142_update(&k); break;
      case kActKeeperDiveLow: keeper_state_143_update(&k); break;
      default: keeper_state_137_update(&k); break;
    }
  }
};

// Before the contact frame the dive at middle height lifts the ball by his
// own rise in 1024ths (none, rising as a dive does), the high dive by a
// small spread raised toward 16, the low dive as a parry lifts; past the
// contact frame every dive lifts it as a parry does.
TEST_P(DiveBodyContact, TheLiftOffHisBodyFollowsTheDiveAndItsFrame) {
  struct Case {
    const char* what;
    std::uint8_t state;
    std::uint16_t sub_state;
    float frame;
    int least, most;   // the lift
    bool varies;       // ... differs between the rolls
  };
  const Case cases[] = {
      {"middle, in flight", kActKeeperDiveMiddle, kFlight, 10.0f, 0, 0, false},
      {"middle, landing", kActKeeperDiveMiddle, kLanding, 24.0f, -64, 64, true},
      {"high, in flight", kActKeeperDiveHigh, kFlight, 10.0f, -8, 15, true},
      {"low, in flight", kActKeeperDiveLow, kFlight, 10.0f, -64, 64, true},
      {"low, landing", kActKeeperDiveLow, kLanding, 24.0f, -64, 64, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<int> lifts;
    for (std::uint32_t roll = 0; roll < 10; ++roll) {
      MatchPlayer& k = ball_at_chest(c.state, c.sub_state, kDive, c.frame);
      set_match_random_state(600 + roll);
      run_state(k);
      ASSERT_EQ(g_ball.state, kBallStateLoose) << "roll " << roll;
      const int lift = static_cast<int>(-g_ball.m.vertical_speed / kLiftUnit);
      EXPECT_GE(lift, c.least) << "roll " << roll;
      EXPECT_LE(lift, c.most) << "roll " << roll;
      lifts.insert(lift);
    }
    EXPECT_EQ(lifts.size() >= 3, c.varies) << lifts.size() << " lifts";
  }
}

// A ball rising fast off his body rebounds off him; in a dive or in his
// reflex save it is then free at once of the lock the rebound puts on it.
TEST_P(DiveBodyContact, TheBallOffHisBodyIsAnybodysAtOnce) {
  struct Case {
    const char* what;
    std::uint8_t state;
    std::uint16_t sub_state, motion;
    float frame, up;
  };
  const Case cases[] = {
      {"dive at middle height", kActKeeperDiveMiddle, kFlight, kDive, 10.0f, 300.0f},
      {"high dive", kActKeeperDiveHigh, kFlight, kDive, 10.0f, 300.0f},
      {"low dive", kActKeeperDiveLow, kFlight, kDive, 10.0f, 300.0f},
      {"reflex save at his body", kActKeeperStance, static_cast<std::uint16_t>(KeeperSaveStep::kDive), 309, 30.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = ball_at_chest(c.state, c.sub_state, c.motion, c.frame, c.up);
    g_ball.m.vertical_speed = -8000.0f;
    set_match_random_state(77);
    run_state(k);
    ASSERT_EQ(g_ball.state, kBallStateLoose);
    EXPECT_EQ(g_ball.contact_lock, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, DiveBodyContact, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
