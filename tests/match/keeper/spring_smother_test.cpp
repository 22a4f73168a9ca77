// The keeper's spring at a loose ball, his smother at the feet and his
// stretch, at both rates. The spring starts only inside its frame window, in
// play, at a ball neither too near nor too far, straight on (630) or with a
// turn (631, 632), and ends in his coming out or his positioning. The
// smother holds a slow ball met from frame 16 and gets up without one
// that passes him. The stretch ends down on the ground (17), or in the ground-ball
// state where he may not use his hands.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/spring_smother.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12600.0f;
constexpr std::uint16_t kBallStateLoose = 11;

class KeeperSpringSmother : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(8642, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  static MatchPlayer& keeper_at(std::uint8_t state, std::uint16_t motion) {
    return kvtest::place_keeper_facing_up(kKeeperX, state, motion);
  }
  // A loose ball rolling slowly across in front of him at (x, z).
  static void loose_ball_at(float x, float z) { kvtest::place_loose_ball(x, z, 0x4000, 0x200, 40.0f); }
  // Runs until he leaves the state (or the time runs out): his new state.
  std::uint8_t run_out_of(MatchPlayer& k, std::uint8_t state, int seconds, int* frames = nullptr) {
    int f = 0;
    for (; f < seconds * rate() && k.action_state == state; ++f) kvtest::run_scenario_frames(1);
    if (frames) *frames = f;
    return k.action_state == state ? 0 : k.action_state;
  }
};

