// Ball views, drill words and directions, the ball chase, the knock ahead,
// the active pair's hand-over and easing off (action state 24).
#include <gtest/gtest.h>

#include <climits>

#include "graphics/characters/character_model.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/return_states.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/off_ball/easing_off.h"
#include "match/actions/receive/first_touch.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/pitch.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"
#include "match/core/team_data.h"

namespace {

class ChaseFixture : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  static void put_cursor(float x, float y, float z, std::uint8_t frame) {
    g_ball.sim.x = x;
    g_ball.sim.y = y;
    g_ball.sim.z = z;
    g_ball.target_frame = frame;
  }
};

// --- ball views ----------------------------------------------------------

TEST_F(ChaseFixture, ViewsLoadWithTheirReactionPeriods) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = 3000.0f});
  const MatchPlayer& other = g_match_players.slots[15];
  g_match_frame.frame_counter = 100;
  put_cursor(500.0f, -28.0f, 200.0f, 30);
  refresh_player_ball_view(&p);
  set_player_ball_view(&p, 700.0f, -28.0f, 250.0f, 40);  // what others see
  put_cursor(0, 0, 0, 0);

  // His own view, far from the ball: entry 6.
  g_match_frame.frame_counter = 100 + g_scaled_frames.entry[6];
  EXPECT_TRUE(load_player_ball_view(&p, &p));
  EXPECT_EQ(g_ball.sim.x, 500.0f);
  EXPECT_EQ(g_ball.target_frame, 30 - g_scaled_frames.entry[6]);
  g_match_frame.frame_counter += 1;
  EXPECT_FALSE(load_player_ball_view(&p, &p));  // stale: the point and the shared frames still load
  EXPECT_EQ(g_ball.sim.x, 500.0f);
  EXPECT_EQ(g_ball.target_frame, 40 - g_scaled_frames.entry[6] - 1);

  // Another player sees the shared point, fresh for entry 10.
  g_match_frame.frame_counter = 100 + g_scaled_frames.entry[10];
  EXPECT_TRUE(load_player_ball_view(&p, &other));
  EXPECT_EQ(g_ball.sim.x, 700.0f);

  // Within 768 of the ball his own period is entry 3.
  p.ball_dist_sq = 700 * 700;
  g_match_frame.frame_counter = 100 + g_scaled_frames.entry[3] + 1;
  EXPECT_FALSE(load_player_ball_view(&p, &p));

  // Run-out frames load as 1, never 0; a cleared view never loads fresh.
  g_match_frame.frame_counter = 100 + 200;
  load_player_ball_view(&p, &p);
  EXPECT_EQ(g_ball.target_frame, 1);
  g_match_frame.frame_counter = 100;
  clear_player_ball_view(&p);
  EXPECT_FALSE(load_player_ball_view(&p, &p));

  // The referee has no view.
  EXPECT_FALSE(load_player_ball_view(&g_match_players.slots[0], &p));
  EXPECT_EQ(g_ball.target_frame, 255);
}

// The frame at which a player can meet the ball is his view as the opposing
// keeper would see it (the shared point and frames), aged by the frames since.
TEST_F(ChaseFixture, InterceptFrameReadsTheSharedView) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = 3000.0f});
  g_match_frame.frame_counter = 100;
  set_player_ball_view(&p, 700.0f, -28.0f, 250.0f, 40);
  stamp_player_ball_view(&p);
  g_match_frame.frame_counter = 105;
  EXPECT_EQ(player_intercept_frame(&p), 35);
  EXPECT_EQ(g_ball.sim.x, 700.0f);
  EXPECT_EQ(player_intercept_frame(&g_match_players.slots[0]), INT_MAX);
  // With no stored view he plans his meeting afresh: the ball rolling to
  // him from 600 away is met within a second where he stands, whatever the
  // cursor held.
  clear_player_ball_view(&p);
  kvtest::place_moving_ball(3600.0f, -28.0f, 0.0f, 0x8000, 6000);
  put_cursor(0.0f, -28.0f, 0.0f, 200);
  const std::int32_t fresh = player_intercept_frame(&p);
  EXPECT_GT(fresh, 0);
  EXPECT_LT(fresh, 60);
  EXPECT_NEAR(g_ball.sim.x, 3000.0f, 96.0f) << "met where he stands";
}

