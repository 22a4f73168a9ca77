// The ball-action contexts of the meeting state: a table of fixtures (the
// kept kick, the motion's end, the pad direction, the owner and claimant,
// the touch's age) to the state and sub-state he goes on in; the on-ball
// turn is held off (it ran this update) so the fallbacks show. At 60 and
// 50 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/shared_fields.h"
#include "match/actions/carry/on_ball_decision.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint16_t kMeetMotion = 803;
constexpr std::uint8_t kPlayer = 5;
constexpr std::uint16_t kNone = 255;

struct Fixture {
  int context;
  std::uint16_t return_state;
  bool finished;
  float frame;            // motion frame when not finished
  bool pad_direction;
  bool owner, claimant;
  float free_frames;      // frames since the touch
  std::uint32_t ball_dist;
  std::int32_t ball_speed;
};

struct Outcome {
  int result;
  int state;
  int sub_state;
  std::uint16_t return_state;
};

class BallActionContexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  Outcome run(const Fixture& f, std::uint16_t* motion_after = nullptr) {
    kvtest::reset_scenario(321, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -2000.0f, .facing = 0, .speed = 1000, .motion = kMeetMotion, .action_state = 14});
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, kMeetMotion, 0);
    mp->frame = f.frame;
    if (f.finished) mp->played = kMotionPlayedToEnd;
    p.return_state = f.return_state;
    p.ball_dist = f.ball_dist;
    p.ball_dist_sq = f.ball_dist * f.ball_dist;
    g_ball.m.speed = f.ball_speed;
    g_ball_play.ball_owner = f.owner ? kPlayer : 0;
    g_ball_play.ball_controller = f.claimant ? kPlayer : 0;
    g_loose_ball.frames_since_touch = f.free_frames;
    g_match_pads.current_direction = f.pad_direction ? 1u : 0u;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    const int r = start_ball_action(&p, f.context);
    if (motion_after) *motion_after = mp->motion_id;
    g_match_pads.current_direction = 0;
    return {r, p.action_state, p.sub_state, p.return_state};
  }
};

std::string describe(const Fixture& f) {
  return "context " + std::to_string(f.context) + " return " + std::to_string(f.return_state) + " finished " +
         std::to_string(f.finished) + " frame " + std::to_string(f.frame);
}

// The touch context: nothing before the motion's end; then the kept kick,
// or by the follow-up motion and the ball a stand, the carry or the dribble.
TEST_P(BallActionContexts, TouchContextAtTheMotionsEnd) {
  const std::uint16_t follow = record_follow_motion(motion_record(kMeetMotion));
  const int near_state = follow == 0 ? 0 : 1, near_sub = follow == 0 ? 0 : 18;
  const int far_state = follow == 0 ? 0 : 3;
  struct Case {
    Fixture f;
    Outcome want;
  };
  for (const Case& c : {
           Case{{10, 8, false, 4.0f, false, true, false, 100.0f, 100, 500}, {0, 14, 0, 8}},
           Case{{10, 8, true, 4.0f, false, true, false, 100.0f, 100, 500}, {1, 8, 8, kNone}},
           Case{{10, 5, true, 4.0f, false, true, false, 100.0f, 100, 500}, {1, 5, 3, kNone}},
           Case{{10, kNone, true, 4.0f, false, true, false, 100.0f, 100, 9000}, {1, near_state, near_sub, kNone}},
           Case{{10, kNone, true, 4.0f, false, true, false, 100.0f, 900, 500}, {1, near_state, near_sub, kNone}},
           Case{{10, kNone, true, 4.0f, false, false, false, 100.0f, 900, 9000}, {1, far_state, 0, kNone}},
       }) {
    std::uint16_t after = 0;
    const Outcome o = run(c.f, &after);
    EXPECT_EQ(o.result, c.want.result) << describe(c.f);
    EXPECT_EQ(o.state, c.want.state) << describe(c.f);
    EXPECT_EQ(o.sub_state, c.want.sub_state) << describe(c.f);
    EXPECT_EQ(o.return_state, c.want.return_state) << describe(c.f);
    if (c.f.finished) {
      EXPECT_EQ(after, follow) << describe(c.f);
    }
  }
}

