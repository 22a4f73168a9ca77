// Meeting a travelling ball at a chosen frame and over several start
// frames: the gates of the candidate test and their stops, an accepted
// candidate's work results, the start sequence, the pickers' fixed answers,
// and the predicates they lean on (contested points, the turn speed, the
// height pick, the pair partner).
#include <gtest/gtest.h>

#include <string>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_start.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

namespace {

class MeetAtFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The motion records as the plain test world has them, whatever motion
    // banks an earlier test registered.
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    g_loose_ball.frames_since_touch = 100.0f;
  }
  // The whole predicted path at one point `ahead` units in front of the
  // frame-0 contact point of the motion (facing 0), the ball rolling at him.
  static void ball_waiting_ahead(MatchPlayer& p, std::uint16_t motion, float ahead, float height = kBallRestHeight) {
    motion_contact_point(&p, motion, 0, p.facing, 0);
    const float x = g_bone_world_position.x + ahead, z = g_bone_world_position.z;
    kvtest::place_ball_held_path(x, height, z, 0x8000, 1000);
    kvtest::refresh_player_geometry();
  }
  // The other side's line-up stands across the pitch at x 9000, straight
  // ahead of the runner and in line beyond his ball point: moved behind
  // him, so that only the opponents a scene places count at the point.
  static void other_side_behind() {
    for (std::uint8_t id = 12; id <= 22; ++id) player_by_id(id).x = -6000.0f;
    kvtest::refresh_player_geometry();
  }
};

constexpr std::int32_t kSpeed = 1234;

MatchPlayer& runner() {
  return kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .speed = kSpeed, .motion = 0});
}
bool try_motion(MatchPlayer& p, std::uint16_t m, std::int32_t cap, int flag = 0) {
  return try_meet_ball_at_frame(&p, m, 0, 0, 10, 0, cap, player_motion_rate(&p), flag);
}

// A ball 12 units beyond the contact point needs 3072 (the distance at 256
// per unit); the cap by motion decides.
TEST_F(MeetAtFrame, SpeedCapByMotion) {
  struct Case {
    std::uint16_t motion;
    float ahead;
    std::int32_t cap;
    bool accepted;
  };
  for (const Case c : {Case{999, 12.0f, 2048, false}, Case{999, 12.0f, 4096, true},  // the caller's cap
                       Case{304, 12.0f, 2048, false}, Case{304, 12.0f, 4096, true},  // unchanged
                       Case{230, 12.0f, 2048, true},                                 // 4096
                       Case{235, 12.0f, 8192, false}, Case{235, 8.0f, 8192, true},   // 2048
                       Case{584, 12.0f, 8192, false}, Case{584, 8.0f, 8192, true},   // at least 2560
                       Case{902, 18.0f, 2048, true}, Case{902, 22.0f, 8192, false}}) {  // 5120
    MatchPlayer& p = runner();
    other_side_behind();
    ball_waiting_ahead(p, c.motion, c.ahead);
    EXPECT_EQ(try_motion(p, c.motion, c.cap), c.accepted) << c.motion << " " << c.ahead << " " << c.cap;
    if (!c.accepted) {
      EXPECT_EQ(g_player_frame.meet_speed, static_cast<std::int32_t>(c.ahead * 256.0f)) << c.motion;
    }
  }
}