// The dribble touch of a player on the ball: with a fresh view of his own he
// keeps it while the ball is more than 288 away, and searches his meeting
// point anew (storing it in his view) when the ball is near or his view is
// stale. The search puts the point on the ball's path ahead of him.
TEST_F(ChaseFixture, TheDribbleTouchKeepsAFreshViewOnlyWhileTheBallIsFar) {
  struct Case {
    float ball_ahead;
    bool fresh;
    bool kept;
  };
  const Case cases[] = {{600.0f, true, true}, {200.0f, true, false}, {600.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ball_ahead << " ahead, view " << (c.fresh ? "fresh" : "stale"));
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -2000.0f, .speed = 4000, .action_state = 3});
    kvtest::place_moving_ball(-2000.0f + c.ball_ahead, kBallRestHeight, 0.0f, 0, 3000);
    g_ball_play.ball_owner = 4;
    kvtest::refresh_player_geometry();
    g_match_frame.frame_counter = 500;
    // A planted view beside the ball's path, stamped now or long ago.
    put_cursor(-2000.0f, kBallRestHeight, 900.0f, 40);
    refresh_player_ball_view(&p);
    if (!c.fresh) player_ball_view(&p)->stamp = 500 - 100;
    put_cursor(0.0f, 0.0f, 0.0f, 0);
    dribble_touch_unless_far(&p);
    const PlayerBallView& v = *player_ball_view(&p);
    if (c.kept) {
      EXPECT_EQ(g_ball.sim.z, 900.0f) << "the fresh view was not what the touch left";
      EXPECT_EQ(v.own_z, 900.0f);
    } else {
      EXPECT_NEAR(g_ball.sim.z, 0.0f, 1.0f) << "the touch found no point on the ball's path";
      EXPECT_GT(g_ball.sim.x, -2000.0f + c.ball_ahead - 1.0f) << "the point lies behind the ball";
      EXPECT_EQ(v.state, 0);
      EXPECT_EQ(v.stamp, 500u);
      EXPECT_EQ(v.own_x, g_ball.sim.x) << "the search did not store its point in his view";
    }
  }
}

// --- drill words, bone facing, players near a direction -----------------

TEST_F(ChaseFixture, DrillWordsOnlyInTheirDrill) {
  const std::uint32_t word = 4;
  EXPECT_EQ(read_drill_state(&word), 0u);
  g_match_settings.play_mode = 5;
  g_match_settings.drill_kind = 1;
  EXPECT_EQ(read_drill_state(&word), 4u);
}

// A figure whose model is of kind 2 has its motion restarted from the
// standing motion; any other kind keeps what it plays.
TEST_F(ChaseFixture, FigureMotionResetOnlyForModelKindTwo) {
  for (const int kind : {2, 0}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .x = 100.0f});
    MotionPlayer* mp = motion_player_of(p);
    CharacterModel* m = charmodel_create(p.motion_slot);
    ASSERT_NE(mp, nullptr);
    ASSERT_NE(m, nullptr);
    m->kind = kind;
    mp->motion_id = 104;
    mp->frame = 10.0f;
    reset_figure_motion(&p);
    EXPECT_EQ(mp->motion_id, kind == 2 ? 447 : 104) << kind;
    EXPECT_EQ(mp->frame, kind == 2 ? 0.0f : 10.0f) << kind;
    charmodel_destroy(m);
  }
}

TEST(BoneFacing, ForwardAxisAgainstTheFacing) {
  float m[16] = {};
  m[8] = 0.0f;
  m[10] = 0.0f;
  EXPECT_EQ(bone_facing_from_matrix(m, 0x1234, false), 0x1234);  // vertical axis: the facing
  m[8] = -1.0f;                                                  // atan2(0, 1) = 0
  EXPECT_EQ(bone_facing_from_matrix(m, 0x1000, false), 0x1000);
  m[8] = 0.0f;
  m[10] = -1.0f;  // atan2(1, 0): a quarter turn
  EXPECT_EQ(bone_facing_from_matrix(m, 0x1000, false), 0x5000);
  EXPECT_EQ(bone_facing_from_matrix(m, 0x1000, true), 0x4000);  // replay pose: absolute
}

TEST_F(ChaseFixture, PlayersNearADirection) {
  // Nobody within reach: the first entry stays none and so does the second.
  pick_players_near_direction(0, 0.0f, 0.0f, 0, 20, 100);
  EXPECT_EQ(g_team_positions.pressing_pair[0][0], kNoPlayer);
  EXPECT_EQ(g_team_positions.pressing_pair[0][1], kNoPlayer);
  // One near player in the direction, one far player exactly along it.
  kvtest::place_scenario_player({.id = 5, .x = 1000.0f, .z = 100.0f});
  kvtest::place_scenario_player({.id = 6, .x = 2500.0f, .z = 0.0f});
  pick_players_near_direction(0, 0.0f, 0.0f, 0, 20, 0xffffffffu);
  EXPECT_EQ(g_team_positions.pressing_pair[0][0], 5);  // nearer than 1280: counts as 0
  EXPECT_EQ(g_team_positions.pressing_pair[0][1], 6);  // best aligned
}

