// The first-time kick at an arriving ball (action state 9): the run at the
// ball, the target, the kick by the press count and its bookkeeping, and
// the hand-over of both sides' players who go for the ball.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/pass_target.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKicker = 9;  // side 0, attacking toward +x
constexpr std::uint8_t kMate = 10;
constexpr std::uint8_t kOpponent = 15;
constexpr std::uint8_t kOtherMate = 7;

using first_time_shot_fields::press_count;
using first_time_shot_fields::run_speed;
using kvtest::kRates;
using kvtest::RateCase;

MatchPlayer& kicker_at(float x, float z, std::uint16_t facing, std::uint8_t state = 9, std::uint16_t sub = 0) {
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kKicker, .x = x, .z = z, .facing = facing, .action_state = state, .sub_state = sub});
  p.control_kind = 2;
  g_active_player_pair[0].active = kKicker;
  return p;
}

MatchPlayer& figure(std::uint8_t id, float x, float z, std::uint16_t facing = 0) {
  return kvtest::place_scenario_player({.id = id, .x = x, .z = z, .facing = facing, .action_state = 7});
}

void aim_at(MatchPlayer& p, float x, float z) {
  pass_fields::target_x(&p) = static_cast<std::int32_t>(x);
  pass_fields::target_z(&p) = static_cast<std::int32_t>(z);
}

// Where the live ball first comes back down to the ground (its path run on
// from the launch), and how far it travelled to get there.
struct Landing {
  float x = 0.0f, z = 0.0f;
  bool found = false;
};
Landing landing_of_live_ball() {
  simulate_ball_frames(kPredictionFrames);
  Landing l;
  bool rose = false;
  for (int i = 0; i < prediction_length(); ++i) {
    const float y = g_ball.prediction.y[i];
    if (y < kBallRestHeight - 64.0f) rose = true;
    if (rose && y >= kBallRestHeight - 1.0f) {
      l = {g_ball.prediction.x[i], g_ball.prediction.z[i], true};
      break;
    }
  }
  return l;
}

class FirstTimeShotFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// A ball played across the kicker: in state 9 he runs to meet it and plays
// it first time, at the contact frame of his motion, toward the point the
// target choice named; he is its newest toucher and the ball goes away
// toward that point. The meeting motions here (the timed kick 201 from the
// side, the foot motion 260 for the ball from behind) are run so that their
// first contact point meets the ball: a foot that swung forward before the
// strike would pass the ball by the key frame and the kick would never fire.
TEST_P(FirstTimeShotFixture, MeetsTheArrivingBallAndKicksItTowardTheTarget) {
  struct Case {
    const char* name;
    float ball_x, ball_z;
  };
  // Each ball is rolled at a point just in front of him, clear of the
  // parked players, fast enough to get there (a ball rolled at this speed
  // stops some 2,300 units on).
  const Case cases[] = {
      {"across from the side", 1700.0f, 2000.0f},
      {"from behind", 0.0f, 5000.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(c.ball_x, kBallRestHeight, c.ball_z,
                              angle_to_point(c.ball_x, c.ball_z, 1700.0f, 5000.0f), 9000);
    g_ball_play.touch_ids[0] = kOtherMate;
    g_loose_ball.frames_since_touch = 30.0f;
    MatchPlayer& p = kicker_at(1500.0f, 5000.0f, 0x0000);
    kvtest::refresh_player_geometry();
    bool kicked = false;
    std::uint16_t ball_dir = 0;
    float bx = 0.0f, bz = 0.0f;
    for (int i = 0; i < 3 * g_sim_rate.sim_fps && !kicked; ++i) {
      const bool in_state_9 = p.action_state == 9;
      kvtest::run_scenario_frames(1);
      // The kick leaves the ball placed (flight state 4) and the ball's own
      // update later in the frame sets it flying: read the state that update
      // started from.
      if (in_state_9 && g_ball_play.touch_ids[0] == kKicker && g_ball.prev_flight_state == 4) {
        kicked = true;
        ball_dir = g_ball.m.direction;
        bx = g_ball.m.x;
        bz = g_ball.m.z;
      }
    }
    ASSERT_TRUE(kicked) << c.name << " " << GetParam().name;
    const std::uint16_t to_target = angle_to_point(bx, bz, static_cast<float>(pass_fields::target_x(&p)),
                                                   static_cast<float>(pass_fields::target_z(&p)));
    EXPECT_LE(angle_gap(ball_dir, to_target), 24u) << c.name << " " << GetParam().name;
    EXPECT_GE(g_ball.m.speed, 10240) << c.name;
  }
}

// In a meeting motion the kick fires at the contact frame only: one frame
// before it the ball at his foot is left alone, at it the ball is played
// toward the target and he is its newest toucher.
TEST_P(FirstTimeShotFixture, KicksAtTheContactFrameOnly) {
  struct Case {
    const char* name;
    std::uint16_t sub;
    std::uint16_t motion;
  };
  const Case cases[] = {{"close timed kick", 8, 15}, {"mid-range timed kick", 9, 201}, {"long kick", 4, 243}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kicker_at(1500.0f, 5000.0f, 0x0000, 9, c.sub);
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    const int key = motion_key_frame(c.motion);
    set_motion(mp, c.motion, static_cast<std::uint8_t>(key - 2));
    mp->rate = 1.0f;
    motion_contact_point(&p, c.motion, key, p.facing, 0);
    kvtest::place_ball_held_path(g_bone_world_position.x, kBallRestHeight, g_bone_world_position.z, 0x8000, 0);
    g_ball_play.touch_ids[0] = kOtherMate;
    g_loose_ball.frames_since_touch = 30.0f;
    aim_at(p, 9000.0f, 3000.0f);
    p.receiver = 0;
    kvtest::refresh_player_geometry();
    kvtest::run_scenario_frames(1);
    EXPECT_NE(g_ball_play.touch_ids[0], kKicker) << c.name << " one frame early";
    kvtest::run_scenario_frames(1);
    ASSERT_EQ(g_ball_play.touch_ids[0], kKicker) << c.name << " " << GetParam().name;
    EXPECT_GE(g_ball.m.speed, 10240) << c.name;
    const std::uint16_t to_target = angle_to_point(g_ball.m.x, g_ball.m.z, 9000.0f, 3000.0f);
    EXPECT_LE(angle_gap(g_ball.m.direction, to_target), 24u) << c.name;
  }
}

// Every motion sub-state ends: once its motion has played out without a
// kick (the ball held by someone else) the player goes back to play instead
// of standing in state 9.
TEST_P(FirstTimeShotFixture, MotionSubStatesPlayOutAndResume) {
  struct Case {
    std::uint16_t sub;
    std::uint16_t motion;
  };
  const Case cases[] = {{3, 12}, {4, 243}, {5, 11}, {8, 15}, {9, 201}, {10, 9}, {11, 774}, {12, 13}, {13, 14}};
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(-3000.0f, kBallRestHeight, 2000.0f, 0x4000, 0);
    g_ball_play.ball_owner = 5;
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kKicker, .x = 3000.0f, .z = 5000.0f, .motion = c.motion, .action_state = 9, .sub_state = c.sub});
    p.control_kind = 2;
    int frames = 0;
    while (p.action_state == 9 && frames < 4 * g_sim_rate.sim_fps) {
      kvtest::run_scenario_frames(1);
      ++frames;
    }
    EXPECT_NE(p.action_state, 9) << "sub-state " << c.sub << " " << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FirstTimeShotFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

class FirstTimeShotKick : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // The kicker with the ball at his feet (its path held there), a target
  // point and press count set, ready for the contact.
  static MatchPlayer& ready(std::uint8_t presses, float tx, float tz, float z = 1000.0f) {
    MatchPlayer& p = kicker_at(5000.0f, z, angle_to_point(5000.0f, z, tx, tz), 9, 3);
    kvtest::place_ball_held_path(5060.0f, kBallRestHeight, z, p.facing, 0);
    g_ball_play.touch_ids[0] = kOtherMate;
    press_count(&p) = presses;
    run_speed(&p) = 3000;
    p.receiver = 0;
    aim_at(p, tx, tz);
    kvtest::refresh_player_geometry();
    return p;
  }
};