// Each gate refuses before the speed test (the needed speed stays his own)
// and some of them stop his run at the ball (easing off, no ball contact).
TEST_F(MeetAtFrame, GatesRefuseAndStopTheRun) {
  struct Case {
    const char* name;
    void (*setup)(MatchPlayer&);
    bool stops;
    std::uint8_t ball_owner_after;
  };
  const Case cases[] = {
      {"holder knocks on", [](MatchPlayer&) { g_ball_play.ball_controller = 5; }, false, 5},
      {"touch block", [](MatchPlayer&) { g_ball.contact_lock = 1; }, false, 0},
      {"ball too high", [](MatchPlayer&) { for (float& y : g_ball.prediction.y) y = -600.0f; }, false, 0},
      {"situation 3", [](MatchPlayer&) { set_game_state(1, 3); }, false, 0},
      {"keeper holds", [](MatchPlayer&) { g_ball_play.keeper_ball_flag = 1; }, true, 0},
      {"fresh touch by another",
       [](MatchPlayer& p) {
         p.action_state = 5;
         g_ball_play.touch_ids[0] = 15;
         g_loose_ball.frames_since_touch = 0.0f;
       },
       true, 0},
      {"another owns the ball",
       [](MatchPlayer& p) {
         p.action_state = 9;
         g_ball_play.ball_owner = 15;
       },
       true, 15},
      {"point out of reach", [](MatchPlayer&) { for (float& x : g_ball.prediction.x) x += 700.0f; }, false, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = runner();
    ball_waiting_ahead(p, 235, 4.0f);
    ASSERT_TRUE(try_motion(p, 235, 4096)) << c.name;
    p.collision_class = 3;
    c.setup(p);
    EXPECT_FALSE(try_motion(p, 235, 4096)) << c.name;
    EXPECT_EQ(g_player_frame.meet_speed, kSpeed) << c.name;
    EXPECT_EQ(g_ball_play.ball_owner, c.ball_owner_after) << c.name;
    if (c.stops) {
      EXPECT_EQ(p.action_state, 24) << c.name;
      EXPECT_EQ(p.sub_state, 0) << c.name;
      EXPECT_EQ(p.collision_class, 0) << c.name;
    } else {
      EXPECT_NE(p.action_state, 24) << c.name;
      EXPECT_EQ(p.collision_class, 3) << c.name;
    }
  }
}

TEST_F(MeetAtFrame, RelaxedFlagSkipsTheGiveUpStop) {
  MatchPlayer& p = runner();
  ball_waiting_ahead(p, 235, 4.0f);
  p.action_state = 5;
  g_ball_play.ball_owner = 15;
  EXPECT_TRUE(try_motion(p, 235, 4096, 1));
  EXPECT_EQ(p.action_state, 5);
  EXPECT_FALSE(try_motion(p, 235, 4096, 0));
  EXPECT_EQ(p.action_state, 24);
}

TEST_F(MeetAtFrame, OpponentAtThePointRefusesTheVolleys) {
  MatchPlayer& p = runner();
  other_side_behind();
  ball_waiting_ahead(p, 584, 4.0f);
  ASSERT_TRUE(try_motion(p, 584, 4096));
  MatchPlayer& o = kvtest::place_scenario_player({.id = 15, .x = g_ball.prediction.x[10] + 60.0f,
                                                   .z = g_ball.prediction.z[10], .facing = 0x8000, .motion = 0});
  (void)o;
  EXPECT_EQ(ball_point_contested(&p, 10, 25600), 1);
  EXPECT_FALSE(try_motion(p, 584, 4096));
  // Other motions do not ask.
  ball_waiting_ahead(p, 235, 4.0f);
  EXPECT_TRUE(try_motion(p, 235, 4096));
}

TEST_F(MeetAtFrame, ContestedPointAnswersTheKeeperFirst) {
  // The ball waits ahead of the cross 257.
  MatchPlayer& p = runner();
  other_side_behind();
  ball_waiting_ahead(p, 257, 4.0f);
  EXPECT_EQ(ball_point_contested(&p, 10, 4096), 0);
  // The ball in his attacking half: the opposing keeper at the point, an
  // outfield opponent on it too.
  p = kvtest::place_scenario_player({.id = 5, .x = 8000.0f, .facing = 0, .speed = kSpeed, .motion = 0});
  ball_waiting_ahead(p, 257, 4.0f);
  kvtest::place_scenario_player({.id = 15, .x = g_ball.prediction.x[10] + 20.0f, .z = g_ball.prediction.z[10]});
  EXPECT_EQ(ball_point_contested(&p, 10, 4096), 1);
  kvtest::place_scenario_player({.id = 12, .x = g_ball.prediction.x[10] + 40.0f, .z = g_ball.prediction.z[10]});
  EXPECT_EQ(ball_point_contested(&p, 10, 4096), 2);
}

TEST_F(MeetAtFrame, AcceptedCandidateStartsWithTheCommonSequence) {
  MatchPlayer& p = runner();
  ball_waiting_ahead(p, 235, 4.0f);
  EXPECT_EQ(pick_meet_motion_235(&p, 0x0100, 0, 4096), 1);
  const MotionPlayer* mp = motion_player_of(p);
  EXPECT_EQ(mp->motion_id, 235);
  EXPECT_EQ(p.wanted_angle, 0x0100);
  // The ball is left for the motion's contact: the player is not its owner.
  EXPECT_EQ(g_ball_play.ball_owner, 0);
}

TEST_F(MeetAtFrame, Picker235AnswersBySpeedWhenNothingFits) {
  for (const auto& [speed, expected] : {std::pair{0, 255}, std::pair{1024, 255}, std::pair{1025, 0}}) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = speed, .motion = 0});
    ball_waiting_ahead(p, 235, 4.0f);
    g_ball.contact_lock = 1;
    EXPECT_EQ(pick_meet_motion_235(&p, 0, 0, 4096), expected) << speed;
    EXPECT_EQ(motion_player_of(p)->motion_id, 0);
  }
}