// --- chase ---------------------------------------------------------------

TEST_F(ChaseFixture, ChaseEntersTheRightState) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 6000);
  predict_ball_path(0.0f, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = -1500.0f, .z = 300.0f, .motion = 20});
  ASSERT_TRUE(start_ball_chase(&p));
  EXPECT_EQ(p.action_state, 27);
  EXPECT_EQ(p.work_byte_d, 255);
  EXPECT_GT(p.speed, 0);

  // His target is the cursor's point, kept within the target clamp when
  // the cursor lies past a line (a ball running out).
  for (const float side : {1.0f, -1.0f}) {
    g_ball.sim.x = side * (kGoalLineX + 900.0f);
    g_ball.sim.z = -side * (kTouchLineZ + 1300.0f);
    ASSERT_TRUE(start_ball_chase(&p));
    EXPECT_EQ(p.target_x, side * kTargetLimitX);
    EXPECT_EQ(p.target_z, -side * kTargetLimitZ);
  }
  g_ball.sim.x = -700.0f;
  g_ball.sim.z = 250.0f;
  ASSERT_TRUE(start_ball_chase(&p));
  EXPECT_EQ(p.target_x, -700.0f);
  EXPECT_EQ(p.target_z, 250.0f);

  // Out of a tackle the run starts in the sub-state after the challenge.
  p.action_state = 12;
  ASSERT_TRUE(start_ball_chase(&p));
  EXPECT_EQ(p.work_byte_d, 98);

  // In motion 368 he stops chasing: state 1, no step.
  MatchPlayer& q = kvtest::place_scenario_player({.id = 8, .x = -1500.0f, .motion = 368});
  ASSERT_TRUE(start_ball_chase(&q));
  EXPECT_EQ(q.action_state, 1);
  EXPECT_EQ(q.speed, 0);

  // An opponent has the ball and touched it last: the hunt.
  record_ball_touch(15);
  g_ball_play.ball_owner = 15;
  ASSERT_TRUE(start_ball_chase(&p));
  EXPECT_EQ(p.action_state, 15);

  // Keepers walk (state 130), but not while their chase timer runs.
  MatchPlayer& k = g_match_players.slots[1];
  k.role = kKeeperRole;
  k.chase_timer = 3;
  EXPECT_FALSE(start_ball_chase(&k));
  k.chase_timer = 0;
  ASSERT_TRUE(start_ball_chase(&k));
  EXPECT_EQ(k.action_state, 130);
  EXPECT_EQ(k.action_param_a, static_cast<std::int32_t>(k.x));

  // Only with the ball in play.
  set_game_state(1, 2);
  EXPECT_FALSE(start_ball_chase(&p));
}

// The chase takes the target cursor as the runner's target, kept inside
// the lines like every target point.
TEST_F(ChaseFixture, ChaseTargetStaysInsideTheLines) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 6000);
  predict_ball_path(0.0f, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = -1500.0f, .z = 300.0f, .motion = 20});
  put_cursor(14000.0f, kBallRestHeight, -9500.0f, 40);
  ASSERT_TRUE(start_ball_chase(&p));
  EXPECT_EQ(p.target_x, kTargetLimitX);
  EXPECT_EQ(p.target_z, -kTargetLimitZ);
}

TEST_F(ChaseFixture, KnockAheadPower) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .x = -60.0f, .motion = 20});
  kick_ball_ahead(&p);  // standing player, still ball: no power
  EXPECT_EQ(g_ball.m.speed, 0);
  EXPECT_EQ(g_ball_play.ball_owner, 9);
  kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
  p.speed = 1000;
  kick_ball_ahead(&p);
  EXPECT_EQ(g_ball.m.speed, pace_cap(&p, 4864));  // at least the cap
  kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
  p.speed = 6000;
  kick_ball_ahead(&p);
  EXPECT_EQ(g_ball.m.speed, 7024);
  EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[4]);
  p.action_state = 2;
  EXPECT_FALSE(kick_ball_ahead(&p));
}

