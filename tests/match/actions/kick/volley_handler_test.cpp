// The volley states at work: a ball dropping to a striker who has started a
// volley is struck at the contact and leaves along the volley's aim; a
// waiting player not on the ball gives up when someone else touches it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "match/actions/kick/air_shot.h"
#include "match/ai/decisions/aerial_plans.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kStriker = 9;  // side 0, attacking +x

class VolleyHandler : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(4242, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The ball's path predicted from where it flies now, the players'
  // geometry taken afresh and the ball long untouched.
  static void ball_long_loose() {
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
  }

  // The striker on the line of a ball coming along -x and dropping from
  // above his head, facing it.
  static MatchPlayer& striker_at(float x, float ball_x = 6000.0f, std::int32_t speed = 6000) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = x, .z = 0.0f, .facing = 0});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kStriker, .second = 255};
    kvtest::place_moving_ball(ball_x, -330.0f, 0.0f, 0x8000, speed);
    g_ball.m.vertical_speed = 600.0f;
    ball_long_loose();
    return p;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, VolleyHandler, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// From the first spot where a volley up the pitch starts, the handler plays
// the motion to its contact and the ball leaves him up the pitch.
TEST_P(VolleyHandler, StartedVolleyStrikesTheBallUpThePitch) {
  bool started = false;
  for (float px = 5700.0f; px >= 3500.0f && !started; px -= 16.0f) {
    SetUp();
    MatchPlayer& p = striker_at(px);
    started = try_start_volley(&p, 0x0000, false) && p.action_state >= kActVolley && p.action_state <= kActVolleyClear;
  }
  ASSERT_TRUE(started) << "no spot starts a volley";
  MatchPlayer& p = *player_if_any(kStriker);
  bool struck = false;
  for (int i = 0; i < 40 && !struck; ++i) {
    kvtest::run_scenario_frames(1);
    struck = g_ball_play.touch_ids[0] == kStriker;
  }
  ASSERT_TRUE(struck) << "the ball was never struck; state " << int(p.action_state) << " sub " << p.sub_state;
  EXPECT_LT(angle_gap(g_ball.m.direction, 0x0000), 64u) << g_ball.m.direction;
  EXPECT_GT(g_ball.m.speed, 4096);
}

// Once the volley has played the ball, both sides send a man after it: the
// opponent ahead of the striker and the team-mate up the pitch run to the
// ball (state 27), the opponent as his side's active player. The other side
// sends the man who reaches the ball's path first, so its other outfield men
// stand well behind the striker, out of the ball's way (parked up the pitch,
// one of them meets a fast volley first). On the striker's side the active
// role passes to the team-mate for a ball without a landing point; a lofted
// volley (whether it rises depends on the volley's drawn lift) stays with the
// striker or passes to the team-mate up the pitch when he meets it first
// (where it drops turns on the drawn lift), never to another man.
TEST_P(VolleyHandler, StruckVolleySendsBothSidesAfterTheBall) {
  constexpr std::uint8_t kMate = 10, kOpponent = 20;
  bool started = false;
  for (float px = 5700.0f; px >= 3500.0f && !started; px -= 16.0f) {
    SetUp();
    MatchPlayer& p = striker_at(px);
    for (std::uint8_t id = 13; id <= 22; ++id)
      if (id != kOpponent)
        kvtest::place_scenario_player({.id = id, .x = -9000.0f, .z = 600.0f * (id - 17), .facing = 0x8000});
    kvtest::place_scenario_player({.id = kMate, .x = px + 2500.0f, .z = 600.0f, .facing = 0x8000});
    kvtest::place_scenario_player({.id = kOpponent, .x = px + 1800.0f, .z = -500.0f, .facing = 0x8000});
    kvtest::refresh_player_geometry();
    started = try_start_volley(&p, 0x0000, false) && p.action_state >= kActVolley && p.action_state <= kActVolleyClear;
  }
  ASSERT_TRUE(started) << "no spot starts a volley";
  for (int i = 0; i < 40 && g_ball_play.touch_ids[0] != kStriker; ++i) kvtest::run_scenario_frames(1);
  ASSERT_EQ(g_ball_play.touch_ids[0], kStriker);
  kvtest::run_scenario_frames(2);
  const MatchPlayer& mate = *player_if_any(kMate);
  const MatchPlayer& opponent = *player_if_any(kOpponent);
  EXPECT_EQ(opponent.action_state, kActRunToBall);
  EXPECT_EQ(g_active_player_pair[1].active, kOpponent);
  EXPECT_EQ(mate.action_state, kActRunToBall);
  const bool lofted = g_ball_play.landing_point_x != kNoPoint;
  const std::uint8_t active = g_active_player_pair[0].active;
  if (lofted) {
    EXPECT_TRUE(active == kStriker || active == kMate) << int(active) << ", landing point x " << g_ball_play.landing_point_x;
  } else {
    EXPECT_EQ(active, kMate);
  }
}