// The stopping context: without a kept kick the motion plays out into a
// stand, or with a pad direction the owner past the break frame carries
// on; a kept kick waits for the touch's age and the key frame, then a kick
// is entered from a stand and a dribble request starts the carry.
TEST_P(BallActionContexts, StopContextKeptKickAndPlayOut) {
  const std::int32_t key = 2 * record_key_frame_half(motion_record(kMeetMotion));
  const std::int32_t brk = 2 * record_break_frame_half(motion_record(kMeetMotion));
  const float late = static_cast<float>(key + 5 > brk ? key + 5 : brk);
  const float young = 5.0f;  // below 14 frames at 60 (12 at 50)
  struct Case {
    Fixture f;
    Outcome want;
  };
  for (const Case& c : {
           Case{{12, kNone, false, 2.0f, false, true, false, 100.0f, 100, 500}, {0, 14, 0, kNone}},
           Case{{12, kNone, true, 2.0f, false, true, false, 100.0f, 100, 500}, {1, 0, 0, kNone}},
           Case{{12, kNone, false, late, true, true, false, 100.0f, 100, 500}, {1, 1, -1, kNone}},
           Case{{12, kNone, false, 2.0f, true, false, false, 100.0f, 100, 500}, {0, 14, 0, kNone}},
           Case{{12, 8, false, late, false, true, false, young, 100, 500}, {0, 14, 0, 8}},
           Case{{12, 8, false, static_cast<float>(key + 4), false, true, false, 100.0f, 100, 500}, {0, 14, 0, 8}},
           Case{{12, 8, false, late, false, true, false, 100.0f, 100, 500}, {1, 8, 8, kNone}},
           Case{{12, 3, false, late, false, false, false, 100.0f, 100, 500}, {1, 1, 0, kNone}},
           Case{{12, 3, false, late, false, true, true, 100.0f, 100, 500}, {1, 1, -1, kNone}},
       }) {
    std::uint16_t after = 0;
    const Outcome o = run(c.f, &after);
    EXPECT_EQ(o.result, c.want.result) << describe(c.f);
    EXPECT_EQ(o.state, c.want.state) << describe(c.f);
    if (c.want.sub_state >= 0) {
      EXPECT_EQ(o.sub_state, c.want.sub_state) << describe(c.f);
    }
    EXPECT_EQ(o.return_state, c.want.return_state) << describe(c.f);
    if (c.f.return_state == 8 && o.result == 1) {
      EXPECT_EQ(after, 0) << "a kick is entered from a stand";
    }
    if (c.f.return_state == 3 && !c.f.claimant) {
      EXPECT_EQ(after, 692) << "the dribble request of a non-claimant starts the run";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, BallActionContexts, ::testing::Values(0, 1));

// --- Ground control, the pass receiver and the ball hunt --------------------

constexpr std::uint8_t kMate = 3;
constexpr std::uint8_t kOpponent = 14;

// One player of side 0 near the ball at the centre, an opponent who is the
// other side's active player at a chosen distance; the others parked.
class ReceiveAndHuntContexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(99, GetParam());
  }
  MatchPlayer& place(std::uint8_t state, std::uint16_t motion, float opponent_gap) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -300.0f, .facing = 0, .speed = 1000, .motion = motion, .action_state = state});
    kvtest::place_scenario_player({.id = kOpponent, .x = -300.0f + opponent_gap, .facing = 0x8000});
    kvtest::place_moving_ball(-200.0f, -28.0f, 0.0f, 0, 500);
    g_active_player_pair[1].active = kOpponent;
    for (std::uint8_t id = 1; id <= 22; ++id)
      if (id != kPlayer) player_by_id(id).chase_timer = 255;  // nobody else takes a chase over
    kvtest::refresh_player_geometry();
    p.return_state = kNone;
    g_loose_ball.frames_since_touch = 100.0f;
    return p;
  }
};

// Ground control (state 14): the owner pressed within 256 falls back to a
// stand once his motion lets him (frame 22 for a plain control motion), a
// press from farther or an early frame changes nothing; a kick pressed
// during the motion is kept.
TEST_P(ReceiveAndHuntContexts, GroundControlPressedOwnerFallsBack) {
  struct Case {
    bool owner;
    float opponent_gap, frame;
    std::int32_t press;
    int result, state, sub_state;
    std::uint16_t return_state;
  };
  const Case cases[] = {
      {true, 200.0f, 22.0f, 0, 1, 0, 2, kNone},
      {true, 200.0f, 12.0f, 0, 0, 14, 0, kNone},
      {true, 600.0f, 22.0f, 0, 0, 14, 0, kNone},
      {false, 200.0f, 22.0f, 0, 0, 14, 0, kNone},
      {false, 600.0f, 12.0f, 0x1000, 0, 14, 0, 6},
      // The kept kick is dropped when the pressed owner falls back.
      {true, 200.0f, 22.0f, 0x1000, 1, 0, 2, kNone},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(14, kMeetMotion, c.opponent_gap);
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, kMeetMotion, 0);
    mp->frame = c.frame;
    g_ball_play.ball_owner = c.owner ? kPlayer : 0;
    g_ball_play.touch_ids[0] = kPlayer;
    p.new_press_bits = c.press;
    const int r = start_ball_action(&p, 6);
    const std::string at = "owner " + std::to_string(c.owner) + " gap " + std::to_string(c.opponent_gap) +
                           " frame " + std::to_string(c.frame) + " press " + std::to_string(c.press);
    EXPECT_EQ(r, c.result) << at;
    EXPECT_EQ(p.action_state, c.state) << at;
    EXPECT_EQ(p.sub_state, c.sub_state) << at;
    EXPECT_EQ(p.return_state, c.return_state) << at;
    if (c.state == 0) {
      EXPECT_EQ(p.wait_timer, g_scaled_frames.entry[4]) << at;
    }
  }
}

