// Ball timing gates, the reach of a motion, the body-part cache and the
// ball contact of this frame.
#include <gtest/gtest.h>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_gates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/contest/contest_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/abilities.h"
#include "match/core/team_data.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"

namespace {

// Every test starts from a reset scenario, since the ball, its owner, the touch ids and the
// body-part cache are globals that would otherwise carry over from the test before.
class Gates : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// Player 4, of the same side as player 5, touched the ball last and it runs at 0x5800. Only the
// time since that touch changes between the first two checks; the third keeps the time that opened
// the gate and changes the owner alone.
TEST_F(Gates, FreeToPlayWaitsAfterAHardOwnSideTouch) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0x5800);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f});
  g_ball_play.touch_ids[0] = 4;
  g_ball.state = 4;
  // The wait includes its end: one frame short of the converted 48 is still closed, and the count
  // itself opens. Converting through the rate keeps the boundary exact at other frame rates.
  g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(48) - 1);
  EXPECT_FALSE(ball_free_to_play(&p));
  g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(48));
  EXPECT_TRUE(ball_free_to_play(&p));
  // Another owner always closes the gate.
  g_ball_play.ball_owner = 15;
  EXPECT_FALSE(ball_free_to_play(&p));
}

// The last touch is the other side's and no time has passed since it, so a gate that opens here
// can only owe that to the ball's state: 6 and 12 let him play at once, while 4 makes him wait.
TEST_F(Gates, TouchDelayOpensAtOnceForSomeBallStates) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0x3900);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f});
  g_ball_play.touch_ids[0] = 15;
  g_loose_ball.frames_since_touch = 0.0f;
  for (std::uint16_t s : {6, 12}) {
    g_ball.state = s;
    EXPECT_TRUE(touch_delay_passed(&p)) << s;
  }
  g_ball.state = 4;
  EXPECT_FALSE(touch_delay_passed(&p));
}

// What counts is which line the path crosses first. Direction 0 runs toward +x and 0x2000 lies
// halfway to 0x4000, so the last ball moves equally toward +x and -z; from x 13000 it meets the
// goal line first and the answer is false.
TEST_F(Gates, BallPathLeavesOverTheTouchLineBeforeTheGoalLine) {
  struct Case {
    const char* what;
    float x, z;
    std::uint16_t direction;
    bool out;
  };
  // Direction 0x4000 runs toward -z.
  const Case cases[] = {
      {"toward the near touch line", 0.0f, -8000.0f, 0x4000, true},
      {"along the touch line", 0.0f, -8000.0f, 0, false},
      {"over the goal line first", 13000.0f, -8000.0f, 0x2000, false},
  };
  for (const Case& c : cases) {
    kvtest::place_moving_ball(c.x, kBallRestHeight, c.z, c.direction, 12000);
    EXPECT_EQ(ball_path_leaves_touchline(), c.out) << c.what;
  }
}

TEST_F(Gates, OwnGoalLineIsTheSidesOwn) {
  // A ball running hard toward -x, inside the box's width.
  kvtest::place_moving_ball(-12500.0f, kBallRestHeight, 0.0f, 0x8000, 20000);
  // Both players see the same ball, so only the side can separate the answers: the line at -x
  // belongs to player 5's side and not to player 16's.
  MatchPlayer& home = kvtest::place_scenario_player({.id = 5, .x = -11000.0f});
  MatchPlayer& away = kvtest::place_scenario_player({.id = 16, .x = -11000.0f, .z = 500.0f});
  EXPECT_TRUE(ball_heading_over_own_line(&home));
  EXPECT_FALSE(ball_heading_over_own_line(&away));
}