TEST_F(MeetAtFrame, LowRunPickerWaitsWhileTheBallIsOwned) {
  MatchPlayer& p = runner();
  ball_waiting_ahead(p, 776, 4.0f);
  g_ball_play.ball_owner = 15;
  EXPECT_FALSE(pick_meet_motion_low_run(&p, 0, 0, 1));
  EXPECT_EQ(p.action_state, 0);
  EXPECT_EQ(motion_player_of(p)->motion_id, 0);
}

TEST_F(MeetAtFrame, SpeedKeptThroughATurn) {
  struct Case {
    std::int32_t speed;
    std::uint16_t a, b;
    std::int32_t s, d, kept;
  };
  // Gaps are in 1/256 turns (256 angle units each).
  for (const Case c : {Case{2048, 0, 0x4000, 5000, 64, 5000},        // slow runner
                       Case{4000, 0, 16 * 256, 5000, 64, 5000},      // small turn
                       Case{4000, 0, 96 * 256, 5000, 64, 1024},      // sharp turn
                       Case{4000, 0, 96 * 256, 800, 64, 800},
                       Case{4000, 0, 32 * 256, 5000, 64, 5000 * 64 / (64 + 16)},   // halved gap
                       Case{4000, 0, 48 * 256, 5000, 64, 5000 * 64 / (64 + 48)}}) {
    MatchPlayer& p = runner();
    p.speed = c.speed;
    EXPECT_EQ(speed_after_turn(&p, c.a, c.b, c.s, c.d), c.kept) << c.speed << " " << c.b;
  }
}

TEST_F(MeetAtFrame, OwnPlayerOrPairPartner) {
  MatchPlayer& p = runner();
  g_active_player_pair[0] = {5, 7};
  EXPECT_EQ(pair_partner(&p), 7);
  EXPECT_EQ(own_player_or_partner(&p, 0), 0);
  EXPECT_EQ(own_player_or_partner(&p, 9), 9);
  EXPECT_EQ(own_player_or_partner(&p, 15), 7);
  g_active_player_pair[0] = {6, 5};
  EXPECT_EQ(pair_partner(&p), 6);
  EXPECT_EQ(own_player_or_partner(&p, 15), 6);
  g_active_player_pair[0] = {5, 255};
  EXPECT_EQ(own_player_or_partner(&p, 15), player_slot_record(1).id);
}

TEST_F(MeetAtFrame, HeightPickTakesTheNearestContact) {
  MatchPlayer& p = runner();
  for (std::uint16_t m : {773, 778, 776}) {
    motion_contact_height(&p, m, 0);
    const float h = g_bone_world_position.y;
    for (float& y : g_ball.prediction.y) y = h;
    const std::uint16_t picked = height_pick_773(&p, 10);
    motion_contact_height(&p, picked, 0);
    EXPECT_EQ(g_bone_world_position.y, h) << m;
    EXPECT_TRUE(height_within_64(&p, 0, h + 64.0f));
    EXPECT_FALSE(height_within_64(&p, 0, h - 65.0f));
  }
}

}  // namespace

namespace {

class BallFlight : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  static void ball_path_at(float x, float y, float z, std::uint16_t direction, std::int32_t speed, float vs) {
    kvtest::place_moving_ball(x, y, z, direction, speed);
    g_ball.m.vertical_speed = vs;
    for (int i = 0; i < kPredictionFrames; ++i) {
      g_ball.prediction.x[i] = x;
      g_ball.prediction.y[i] = y;
      g_ball.prediction.z[i] = z;
    }
    kvtest::refresh_player_geometry();
  }
};

