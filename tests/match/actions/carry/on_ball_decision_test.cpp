// The on-ball decision and the start and resumption of ball actions.
#include <gtest/gtest.h>


#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/actions/carry/turn_starters.h"
#include "match/actions/shared/return_states.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kCarrier = 6;

struct Fixture {
  std::uint32_t gap_units;  // wanted direction minus facing, in 1/256 turns
  std::int32_t speed;
  float ball_ahead;  // the ball this far ahead of his facing, at rest
  bool owner;
};

MatchPlayer& set_up(const Fixture& f, std::uint16_t wanted = 0x4000) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(77, 0);
  const auto facing = static_cast<std::uint16_t>(wanted - f.gap_units * 256);
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kCarrier, .x = 0.0f, .z = 0.0f, .facing = facing, .speed = f.speed, .action_state = 1});
  p.move_angle = facing;
  p.return_state = 255;
  p.move_speed = f.speed;
  const float bx = static_cast<float>(dir_step_x(facing, static_cast<std::int32_t>(f.ball_ahead)));
  const float bz = static_cast<float>(dir_step_z(facing, static_cast<std::int32_t>(f.ball_ahead)));
  kvtest::place_moving_ball(bx, kBallRestHeight, bz, facing, f.speed);
  g_active_player_pair[0] = {.active = kCarrier, .second = 7};
  record_ball_touch(kCarrier);
  g_ball_play.ball_owner = f.owner ? kCarrier : 0;
  g_loose_ball.frames_since_touch = 100.0f;
  g_match_pads.current_direction = angle_to_pad_bits(wanted);
  g_player_frame.update_once_flags = 0;
  kvtest::refresh_player_geometry();
  return p;
}

std::uint16_t motion_id(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }

// The turn gap, the speed and the ball's place pick the move and the
// sub-state that tells the state-2 handler which move runs.
TEST(OnBallDecision, GapSpeedAndBallPickTheMove) {
  struct Case {
    Fixture f;
    int started;
    std::uint16_t motion, sub;
  } cases[] = {
      {{8, 2500, 40.0f, true}, 0, 0, 0},        // a gap below 14: nothing to turn
      {{20, 0, 40.0f, true}, 1, 742, 4},        // standing: the small correction
      {{20, 2500, 40.0f, false}, 1, 62, 8},     // running: the short outside touch
      {{40, 6500, 40.0f, true}, 1, 61, 8},      // fast: the outside touch
      {{60, 0, 40.0f, true}, 1, 744, 208},      // standing, wider: the step turn
      {{84, 2500, 160.0f, true}, 1, 54, 64},    // a sharp turn at a jog, the ball a stride ahead: the drag back
      {{90, 4500, 40.0f, true}, 1, 53, 69},     // at pace with the ball: the cut inside
      {{120, 0, 40.0f, false}, 1, 746, 89},     // back to goal, standing: the reverse turn
      {{20, 2500, 1600.0f, true}, 0, 0, 0},     // the ball out of his reach
  };
  for (const Case& c : cases) {
    MatchPlayer& p = set_up(c.f);
    const std::uint16_t before = p.facing;
    SCOPED_TRACE(testing::Message() << "gap " << c.f.gap_units << " speed " << c.f.speed << " ball " << c.f.ball_ahead);
    ASSERT_EQ(choose_on_ball_action(&p), c.started);
    if (!c.started) {
      EXPECT_EQ(p.action_state, 1);
      EXPECT_EQ(motion_id(p), 0);
      EXPECT_EQ(p.facing, before);
      continue;
    }
    EXPECT_EQ(motion_id(p), c.motion);
    EXPECT_EQ(p.action_state, 2);
    EXPECT_EQ(p.sub_state, c.sub);
    // The motion's rate puts its key frame on the contact frame.
    EXPECT_GT(p.action_param_f, 0);
    EXPECT_GT(motion_player_of(p)->rate, 0.0f);
    EXPECT_EQ(p.collision_class, 0);
  }
}