// The runner moves along +x at 5000 with the standing keeper 200 ahead of him. Giving way is more
// than a true result: the call itself puts him into state 24, sub-state 7, and sets his wait.
TEST_F(Gates, FastRunnerGivesWayToTheOpposingKeeper) {
  MatchPlayer& k = kvtest::place_scenario_player({.id = 12, .x = 10200.0f, .motion = 447});
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 10000.0f, .speed = 5000, .motion = 20});
  p.move_angle = 0;
  k.speed = 0;
  kvtest::refresh_player_geometry();
  EXPECT_TRUE(avoid_running_into_opponent(&p));
  EXPECT_EQ(p.action_state, 24);
  EXPECT_EQ(p.sub_state, 7);
  // The wait comes from the scaled table, so it is compared with the entry for 16 and not with a
  // plain 16, which would hold at one rate only.
  EXPECT_EQ(p.wait_timer, g_scaled_frames.entry[16]);
  // Running away from him: nothing.
  MatchPlayer& q = kvtest::place_scenario_player({.id = 6, .x = 10000.0f, .z = 100.0f, .speed = 5000});
  q.move_angle = 0x8000;
  EXPECT_FALSE(avoid_running_into_opponent(&q));
}

// For a moving player the near test grows with speed: 8000 / 80 + 50 = 150, so 140 is reached and
// 160 is not. Standing still leaves b alone, and 49 is within 50. Motions 188 and 192 have limits
// of their own: 188 still reaches 300 but not 307, and 192 does not reach even 0.
TEST_F(Gates, ReachOfAMotionByItsRules) {
  struct Case {
    std::uint16_t motion;
    std::int32_t speed, a, b;
    std::uint8_t stride;
    bool reach;
  };
  for (const Case c : {
           Case{188, 0, 300, 50, 9, true},    // before any speed test, stride or not
           Case{188, 0, 307, 50, 0, false},
           Case{192, 0, 0, 50, 0, false},
           Case{0, 8000, 140, 50, 0, true},   // a < speed / 80 + b
           Case{0, 8000, 160, 50, 0, false},  // beyond the near test, a > 2b
           Case{0, 8000, 140, 50, 3, false},  // a stride running
           Case{0, 0, 49, 50, 0, true},
       }) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = c.speed, .motion = c.motion});
    // The stride is all that separates the two rows with speed 8000 and a 140: with none running
    // the ball is reached, with 3 it is not.
    p.locomotion_timer = c.stride;
    EXPECT_EQ(ball_within_motion_reach(&p, c.a, c.b), c.reach) << c.motion << " a " << c.a << " b " << c.b;
  }
}

// The reach query can change the player: asked while a finished motion 707 is still in place, it
// answers false and leaves him in motion 0. Callers must not rely on the motion id they read
// before the call.
TEST_F(Gates, FinishedRecoveryMotionGivesWayToTheStand) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .motion = 707});
  MotionPlayer* mp = motion_player_of(p);
  mp->frame = 4.0f;
  // The end of the motion is set by hand, and the assertion below confirms that it counts as
  // finished; without that the switch to motion 0 would prove nothing.
  mp->played = kMotionPlayedToEnd;
  ASSERT_TRUE(motion_finished(mp));
  EXPECT_FALSE(ball_within_motion_reach(&p, 80, 50));
  EXPECT_EQ(mp->motion_id, 0);
}

// The query counter tells cached parts from fresh ones. Part 3 first costs two queries; asked
// again it costs one, because part 1 is fetched anew and only part 2 is kept. Part 5 then adds one
// for part 4, giving 2, 3 and 4 in total.
TEST_F(Gates, CompositePartsAreCachedForOneFrame) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f});
  clear_body_part_cache();
  g_body_part_cache.queries = 0;
  body_part_position(&p, 3);  // parts 1 and 2
  EXPECT_EQ(g_body_part_cache.queries, 2u);
  body_part_position(&p, 3);  // part 2 from the cache
  EXPECT_EQ(g_body_part_cache.queries, 3u);
  body_part_position(&p, 5);  // parts 4 and 2: 2 still cached
  EXPECT_EQ(g_body_part_cache.queries, 4u);
  // The next frame asks the skeleton again.
  kvtest::run_scenario_frames(1);
  // Running a frame empties the cache, and 255 marks it as belonging to no player. The same part
  // then costs its full two queries again, as the skeleton may have moved.
  EXPECT_EQ(g_body_part_cache.player, 255);
  g_body_part_cache.queries = 0;
  body_part_position(&p, 3);
  EXPECT_EQ(g_body_part_cache.queries, 2u);
  EXPECT_EQ(body_part(12).bone, 16);
  EXPECT_EQ(body_part(12).radius, 58);
  EXPECT_EQ(body_part(23).bone, 11);
}