TEST_F(BallFlight, BallAtTheUpperBody) {
  struct Case {
    float height;
    float vertical_speed;
    std::uint16_t direction;
    bool arrives;
  };
  // Heights for the default build (no height bonus): the band is -368..-206.
  for (const Case c : {Case{-300.0f, 400.0f, 20 * 256, true}, Case{-300.0f, 300.0f, 20 * 256, false},
                       Case{-28.0f, 400.0f, 20 * 256, false}, Case{-500.0f, 400.0f, 20 * 256, false},
                       Case{-300.0f, 400.0f, 40 * 256, false}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = 17});
    p.move_angle = 0;
    ball_path_at(p.x + 20.0f, c.height, p.z, c.direction, 2000, c.vertical_speed);
    EXPECT_EQ(ball_arrives_at_upper_body(&p), c.arrives) << c.height << " " << c.vertical_speed << " " << c.direction;
  }
}

TEST_F(BallFlight, RunTurnedAwayFromTheBallsLine) {
  struct Case {
    std::uint16_t motion;
    std::int32_t ball_speed;
    bool turned;
  };
  for (const Case c : {Case{17, 5000, false}, Case{17, 500, true}, Case{1, 500, false}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0, .motion = c.motion});
    p.collision_class = 3;
    // The ball 500 ahead, crossing at right angles; he runs along its line.
    const std::uint16_t across = 0x4000;
    ball_path_at(p.x + 500.0f, kBallRestHeight, p.z, across, c.ball_speed, 0.0f);
    p.move_angle = static_cast<std::uint16_t>(p.ball_angle + across);
    p.chase_angle = p.ball_angle;
    const std::uint16_t a = g_ball.m.direction;
    const std::uint16_t result = adjust_run_direction(&p, a);
    EXPECT_EQ(result != a, c.turned) << c.motion << " " << c.ball_speed;
    EXPECT_EQ(p.collision_class, c.turned ? 0 : 3);
  }
}

// The meeting-motion start: listed motions take their own sub-state of
// state 14 and the take-over 848 runs on in state 2. Any other motion is
// replaced, once the ball is played (which sets his run toward the ball's
// point), by the straight touch when he runs fast close to the play
// direction, or by a turn touch when he runs fast across it in a turnable
// motion. The ball waits 3000 units away, off the play direction.
TEST(StartMeetingMotion, StateAndMotionByMotionSpeedAndRunDirection) {
  struct Case {
    std::uint16_t motion;
    float ball_dist;
    std::uint16_t ball_off;  // the ball's bearing off the play direction
    std::uint8_t state;
    std::uint16_t sub;
    std::uint16_t plays;
  };
  const Case cases[] = {
      {794, 3000.0f, 0, 14, 8, 794},        {842, 3000.0f, 0, 14, 18, 842},
      {848, 3000.0f, 0, 2, 210, 848},
      {451, 3000.0f, 0x0800, 14, 8, 793},   {451, 3000.0f, 0x8000, 14, 16, 800},
      {451, 3000.0f, 0x4000, 14, 16, 798},  {452, 3000.0f, 0x8000, 14, 16, 452},
  };
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    const std::uint16_t d = 0x2000;
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = d, .action_state = 27});
    const auto a = static_cast<std::uint16_t>(d + c.ball_off);
    const auto r = static_cast<std::int32_t>(c.ball_dist);
    kvtest::place_ball_held_path(p.x + static_cast<float>(dir_step_x(a, r)), kBallRestHeight,
                                 p.z + static_cast<float>(dir_step_z(a, r)), 0, 0);
    g_player_frame.meet_speed = 2500;
    g_player_frame.meet_direction = 0x2100;
    const std::string what = std::to_string(c.motion) + " " + std::to_string(c.ball_off);
    EXPECT_EQ(start_meeting_motion(&p, d, c.motion, 77, 2, 12, 0, 1000), 1);
    EXPECT_EQ(p.action_state, c.state) << what;
    EXPECT_EQ(p.sub_state, c.sub) << what;
    EXPECT_EQ(motion_player_of(p)->motion_id, c.plays) << what << " run " << p.move_angle << " speed " << p.speed;
    EXPECT_EQ(p.collision_class, 3);
    if (c.state == 2) {
      EXPECT_EQ(p.speed, 2500);
      EXPECT_EQ(p.move_angle, 0x2100);
      EXPECT_EQ(p.aim_angle_c, 77);
      EXPECT_EQ(p.action_param_f, 12);
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
