// The sideways dive toward the crossing point (state 138) meeting the
// ball, at both rates: the hands look at the ball a moment longer than the
// other dives' (a ball met late in the quick window is held), parry a
// quick ball with no pace of his own, and after the flight the body meets
// the ball with the hands too.
#include <gtest/gtest.h>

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
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr float kKeeperX = -12900.0f;  // keeper 1, side 0
constexpr std::uint8_t kShooter = 20;
constexpr std::uint16_t kDive = 963;  // hands high, meeting the ball on frame 18
constexpr std::uint16_t kFlight = 2, kLanding = 3;
constexpr std::uint16_t kBallStateShot = 4, kBallStateLoose = 11;
constexpr std::uint32_t kHandling = 70;  // grade 2: the quick window is 30 frames
constexpr float kHandOffset[3] = {0.3f, 0.0f, 0.0f};

class CrossDiveContact : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(6262, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Keeper 1 in a dive state's sub-state at frame `frame` of the dive,
  // running at `run`, not hurried, on the ground.
  static MatchPlayer& diver(std::uint8_t state, std::uint16_t sub_state, float frame, std::int32_t run) {
    MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, state, kDive);
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kHandling);
    k.sub_state = sub_state;
    k.speed = run;
    k.move_speed = run;
    k.y = 0.0f;
    k.vy = 0.0f;
    k.turn_step = 0;
    kf::hurried(&k) = 0;
    MotionPlayer* mp = motion_player_of(k);
    set_motion_at_frame(mp, kDive, frame);
    mp->mirror = 0;
    return k;
  }
  // A shot at `speed` held at the point, `clock` frames (at 60 Hz) after
  // the shooter's touch.
  static void ball_at(float x, float y, float z, std::int32_t speed, int clock) {
    kvtest::place_ball_held_path(x, y, z, 0x8000, speed);
    record_ball_touch(kShooter);
    g_ball.state = kBallStateShot;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(clock));
  }
  // The ball at the dive's hands on this frame.
  static void ball_at_hands(MatchPlayer& k, std::int32_t speed, int clock) {
    const MotionPlayer* mp = motion_player_of(k);
    motion_contact_point(&k, kDive, static_cast<int>(mp->frame), k.facing, mp->mirror);
    ball_at(g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z, speed, clock);
  }
  static void run_state(MatchPlayer& k) {
    if (k.action_state == kActKeeperCrossDive) keeper_state_138_update(&k);
    else keeper_state_141_update(&k);
  }
};

// A ball of 0x3000 met 24 frames after the shot is inside the quick window
// for a dive at middle height, which parries it; the sideways dive looks
// at it 8 frames and more longer and holds it.
TEST_P(CrossDiveContact, TheSidewaysDiveHoldsABallMetLateInTheQuickWindow) {
  struct Case {
    std::uint8_t state;
    bool held;
  };
  for (const Case c : {Case{kActKeeperCrossDive, true}, Case{kActKeeperDiveMiddle, false}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    for (std::uint32_t roll = 0; roll < 6; ++roll) {
      MatchPlayer& k = diver(c.state, kFlight, 18.0f, 2000);
      ball_at_hands(k, 0x3000, 24);
      set_match_random_state(900 + roll);
      run_state(k);
      EXPECT_EQ(g_ball_play.ball_controller == 1, c.held) << "roll " << roll;
      EXPECT_TRUE(g_ball_play.ball_controller == 1 || g_ball.state == kBallStateLoose) << "roll " << roll;
    }
  }
}

// A quick ball the sideways dive parries leaves at the pace the parry
// alone gives it: his run adds nothing (the same draws give the same
// ball whether he stands or flies at 4000, a run that leaves his clock
// as it is).
TEST_P(CrossDiveContact, AQuickBallParriedInTheSidewaysDiveTakesNoPaceFromHisRun) {
  for (std::uint32_t roll = 0; roll < 6; ++roll) {
    SCOPED_TRACE(roll);
    std::int32_t out[2] = {};
    for (int i = 0; i < 2; ++i) {
      MatchPlayer& k = diver(kActKeeperCrossDive, kFlight, 18.0f, i == 0 ? 0 : 4000);
      ball_at_hands(k, 0x5000, 6);
      set_match_random_state(300 + roll);
      run_state(k);
      ASSERT_EQ(g_ball.state, kBallStateLoose);
      ASSERT_NE(g_ball_play.ball_controller, 1);
      out[i] = g_ball.m.speed;
    }
    EXPECT_EQ(out[0], out[1]);
  }
}

// The hands are out of the body's contact only while he flies; landing,
// a ball at his hand is met.
TEST_P(CrossDiveContact, LandingTheHandsMeetTheBallAsTheBodyDoes) {
  struct Case {
    std::uint16_t sub_state;
    bool hurried;
    bool met;
  };
  const Case cases[] = {{1, false, false}, {1, true, true}, {kLanding, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sub_state) + (c.hurried ? " hurried" : ""));
    MatchPlayer& k = diver(kActKeeperCrossDive, c.sub_state, 3.0f, 0);
    kf::hurried(&k) = c.hurried ? 1 : 0;
    update_player_pose(&k);
    // The hand's point of the first arm, a little out from the hand.
    const BoneWorldPosition h = figure_bone_point_position(k, 18, kHandOffset);
    ball_at(h.x, h.y, h.z, 0x2000, 40);
    set_match_random_state(42);
    keeper_state_138_update(&k);
    EXPECT_EQ(g_ball.state == kBallStateLoose, c.met);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, CrossDiveContact, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