TEST(OnBallDecision, RunsOncePerPlayerUpdate) {
  MatchPlayer& p = set_up({20, 0, 40.0f, true});
  MatchPlayer copy = p;
  g_player_frame.update_once_flags = kOnBallDecisionRan;
  EXPECT_EQ(choose_on_ball_action(&p), 0);
  EXPECT_TRUE(p == copy) << "a second call in the same update changes nothing";
  g_player_frame.update_once_flags = 0;
  EXPECT_EQ(choose_on_ball_action(&p), 1);
  EXPECT_EQ(choose_on_ball_action(&p), 0);
  EXPECT_NE(g_player_frame.update_once_flags & kOnBallDecisionRan, 0u);
}

TEST(OnBallDecision, RefusesPlayersItMustNotTurn) {
  struct Case {
    const char* what;
    void (*arrange)(MatchPlayer&);
  } cases[] = {
      {"a kept return state", [](MatchPlayer& p) { p.return_state = 5; }},
      {"not his side's active player", [](MatchPlayer&) { g_active_player_pair[0].active = 7; }},
      {"a kick state", [](MatchPlayer& p) { p.action_state = 8; }},
      {"no pad direction and no request", [](MatchPlayer&) { g_match_pads.current_direction = 0; }},
      {"an opponent holds the ball", [](MatchPlayer&) {
         g_ball_play.ball_owner = 17;
         g_loose_ball.frames_since_touch = 0.0f;
       }},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = set_up({20, 0, 40.0f, true});
    c.arrange(p);
    EXPECT_EQ(choose_on_ball_action(&p), 0) << c.what;
    EXPECT_NE(p.action_state, 2) << c.what;
  }
}

TEST(OnBallDecision, PressureCutAndNudge) {
  MatchPlayer& p = set_up({20, 0, 40.0f, true});
  // No opponent near and an average player: no cut.
  EXPECT_EQ(pressure_frame_cut(&p), 0);
  motion_player_of(p)->motion_id = 64;
  EXPECT_TRUE(motion_in_pressure_set(&p));
  EXPECT_EQ(pressure_frame_cut(&p), 4);
  p.move_angle = 0x1000;
  // Within 6143 of the move angle the heading moves toward its side, at
  // most by the limit; farther off it stays.
  EXPECT_EQ(nudge_heading_toward_angle(&p, 0x1800, 0x2000, 0x400), 0x2400);
  EXPECT_EQ(nudge_heading_toward_angle(&p, 0x0c00, 0x2000, 0x1000), 0x1c00);
  EXPECT_EQ(nudge_heading_toward_angle(&p, 0x4000, 0x2000, 0x1000), 0x2000);
}

TEST(TurnMoveStarters, HeldButtonTurnsBackThroughTheReverseMotion) {
  MatchPlayer& p = set_up({120, 0, 40.0f, true});
  p.command_bits = 0x200;
  ASSERT_EQ(start_button_turn(&p), 1);
  EXPECT_EQ(motion_id(p), 93);
  EXPECT_EQ(p.sub_state, 241);
  EXPECT_EQ(p.wanted_angle, 0xc000) << "the wanted direction is reversed";
  // Without the button the same gap is the on-ball decision's.
  MatchPlayer& q = set_up({120, 0, 40.0f, true});
  start_button_turn(&q);
  EXPECT_NE(g_player_frame.update_once_flags & kOnBallDecisionRan, 0u);
}

TEST(TurnMoveStarters, QuickTurnOnlyAtRunningSpeed) {
  struct Case {
    std::uint32_t gap;
    std::int32_t speed;
    bool decision;  // handed to the on-ball decision
  } cases[] = {{30, 6000, false}, {30, 2500, false}, {4, 7000, false}, {100, 7000, true}};
  for (const Case& c : cases) {
    MatchPlayer& p = set_up({c.gap, c.speed, 120.0f, true});
    const int started = start_quick_turn(&p);
    if (c.speed < 6400) {
      EXPECT_EQ(started, 0) << c.speed;
    }
    if (c.gap < 8) {
      EXPECT_EQ(started, 0);
    }
    // The decision marks its run; the quick turn alone does not.
    EXPECT_EQ((g_player_frame.update_once_flags & kOnBallDecisionRan) != 0, c.decision) << c.gap << " " << c.speed;
  }
}

