// The attacking tasks of the computer ball player on frozen scenes: the
// flank attack (the cross at the line, the take-on hand-back, the
// stop-and-go feint, the corner run), the shot task (the shot press, the
// give-up out wide, the shot start by skill, the shot direction mirrored,
// the reach of can_shoot), the take-on's goalward direction by skill, the
// skill sequences, the build-up's switch of play, the relay of hold and
// relay and the runner search. Each scene sets the player's task and step
// and runs the handler as run_ai_task would, then reads the pad commands.
// The random draws are counted on the xorshift stream so that their number
// and order stay as the tasks make them.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_routines.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/flank_routines.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/shot_task_routines.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "decision_scene.h"
#include "match/motion/computer_input.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

using namespace decision_fields;

constexpr std::uint8_t kBall = 7;
// The positioning job of a side's computer ball player.
constexpr std::uint8_t kBallPlayerJob = 12;

// Everybody far off the pitch but the ball player, a computer player of
// side 0 in job 12 with the ball at his feet; all sectors free.
MatchPlayer& scene(float x, float z, std::uint16_t facing, int fps_kind = 0) {
  kvtest::park_players_off_pitch(9, fps_kind);
  MatchPlayer& p = kvtest::place_player(kBall, x, z, facing);
  p.action_state = kActRunWithBall;
  p.control_kind = 2;
  p.job = kBallPlayerJob;
  p.wanted_angle = facing;
  kvtest::place_ball(x + 60.0f, kBallRestHeight, z);
  g_ball.state = kBallControlled;
  g_ball_play.ball_owner = kBall;
  g_ball_play.touch_ids[0] = kBall;
  g_computer_players.side[0].designated_player = kBall;
  g_computer_players.skill_level = 3;
  g_sector_pressure = {};
  reset_sector_lists();
  return p;
}

MatchPlayer& put(std::uint8_t id, float x, float z, std::uint16_t facing = 0, std::uint8_t readiness = 0) {
  MatchPlayer& m = kvtest::place_player(id, x, z, facing);
  m.action_state = kActStand;
  m.pass_readiness = readiness;
  return m;
}

void settle() {
  update_all_player_geometry();
  find_offside_line();
  update_play_zone_codes();
}

void set_task(MatchPlayer& p, std::int32_t task, std::uint32_t step) {
  p.ai_task = task;
  p.ai_subtask = step;
}

// The draws between two states of the match random stream (xorshift
// x ^= x << 17; x ^= x >> 15), up to 200.
int draws_between(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n <= 200; ++n) {
    if (from == to) return n;
    from ^= from << 17;
    from ^= from >> 15;
  }
  return -1;
}

// A stream state whose next draw of match_random_below(m) gives want.
std::uint32_t state_drawing(std::int32_t m, std::int32_t want) {
  for (std::uint32_t s = 1; s < 100000; ++s) {
    set_match_random_state(s);
    if (match_random_below(m) == want) return s;
  }
  return 1;
}

// ---- Flank attack ----

TEST(FlankAttack, CrossAtTheGoalLineByLevelAndPlace) {
  struct Row {
    const char* name;
    std::uint8_t level;
    float x;
    bool cross;
  };
  const Row rows[] = {
      {"level 0 at the line", 0, 12800.0f, true},
      {"level 3 at the line", 3, 12800.0f, true},
      {"level 0 short of the box line", 0, 9000.0f, false},
  };
  for (const Row& r : rows) {
    MatchPlayer& p = scene(r.x, 4000.0f, 0);
    settle();
    g_computer_players.skill_level = r.level;
    std::int32_t score = -1;
    const bool decided = decide_cross(&p, &score);
    EXPECT_EQ(decided, r.cross) << r.name;
    if (!r.cross) {
      EXPECT_EQ(score, 0) << r.name;
      continue;
    }
    EXPECT_EQ(score, 100) << r.name;
    EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdLoft)) << r.name;
    EXPECT_EQ(pass_receiver(&p), 0) << r.name;
    EXPECT_EQ(p.ai_task, kTaskChoose) << r.name;
  }
}

