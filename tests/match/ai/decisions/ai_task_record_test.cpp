// The computer player's task record: the setters and the saved word, the
// think-interval gate by skill level at both rates, the kick and pass
// commands, and the task table.
#include <gtest/gtest.h>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/core/match_frame.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

using namespace decision_fields;

constexpr std::uint8_t kCarrier = 7;

MatchPlayer& carrier(int fps_kind = 0, std::uint32_t ability = 70) {
  kvtest::reset_match_world(77, fps_kind, {.ability = ability});
  for (int id = 1; id <= 22; ++id)
    kvtest::place_player(static_cast<std::uint8_t>(id), id <= 11 ? -9000.0f : 9000.0f,
                         static_cast<float>((id % 11) * 700 - 3500));
  MatchPlayer& p = kvtest::place_player(kCarrier, 0.0f, 0.0f, 0);
  p.job = 12;
  p.control_kind = 2;
  g_ball_play.ball_owner = kCarrier;
  g_sector_pressure = {};
  return p;
}

TEST(AiTaskSetters, ReapplyTheSavedWordWhenNothingWasWrittenAndMarkTheSideDecided) {
  MatchPlayer& p = carrier();
  ai_saved_commands(&p) = 0x840;
  p.command_bits = 0;
  g_computer_players.side[0].frames_since_kick_task = 50;
  ai_set_task(&p, kTaskBuildUp);
  EXPECT_EQ(p.ai_task, kTaskBuildUp);
  EXPECT_EQ(p.ai_subtask, 0u);
  EXPECT_EQ(p.command_bits, 0x840u);  // he keeps running through the change
  EXPECT_EQ(g_computer_players.side[0].decided, 1);
  EXPECT_EQ(g_computer_players.side[0].frames_since_kick_task, 0u);
  // A task that is not a kicking task leaves the count alone; a fresh
  // command written this frame is not overwritten.
  g_computer_players.side[0].frames_since_kick_task = 9;
  p.command_bits = 0x20;
  ai_set_task_sub(&p, kTaskCarry, 4);
  EXPECT_EQ(p.command_bits, 0x20u);
  EXPECT_EQ(p.ai_subtask, 4u);
  EXPECT_EQ(g_computer_players.side[0].frames_since_kick_task, 9u);
  ai_set_subtask(&p, 0x1ff);
  EXPECT_EQ(p.ai_subtask, 0xffu);
  // Without a saved word the task setter gives him his heading first.
  ai_saved_commands(&p) = 0;
  p.command_bits = 0;
  p.facing = 0x4000;
  ai_set_task(&p, kTaskCarry);
  EXPECT_EQ(pad_bits_to_angle(p.command_bits & 0xf0u), 0x4000);
  EXPECT_EQ(static_cast<std::uint32_t>(ai_saved_commands(&p)), p.command_bits);
}

TEST(AiTaskSetters, PassTaskNamesItsTargetAndHint) {
  MatchPlayer& p = carrier();
  ai_saved_commands(&p) = 0x20;
  p.command_bits = 0;
  ai_set_pass_task(&p, 9, 0x40, 2);
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_EQ(p.ai_subtask, 0x40u);
  EXPECT_EQ(job_target(&p), 9);
  EXPECT_EQ(g_computer_players.side[0].pass_kind_hint, 2);
  EXPECT_EQ(p.command_bits, 0x20u);
}

