// The computer ball player's tasks driven one frame at a time on a frozen
// scene: the answer to a pass request, the pass task, the lay-off under
// pressure, the long-ball test, kicking the ball out while a player is down
// and the skill-move counter.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/dribble_runs.h"
#include "match/ai/decisions/long_ball.h"
#include "match/ai/decisions/pass_request_answer.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/decisions/skill_moves.h"
#include "match/ai/decisions/strike_decisions.h"
#include "match/ai/decisions/task_lay_off.h"
#include "match/ai/decisions/task_pressed_carry.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_on_watch.h"
#include "match/core/rule_event.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "decision_scene.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/core/action_steps.h"

// Puts player id down, lying injured (what the players-down mask reads).
inline void lay_player_down(int id) {
  g_match_players.slots[id].action_state = kActPlayerDown;
  g_match_players.slots[id].sub_state = sub_code(PlayerDownStep::kLyingInjured);
}

namespace {

using namespace decision_fields;

constexpr std::uint8_t kCarrier = 7;

// Everybody far off the pitch but the carrier, who has the ball at (x, z)
// facing up the pitch; he is his side's designated player for the
// receiver choice.
MatchPlayer& scene(float x = 0.0f, float z = 0.0f, int fps_kind = 0) {
  kvtest::park_players_off_pitch(9, fps_kind);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    p.pass_request = 0;
  }
  MatchPlayer& p = kvtest::place_player(kCarrier, x, z, 0);
  p.action_state = 0;
  p.control_kind = 2;
  p.ai_task = kTaskChoose;
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.touch_ids[0] = kCarrier;
  g_ball.m.x = x;
  g_ball.m.z = z;
  g_computer_players.side[0].designated_player = kCarrier;
  g_computer_players.skill_level = 3;
  g_sector_pressure = {};
  return p;
}

MatchPlayer& mate(std::uint8_t id, float x, float z, std::uint8_t readiness = 60) {
  MatchPlayer& m = kvtest::place_player(id, x, z, 0);
  m.action_state = 0;
  m.pass_readiness = readiness;
  return m;
}

MatchPlayer& opponent(std::uint8_t id, float x, float z, std::uint16_t facing = 0x8000) {
  MatchPlayer& o = kvtest::place_player(id, x, z, facing);
  o.action_state = 0;
  return o;
}

void settle() {
  update_all_player_geometry();
  find_offside_line();
}

TEST(PassRequestAnswer, ALevelOneRequestTurnsIntoAPassTaskAndPausesFurtherAnswers) {
  MatchPlayer& p = scene();
  mate(9, 2500.0f, 1000.0f).pass_request = 1;
  settle();
  answer_pass_request(&p);
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_TRUE(p.ai_subtask == 1 || p.ai_subtask == 64);
  EXPECT_EQ(p.ai_target, 9);
  EXPECT_EQ(answer_byte(&p, kAnsweredLevel), 1);
  EXPECT_EQ(answer_byte(&p, kAnsweredId), 9);
  EXPECT_EQ(answer_byte(&p, kAnswerCooldown), 1);
  // In task 10 nothing more is weighed.
  answer_pass_request(&p);
  EXPECT_EQ(answer_byte(&p, kAnswerCooldown), 1);
}

TEST(PassRequestAnswer, TheLevelTableRefusesAndARefusalIsWeighedAgainTwoFramesLater) {
  MatchPlayer& p = scene();
  mate(9, 2500.0f, 1000.0f).pass_request = 1;
  settle();
  p.ai_task = kTaskFlankAttack;  // a level-1 request may not interrupt task 3
  answer_pass_request(&p);
  EXPECT_EQ(p.ai_task, kTaskFlankAttack);
  EXPECT_EQ(answer_byte(&p, kRefusedLevel), 1);
  EXPECT_EQ(answer_byte(&p, kRefusalWait), 1);
  answer_pass_request(&p);  // wait 2: nothing
  EXPECT_EQ(answer_byte(&p, kRefusalWait), 2);
  // A level-3 request comes up: it may interrupt any task up to 15.
  player_by_id(9).pass_request = 3;
  answer_pass_request(&p);
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_EQ(answer_byte(&p, kAnsweredLevel), 3);
}

TEST(PassRequestAnswer, AFarRequesterGetsALoftedKindNeverAGroundOne) {
  MatchPlayer& p = scene(-6000.0f, 0.0f);
  mate(10, 5000.0f, 2000.0f).pass_request = 2;
  settle();
  answer_pass_request(&p);
  ASSERT_EQ(p.ai_target, 10);
  EXPECT_TRUE((p.ai_task == kTaskPass && p.ai_subtask == 80) || (p.ai_task == kTaskLongBall && p.ai_subtask == 3))
      << p.ai_task << "/" << p.ai_subtask;
}

TEST(PassRequestAnswer, LeadTimeIsNeverNegativeAndGrowsWithDistance) {
  for (int fps_kind : {0, 1}) {
    kvtest::reset_match_world(1, fps_kind);
    EXPECT_EQ(pass_lead_time(0, 8000, 96), 0);
    EXPECT_EQ(pass_lead_time(100, 8000, 96), 0);  // a negative radicand
    const std::int32_t near = pass_lead_time(3000, 8000, 96), far = pass_lead_time(8000, 8000, 96);
    EXPECT_GE(near, 0);
    EXPECT_GT(far, near);
  }
}