// Out wide short of the goal line, facing in with every lane toward the
// penalty spot clear: with a team-mate in the box the cross is played; with
// nobody there no cross is played and the call must not claim the frame,
// so the flank task goes on to its lay-off and dribble.
TEST(FlankAttack, NoBoxRunnerMeansNoCrossAndTheTaskGoesOn) {
  struct Row {
    const char* name;
    bool runner;
  };
  const Row rows[] = {{"a team-mate in the box", true}, {"nobody in the box", false}};
  for (const int fps_kind : {0, 1}) {
    for (const Row& r : rows) {
      MatchPlayer& p = scene(9000.0f, -5400.0f, 0xC000, fps_kind);
      if (r.runner) put(9, 12000.0f, 1500.0f);
      settle();
      set_task(p, kTaskFlankAttack, 1);
      p.new_press_bits = 0;
      std::int32_t score = -1;
      const bool decided = decide_cross(&p, &score);
      const std::string at = std::string(r.name) + (fps_kind == 0 ? " at 60 Hz" : " at 50 Hz");
      EXPECT_EQ(decided, r.runner) << at;
      if (r.runner) {
        EXPECT_NE(p.new_press_bits & static_cast<std::int32_t>(kCmdLoft | kCmdPass), 0) << at;
        EXPECT_EQ(p.ai_task, kTaskChoose) << at;
      } else {
        EXPECT_EQ(score, 0) << at;
        EXPECT_EQ(p.new_press_bits, 0) << at;
        EXPECT_EQ(p.ai_task, kTaskFlankAttack) << at;
        EXPECT_EQ(p.ai_subtask, 1u) << at;
      }
    }
  }
}

// The same man in the flank task's look-around step with nobody in the
// box: the look for a cross gives nothing, so the step goes on to the
// cut-back, the quick pass and the dribble run, which here starts a run.
TEST(FlankAttack, LookAroundWithNobodyInTheBoxGoesOnToTheDribbleRun) {
  for (const int fps_kind : {0, 1}) {
    MatchPlayer& p = scene(9000.0f, -5400.0f, 0xC000, fps_kind);
    settle();
    set_task(p, kTaskFlankAttack, 1);
    p.ai_timer = 20;  // the zone hand-over waits for the timer
    side_ai(&p).counter = 0;
    ai_task_flank_attack(&p);
    EXPECT_NE(side_ai(&p).counter, 0) << fps_kind;
  }
}

TEST(FlankAttack, TakeOnWithoutAnOpposingActivePlayerDrivesInstead) {
  for (const std::uint8_t active : {std::uint8_t{0}, std::uint8_t{255}}) {
    MatchPlayer& p = scene(10000.0f, 6500.0f, 0);
    settle();
    g_active_player_pair[1].active = active;
    set_task(p, kTaskFlankAttack, 9);
    p.ai_timer = 20;  // the zone hand-over waits for the timer
    ai_task_flank_attack(&p);
    EXPECT_EQ(p.ai_task, kTaskFlankAttack);
    EXPECT_EQ(p.ai_subtask, 3u) << int(active);
  }
}

TEST(FlankAttack, StopAndGoFeintTapsTheDirectionEveryFewFrames) {
  for (const int fps_kind : {0, 1}) {
    MatchPlayer& p = scene(9500.0f, 6000.0f, 0, fps_kind);
    put(14, 10300.0f, 6000.0f, 0x8000);  // ahead, in his cone, beyond 384
    settle();
    set_task(p, kTaskFlankAttack, 15);
    const std::int32_t tap = scaled_frames(6);
    p.ai_timer = 3 * tap;
    g_computer_players.side[0].feint_angle_hi = 0x40;  // 0x4000: -z
    int taps = 0;
    while (p.ai_timer > 0) {
      p.command_bits = 0;
      p.new_press_bits = 0;
      ai_task_flank_attack(&p);
      ASSERT_EQ(p.ai_subtask, 15u);
      const bool on_tap = p.ai_timer % tap == 0;
      EXPECT_EQ(p.command_bits != 0, on_tap) << p.ai_timer;
      if (on_tap) {
        EXPECT_EQ(p.command_bits, 0x10u);  // -z
        EXPECT_EQ(static_cast<std::uint32_t>(p.new_press_bits) & 0x10u, 0x10u);
        ++taps;
      }
      p.ai_timer -= 1;
    }
    EXPECT_EQ(taps, 3);
    // The opponent closes in: the feint gives way to the take-on.
    p.ai_timer = tap;
    put(14, 9800.0f, 6000.0f, 0x8000);
    settle();
    ai_task_flank_attack(&p);
    EXPECT_EQ(p.ai_subtask, 9u);
  }
}

