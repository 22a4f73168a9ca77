// The side attack plan, the task choice, the task table's fall-back, the
// pass decision's gates, the dribble direction, the release routines and
// the decisions' share of the team-AI tick.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/dribble_direction.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/release_routines.h"
#include "match/ai/decisions/task_choice.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "decision_scene.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

using namespace decision_fields;

constexpr std::uint8_t kCarrier = 7;

// Everybody far off the pitch but the carrier of side 0 on the halfway
// line facing up the pitch with the ball at his feet.
MatchPlayer& scene(float x = 0.0f, float z = 0.0f) {
  kvtest::park_players_off_pitch(9, 0);
  MatchPlayer& p = kvtest::place_player(kCarrier, x, z, 0);
  p.action_state = 0;
  p.control_kind = 2;
  g_ball_play.ball_owner = kCarrier;
  g_computer_players.side[0].designated_player = kCarrier;
  g_computer_players.skill_level = 3;
  g_sector_pressure = {};
  update_all_player_geometry();
  find_offside_line();
  return p;
}

void set_flag(const MatchPlayer& p, AbilityField f) {
  g_team_data.squads[p.team & 1][p.squad_slot].ability[f.word] |= 1u << f.bit;
}

TEST(SideAttackPlan, ARunningCountdownKeepsThePlanAndDrawsNothing) {
  MatchPlayer& p = scene();
  SideAiState& s = g_computer_players.side[0];
  s.attack_plan = 11;
  s.plan_countdown = 5;
  const std::uint32_t before = match_random_state();
  EXPECT_EQ(roll_side_attack_plan(&p), 11);
  EXPECT_EQ(match_random_state(), before);
}

TEST(SideAttackPlan, EarlyPlayWithoutTacticsFarFromTheLineGivesThreeOrSix) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    MatchPlayer& p = scene(-6000.0f);
    g_team_positions.lines.offside_x[0] = 3000.0f;  // far from his own last line
    set_match_random_state(seed);
    g_computer_players.side[0].attack_plan = 0;
    g_computer_players.play_ticks = 0;
    const std::uint8_t plan = roll_side_attack_plan(&p);
    EXPECT_TRUE(plan == 3 || plan == 6) << int(plan);
    EXPECT_EQ(g_computer_players.side[0].plan_countdown, frames_for_sim_rate(128));
    // A plan of the early groups stays while early play lasts.
    g_computer_players.side[0].attack_plan = plan;
    g_computer_players.side[0].plan_countdown = 0;
    EXPECT_EQ(roll_side_attack_plan(&p), plan);
  }
}

// A match starts as after a reset: no plan, no countdown, no take-on, so
// the side's first roll draws its plan at once. Far from his own line and
// with no tactics that is always 3 or 6.
TEST(SideAttackPlan, AFreshMatchHasNoPlanAndDrawsOneOnTheFirstRoll) {
  for (int fps_kind : {0, 1}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE((fps_kind == 0 ? "60 Hz, seed " : "50 Hz, seed ") + std::to_string(seed));
      kvtest::park_players_off_pitch(seed, fps_kind);
      for (const SideAiState& side : g_computer_players.side) {
        EXPECT_EQ(side.attack_plan, 0);
        EXPECT_EQ(side.plan_countdown, 0);
        EXPECT_EQ(side.take_on, 0);
      }
      MatchPlayer& p = kvtest::place_player(kCarrier, -6000.0f, 0.0f, 0);
      p.action_state = 0;
      g_ball_play.ball_owner = kCarrier;
      update_all_player_geometry();
      find_offside_line();
      g_team_positions.lines.offside_x[0] = 3000.0f;
      const std::uint8_t plan = roll_side_attack_plan(&p);
      EXPECT_TRUE(plan == 3 || plan == 6) << int(plan);
      EXPECT_EQ(g_computer_players.side[0].plan_countdown, frames_for_sim_rate(128));
    }
  }
}

TEST(SideAttackPlan, LaterPlayInTheOwnHalfGivesTwo) {
  MatchPlayer& p = scene(-4000.0f);
  g_computer_players.play_ticks = 200;
  g_computer_players.side[0].attack_plan = 11;
  EXPECT_EQ(roll_side_attack_plan(&p), 2);
}