TEST(PassTask, TheReceiverInsideTheAllowancePassesOnTheFirstFrame) {
  MatchPlayer& p = scene();
  mate(9, 2500.0f, 300.0f);
  settle();
  ai_set_pass_task(&p, 9, 1, 0);
  p.new_press_bits = 0;
  EXPECT_TRUE(ai_task_pass(&p));
  EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdPass));
  EXPECT_EQ(pass_receiver(&p), 9);
  EXPECT_EQ(p.ai_task, kTaskChoose);  // the pass ends the task
}

TEST(PassTask, ATeamMateCloseInThePassLineHoldsThePassBack) {
  MatchPlayer& p = scene();
  MatchPlayer& t = mate(9, 4000.0f, 0.0f);
  mate(8, 800.0f, 100.0f);  // within 1024 and 0x1800 of the line
  settle();
  p.ai_target = 9;
  EXPECT_TRUE(pass_should_wait(&p, decision_geometry::bearing_between(&p, &t), 4000u * 4000u));
}

TEST(PassTask, APoorReceiverMakesTheTaskGiveUpWithALockout) {
  MatchPlayer& p = scene();
  mate(9, 500.0f, 0.0f);  // nearer than 768
  settle();
  ai_set_pass_task(&p, 9, 1, 0);
  EXPECT_EQ(keep_ball_reason(&p), kPoorReceiver);
  EXPECT_TRUE(ai_task_pass(&p));
  EXPECT_EQ(p.ai_task, kTaskChoose);
  EXPECT_EQ(g_computer_players.side[0].pass_lockout, scaled_frames(16));
  EXPECT_EQ(answer_byte(&p, kRefusalWait), 1);
}

TEST(LayOff, ACarrierPressedDeepInHisOwnThirdClearsTheBall) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = scene(-10500.0f, 1200.0f, fps_kind);
    p.facing = 0x8000;  // turned toward his own goal
    p.wanted_angle = 0x8000;
    opponent(15, -10000.0f, 1200.0f);
    opponent(16, -10900.0f, 900.0f);
    settle();
    g_computer_players.side[0].active_turned_away = 1;
    ai_set_task(&p, kTaskLayOff);
    bool played = false;
    for (int frame = 0; frame < 200 && !played; ++frame) {
      p.new_press_bits = 0;
      ai_frame_upkeep(&p);
      ai_task_lay_off(&p);
      played = (p.new_press_bits & static_cast<std::int32_t>(kCmdShoot | kCmdLoft | kCmdPass)) != 0 ||
               p.ai_task == kTaskPass;
    }
    EXPECT_TRUE(played) << "fps kind " << fps_kind;
  }
}

TEST(LayOff, TheKeeperNeverPassesBackToHimself) {
  MatchPlayer& k = scene(-12000.0f, 0.0f);
  MatchPlayer& keeper = player_by_id(1);
  keeper.x = -12000.0f;
  keeper.z = 0.0f;
  keeper.action_state = 0;
  opponent(15, -11000.0f, 500.0f);
  settle();
  (void)k;
  EXPECT_FALSE(keeper_back_pass_option(&keeper, 1));
}

TEST(LongBall, AMateInTheNarrowConeTowardGoalClosesTheLongBall) {
  MatchPlayer& p = scene(-6000.0f, 0.0f);
  mate(10, 2000.0f, 500.0f).role = 9;
  settle();
  p.goal_angle = 0;
  const std::uint8_t open = long_ball_open(&p);
  mate(8, -5000.0f, 0.0f);  // within 1536 in the cone
  settle();
  EXPECT_EQ(long_ball_open(&p), 0);
  (void)open;
}

TEST(BallOut, APlayerDownMakesTheCarrierKickTheBallOverTheNearTouchLine) {
  MatchPlayer& p = scene(0.0f, 1000.0f);
  lay_player_down(4);
  settle();
  check_players_down_task(&p);
  ASSERT_EQ(p.ai_task, kTaskBallOut);
  EXPECT_TRUE(ai_task_ball_out(&p));  // he has the ball: turn next
  EXPECT_EQ(p.ai_subtask, 1u);
  // The target lies ahead on the +z line (z >= 0 takes the +z line).
  ai_task_ball_out(&p);
  EXPECT_NE(p.command_bits & 0x40u, 0u);  // +z
  EXPECT_NE(p.command_bits & 0x20u, 0u);  // ahead, +x for side 0
  const float lead = flag(&p, kFootBit) != 0 ? 10240.0f : 7680.0f;
  p.facing = angle_to_point(p.x, p.z, p.x + lead, 8729.0f);
  ai_task_ball_out(&p);
  EXPECT_EQ(p.ai_subtask, 2u);
  p.new_press_bits = 0;
  ai_task_ball_out(&p);
  EXPECT_NE(p.new_press_bits & static_cast<std::int32_t>(kCmdKickHold), 0);
}

