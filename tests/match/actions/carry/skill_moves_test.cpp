// Action state 64: the skill moves of the player on the ball.
#include <gtest/gtest.h>


#include "match/actions/receive/meeting_fields.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kOnBall = 6;
constexpr std::uint8_t kOpponent = 15;

class SkillMoveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // The player on the ball at the centre facing +x, the ball at his feet.
  static MatchPlayer& on_ball(std::uint8_t state = 1, std::uint16_t sub = 0) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kOnBall, .x = 0.0f, .z = 0.0f, .speed = 1500, .motion = 1, .action_state = state, .sub_state = sub});
    p.control_kind = 2;
    p.move_angle = 0;
    kvtest::place_ball_held_path(60.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = kOnBall;
    g_ball_play.touch_ids[0] = kOnBall;
    g_loose_ball.frames_since_touch = 30.0f;
    p.return_state = 255;
    kvtest::refresh_player_geometry();
    return p;
  }
  // Standing in state 64 with move kind k, the ball still at x ahead.
  static MatchPlayer& at_rest_before_ball(std::uint8_t kind, float x) {
    MatchPlayer& p = on_ball(64, 0);
    p.speed = 0;
    kvtest::place_ball_held_path(x, kBallRestHeight, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    meeting_fields::move_kind(&p) = kind;
    meeting_fields::move_side(&p) = 0;
    return p;
  }
  static std::uint16_t motion_now(const MatchPlayer& p) {
    const MotionPlayer* mp = motion_player_of(p);
    return mp ? mp->motion_id : 0;
  }
};

// The gesture flags start their moves in a fixed order; the ball held
// attached is let go for kinds 0, 2, 3, 5 and the push, not for the pass.
TEST_F(SkillMoveFixture, GesturesStartTheirMovesInOrder) {
  struct Case {
    const char* what;
    std::int32_t flags;
    std::uint8_t state;
    std::uint16_t sub;
    int kind;  // -1: not checked
    bool released;
  };
  const Case cases[] = {
      {"flick before everything", kGestureFlick | kGestureForward | kGestureSideLeft, 64, 0, kMovePass, false},
      {"rotation before forward", kGestureRotation | kGestureForward, 64, 0, kMoveLiftedTurn, true},
      {"forward", kGestureForward | kGestureBackward, 64, 0, kMoveKnockOn, true},
      {"armed push", kGestureArmedPush | kGestureStopPush, 64, 7, -1, true},
      {"stop and push", kGestureStopPush | kGestureBackward, 64, 0, kMoveStopPush, true},
      {"backward", kGestureBackward | kGestureDodge, 64, 0, kMoveKnockBack, true},
      {"dodge", kGestureDodge | kGestureSideLeft, 18, 0, -1, true},
      {"side left", kGestureSideLeft | kGestureSideRight, 64, 0, kMoveTurn, false},
      {"side right", kGestureSideRight, 64, 0, kMoveTurn, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = on_ball();
    g_ball_play.ball_controller = kOnBall;
    g_ball.m.flight_state = kBallHeld;
    p.action_flags = c.flags;
    meeting_fields::power_gauge(&p) = 77;
    EXPECT_EQ(start_skill_move(&p), 1) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, c.sub) << c.what;
    if (c.kind >= 0) {
      EXPECT_EQ(meeting_fields::move_kind(&p), c.kind) << c.what;
    }
    if (c.state == 64) {
      EXPECT_EQ(meeting_fields::power_gauge(&p), 0) << c.what;
    }
    EXPECT_EQ(g_ball_play.ball_controller == 0, c.released) << c.what;
    if (c.released) {
      EXPECT_EQ(g_ball.m.flight_state, kBallInFlight) << c.what;
    }
  }
  SetUp();
  MatchPlayer& p = on_ball();
  p.action_flags = kGestureIdle;
  EXPECT_EQ(start_skill_move(&p), 0);
  EXPECT_EQ(p.action_state, 1);
  // The sideways turns choose their side.
  p.action_flags = kGestureSideRight;
  start_skill_move(&p);
  EXPECT_EQ(meeting_fields::move_side(&p), 1);
}

// Sub-state 0 leaves for the ease-off state when the ball is not his to
// play, and for the run with the ball on both buttons.
TEST_F(SkillMoveFixture, ApproachLeavesWhenTheBallIsNotHis) {
  struct Case {
    const char* what;
    void (*arrange)(MatchPlayer& p);
    std::uint8_t state;
  };
  const Case cases[] = {
      {"out of play", [](MatchPlayer&) { set_game_state(1, 2); }, 24},
      {"the keeper has it", [](MatchPlayer&) { g_ball_play.keeper_ball_flag = 1; }, 24},
      {"another player is on it", [](MatchPlayer&) { g_ball_play.ball_owner = kOpponent; }, 24},
      {"somebody else touched it just now",
       [](MatchPlayer&) {
         g_ball_play.touch_ids[0] = kOpponent;
         g_ball_play.ball_owner = 0;
         g_loose_ball.frames_since_touch = 0.0f;
       },
       24},
      {"both buttons", [](MatchPlayer& p) { p.command_bits = 0xa00; }, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = on_ball(64, 0);
    meeting_fields::move_kind(&p) = kMoveStopPush;
    c.arrange(p);
    player_state_64_update(&p);
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, 0) << c.what;
  }
}

