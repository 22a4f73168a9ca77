// The cover jobs of the side without the ball (45 drop-off, 48 goal guard,
// 50 shadow of a loose-ball chaser, 51 line cover, 52 goal-line cover, 53
// deep cover), their holder analyses and exit tests, and the hand-out to
// the holders.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

using namespace defending_fields;

// Open play with side 1 (team 1) on the ball and side 0 defending, the
// analyses' gate open; the pairs are 5/6 (side 0) and 16/17 (side 1).
void side1_attacks() {
  kvtest::open_play_with_team_on_ball(1, 11);
  g_active_player_pair[0] = {.active = 5, .second = 6};
  g_active_player_pair[1] = {.active = 16, .second = 17};
  g_defending.holders = JobHolderSlots{};
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    p.job = id < 12 ? 36 : 8;
    p.action_state = kActMoveToTarget;
    p.role = id == 1 || id == 12 ? 0 : 5;
  }
}

void chase_own_kick(std::uint8_t id) {
  MatchPlayer& q = player_by_id(id);
  q.action_state = kActKickRun;
  q.sub_state = sub_code(KickRunStep::kFollowRun);
}

TEST(CoverJobs, DropOffStandsBehindTheBallsManWhileAPassTravels) {
  side1_attacks();
  MatchPlayer& p = player_by_id(6);
  g_defending.holders.holder_45 = 6;
  set_player_job(&p, kJobDropOff);
  MatchPlayer& o = player_by_id(16);
  o.x = -3000.0f;
  o.z = 2000.0f;
  g_ball.state = kBallPassed;
  g_ball_play.ball_owner = 0;
  g_ball_play.focus_point_x = kNoPoint;
  g_ball.m.z = 1000.0f;
  p.x = -6000.0f;
  p.z = 3000.0f;
  job_drop_off(&p);
  // x: 2560 behind the ball's man; z: halfway between the ball and him,
  // then a tenth toward the middle; level with the man, he steps aside.
  EXPECT_FLOAT_EQ(p.target_x, -3000.0f - 2560.0f);
  EXPECT_FLOAT_EQ(p.target_z, 2000.0f + 1024.0f);
  p.z = 6000.0f;
  job_drop_off(&p);
  EXPECT_FLOAT_EQ(p.target_z, (1000.0f + (6000.0f - 1000.0f) * 0.5f) * 0.9f);

  // With the ball held he moves only on his think turn; between turns he
  // repeats his held commands and keeps his target.
  g_ball.state = kBallControlled;
  g_ball_play.ball_owner = 16;
  g_ball.m.x = -3000.0f;
  p.held_command_bits = 0x44;
  const std::uint32_t turn = static_cast<std::uint32_t>(scaled_frames(22));
  g_match_frame.frame_counter = 6 + turn * 10 + 1;
  const float before = p.target_x;
  job_drop_off(&p);
  EXPECT_EQ(p.command_bits, 0x44u);
  EXPECT_EQ(p.target_x, before);
  g_match_frame.frame_counter = 6 + turn * 10;
  job_drop_off(&p);
  EXPECT_FLOAT_EQ(p.target_x, -3000.0f - 2560.0f) << "1024 back, but no more than 2560 behind the ball";

  // Without the holder entry the job ends.
  g_defending.holders.holder_45 = 0;
  job_drop_off(&p);
  EXPECT_NE(p.job, kJobDropOff);
}

