// The start of ball actions handing over to the kick states' own starts: a
// kept kick resumed through its state's start routine, the requests that
// the pass's pad tests and the low-ball tests turn into states, the set-up
// a queued pass gets, and the hunt's action on the arriving ball.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/kick/kick_start_services.h"
#include "match/actions/kick/pass_kick.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPlayer = 6;
constexpr std::uint8_t kMate = 8;
constexpr std::uint8_t kOtherSide = 17;
constexpr std::uint8_t kPad = 0;
constexpr std::uint8_t kComputer = 1;
constexpr std::uint16_t kNone = 255;

class BallActionStartRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, 0);
    g_match_pads.current_direction = 0;
  }
  void TearDown() override { g_match_pads.current_direction = 0; }
  // A player of side 0 in state 1 with nothing kept, the ball touched long
  // ago by the other side.
  static MatchPlayer& player(float x, float z, std::uint16_t facing, std::uint8_t control_kind) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = x, .z = z, .facing = facing, .action_state = 1});
    p.control_kind = control_kind;
    p.move_angle = facing;
    p.return_state = kNone;
    record_ball_touch(kOtherSide);
    g_loose_ball.frames_since_touch = 200.0f;
    return p;
  }
};

// A kept kick resumes through its own state's start as a fast ball comes
// at him: the kick of state 9 meets it, a pass is played from the pass
// state's kick motion, a pass still being charged waits, and a computer
// pass without a receiver keeps the kick of state 9 instead.
TEST_F(BallActionStartRoutines, KeptKicksResumeThroughTheirStarts) {
  struct Case {
    const char* name;
    std::uint16_t kept;
    float x;
    std::uint8_t control_kind;
    std::uint32_t held;
    int result;
    std::uint8_t state;  // the state after
    std::uint16_t kept_after;
  };
  const Case cases[] = {
      {"kick of state 9", 9, 0.0f, kComputer, 0, 1, 9, kNone},
      {"pad pass", 8, -11000.0f, kPad, 0, 1, 8, kNone},
      {"pad pass still charged", 8, -11000.0f, kPad, 0x2000, 0, 1, 8},
      {"computer pass without a receiver", 8, 0.0f, kComputer, 0, 0, 1, 9},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    MatchPlayer& p = player(c.x, 0.0f, 0, c.control_kind);
    kvtest::place_moving_ball(c.x + 400.0f, kBallRestHeight, 0.0f, 0x8000, 7000);
    kvtest::refresh_player_geometry();
    p.command_bits = c.held;
    p.receiver = 0;
    p.return_state = c.kept;
    const std::uint8_t gauge = p.state_bytes[kPowerGaugeByte];
    EXPECT_EQ(resume_interrupted_action(&p), c.result);
    EXPECT_EQ(p.action_state, c.state);
    EXPECT_EQ(p.return_state, c.kept_after);
    if (c.held & 0x2000) {
      EXPECT_EQ(p.state_bytes[kPowerGaugeByte], gauge + 8) << "the gauge charges while the pass waits";
    }
  }
}

// A kept pad pass with a team-mate up the pitch and the ball at his feet is
// played: he is in the pass state's kick motion with nothing kept.
TEST_F(BallActionStartRoutines, KeptPassToAMateStartsThePassState) {
  MatchPlayer& p = player(0.0f, 0.0f, 0, kPad);
  kvtest::place_ball_held_path(60.0f, kBallRestHeight, 0.0f, 0, 0);
  kvtest::place_scenario_player({.id = kMate, .x = 5200.0f, .z = 0.0f, .action_state = 7});
  kvtest::refresh_player_geometry();
  p.state_bytes[kPowerGaugeByte] = 24;
  p.return_state = 8;
  prepare_queued_request(&p);
  ASSERT_EQ(resume_interrupted_action(&p), 1);
  EXPECT_EQ(p.action_state, 8);
  EXPECT_GE(p.sub_state, 3);
  EXPECT_EQ(p.return_state, kNone);
  EXPECT_EQ(p.receiver, kMate);
}

// A kept pass with a high ball dropping toward him above his head: where
// no jump meets it yet the pass start sends him in under it (state 36 at
// its entry); from the first spot along its line where the jump can meet
// it, it sends him up for it (the jump's motion running); nothing is kept
// either way.
TEST_F(BallActionStartRoutines, KeptPassOfAHighBallStartsTheJump) {
  bool jumped = false;
  bool ran_in = false;
  for (float x = -1300.0f; x <= 1300.0f && !jumped; x += 16.0f) {
    SetUp();
    MatchPlayer& p = player(x, 0.0f, 0x8000, kComputer);
    kvtest::place_moving_ball(-1700.0f, -1000.0f, 0.0f, 0, 9000);
    g_ball.m.vertical_speed = 4700.0f;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    p.receiver = 0;
    p.return_state = 5;
    ASSERT_EQ(resume_interrupted_action(&p), 1) << "at " << x;
    ASSERT_EQ(p.action_state, 36) << "at " << x;
    EXPECT_EQ(p.return_state, kNone);
    jumped = p.sub_state == 3;
    if (p.sub_state == 0) ran_in = true;
  }
  EXPECT_TRUE(ran_in) << "no spot sent him in under the ball";
  ASSERT_TRUE(jumped) << "no spot started the jump";
  const MatchPlayer& p = *player_if_any(kPlayer);
  EXPECT_EQ(p.sub_state, 3);
  EXPECT_EQ(p.return_state, kNone);
  ASSERT_NE(motion_player_of(p), nullptr);
  EXPECT_GE(motion_player_of(p)->motion_id, 118) << "a jumping motion";
}

