// Action states 5 and 6: the kick run, the kick motions and the run on.
#include <gtest/gtest.h>

#include "match/actions/shared/action_states.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/kick/first_time_pass.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/actions/receive/receiver_moves.h"

namespace {

constexpr std::uint8_t kKicker = 9;    // side 0
constexpr std::uint8_t kReceiver = 7;  // side 0
constexpr std::uint16_t kShotMotion = 203;
constexpr std::uint32_t kGaugeButton = 0x04;

class KickStates : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // The kicker in a kick motion (sub-state 16) at the given frame; the ball
  // far from his foot, just played by him, the receiver waiting ahead.
  static MatchPlayer& kicking(std::uint8_t kind, float frame) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKicker, .x = 0.0f, .z = 0.0f, .facing = 0, .motion = kShotMotion, .action_state = 5, .sub_state = 16});
    kvtest::place_scenario_player({.id = kReceiver, .x = 3000.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::place_ball_held_path(6000.0f, kBallRestHeight, 0.0f, 0, 0);
    at_frame(k, frame);
    k.kick_kind = kind;
    k.receiver = kReceiver;
    k.control_kind = 2;
    g_ball_play.touch_ids[0] = kKicker;
    g_pass_aim_point.aim_point_x = 3000;
    g_loose_ball.frames_since_touch = 0.0f;
    g_ball.state = 1;
    return k;
  }
  static void at_frame(MatchPlayer& p, float frame) {
    MotionPlayer* mp = motion_player_of(p);
    mp->frame = frame;
    mp->rate = 1.0f;
  }
  static std::int32_t key_frame() { return 2 * record_key_frame_half(motion_record(kShotMotion)); }
};

TEST_F(KickStates, BothCodesRunTheKickHandler) {
  for (std::uint8_t code : {5, 6}) {
    EXPECT_EQ(action_state_entry(code).handler, &kick_state_handler) << int(code);
    EXPECT_TRUE(action_state_built(code));
  }
}

// The contact frame passes without the ball: he still counts as having
// kicked, and the after-kick frame still sends the receiver.
TEST_F(KickStates, MissedContactStillMarksTheKickAndRunsTheAfterKickFrame) {
  MatchPlayer& k = kicking(0, static_cast<float>(key_frame()));
  kick_state_handler(&k);
  EXPECT_EQ(k.collision_class, 3);
  EXPECT_EQ(g_ball.m.speed, 0) << "the ball was out of reach";
  EXPECT_NE(player_by_id(kReceiver).action_state, 11) << "not yet";

  k.action_state = 5;
  k.sub_state = 16;
  at_frame(k, g_motion_table.base_rate + 10.0f);
  kick_state_handler(&k);
  EXPECT_EQ(player_by_id(kReceiver).action_state, 11);
}

TEST_F(KickStates, RunOnFollowsOnlyAOneTwoKick) {
  struct Case {
    std::uint8_t kind;
    bool runs_on;
  };
  for (const Case& c : {Case{2, true}, Case{0, false}, Case{11, false}}) {
    SetUp();
    MatchPlayer& k = kicking(c.kind, 24.0f);
    g_ball_play.touch_ids[0] = 14;  // the after-kick work is done
    kick_state_handler(&k);
    EXPECT_EQ(k.sub_state == 128, c.runs_on) << "kind " << int(c.kind);
  }
}

// The team-mate of a pass-and-go stops once within 128 of the return point.
TEST_F(KickStates, ReturnRunStopsNearTheReturnPoint) {
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKicker, .x = -2000.0f, .z = 0.0f});
  k.receiver = kReceiver;
  MatchPlayer& r = kvtest::place_scenario_player(
      {.id = kReceiver, .x = 1000.0f, .z = 0.0f, .speed = 4000, .action_state = 5, .sub_state = 144});
  r.receiver = kKicker;
  r.wait_timer = 200;
  g_ball.state = 1;
  g_pass_aim_point.aim_point_x = 1100;
  g_pass_aim_point.aim_point_z = 0;
  kick_state_handler(&r);
  EXPECT_EQ(r.action_state, 24);
  EXPECT_EQ(r.speed, 0);
}

TEST_F(KickStates, GaugeRunHoldsAtFull) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker});
  EXPECT_FALSE(build_kick_gauge(&p)) << "button not held";
  p.command_bits = kGaugeButton;
  p.stick_magnitude = 5;
  int growing = 0;
  while (build_kick_gauge(&p) && growing < 100) ++growing;
  EXPECT_EQ(growing, 16);
  EXPECT_EQ(p.state_bytes[2], 128);
  EXPECT_EQ(p.kick_distance, 8192);
  EXPECT_FALSE(build_kick_gauge(&p));
  EXPECT_EQ(p.state_bytes[2], 128) << "held on, it stays full";
}