TEST(BallOut, WithATeamMateOnTheBallThePlayerOnlyRunsToIt) {
  MatchPlayer& p = scene(0.0f, 0.0f);
  mate(9, 1500.0f, 0.0f);
  g_ball_play.ball_owner = 9;
  lay_player_down(4);
  settle();
  check_players_down_task(&p);
  for (int i = 0; i < 5; ++i) ai_task_ball_out(&p);
  EXPECT_EQ(p.ai_subtask, 0u);
}

TEST(SkillMoves, ATwentyFrameSideStepEndsAfterElevenFrames) {
  MatchPlayer& p = scene();
  SideAiState& s = g_computer_players.side[0];
  s.hold_countdown = 20;
  int frames = 0;
  while (s.hold_countdown != 0 && frames < 40) {
    ai_run_skill_move(&p, 2);
    s.hold_countdown = static_cast<std::uint8_t>(s.hold_countdown - 1);
    ++frames;
  }
  EXPECT_EQ(frames, 11);
}

TEST(SkillMoves, TheDashBurstStopsAtOnceWhenAnOpponentComesNear) {
  MatchPlayer& p = scene();
  p.speed = 3000;
  SideAiState& s = g_computer_players.side[0];
  ai_run_skill_move(&p, 7);
  EXPECT_EQ(s.hold_countdown, static_cast<std::uint8_t>(frames_for_sim_rate(200)));
  EXPECT_EQ(p.command_bits, kCmdDash);
  opponent(15, 1000.0f, 0.0f);
  settle();
  ai_run_skill_move(&p, 7);
  EXPECT_EQ(s.hold_countdown, 0);
}

}  // namespace

namespace {

TEST(StrikeDecisions, ASlowPlayerInModeOnePressesTheShotAtOnce) {
  MatchPlayer& p = scene(9000.0f, 500.0f);
  p.speed = 0;
  settle();
  p.new_press_bits = 0;
  EXPECT_FALSE(ai_start_shot_task(&p, 1));
  EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdShoot));
  EXPECT_EQ(shot_variant(&p), 1);
  EXPECT_EQ(p.ai_task, kTaskShot);
  EXPECT_EQ(p.ai_subtask, 12u);
}

TEST(StrikeDecisions, AFreePlayerFacingAwayFromGoalFirstLooksForABetterAngle) {
  MatchPlayer& p = scene(8000.0f, 3000.0f);
  p.facing = 0x8000;
  settle();
  p.new_press_bits = 0;
  EXPECT_TRUE(ai_start_shot_task(&p, 0));
  EXPECT_EQ(p.ai_subtask, 11u);
  EXPECT_EQ(p.new_press_bits, 0);
}

TEST(StrikeDecisions, AFreeWayOutNeverClearsAndTheOpponentsHalfNeither) {
  MatchPlayer& p = scene(-11000.0f, 0.0f);
  opponent(15, -10600.0f, 0.0f);
  settle();
  g_sector_pressure = {};  // every way out free
  EXPECT_FALSE(should_clear_ball(&p, 0));
  MatchPlayer& q = scene(6000.0f, 0.0f);
  settle();
  EXPECT_FALSE(should_clear_ball(&q, 0xffff));
}

}  // namespace

namespace {

// A run started at 17 turns outward on 18, 19 and 20 and is dropped at 21
// (this deep no new run is chosen meanwhile).
TEST(DribbleRuns, AWideRunTurnsForThreeFramesAndIsDroppedAfter) {
  MatchPlayer& p = scene(-10300.0f, 2000.0f);
  settle();
  g_computer_players.side[0].counter = 17;
  int turning = 0;
  for (int frame = 0; frame < 6; ++frame) {
    std::uint8_t& run = g_computer_players.side[0].counter;
    if (run != 0 && (run & 0x0f) != 0x0f) run = static_cast<std::uint8_t>(run + 1);
    const std::uint8_t before = run;
    const bool acted = plan_dribble_run(&p);
    if (acted && before >= 18 && before <= 20) ++turning;
    if (before == 21) {
      EXPECT_FALSE(acted);
    }
  }
  EXPECT_EQ(turning, 3);
  EXPECT_EQ(g_computer_players.side[0].counter, 0);
}

// The direction a carry heads for near a touch line, as the dribble and
// run heads take it: a direction out over the near line, from a man facing
// 0x4000 or more away from it, turns along the line (below the outward
// angle to 0 on the -z side and to 0x8000 on the +z side, the outward
// angle itself to 0x8000 on the -z side and to 0 on the +z side); a fast
// loose ball out wide turns only a run along the side's attack direction
// toward the goal, whatever his own wanted direction. At both rates.
TEST(CarryTask, ARunOutOverTheNearLineTurnsAlongItAndOnlyTheAttackRunTurnsAtGoal) {
  struct Case {
    std::uint8_t id;
    float x, z;
    std::uint16_t facing, wanted, d;
    bool loose;
    std::uint16_t expected;  // 0xffff: turned toward the goal by at most 0x2000
  };
  const Case cases[] = {
      {kCarrier, 0.0f, -7600.0f, 0xc000, 0xc000, 0x4000, false, 0x8000},
      {kCarrier, 0.0f, -7600.0f, 0xc000, 0xc000, 0x3000, false, 0x0000},
      {kCarrier, 0.0f, -7600.0f, 0xc000, 0xc000, 0x5000, false, 0x8000},
      {kCarrier, 0.0f, 7600.0f, 0x4000, 0x4000, 0xc000, false, 0x0000},
      {kCarrier, 0.0f, 7600.0f, 0x4000, 0x4000, 0xb000, false, 0x8000},
      {kCarrier, 0.0f, -7600.0f, 0x4000, 0x4000, 0x4000, false, 0x4000},
      {kCarrier, 0.0f, -7000.0f, 0xc000, 0xc000, 0x4000, false, 0x4000},
      {kCarrier, -6000.0f, -8300.0f, 0x0000, 0x4000, 0x0000, true, 0xffff},
      {kCarrier, -6000.0f, -8300.0f, 0x8000, 0x8000, 0x8000, true, 0x8000},
      {18, 6000.0f, -8300.0f, 0x8000, 0x4000, 0x8000, true, 0xffff},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      scene(0.0f, 0.0f, fps_kind);
      MatchPlayer& p = kvtest::place_player(c.id, c.x, c.z, c.facing);
      p.wanted_angle = c.wanted;
      p.attack_angle = c.id < 12 ? 0 : 0x8000;
      g_ball_play.ball_owner = c.loose ? 0 : c.id;
      g_ball.m.speed = c.loose ? 0x7000 : 0;
      settle();
      const std::uint16_t got = adjust_dribble_direction(&p, c.d);
      if (c.expected == 0xffff) {
        const float goal_x = c.id < 12 ? 13465.0f : -13465.0f;
        const std::uint16_t goal = angle_to_point(p.x, p.z, goal_x, 0.0f);
        EXPECT_NE(got, c.d) << fps_kind << " id " << int(c.id);
        EXPECT_LE(angle_distance(got, c.d), 0x2000u);
        EXPECT_LT(angle_distance(got, goal), angle_distance(c.d, goal));
      } else {
        EXPECT_EQ(got, c.expected) << fps_kind << " z " << c.z << " d " << c.d << " facing " << c.facing;
      }
    }
  }
}