// The chance is a byte sum over the eleven active players of his side: it
// wraps past 255 first, and only then is it held to 100.
TEST(SideAttackPlan, TaskChancesWrapTheirByteSumBeforeTheCapAtOneHundred) {
  struct Case {
    const char* what;
    int kind;
    bool n28;              // 10 a head for kind 11, 5 a head for kind 10
    // The role-4 weight of him and of ids 2 and 3 (kind 11 counts his own
    // once a head, kind 10 each player's once).
    std::uint8_t weight;
    std::uint8_t tactic5;  // kind 10 starts from half of it
    std::uint8_t chance;
  };
  static constexpr Case kCases[] = {
      {"no terms", 11, false, 0, 0, 0},
      {"eleven heads of 4", 11, false, 4, 0, 44},
      {"eleven heads of 20: 220 holds at 100", 11, false, 20, 0, 100},
      {"eleven heads of 30: 330 wraps to 74", 11, true, 20, 0, 74},
      {"eleven heads of 24: 264 wraps to 8", 11, false, 24, 0, 8},
      {"kind 10: 40 + 3 x 60 + 11 x 5 = 275 wraps to 19", 10, true, 60, 80, 19},
      {"kind 10: 40 + 3 x 10 + 11 x 5 = 125 holds at 100", 10, true, 10, 80, 100},
      {"kind 14 is never a chance", 14, true, 20, 80, 0},
      {"nor a kind outside 10 to 15", 9, true, 20, 80, 0},
      {"nor kind 16", 16, true, 20, 80, 0},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
      kvtest::park_players_off_pitch(9, fps_kind);
      MatchPlayer& p = kvtest::place_player(kCarrier, 0.0f, 0.0f, 0);
      for (int id = 1; id <= 11; ++id)
        kvtest::place_player(static_cast<std::uint8_t>(id), -100.0f * id, 0.0f).action_state = 0;
      if (c.n28) set_flag(p, kFlagN28);
      SideMatchSetup& setup = g_team_data.setups[0];
      setup.tactic[4] = c.tactic5;
      const std::uint8_t slots[3] = {p.squad_slot, player_by_id(2).squad_slot, player_by_id(3).squad_slot};
      for (int i = 0; i < 3; ++i) {
        setup.role_slot[i] = slots[i];
        setup.role_kind[i] = 4;
        setup.role_value[i] = c.weight;
      }
      EXPECT_EQ(ai_task_chance(&p, c.kind), c.chance);
    }
  }
}

TEST(TaskChoice, SuccessChanceStaysWithinZeroAndNinetyNine) {
  MatchPlayer& p = scene();
  for (std::uint32_t& w : g_team_data.squads[0][p.squad_slot].ability) w = 0xffffffffu;
  // Both role kinds of the success chances with a weight no draw reaches.
  SideMatchSetup& setup = g_team_data.setups[0];
  setup.role_slot[0] = setup.role_slot[1] = p.squad_slot;
  setup.role_kind[0] = 15;
  setup.role_kind[1] = 2;
  setup.role_value[0] = setup.role_value[1] = 200;
  EXPECT_EQ(attack_plan_success_chance(1, &p), 99);
  EXPECT_EQ(attack_plan_success_chance(0, &p), 99);
  for (std::uint32_t& w : g_team_data.squads[0][p.squad_slot].ability) w = 0;
  EXPECT_EQ(attack_plan_success_chance(1, &p), 0);
}

TEST(TaskChoice, ThePlanTableGivesTheTaskAndPlanZeroGivesNone) {
  struct Case {
    std::uint8_t plan;
    std::int32_t task;
  };
  // From his own half, nobody near, the way ahead clear: no later test
  // replaces the plan's task.
  for (const Case c : {Case{2, kTaskCarry}, Case{7, kTaskPlayToMate}, Case{9, kTaskBuildUp}, Case{15, kTaskBuildUp},
                       Case{0, kTaskChoose}, Case{20, kTaskChoose}}) {
    MatchPlayer& p = scene(-2000.0f);
    g_computer_players.skill_level = 2;  // no pass try
    g_computer_players.in_play_ticks = 255;
    g_computer_players.side[0].attack_plan = c.plan;
    p.ai_task = kTaskChoose;
    EXPECT_EQ(ai_choose_task(&p), c.task != kTaskChoose) << int(c.plan);
    EXPECT_EQ(p.ai_task, c.task) << int(c.plan);
    EXPECT_EQ(p.ai_subtask, 0u);
  }
  // Plan 8: the long-ball task at step 16 and the return wait.
  MatchPlayer& p = scene(-2000.0f);
  g_computer_players.skill_level = 2;
  g_computer_players.in_play_ticks = 255;
  g_computer_players.side[0].attack_plan = 8;
  ai_choose_task(&p);
  EXPECT_EQ(p.ai_task, kTaskLongBall);
  EXPECT_EQ(p.ai_subtask, 16u);
  EXPECT_EQ(g_computer_players.side[0].return_wait, static_cast<std::uint8_t>(frames_for_sim_rate(255)));
}