TEST(CoverJobs, GoalGuardFollowsTheLastFreeDangerousAttacker) {
  side1_attacks();
  MatchPlayer& p = player_by_id(4);
  g_defending.holders.holder_48 = 4;
  set_player_job(&p, kJobGoalGuard);
  for (std::uint8_t id : {14, 18}) {
    MatchPlayer& q = player_by_id(id);
    threat_class(&q) = 3;
    q.x = -8000.0f;
    q.z = id == 14 ? -1000.0f : 1500.0f;
  }
  g_rule_event.open_lane[1] = 0;
  job_goal_guard(&p);
  EXPECT_EQ(p.job_phase, 2);
  EXPECT_EQ(guarded_attacker_of(&p), 18) << "the later of two in slot order";
  EXPECT_FLOAT_EQ(p.target_z, 1500.0f);
  // Followed: the guard point with z pulled toward him; once marked himself
  // the guard lets him go and guards the space again.
  job_goal_guard(&p);
  EXPECT_EQ(guarded_attacker_of(&p), 18);
  marked_by(&p) = 15;
  job_goal_guard(&p);
  EXPECT_EQ(guarded_attacker_of(&p), 0);
  job_goal_guard(&p);
  EXPECT_EQ(p.job_phase, 1);
  // With the way to goal open he guards the space, following nobody.
  marked_by(&p) = 0;
  g_rule_event.open_lane[1] = 1;
  job_goal_guard(&p);
  EXPECT_EQ(p.job_phase, 1);
  EXPECT_EQ(guarded_attacker_of(&p), 0);
  EXPECT_LT(p.target_x, g_ball.m.x) << "between the ball and his goal";
  g_defending.holders.holder_48 = 0;
  job_goal_guard(&p);
  EXPECT_NE(p.job, kJobGoalGuard);
}

TEST(CoverJobs, ShadowStaysGoalSideOfTheChaserUntilNobodyChases) {
  side1_attacks();
  MatchPlayer& p = player_by_id(7);
  set_player_job(&p, kJobShadowChaser);
  chase_own_kick(19);
  MatchPlayer& c = player_by_id(19);
  c.x = -2000.0f;
  c.z = 500.0f;
  job_shadow_chaser(&p);
  EXPECT_EQ(shadowed_chaser_of(&p), 19);
  EXPECT_FLOAT_EQ(p.target_x, -2000.0f - 2048.0f);
  EXPECT_FLOAT_EQ(p.target_z, 500.0f);
  // A marked chaser is somebody else's man.
  marked_by(&c) = 3;
  EXPECT_EQ(loose_ball_chaser(&p), 0);
  EXPECT_EQ(team_ai_support_target(&p, kJobShadowChaser), 1);
  job_shadow_chaser(&p);
  EXPECT_NE(p.job, kJobShadowChaser);
  EXPECT_EQ(shadowed_chaser_of(&p), 0) << "the job data goes with the job";
}

TEST(CoverJobs, GoalLineCoverUntilTheKeeperIsBack) {
  side1_attacks();
  MatchPlayer& k = player_by_id(12);
  struct Case {
    const char* what;
    float keeper_x, keeper_z;
    std::int32_t speed;
    bool has_ball;
    std::uint8_t ends;
  };
  // Side 1 defends toward +x here: its own half is x > 0.
  const Case cases[] = {
      {"out beyond halfway", -500.0f, 0.0f, 0, false, 0},
      {"back deep, central, standing", 6800.0f, 0.0f, 0, false, 1},
      {"back deep, central, still running", 6800.0f, 0.0f, 3000, false, 0},
      {"back in the box, central", 9300.0f, 0.0f, 3000, false, 1},
      {"in the box but wide", 9300.0f, 2400.0f, 3000, false, 0},
      {"in his half with his side on the ball", 1000.0f, 0.0f, 3000, true, 1},
  };
  MatchPlayer& p = player_by_id(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    k.x = c.keeper_x;
    k.z = c.keeper_z;
    k.speed = c.speed;
    g_ball_play.out_of_possession[1] = c.has_ball ? 0 : 1;
    EXPECT_EQ(team_ai_support_target(&p, kJobCoverGoal), c.ends);
  }
  g_ball_play.out_of_possession[1] = 1;
  k.x = -500.0f;
  set_player_job(&p, kJobCoverGoal);
  job_cover_goal(&p);
  EXPECT_GT(p.target_x, kBoxLineX) << "side 1 covers the goal line at +x";
  EXPECT_EQ(p.target_z, 0.0f);
}

TEST(CoverAnalyses, GoalLineCoverIsTheDeepestFreeDefenderWhileTheKeeperIsOut) {
  side1_attacks();
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).x = -2000.0f;
  // Side 0 defends; its keeper (1) stands in his own half: nobody.
  player_by_id(1).x = -11000.0f;
  choose_job52_holder();
  EXPECT_EQ(g_defending.holders.holder_52, 0);
  player_by_id(1).x = 500.0f;
  player_by_id(3).x = -9000.0f;
  player_by_id(4).x = -9500.0f;
  player_by_id(4).job = 39;  // a marker is not free
  player_by_id(7).x = -8000.0f;
  choose_job52_holder();
  EXPECT_EQ(g_defending.holders.holder_52, 3);
  // Given on his re-think; the analyses' gate closed clears the entry.
  MatchPlayer& p = player_by_id(3);
  EXPECT_TRUE(take_defending_job(&p));
  EXPECT_EQ(p.job, kJobCoverGoal);
  g_ball_play.out_of_possession[1] = 1;
  choose_job52_holder();
  EXPECT_EQ(g_defending.holders.holder_52, 0);
}