// The pass receiver (state 11): whose ball it is, the control roll on a
// contested ball, the double button, and how each pressed button is kept
// (the receive mode of a one-two turns a pass or a cross into a first-time
// return pass).
TEST_P(ReceiveAndHuntContexts, ReceiverTakesHisBallOrGivesUp) {
  struct Case {
    const char* what;
    std::uint8_t toucher;
    std::uint16_t ball_state;
    std::uint32_t held;
    std::int32_t press;
    std::int32_t mode;  // the receive mode
    int result;
    std::vector<int> states;
    std::uint16_t return_state;
    int aim_counter;  // -1: not checked
  };
  const Case cases[] = {
      {"opponent touched last", kOpponent, 1, 0, 0, 0, 1, {24}, kNone, -1},
      {"contested ball", kMate, 0, 0, 0, 0, 1, {1, 24}, kNone, -1},
      {"pass in flight", kMate, 1, 0, 0, 0, 0, {11}, kNone, -1},
      {"double button", kMate, 1, 0xa00, 0, 0, 1, {1}, kNone, -1},
      // A pass asked for with the ball near his feet is aimed and its kick
      // started at once (the kick state), so nothing stays queued.
      {"pass button", kMate, 1, 0, 0x1000, 0, 1, {5}, kNone, -1},
      {"pass button in a one-two", kMate, 1, 0, 0x1000, 2, 1, {5}, kNone, 4},
      {"cross button in a one-two", kMate, 1, 0, 0x2000, 2, 1, {5}, kNone, 7},
      // A cross is the pass state's start: its kick motion meets the ball
      // near his feet at once.
      {"cross button", kMate, 1, 0, 0x2000, 0, 1, {8}, kNone, -1},
      // A shot asked for in his own half is a clearance: its start meets
      // the ball near his feet at once (the first-time kick state).
      {"shot button", kMate, 1, 0, 0x8000, 0, 1, {10}, kNone, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(11, 0, 3000.0f);
    g_ball_play.touch_ids[0] = c.toucher;
    g_ball.state = c.ball_state;
    p.command_bits = c.held;
    p.new_press_bits = c.press;
    p.action_param_c = c.mode;
    const std::uint32_t stream = g_match_random.state;
    const int r = start_ball_action(&p, 7);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_NE(std::find(c.states.begin(), c.states.end(), p.action_state), c.states.end())
        << c.what << ": state " << int(p.action_state);
    EXPECT_EQ(p.return_state, c.return_state) << c.what;
    if (c.aim_counter >= 0) {
      EXPECT_EQ(pass_aim_counter(&p), c.aim_counter) << c.what;
      EXPECT_EQ(p.kick_direction, p.facing) << c.what;
    }
    if (c.return_state == 8) {
      EXPECT_EQ(p.state_bytes[kPowerGaugeByte], 16) << c.what;
    }
    // Only the contested ball and the clearance's direction draw from the
    // match stream.
    EXPECT_EQ(g_match_random.state != stream, c.states.size() == 2 || c.press == 0x8000) << c.what;
  }
}

// The ball hunt (state 15): out of play he eases off; the claimant carries
// and the owner runs on; the others leave the ball by their place and
// control: a player far from the ball runs on, the computer's active player
// closes down, a pad player runs on.
TEST_P(ReceiveAndHuntContexts, HuntHandsTheBallOn) {
  struct Case {
    const char* what;
    bool keeper_possession, claimant, owner, active, pad;
    float ball_x;
    int result, state, sub_state;
  };
  const Case cases[] = {
      {"keeper has the ball", true, false, false, false, false, -200.0f, 1, 24, 0},
      {"claimant", false, true, false, false, false, -200.0f, 1, 1, -1},
      {"owner", false, false, true, false, false, -200.0f, 1, 1, 18},
      {"far from the ball", false, false, false, false, false, 2000.0f, 1, 1, 0},
      {"computer's active player", false, false, false, true, false, -200.0f, 1, 22, 0},
      {"pad's active player", false, false, false, true, true, -200.0f, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(15, 0, 3000.0f);
    kvtest::place_moving_ball(c.ball_x, -28.0f, 0.0f, 0, 500);
    kvtest::refresh_player_geometry();
    g_ball_play.touch_ids[0] = kOpponent;
    g_ball_play.keeper_ball_flag = c.keeper_possession ? 1 : 0;
    g_ball_play.ball_controller = c.claimant ? kPlayer : 0;
    g_ball_play.ball_owner = c.owner ? kPlayer : 0;
    g_active_player_pair[0].active = c.active ? kPlayer : kMate;
    p.pad_control = c.pad ? 0 : 1;
    p.control_kind = c.pad ? 0 : 2;
    p.state_bytes[3] = 0;
    const int r = start_ball_action(&p, 11);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    if (c.sub_state >= 0) {
      EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
    }
    if (c.claimant) {
      EXPECT_EQ(g_ball.m.flight_state, kBallPlaced);
    }
  }
}

// Running (state 1): a kick button enters its state at once, the dribble
// button or any other with a pad direction keeps him running (sub-state 0
// for the dribble, 1 otherwise, not in the first frames of motion 47).
TEST_P(ReceiveAndHuntContexts, RunningEntersKicksAndKeepsRunning) {
  struct Case {
    const char* what;
    std::int32_t press;
    std::uint32_t held;
    bool pad_direction;
    std::uint16_t motion;
    float frame;
    int result, state, sub_state;
  };
  const Case cases[] = {
      {"pass button", 0x1000, 0, false, 0, 0.0f, 1, 6, 0},
      {"nothing pressed, no direction", 0, 0, false, 0, 0.0f, 0, 1, 5},
      {"a direction", 0, 0, true, 0, 0.0f, 1, 1, 1},
      {"dribble button and a direction", 0, 0x800, true, 0, 0.0f, 1, 1, 0},
      {"a direction early in motion 47", 0, 0, true, 47, 4.0f, 0, 1, 5},
      {"a direction later in motion 47", 0, 0, true, 47, 8.0f, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(1, c.motion, 3000.0f);
    p.sub_state = 5;
    motion_player_of(p)->frame = c.frame;
    g_ball_play.ball_owner = kPlayer;
    g_ball_play.touch_ids[0] = kPlayer;
    p.new_press_bits = c.press;
    p.command_bits = c.held;
    g_match_pads.current_direction = c.pad_direction ? 1u : 0u;
    const int r = start_ball_action(&p, 8);
    g_match_pads.current_direction = 0;
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
  }
}

// The ball carrier (state 1): the dribble button with a direction at carry
// speed breaks into the dribble (the carry run 46 into 554, the ball knocked
// on); a kick is entered, or kept during the carry run; out of open play he
// eases off; without a direction a slow low ball at his feet is caught in
// the trap run, and nothing happens outside it.
TEST_P(ReceiveAndHuntContexts, CarrierDribblesKicksOrTraps) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    std::int32_t speed;
    std::uint32_t held;
    std::int32_t press;
    bool pad_direction, in_play;
    int result, state, sub_state;
    std::uint16_t return_state, motion_after;
  };
  const Case cases[] = {
      {"dribble at speed", 46, 5000, 0x800, 0, true, true, 1, 3, 2, kNone, 554},
      {"pass button", 0, 1000, 0, 0x1000, false, true, 1, 6, 0, kNone, 0},
      {"pass button in the carry run", 46, 1000, 0, 0x1000, false, true, 0, 1, 5, 6, 46},
      {"out of open play", 0, 1000, 0, 0, false, false, 1, 24, 0, kNone, 0},
      {"trap run, ball at his feet", 52, 500, 0, 0, false, true, 1, 1, 24, kNone, 52},
      {"no direction outside the trap run", 0, 500, 0, 0, false, true, 0, 1, 5, kNone, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(1, c.motion, 3000.0f);
    p.sub_state = 5;
    p.speed = c.speed;
    p.carry_top_speed = 6000;
    p.wait_timer = 0;
    p.move_angle = p.facing;
    kvtest::place_moving_ball(-250.0f, -28.0f, 0.0f, 0, 0);
    kvtest::refresh_player_geometry();
    g_ball_play.ball_owner = kPlayer;
    g_ball_play.touch_ids[0] = kPlayer;
    if (!c.in_play) set_game_state(1, 10);
    p.command_bits = c.held;
    p.new_press_bits = c.press;
    g_match_pads.current_direction = c.pad_direction ? 1u : 0u;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    const int r = start_ball_action(&p, 16);
    g_match_pads.current_direction = 0;
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
    EXPECT_EQ(p.return_state, c.return_state) << c.what;
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion_after) << c.what;
  }
}

// Playing out a touch (state 14): the owner pressed within 256 falls back
// from frame 16; motion 850 breaks into the dribble late; at the motion's
// end the kept kick is entered, the owner stands and anyone else runs to
// the ball; the computer's player who took a keeper's ball turns to play it
// back (the turn held off here: he stands).
TEST_P(ReceiveAndHuntContexts, PlayOutTouchEndsInStandRunOrKick) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    float frame;
    bool finished, owner, pad_direction;
    float opponent_gap;
    std::uint16_t return_state;
    int result, state, sub_state;
    std::uint16_t motion_after;
  };
  const Case cases[] = {
      {"pressed owner", kMeetMotion, 16.0f, false, true, false, 200.0f, kNone, 1, 0, 2, kMeetMotion},
      {"pressed owner too early", kMeetMotion, 10.0f, false, true, false, 200.0f, kNone, 0, 14, 0, kMeetMotion},
      {"850 late with a direction", 850, 23.0f, false, false, true, 3000.0f, kNone, 1, 1, 55, 554},
      {"850 late with a kept kick", 850, 23.0f, false, false, false, 3000.0f, 8, 1, 8, 8, 554},
      {"end, owner", kMeetMotion, 4.0f, true, true, false, 3000.0f, kNone, 1, 0, 0, 0},
      {"end, not the owner", kMeetMotion, 4.0f, true, false, false, 3000.0f, kNone, 1, 27, 0, 0},
      {"end, kept kick", kMeetMotion, 4.0f, true, false, false, 3000.0f, 8, 1, 8, 8, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(14, c.motion, c.opponent_gap);
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, c.motion, 0);
    mp->frame = c.frame;
    if (c.finished) mp->played = kMotionPlayedToEnd;
    g_ball_play.ball_owner = c.owner ? kPlayer : 0;
    g_ball_play.touch_ids[0] = kPlayer;
    p.return_state = c.return_state;
    g_match_pads.current_direction = c.pad_direction ? 1u : 0u;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    const int r = start_ball_action(&p, 5);
    g_match_pads.current_direction = 0;
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
    EXPECT_EQ(mp->motion_id, c.motion_after) << c.what;
    if (c.state == 27) {
      EXPECT_EQ(p.work_byte_d, 255) << c.what;
      EXPECT_EQ(p.speed, 0) << c.what;
    }
  }
  // The keeper's ball played back.
  SetUp();
  MatchPlayer& p = place(14, 799, 3000.0f);
  motion_player_of(p)->frame = 20.0f;
  p.pad_control = 1;
  g_ball_play.ball_owner = kPlayer;
  set_ball_state(12);
  set_ball_state(5);
  g_player_frame.update_once_flags = kOnBallDecisionRan;
  EXPECT_EQ(start_ball_action(&p, 5), 1);
  EXPECT_EQ(p.action_state, 0);
  EXPECT_EQ(g_match_pads.current_direction, angle_to_pad_bits(static_cast<std::uint16_t>(p.attack_angle + 0x8000)));
  EXPECT_EQ(g_ball_play.touch_run, 3);
}

