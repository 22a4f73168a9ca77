// Stick gestures of the player on the ball.
#include <gtest/gtest.h>

#include <vector>

#include "match/actions/carry/stick_gestures.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

// Feeds the stick gesture recogniser one made-up frame of pad input at a time and checks which
// flags it leaves in the player's action flags. Each test starts from a fixture that puts one
// player at the origin with facing 0 and makes him the ball's owner, so the stick angles are also
// angles from his facing. Most tests step the recogniser through the frame helper, and progress
// carries over between those calls. A test that tries several inputs in a row therefore resets the
// kick gauge between them.
constexpr std::uint8_t kOnBall = 6;

// One frame of stick input: the stick's angle (pitch angle) and magnitude,
// and the command bits held and newly pressed.
struct Stick {
  std::uint16_t angle = 0;
  std::uint8_t magnitude = 0;
  std::uint32_t held = 0;
  std::uint32_t pressed = 0;
};

class GestureFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    p_ = &kvtest::place_scenario_player({.id = kOnBall, .x = 0.0f, .z = 0.0f, .facing = 0});
    p_->controller_index = 255;  // the stick reads through the pad direction
    g_ball_play.ball_owner = kOnBall;
    reset_kick_gauge(p_);
  }
  void frame(const Stick& s) {
    // Zero magnitude means no direction whatever the angle says, so a frame such as {0x4000, 0} is
    // a release of the stick.
    g_match_pads.current_direction = s.magnitude ? angle_to_pad_bits(s.angle) : 0;
    p_->stick_magnitude = s.magnitude;
    // A newly pressed button also counts as held, and the direction bits share this word with the
    // buttons.
    p_->command_bits = s.held | s.pressed | (s.magnitude ? (g_match_pads.current_direction & kPadDirectionMask) : 0);
    p_->new_press_bits = static_cast<std::int32_t>(s.pressed);
    update_stick_gestures(p_);
  }
  std::int32_t flags() const { return p_->action_flags; }
  MatchPlayer* p_ = nullptr;
};

TEST_F(GestureFixture, DoublePushesRaiseTheirDirectionFlags) {
  struct Case {
    const char* name;
    std::uint16_t angle;
    std::int32_t flag;
  };
  const Case cases[] = {
      {"forward", 0x0000, kGestureForward},
      {"backward", 0x8000, kGestureBackward},
      {"left of the facing", 0x4000, kGestureSideLeft},
      {"right of the facing", 0xc000, kGestureSideRight},
  };
  for (const Case& c : cases) {
    reset_kick_gauge(p_);
    frame({c.angle, 8});
    frame({c.angle, 0});
    EXPECT_EQ(flags() & c.flag, 0) << c.name;
    frame({c.angle, 8});
    EXPECT_NE(flags() & c.flag, 0) << c.name;
  }
}

TEST_F(GestureFixture, ASecondPushTooLateIsNoGesture) {
  frame({0, 8});
  frame({0, 0});
  // With the release above, the stick rests for entry[8] + 2 frames before the second push.
  for (int i = 0; i <= g_scaled_frames.entry[8]; ++i) frame({0, 0});
  frame({0, 8});
  EXPECT_EQ(flags() & kGestureForward, 0);
}

TEST_F(GestureFixture, RotationKeepsRaisingItsFlagUntilReset) {
  frame({0x0000, 6});
  // Angles are counted here in 256ths of a turn: 0x2000 / 256 = 32 is too little, while 0x3800 /
  // 256 = 56 is enough.
  frame({0x2000, 6});  // a quarter of the way round: 32
  EXPECT_EQ(flags() & kGestureRotation, 0);
  frame({0x3800, 6});  // 56 from the start
  EXPECT_NE(flags() & kGestureRotation, 0);
  p_->action_flags = 0;
  frame({0x4000, 6});  // still 64 from the start
  EXPECT_NE(flags() & kGestureRotation, 0);
  reset_kick_gauge(p_);
  // The reset forgets the starting angle, so the same stick position is now a new start with no
  // rotation behind it.
  frame({0x4000, 6});
  EXPECT_EQ(flags() & kGestureRotation, 0);
}

TEST_F(GestureFixture, DoublePressOf0x400CountsOnlyWithinItsWindow) {
  frame({.pressed = 0x400});
  frame({});
  frame({.pressed = 0x400});
  EXPECT_NE(flags() & kGestureForward, 0);
  EXPECT_EQ(p_->held_command_bits & 0x400u, 0u);

  reset_kick_gauge(p_);
  frame({.pressed = 0x400});
  // Exactly entry[16] empty frames already close the window.
  for (int i = 0; i < g_scaled_frames.entry[16]; ++i) frame({});
  frame({.pressed = 0x400});  // arms again, no gesture
  EXPECT_EQ(flags() & kGestureForward, 0);
}

TEST_F(GestureFixture, IdleAfterFourFramesWithoutDirectionOrButton) {
  for (int i = 0; i < 3; ++i) frame({});
  EXPECT_EQ(flags() & kGestureIdle, 0);
  frame({});
  EXPECT_NE(flags() & kGestureIdle, 0);
  frame({0, 8});
  EXPECT_EQ(flags() & kGestureIdle, 0);
}

TEST_F(GestureFixture, AChangeOfOwnerStartsTheRecogniserAfresh) {
  frame({0, 8});
  frame({0, 0});
  g_ball_play.ball_owner = 9;  // someone else has it now
  // With the owner unchanged, this push would complete the forward double push.
  frame({0, 8});
  EXPECT_EQ(flags() & kGestureForward, 0);
}

TEST_F(GestureFixture, KickGaugeWithTheGestureOptionOffFollowsButtonFour) {
  // Fields are set directly because the gauge is read without a recogniser step.
  p_->stick_magnitude = 5;
  p_->command_bits = 0;
  EXPECT_EQ(kick_gauge_value(p_, 0), 5);
  EXPECT_EQ(kick_gauge_value(p_, 1), 0);
  p_->command_bits = 0x04;
  EXPECT_EQ(kick_gauge_value(p_, 0), 0);  // holding button 4 hides the stick
  EXPECT_EQ(kick_gauge_value(p_, 1), 5);
}

TEST_F(GestureFixture, ResetArmsTheSidewaysPushAfterTheFeintMotions) {
  ASSERT_NE(motion_player_of(*p_), nullptr);
  motion_player_of(*p_)->motion_id = 744;
  p_->wanted_angle = 0x4000;
  // Nonzero values here and in the timer make the clearing visible.
  p_->action_flags = 0x7f;
  p_->kick_latch_timer = 9;
  EXPECT_EQ(reset_kick_gauge(p_), 0);
  EXPECT_EQ(p_->action_flags, 0);
  EXPECT_EQ(p_->kick_latch_timer, 0);
  EXPECT_EQ(g_stick_gestures.sideways_step, 3);
  // One push is enough after this reset, with no earlier push and release.
  frame({0x4000, 8});
  EXPECT_NE(flags() & kGestureArmedPush, 0);
}

}  // namespace