// Near a goal its keeper's side presses toward that goal from the ball's
// point; the side is flagged when nobody but its keeper stands goal-side
// of the ball in that direction. The other side's flag is cleared.
TEST(CoverAnalyses, ThePressTowardTheOwnGoalFlagsASideWithOnlyItsKeeperGoalSide) {
  struct Case {
    const char* name;
    float back_x;  // side 0's player 3
    std::uint8_t first, flag;
  };
  const Case cases[] = {{"a back goal-side", -10000.0f, 3, 0}, {"only the keeper", 2000.0f, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    side1_attacks();
    for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).x = 2000.0f;
    player_by_id(1).x = -13000.0f;
    player_by_id(1).z = 0.0f;
    player_by_id(3).x = k.back_x;
    player_by_id(3).z = 200.0f;
    kvtest::place_ball_held_path(-9000.0f, kBallRestHeight, 0.0f, 0x8000, 0);
    g_computer_players.keeper_pressing[1] = 1;
    press_toward_own_goal();
    EXPECT_EQ(g_team_positions.pressing_pair[0][0], k.first);
    EXPECT_EQ(g_computer_players.keeper_pressing[0], k.flag);
    EXPECT_EQ(g_computer_players.keeper_pressing[1], 0);
    EXPECT_EQ(side_press_flag(0), k.flag != 0);
  }
}

TEST(CoverAnalyses, ShadowHolderComesFromTheSideOnTheBallAndTakesItOnceItIsLost) {
  side1_attacks();
  // Side 0 player 8 runs after his own kick; side 1 (on the ball) names the
  // nearest of its players outside its pair to the point ahead of him.
  chase_own_kick(8);
  player_by_id(8).x = -1000.0f;
  player_by_id(8).z = 0.0f;
  player_by_id(16).x = 600.0f;  // the pair is left out, however near
  player_by_id(19).x = 1200.0f;
  player_by_id(19).z = 300.0f;
  player_by_id(20).x = 3000.0f;
  player_by_id(20).z = 0.0f;
  choose_job50_holder();
  EXPECT_EQ(g_defending.holders.holder_50, 19);
  MatchPlayer& h = player_by_id(19);
  // His side loses the ball: his default job is 36, and the entry gives 50.
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  set_player_job(&h, 36);
  player_by_id(8).x = -1000.0f;
  EXPECT_TRUE(take_defending_job(&h));
  EXPECT_EQ(h.job, kJobShadowChaser);
  // Nobody chasing: the entry is cleared.
  player_by_id(8).action_state = kActMoveToTarget;
  choose_job50_holder();
  EXPECT_EQ(g_defending.holders.holder_50, 0);
}

TEST(CoverAnalyses, DropOffHolderIsTheSecondOfTheDefendingPairWhileTheBallTravels) {
  side1_attacks();
  struct Case {
    std::uint16_t ball_state;
    std::uint8_t second_role;
    std::uint8_t holder;
  };
  const Case cases[] = {{kBallPassed, 5, 6}, {kBallGoalKick, 28, 6}, {kBallControlled, 5, 0}, {kBallPassed, 29, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ball_state << " / " << int(c.second_role));
    g_defending.holders.holder_45 = 0;
    g_ball.state = c.ball_state;
    player_by_id(6).role = c.second_role;
    update_job45_and_follow();
    EXPECT_EQ(g_defending.holders.holder_45, c.holder);
  }
}

