// Action state 42: waiting for the ball and playing it first time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "match/actions/kick/clearance_kick.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/pass_kick.h"
#include "match/core/action_codes.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kWaiter = 8;
constexpr std::uint8_t kOther = 15;
constexpr std::uint8_t kMate = 10;
constexpr std::uint8_t kAhead = 11;
constexpr std::uint8_t kComputerPlayer = 2;  // a control kind of the computer

class FirstTimeTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// Entry: the kick request is cleared and the budget is one second; a ball
// another player holds sends him back to the on-ball state's start.
TEST_F(FirstTimeTouch, WaitsThenGivesUpWhenAnotherHasTheBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = 2000.0f, .z = 0.0f, .action_state = 42});
  kvtest::place_scenario_player({.id = kOther, .x = -2000.0f, .z = 3000.0f});
  kvtest::place_moving_ball(-2000.0f, kBallRestHeight, 3000.0f, 0, 0);
  g_ball_play.ball_owner = kOther;
  g_loose_ball.frames_since_touch = 60.0f;
  p.state_bytes[0] = 1;
  kvtest::refresh_player_geometry();
  player_state_42_update(&p);
  EXPECT_EQ(p.state_bytes[0], 0) << "the kick request is cleared at the entry";
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 0);
}

// A ball touched a moment ago cannot be met first time.
TEST_F(FirstTimeTouch, NoTouchOnAFreshBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = 2000.0f, .z = 0.0f, .action_state = 7});
  kvtest::place_moving_ball(1000.0f, -120.0f, 0.0f, 0, 6000);
  g_loose_ball.frames_since_touch = 1.0f;
  kvtest::refresh_player_geometry();
  const MatchPlayer before = p;
  EXPECT_EQ(start_first_time_touch(&p), 0);
  EXPECT_TRUE(p == before);
}