// The kick kind follows the press count: no press a shot (the ball driven
// in low), one a lofted pass (lift at least 32), two a cross played to the
// far side of the box with little lift. Every kind launches between 10240
// and 40960, posts the pass event and files the kind as the kick kind.
TEST_F(FirstTimeShotKick, KickKindFollowsThePressCount) {
  struct Case {
    const char* name;
    std::uint8_t presses;
    float tx, tz;
    bool cross;
  };
  const Case cases[] = {
      {"shot", 0, 13000.0f, 200.0f, false},
      {"lofted pass", 1, 11000.0f, -2500.0f, false},
      {"cross", 2, 11000.0f, 0.0f, true},
      {"many presses still a cross", 5, 11000.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = ready(c.presses, c.tx, c.tz);
    execute_first_time_kick(&p);
    EXPECT_EQ(g_ball_play.touch_ids[0], kKicker) << c.name;
    EXPECT_GE(g_ball.m.speed, 10240) << c.name;
    EXPECT_LE(g_ball.m.speed, 40960) << c.name;
    EXPECT_EQ(g_rule_event.current.code, kEventPass) << c.name;
    EXPECT_EQ(p.kick_kind, c.cross ? 2 : c.presses) << c.name;
    if (c.cross) {
      // The kicker stands at z 1000: the cross goes to the far side (-2344).
      EXPECT_EQ(pass_fields::target_z(&p), -2344) << c.name;
      EXPECT_GE(pass_fields::target_x(&p), 10649) << c.name;
      EXPECT_LT(pass_fields::target_x(&p), 10649 + 512) << c.name;
      EXPECT_EQ(press_count(&p), 2) << c.name;
    }
  }
}

// The speed search carries a lofted pass to its target: the ball, run on
// under the ball physics, comes down within a quarter of the distance of
// the point aimed at.
TEST_F(FirstTimeShotKick, LoftedPassComesDownNearItsTarget) {
  const float targets[][2] = {{9000.0f, 1000.0f}, {11000.0f, -2000.0f}};
  for (const auto& t : targets) {
    SetUp();
    MatchPlayer& p = ready(1, t[0], t[1]);
    const float bx = g_ball.m.x, bz = g_ball.m.z;
    const float aimed = std::hypot(t[0] - bx, t[1] - bz);
    execute_first_time_kick(&p);
    const Landing l = landing_of_live_ball();
    ASSERT_TRUE(l.found) << t[0];
    const float carried = std::hypot(l.x - bx, l.z - bz);
    EXPECT_NEAR(carried, aimed, aimed / 4.0f) << t[0];
    EXPECT_LT(std::hypot(l.x - t[0], l.z - t[1]), aimed / 3.0f) << t[0];
  }
}

// The bookkeeping of the kick: the touch clock set back 3 to 6 frames, the
// re-touch lock, flight state 4, the kicker's contact mode 3, and the ball
// marked as a shot at goal (ball state 3).
TEST_F(FirstTimeShotKick, KickLeavesTheBookkeeping) {
  MatchPlayer& p = ready(0, 13000.0f, 0.0f);
  execute_first_time_kick(&p);
  EXPECT_LE(g_loose_ball.frames_since_touch, -3.0f);
  EXPECT_GE(g_loose_ball.frames_since_touch, -6.0f);
  EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[3]);
  EXPECT_EQ(g_ball.m.flight_state, 4);
  EXPECT_EQ(p.collision_class, 3);
  EXPECT_EQ(g_ball.state, 3);
}

// Outside play the kick never becomes a cross, and at a corner it is
// always the shot kind, whatever was pressed.
TEST_F(FirstTimeShotKick, OutsidePlayTheKindIsChosenByTheKick) {
  for (std::uint8_t presses : {0, 1, 2}) {
    SetUp();
    MatchPlayer& p = ready(presses, 11000.0f, 0.0f);
    set_game_state(1, kSituationCorner);
    execute_first_time_kick(&p);
    EXPECT_EQ(press_count(&p), 0) << int(presses);
    SetUp();
    MatchPlayer& q = ready(presses, 11000.0f, 0.0f);
    set_game_state(1, kSituationFreeKick);
    execute_first_time_kick(&q);
    EXPECT_LE(press_count(&q), 1) << int(presses);
    EXPECT_GE(g_ball.m.speed, 10240);
    EXPECT_LE(g_ball.m.speed, 40960);
  }
}

