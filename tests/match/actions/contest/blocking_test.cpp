// Blocking the other side's ball play: a fast ball kicked past a defender
// is met with a block tackle when the skill level allows it (a pad player at
// any level), never when it flies above his head; a ball running along his
// own goal line inside the mouth is cleared off the line whatever the
// level; a shot from the feet is met by a defender throwing himself into its
// path with the block motion his team-mate is not playing, and so is a
// computer kicker's gauge shot, by the point of the goal line it aims at.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/contest/blocking.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kDefender = 5;   // side 0, his own goal at -x
constexpr std::uint8_t kMate = 6;
constexpr std::uint8_t kKicker = 16;    // side 1
constexpr std::uint8_t kOpponentActive = 17;

class Blocking : public ::testing::Test {
 protected:
  void TearDown() override { g_computer_players.skill_setting = 2; }
};

// The defender at the centre facing +x; the other side's kicker far up the
// pitch has just played a fast ball that passes 250 to his left.
MatchPlayer& set_up_kicked_ball(std::uint8_t control_kind, int level, float height) {
  kvtest::reset_scenario(31, 0);
  g_computer_players.skill_setting = static_cast<std::uint8_t>(level);
  kvtest::place_scenario_player({.id = kKicker, .x = 3400.0f, .z = 250.0f, .facing = 0x8000});
  kvtest::place_scenario_player({.id = kOpponentActive, .x = 3000.0f, .z = -2000.0f, .facing = 0x8000});
  kvtest::place_scenario_player({.id = kMate, .x = -3000.0f, .z = -3000.0f});
  g_active_player_pair[0] = {.active = kDefender, .second = kMate};
  g_active_player_pair[1] = {.active = kOpponentActive, .second = kKicker};
  kvtest::place_moving_ball(400.0f, height, 250.0f, 0x8000, 20000);
  set_ball_state(1);
  record_ball_touch(kKicker);
  g_ball_play.out_of_possession[0] = 1;
  g_loose_ball.frames_since_touch = 10.0f;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 0.0f, .z = 0.0f, .facing = 0, .action_state = 7});
  p.control_kind = control_kind;
  p.move_angle = 0;
  kvtest::refresh_player_geometry();
  return p;
}

// The rest of a shot scene once the kicker is placed: the ball at his feet
// going toward the defender's goal, his side on it, one active opponent and
// one team-mate of the defender upfield (playing mate_motion), and the
// defender level with the ball 420 off the shot's line, facing across it.
MatchPlayer& set_up_shot_at_goal(std::uint16_t mate_motion) {
  kvtest::place_moving_ball(-9560.0f, kBallRestHeight, 0.0f, 0x8000, 0);
  g_ball_play.ball_owner = kKicker;
  record_ball_touch(kKicker);
  g_ball_play.out_of_possession[0] = 1;
  g_active_player_pair[1] = {.active = kKicker, .second = kOpponentActive};
  kvtest::place_scenario_player({.id = kOpponentActive, .x = -3000.0f, .z = 3000.0f});
  kvtest::place_scenario_player({.id = kMate, .x = -6000.0f, .z = -3000.0f, .motion = mate_motion});
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kDefender, .x = -10000.0f, .z = 420.0f, .facing = 0x8000, .action_state = 22});
  p.control_kind = 1;
  g_active_player_pair[0] = {.active = kMate, .second = kDefender};
  kvtest::refresh_player_geometry();
  p.facing = angle_to_point(p.x, p.z, p.x, 0.0f);
  return p;
}