// Each kind of run keeps its rows for the same time at both rates: three
// frames at 60 Hz are two at 50 Hz (the straight and the backward run act
// once more as they end). The computer input counts the byte up before each
// call, as in a match.
TEST(DribbleRuns, ARunsRowsLastTheSameTimeAtBothRates) {
  struct Case {
    std::uint8_t start;
    int frames_60, frames_50;
  };
  const Case cases[] = {
      {1, 4, 3},    // straight on, then the run ends
      {17, 3, 2},   // turning out
      {33, 3, 2},   // turning in
      {49, 3, 2},   // at goal
      {65, 4, 3},   // back, then the run ends
      {129, 3, 2},  // along the facing
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      MatchPlayer& p = scene(-10300.0f, 2000.0f, fps_kind);
      settle();
      std::uint8_t& run = g_computer_players.side[0].counter;
      run = c.start;
      int acted = 0;
      for (int frame = 0; frame < 10 && run != 0; ++frame) {
        if ((run & 0x0f) != 0x0f) run = static_cast<std::uint8_t>(run + 1);
        if (plan_dribble_run(&p)) ++acted;
      }
      EXPECT_EQ(acted, fps_kind == 0 ? c.frames_60 : c.frames_50)
          << "start " << int(c.start) << " rate kind " << fps_kind;
      EXPECT_EQ(run, 0) << "start " << int(c.start) << " rate kind " << fps_kind;
    }
  }
}

TEST(DribbleRuns, NoRunFarUpThePitchAndNoneBelowSkillTwo) {
  MatchPlayer& p = scene(10500.0f, 0.0f);
  settle();
  EXPECT_EQ(choose_dribble_kind(&p), 0);
  MatchPlayer& q = scene(0.0f, 0.0f);
  settle();
  g_computer_players.skill_level = 1;
  g_computer_players.side[0].counter = 2;
  EXPECT_FALSE(plan_dribble_run(&q));
}

}  // namespace

namespace {

TEST(PressedCarry, APlayerAlreadyInTaskTwoKeepsIt512FurtherPastHisMarker) {
  MatchPlayer& p = scene(0.0f, 0.0f);
  p.wanted_angle = 0;
  opponent(15, -300.0f, 0.0f);
  settle();
  g_active_player_pair[1].active = 15;
  g_computer_players.side[0].attack_plan = 4;
  p.ai_task = kTaskCarry;
  EXPECT_FALSE(wants_task_2(&p));  // past him with a clear way on
  p.ai_task = kTaskPressedCarry;
  EXPECT_TRUE(wants_task_2(&p));
}

}  // namespace