// A fast dropping ball that the air shot cannot take is volleyed at goal:
// the first-touch kick choice starts state 39 and the shot leaves toward
// the goal he attacks. Far out, a slow ball is left to other touches.
TEST_P(VolleyHandler, FirstTouchKickVolleysADroppingBallAtGoal) {
  std::uint8_t state = 255;
  float spot = 0.0f;
  for (float px = 5700.0f; px >= 3500.0f && state == 255; px -= 16.0f) {
    SetUp();
    striker_at(px, 6000.0f, 7000);
    const std::uint8_t s = choose_first_touch_kick(player_if_any(kStriker));
    if (s == kActVolleyShot) state = s, spot = px;
  }
  ASSERT_EQ(state, kActVolleyShot) << "no spot volleys at goal";
  MatchPlayer& p = *player_if_any(kStriker);
  EXPECT_EQ(p.action_state, kActVolleyShot) << spot;
  bool struck = false;
  for (int i = 0; i < 40 && !struck; ++i) {
    kvtest::run_scenario_frames(1);
    struck = angle_gap(g_ball.m.direction, 0x0000) < 64u;  // the ball turned toward his goal
  }
  ASSERT_TRUE(struck) << "state " << int(p.action_state) << " sub " << p.sub_state;
  EXPECT_LT(angle_gap(g_ball.m.direction, 0x0000), 48u) << g_ball.m.direction;

  SetUp();
  MatchPlayer& far = striker_at(0.0f, 3000.0f);
  g_ball.m.speed = 2048;
  simulate_ball_frames(prediction_length());
  kvtest::refresh_player_geometry();
  const std::uint8_t far_state = choose_first_touch_kick(&far);
  EXPECT_TRUE(far_state == 255 || far_state == kActAirShot) << int(far_state);
}

// A volleyer whose ball comes above his chest, too high to volley, is not
// sent off to close down or to a plain kick run: he meets it another way
// (the meeting choice, the volley kept to come back to, or a running control
// touch, state 14) or stays in the volley state for the next frame.
TEST_P(VolleyHandler, BallAboveTheChestIsNotGivenUp) {
  int met = 0, controlled = 0, left = 0;
  for (float px = 600.0f; px <= 2400.0f; px += 200.0f) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = px, .z = 0.0f, .facing = 0x8000});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kStriker, .second = 255};
    kvtest::place_moving_ball(0.0f, -360.0f, 0.0f, 0, 4000);
    g_ball.m.vertical_speed = 0.0f;
    ball_long_loose();
    p.action_state = kActVolley;
    p.sub_state = 2;
    p.return_state = 255;
    player_state_38_update(&p);
    if (p.action_state == kActVolley && p.sub_state == 3) continue;  // volleyed after all
    if (p.return_state == kActKickRun) ++met;
    else if (p.action_state == 14) ++controlled;
    else if (p.action_state != kActVolley) ++left;
  }
  EXPECT_EQ(left, 0) << "met " << met << ", controlled " << controlled;
}

// A waiting volleyer who is not his side's active player gives up in the
// frame after another player touches the ball outside his own box.
TEST_P(VolleyHandler, WaitingPlayerGivesUpAfterAnotherTouch) {
  MatchPlayer& p = striker_at(2000.0f);
  g_active_player_pair[0] = {.active = 10, .second = 255};
  kvtest::place_scenario_player({.id = 10, .x = -3000.0f, .z = 3000.0f});
  kvtest::refresh_player_geometry();
  p.action_state = kActVolley;
  p.sub_state = 0;
  g_loose_ball.frames_since_touch = 1.0f;
  player_state_38_update(&p);
  EXPECT_EQ(p.action_state, kActRunWithBall);
}

// The wait for a ball a man races away from, with the ball dropping toward
// him from ahead faster than his pace takes him to where it comes down: the
// volley's own run (state 5) while the ball comes down to his chest within
// 16 logic frames, the run to the ball (state 27) once it takes longer. The
// 16 is a count of this rate's frames, as the ball's path is: at 50 Hz a
// ball down in 14 to 16 frames still takes the volley's run. Balls sent up
// and dropped from a range of heights, both rates.
TEST_P(VolleyHandler, TheWaitTakesTheVolleysRunForABallDownWithinSixteenFrames) {
  int within = 0, beyond = 0, band = 0;
  for (float up = 0.0f; up <= 2400.0f; up += 400.0f) {
    for (float h = -300.0f; h >= -700.0f; h -= 20.0f) {
      SetUp();
      MatchPlayer& p =
          kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f, .facing = 0x8000, .speed = 6600});
      p.move_angle = 0x8000;
      p.top_speed = 6800;
      p.control_kind = 0;
      g_active_player_pair[0] = {.active = kStriker, .second = 255};
      kvtest::place_moving_ball(3000.0f, h, 0.0f, 0x8000, 6000);
      g_ball.m.vertical_speed = -up;
      ball_long_loose();
      const float chest = static_cast<float>(scale_by_ability(&p, -419) - 48);
      const int n = predict_ball_path(chest, 0);
      // The ball still well above him ten frames on: he only runs on.
      if (g_ball.prediction.y[scaled_frames(10)] < chest - 64.0f) continue;
      p.action_state = kActVolley;
      p.sub_state = 0;
      player_state_38_update(&p);
      SCOPED_TRACE(testing::Message() << "ball sent up at " << up << " from " << h << ", down in " << n << " frames");
      if (n <= 16) {
        ++within;
        if (n > scaled_frames(16)) ++band;
        EXPECT_EQ(p.action_state, kActKickRun);
      } else {
        ++beyond;
        EXPECT_EQ(p.action_state, kActRunToBall);
      }
    }
  }
  EXPECT_GT(within, 0);
  EXPECT_GT(beyond, 0);
  if (GetParam() == 1) {
    EXPECT_GT(band, 0) << "no ball down in 14 to 16 frames at 50 Hz";
  }
}