// Standing (state 0): a kick button enters its state; a computer team-mate
// without control walks off; the owner squares up to the goal with the
// 0x200 button (runs when it lies far off, takes the ball along his facing
// otherwise); with a direction the owner with the ball at his feet carries
// it, anyone else runs, and motion 111 sets off into 106.
TEST_P(ReceiveAndHuntContexts, StandingSetsOffSquaresUpOrWalksOff) {
  struct Case {
    const char* what;
    bool owner;
    std::uint8_t control;
    std::uint16_t motion;
    std::int32_t press;
    std::uint32_t held;
    bool pad_direction;
    int goal_off;  // gap of the goal angle from his facing
    int result, state, sub_state;
  };
  const Case cases[] = {
      {"pass button", true, kControlComputerTeam, 0, 0x1000, 0, false, 0, 1, 6, 0},
      {"team-mate without control", false, kControlComputerMate, 0, 0, 0, false, 0, 1, 7, 0},
      {"owner, goal behind", true, kControlComputerTeam, 0, 0, 0x200, false, 120, 1, 1, 0},
      {"owner, goal aside", true, kControlComputerTeam, 0, 0, 0x200, false, 40, 1, 0, 6},
      {"owner, goal ahead", true, kControlComputerTeam, 0, 0, 0x200, false, 10, 1, 0, 5},
      {"owner, nothing held", true, kControlComputerTeam, 0, 0, 0, false, 40, 0, 0, 5},
      {"owner sets off", true, kControlComputerTeam, 0, 0, 0, true, 0, 1, 1, -1},
      {"not the owner sets off", false, kControlComputerTeam, 0, 0, 0, true, 0, 1, 1, 0},
      {"motion 111 sets off", false, kControlComputerTeam, 111, 0, 0, true, 0, 1, 1, 72},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(0, c.motion, 3000.0f);
    p.sub_state = 5;
    p.control_kind = c.control;
    p.pad_control = 0;
    p.goal_angle = static_cast<std::uint16_t>(p.facing + c.goal_off * 256);
    g_active_player_pair[0].active = kPlayer;
    g_ball_play.ball_owner = c.owner ? kPlayer : 0;
    g_ball_play.touch_ids[0] = kPlayer;
    p.new_press_bits = c.press;
    p.command_bits = c.held;
    g_match_pads.current_direction = c.pad_direction ? 1u : 0u;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    const int r = start_ball_action(&p, 0);
    g_match_pads.current_direction = 0;
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    if (c.sub_state >= 0) {
      EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
    }
    if (c.motion == 111) {
      EXPECT_EQ(motion_player_of(p)->motion_id, 106);
    }
  }
}