// The hand-over after the kick re-picks who goes for the ball on both
// sides: after a shot the receiver runs for it as his side's active player
// and the opponent nearest the drop is sent at it; after a cross (played to
// the far side of the box) both sides' first arrivals are sent (state 27)
// and become the active players.
TEST_F(FirstTimeShotKick, HandOverSendsBothSidesAfterTheBall) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    float mate_x, mate_z;  // the cross goes to the far post
  };
  const Case cases[] = {{"shot to a receiver", 0, 10300.0f, -6200.0f}, {"cross", 2, 10000.0f, 1800.0f}};
  for (const Case& c : cases) {
    SetUp();
    // Out on the wing, clear of the parked players.
    MatchPlayer& p = ready(c.kind, 10500.0f, -6500.0f, -5000.0f);
    MatchPlayer& mate = figure(kMate, c.mate_x, c.mate_z);
    MatchPlayer& opp = figure(kOpponent, 10000.0f, -6800.0f, 0x8000);
    kvtest::refresh_player_geometry();
    p.receiver = c.kind == 0 ? kMate : 0;
    execute_first_time_kick(&p);
    const std::uint8_t ours = g_active_player_pair[0].active, theirs = g_active_player_pair[1].active;
    ASSERT_TRUE(theirs >= 13 && theirs <= 22) << c.name;
    EXPECT_EQ(ours, kMate) << c.name;
    EXPECT_EQ(mate.action_state, 27) << c.name;
    EXPECT_EQ(player_by_id(theirs).action_state, 27) << c.name;
    if (c.kind == 0) {
      // The defender nearest the drop goes for the shot's rebound.
      EXPECT_EQ(theirs, kOpponent) << c.name;
      EXPECT_EQ(opp.action_state, 27) << c.name;
    }
  }
}

// The first-time touch (state 42) of a player up the pitch plays the ball
// on with the first-time kick at its key frame, toward the point chosen
// for it (within the reach of his touch motion).
TEST_F(FirstTimeShotKick, FirstTimeTouchUpThePitchKicksTowardItsTarget) {
  MatchPlayer& p = kicker_at(6000.0f, -5000.0f, angle_to_point(6000.0f, -5000.0f, 9000.0f, -1000.0f), 42, 2);
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  const int key = motion_key_frame(15);
  set_motion(mp, 15, static_cast<std::uint8_t>(key));
  motion_contact_point(&p, 15, key, p.facing, 0);
  kvtest::place_ball_held_path(g_bone_world_position.x, kBallRestHeight, g_bone_world_position.z, 0x8000, 0);
  g_ball_play.touch_ids[0] = kOtherMate;
  g_loose_ball.frames_since_touch = 30.0f;
  aim_at(p, 9000.0f, -1000.0f);
  p.receiver = 0;
  run_speed(&p) = 2000;
  kvtest::refresh_player_geometry();
  player_state_42_update(&p);
  ASSERT_EQ(p.sub_state, 3);
  EXPECT_EQ(g_ball_play.touch_ids[0], kKicker);
  EXPECT_GE(g_ball.m.speed, 10240);
  EXPECT_LE(angle_gap(g_ball.m.direction, angle_to_point(g_ball.m.x, g_ball.m.z, 9000.0f, -1000.0f)), 24u);
  // Played as a first-time shot, not a plain kick along the aim.
  EXPECT_EQ(g_ball.state, 3);
  EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[3]);
}

// The receiver choice: a team-mate nearer than 4096 is never a candidate,
// one at 4096 may be; one not beyond x 7193 or wider than 6184 is not.
TEST_F(FirstTimeShotKick, CandidateNeedsRoomDepthAndWidth) {
  struct Case {
    const char* name;
    float mate_x, mate_z;
    bool accepted;
  };
  const Case cases[] = {
      {"4095 away", 5000.0f + 4095.0f, 1000.0f, false},
      {"4096 away", 5000.0f + 4096.0f, 1000.0f, true},
      {"not deep enough", 7193.0f, 5500.0f, false},
      {"too wide", 9500.0f, 6300.0f, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = ready(0, 12000.0f, 0.0f);
    p.control_kind = 0;
    const MatchPlayer& m = figure(kMate, c.mate_x, c.mate_z);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(first_time_kick_candidate(&p, &m), c.accepted) << c.name;
  }
}

// A receiver's target is never put beyond the goal-side limit: 11545 plus
// a sixteenth of his distance for a central receiver, 12953 for one wide.
TEST_F(FirstTimeShotKick, ReceiverTargetStaysShortOfTheGoalLine) {
  struct Case {
    const char* name;
    float mate_x, mate_z;
  };
  const Case cases[] = {{"central", 11800.0f, 600.0f}, {"wide", 12700.0f, 3000.0f}};
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SetUp();
      kvtest::reset_scenario(seed);
      MatchPlayer& p = ready(0, 12000.0f, 0.0f, 1000.0f);
      p.control_kind = 0;
      MatchPlayer& m = figure(kMate, c.mate_x, c.mate_z, 0x0000);
      m.vx = 60.0f;
      kvtest::refresh_player_geometry();
      const std::uint8_t r = choose_first_time_kick_target(&p);
      ASSERT_EQ(r, kMate) << c.name;
      const std::int32_t o = static_cast<std::int32_t>(std::hypot(m.x - p.x, m.z - p.z));
      const std::int32_t limit = std::abs(m.z) <= 1323.0f ? 11545 + o / 16 : 12953;
      EXPECT_LE(pass_fields::target_x(&p), std::max(limit, static_cast<std::int32_t>(m.x) + 128)) << c.name;
    }
  }
}