namespace {

// The carrier running at the keeper from 1760 out, square to the goal, with
// the keeper coming at him: the feint at the keeper needs no roll.
MatchPlayer& keeper_duel_scene(std::uint8_t level, int fps_kind = 0) {
  MatchPlayer& p = scene(10000.0f, 0.0f, fps_kind);
  p.action_state = 3;
  p.sub_state = 3;
  p.facing = 0;
  p.wanted_angle = 0;
  MatchPlayer& k = decision_geometry::opposing_keeper(&p);
  kvtest::place_player(k.id, 11760.0f, 0.0f, 0x8000);
  k.action_state = 0;
  k.move_angle = 0x8000;
  settle();
  p.zone_code = 5;
  g_computer_players.skill_level = level;
  g_computer_players.in_play_ticks = 200;
  g_computer_players.side[0].hold_countdown = 0;
  g_computer_players.side[0].hold_parameter = 0;
  return p;
}

TEST(SkillMoveChoice, TheFeintAtTheKeeperStartsAtOnceAtBothRates) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = keeper_duel_scene(3, fps_kind);
    ASSERT_TRUE(choose_skill_move(&p)) << fps_kind;
    EXPECT_EQ(g_computer_players.side[0].hold_parameter, 3);
    EXPECT_GT(g_computer_players.side[0].hold_countdown, 0);
  }
}

TEST(SkillMoveChoice, NoMoveAtSkillZeroOffTheBallOrWhenTurnedAwayAndAtSkillOneInAboutOneCallOfTen) {
  EXPECT_FALSE(choose_skill_move(&keeper_duel_scene(0)));
  MatchPlayer& idle = keeper_duel_scene(3);
  idle.sub_state = 0;  // not running with the ball
  EXPECT_FALSE(choose_skill_move(&idle));
  MatchPlayer& away = keeper_duel_scene(3);
  away.wanted_angle = 0x4000;  // the stick points away from his facing
  EXPECT_FALSE(choose_skill_move(&away));
  MatchPlayer& fresh = keeper_duel_scene(3);
  g_computer_players.in_play_ticks = 0;  // play has only just started
  EXPECT_FALSE(choose_skill_move(&fresh));

  int started = 0;
  constexpr int kCalls = 1000;
  MatchPlayer& p = keeper_duel_scene(1);
  for (int i = 0; i < kCalls; ++i) {
    g_computer_players.side[0].hold_countdown = 0;
    if (choose_skill_move(&p)) ++started;
  }
  EXPECT_GT(started, kCalls / 20);
  EXPECT_LT(started, kCalls / 6);
}

TEST(SkillMoveChoice, AClearLaneOrAnOpenWayStartsNothingAwayFromTheKeeper) {
  MatchPlayer& p = scene(4000.0f, 0.0f);
  p.action_state = 3;
  p.sub_state = 3;
  p.facing = 0;
  p.wanted_angle = 0;
  settle();
  g_computer_players.in_play_ticks = 200;
  // Nobody ahead: the lane along his run is clear, so he just runs.
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(choose_skill_move(&p));
  // A defender right in his way, but the side's way to goal is open.
  opponent(15, 4700.0f, 0.0f);
  settle();
  g_rule_event.open_lane[0] = 1;
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(choose_skill_move(&p));
}

}  // namespace

namespace {

// The carrier with the ball 1000 ahead of him: neither held at his feet
// nor near enough for a hold.
MatchPlayer& carry_scene(int fps_kind, float x = 0.0f, std::uint16_t facing = 0) {
  MatchPlayer& p = scene(x, 0.0f, fps_kind);
  p.facing = facing;
  p.wanted_angle = facing;
  g_ball.m.x = x + 1000.0f;
  settle();
  p.ai_task = kTaskCarry;
  p.command_bits = 0;
  ai_saved_commands(&p) = 0;
  return p;
}

}  // namespace

TEST(CarryTask, ABallRunningAwayKeepsTheSavedCommandWhateverTheSubTask) {
  for (std::uint32_t step : {1u, 4u, 10u}) {
    MatchPlayer& p = carry_scene(0);
    p.ai_subtask = step;
    ai_saved_commands(&p) = 0x20;
    g_ball.m.speed = 0x2000;
    g_ball.m.direction = p.ball_angle;
    g_computer_players.side[0].decided = 0;
    EXPECT_TRUE(ai_task_carry(&p));
    EXPECT_EQ(p.command_bits, 0x20u) << step;
    EXPECT_EQ(p.ai_subtask, step);
    EXPECT_EQ(g_computer_players.side[0].decided, 1);
  }
}

TEST(CarryTask, TheStartStepChoosesAndRunsItsStepInTheSameFrameAtBothRates) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = carry_scene(fps_kind);
    // Just after a restart going wide is refused, so the decide step runs.
    g_computer_players.in_play_ticks = 0;
    p.ai_subtask = 0;
    ai_task_carry(&p);
    EXPECT_NE(p.ai_subtask, 0u) << fps_kind;
    if (p.ai_task == kTaskCarry && p.ai_subtask == 1u) {
      EXPECT_EQ(p.ai_timer, g_scaled_frames.entry[16]);
    }
    // It also commanded something: a direction, or another task.
    EXPECT_TRUE(p.command_bits != 0 || p.ai_task != kTaskCarry) << fps_kind;
  }
}

TEST(CarryTask, TheHoldStepEndsItsOwnFrameAndFallsBackOnceTheHoldIsOver) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = carry_scene(fps_kind);
    p.ai_subtask = 4;
    ai_task_carry(&p);
    EXPECT_EQ(p.ai_subtask, 1u);
    EXPECT_EQ(p.ai_timer, frames_for_sim_rate(48));
    EXPECT_EQ(p.command_bits, 0u) << "no steering after the hold step";
  }
}