TEST(TaskChoice, TheQueuedRequestIsTakenForHimAndEmptiedForAnother) {
  MatchPlayer& p = scene(-2000.0f);
  g_computer_players.skill_level = 2;
  g_computer_players.in_play_ticks = 255;
  SideAiState& s = g_computer_players.side[0];
  s.attack_plan = 2;
  s.one_two[0][0] = kCarrier;
  s.one_two[0][1] = 3;
  s.one_two[0][2] = 9;
  s.one_two[1][0] = 4;
  s.one_two[1][1] = 1;
  ai_choose_task(&p);
  EXPECT_EQ(p.ai_task, kTaskLongBall);
  EXPECT_EQ(p.ai_subtask, 3u);
  EXPECT_EQ(job_target(&p), 9);
  EXPECT_EQ(s.one_two[0][0], 4);  // the queue moved down
  EXPECT_EQ(s.one_two[4][0], 255);
  // Entry 0 names another player: the whole queue goes, the choice goes on.
  p.ai_task = kTaskChoose;
  ai_choose_task(&p);
  for (const auto& e : s.one_two) EXPECT_EQ(e[0], 255);
  EXPECT_EQ(p.ai_task, kTaskCarry);
}

TEST(TaskTable, AHandlerThatDecidesNothingKeepsItsTask) {
  MatchPlayer& p = scene();
  for (std::int32_t t = 0; t <= kLastAiTask; ++t) EXPECT_EQ(ai_task_row(t).task, t);
  // A long-ball step with no handler of its own decides nothing and leaves
  // the task as it is.
  p.ai_task = kTaskLongBall;
  p.ai_subtask = 1;
  EXPECT_FALSE(run_ai_task_handler(&p));
  EXPECT_EQ(p.ai_task, kTaskLongBall);
}

TEST(PassDecision, NoPassUnderLockoutAtSkillZeroOrForTheTakeOnPlans) {
  MatchPlayer& p = scene(2000.0f);
  MatchPlayer& m = kvtest::place_player(9, 4000.0f, 1500.0f);
  m.action_state = 0;
  m.pass_readiness = 99;
  m.space_kind = 1;
  update_all_player_geometry();
  SideAiState& s = g_computer_players.side[0];
  s.pass_lockout = 3;
  EXPECT_FALSE(try_pass(&p, 1));
  s.pass_lockout = 0;
  g_computer_players.skill_level = 0;
  EXPECT_FALSE(try_pass(&p, 1));
  g_computer_players.skill_level = 5;
  for (std::uint8_t plan : {3, 6, 13}) {
    s.attack_plan = plan;
    EXPECT_FALSE(try_pass(&p, 1)) << int(plan);
    EXPECT_EQ(p.ai_task, kTaskChoose);
  }
}

TEST(DribbleDirection, EveryCrowdedSectorGivesNoDirectionAndClearsTheDash) {
  MatchPlayer& p = scene();
  g_computer_players.skill_level = 1;
  for (std::uint8_t& v : g_sector_pressure.value) v = 99;
  g_computer_players.side[0].preset_press = 1;
  EXPECT_EQ(choose_dribble_direction(&p), kNoDribbleDirection);
  EXPECT_EQ(g_computer_players.side[0].preset_press, 0);
  // A free sector is taken.
  g_sector_pressure.value[0] = 0;
  EXPECT_EQ(choose_dribble_direction(&p), 0);
}

TEST(ReleaseRoutines, TheLeadPassLeavesHisPlaceAndTheWingRunSkipsTheDirectPlans) {
  MatchPlayer& p = scene(2000.0f, 100.0f);
  const float x = p.x, z = p.z;
  try_lead_pass(&p);
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.z, z);
  p.z = 6000.0f;
  for (std::uint8_t plan : {2, 3, 6, 13}) {
    g_computer_players.side[0].attack_plan = plan;
    EXPECT_FALSE(try_wing_run(&p)) << int(plan);
  }
  // The early shot measured against his own goal's bearing.
  MatchPlayer& q = scene(10000.0f, 0.0f);
  q.facing = q.goal_angle;
  EXPECT_TRUE(try_early_shot(&q, 0xffff));
  EXPECT_EQ(q.ai_task, kTaskShot);
  EXPECT_EQ(q.ai_subtask, 0u);
}

TEST(DecisionSchedule, CountersRunDownAndTheZoneGridIsRebuiltInItsSlot) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = scene(100.0f, 100.0f);
    kvtest::reset_match_world(9, fps_kind);
    kvtest::place_player(kCarrier, p.x, p.z);
    SideAiState& s = g_computer_players.side[1];
    s.pass_lockout = 2;
    s.return_wait = 1;
    int rebuilt = 0;
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(scaled_frames(10)); ++f) {
      g_match_frame.frame_counter = f;
      g_computer_players.zone_grid[0] = 0xee;
      run_decision_schedule();
      if (g_computer_players.zone_grid[0] != 0xee) ++rebuilt;
    }
    EXPECT_EQ(rebuilt, 1) << fps_kind;  // once a cycle
    EXPECT_EQ(s.pass_lockout, 0);
    EXPECT_EQ(s.return_wait, 0);
  }
}

}  // namespace