TEST_F(ChaseFixture, ReachTestStopsAChaseOfAnOwnedBall) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 3000);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = -400.0f, .speed = 4000, .motion = 20,
                                                   .action_state = 27});
  record_ball_touch(7);
  EXPECT_TRUE(ball_reachable_within(&p, 16));
  EXPECT_FALSE(ball_reachable_within(&p, 0));
  g_ball_play.ball_owner = 15;
  EXPECT_FALSE(ball_reachable_within(&p, 16));
  EXPECT_EQ(p.action_state, 24);
  EXPECT_EQ(p.sub_state, 0);
}

// --- active pair ----------------------------------------------------------

TEST(TeammateTests, StandDownAndTakeChaseByState) {
  kvtest::reset_scenario();
  MatchPlayer& e = g_match_players.slots[6];
  struct Case {
    std::uint8_t state;
    std::uint16_t sub;
    bool stand_down, take_chase;
  };
  // States 4 and 10 are engaged, so they never take over a chase.
  for (const Case c : {Case{4, 3, true, false}, Case{4, 4, false, false}, Case{10, 1, true, false},
                       Case{10, 2, false, false}, Case{15, 9, true, true}, Case{0, 0, true, true}, Case{5, 0, false, false},
                       Case{27, 0, true, false}, Case{27, 64, true, true}, Case{130, 0, true, true}}) {
    e.action_state = c.state;
    e.sub_state = c.sub;
    EXPECT_EQ(teammate_can_stand_down(&e), c.stand_down) << int(c.state) << "/" << c.sub;
    EXPECT_EQ(teammate_can_take_chase(&e), c.take_chase) << int(c.state) << "/" << c.sub;
  }
}

TEST_F(ChaseFixture, StandDownSendsACloseTeammateAway) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = 0.0f, .speed = 3000, .action_state = 27});
  MatchPlayer& e = kvtest::place_scenario_player({.id = 5, .x = 200.0f, .action_state = 22});
  stand_down_teammate(&p, &e, 100, 200);  // within 288 and a < b: state 7
  EXPECT_EQ(e.action_state, 7);
  e.x = 2000.0f;
  e.action_state = 22;
  kvtest::refresh_player_geometry();
  stand_down_teammate(&p, &e, 100, 200);
  EXPECT_EQ(e.action_state, 24);
  EXPECT_EQ(e.sub_state, 16);
  EXPECT_EQ(e.chase_timer, g_scaled_frames.entry[16]);
  // Nothing for a player easing off himself.
  e.action_state = 22;
  p.action_state = 24;
  stand_down_teammate(&p, &e, 100, 200);
  EXPECT_EQ(e.action_state, 22);
}

TEST_F(ChaseFixture, ActivePairHandsOverToTheTeammateWhoGetsThereFirst) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 7000);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -3000.0f, .speed = 3000, .motion = 20,
                                                   .action_state = 27});
  MatchPlayer& e = kvtest::place_scenario_player({.id = 9, .x = 2500.0f, .z = 200.0f, .motion = 0});
  // Computer players: a pad player without a controller row would only make
  // the team-mate his second.
  p.control_kind = e.control_kind = kControlComputerTeam;
  g_active_player_pair[0] = {.active = 4, .second = 9};
  g_loose_ball.frames_since_touch = 100.0f;
  // He decides only on his frame of the cycle.
  const std::uint32_t cycle = static_cast<std::uint32_t>(g_scaled_frames.entry[8]);
  g_match_frame.frame_counter = 4 % cycle + 1;
  EXPECT_TRUE(update_active_pair(&p));
  EXPECT_EQ(g_active_player_pair[0].active, 4);
  g_match_frame.frame_counter = 4 % cycle;
  const float cursor = g_ball.sim.x;
  EXPECT_FALSE(update_active_pair(&p));
  EXPECT_EQ(g_ball.sim.x, cursor);  // the cursor is put back
  EXPECT_EQ(g_active_player_pair[0].active, 9);
  EXPECT_EQ(g_active_player_pair[0].second, 4);
  EXPECT_EQ(e.action_state, 27);
  EXPECT_EQ(p.chase_timer, g_scaled_frames.entry[16]);
}

// --- active pair: hand-over test, second role, chasers by arrival ---------