// A ball in the air coming at a player in his own half, played on first
// time up the pitch: for one at the thigh he volleys it (motion 237); the
// touch is timed to the motion's frame 16 and plays the ball there, in the
// air.
class HeaderPlay : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::open_play_with_players_on_wings(4242, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // What starts the touch: the touch itself, the pass start of state 8 (to
  // a team-mate ahead) or the clearance start of state 10.
  enum class Start { kTouch, kPass, kClearance };
  struct Play {
    std::uint16_t motion = 0;  // the touch motion started, 0 none
    bool touched = false;      // he played the ball
    float ball_y = 0.0f;       // the ball's height when he played it
    bool receiver_sent = false;  // the pass's receiver went after the ball
  };
  static int start(MatchPlayer& p, Start how) {
    switch (how) {
      case Start::kPass:
        start_pass_kick(&p);
        if (p.action_state != kActWaitFirstTime) return 0;
        EXPECT_EQ(p.return_state, kActFirstTimePass) << "the pass is struck at the touch's key frame";
        return 1;
      case Start::kClearance:
        return start_clearance_kick(&p) == 1 && p.action_state == kActWaitFirstTime ? 1 : 0;
      default:
        return start_first_time_touch(&p);
    }
  }
  // The ball flies along -x at the player running at it from x = -2000,
  // from `ahead` in front of him at height y with vertical speed vy.
  Play try_at(float ahead, float y, float vy, std::int32_t speed, Start how = Start::kTouch) {
    SetUp();
    constexpr float kX = -2000.0f;
    const std::uint8_t state = how == Start::kPass ? kActFirstTimePass : how == Start::kClearance ? kActFirstTimeKick : 7;
    MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = kX, .z = 0.0f, .speed = 4000, .action_state = state});
    MatchPlayer& ahead_mate = kvtest::place_scenario_player({.id = kAhead, .x = kX + 4000.0f, .z = 1500.0f, .action_state = 7});
    if (how != Start::kTouch) p.control_kind = kComputerPlayer;
    if (how == Start::kPass) {
      p.receiver = kAhead;
      p.kick_kind = 0;
    } else if (how == Start::kClearance) {
      p.action_param_c = std::min(p.speed, p.top_speed);
      p.action_flags = 0;
      p.action_param_d = 256;
      p.kick_kind = 0;
    }
    kvtest::place_moving_ball(kX + ahead, y, 0.0f, 0x8000, speed);
    g_ball.m.vertical_speed = vy;
    simulate_ball_frames(prediction_length());
    g_loose_ball.frames_since_touch = 100.0f;
    g_active_player_pair[0] = {.active = kWaiter, .second = 255};
    g_active_player_pair[1] = {.active = 255, .second = 255};
    // His pressing partner, a team-mate well behind him.
    kvtest::place_scenario_player({.id = kMate, .x = kX - 3000.0f, .z = 0.0f});
    g_team_positions.pressing_pair[0][0] = kWaiter;
    g_team_positions.pressing_pair[0][1] = kMate;
    kvtest::refresh_player_geometry();
    Play r;
    if (start(p, how) != 1) return r;
    EXPECT_EQ(p.action_state, kActWaitFirstTime);
    EXPECT_EQ(p.sub_state, 2);
    r.motion = motion_player_of(p)->motion_id;
    for (int f = 0; f < 60 && !r.touched; ++f) {
      const float y_before = g_ball.m.y;
      kvtest::run_scenario_frames(1);
      if (g_ball_play.touch_ids[0] == kWaiter) {
        r.touched = true;
        r.ball_y = y_before;
      }
    }
    r.receiver_sent = ahead_mate.action_state == kActRunToBall;
    return r;
  }
  // The first distance and flight (of a few) whose touch starts motion m
  // (any touch motion for m = 0).
  Play find(std::uint16_t m, float y, Start how = Start::kTouch) {
    for (std::int32_t speed : {7000, 4500, 3000})
      for (float vy : {0.0f, 600.0f, -600.0f})
        for (float ahead = 300.0f; ahead <= 2000.0f; ahead += 25.0f) {
          const Play r = try_at(ahead, y, vy, speed, how);
          if (r.motion != 0 && (m == 0 || r.motion == m)) return r;
        }
    return {};
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, HeaderPlay, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

TEST_P(HeaderPlay, VolleysABallAtTheThighOnFirstTime) {
  const Play r = find(237, -190.0f);
  ASSERT_EQ(r.motion, 237) << "no spot started the volley";
  EXPECT_TRUE(r.touched);
  EXPECT_LT(r.ball_y, -88.0f) << "played on the ground";
}

// The pass start meets a high ball in the air first: the touch motion runs
// in state 42 and strikes the pass to the chosen team-mate at its key
// frame, who goes after the ball.
TEST_P(HeaderPlay, APassStartedUnderAHighBallIsStruckInTheAir) {
  const Play r = find(0, -190.0f, Start::kPass);
  ASSERT_NE(r.motion, 0) << "no spot started a touch from the pass start";
  EXPECT_TRUE(r.touched);
  EXPECT_LT(r.ball_y, -88.0f) << "played on the ground";
  EXPECT_TRUE(r.receiver_sent) << "the touch was not played as the pass";
}

// The clearance start volleys a high ball on first time as well.
TEST_P(HeaderPlay, AClearanceStartedUnderTheBallVolleysItOnFirstTime) {
  const Play r = find(0, -190.0f, Start::kClearance);
  ASSERT_NE(r.motion, 0) << "no spot started a touch from the clearance start";
  EXPECT_TRUE(r.touched);
  EXPECT_LT(r.ball_y, -88.0f) << "played on the ground";
}

// Up the pitch the touch chooses a receiver, whose target shares action
// words 3 and 4 with the state that asked for the touch (the clearance's
// low-drive flag and power share). A ball he cannot meet in the air - far
// over his head, or rolling on the ground - starts nothing and leaves the
// receiver and both words as they were.
TEST_P(HeaderPlay, NoTouchUpThePitchLeavesTheWordsOfHisState) {
  constexpr float kX = 6000.0f;
  struct Case {
    const char* name;
    float y, vy;
  };
  for (const Case& c : {Case{"over his head", -2600.0f, 0.0f}, Case{"on the ground", kBallRestHeight, 0.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kWaiter, .x = kX, .z = 0.0f, .speed = 4000, .action_state = 10});
    kvtest::place_scenario_player({.id = kAhead, .x = kX + 3000.0f, .z = 1500.0f});
    // His pressing partner, a team-mate well behind him.
    kvtest::place_scenario_player({.id = kMate, .x = kX - 3000.0f, .z = 0.0f});
    g_team_positions.pressing_pair[0][0] = kWaiter;
    g_team_positions.pressing_pair[0][1] = kMate;
    kvtest::place_moving_ball(kX + 1500.0f, c.y, 0.0f, 0x8000, 4500);
    g_ball.m.vertical_speed = c.vy;
    simulate_ball_frames(prediction_length());
    g_loose_ball.frames_since_touch = 100.0f;
    g_active_player_pair[0] = {.active = kWaiter, .second = 255};
    g_active_player_pair[1] = {.active = 255, .second = 255};
    kvtest::refresh_player_geometry();
    p.action_flags = 1;      // a low drive
    p.action_param_d = 256;  // at full power
    p.receiver = 0;
    ASSERT_EQ(start_first_time_touch(&p), 0);
    EXPECT_EQ(p.action_state, 10);
    EXPECT_EQ(p.action_flags, 1);
    EXPECT_EQ(p.action_param_d, 256);
    EXPECT_EQ(p.receiver, 0);
  }
}

}  // namespace