// The ball is 4500 away from the first player, so his contact must fail; as owner he loses the
// ball and his collision class is rewritten. The second player misses too but owns nothing, so
// both owner 15 and his own class 1 must stay as they were.
TEST_F(Gates, MissedContactLosesTheBallOnlyForItsOwner) {
  kvtest::place_moving_ball(3000.0f, kBallRestHeight, 0.0f, 0, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f});
  g_ball_play.ball_owner = 5;
  EXPECT_FALSE(ball_contact_this_frame(&p, 0));
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(p.collision_class, kContactBodyOnly);
  MatchPlayer& q = kvtest::place_scenario_player({.id = 6, .x = -1500.0f, .z = 400.0f, .collision_class = 1});
  g_ball_play.ball_owner = 15;
  EXPECT_FALSE(ball_contact_this_frame(&q, 0));
  EXPECT_EQ(g_ball_play.ball_owner, 15);
  EXPECT_EQ(q.collision_class, 1);
}

TEST_F(Gates, ContactAtTheContactPointRecordsTheTouch) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f});
  motion_contact_point(&p, 0, 0, p.facing, 0);
  // The contact point is returned through a global, so it is copied before further calls can
  // overwrite it.
  const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
  kvtest::place_moving_ball(cx, kBallRestHeight, cz, 0, 0);
  // The first prediction entry is set by hand to the full contact point, because the ball was
  // placed at its rest height and the contact may lie at another height.
  g_ball.prediction.x[0] = cx;
  g_ball.prediction.y[0] = cy;
  g_ball.prediction.z[0] = cz;
  g_ball_play.touch_ids[0] = 15;
  g_ball_play.ball_owner = 15;
  EXPECT_TRUE(ball_contact_this_frame(&p, 1));
  EXPECT_EQ(g_ball_play.touch_ids[0], 5);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_FLOAT_EQ(g_ball.m.x, cx);
  // Beyond the goal line the radius shrinks to 40.
  EXPECT_LE(g_player_frame.meet_contact_gap, 1600u);
}

}  // namespace

namespace {

class TurnStarters : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

// The move angle is 0, so the angle passed in is itself the gap: 33 * 256 is just over an eighth
// of a turn and starts the cut, while 32 * 256 starts nothing.
TEST_F(TurnStarters, SharpTurnByGap) {
  struct Case {
    std::uint16_t a;
    bool started;
    std::uint16_t motion;
  };
  // Gaps (256 a turn): 32 nothing, 33..95 the cut (193), 96 and more 188/189.
  for (const Case c : {Case{32 * 256, false, 20}, Case{33 * 256, true, 193}, Case{96 * 256, true, 188}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = 7000, .motion = 17});
    p.move_angle = 0;
    motion_player_of(p)->motion_id = 17;
    const std::uint16_t before = motion_player_of(p)->motion_id;
    EXPECT_EQ(start_sharp_turn(&p, c.a), c.started) << c.a;
    // A refused turn must leave the motion alone, so that row is compared with the motion read
    // before the call.
    EXPECT_EQ(motion_player_of(p)->motion_id, c.started ? c.motion : before) << c.a;
  }
  // Too slow for any turn motion.
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = 1535, .motion = 17});
  // Half a turn is a gap of 128, well inside the range that started 188 above, so the refusal here
  // comes from the speed.
  EXPECT_FALSE(start_sharp_turn(&p, 0x8000));
}