TEST_F(ChaseFixture, ActiveSwitchWantedByDistancesAndFrames) {
  struct Case {
    const char* name;
    float mate_x;
    std::uint8_t mate_state;
    std::uint8_t owner;
    float player_x;
    std::uint32_t m;
    std::int32_t n;
    bool wanted;
  };
  // The player's point is 3000 away (o2), the opponent is nowhere (w and C
  // at their largest), the player meets the ball at frame 40.
  const Case cases[] = {
      {"mate clearly nearer his point", 2000.0f, 0, 0, -3000.0f, 100u * 100u, 50, true},
      {"mate beyond the goal line", 13700.0f, 0, 0, -3000.0f, 100u * 100u, 50, false},
      {"mate on the ball", 2000.0f, 0, 9, -3000.0f, 100u * 100u, 50, false},
      {"mate easing off", 2000.0f, 24, 0, -3000.0f, 100u * 100u, 50, false},
      {"mate not much nearer", 2000.0f, 0, 0, -3000.0f, 2900u * 2900u, 50, false},
      {"near the goal he attacks, mate first", 2000.0f, 0, 0, 9000.0f, 2900u * 2900u, 30, true},
      {"player at the ball facing it", 2000.0f, 0, 0, -200.0f, 100u * 100u, 50, false},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 3000);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = c.player_x, .facing = 0, .action_state = 27});
    MatchPlayer& e = kvtest::place_scenario_player({.id = 9, .x = c.mate_x, .z = 100.0f, .action_state = c.mate_state});
    g_ball_play.ball_owner = c.owner;
    g_ball.state = 4;
    EXPECT_EQ(active_switch_wanted(0x7fff, &p, &e, nullptr, 0.0f, 3000u * 3000u, c.m, 0xffffffffu, 40, c.n), c.wanted)
        << c.name;
  }
}

TEST_F(ChaseFixture, SecondPlayerHandsHisRoleToAMateOnTheBallsPath) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 5000);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -2500.0f, .action_state = 7});
  MatchPlayer& g = kvtest::place_scenario_player({.id = 8, .x = 2800.0f, .z = 100.0f, .action_state = 7});
  p.control_kind = g.control_kind = kControlComputerTeam;
  g_active_player_pair[0] = {.active = 4, .second = 6};
  g_ball_play.landing_point_x = 3000;
  g_ball_play.landing_point_z = 0;
  g_loose_ball.frames_since_touch = 100.0f;
  const std::uint32_t cycle = static_cast<std::uint32_t>(g_scaled_frames.entry[8]);
  // Off his frame of the cycle, or without a landing point, nothing.
  g_match_frame.frame_counter = 6 % cycle + 1;
  EXPECT_TRUE(update_active_pair(&p));
  g_match_frame.frame_counter = 6 % cycle;
  g_ball_play.landing_point_x = kNoPoint;
  EXPECT_TRUE(update_active_pair(&p));
  EXPECT_EQ(g_active_player_pair[0].second, 6);
  g_ball_play.landing_point_x = 3000;
  const float cursor = g_ball.sim.x;
  EXPECT_FALSE(update_active_pair(&p));
  EXPECT_EQ(g_ball.sim.x, cursor);
  EXPECT_EQ(g_active_player_pair[0].second, 8);
  EXPECT_EQ(g_active_player_pair[0].active, 4);
  EXPECT_EQ(g.action_state, 27);
}

TEST_F(ChaseFixture, ChasersByArrivalNeverSendTheAsker) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 5000);
  MatchPlayer& ahead = kvtest::place_scenario_player({.id = 8, .x = 2500.0f});
  MatchPlayer& beside = kvtest::place_scenario_player({.id = 4, .x = 300.0f, .z = 900.0f});
  assign_chasers_by_arrival(&ahead, 0, 0);
  const ActivePlayerPair pair = g_active_player_pair[0];
  EXPECT_EQ(pair.active, g_team_positions.pressing_pair[0][0]);
  EXPECT_EQ(pair.second, g_team_positions.pressing_pair[0][1]);
  // The asker is one of the two who get there first: the other one goes.
  EXPECT_EQ(ahead.action_state, 0);
  EXPECT_EQ(beside.action_state, 27);
  EXPECT_EQ(beside.loose_ball_word, 255);
  // Nobody goes when the other is engaged.
  beside.action_state = 12;
  g_match_players.slots[8].action_state = 0;
  assign_chasers_by_arrival(&ahead, 0, 0);
  EXPECT_EQ(ahead.action_state, 0);
  EXPECT_EQ(beside.action_state, 12);
}

// --- easing off -----------------------------------------------------------