// A computer volleyer who can plan no volley of a ball running away from
// him on the ground closes down (state 22) with a second on his countdown:
// 60 frames at 60 Hz, 50 at 50, the hold before the computer plans another
// meeting of the ball in the air. From a few distances behind the ball.
TEST_P(VolleyHandler, AVolleyGivenUpClosesDownForASecond) {
  for (const float behind : {1500.0f, 2500.0f, 4000.0f}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 2000});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kStriker, .second = 255};
    kvtest::place_moving_ball(behind, -28.0f, 0.0f, 0x0000, 3000);
    g_ball.m.vertical_speed = 0.0f;
    ball_long_loose();
    p.chase_timer = 0;
    p.action_state = kActVolley;
    p.sub_state = 2;
    player_state_38_update(&p);
    SCOPED_TRACE(testing::Message() << "the ball " << behind << " ahead");
    ASSERT_EQ(p.action_state, kActCloseDown) << "sub-state " << p.sub_state;
    EXPECT_EQ(int{p.chase_timer}, int{g_sim_rate.sim_fps});
  }
}

// A fast runner waiting for a ball that drops far ahead of him along his
// run, too far to reach in time, runs on after it (state 27, sub-state 98)
// unless a man of the other side, any of them, stands within 1024 while the
// ball is 256 or more up: then he plans the kick at once.
TEST_P(VolleyHandler, WaitingRunnerPlansAtOnceWithAnOpponentNear) {
  constexpr std::uint8_t kActiveOpponent = 20, kOtherOpponent = 17;
  struct Case {
    const char* name;
    float active_x, other_x;  // the two opponents along his run (far: -9000)
    bool plans;
  };
  const Case cases[] = {
      {"nobody near", -9000.0f, -9000.0f, false},
      {"the opposing active player near", 700.0f, -9000.0f, true},
      {"another opponent near", -9000.0f, 700.0f, true},
      {"another opponent just beyond 1024", -9000.0f, 1120.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 7000});
    p.control_kind = 1;
    p.move_angle = 0;
    p.top_speed = 7000;
    g_active_player_pair[0] = {.active = kStriker, .second = 255};
    kvtest::place_scenario_player({.id = kActiveOpponent, .x = c.active_x, .z = 300.0f, .facing = 0});
    kvtest::place_scenario_player({.id = kOtherOpponent, .x = c.other_x, .z = -300.0f, .facing = 0});
    g_active_player_pair[1] = {.active = kActiveOpponent, .second = 255};
    kvtest::place_moving_ball(2600.0f, -520.0f, 0.0f, 0, 6000);
    g_ball.m.vertical_speed = 900.0f;
    ball_long_loose();
    p.action_state = kActVolley;
    p.sub_state = 0;
    player_state_38_update(&p);
    const bool ran_on = p.action_state == kActRunToBall && p.sub_state == 98;
    EXPECT_EQ(ran_on, !c.plans) << "state " << int{p.action_state} << " sub " << p.sub_state;
  }
}

// A volleyer whose low ball no volley meets closes down (state 22) for a
// second before the air mode may send him after it again: the countdown is
// one second of frames at either rate, and meanwhile the aerial planner
// leaves him closing down.
TEST_P(VolleyHandler, VolleyLeftForClosingDownHoldsASecond) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kStriker, .x = 0.0f, .z = 0.0f, .facing = 0});
  p.control_kind = 1;
  g_active_player_pair[0] = {.active = kStriker, .second = 255};
  kvtest::place_moving_ball(3000.0f, -60.0f, 0.0f, 0x8000, 2000);
  ball_long_loose();
  p.action_state = kActVolley;
  p.sub_state = 2;
  p.return_state = 255;
  player_state_38_update(&p);
  ASSERT_EQ(p.action_state, kActCloseDown) << "sub " << p.sub_state;
  EXPECT_EQ(p.chase_timer, g_sim_rate.sim_fps);
  EXPECT_EQ(plan_aerial_meeting(&p), 0);
  EXPECT_EQ(p.action_state, kActCloseDown);
}

}  // namespace