// The run-up: both command bits 0x0800 and 0x0200 hand him over to running
// with the ball; the trap button hands over to the trap (state 64) with the
// press count 1; a second press in sub-state 12 returns him to sub-state 2.
TEST_F(FirstTimeShotKick, RunUpButtonsLeaveTheState) {
  struct Case {
    const char* name;
    std::uint16_t sub;
    std::uint32_t held;
    std::int32_t pressed;
    std::uint8_t presses_before;
    std::uint8_t state_after;
    std::uint16_t sub_after;
  };
  const Case cases[] = {
      {"both run buttons", 2, 0x0A00, 0, 0, 1, 0},
      {"trap button", 2, 0x4000, 0, 0, 64, 0},
      {"second press while turning", 12, 0, 0x2000, 1, 9, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    kvtest::place_moving_ball(2000.0f, kBallRestHeight, -3000.0f, 0x2000, 3000);
    g_ball_play.touch_ids[0] = kOtherMate;
    g_loose_ball.frames_since_touch = 30.0f;
    MatchPlayer& p = kicker_at(5000.0f, 1000.0f, 0x0000, 9, c.sub);
    p.control_kind = 0;
    kvtest::refresh_player_geometry();
    press_count(&p) = c.presses_before;
    p.command_bits = c.held;
    p.new_press_bits = c.pressed;
    player_state_9_update(&p);
    EXPECT_EQ(p.action_state, c.state_after) << c.name;
    EXPECT_EQ(p.sub_state, c.sub_after) << c.name;
    if (c.state_after == 64) {
      EXPECT_EQ(press_count(&p), 1) << c.name;
    }
    if (c.sub_after == 2) {
      EXPECT_EQ(press_count(&p), 2) << c.name;
    }
  }
}

// A ball about to cross the goal line starts the kick choice at once from
// the run (sub-state 1 moves on to 2 the same frame) even far from him.
TEST_F(FirstTimeShotKick, BallAboutToLeaveStartsTheKickAtOnce) {
  kvtest::place_moving_ball(13300.0f, kBallRestHeight, 4000.0f, 0x0000, 6000);
  g_ball_play.touch_ids[0] = kOtherMate;
  g_loose_ball.frames_since_touch = 30.0f;
  MatchPlayer& p = kicker_at(4000.0f, -3000.0f, 0x0000, 9, 1);
  kvtest::refresh_player_geometry();
  player_state_9_update(&p);
  EXPECT_EQ(p.action_state, 9);
  EXPECT_GE(p.sub_state, 2);
}

// The entry sub-state resets the run: gauge 0, frames waited 0, the run
// speed kept to his top speed, the aim the facing at entry, and the
// run-up contact mode 4.
TEST_F(FirstTimeShotKick, EntryResetsTheRun) {
  kvtest::place_moving_ball(-3000.0f, kBallRestHeight, 3000.0f, 0x4000, 500);
  MatchPlayer& p = kicker_at(5000.0f, 0.0f, 0x1234, 9, 0);
  p.control_kind = 0;
  p.speed = 3000;
  p.top_speed = 2500;
  p.state_bytes[2] = 40;
  p.state_bytes[3] = 99;
  press_count(&p) = 3;
  kvtest::refresh_player_geometry();
  player_state_9_update(&p);
  EXPECT_EQ(p.state_bytes[2], 0);
  EXPECT_LE(p.state_bytes[3], 1);
  EXPECT_EQ(press_count(&p), 0);
  EXPECT_EQ(run_speed(&p), 2500);
  EXPECT_EQ(first_time_shot_fields::aim_angle(&p), 0x1234);
}

}  // namespace