TEST_F(ChaseFixture, EasingOffLetsTheBallGo) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = -2000.0f, .speed = 3000, .motion = 0,
                                                   .action_state = 24});
  g_ball_play.ball_controller = 7;
  g_ball_play.ball_owner = 7;
  player_state_24_update(&p);
  EXPECT_EQ(g_ball.m.speed, 4024);  // a ground kick of speed + 1024
  EXPECT_EQ(g_ball.m.direction, p.facing);
  EXPECT_EQ(g_rule_event.current.code, kEventDeflection);
  // Standing in motion 0 he goes straight to sub-state 16 without the tail.
  EXPECT_EQ(p.sub_state, 16);
  EXPECT_NE(p.collision_class, 3);

  MatchPlayer& q = kvtest::place_scenario_player({.id = 8, .x = -3000.0f, .motion = 0, .action_state = 24});
  g_ball_play.ball_owner = 8;
  g_ball_play.ball_controller = 0;
  player_state_24_update(&q);
  EXPECT_EQ(g_ball_play.ball_owner, 0);  // only the owner mark goes
}

TEST_F(ChaseFixture, EasingOffSlowsStopsAndHandsBack) {
  kvtest::place_ball(5000.0f, kBallRestHeight, 3000.0f);
  g_ball_play.ball_owner = 15;  // the other side has the ball far away
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -2000.0f, .speed = 3000, .motion = 0,
                                                   .action_state = 24});
  int frames = 0;
  while (p.action_state == 24 && frames < 200) {
    player_state_24_update(&p);
    move_player_by_speed(&p);
    for (std::uint8_t* t : {&p.wait_timer, &p.chase_timer})
      if (*t) --*t;
    kvtest::refresh_player_geometry();
    ++frames;
  }
  EXPECT_LT(frames, 200);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.action_state, 7);  // stood, handed back in play
  EXPECT_EQ(p.collision_class, 3);  // the tail's body-only contact
}

// Carried into the goal net (sub-state 6) he brakes, leaning on it in the
// net motion (sub-state 20) he plays it out; either way he stays with the
// net until his motion is over and then walks back (state 253, sub-state
// 20), never taken for a fresh entry into the state.
TEST(EasingOffNet, StaysWithTheNetUntilTheMotionEndsThenWalksBack) {
  struct Case {
    std::uint16_t sub;
    std::uint16_t motion;
    std::int32_t speed_after;
  };
  for (const Case c : {Case{6, 104, 2000}, Case{20, 362, -1}}) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 6, .x = 13700.0f, .z = 100.0f, .speed = 3024, .action_state = 24, .sub_state = c.sub});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    set_motion(mp, c.motion, 4);
    player_state_24_update(&p);
    EXPECT_EQ(p.action_state, 24) << c.sub;
    EXPECT_EQ(p.sub_state, c.sub);
    if (c.speed_after >= 0) {
      EXPECT_EQ(p.speed, c.speed_after);
    }
    mp->played = kMotionPlayedToEnd;
    player_state_24_update(&p);
    EXPECT_EQ(p.action_state, 253) << c.sub;
    EXPECT_EQ(p.sub_state, 20);
  }
  kvtest::reset_motion_world();
}

TEST_F(ChaseFixture, GiveWayNearTheOwnKeeperStandsWithoutTail) {
  MatchPlayer& k = kvtest::place_scenario_player({.id = 1, .x = -9000.0f, .action_state = 157});
  // A little speed left: the turn on the spot, which marks the run base of
  // a standing player, leaves it alone; only the tail would change it.
  MatchPlayer& p = kvtest::place_scenario_player({.id = 3, .x = -9100.0f, .speed = 500, .motion = 0,
                                                   .action_state = 24, .sub_state = 7});
  (void)k;
  p.wait_timer = 20;
  p.collision_class = 9;
  p.run_base_angle = 0x1111;
  player_state_24_update(&p);
  EXPECT_EQ(p.action_state, 24);
  EXPECT_EQ(p.sub_state, 7);
  EXPECT_EQ(p.collision_class, 9);
  EXPECT_EQ(p.run_base_angle, 0x1111);
}

}  // namespace

namespace {

// --- first touch ----------------------------------------------------------

class FirstTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 6000);
    g_loose_ball.frames_since_touch = 10.0f;
  }
  MatchPlayer& player(std::uint8_t id = 7) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = 60.0f, .speed = 2000, .motion = 20,
                                                     .action_state = 14});
    p.role = id == 1 ? kKeeperRole : 5;
    return p;
  }
};