// Stores a fresh ball view of the player meeting the ball at the centre
// after the frames.
void store_view(const MatchPlayer& p, std::uint8_t frames) {
  const TargetCursor kept = save_target_cursor();
  restore_target_cursor({-200.0f, -28.0f, 0.0f, frames});
  refresh_player_ball_view(&p);
  restore_target_cursor(kept);
}

// The run to meet the ball (state 27): who goes on running, who waits and
// who leaves the ball to others. The player is his side's active player
// unless a case says otherwise.
TEST_P(ReceiveAndHuntContexts, RunToMeetRunsOnWaitsOrLeaves) {
  struct Case {
    const char* what;
    bool active, claimant, owner, last_toucher, keeper_possession;
    std::uint8_t other_owner;  // an opponent holding the ball
    float free_frames, ball_x, player_z, ball_z;
    std::uint32_t held;
    std::int32_t press;
    int result, state, sub_state;
    std::uint16_t return_state;
  };
  const Case cases[] = {
      {"double button", true, false, false, false, false, 0, 100.0f, -200.0f, 0.0f, 0.0f, 0xa00, 0, 1, 1, 32, kNone},
      {"out of the pair", false, false, false, false, false, 0, 100.0f, -200.0f, 0.0f, 0.0f, 0, 0, 1, 23, 0, kNone},
      {"wide with the ball out wide", true, false, false, false, false, 0, 100.0f, -200.0f, 8950.0f, 8950.0f, 0, 0,
       1, 7, 0, kNone},
      {"keeper has the ball", true, false, false, false, true, 0, 100.0f, -200.0f, 0.0f, 0.0f, 0, 0, 1, 24, 0, kNone},
      {"free ball: the run goes on", true, false, false, false, false, 0, 100.0f, -200.0f, 0.0f, 0.0f, 0, 0, 0, 27,
       0, kNone},
      {"a pass kept, owner dribbles on", true, false, true, true, false, 0, 0.0f, -200.0f, 0.0f, 0.0f, 0, 0x1000, 1,
       3, 2, 6},
      {"claimant carries", true, true, false, false, false, 0, 100.0f, -200.0f, 0.0f, 0.0f, 0, 0, 1, 1, -1, kNone},
      {"owner just played it dribbles on", true, false, true, true, false, 0, 0.0f, -200.0f, 0.0f, 0.0f, 0, 0, 1, 3,
       2, kNone},
      {"last toucher waits", true, false, false, true, false, 0, 0.0f, -200.0f, 0.0f, 0.0f, 0, 0, 0, 27, 0, kNone},
      {"loose ball in his own box", true, false, false, false, false, 0, 0.0f, -9400.0f, 0.0f, 0.0f, 0, 0, 0, 27, 0,
       kNone},
      // Anyone else goes for the ball in state 1 (the slow-turn timer set).
      {"opponent has it: goes for it", true, false, false, false, false, kOpponent, 100.0f, -200.0f, 0.0f, 0.0f, 0, 0,
       1, 1, 0, kNone},
      {"loose ball an opponent played", true, false, false, false, false, 0, 0.0f, -200.0f, 0.0f, 0.0f, 0, 0, 1, 1, 0,
       kNone},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(27, 0, 3000.0f);
    p.z = c.player_z;
    kvtest::place_moving_ball(c.ball_x, -28.0f, c.ball_z, 0, 500);
    kvtest::refresh_player_geometry();
    g_active_player_pair[0].active = c.active ? kPlayer : kMate;
    g_active_player_pair[0].second = c.active ? kMate : 0;
    g_ball_play.touch_ids[0] = c.last_toucher ? kPlayer : kOpponent;
    g_ball_play.keeper_ball_flag = c.keeper_possession ? 1 : 0;
    g_ball_play.ball_controller = c.claimant ? kPlayer : 0;
    g_ball_play.ball_owner = c.owner ? kPlayer : c.other_owner;
    g_loose_ball.frames_since_touch = c.free_frames;
    p.command_bits = c.held;
    p.new_press_bits = c.press;
    p.action_param_b = 0;
    const int r = start_ball_action(&p, 17);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state) << c.what;
    if (c.sub_state >= 0) {
      EXPECT_EQ(p.sub_state, c.sub_state) << c.what;
    }
    EXPECT_EQ(p.return_state, c.return_state) << c.what;
    if (c.state == 1 && c.sub_state == 0) {
      EXPECT_EQ(p.contact_timer, g_scaled_frames.entry[8]) << c.what;
    }
  }
}