// A queued pass is set up for its start: the aim from the facing and the
// pass kind from the power button, whatever an earlier kick left.
TEST_F(BallActionStartRoutines, QueuedPassesTakeTheirAimFromTheFacing) {
  struct Case {
    std::uint16_t queued;
    std::uint32_t held;
    std::uint8_t kind;
    std::uint16_t aim;
  };
  const Case cases[] = {{5, 0, 0, 0x3000}, {36, 0, 0, 0x3000}, {8, 0, 0, 0x3000}, {5, 0x400 | 0x4, 4, 0x5000}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(std::to_string(c.queued) + " held " + std::to_string(c.held));
    MatchPlayer& p = player(0.0f, 0.0f, 0x3000, kPad);
    kvtest::refresh_player_geometry();
    p.kick_kind = 7;
    p.kick_aim_angle = 0x7777;
    p.command_bits = c.held;
    p.stick_angle = 0x5000;
    p.stick_magnitude = 40;
    p.return_state = c.queued;
    prepare_queued_request(&p);
    EXPECT_EQ(p.kick_kind, c.kind);
    EXPECT_EQ(p.kick_aim_angle, c.aim);
  }
}

// The requests of a pad player: the power button held with a gauge asks for
// the pass state 8 (a plain gauge for state 5); without the ball to play, the
// low-ball button asks for state 13 while the ball is near or running out
// over the touch line, and for nothing when it is far.
TEST_F(BallActionStartRoutines, PadRequestsFromThePassAndLowBallTests) {
  struct Case {
    const char* name;
    int may_play;
    std::uint32_t held;
    std::int32_t pressed;
    float ball_x, ball_z;
    std::uint16_t ball_direction;
    std::uint16_t code;
    std::uint8_t state;
  };
  const Case cases[] = {
      {"power button with a gauge", 1, 0x400 | 0x4, 0x4, 60.0f, 0.0f, 0, 8, 1},
      {"gauge alone", 1, 0x4, 0x4, 60.0f, 0.0f, 0, 5, 1},
      {"low ball near", 0, 0, 0x20000, 1200.0f, 0.0f, 0x8000, 13, 13},
      {"low ball far", 0, 0, 0x20000, 4000.0f, 0.0f, 0x8000, kNone, 1},
      {"low ball far, running out", 0, 0, 0x20000, 1000.0f, 8600.0f, 0xC000, 13, 13},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    MatchPlayer& p = player(0.0f, c.ball_z == 0.0f ? 0.0f : 4000.0f, 0, kPad);
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z, c.ball_direction, c.ball_x == 60.0f ? 0 : c.ball_z == 0.0f ? 3000 : 6000);
    kvtest::refresh_player_geometry();
    p.command_bits = c.held;
    p.new_press_bits = c.pressed;
    p.stick_magnitude = 40;
    EXPECT_EQ(button_request_state(&p, c.may_play), c.code);
    EXPECT_EQ(p.action_state, c.state);
  }
}

// The hunt's context tries an action on the arriving ball first: a slow
// ball across the mouth of his own goal is cleared (state 10) by a hunter
// beside it; in midfield the same ball leaves him hunting.
TEST_F(BallActionStartRoutines, HuntContextClearsABallAcrossHisGoalMouth) {
  struct Case {
    float x;
    int result;
    std::uint8_t state;
  };
  for (const Case& c : {Case{-13300.0f, 1, 10}, Case{0.0f, 0, 15}}) {
    SetUp();
    SCOPED_TRACE(c.x);
    g_computer_players.skill_setting = 3;
    kvtest::place_moving_ball(c.x, kBallRestHeight, 600.0f, 0xC000, 1500);
    set_ball_state(1);
    MatchPlayer& p = player(c.x + 100.0f, 200.0f, 0x8000, kComputer);
    p.action_state = 15;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(start_ball_action(&p, kContextHunt), c.result);
    EXPECT_EQ(p.action_state, c.state);
  }
}

}  // namespace

// The shot request: a computer player asks for the shot (state 4 in the half
// he attacks) for as long as his shot task stands at its shot press, however
// many frames pass after the press itself; at any other step he asks for
// nothing, and from his own half without a new press the first-touch choice
// gives him the first-time kick (10). A pad player holding
// the shot button in the box he attacks asks for it too.
TEST_F(BallActionStartRoutines, ComputerShotIsAskedWhileTheShotTaskPresses) {
  struct Case {
    const char* name;
    std::uint8_t control;
    std::int32_t task;
    std::uint32_t step;
    float x;
    std::uint32_t held;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"shot press", kComputer, kTaskShot, 12, 9000.0f, 0, 4},
      {"shot task still turning", kComputer, kTaskShot, 11, 9000.0f, 0, kNone},
      {"another task", kComputer, kTaskPass, 12, 9000.0f, 0, kNone},
      {"shot press from his own half: the first-time kick", kComputer, kTaskShot, 12, -2000.0f, 0, 10},
      {"pad holding the button in the box", kPad, 0, 0, 11000.0f, 0x8000, 4},
      {"pad holding the button outside the box", kPad, 0, 0, 6000.0f, 0x8000, kNone},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    MatchPlayer& p = player(c.x, 0.0f, 0, c.control);
    p.pad_control = c.control == kPad ? 0 : 1;
    kvtest::place_moving_ball(c.x + 60.0f, kBallRestHeight, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    g_ball_play.ball_owner = kPlayer;
    p.ai_task = c.task;
    p.ai_subtask = c.step;
    p.command_bits = c.held;
    p.new_press_bits = 0;
    EXPECT_EQ(computer_shot_test(&p), c.task == kTaskShot && c.step == 12);
    EXPECT_EQ(button_request_state(&p, 1), c.code);
  }
}