TEST_F(FirstTouch, ATouchWithinTheLiftLimitKeepsTheBall) {
  MatchPlayer& p = player();
  const std::uint32_t before = match_random_state();
  play_first_touch(&p, 0x4000, 5000, 40, 40);  // l = L: not lofted
  EXPECT_EQ(g_ball.state, 5);
  EXPECT_EQ(g_ball_play.ball_owner, 7);
  EXPECT_EQ(g_ball.m.direction, 0x4000);  // no random spread
  EXPECT_EQ(g_ball.m.flight_state, 4);
  EXPECT_GE(g_ball.m.curl, 72);
  EXPECT_LT(g_ball.m.curl, 88);
  EXPECT_EQ(g_ball.m.curl_side, 1);  // the ball came from the other way
  EXPECT_EQ(g_loose_ball.frames_since_touch, -static_cast<float>(g_scaled_frames.entry[4]));
  EXPECT_EQ(g_ball.retouch_lock, g_scaled_frames.entry[4]);
  EXPECT_EQ(p.collision_class, 0);
  EXPECT_NE(match_random_state(), before);
}

TEST_F(FirstTouch, ALoftedTouchLosesTheBallExceptForKeepers) {
  MatchPlayer& p = player();
  play_first_touch(&p, 0x4000, 5000, 60, 20);
  EXPECT_EQ(g_ball.state, 11);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_LT(g_loose_ball.frames_since_touch, 0.0f);

  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 6000);
  g_loose_ball.frames_since_touch = 10.0f;
  MatchPlayer& k = player(1);
  play_first_touch(&k, 0x4000, 5000, 60, 20);
  EXPECT_EQ(g_ball.state, 5);
  EXPECT_EQ(g_ball_play.ball_owner, 1);
}

TEST_F(FirstTouch, TheLiftNeverGoesBelowMinus48) {
  MatchPlayer& p = player();
  play_first_touch(&p, 0x4000, 5000, -100, 40);
  const float low = g_ball.m.vertical_speed;
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x8000, 6000);
  play_first_touch(&p, 0x4000, 5000, -48, 40);
  EXPECT_EQ(g_ball.m.vertical_speed, low);
}

TEST_F(FirstTouch, FinishingAMeetingMotionWaitsForItsEnd) {
  MatchPlayer& p = player();
  p.return_state = 255;
  motion_player_of(p)->frame = 5.0f;
  finish_meeting_motion(&p);  // still running
  EXPECT_EQ(p.action_state, 14);
  motion_player_of(p)->played = kMotionPlayedToEnd;
  g_ball_play.ball_owner = 7;
  p.ball_dist_sq = 100;
  finish_meeting_motion(&p);
  EXPECT_EQ(p.action_state, 1);
  EXPECT_EQ(p.sub_state, 18);
}

}  // namespace

namespace {

// --- claims and the steal from behind ---------------------------------------

class BallClaim : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
  }
};

TEST_F(BallClaim, ARunningClaimHoldsOnceTheEarlyTestsPass) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -900.0f, .motion = 0});
  g_loose_ball.frames_since_touch = 1.0f;  // just played: nobody may claim
  p.ball_claim = 30;
  EXPECT_EQ(update_ball_claim(&p), 0);
  EXPECT_EQ(p.ball_claim, 0);
  g_loose_ball.frames_since_touch = 40.0f;
  p.ball_claim = 30;
  EXPECT_EQ(update_ball_claim(&p), 1);
  EXPECT_EQ(p.ball_claim, 30);
}

TEST_F(BallClaim, ANearBallFacedGetsTheLongClaim) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -600.0f, .motion = 0});
  p.target_x = 5000.0f;  // his target point is not his place
  g_loose_ball.frames_since_touch = static_cast<float>(g_scaled_frames.entry[32] + 1);
  EXPECT_EQ(update_ball_claim(&p), 1);
  EXPECT_EQ(p.ball_claim, 64);
}

