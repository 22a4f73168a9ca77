// Starting a volley: a ball dropping to between knee and chest height in
// front of a player starts a volley motion timed to meet it at a contact
// frame of 6 to 10 (state 39 for a shot, 40 for a clearance near his goal
// under pressure, 38 otherwise); a ball still climbing fast, or one above
// his reach, is refused and leaves him untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kStriker = 9;    // side 0, attacking +x
constexpr std::uint8_t kOpponent = 20;  // side 1

// A ball along -x, toward the striker, dropping from above the head.
struct DroppingBall {
  float x = 6000.0f;
  float height = -330.0f;
  float vertical_speed = 600.0f;
  std::int32_t speed = 6000;
  std::uint16_t direction = 0x8000;
};

class VolleyStart : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(4242, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The striker on the ball's line facing it; with `pressed` the opposing
  // active player stands close by.
  static MatchPlayer& striker_at(float x, const DroppingBall& b, bool pressed) {
    if (pressed) {
      kvtest::place_scenario_player({.id = kOpponent, .x = x - 500.0f, .z = 1200.0f});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    }
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = x, .z = 0.0f, .facing = 0});
    kvtest::place_moving_ball(b.x, b.height, 0.0f, b.direction, b.speed);
    g_ball.m.vertical_speed = b.vertical_speed;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
    return p;
  }

  // The first spot along the line from which the volley along aim starts.
  bool find_spot(const DroppingBall& b, std::uint16_t aim, bool shot, bool pressed, float* x) {
    for (float px = b.x - 300.0f; px >= b.x - 2500.0f; px -= 16.0f) {
      SetUp();
      MatchPlayer& p = striker_at(px, b, pressed);
      if (try_start_volley(&p, aim, shot) && p.action_state != 12) {
        *x = px;
        return true;
      }
    }
    return false;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, VolleyStart, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// The state each kind of volley enters, with the plan's figures: a contact
// frame the motion is timed to reach at the meeting frame, the aim kept, a
// jump within the per-frame limits.
TEST_P(VolleyStart, PlannedVolleyEntersItsStateTimedToTheBall) {
  struct Case {
    const char* what;
    DroppingBall ball;
    std::uint16_t aim;
    bool shot, pressed;
    std::uint8_t state;
  };
  DroppingBall near_goal;
  near_goal.x = -10000.0f;
  const Case cases[] = {
      {"a volleyed shot", {}, 0x0000, true, false, kActVolleyShot},
      {"a volleyed pass", {}, 0x0000, false, false, kActVolley},
      {"a clearance near his goal under pressure", near_goal, 0x0000, false, true, kActVolleyClear},
  };
  for (const Case& c : cases) {
    float x = 0.0f;
    ASSERT_TRUE(find_spot(c.ball, c.aim, c.shot, c.pressed, &x)) << c.what << ": no spot met the ball";
    SetUp();
    MatchPlayer& p = striker_at(x, c.ball, c.pressed);
    ASSERT_TRUE(try_start_volley(&p, c.aim, c.shot)) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, kSubKickMotionRunning) << c.what;
    const int contact = kick_fields::contact_frame(&p);
    EXPECT_GE(contact, 6) << c.what;
    EXPECT_LE(contact, 10) << c.what;
    const MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    const int meeting = kick_fields::meeting_frame(&p);
    ASSERT_GT(meeting, 0);
    // The motion reaches its contact frame at the meeting frame.
    EXPECT_NEAR(mp->frame + mp->rate * static_cast<float>(meeting), static_cast<float>(contact), 0.01f) << c.what;
    EXPECT_EQ(kick_fields::play_angle(&p), c.aim) << c.what;
    EXPECT_GE(p.vy, -5.0f * g_motion_table.base_rate) << c.what;
    EXPECT_LE(p.vy, 2.0f * g_motion_table.base_rate) << c.what;
    EXPECT_EQ(kick_fields::power_kind(&p), 4096) << c.what;
  }
}

// A ball still climbing faster than 3760 (one not coming straight at him),
// or one that stays above his reach, is refused; the player is left as he
// was.
TEST_P(VolleyStart, RefusesABallClimbingFastOrOutOfReach) {
  struct Case {
    const char* what;
    DroppingBall ball;
  };
  DroppingBall climbing;
  climbing.height = -100.0f;
  climbing.vertical_speed = -7000.0f;
  climbing.direction = 0x6000;
  DroppingBall high;
  high.height = -1500.0f;
  high.vertical_speed = 0.0f;
  const Case cases[] = {{"climbing fast", climbing}, {"high above him", high}};
  for (const Case& c : cases) {
    for (float x = c.ball.x - 300.0f; x >= c.ball.x - 1500.0f; x -= 200.0f) {
      SetUp();
      MatchPlayer& p = striker_at(x, c.ball, false);
      const MatchPlayer before = p;
      EXPECT_FALSE(try_start_volley(&p, 0, true)) << c.what << " at " << x;
      EXPECT_EQ(p.action_state, before.action_state) << c.what;
      EXPECT_EQ(p.speed, before.speed) << c.what;
    }
  }
}

// The stretched side volley (168) onto a ball running on ahead of him and
// across his aim: he takes it when the ball, 10 logic frames on, lies farther
// from the foot than his pace covers in those frames and one more (a need
// above 3072). Ball and foot both counted at the same 10 frames at either
// rate: the switch to 168 comes where the foot's distance to the ball 10
// frames on is 3072 x 11 / rate factor. A ball of two paces rolling away
// from him, placed farther along his line in steps of 2.
TEST_P(VolleyStart, TheStretchedVolleyReckonsWithTheBallTenFramesOn) {
  constexpr std::uint16_t kAim = 0x6000;  // across the ball's run, behind him
  constexpr int kContactFrame = 8;
  constexpr int kTen = 10;
  for (const std::int32_t pace : {2000, 3500}) {
    SCOPED_TRACE(testing::Message() << "ball pace " << pace);
    float switch_gap = -1.0f;
    bool first = true;
    for (float bx = 0.0f; bx < 1500.0f && switch_gap < 0.0f; bx += 2.0f, first = false) {
      SetUp();
      MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 3000});
      p.move_angle = 0;
      kvtest::place_moving_ball(bx, -28.0f, 0.0f, 0x0000, pace);
      g_ball.m.vertical_speed = 0.0f;
      simulate_ball_frames(prediction_length());
      kvtest::refresh_player_geometry();
      // The plain side volley asked for, too slow a run for the running ones.
      const std::uint16_t k = volley_motion_variant(0, 0, 0, &p, 172, 2000, kContactFrame, kAim, kContactFrame);
      ASSERT_FALSE(first && k == 168) << "the scan starts past the switch";
      if (k != 168) {
        ASSERT_EQ(k, 172) << "at " << bx;
        continue;
      }
      motion_contact_point(&p, 172, kContactFrame, 0, 0);
      const float dx = g_ball.prediction.x[kTen] - g_bone_world_position.x;
      const float dz = g_ball.prediction.z[kTen] - g_bone_world_position.z;
      switch_gap = std::sqrt(dx * dx + dz * dz);
    }
    ASSERT_GT(switch_gap, 0.0f) << "never the stretched volley";
    const float rate_factor = static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f;
    const float expected = 3072.0f * static_cast<float>(kTen + 1) / rate_factor;
    EXPECT_NEAR(switch_gap, expected, 4.0f) << "the foot from the ball 10 frames on where 168 starts";
  }
}

}  // namespace