TEST(CarryTask, TheSprintLetsGoOfTheStickUnlessHeRunsAtALineHeIsNear) {
  MatchPlayer& p = carry_scene(0);
  p.ai_subtask = 10;
  p.command_bits = 0x20;
  ai_task_carry(&p);
  EXPECT_EQ(p.ai_subtask, 10u);
  EXPECT_EQ(p.command_bits, 0u);
  // Toward the goal line from 12100: back to the start and steered.
  MatchPlayer& q = carry_scene(0, 12100.0f, 0);
  q.ai_subtask = 10;
  ai_task_carry(&q);
  EXPECT_TRUE(q.ai_subtask != 10u || q.ai_task != kTaskCarry);
  EXPECT_TRUE(q.command_bits != 0 || q.ai_task != kTaskCarry);
}

// The carrier standing on the ball at (x, z), facing up the pitch, in the
// decide step of the carry, some time into open play.
MatchPlayer& carrier_on_ball(int fps_kind, float x, float z) {
  MatchPlayer& p = scene(x, z, fps_kind);
  g_ball.m.x = x + 60.0f;
  p.ai_task = kTaskCarry;
  p.ai_subtask = 1;
  p.ai_timer = g_scaled_frames.entry[16];
  ai_saved_commands(&p) = 0;
  g_computer_players.in_play_ticks = 200;
  return p;
}

// With nobody near him and his one team-mate behind, he keeps the ball and
// steers it up the pitch, frame after frame, at both rates.
TEST(CarryTask, ACarrierWithSpaceKeepsTheBallAndSteersUpThePitch) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = carrier_on_ball(fps_kind, -4000.0f, 0.0f);
    mate(9, -7000.0f, -2500.0f);
    settle();
    for (int f = 0; f < 30; ++f) {
      ai_task_carry(&p);
      ASSERT_EQ(p.ai_task, kTaskCarry) << fps_kind << " frame " << f;
      ASSERT_NE(p.command_bits, 0u) << fps_kind << " frame " << f;
      EXPECT_LE(angle_distance(g_computer_players.side[0].preset_direction, 0), 0x2000u)
          << fps_kind << " frame " << f;
    }
  }
}

// In the middle of the pitch moving inside no longer holds: the step goes
// back to deciding and still steers him that frame, so a carrier whose
// decide step keeps choosing to move inside is never left without a
// direction, at both rates.
TEST(CarryTask, TheInsideStepGoesBackToDecidingAndStillSteers) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = carrier_on_ball(fps_kind, -4000.0f, 300.0f);
    mate(9, -7000.0f, -2500.0f);
    settle();
    p.ai_subtask = 2;
    ai_task_carry(&p);
    ASSERT_EQ(p.ai_task, kTaskCarry) << fps_kind;
    EXPECT_EQ(p.ai_subtask, 1u) << fps_kind;
    EXPECT_EQ(p.ai_timer, frames_for_sim_rate(48)) << fps_kind;
    EXPECT_NE(p.command_bits, 0u) << fps_kind;
  }
}

// Two defenders right in front of him in his own half and a free team-mate
// to his side: within a second he gives the ball up to a release (a pass
// task or the lay-off) rather than run on into them, at both rates.
TEST(CarryTask, APressedCarrierReleasesTheBall) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = carrier_on_ball(fps_kind, -4000.0f, 0.0f);
    mate(9, -4500.0f, 2500.0f, 90).space_kind = 1;
    opponent(15, -3600.0f, 150.0f);
    opponent(16, -3550.0f, -250.0f);
    settle();
    bool released = false;
    for (int f = 0; f < g_sim_rate.sim_fps && !released; ++f) {
      ai_task_carry(&p);
      released = p.ai_task == kTaskPass || p.ai_task == kTaskLayOff || p.ai_task == kTaskPlayToMate;
      if (p.ai_task != kTaskCarry && !released) ADD_FAILURE() << fps_kind << " task " << p.ai_task;
      if (p.ai_task != kTaskCarry) break;
    }
    EXPECT_TRUE(released) << fps_kind;
    if (p.ai_task == kTaskPass) {
      EXPECT_EQ(p.ai_target, 9) << fps_kind;
    }
  }
}

TEST(CarryTask, ACloseOpponentEndsTheSprint) {
  MatchPlayer& p = carry_scene(0);
  p.ai_subtask = 10;
  // Within (skill + 4) x 256 = 1792 but not within 512.
  opponent(15, 1200.0f, 0.0f);
  settle();
  ai_task_carry(&p);
  EXPECT_EQ(p.ai_subtask, 0u);
}