TEST(FlankAttack, FeintStartDrawsOnceAndTurnsAQuarter) {
  MatchPlayer& p = scene(9500.0f, 2000.0f, 0);
  settle();
  set_task(p, kTaskFlankAttack, 14);
  p.ai_timer = 20;
  g_ball.m.speed = 0;
  const std::uint32_t start = state_drawing(2, 1);  // plus a quarter
  set_match_random_state(start);
  ai_task_flank_attack(&p);
  EXPECT_EQ(draws_between(start, match_random_state()), 1);
  EXPECT_EQ(p.ai_subtask, 15u);
  EXPECT_EQ(g_computer_players.side[0].feint_angle_hi, 0x40);
  EXPECT_EQ(p.ai_timer, 3 * scaled_frames(6));
}

TEST(FlankAttack, CornerRunHeadsForTheFlagAndFallsBackWhenBlocked) {
  MatchPlayer& p = scene(11000.0f, 7000.0f, 0);
  settle();
  set_task(p, kTaskFlankAttack, 16);
  p.ai_timer = 20;
  ai_task_flank_attack(&p);
  EXPECT_EQ(p.ai_subtask, 16u);
  EXPECT_EQ(p.command_bits, 0x60u);  // +x and +z: toward (13337, 8601)
  // A defender in the way: back to the first step.
  MatchPlayer& q = scene(11000.0f, 7000.0f, 0);
  put(14, 11800.0f, 7550.0f, 0x8000);
  settle();
  set_task(q, kTaskFlankAttack, 16);
  q.ai_timer = 20;
  ai_task_flank_attack(&q);
  EXPECT_EQ(q.ai_subtask, 1u);
}

// ---- Shot task ----

TEST(ShotTask, ShotPressRepeatsWhileTheStepLasts) {
  MatchPlayer& p = scene(10000.0f, 0.0f, 0);
  settle();
  set_task(p, kTaskShot, 12);
  shot_variant(&p) = 5;
  for (int frame = 0; frame < 3; ++frame) {
    g_computer_players.side[0].frames_since_kick_task = 40;
    p.new_press_bits = 0;
    ai_task_shot(&p);
    EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdShoot));
    EXPECT_EQ(g_computer_players.side[0].frames_since_kick_task, 0u);
    EXPECT_EQ(shot_variant(&p), 0);
    EXPECT_EQ(p.command_bits, 0x20u);  // toward the goal he attacks
    EXPECT_EQ(p.ai_subtask, 12u);
  }
}

TEST(ShotTask, WidePlayerGivesTheShotUp) {
  MatchPlayer& p = scene(10000.0f, 5300.0f, 0);
  settle();
  set_task(p, kTaskShot, 1);
  ai_task_shot(&p);
  EXPECT_EQ(p.ai_task, kTaskChoose);
}

TEST(ShotTask, StartOfTheShotBySkill) {
  struct Row {
    const char* name;
    std::uint8_t level;
    std::uint16_t facing;
    int mode;
    bool set_step;
    std::uint32_t step;
  };
  const Row rows[] = {
      {"low skill shoots at once", 0, 0x4000, 0, false, 12},
      {"turned away: turn toward goal first", 3, 0x4000, 0, true, 11},
      {"facing the goal: the shot", 3, 0, 0, false, 12},
      {"mode 1 standing still: the shot", 3, 0, 1, false, 12},
  };
  for (const Row& r : rows) {
    MatchPlayer& p = scene(11000.0f, 300.0f, r.facing);
    put(12, 13300.0f, 0.0f, 0x8000);
    settle();
    g_computer_players.skill_level = r.level;
    p.speed = 0;
    set_task(p, kTaskFlankAttack, 1);
    EXPECT_EQ(ai_start_shot_task(&p, r.mode), r.set_step) << r.name;
    EXPECT_EQ(p.ai_task, kTaskShot) << r.name;
    EXPECT_EQ(p.ai_subtask, r.step) << r.name;
    EXPECT_EQ(p.new_press_bits == static_cast<std::int32_t>(kCmdShoot), !r.set_step) << r.name;
  }
}

TEST(ShotTask, ShotDirectionIsMirroredForTheOtherSide) {
  MatchPlayer& a = scene(9000.0f, 2500.0f, 0x1000);
  MatchPlayer& b = put(18, -9000.0f, -2500.0f, 0x9000);
  b.control_kind = 2;
  settle();
  g_computer_players.skill_level = 3;
  const std::uint16_t da = shot_direction(&a);
  const std::uint16_t db = shot_direction(&b);
  EXPECT_EQ(static_cast<std::uint16_t>(da + 0x8000), db);
  EXPECT_EQ(da & 0x1fff, 0);  // snapped to an octant at this level
}