// The hold interval of a fresh decision: 2 frames at the top level, 100 at
// the bottom with both abilities 0, in between by the abilities; at 50
// frames per second through the rate's frame count.
TEST(ThinkIntervalGate, HoldsTheSavedWordForTheSkillLevelsInterval) {
  struct Case {
    int fps_kind;
    std::uint8_t level;
    std::uint32_t ability;
    std::int32_t frames;
  };
  const Case cases[] = {
      {0, 5, 70, 2}, {0, 4, 70, 3}, {0, 0, 0, 100}, {0, 3, 0, 20},
      // Ability 70: rescale(70, 40) = 50 and rescale(70, 30) = 57.
      {0, 3, 70, 20 - 5 - 2}, {0, 0, 70, 100 - 10 - 5}, {1, 0, 0, 100},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = carrier(c.fps_kind, c.ability);
    const std::int32_t expected = frames_for_sim_rate(c.frames);
    g_computer_players.skill_level = c.level;
    p.action_state = 3;
    p.ai_task = kTaskPass;
    p.ai_subtask = 1;
    EXPECT_FALSE(ai_hold_commands(&p));
    EXPECT_EQ(ai_hold_timer(&p), expected) << "level " << int(c.level) << " ability " << c.ability;
    // Then the saved word stands while the timer runs.
    ai_saved_commands(&p) = 0x40;
    p.command_bits = 0;
    p.ball_dist_sq = 0;
    EXPECT_TRUE(ai_hold_commands(&p));
    EXPECT_EQ(p.command_bits, 0x40u);
    EXPECT_EQ(ai_hold_timer(&p), expected - 1);
  }
}

TEST(ThinkIntervalGate, DecidesAtOnceOnACarryingTaskAndAfterASetter) {
  MatchPlayer& p = carrier();
  p.action_state = 3;
  ai_hold_timer(&p) = 10;
  p.ai_task = kTaskCarry;
  p.ai_subtask = 0;
  EXPECT_FALSE(ai_hold_commands(&p));
  EXPECT_EQ(ai_hold_timer(&p), 10);
  p.ai_subtask = 2;
  g_computer_players.side[0].decided = 1;
  EXPECT_FALSE(ai_hold_commands(&p));
  EXPECT_EQ(g_computer_players.side[0].decided, 0);
  EXPECT_TRUE(ai_hold_commands(&p));
  // The saved direction into a blocked sector ends the hold.
  g_computer_players.side[0].preset_direction = 0x2000;
  g_sector_pressure.value[1] = 99;
  EXPECT_TRUE(ai_hold_commands(&p));
  EXPECT_EQ(ai_hold_timer(&p), 0);
}

TEST(KickCommand, HoldsTheButtonUntilTheGaugeIsFullAndReportsTheKick) {
  MatchPlayer& p = carrier();
  p.action_state = 3;
  p.state_bytes[2] = 100;
  g_ball.state = 0;
  // Power 200 counts as 128: the gauge at 100 is still charged.
  EXPECT_FALSE(ai_kick_command(&p, 1, 0x1234, 200));
  EXPECT_EQ(p.new_press_bits & static_cast<std::int32_t>(kCmdKickHold), static_cast<std::int32_t>(kCmdKickHold));
  EXPECT_EQ(p.command_bits & (kCmdKickHold | kCmdModB), kCmdKickHold | kCmdModB);
  EXPECT_EQ(p.kick_power, 127);
  EXPECT_EQ(p.kick_direction, 0x1234);
  // In the kick's state no new press; the gauge full: no hold.
  p.action_state = 8;
  p.new_press_bits = 0;
  p.command_bits = 0;
  p.state_bytes[2] = 128;
  EXPECT_FALSE(ai_kick_command(&p, 1, 0x1234, 200));
  EXPECT_EQ(p.new_press_bits, 0);
  EXPECT_EQ(p.command_bits, 0u);
  g_ball.state = 2;
  g_ball_play.touch_ids[0] = kCarrier;
  EXPECT_TRUE(ai_kick_command(&p, 1, 0x1234, 200));
  EXPECT_FALSE(ai_kick_command(&p, 0, 0x1234, 200));  // kind 0 leaves ball state 1
}