TEST_F(KickStates, KickKindFromPresses) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker});
  p.control_kind = 0;
  struct Case {
    std::uint8_t before;
    std::int32_t presses;
    std::uint8_t after;
  };
  for (const Case& c : {Case{0, 0x200, 11}, Case{1, 0x400, 11}, Case{2, 0x200, 2}, Case{9, 0x200, 9}, Case{0, 0, 0}}) {
    p.kick_kind = c.before;
    p.new_press_bits = c.presses;
    update_kick_kind_from_presses(&p);
    EXPECT_EQ(p.kick_kind, c.after) << int(c.before) << " " << c.presses;
  }
}

// A person asking for a kick on the ball still plays it.
TEST_F(KickStates, PersonsKickPlaysTheBall) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kKicker, .x = 0.0f, .z = 0.0f, .action_state = 5});
  kvtest::place_scenario_player({.id = kReceiver, .x = 2000.0f, .z = 300.0f, .facing = 0x8000});
  kvtest::place_ball_held_path(60.0f, kBallRestHeight, 0.0f, 0, 0);
  g_ball_play.ball_owner = kKicker;
  g_ball_play.touch_ids[0] = kKicker;
  g_loose_ball.frames_since_touch = 30.0f;
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = p.team;
  row.driven_player_id = kKicker;
  p.control_kind = 0;
  ASSERT_TRUE(is_pad_controlled(&p));
  // The pass is aimed, its kick motion started and the ball released at
  // the motion's contact frame.
  for (int frame = 0; frame < 120 && g_ball.m.speed == 0; ++frame) kvtest::run_scenario_frames(1);
  EXPECT_GT(g_ball.m.speed, 0);
  EXPECT_NE(g_ball_play.ball_owner, kKicker);
}

// After a kick the active pair is looked at again only for a ball that came
// loose or that the other side touched last.
TEST_F(KickStates, ActivePairRefreshedOnlyForALooseBall) {
  MatchPlayer& k = kicking(0, 40.0f);
  g_ball.state = 1;
  g_ball_play.ball_owner = 0;
  const MatchPlayerArray players = g_match_players;
  const ActivePlayerPair pair = g_active_player_pair[0];
  refresh_active_pair_after_kick(&k);
  EXPECT_TRUE(g_match_players == players);
  EXPECT_TRUE(g_active_player_pair[0] == pair);
}

// A computer player running onto the ball at his feet, pressed to pass to
// the team-mate at (mate_x, mate_z); the ball lies ball_x ahead of him,
// moving along ball_direction at ball_speed. Returns the passer.
MatchPlayer& pass_pressed(int fps_kind, float mate_x, float mate_z, float ball_x = 60.0f,
                          std::uint16_t ball_direction = 0, std::int32_t ball_speed = 3000) {
  kvtest::reset_motion_world();
  kvtest::reset_scenario(12345, fps_kind);
  kvtest::register_catalogue_base_banks();
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kKicker, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 3000, .action_state = 1});
  kvtest::place_scenario_player({.id = kReceiver, .x = mate_x, .z = mate_z, .facing = 0x8000});
  kvtest::place_moving_ball(ball_x, kBallRestHeight, 0.0f, ball_direction, ball_speed);
  g_ball_play.ball_owner = kKicker;
  g_ball_play.touch_ids[0] = kKicker;
  p.control_kind = 2;
  p.receiver = kReceiver;
  p.new_press_bits = 0x4000;  // the pass press
  return p;
}

// Up to a second of frames, until the pressed pass has started a kick motion.
void run_until_kick_motion(const MatchPlayer& p) {
  for (int frame = 0; frame < 60 && !(p.action_state == 5 && p.sub_state >= 16); ++frame)
    kvtest::run_scenario_frames(1);
}

// A computer player running with the ball at his feet is pressed to pass to
// a team-mate well off his facing (about 75 degrees): the run onto the ball
// starts a kick motion within a second and the ball leaves toward the
// receiver, not along the runner's facing.
TEST(KickRun, PressedPassOffTheFacingGoesToTheReceiver) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind);
    MatchPlayer& p = pass_pressed(fps_kind, 620.0f, 2300.0f);
    kvtest::refresh_player_geometry();
    const std::uint16_t to_receiver = p.bearings[kReceiver];
    ASSERT_GT(angle_gap(p.facing, to_receiver), 0x30u);
    int frames = 0;
    for (; frames < 60 && g_ball_play.ball_owner == kKicker; ++frames) kvtest::run_scenario_frames(1);
    ASSERT_NE(g_ball_play.ball_owner, kKicker) << "the pass never left his foot";
    EXPECT_GT(g_ball.m.speed, 6000);
    EXPECT_LE(angle_gap(g_ball.m.direction, to_receiver), 16u)
        << std::hex << g_ball.m.direction << " vs " << to_receiver;
  }
}