// With a second runner set, a player who is not the active one leaves the
// ball (state 7) to a free active player who is nearer and meets it sooner;
// when the active player cannot act he keeps running for it.
TEST_P(ReceiveAndHuntContexts, RunToMeetHandsTheRunToTheActivePlayer) {
  for (const bool active_down : {false, true}) {
    SetUp();
    MatchPlayer& p = place(27, 0, 3000.0f);
    MatchPlayer& mate = kvtest::place_scenario_player({.id = kMate, .x = -250.0f, .facing = 0, .action_state = 27});
    mate.action_state = active_down ? 16 : 27;
    kvtest::place_moving_ball(-200.0f, -28.0f, 0.0f, 0, 500);
    kvtest::refresh_player_geometry();
    g_active_player_pair[0].active = kMate;
    g_active_player_pair[0].second = kPlayer;
    g_ball_play.touch_ids[0] = kOpponent;
    p.action_param_b = 1;
    // His own view is later than the active player's.
    store_view(mate, 4);
    store_view(p, 9);
    const TargetCursor before = save_target_cursor();
    const int r = start_ball_action(&p, 17);
    const TargetCursor after = save_target_cursor();
    // With the active player down he keeps running for the free ball.
    EXPECT_EQ(r, active_down ? 0 : 1) << active_down;
    EXPECT_EQ(p.action_state, active_down ? 27 : 7) << active_down;
    // The views are compared without moving the run's cursor.
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_EQ(after.x, before.x);
  }
}