TEST_F(Blocking, AFastBallPastHimIsBlockedAsTheLevelAllows) {
  struct Case {
    const char* name;
    std::uint8_t control_kind;
    int level;
    float height;
    bool blocks;
  };
  const Case cases[] = {
      {"computer player, level 3", 1, 3, kBallRestHeight, true},
      {"computer player, level 2", 1, 2, kBallRestHeight, true},
      {"computer player, level 1", 1, 1, kBallRestHeight, false},
      {"computer player, level 0", 1, 0, kBallRestHeight, false},
      {"pad player, level 0", 0, 0, kBallRestHeight, true},
      {"ball above 624 units", 1, 3, -700.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& p = set_up_kicked_ball(c.control_kind, c.level, c.height);
    const int started = try_start_receive_action(&p, p.ball_angle);
    if (c.blocks) {
      ASSERT_EQ(started, 1);
      EXPECT_EQ(p.action_state, 12);
      // Standing still he goes into the standing block, against the kicker.
      EXPECT_EQ(p.sub_state, 144);
      EXPECT_EQ(meeting_fields::ball_contact_mode(&p), 0);
      EXPECT_EQ(meeting_fields::challenge_target(&p), kOpponentActive);
      EXPECT_TRUE(meeting_fields::move_kind(&p) == 5) << "the challenge mode of a block tackle";
    } else {
      EXPECT_EQ(started, 0);
      EXPECT_EQ(p.action_state, 7);
    }
  }
}

TEST_F(Blocking, ABallComingStraightAtHimIsNotBlocked) {
  // Straight at him the block of a loose kicked ball is refused (he meets
  // it instead): only a ball off his line is blocked.
  MatchPlayer& p = set_up_kicked_ball(1, 3, kBallRestHeight);
  kvtest::place_moving_ball(400.0f, kBallRestHeight, 0.0f, 0x8000, 20000);
  kvtest::refresh_player_geometry();
  EXPECT_EQ(try_start_receive_action(&p, p.ball_angle), 0);
  EXPECT_EQ(p.action_state, 7);
}

TEST_F(Blocking, ABallAlongHisGoalLineIsClearedAtAnyLevel) {
  for (int level : {0, 3}) {
    SCOPED_TRACE(level);
    kvtest::reset_scenario(32, 0);
    g_computer_players.skill_setting = static_cast<std::uint8_t>(level);
    // A slow ball rolling across the mouth of his own goal, a yard off the
    // line, and the defender beside it.
    kvtest::place_moving_ball(-13300.0f, kBallRestHeight, 600.0f, 0xC000, 1500);
    set_ball_state(1);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kDefender, .x = -13200.0f, .z = 200.0f, .facing = 0x8000, .action_state = 7});
    p.control_kind = 1;
    kvtest::refresh_player_geometry();
    ASSERT_EQ(try_start_receive_action(&p, p.ball_angle), 1);
    EXPECT_EQ(p.action_state, 10);
    EXPECT_EQ(p.sub_state, 16);
  }
}

TEST_F(Blocking, TheClearanceNeedsTheBallInsideTheMouth) {
  kvtest::reset_scenario(33, 0);
  kvtest::place_moving_ball(-13300.0f, kBallRestHeight, 1600.0f, 0xC000, 1500);
  set_ball_state(1);
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kDefender, .x = -13200.0f, .z = 1300.0f, .facing = 0x8000, .action_state = 7});
  p.control_kind = 1;
  kvtest::refresh_player_geometry();
  EXPECT_EQ(try_start_receive_action(&p, p.ball_angle), 0);
  EXPECT_EQ(p.action_state, 7);
}

// A ball running in behind his own goal line inside the mouth, out of the
// keeper's line: the defender throws himself in its way (state 13). A
// keeper standing in that line takes it instead.
TEST_F(Blocking, ABallGoingInBehindHisGoalLineIsBlockedOutOfTheKeepersLine) {
  for (const bool keeper_in_line : {false, true}) {
    SCOPED_TRACE(keeper_in_line ? "keeper in the line" : "keeper wide");
    kvtest::reset_scenario(34, 0);
    g_computer_players.skill_setting = 3;
    kvtest::place_moving_ball(-12900.0f, kBallRestHeight, 300.0f, 0x8000, 10000);
    set_ball_state(1);
    record_ball_touch(kKicker);
    g_loose_ball.frames_since_touch = 30.0f;
    kvtest::place_scenario_player({.id = kKicker, .x = -9000.0f, .z = 300.0f, .facing = 0x8000});
    g_active_player_pair[1] = {.active = kKicker, .second = kOpponentActive};
    MatchPlayer& k = kvtest::place_scenario_player({.id = 1, .x = keeper_in_line ? -13500.0f : -13000.0f,
                                                    .z = keeper_in_line ? 400.0f : 3000.0f});
    meeting_fields::action_factor(&k) = 256;
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kDefender, .x = -13100.0f, .z = -200.0f, .facing = 0x6000, .action_state = 7});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kDefender, .second = kMate};
    kvtest::refresh_player_geometry();
    p.facing = p.ball_angle;
    const int started = try_start_receive_action(&p, p.ball_angle);
    if (keeper_in_line) {
      EXPECT_NE(p.action_state, 13);
    } else {
      ASSERT_EQ(started, 1);
      EXPECT_EQ(p.action_state, 13);
      EXPECT_EQ(p.sub_state, 0);
    }
  }
}