namespace {

// The players-down phase (the play-on watch) hands the ball player to the
// goal-line task while its side code names a side; otherwise his task stays.
TEST(DownPhase, TheWatchSendsTheBallPlayerToTheGoalLineTask) {
  struct Case {
    const char* what;
    std::uint8_t active, kind;
    std::int32_t task_before, task_after;
  } cases[] = {
      {"no watch", 0, 1, kTaskCarry, kTaskCarry},
      {"watch, own side down", 1, 1, kTaskCarry, kTaskGoalLineOut},
      {"watch, other side down", 1, 2, kTaskPass, kTaskGoalLineOut},
      {"watch, both sides down", 1, 3, kTaskChoose, kTaskGoalLineOut},
      {"watch, nobody named", 1, 0, kTaskCarry, kTaskCarry},
      {"watch, code out of range", 1, 4, kTaskCarry, kTaskCarry},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = scene();
    g_play_on_watch.watch_active = c.active;
    g_play_on_watch.watch_kind = c.kind;
    p.ai_task = c.task_before;
    p.ai_subtask = 2;
    check_down_phase_task(&p);
    EXPECT_EQ(p.ai_task, c.task_after) << c.what;
    EXPECT_EQ(p.ai_subtask, c.task_after == c.task_before ? 2u : 0u) << c.what;
  }
  // Already on the task: its step is kept.
  MatchPlayer& p = scene();
  g_play_on_watch.watch_active = 1;
  g_play_on_watch.watch_kind = 2;
  p.ai_task = kTaskGoalLineOut;
  p.ai_subtask = 1;
  check_down_phase_task(&p);
  EXPECT_EQ(p.ai_subtask, 1u);
}

// The watch a throw-in starts while a team-mate lies injured: the carrier
// takes the goal-line task and turns toward the point beside the goal he
// attacks, on his own half of the width.
TEST(DownPhase, AWatchStartedWithAMateDownTurnsTheCarrierToTheGoalLine) {
  MatchPlayer& p = scene(9000.0f, -500.0f);
  p.facing = 0x8000;  // facing his own goal: he has to turn
  lay_player_down(4);
  settle();
  g_ball.state = 0;
  reset_play_on_watch();
  start_play_on_watch();
  ASSERT_NE(open_play_flag(), 0);
  EXPECT_EQ(g_play_on_watch.watch_kind, 1);  // his own side
  check_down_phase_task(&p);
  ASSERT_EQ(p.ai_task, kTaskGoalLineOut);
  EXPECT_TRUE(ai_task_goal_line_out(&p));
  EXPECT_EQ(p.ai_subtask, 1u);
  ai_task_goal_line_out(&p);
  EXPECT_NE(p.command_bits & 0x20u, 0u);  // toward +x, the goal he attacks
  EXPECT_NE(p.command_bits & 0x10u, 0u);  // toward -z, his half of the width
}

// Who stands behind his side's line player: side 0 attacks +x, side 1 -x.
TEST(BehindLinePlayer, OnlyAManNearerHisOwnGoalThanTheLinePlayerIsBehindHim) {
  struct Case {
    std::uint8_t id, line;
    float x, line_x;
    int expected;
  } cases[] = {
      {7, 4, -6000.0f, -5000.0f, 1},  // side 0, deeper than his line player
      {7, 4, -4000.0f, -5000.0f, 0},  // up-field of him
      {4, 4, -5000.0f, -5000.0f, 0},  // the line player himself
      {7, 255, -9000.0f, 0.0f, 0},    // no line player
      {18, 15, 6000.0f, 5000.0f, 1},  // side 1 defends +x
      {18, 15, 4000.0f, 5000.0f, 0},
  };
  for (const Case& c : cases) {
    kvtest::park_players_off_pitch(3, 0);
    MatchPlayer& p = kvtest::place_player(c.id, c.x, 0.0f, 0);
    if (c.line != 255) kvtest::place_player(c.line, c.line_x, 2000.0f, 0);
    g_team_positions.lines.line_player[p.side & 1] = c.line;
    EXPECT_EQ(behind_line_player(&p), c.expected) << int(c.id) << " at " << c.x;
  }
}

// A team-mate coming from behind on one of the side's run slots, his target
// ahead of the passer: the ball waits for his run; the same man without the
// slot, or already level with the passer, does not hold it.
TEST(PassTask, AMateRunningOnFromBehindHoldsThePassWhileHeHoldsARunSlot) {
  struct Case {
    bool slot;
    float x;
    bool wait;
  } cases[] = {{true, -1500.0f, true}, {false, -1500.0f, false}, {true, 500.0f, false}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      MatchPlayer& p = scene(0.0f, 0.0f, fps_kind);
      MatchPlayer& t = mate(9, c.x, 2800.0f);
      t.speed = 6000;
      t.target_x = 5000.0f;
      t.target_z = 3000.0f;
      settle();
      g_defending.holders.holder_9 = c.slot ? 9 : 0;
      p.ai_target = 9;
      const std::uint32_t d = decision_geometry::dist_sq_between(&p, &t);
      EXPECT_EQ(pass_should_wait(&p, decision_geometry::bearing_between(&p, &t), d), c.wait)
          << fps_kind << " slot " << c.slot << " x " << c.x;
    }
  }
}