TEST(ShotTask, CanShootReachesFartherStraightAhead) {
  struct Row {
    float distance;
    std::uint16_t facing;
    bool shoots;
  };
  // 4096 straight ahead, 3584 square to the goal, 3072 turned away.
  const Row rows[] = {{4000.0f, 0, true},      {4200.0f, 0, false},     {3500.0f, 0x4000, true},
                      {3700.0f, 0x4000, false}, {3000.0f, 0x8000, true}, {3200.0f, 0x8000, false}};
  for (const Row& r : rows) {
    MatchPlayer& p = scene(kGoalLineX - r.distance, 0.0f, r.facing);
    settle();
    EXPECT_EQ(can_shoot(&p), r.shoots) << r.distance << " " << r.facing;
  }
}

// On the run at the goal with the keeper still some way off, the dummy
// (move 7) is for a keeper going back toward his own line; one coming out
// is met by the run itself.
TEST(ShotTask, RunOnDummiesOnlyAKeeperGoingBackToHisLine) {
  struct Row {
    const char* name;
    float keeper_vx;
    bool dummy;
  };
  const Row rows[] = {{"going back toward his line", 400.0f, true}, {"coming out", -400.0f, false}};
  for (const Row& r : rows) {
    MatchPlayer& p = scene(9000.0f, 0.0f, 0x4000);  // facing across, not at the goal
    put(12, 12000.0f, 0.0f, 0x8000).vx = r.keeper_vx;
    settle();
    p.speed = 3000;
    set_task(p, kTaskShot, 4);
    g_computer_players.side[0].frames_since_kick_task = 0;
    g_computer_players.side[0].hold_parameter = 0;
    shot_task_run_on(&p);
    EXPECT_EQ(g_computer_players.side[0].hold_parameter == 7, r.dummy) << r.name;
    EXPECT_EQ(p.ai_subtask, 4u) << r.name;
  }
}

// ---- Take-on ----

TEST(TakeOn, GoalwardDirectionOnlyFromSkillTwo) {
  for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    MatchPlayer& p = scene(5000.0f, 1000.0f, 0);
    settle();
    g_computer_players.skill_level = level;
    set_task(p, kTaskTakeOn, 1);
    p.ai_timer = 0;
    ai_task_take_on(&p);
    EXPECT_EQ(g_computer_players.side[0].take_on, 1);
    // The task may start a dribble run or a pass first; the goalward pick
    // itself answers only from skill level 2.
    EXPECT_EQ(pick_goalward_direction(&p, 0), level >= 2) << int(level);
  }
}

// ---- Skill sequence ----

TEST(SkillSequence, ClearRunSequenceEndsInTheCarry) {
  MatchPlayer& p = scene(6000.0f, 0.0f, 0);
  settle();
  set_task(p, kTaskSkillSequence, 0);
  ai_task_skill_sequence(&p);
  EXPECT_EQ(p.ai_subtask, 0x10u);  // facing along his way, nobody near
  EXPECT_EQ(p.ai_timer, scaled_frames(32));
  p.ai_timer = 0;
  ai_task_skill_sequence(&p);
  EXPECT_EQ(p.ai_subtask, 0x11u);
  ai_task_skill_sequence(&p);
  EXPECT_EQ(p.ai_subtask, 0xf0u);
  ai_task_skill_sequence(&p);
  EXPECT_EQ(p.ai_task, kTaskCarry);
}

TEST(SkillSequence, LooseBallOnlySteers) {
  MatchPlayer& p = scene(6000.0f, 0.0f, 0);
  settle();
  g_ball_play.ball_owner = 0;
  set_task(p, kTaskSkillSequence, 1);
  p.ai_timer = 0;
  ai_task_skill_sequence(&p);
  EXPECT_EQ(p.ai_subtask, 1u);
  EXPECT_NE(p.command_bits, 0u);
}

// ---- Build-up ----