TEST(ChaserAssignment, SendsTheFirstFreePressingPlayerButNeverTheAsker) {
  kvtest::reset_scenario(5, 0);
  MatchPlayer& asker = kvtest::place_scenario_player({.id = 6, .x = 1000.0f, .z = 0.0f, .action_state = 1});
  MatchPlayer& mate = kvtest::place_scenario_player({.id = 8, .x = 1300.0f, .z = 200.0f, .action_state = 7});
  kvtest::refresh_player_geometry();
  assign_chasers_to_point(&asker, 0, 0, 1000.0f, 0.0f);
  const std::uint8_t* pair = g_team_positions.pressing_pair[0];
  EXPECT_EQ(g_active_player_pair[0].active, pair[0]) << "the pressing pair becomes the active pair";
  EXPECT_EQ(asker.action_state, 1) << "the asker is never sent";
  ASSERT_TRUE(pair[0] == 6 || pair[1] == 6);
  const std::uint8_t sent = pair[0] == 6 ? pair[1] : pair[0];
  EXPECT_EQ(player_by_id(sent).action_state, 27);
  EXPECT_EQ(player_by_id(sent).loose_ball_word, 255u);
  EXPECT_EQ(g_ball_play.keeper_ball_flag, 0);
  (void)mate;
}

// Start and resumption of ball actions.
class BallActionStart : public ::testing::Test {
 protected:
  void SetUp() override { p = &set_up({20, 0, 40.0f, true}); }
  MatchPlayer* p = nullptr;
};

TEST_F(BallActionStart, EnterReturnStateGivesEachKeptStateItsSubState) {
  struct Case {
    std::uint16_t kept;
    std::uint16_t sub;
  } cases[] = {{4, 1}, {5, 3}, {6, 3}, {8, 8}, {253, 24}, {9, 0}, {0x10c, 0}};
  for (const Case& c : cases) {
    p->return_state = c.kept;
    enter_return_state(p);
    EXPECT_EQ(p->action_state, c.kept & 0xff);
    EXPECT_EQ(p->sub_state, c.sub) << c.kept;
    EXPECT_EQ(p->return_state, 255);
  }
}

TEST_F(BallActionStart, ResumeKindsAndTheStatesThatStayKept) {
  struct Case {
    std::uint16_t state;
    int kind;
  } cases[] = {{4, 0}, {5, 1}, {6, 1}, {36, 1}, {38, 1}, {8, 2}, {9, 3}, {10, 4}, {37, 4},
               {40, 4}, {65, 4}, {7, 5}, {11, 5}, {35, 5}, {39, 5}, {64, 5}, {3, 5}, {66, 5}, {255, 5}};
  for (const Case& c : cases) EXPECT_EQ(resume_kind(c.state), c.kind) << c.state;
  // A kept state of kind 5 is never started and stays kept.
  p->return_state = 20;
  g_loose_ball.frames_since_touch = 200.0f;
  EXPECT_EQ(resume_interrupted_action(p), 0);
  EXPECT_EQ(p->return_state, 20);
}

TEST_F(BallActionStart, RefusedKickStartPutsTheAimsBack) {
  g_loose_ball.frames_since_touch = 200.0f;
  struct Case {
    std::uint16_t kept;
  } cases[] = {{9}, {10}};
  // The ball far ahead of him, where no kick motion meets it.
  kvtest::place_moving_ball(p->x + 6000.0f, kBallRestHeight, p->z, 0, 0);
  for (const Case& c : cases) {
    p->return_state = c.kept;
    p->action_param_c = 11;
    p->action_param_d = 22;
    p->action_param_e = 33;
    p->action_param_f = 44;
    p->state_bytes[3] = 7;
    const MatchPlayer before = *p;
    // No kick state can start yet: the kept state stays and the values the
    // attempt wrote are put back.
    EXPECT_EQ(resume_interrupted_action(p), 0) << c.kept;
    EXPECT_EQ(p->return_state, c.kept);
    EXPECT_EQ(p->action_param_c, before.action_param_c);
    EXPECT_EQ(p->action_param_d, before.action_param_d);
    EXPECT_EQ(p->action_param_e, before.action_param_e);
    EXPECT_EQ(p->action_param_f, before.action_param_f);
    EXPECT_EQ(p->state_bytes[3], before.state_bytes[3]);
  }
}