// Task 15 carrying on at the back: the receiver its search finds is refused
// while the lockout runs when he is one of the two who played the ball last,
// and then a man behind his line player lays the ball off instead.
TEST(ForwardPassTask, ARefusedReceiverLeavesTheManBehindHisLinePlayerToLayTheBallOff) {
  struct Case {
    bool lockout, behind;
    std::int32_t task;
  } cases[] = {
      {false, true, kTaskPass},
      {true, true, kTaskLayOff},
      {true, false, kTaskForwardPass},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      MatchPlayer& p = scene(-7000.0f, 3000.0f, fps_kind);
      p.speed = 0;
      mate(9, -4500.0f, 3200.0f, 90);  // ready for the search's kind 80
      MatchPlayer& line = mate(4, c.behind ? -6000.0f : -8000.0f, -2000.0f);
      line.role = 3;
      settle();
      g_team_positions.lines.line_player[0] = line.id;
      g_ball.state = 1;
      g_ball_play.touch_ids[0] = kCarrier;
      g_ball_play.touch_ids[1] = 9;
      g_computer_players.pass_hand_overs = 0;
      ai_set_task_sub(&p, kTaskForwardPass, 1);
      g_computer_players.side[0].pass_lockout = c.lockout ? 10 : 0;
      ai_task_forward_pass(&p);
      EXPECT_EQ(p.ai_task, c.task) << fps_kind << " lockout " << c.lockout << " behind " << c.behind;
      if (c.task == kTaskPass) {
        EXPECT_EQ(p.ai_target, 9);
      }
    }
  }
}

// The tactic percentages the tasks read are the team's own set-up values.
TEST(SideTactics, ATeamsTacticPercentagesComeFromItsSetUp) {
  kvtest::park_players_off_pitch(3, 0);
  for (int team : {0, 1})
    for (int k = 0; k < 5; ++k) g_team_data.setups[team].tactic[k] = static_cast<std::uint8_t>(10 * (k + 1) + team);
  const MatchPlayer& a = player_by_id(7);
  const MatchPlayer& b = player_by_id(18);
  ASSERT_NE(a.team & 1, b.team & 1);
  for (int which = 1; which <= 5; ++which) {
    EXPECT_EQ(side_tactic_percent(&a, which), 10 * which + (a.team & 1));
    EXPECT_EQ(side_tactic_percent(&b, which), 10 * which + (b.team & 1));
  }
  EXPECT_EQ(side_tactic_percent(&a, 0), 0);
  EXPECT_EQ(side_tactic_percent(&a, 6), 0);
}

// The pass task held back by a mate in the line, the receiver up toward
// goal: a carrier running across the pitch and free to turn turns toward
// goal as the quick-turn skill move; one already facing goal just carries on.
TEST(PassTask, AFreeCarrierHeldBackTurnsTowardGoalAsTheQuickTurn) {
  struct Case {
    std::uint16_t facing;
    bool skill_move;
  } cases[] = {{0xd000, true}, {0x0000, false}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      MatchPlayer& p = scene(-2000.0f, 0.0f, fps_kind);
      p.facing = p.move_angle = c.facing;
      p.speed = 3000;
      mate(9, 2000.0f, 0.0f);
      mate(8, -1200.0f, 100.0f);  // in the pass line: the pass waits
      settle();
      g_team_positions.lines.line_player[0] = 255;
      ai_set_pass_task(&p, 9, 1, 0);
      SideAiState& side = g_computer_players.side[0];
      side.hold_countdown = 0;
      side.hold_parameter = 0;
      p.new_press_bits = 0;
      EXPECT_TRUE(ai_task_pass(&p));
      EXPECT_EQ(p.new_press_bits, 0) << "no pass yet";
      EXPECT_EQ(side.hold_parameter == 11, c.skill_move) << fps_kind << " facing " << c.facing;
    }
  }
}

// Pressed deep in his own half beside the touch line, with the loose ball
// his side touched last running toward the line: he clears when his view
// of the ball has him meet it beyond the line, not when he meets it inside
// the pitch or has no fresh view (the ball itself is still inside).
TEST(StrikeDecisions, ABallHisViewMeetsBeyondTheLineIsCleared) {
  struct Case {
    const char* name;
    float meet_z;  // where his view has him meet the ball
    bool fresh;    // the view taken this frame
    bool clears;
  };
  const Case cases[] = {
      {"met beyond the touch line", 8900.0f, true, true},
      {"met inside the pitch", 8000.0f, true, false},
      {"an old view", 8900.0f, false, false},
  };
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fps_kind ? " 50 Hz" : " 60 Hz"));
      MatchPlayer& p = scene(-7000.0f, 6000.0f, fps_kind);
      g_computer_players.skill_level = 2;
      g_computer_players.side[0].active_turned_away = 0;
      g_ball_play.ball_owner = 0;
      g_active_player_pair[0].active = kCarrier;
      opponent(15, -6700.0f, 6100.0f);
      kvtest::place_moving_ball(-6900.0f, kBallRestHeight, 6200.0f, 0xc000, 3000);
      g_ball_play.touch_ids[0] = kCarrier;
      settle();
      g_ball.sim.x = -6900.0f;
      g_ball.sim.y = kBallRestHeight;
      g_ball.sim.z = c.meet_z;
      g_ball.target_frame = static_cast<std::uint8_t>(frames_for_sim_rate(40));
      refresh_player_ball_view(&p);
      if (!c.fresh) g_match_frame.frame_counter += static_cast<std::uint32_t>(frames_for_sim_rate(60));
      EXPECT_EQ(should_clear_ball(&p, 0xffff), c.clears);
    }
  }
}

}  // namespace