// Side 0's back line at -7000 with its line depth at -6000; its outfield
// players stand at x -3000 (the given one deeper), the pair facing the
// ball toward their own goal, and the marking asks for cover.
void line_cover_scene(std::uint8_t deep_id, float deep_x) {
  side1_attacks();
  g_team_positions.line_depth_x[0] = -6000;
  g_team_positions.lines.offside_x[0] = -7000.0f;
  g_defending.marking.mark_cover[0] = 1;
  g_ball.m.x = -2000.0f;
  g_ball.m.z = 1500.0f;
  g_ball_play.ball_owner = 16;
  for (std::uint8_t id = 2; id <= 11; ++id) {
    MatchPlayer& q = player_by_id(id);
    q.x = id == deep_id ? deep_x : -3000.0f;
    q.z = 0.0f;
    q.ball_dist_sq = 0;
    q.ball_angle = q.own_goal_angle = 0x8000;
  }
}

TEST(CoverJobs, LineCoverStandsBetweenDepthAndLineAndEndsTheFrameAfterItsExitTest) {
  line_cover_scene(4, -8000.0f);
  MatchPlayer& p = player_by_id(4);
  set_player_job(&p, kJobLineCover);
  // The deepest of the candidates keeps the job while play is away from
  // his goal.
  EXPECT_EQ(team_ai_support_target(&p, kJobLineCover), 0);
  job_line_cover(&p);
  EXPECT_EQ(p.job, kJobLineCover);
  EXPECT_FLOAT_EQ(p.target_x, -6500.0f - 512.0f);
  EXPECT_FLOAT_EQ(p.target_z, blend_tenths(0.0f, 1500.0f * 0.6666667f, 6));
  // A team-mate deeper still is the better cover: the test fires, the
  // target of this frame is still set, and the next frame only ends it.
  player_by_id(3).x = -9000.0f;
  p.z = 800.0f;
  job_line_cover(&p);
  EXPECT_EQ(p.job_phase, 3);
  EXPECT_FLOAT_EQ(p.target_z, blend_tenths(800.0f, 1500.0f * 0.6666667f, 6));
  const float held_z = p.target_z;
  p.z = -3000.0f;
  job_line_cover(&p);
  EXPECT_NE(p.job, kJobLineCover);
  EXPECT_EQ(p.target_z, held_z);
  // With the pair turned from its goal the line cover is not wanted.
  player_by_id(5).ball_angle = player_by_id(6).ball_angle = 0;
  EXPECT_EQ(team_ai_support_target(&player_by_id(3), kJobLineCover), 1);
}

TEST(CoverJobs, DeepCoverTakesTheMiddleWithTheBallWideAndMatesBetween) {
  line_cover_scene(0, 0.0f);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .x = -4700.0f, .z = 0.0f,
                                                  .action_state = kActMoveToTarget});
  g_defending.holders.holder_53 = 9;
  set_player_job(&p, kJobDeepCover);
  kvtest::place_moving_ball(-2000.0f, 0.0f, 6000.0f, 0, 0);
  // Three team-mates on the way to the ball.
  for (std::uint8_t id : {3, 4, 7}) {
    const float f = 0.25f * (id == 3 ? 1 : (id == 4 ? 2 : 3));
    kvtest::place_scenario_player({.id = id, .x = -4700.0f + 2700.0f * f, .z = 6000.0f * f,
                                   .action_state = kActMoveToTarget});
  }
  kvtest::refresh_player_geometry();
  job_deep_cover(&p);
  EXPECT_EQ(p.job_phase, 3);
  EXPECT_FLOAT_EQ(p.target_x, -6500.0f + 1792.0f);
  EXPECT_FLOAT_EQ(p.target_z, 3000.0f) << "this frame still on the ball's half of the width";
  job_deep_cover(&p);
  EXPECT_FLOAT_EQ(p.target_z, 0.0f);
  // Without the entry, or once nobody is left unmarked, the job ends.
  g_defending.marking.mark_cover[0] = 0;
  job_deep_cover(&p);
  EXPECT_NE(p.job, kJobDeepCover);
}