// The spring's tests, from a landing motion at frame 8 of its window 4..14:
// straight on at a ball 900 ahead, with a turn at a ball off to his side,
// never at one 300 away, never outside its frame window or out of play.
TEST_P(KeeperSpringSmother, SpringStartsOnlyInItsWindowAtABallInRange) {
  struct Case {
    const char* what;
    float bx, bz;  // the ball point, from him
    int f;         // the window's first frame (the motion is at frame 8)
    bool in_play;
    std::uint16_t sub;  // 0: no spring
    std::uint16_t motion;
  };
  const Case cases[] = {
      {"straight on", 900.0f, 0.0f, 4, true, 0x40, 630},
      {"with a turn", 300.0f, 900.0f, 4, true, 0x50, 632},
      {"too near", 300.0f, 0.0f, 4, true, 0, 0},
      {"before the window", 900.0f, 0.0f, 12, true, 0, 0},
      {"after the window", 900.0f, 0.0f, -4, true, 0, 0},
      {"out of play", 900.0f, 0.0f, 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_at(kActKeeperGroundBall, 678);
    set_motion_at_frame(motion_player_of(k), 678, 8.0f);
    loose_ball_at(k.x + c.bx, c.bz);
    kf::dive_x(&k) = k.x + c.bx;
    kf::dive_z(&k) = c.bz;
    if (!c.in_play) set_game_state(1, kSituationGoal);
    const bool sprang = keeper_spring_at_ball(&k, k.facing, c.f, 4);
    EXPECT_EQ(sprang, c.sub != 0);
    if (!sprang) {
      EXPECT_EQ(k.action_state, kActKeeperGroundBall);
      continue;
    }
    EXPECT_EQ(k.action_state, kActKeeperSpring);
    EXPECT_EQ(k.sub_state, c.sub);
    EXPECT_EQ(motion_player_of(k)->motion_id, c.motion);
    // The spring runs out into his coming out or his positioning.
    const std::uint8_t after = run_out_of(k, kActKeeperSpring, 3);
    EXPECT_TRUE(after == kActKeeperComeOut || after == kActKeeperPosition || after == kActMoveToTarget) << int(after);
  }
}

// The smother (637) holds a slow ball its hands meet from frame 16 and ends
// with it in his hands; a ball a metre wide of his hands passes him, and he
// gets up without it.
TEST_P(KeeperSpringSmother, SmotherHoldsABallAtHisHandsAndGetsUpWithoutOneWide) {
  for (const float wide : {0.0f, 1000.0f}) {
    SCOPED_TRACE(wide);
    SetUp();
    MatchPlayer& k = keeper_at(kActKeeperSmother, 0);
    k.sub_state = 0;
    kf::keeper_motion(&k) = 637;
    kf::hurried(&k) = 0;
    const KeeperContactPoint cp = keeper_contact_point(&k, 637, 17, k.facing, 0);
    const std::int32_t speed = 0x1000;
    kvtest::strike_through_line({.from_x = cp.x + static_cast<float>(speed) / 256.0f * 17.0f, .from_z = cp.z + wide,
                                 .line_x = cp.x, .side = cp.z + wide, .height = -cp.y, .speed = speed,
                                 .lowest_vertical_speed = -6000.0f});
    record_ball_touch(kShooter);
    set_ball_state(kBallStateLoose);
    g_loose_ball.frames_since_touch = 40.0f;
    bool held = false;
    int frames = 0;
    for (; frames < 4 * rate() && k.action_state == kActKeeperSmother; ++frames) {
      kvtest::run_scenario_frames(1);
      held = held || g_ball_play.ball_controller == kKeeper;
    }
    EXPECT_LT(frames, 4 * rate());
    if (wide == 0.0f) {
      EXPECT_TRUE(held);
      EXPECT_EQ(k.action_state, kActKeeperHolding);
    } else {
      EXPECT_FALSE(held);
      EXPECT_NE(k.action_state, kActKeeperHolding);
    }
  }
}

// The stretch (650): with his hands allowed he turns toward where the ball
// will be and ends down on the ground (17); where he may not use his hands
// he rises into the ground-ball state (158).
TEST_P(KeeperSpringSmother, StretchEndsDownOrInTheGroundBallState) {
  MatchPlayer& k = keeper_at(kActKeeperStretch, 0);
  k.sub_state = 0;
  loose_ball_at(k.x + 2500.0f, 2500.0f);
  int frames = 0;
  EXPECT_EQ(run_out_of(k, kActKeeperStretch, 4, &frames), kActDown);
  EXPECT_LE(frames, 2 * rate());

  SetUp();
  MatchPlayer& b = keeper_at(kActKeeperStretch, 0);
  b.sub_state = 0;
  // A ball beyond his goal line: out of his hands' reach by the rules.
  kvtest::place_moving_ball(-13700.0f, 0.0f, 3000.0f, 0x4000, 0x200);
  record_ball_touch(kShooter);
  set_ball_state(kBallStateLoose);
  EXPECT_EQ(run_out_of(b, kActKeeperStretch, 4), kActKeeperGroundBall);
}

// The keeper down on the ball after a smother, sliding on: toward the area
// line, behind his goal line or out wide he turns about with the ball
// (658, state 131 step 0x70); sliding on inside his area, or without the
// ball in his hands, he does not.
TEST_P(KeeperSpringSmother, OnTheBallAtTheEdgeOfHisAreaHeTurnsAbout) {
  struct Case {
    const char* what;
    float x, z;    // where he is
    float vx, vz;  // his slide (units a frame)
    bool holds;
    bool turns;
  };
  const Case cases[] = {
      {"toward the area line", -9400.0f, 0.0f, 12.0f, 0.0f, true, true},
      {"behind his goal line", -13300.0f, 0.0f, -12.0f, 0.0f, true, true},
      {"out wide", -11000.0f, 5000.0f, 0.0f, 12.0f, true, true},
      {"inside his area", -11000.0f, 0.0f, 12.0f, 0.0f, true, false},
      {"without the ball", -9400.0f, 0.0f, 12.0f, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_at(kActKeeperSmother, 635);
    k.x = c.x;
    k.z = c.z;
    k.vx = c.vx;
    k.vz = c.vz;
    kvtest::place_moving_ball(c.x + 40.0f, -28.0f, c.z, 0, 0);
    g_ball_play.ball_controller = c.holds ? kKeeper : 0;
    const float scale = static_cast<float>(frames_for_sim_rate(60)) / 60.0f;
    k.vx *= 1.0f / scale;
    k.vz *= 1.0f / scale;
    EXPECT_EQ(keeper_turn_out_of_area(&k), c.turns);
    if (!c.turns) continue;
    EXPECT_EQ(k.action_state, kActKeeperSpring);
    EXPECT_EQ(k.sub_state, static_cast<std::uint16_t>(KeeperSpringStep::kTurnAbout));
    EXPECT_EQ(motion_player_of(k)->motion_id, 658);
    EXPECT_EQ(k.y, 0.0f);
  }
}

// With the ball at his feet he turns away (441, state 131 step 0x71) from
// an attacker close behind him running his way, or one knocked over; not
// from one who faces him, nor without the ball.
TEST_P(KeeperSpringSmother, OnTheBallHeTurnsAwayFromAnAttackerCloseBehind) {
  struct Case {
    const char* what;
    float dx;         // the attacker's place along the keeper's facing
    bool same_facing;
    std::uint16_t motion;
    bool holds, turns;
  };
  const Case cases[] = {
      {"close behind, his way", -300.0f, true, 17, true, true},
      {"knocked over further off", 900.0f, false, 460, true, true},
      {"close, facing him", 300.0f, false, 17, true, false},
      {"close behind without the ball", -300.0f, true, 17, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_at(kActKeeperSmother, 635);
    k.x = -11000.0f;
    MatchPlayer& a = kvtest::place_scenario_player(
        {.id = kShooter, .x = k.x + c.dx, .z = 0.0f, .facing = c.same_facing ? k.facing : static_cast<std::uint16_t>(k.facing + 0x8000), .motion = c.motion});
    (void)a;
    kvtest::place_moving_ball(k.x + 40.0f, -28.0f, 0.0f, 0, 0);
    g_ball_play.ball_controller = c.holds ? kKeeper : 0;
    EXPECT_EQ(keeper_turn_from_opponent(&k), c.turns);
    if (!c.turns) continue;
    EXPECT_EQ(k.action_state, kActKeeperSpring);
    EXPECT_EQ(k.sub_state, static_cast<std::uint16_t>(KeeperSpringStep::kTurnAboutKept));
    EXPECT_EQ(motion_player_of(k)->motion_id, 441);
    EXPECT_GT(k.turn_step, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperSpringSmother, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