TEST(BuildUp, SwitchOfPlayByFlankAndBallDirection) {
  struct Row {
    const char* name;
    std::uint8_t side;
    std::uint8_t state;
    float z;
    std::uint16_t ball_direction;
    std::uint8_t state_after;
    std::uint32_t step;
  };
  const Row rows[] = {
      {"from the +z flank toward smaller z", 0, 0, 6000.0f, 0, 1, 2},
      {"from the -z flank toward larger z", 0, 0, -6000.0f, 0, 2, 3},
      {"side 1 sees z mirrored", 1, 0, 6000.0f, 0, 2, 3},
      {"middle: the ball's way toward -z", 0, 0, 0.0f, 0x4000, 1, 2},
      {"middle: side 1 and the ball toward -z", 1, 0, 0.0f, 0x4000, 2, 3},
      {"switch reached the far flank: done, back", 0, 1, -6500.0f, 0, 0, 3},
      {"switch under way", 0, 1, -5500.0f, 0, 0, 2},
      {"switch not yet near", 0, 1, 0.0f, 0, 1, 2},
      {"other switch reached its flank", 0, 2, 6500.0f, 0, 0, 2},
  };
  for (const Row& r : rows) {
    const std::uint8_t id = r.side == 0 ? kBall : 18;
    MatchPlayer& p = scene(0.0f, 0.0f, 0);
    MatchPlayer& q = put(id, 0.0f, r.z);
    q.job = kBallPlayerJob;
    settle();
    g_ball.m.direction = r.ball_direction;
    g_computer_players.side[r.side].switch_side = r.state;
    set_task(q, kTaskBuildUp, 1);
    choose_switch_side(&q);
    EXPECT_EQ(g_computer_players.side[r.side].switch_side, r.state_after) << r.name;
    EXPECT_EQ(q.ai_subtask, r.step) << r.name;
    (void)p;
  }
}

TEST(BuildUp, EveryRunDrawsItsTwoUnusedValues) {
  // The draws of the decisions the task asks on this scene, in its order
  // (the pass decision, the wing run, the shot decision, the long-ball
  // test), counted alone.
  MatchPlayer& alone = scene(-2000.0f, 0.0f, 0);
  settle();
  g_computer_players.side[0].frames_since_kick_task = 1000;
  const std::uint32_t before = match_random_state();
  ASSERT_FALSE(try_pass(&alone, 0));
  ASSERT_FALSE(try_wing_run(&alone));
  ASSERT_FALSE(try_shot(&alone));
  ASSERT_EQ(long_ball_open(&alone), 0);
  const int neighbour_draws = draws_between(before, match_random_state());
  MatchPlayer& p = scene(-2000.0f, 0.0f, 0);
  settle();
  set_task(p, kTaskBuildUp, 1);
  p.ai_timer = 20;
  g_computer_players.side[0].frames_since_kick_task = 1000;
  const std::uint32_t start = match_random_state();
  ai_task_build_up(&p);
  // Nobody to pass to and nobody near: the two unused draws of the task,
  // then the decisions' (the pass search after them may draw too, for the
  // receivers it weighs).
  EXPECT_GE(draws_between(start, match_random_state()), 2 + neighbour_draws);
  EXPECT_EQ(p.ai_task, kTaskBuildUp);
  EXPECT_NE(p.command_bits, 0u);  // he dribbles on
}

// ---- Hold and relay ----

TEST(HoldAndRelay, FreeMateOutOfReachIsReachedThroughAReadyOne) {
  MatchPlayer& p = scene(0.0f, 0.0f, 0);
  put(14, 600.0f, 300.0f, 0x8000);             // closes him down
  put(9, 8000.0f, 0.0f, 0, 0);                 // free, far and not ready
  put(10, 3000.0f, 400.0f, 0, 60);             // ready, near the line to 9
  put(15, 3000.0f, 2200.0f, 0x8000);           // marks 10 at 1800
  settle();
  set_task(p, kTaskHoldAndRelay, 1);
  g_computer_players.side[0].frames_since_kick_task = 0;
  ai_task_hold_and_relay(&p);
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_EQ(job_target(&p), 10);
  const auto& relay = g_computer_players.side[0].one_two[0];
  EXPECT_EQ(relay[0], 10);
  EXPECT_EQ(relay[1], 1);
  EXPECT_EQ(relay[2], 9);
}

// ---- Runner pass ----

TEST(RunnerPass, RunnerLevelWithThePlayerQualifiesOneBehindDoesNot) {
  for (const float behind : {0.0f, 256.0f}) {
    MatchPlayer& p = scene(0.0f, 0.0f, 0);
    put(9, -behind, 3000.0f, 0, 60).wanted_angle = 0;
    settle();
    g_computer_players.side[0].frames_since_kick_task = 10000;
    const int r = choose_run_receiver(&p);
    if (behind == 0.0f) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(job_target(&p), 9);
    } else {
      EXPECT_NE(r, 1);
    }
  }
}

}  // namespace