// The same press with the receiver on the other side: the kick run starts a
// turning kick, and the runner goes on at the speed the meeting test found
// for it instead of stopping dead while the ball rolls on.
TEST(KickRun, TurningKickStartKeepsTheRunnerGoing) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind);
    MatchPlayer& p = pass_pressed(fps_kind, 620.0f, -2300.0f);
    run_until_kick_motion(p);
    ASSERT_EQ(p.action_state, 5);
    ASSERT_GE(p.sub_state, 16) << "no kick motion started";
    const float x0 = p.x;
    kvtest::run_scenario_frames(4);
    EXPECT_GT(p.speed, 1024);
    EXPECT_GT(p.x - x0, 16.0f);
  }
}


// Carried on, the turning kick meets the ball on motion frame 16, where its
// kick state plays it, and the pass leaves toward the receiver. It is the
// settled run's turning kick (sub-state 49) or, where that does not meet
// the ball at a start frame and the low ball's turning pass does, that one
// (sub-state 48): both are tried at each start frame in turn.
TEST(KickRun, TurningKickPlaysThePassToTheReceiver) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind);
    MatchPlayer& p = pass_pressed(fps_kind, 620.0f, -2300.0f);
    run_until_kick_motion(p);
    ASSERT_EQ(p.action_state, 5);
    ASSERT_TRUE(p.sub_state == kPassSubTurnSettled || p.sub_state == kPassSubTurnLow) << "no turning kick started";
    const std::uint16_t motion = motion_player_of(p)->motion_id;
    int frame = 0;
    for (; frame < 40 && p.collision_class != 3; ++frame) kvtest::run_scenario_frames(1);
    ASSERT_EQ(p.collision_class, 3) << "motion " << motion << ": the kick frame never came";
    const std::uint16_t to_mate = p.bearings[kReceiver];
    EXPECT_LE(angle_gap(g_ball.m.direction, to_mate), 24u)
        << "motion " << motion << " missed the ball or sent it astray" << std::hex << ", ball 0x" << g_ball.m.direction;
  }
}


// A kick of the ahead picker (sub-state 80, motion 260) has played the ball
// and plays out. The motion step chains its follow-up in at frame 0, that
// motion's key frame; the follow-up is no kick, so the ball far off stays
// with its kicker and no second contact is tried.
TEST(KickRun, PlayedOutKickLeavesTheBallWithItsKicker) {
  constexpr std::uint16_t kAheadKick = 260;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind);
    kvtest::reset_motion_world();
    kvtest::reset_scenario(12345, fps_kind);
    kvtest::register_catalogue_base_banks();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKicker, .x = 0.0f, .z = 0.0f, .facing = 0, .motion = kAheadKick, .action_state = 5, .sub_state = 80});
    kvtest::place_moving_ball(2000.0f, kBallRestHeight, 0.0f, 0, 9000);
    MotionPlayer* mp = motion_player_of(k);
    mp->frame = static_cast<float>(motion_length(kAheadKick)) - 3.0f * mp->rate;
    k.collision_class = 3;  // kicked
    g_ball.state = kBallPassed;
    g_ball_play.ball_owner = kKicker;
    g_ball_play.touch_ids[0] = kKicker;
    int frames = 0;
    for (; frames < 10 && k.action_state == 5 && mp->motion_id == kAheadKick; ++frames) kvtest::run_scenario_frames(1);
    ASSERT_NE(mp->motion_id, kAheadKick) << "the kick did not play out";
    EXPECT_EQ(g_ball_play.ball_owner, kKicker);
  }
}

