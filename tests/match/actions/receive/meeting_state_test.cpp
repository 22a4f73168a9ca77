// Action state 14 and the controlled reception: the running first touch
// stays within its power and lift caps and takes a ball crossing the run at
// its key frame, the stop on a resting ball gives possession at once,
// sub-states outside the table run only the frame's prologue and tail, the
// reception class table, and the once-per-update memo of the reception.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/actions/receive/first_touch_choice.h"
#include "match/actions/receive/meeting_state.h"
#include "match/harness/rate_cases.h"
#include "match/motion/movement_routines.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/meeting_start.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/action_codes.h"

namespace {

constexpr std::uint8_t kPlayer = 6;
constexpr float kLoftUnit = -188.0f;

class MeetingState : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// The loft the ball left with (the touch sets vertical speed -188 x lift).
std::int32_t loft_of_ball() { return static_cast<std::int32_t>(std::lround(g_ball.m.vertical_speed / kLoftUnit)); }

TEST_F(MeetingState, RunningFirstTouchKeepsItsCaps) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::int32_t player_speed;
    std::int32_t ball_speed;
    float vertical_speed;
  };
  const Case cases[] = {
      {"slow ball, plain touch", 846, 3000, 2000, 0.0f},
      {"fast player, power capped", 0, 20000, 1000, 0.0f},
      {"dropping fast ball", 793, 6000, 14000, 5000.0f},
      {"rising ball", 796, 4000, 9000, -4000.0f},
      {"chest touch along the path", 876, 5000, 12000, 2500.0f},
      {"ball much faster than the touch", 794, 2000, 24000, 300.0f},
      {"turned touch", 853, 3000, 7000, 1200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -1000.0f, .speed = c.player_speed, .motion = c.motion, .action_state = 14, .sub_state = 8});
    kvtest::place_moving_ball(-900.0f, kBallRestHeight, 0.0f, 0x8000, c.ball_speed);
    g_ball.m.vertical_speed = c.vertical_speed;
    play_meeting_touch(&p);
    // A lift never above the touch's limit: the ball is touched, not lost.
    EXPECT_EQ(g_ball.state, 5);
    EXPECT_EQ(g_ball_play.ball_owner, kPlayer);
    EXPECT_GE(loft_of_ball(), -24);
    EXPECT_LE(loft_of_ball(), 24);
    EXPECT_GT(g_ball.m.speed, 0);
  }
}

TEST_F(MeetingState, FeintAndGroundControlTouchesKeepTheBall) {
  // The feint keeps its lift within -32..32 and the ground control within
  // its lift limit, so neither loses the ball, whatever the ball does.
  struct Case {
    std::uint16_t sub_state, motion;
    std::int32_t ball_speed;
    float vertical_speed;
  };
  const Case cases[] = {
      {144, 495, 6000, 0.0f},     {144, 889, 9000, -6000.0f}, {144, 492, 3000, 8000.0f},
      {144, 891, 20000, 2000.0f}, {128, 803, 7000, 0.0f},     {128, 809, 12000, 500.0f},
      {128, 452, 4000, 0.0f},
  };
  for (std::uint32_t seed : {3u, 11u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "sub " << c.sub_state << " motion " << c.motion << " seed " << seed);
      kvtest::reset_scenario(seed);
      MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = -1000.0f, .speed = 4000,
                                                       .motion = c.motion, .action_state = 14,
                                                       .sub_state = c.sub_state});
      kvtest::place_moving_ball(-900.0f, kBallRestHeight, 0.0f, 0x8000, c.ball_speed);
      g_ball.m.vertical_speed = c.vertical_speed;
      g_loose_ball.frames_since_touch = 5.0f;
      play_meeting_touch(&p);
      if (c.sub_state == 144) {
        EXPECT_EQ(g_ball.state, 5);
        EXPECT_GE(loft_of_ball(), -32);
        EXPECT_LE(loft_of_ball(), 32);
      }
      EXPECT_GT(g_ball.m.speed, 0);
    }
  }
}

TEST_F(MeetingState, SlowBallLeavesWithTheStandardLiftAndCappedPower) {
  // A ball that hardly falls leaves with lift 2; the plain touch's power
  // (speed + 512) is cut to 10496.
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kPlayer, .x = -1000.0f, .speed = 20000, .motion = 0, .action_state = 14, .sub_state = 8});
  kvtest::place_moving_ball(-900.0f, kBallRestHeight, 0.0f, 0x8000, 1000);
  play_meeting_touch(&p);
  EXPECT_EQ(loft_of_ball(), 2);
  EXPECT_EQ(g_ball.m.speed, 10496);
}

TEST_F(MeetingState, StopOnARestingBallGivesPossessionAtOnce) {
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kPlayer, .x = -1000.0f, .motion = 0, .action_state = 14, .sub_state = 64});
  kvtest::place_moving_ball(-900.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::refresh_player_geometry();
  ASSERT_LE(p.ball_dist_sq, 25600u);
  player_state_14_update(&p);
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 0);
  EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[8]);
}