// The other side's player shoots from his feet at the defender's goal: a
// defender level with the ball throws himself into the shot's path (state
// 13); a second defender whose team-mate already blocks with 727 takes 733,
// and 727 after 733.
TEST_F(Blocking, AShotIsBlockedWithTheOtherMotionOfTheTeamMate) {
  struct Case {
    std::uint16_t mate_motion;
    std::uint16_t motion;
  };
  for (const Case c : {Case{727, 733}, Case{733, 727}}) {
    SCOPED_TRACE(c.mate_motion);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(35, 0);
    g_computer_players.skill_setting = 3;
    MatchPlayer& o = kvtest::place_scenario_player(
        {.id = kKicker, .x = -9500.0f, .z = 0.0f, .facing = 0x8000, .motion = 202, .action_state = 4});
    o.kick_direction = 0x8000;
    // He faces across the shot's line, toward where it will pass him.
    MatchPlayer& p = set_up_shot_at_goal(c.mate_motion);
    const int started = try_start_receive_action(&p, p.ball_angle);
    ASSERT_EQ(started, 1);
    EXPECT_EQ(p.action_state, 13);
    EXPECT_EQ(p.sub_state, c.motion == 727 ? 7 : 12);
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion);
    // Aimed at the kicker, touching the ball until the block's contact.
    EXPECT_EQ(p.receiver, kKicker);
    EXPECT_EQ(p.action_param_f, kKicker);
    EXPECT_EQ(p.action_param_b, 1);
    EXPECT_EQ(p.action_flags, 1);
    EXPECT_EQ(meeting_fields::ball_contact_mode(&p), 3);
  }
  kvtest::reset_motion_world();
}

// A computer kicker's gauge shot in its run-up: the aim is the point of the
// goal line the kick holds (his kick direction is the pad's, left pointing
// up the pitch). A defender level with the ball throws himself into the
// path of a shot aimed inside the posts, at both rates; one aimed wide of
// the post is no shot at goal and he stays as he was.
TEST_F(Blocking, AGaugeShotIsBlockedByThePointItAimsAt) {
  struct Case {
    const char* name;
    int fps_kind;
    float aim_z;
    bool blocked;
  };
  const Case cases[] = {
      {"60 Hz, aimed at the middle of the goal", 0, 0.0f, true},
      {"50 Hz, aimed at the middle of the goal", 1, 0.0f, true},
      {"60 Hz, aimed inside the far post", 0, -800.0f, true},
      {"60 Hz, aimed wide of the post", 0, 2500.0f, false},
      {"50 Hz, aimed wide of the post", 1, 2500.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(36, c.fps_kind);
    g_computer_players.skill_setting = 3;
    MatchPlayer& o = kvtest::place_scenario_player(
        {.id = kKicker, .x = -9500.0f, .z = 0.0f, .facing = 0x8000, .motion = 202, .action_state = kActGaugeKick});
    o.control_kind = 1;
    o.sub_state = sub_code(GaugeKickStep::kRunUp);
    o.kick_direction = 0;
    o.action_param_b = static_cast<std::int32_t>(c.aim_z);
    MatchPlayer& p = set_up_shot_at_goal(727);
    const int started = try_start_receive_action(&p, p.ball_angle);
    if (c.blocked) {
      EXPECT_EQ(started, 1);
      EXPECT_EQ(p.action_state, kActFirstTimePlay);
      EXPECT_EQ(motion_player_of(p)->motion_id, 733) << "the other block motion than his team-mate's";
      EXPECT_EQ(p.receiver, kKicker);
    } else {
      EXPECT_EQ(started, 0);
      EXPECT_EQ(p.action_state, 22);
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