// A kept gauge kick resumes through the gauge kick's start: with the ball
// at his feet a kick motion is chosen and he is in a kick sub-state of
// state 4 with nothing kept.
TEST_F(BallActionStart, AKeptGaugeKickResumesIntoItsKickMotion) {
  g_loose_ball.frames_since_touch = 200.0f;
  p->return_state = 4;
  ASSERT_EQ(resume_interrupted_action(p), 1);
  EXPECT_EQ(p->action_state, 4);
  EXPECT_GE(p->sub_state, 16);
  EXPECT_EQ(p->return_state, 255);
}

TEST_F(BallActionStart, ModifierAndDoubleButtonSilenceTheKicks) {
  p->new_press_bits = 0x4000;
  EXPECT_EQ(button_request_state(p, 1), 5);
  p->command_bits = 0x100;
  EXPECT_EQ(button_request_state(p, 1), 255) << "the modifier asks for nothing";
  p->command_bits = 0x200 | 0x800;
  EXPECT_NE(button_request_state(p, 1), 5) << "the double button turns the kick off";
}

TEST_F(BallActionStart, ContextsEnterOrQueueTheRequest) {
  struct Case {
    int context;
    std::uint8_t state;
    std::int32_t press;
    int answer;
    std::uint8_t state_after;
    std::uint16_t kept;
  } cases[] = {
      {kContextOnBall, 1, 0x4000, 1, 5, 255},       // on the ball: the pass starts now
      {kContextDribble, 3, 0x1000, 1, 6, 255},      // dribbling: entered too
      {kContextQueueOnly, 0, 0x4000, 0, 0, 5},      // queued for when the motion allows
      {kContextAfterMotion, 14, 0x1000, 0, 14, 6},  // queued after a meeting motion
      {kContextOnBallQueued, 1, 0x4000, 0, 1, 5},
  };
  for (const Case& c : cases) {
    p = &set_up({20, 0, 40.0f, true});
    p->action_state = c.state;
    p->new_press_bits = c.press;
    EXPECT_EQ(start_ball_action(p, c.context), c.answer) << c.context;
    EXPECT_EQ(p->action_state, c.state_after) << c.context;
    EXPECT_EQ(p->return_state, c.kept) << c.context;
  }
}

TEST_F(BallActionStart, OnBallContextTurnsWithThePadDirection) {
  EXPECT_EQ(start_ball_action(p, kContextOnBall), 1);
  EXPECT_EQ(p->action_state, 2) << "the on-ball decision started a turn";
}

TEST_F(BallActionStart, ShotBufferKeepsAPressAliveForAThirdOfASecond) {
  p->goal_dist_sq = 4000u * 4000u;
  p->goal_angle = p->facing;
  p->ball_angle = p->facing;
  p->new_press_bits = 0x8000;
  buffered_button_request(p);
  const int third = g_sim_rate.sim_fps / 3;
  EXPECT_EQ(p->state_bytes[kShotBufferByte], third);
  int fired = 0;
  for (int i = 0; i < 40; ++i) {
    p->new_press_bits = 0;
    buffered_button_request(p);
    if (p->new_press_bits & 0x8000) ++fired;
  }
  EXPECT_EQ(fired, third);
  EXPECT_EQ(p->state_bytes[kShotBufferByte], 0);
  // Far from the goal a press sets no buffer; facing away it fires nothing.
  p->goal_dist_sq = 8000u * 8000u;
  p->new_press_bits = 0x8000;
  buffered_button_request(p);
  EXPECT_EQ(p->state_bytes[kShotBufferByte], 0);
  p->state_bytes[kShotBufferByte] = 5;
  p->goal_angle = static_cast<std::uint16_t>(p->facing + 0x8000);
  p->new_press_bits = 0;
  buffered_button_request(p);
  EXPECT_EQ(p->new_press_bits & 0x8000, 0);
  EXPECT_EQ(p->state_bytes[kShotBufferByte], 4);
}

}  // namespace