// The skill-move entry on the ball: a pad player who presses button 0x400
// twice within its window (the forward knock-on) goes into the skill-move
// state 64 from a stand, the dribble and the carry; one press does not.
// Started from the carry run, the run is cut into motion 554.
TEST_P(ReceiveAndHuntContexts, DoublePressStartsTheSkillMoveOnTheBall) {
  struct Case {
    const char* what;
    int context;
    std::uint8_t state;
    std::uint16_t motion;
    bool second_press;
    int result, state_after;
    std::uint16_t motion_after;
  };
  const Case cases[] = {
      {"standing, double press", 0, 0, 0, true, 1, 64, 0},
      {"standing, one press", 0, 0, 0, false, 0, 0, 0},
      {"dribbling, double press", 4, 3, 0, true, 1, 64, 0},
      {"dribbling, one press", 4, 3, 0, false, 0, 3, 0},
      {"carry run, double press", 16, 1, 46, true, 1, 64, 554},
      {"carry run, one press", 16, 1, 46, false, 0, 1, 46},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = place(c.state, c.motion, 3000.0f);
    p.sub_state = 5;
    p.control_kind = kControlComputerTeam;
    p.pad_control = 0;
    p.carry_top_speed = 6000;
    g_active_player_pair[0].active = kPlayer;
    g_ball_play.ball_owner = kPlayer;
    g_ball_play.touch_ids[0] = kPlayer;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    p.new_press_bits = 0x400;
    EXPECT_EQ(start_ball_action(&p, c.context), 0) << c.what << ": the first press only arms";
    EXPECT_EQ(p.action_state, c.state) << c.what;
    p.new_press_bits = 0;
    EXPECT_EQ(start_ball_action(&p, c.context), 0) << c.what;
    p.new_press_bits = c.second_press ? 0x400 : 0;
    EXPECT_EQ(start_ball_action(&p, c.context), c.result) << c.what;
    EXPECT_EQ(p.action_state, c.state_after) << c.what;
    if (c.state_after == 64) {
      EXPECT_EQ(p.sub_state, 0) << c.what;
    }
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion_after) << c.what;
  }
}