TEST_F(BallClaim, StealFromBehindAndTheFrameMemo) {
  // The holder (side 1, attacking -x) has let the ball run ahead; the
  // winner stepped in between him and the ball, facing the way it rolls.
  MatchPlayer& q = kvtest::place_scenario_player({.id = 15, .x = 8400.0f, .facing = 0, .motion = 20,
                                                   .action_state = 1});
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = 8600.0f, .facing = 0, .motion = 20,
                                                   .action_state = 22});
  p.control_kind = 2;
  q.speed = 3000;
  record_ball_touch(15);
  g_ball_play.ball_owner = 15;
  kvtest::place_ball(8700.0f, kBallRestHeight, 0.0f);
  g_ball_play.ball_owner = 15;
  g_ball.m.direction = 0;
  kvtest::refresh_player_geometry();
  // Within 5120 of his own goal the holder loses the ball without a roll.
  const std::uint32_t before = match_random_state();
  g_player_frame.player_frame_memo = 0;
  EXPECT_EQ(try_win_ball_from_holder(&p), 1);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(g_loose_ball.frames_since_touch, 96.0f);
  EXPECT_EQ(g_restart_wait.ball_claim_countdown, g_scaled_frames.entry[6]);
  EXPECT_EQ(match_random_state(), before);
  // A second call in the same update returns the first answer, whatever
  // changed meanwhile.
  g_ball_play.ball_owner = 15;
  EXPECT_EQ(try_win_ball_from_holder(&p), 1);
  EXPECT_EQ(g_ball_play.ball_owner, 15);
  // Far from his goal the holder may keep it by a roll on his ability: with
  // no ability he never does.
  q.x = 0.0f;
  p.x = 200.0f;
  kvtest::place_ball(300.0f, kBallRestHeight, 0.0f);
  g_ball_play.ball_owner = 15;
  g_ball.m.direction = 0;
  kvtest::refresh_player_geometry();
  kvtest::set_squad_ability(q.team, q.squad_slot, 6, 14, 0);
  g_player_frame.player_frame_memo = 0;
  EXPECT_EQ(try_win_ball_from_holder(&p), 1);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_NE(match_random_state(), before);
}

// The race for a loose or held ball once the delay gate has passed: a low
// ball he meets before the opponent at his meeting point is his; a holder
// who gets there later loses it; a ball he meets later and runs away from
// is not his; a team-mate in the way of the ball stops it all.
TEST_F(BallClaim, RaceForTheBallByMeetingFrames) {
  struct Case {
    const char* what;
    bool holder;             // the opponent holds the ball
    std::uint16_t facing;    // the player's
    std::uint8_t own_frames, opponent_frames;
    bool mate_in_way;
    int result;
    bool owner_cleared;
  };
  const Case cases[] = {
      {"meets it first", false, 0, 5, 20, false, 1, false},
      {"meets it later, ball ahead", false, 0, 40, 10, false, 1, false},
      {"meets it later, ball behind", false, 0x8000, 40, 10, false, 0, false},
      {"holder gets there later", true, 0, 3, 20, false, 1, true},
      {"holder gets there first", true, 0, 30, 20, false, 0, false},
      {"team-mate in the way", false, 0, 5, 20, true, 0, false},
      // A still ball lies within the meeting reach of both from the first
      // frame: the nearer one gets there first.
      {"holder meets it in the same frame, farther off", true, 0, 3, 3, false, 1, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = 100.0f, .facing = c.facing, .motion = 0,
                                                     .action_state = 27});
    MatchPlayer& q = kvtest::place_scenario_player({.id = 15, .x = c.holder ? 700.0f : 3000.0f,
                                                     .facing = 0x8000, .motion = 0, .action_state = 1});
    p.control_kind = 2;
    kvtest::place_moving_ball(300.0f, kBallRestHeight, 0.0f, c.holder ? 0x8000 : 0, 500);
    if (c.mate_in_way) {
      kvtest::place_scenario_player({.id = 7, .x = 200.0f, .facing = 0, .motion = 0, .action_state = 7});
      g_active_player_pair[0].active = 7;
      g_active_player_pair[0].second = 6;
    }
    record_ball_touch(15);
    g_ball_play.ball_owner = c.holder ? 15 : 0;
    g_loose_ball.frames_since_touch = 100.0f;
    kvtest::refresh_player_geometry();
    for (const auto& [who, frames] : {std::pair{&p, c.own_frames}, std::pair{&q, c.opponent_frames}}) {
      restore_target_cursor({300.0f, kBallRestHeight, 0.0f, frames});
      refresh_player_ball_view(who);
    }
    g_player_frame.player_frame_memo = 0;
    EXPECT_EQ(try_win_ball_from_holder(&p), c.result) << c.what;
    EXPECT_EQ(g_ball_play.ball_owner == 0, !c.holder || c.owner_cleared) << c.what;
    if (c.owner_cleared) {
      EXPECT_EQ(g_loose_ball.frames_since_touch, 96.0f) << c.what;
      EXPECT_EQ(g_restart_wait.ball_claim_countdown, g_scaled_frames.entry[6]) << c.what;
    }
  }
}

}  // namespace