// A passer running at 6000 onto a ball that comes straight at him, his
// team-mate far behind it. Where the pass starts the weak-foot meeting
// (sub-state 66) it starts the kick six frames in, timed so that frame 10,
// where the kick state plays the ball, comes when the ball arrives: the
// kick meets the ball and the pass leaves toward the team-mate.
TEST(KickRun, KickByAbilityMeetsTheBallOnItsContactFrame) {
  struct Case {
    float ball_x, ball_z;
    std::int32_t ball_speed;
  };
  int started = 0;
  for (int fps_kind : {0, 1}) {
    for (const Case& c : {Case{300.0f, 0.0f, 5000}, Case{300.0f, -40.0f, 5000}, Case{500.0f, 0.0f, 2000},
                          Case{500.0f, -40.0f, 5000}}) {
      SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind << ", ball at " << c.ball_x << ", " << c.ball_z);
      kvtest::reset_motion_world();
      kvtest::reset_scenario(12345, fps_kind);
      kvtest::register_catalogue_base_banks();
      MatchPlayer& p =
          kvtest::place_scenario_player({.id = kKicker, .x = 0.0f, .z = 0.0f, .facing = 0, .speed = 6000, .motion = 1});
      p.control_kind = 2;
      p.pad_control = 1;
      p.attack_angle = 0;
      p.move_angle = 0;
      kvtest::place_scenario_player({.id = kReceiver, .x = 4000.0f, .z = 0.0f, .action_state = 7});
      kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z, 0x8000, c.ball_speed);
      g_ball_play.touch_ids[0] = 3;
      g_loose_ball.frames_since_touch = 40.0f;
      kvtest::refresh_player_geometry();
      p.receiver = kReceiver;
      update_pass_aim(&p);
      if (p.action_state != 5 || p.sub_state != 66) continue;
      ++started;
      const std::uint16_t to_mate = p.bearings[kReceiver];
      for (int frame = 0; frame < 30 && g_ball_play.touch_ids[0] != kKicker; ++frame) kvtest::run_scenario_frames(1);
      ASSERT_EQ(g_ball_play.touch_ids[0], kKicker) << "the kick missed the ball";
      EXPECT_LE(angle_gap(g_ball.m.direction, to_mate), 24u) << std::hex << g_ball.m.direction;
    }
  }
  EXPECT_GE(started, 2) << "the weak-foot meeting started in no case";
}

}  // namespace

namespace {

// A passer on the ball, a team-mate ahead of him or out to a side at a
// pass's length, the ball just ahead of him, knocked on slower than he runs
// or coming back at him. Where the pass starts a run-up kick (sub-states 17,
// 19 and 33, which play the ball on motion frame 10) or a kick met on the
// run (sub-state 16, on the key frame), the search has timed the kick to
// frame 10: the kick meets the ball and the pass leaves toward the mate.
TEST(KickRun, RunUpKicksMeetTheBallOnFrameTen) {
  struct Mate {
    float x, z;
  };
  struct Ball {
    float x;
    std::uint16_t direction;
    std::int32_t speed;
  };
  const Mate mates[] = {{3000.0f, 600.0f},  {3000.0f, -600.0f},  {2600.0f, -1500.0f}, {6000.0f, 900.0f},
                        {6000.0f, -900.0f}, {1800.0f, -2400.0f}, {5000.0f, 2500.0f},  {5000.0f, -2500.0f}};
  const Ball balls[] = {{300.0f, 0, 1500}, {90.0f, 0, 3000}, {400.0f, 0x8000, 1500}};
  int started = 0;
  for (int fps_kind : {0, 1}) {
    for (const Ball& b : balls) {
      for (const Mate& c : mates) {
        SCOPED_TRACE(::testing::Message() << "fps kind " << fps_kind << ", ball at " << b.x << " moving 0x" << std::hex
                                          << b.direction << std::dec << ", mate at " << c.x << ", " << c.z);
        MatchPlayer& p = pass_pressed(fps_kind, c.x, c.z, b.x, b.direction, b.speed);
        run_until_kick_motion(p);
        const std::uint16_t sub = p.sub_state;
        if (p.action_state != 5 || (sub != 16 && sub != 17 && sub != 19 && sub != 33)) continue;
        ++started;
        const std::uint16_t motion = motion_player_of(p)->motion_id;
        for (int frame = 0; frame < 40 && p.collision_class != 3; ++frame) kvtest::run_scenario_frames(1);
        ASSERT_EQ(p.collision_class, 3) << "motion " << motion << ": the kick frame never came";
        EXPECT_EQ(g_ball_play.touch_ids[0], kKicker) << "motion " << motion << " missed the ball";
        EXPECT_LE(angle_gap(g_ball.m.direction, p.bearings[kReceiver]), 24u)
            << "motion " << motion << " sent the ball astray" << std::hex << ", ball 0x" << g_ball.m.direction;
      }
    }
  }
  EXPECT_GE(started, 24) << "too few run-up kicks started";
}

}  // namespace