// The gauge kick asked for with the stick: a pad player on the ball who
// presses button 4 with the stick pushed asks for the kick state (5); the
// stick alone asks for nothing.
TEST_P(ReceiveAndHuntContexts, PressedGaugeButtonWithTheStickAsksForTheKick) {
  for (const bool button4 : {true, false}) {
    SetUp();
    MatchPlayer& p = place(0, 0, 3000.0f);
    p.pad_control = 0;
    p.stick_magnitude = 5;
    p.command_bits = button4 ? 0x04 : 0;
    p.new_press_bits = button4 ? 0x04 : 0;
    g_ball_play.ball_owner = kPlayer;
    g_ball_play.touch_ids[0] = kPlayer;
    EXPECT_EQ(button_request_state(&p, 1) == 5, button4) << "button 4 pressed: " << button4;
  }
}

// The on-ball context of a running player without the ball (state 1,
// context 1): a pad direction holds the run's mode for entry 3 frames
// (counted down by the per-player update after the state's step, so the
// pad's own frame is the first of them); without one he stops and faces
// the ball only once the hold is out. Each case: the frames with a pad
// direction first, the hold he starts with, and the frames he runs on
// after the pad is let go before he stops (-1: he never stops, the owner
// of a ball no one claims).
TEST_P(ReceiveAndHuntContexts, OnBallContextHoldsTheRunAfterAPadDirection) {
  const int hold = g_scaled_frames.entry[3];
  struct Case {
    const char* what;
    int pad_frames;
    std::uint8_t hold_before;
    bool owner;
    int frames_to_stop;
  };
  const Case cases[] = {
      {"no pad direction, no hold", 0, 0, false, 0},
      {"one frame of pad direction", 1, 0, false, hold - 1},
      {"a long pad direction restarts the hold each frame", 5, 0, false, hold - 1},
      {"a hold left by the chase", 0, 2, false, 2},
      {"the owner of an unclaimed ball runs on", 1, 0, true, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.what);
    MatchPlayer& p = place(1, 0, 3000.0f);
    p.sub_state = 16;
    shared_fields::mode_hold(&p) = c.hold_before;
    g_ball_play.ball_owner = c.owner ? kPlayer : 0;
    g_ball_play.ball_controller = 0;
    g_ball_play.touch_ids[0] = kOpponent;
    g_player_frame.update_once_flags = kOnBallDecisionRan;  // the on-ball turn ran this update
    std::uint8_t* countdown = player_timer(&p, 1);
    ASSERT_EQ(countdown, &shared_fields::mode_hold(&p)) << "the per-player update counts the hold down";
    g_match_pads.current_direction = 1;
    for (int f = 0; f < c.pad_frames; ++f) {
      EXPECT_EQ(start_ball_action(&p, 1), 0);
      EXPECT_EQ(shared_fields::mode_hold(&p), hold) << "pad frame " << f;
      if (*countdown) --*countdown;
    }
    g_match_pads.current_direction = 0;
    int stopped_after = -1;
    for (int f = 0; f <= hold + 3 && stopped_after < 0; ++f) {
      if (start_ball_action(&p, 1) == 1) stopped_after = f;
      else EXPECT_EQ(p.sub_state, 16) << "frame " << f << ": he runs on";
      if (*countdown) --*countdown;
    }
    EXPECT_EQ(stopped_after, c.frames_to_stop);
    EXPECT_EQ(p.action_state, 1);
    if (c.frames_to_stop >= 0) {
      EXPECT_EQ(p.sub_state, 24) << "he stops and faces the ball";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ReceiveAndHuntContexts, ::testing::Values(0, 1));

}  // namespace