TEST(CoverAnalyses, DeepCoverHolderIsTheBestPlacedMidfielderOnTheFirstPassThatFindsOne) {
  line_cover_scene(0, 0.0f);
  g_team_positions.lines.mid_x[0] = -1000.0f;
  g_ball.m.z = 0.0f;
  struct Mid {
    std::uint8_t id, role;
    float x, z;
  };
  // Score = |z| (halved for roles 10-14) + distance from the line + from
  // the ball across the pitch: 8 scores 1000 + 3000 + 2000 = 6000, 9
  // (role 13, not in the first pass) 1000 + 2000 + 2000, 10 up-field of the
  // midfield line.
  const Mid mids[] = {{7, 10, -3000.0f, 3000.0f}, {8, 12, -4000.0f, -2000.0f}, {9, 13, -5000.0f, 2000.0f},
                      {10, 10, 0.0f, 0.0f}};
  for (const Mid& m : mids) {
    MatchPlayer& q = player_by_id(m.id);
    q.role = m.role;
    q.x = m.x;
    q.z = m.z;
    q.role_fitness = 99;
  }
  choose_job53_holder();
  EXPECT_EQ(g_defending.holders.holder_53, 8);
  MatchPlayer& h = player_by_id(8);
  EXPECT_TRUE(take_defending_job(&h));
  EXPECT_EQ(h.job, kJobDeepCover);
  // The holder in the job keeps it; without the marking's call for cover
  // nobody new is named.
  choose_job53_holder();
  EXPECT_EQ(g_defending.holders.holder_53, 8);
  set_player_job(&h, 36);
  g_defending.marking.mark_cover[0] = 0;
  choose_job53_holder();
  EXPECT_EQ(g_defending.holders.holder_53, 8) << "kept while the call is off";
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  choose_job53_holder();
  EXPECT_EQ(g_defending.holders.holder_53, 0) << "dropped once his side has the ball";
}

TEST(CoverAnalyses, LineCoverHolderIsTheCandidateNearestTheBallOnlyWhileTheWayIsOpen) {
  line_cover_scene(3, -8000.0f);
  g_ball.m.z = 1000.0f;
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).ball_dist_sq = 4000000u + id;
  player_by_id(3).ball_dist_sq = 100;
  // Nobody stands between the ball's man and goal.
  player_by_id(16).goal_dist_sq = 0;
  choose_job51_holder();
  EXPECT_EQ(g_defending.holders.holder_51, 0) << "the way to goal is shut";
  g_rule_event.open_lane[1] = 1;
  choose_job51_holder();
  EXPECT_EQ(g_defending.holders.holder_51, 3);
  MatchPlayer& h = player_by_id(3);
  EXPECT_TRUE(take_defending_job(&h));
  EXPECT_EQ(h.job, kJobLineCover);
  // Wide play is not his.
  g_defending.holders.holder_51 = 0;
  set_player_job(&h, 36);
  g_ball.m.z = 3000.0f;
  choose_job51_holder();
  EXPECT_EQ(g_defending.holders.holder_51, 0);
}

// The guard test reads the players' motions (a busy player is left out).
class GoalGuardAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    side1_attacks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_F(GoalGuardAnalysis, NamesTheBestPlacedDefenderOnlyOnATrigger) {
  // Play deep in side 0's half; side 1's active player heads for goal.
  g_ball.m.x = -6000.0f;
  g_ball.m.z = 0.0f;
  for (std::uint8_t id = 2; id <= 11; ++id)
    kvtest::place_scenario_player({.id = id, .x = -7000.0f - 150.0f * id, .z = 400.0f * (id - 6),
                                   .action_state = kActMoveToTarget});
  kvtest::place_scenario_player({.id = 16, .x = -5000.0f, .action_state = kActMoveToTarget});
  for (std::uint8_t id = 2; id <= 11; ++id) player_by_id(id).role = 5;
  player_by_id(7).role = 12;
  player_by_id(9).role = 12;
  g_team_positions.lines.offside_x[0] = -7800.0f;
  MatchPlayer& o = player_by_id(16);
  o.wanted_angle = o.goal_angle;
  g_ball_play.ball_owner = 0;
  g_rule_event.open_lane[1] = 0;
  // The pair is not two defenders and the way to goal is shut: nobody.
  player_by_id(5).role = 10;
  choose_job48_holder();
  EXPECT_EQ(g_defending.holders.holder_48, 0);
  // Two defenders in the pair: of the midfield-role backs the better placed.
  player_by_id(5).role = 5;
  choose_job48_holder();
  EXPECT_EQ(g_defending.holders.holder_48, 7);
  EXPECT_TRUE(needs_cover_test(&player_by_id(7), false));
  // Once the side has the ball again the holder is dropped.
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  choose_job48_holder();
  EXPECT_EQ(g_defending.holders.holder_48, 0);
}

}  // namespace