// The last argument is the distance to the ball: the first two rows differ in it alone, and at 300
// the big turn is not started. In the two 0x3000 rows at speed 5000 only b differs, and 0x5000
// instead of 0x6000 keeps him in motion 17.
TEST_F(TurnStarters, TurnWhileRunningByGapSpeedAndBall) {
  struct Case {
    const char* name;
    std::int32_t speed;
    std::uint16_t a, b;
    std::int32_t c;
    bool result;
    std::uint16_t motion;
  };
  // He runs along 0 in motion 17; a is the wanted facing, b the run on.
  const Case cases[] = {
      {"big turn behind, ball far", 7000, 0x8000, 0, 1000, true, 183},
      {"big turn behind, ball close: carried on", 7000, 0x8000, 0, 300, true, 17},
      {"cut at pace", 7000, 0x3000, 0, 1000, true, 19},
      {"side step", 5000, 0x1000, 0x3000, 1000, true, 700},
      {"running turn", 5000, 0x3000, 0x6000, 1000, true, 193},
      {"on along the run", 5000, 0x3000, 0x5000, 1000, true, 17},
      {"too slow to turn a little", 1000, 0x2000, 0, 1000, false, 17},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = c.speed, .motion = 17});
    p.move_angle = 0;
    p.run_base_angle = 0;
    // True does not mean that a new motion began: two rows return true and stay in 17, so the
    // result and the motion are checked separately.
    EXPECT_EQ(turn_while_running(&p, c.a, c.b, c.c), c.result) << c.name;
    EXPECT_EQ(motion_player_of(p)->motion_id, c.motion) << c.name;
  }
}

// Inward is 0xC000 from the -z line and 0x4000 from the +z line, so the same run along 0x8000 is
// turned up to 0x9000 or down to 0x7000. A run already straight inward, or one in the middle of
// the pitch, comes back unchanged.
TEST_F(TurnStarters, TouchlineSteerTurnsInwardOnly) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = -7500.0f});
  EXPECT_EQ(steer_away_from_touchline(&p, 0x8000, 0x1000), 0x9000);
  EXPECT_EQ(steer_away_from_touchline(&p, 0xc000, 0x1000), 0xc000);
  p.z = 7500.0f;
  EXPECT_EQ(steer_away_from_touchline(&p, 0x8000, 0x1000), 0x7000);
  p.z = 0.0f;
  EXPECT_EQ(steer_away_from_touchline(&p, 0x8000, 0x1000), 0x8000);
}

}  // namespace

namespace {

class ContestTests : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

TEST_F(ContestTests, GoalSideCoverIsShortOnTheLineAndCapped) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  // Between the ball and his own goal (side 0 defends -x): on the line.
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -2000.0f, .facing = 0});
  // The answer is 64 although 256 was passed, and the far player below is held to the same 64 as
  // his lower bound.
  EXPECT_EQ(goal_side_cover_distance(&p, &p, 256), 64);
  // Far up the pitch beyond the ball: never more than 4096.
  MatchPlayer& q = kvtest::place_scenario_player({.id = 6, .x = 9000.0f, .z = 3000.0f, .facing = 0x8000});
  const std::int32_t d = goal_side_cover_distance(&q, &q, 4096);
  EXPECT_GE(d, 64);
  EXPECT_LE(d, 4096);
}

TEST_F(ContestTests, ReactionDelayOfAComputerPlayerAtTheFirstLevel) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 0);
  // Facing away from the ball (gap 128), the ball running the way he moves:
  // m = pace/4 + 2 + (99 - pct)/20, then 2m + 8 at the first level.
  g_computer_players.skill_setting = 0;
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .facing = 0x8000, .motion = 17});
  p.move_angle = 0x8000;
  p.control_kind = 2;
  p.speed_cap = 0;
  // The ability is a seven-bit field read from the player's own squad data, so the expected delay
  // follows whatever the scenario gives him.
  const std::int32_t pct = static_cast<std::int32_t>(
      rescale_percent((squad_player_of(p).ability[0] >> 23) & 0x7f, 20));
  // The pace part counts as 0 here. The division drops the remainder: a percentage of 79 gives 2 +
  // 1 = 3 and then 14, while 80 gives 2 and then 12. The rate conversion comes last, after the
  // doubling.
  std::int32_t m = 2 + (99 - pct) / 20;
  m = 2 * m + 8;  // level 0
  EXPECT_EQ(reaction_delay_frames(&p), frames_for_sim_rate(m));
  // Facing the ball, slow and not close: no delay.
  p.facing = 0;
  // Only the facing changed since the check above, so turning toward the ball is enough to remove
  // the whole delay.
  EXPECT_EQ(reaction_delay_frames(&p), 0);
}

}  // namespace