TEST(PlayBallTo, WritesReceiverPressAndVariant) {
  MatchPlayer& p = carrier();
  MatchPlayer& mate = kvtest::place_player(9, 3000.0f, 0.0f);
  p.bearings[player_slot(9)] = 0;
  p.ai_task = kTaskPass;
  g_computer_players.side[0].pass_chain = 4;
  ai_play_ball_to(&p, 9, 1, kCmdPass);
  EXPECT_EQ(p.ai_task, kTaskChoose);
  EXPECT_EQ(pass_receiver(&p), mate.id);
  EXPECT_EQ(kick_variant(&p), 1);
  EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdPass));
  EXPECT_EQ(g_computer_players.side[0].pass_chain, 5);
  EXPECT_EQ(pad_bits_to_angle(p.command_bits & 0xf0u), 0);
  // A lofted kick without receiver.
  ai_play_ball_to(&p, 9, 254, kCmdLoft);
  EXPECT_EQ(g_computer_players.side[0].pass_chain, 3);  // (5 + 1) / 2
  EXPECT_EQ(p.command_bits, kCmdModB);
  EXPECT_EQ(pass_receiver(&p), 255);
  EXPECT_EQ(kick_variant(&p), 0);
  // 255 aims at player 1; 23 or more leaves the direction alone.
  p.bearings[player_slot(1)] = 0x8000;
  ai_play_ball_to(&p, 255, 0, kCmdPass);
  EXPECT_EQ(pass_receiver(&p), 1);
  const std::uint32_t held = p.command_bits;
  pass_receiver(&p) = 77;
  ai_play_ball_to(&p, 30, 3, kCmdPass);
  EXPECT_EQ(p.command_bits, held);
  EXPECT_EQ(pass_receiver(&p), 77);
  EXPECT_EQ(kick_variant(&p), 3);
}

TEST(TaskTable, HasARowPerTaskAndResetsUnknownTasks) {
  MatchPlayer& p = carrier();
  for (std::int32_t t = 0; t <= kLastAiTask; ++t) EXPECT_EQ(ai_task_row(t).task, t);
  for (std::int32_t t : {16, 19, 40, -1}) {
    p.ai_task = t;
    p.ai_subtask = 5;
    run_ai_task_handler(&p);
    EXPECT_EQ(p.ai_task, kTaskChoose) << t;
    EXPECT_EQ(p.ai_subtask, 0u);
  }
  // The set-play task takes its step from the side's plan once.
  p.ai_task = kTaskSetPlay;
  p.ai_subtask = 0;
  g_computer_players.side[0].attack_plan = 20;
  EXPECT_TRUE(run_ai_task_handler(&p));
  EXPECT_EQ(p.ai_subtask, 5u);
  g_computer_players.side[0].attack_plan = 3;
  run_ai_task_handler(&p);
  EXPECT_EQ(p.ai_subtask, 5u);
  p.ai_subtask = 0;
  run_ai_task_handler(&p);
  EXPECT_EQ(p.ai_subtask, 1u);
}

// Task 0 whose choice set no task does nothing more in the frame: the ball
// player on a settled ball at his feet in open play keeps his commands, and
// neither passes, shoots nor knocks the ball on, frame after frame.
TEST(TaskTable, TaskZeroLeftWithoutATaskDoesNothingMoreThisFrame) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::open_play_with_players_on_wings(79, fps_kind);
    MatchPlayer& p = kvtest::place_player(kCarrier, -3000.0f, 0.0f);
    kvtest::place_player(9, 1000.0f, 1200.0f);
    kvtest::place_ball(-2940.0f, kBallRestHeight, 0.0f);
    g_ball_play.ball_owner = kCarrier;
    g_ball_play.ball_controller = kCarrier;
    p.action_state = 0;
    p.sub_state = 0;
    const std::uint8_t state = p.action_state;
    const std::int32_t ball_speed = g_ball.m.speed;
    for (int frame = 0; frame < g_sim_rate.sim_fps; ++frame) {
      g_match_frame.frame_counter += 1;
      p.ai_task = kTaskChoose;
      p.command_bits = 0x20;
      EXPECT_TRUE(run_ai_task_handler(&p));
      ASSERT_EQ(p.action_state, state) << "frame " << frame;
      ASSERT_EQ(g_ball_play.ball_owner, kCarrier) << "the ball was played at frame " << frame;
      ASSERT_EQ(g_ball.m.speed, ball_speed) << "frame " << frame;
      EXPECT_EQ(p.command_bits, 0x20u);
    }
  }
}

}  // namespace