// From a stand with the ball ahead of him, each move meets it with its own
// motion and goes on in its own sub-state.
TEST_F(SkillMoveFixture, MovesStartTheirMotionAndSubState) {
  struct Case {
    const char* what;
    std::uint8_t kind;
    float ball_x;
    std::uint16_t motion, sub;
  };
  const Case cases[] = {
      {"trap and turn", kMoveTurn, 150.0f, 99, 3},
      {"stop and push", kMoveStopPush, 80.0f, 304, 6},
      {"carried turn", kMoveCarriedTurn, 80.0f, 461, 8},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = at_rest_before_ball(c.kind, c.ball_x);
    player_state_64_update(&p);
    EXPECT_EQ(p.action_state, 64) << c.what;
    EXPECT_EQ(p.sub_state, c.sub) << c.what;
    EXPECT_EQ(motion_now(p), c.motion) << c.what;
    EXPECT_EQ(meeting_fields::ball_contact_mode(&p), 0) << c.what;  // the move plays the ball
  }
}

// The push and the carried turn play the ball at their contact frames and
// hand the player back to running with the ball when the motion ends.
TEST_F(SkillMoveFixture, MovesPlayTheBallAndResumeTheRun) {
  for (std::uint8_t kind : {kMoveStopPush, kMoveCarriedTurn}) {
    SetUp();
    MatchPlayer& p = at_rest_before_ball(kind, 80.0f);
    player_state_64_update(&p);
    ASSERT_NE(p.sub_state, 0) << int(kind);
    bool played = false;
    for (int i = 0; i < 2 * g_sim_rate.sim_fps && p.action_state == 64; ++i) {
      kvtest::run_scenario_frames(1);
      played = played || g_ball.m.speed > 1000;
    }
    EXPECT_TRUE(played) << int(kind);
    EXPECT_EQ(p.action_state, 1) << int(kind);
    EXPECT_EQ(meeting_fields::move_side(&p), 0) << int(kind);
  }
}

// A finished move goes back to the queued state, else to the run with the
// ball.
TEST_F(SkillMoveFixture, ResumeAfterMoveTakesTheQueuedStateFirst) {
  MatchPlayer& p = on_ball(64, 6);
  p.return_state = 27;
  resume_after_move(&p);
  EXPECT_EQ(p.action_state, 27);
  EXPECT_EQ(p.return_state, 255);
  MatchPlayer& q = on_ball(64, 6);
  q.return_state = 255;
  resume_after_move(&q);
  EXPECT_EQ(q.action_state, 1);
}

// The held push keeps the attached ball going along the ball angle with
// the player on it.
TEST_F(SkillMoveFixture, HeldPushKeepsTheBallMoving) {
  MatchPlayer& p = on_ball();
  g_ball_play.ball_controller = kOnBall;
  p.action_flags = kGestureArmedPush;
  start_skill_move(&p);
  ASSERT_EQ(p.sub_state, 7);
  EXPECT_EQ(motion_now(p), 568);
  g_ball_play.ball_controller = kOnBall;
  g_ball_play.ball_owner = 0;
  player_state_64_update(&p);
  EXPECT_EQ(g_ball_play.ball_owner, kOnBall);
  EXPECT_GT(g_ball.m.speed, 0);
}

// A tackle is imminent only from the nearest opponent in a tackle state,
// within 384 and before his contact frame.
TEST_F(SkillMoveFixture, ChallengeImminentOnlyForACloseTackleBeforeContact) {
  struct Case {
    const char* what;
    float x;
    std::uint8_t state;
    bool want;
  };
  const Case cases[] = {
      {"tackling at 300", 300.0f, 13, true},
      {"sliding at 300", 300.0f, 55, true},
      {"tackling at 500", 500.0f, 13, false},
      {"standing at 300", 300.0f, 7, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = on_ball();
    kvtest::place_scenario_player({.id = kOpponent, .x = c.x, .z = 0.0f, .facing = 0x8000, .motion = 727,
                                   .action_state = c.state});
    kvtest::refresh_player_geometry();
    EXPECT_EQ(challenge_imminent(&p), c.want) << c.what;
  }
}

}  // namespace