// The feint ends as a move: the plain feint (motion 492) cut short past
// twice its break frame swaps in the standing motion, which never finishes,
// and the player goes on from the feint at once (on with the ball, or to
// his return state) instead of waiting in the feint for a motion's end.
TEST_F(MeetingState, AFeintCutShortGoesOnAtOnce) {
  for (const bool returns : {false, true}) {
    SCOPED_TRACE(returns ? "with a return state" : "no return state");
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -1000.0f, .motion = 492, .action_state = 14, .sub_state = 144});
    if (returns) p.return_state = kActMoveToTarget;
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    set_motion_at_frame(mp, 492, 2.0f * static_cast<float>(record_break_frame_half(motion_record(492))) + 1.0f);
    kvtest::place_moving_ball(2000.0f, kBallRestHeight, 3000.0f, 0, 3000);
    player_state_14_update(&p);
    EXPECT_NE(p.action_state, kActMeetBall);
    if (returns) {
      EXPECT_EQ(p.action_state, kActMoveToTarget);
    }
  }
}

TEST_F(MeetingState, SubStateOutsideTheTableRunsOnlyPrologueAndTail) {
  for (std::uint16_t sub : {std::uint16_t{9}, std::uint16_t{200}}) {
    SCOPED_TRACE(sub);
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -1000.0f, .motion = 0, .action_state = 14, .sub_state = sub});
    kvtest::place_moving_ball(-200.0f, kBallRestHeight, 0.0f, 0, 3000);
    g_loose_ball.frames_since_touch = 0.0f;
    const std::uint32_t draws = match_random_state();
    player_state_14_update(&p);
    EXPECT_EQ(p.action_state, 14);
    EXPECT_EQ(p.sub_state, sub);
    // The tail: a ball just played makes the body contact mode 3.
    EXPECT_EQ(p.collision_class, 3);
    EXPECT_EQ(match_random_state(), draws);
  }
}

TEST_F(MeetingState, ReceptionClassTable) {
  struct Case {
    int height, distance;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {14, 16, 255}, {13, 8, 255}, {14, 7, 3},   {13, 6, 7},  {12, 16, 0}, {9, 6, 12},
      {8, 13, 1},    {8, 12, 4}, {4, 10, 5},   {3, 3, 7},    {3, 6, 8},   {0, 0, 10},  {0, 16, 2},
      {15, 0, 255},  {-1, 0, 255}, {0, 17, 255}, {0, -1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.height << " d " << c.distance);
    EXPECT_EQ(reception_class(c.height, c.distance), c.expected);
  }
  // High balls are received only from close by.
  for (int h : {13, 14})
    for (int d = 8; d <= 16; ++d) EXPECT_EQ(reception_class(h, d), 255);
}

TEST_F(MeetingState, ReceptionAndChoiceRunOncePerUpdate) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = -1000.0f, .facing = 0x8000, .motion = 0});
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 9000);
  kvtest::refresh_player_geometry();
  g_player_frame.player_frame_memo = 0;
  try_start_state_14(&p);
  EXPECT_NE(g_player_frame.player_frame_memo & 0x40u, 0u);
  const std::uint32_t draws = match_random_state();
  EXPECT_FALSE(try_start_state_14(&p));
  EXPECT_FALSE(choose_first_touch_motion(&p, p.ball_angle));
  EXPECT_FALSE(choose_first_touch_motion(&p, p.ball_angle));
  EXPECT_EQ(match_random_state(), draws);
  EXPECT_NE(g_player_frame.player_frame_memo & 0x1u, 0u);
}

// The meeting touches that do not carry the player: his run is aimed so
// that the touch's contact point on its first frame meets the ball, and at
// the key frame the foot is there and takes it. The running first touches
// on a ball crossing the run, off either foot, and the deflecting and
// turning touches of a slow player on a ball rolling at him, at both rates.
class AimedMeetingTouch : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(AimedMeetingTouch, TakesTheBallAtTheKeyFrame) {
  struct Case {
    std::uint16_t motion;
    int mirror;
    std::int32_t speed;
    float ball_x, ball_z;
    std::uint16_t ball_direction;
    std::uint16_t sub_state;
  };
  const Case cases[] = {{793, 0, 5000, 260.0f, 90.0f, 0x4000, 8},    {796, 1, 5000, 260.0f, -90.0f, 0xC000, 8},
                        {850, 0, 1000, 200.0f, 0.0f, 0x8000, 16},    {825, 0, 1000, 200.0f, 0.0f, 0x8000, 16},
                        {801, 0, 1000, 200.0f, 0.0f, 0x8000, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    kvtest::reset_scenario(7, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = c.speed, .motion = 20, .action_state = 1});
    p.move_angle = 0;
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z, c.ball_direction, 2500);
    kvtest::refresh_player_geometry();
    const int k = frames_to_cover(6.0f, player_motion_rate(&p));
    start_meeting_motion(&p, 0, c.motion, 0, 6, k, c.mirror, p.speed);
    ASSERT_EQ(p.action_state, 14);
    ASSERT_EQ(p.sub_state, c.sub_state);
    ASSERT_EQ(motion_player_of(p)->motion_id, c.motion);
    int frames = 0;
    while (g_ball_play.ball_owner != kPlayer && frames < k + 4) {
      kvtest::run_scenario_frames(1);
      ++frames;
    }
    EXPECT_EQ(g_ball_play.ball_owner, kPlayer) << "the touch missed the ball";
    EXPECT_LE(frames, k + 1) << "the ball was taken after the key frame, not by the touch";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, AimedMeetingTouch, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
