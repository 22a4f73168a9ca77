#include <gtest/gtest.h>

#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/keeper/contact_reach.h"
#include "match/motion/motion_player.h"
#include "core/fade.h"
#include "match/core/neighbour_calls.h"
#include "sound/sound_commands.h"

namespace {

TEST(BallRecord, SetBallStateHistoryAndLog) {
  kvtest::reset_match_world();
  record_ball_touch(4);
  set_ball_state(5);
  EXPECT_EQ(g_ball.state, 5);
  EXPECT_EQ(g_ball.state_history[0], 0);
  EXPECT_EQ(g_ball.state_log[0], 5);
  EXPECT_EQ(g_ball.state_log_toucher[0], 4);
  g_ball.state_timer = 9;
  set_ball_state(5);  // same state, same toucher: nothing changes
  EXPECT_EQ(g_ball.state_log[1], 0);
  EXPECT_EQ(g_ball.state_timer, 9);
  record_ball_touch(15);
  set_ball_state(5);  // same state, new toucher: a new log entry only
  EXPECT_EQ(g_ball.state_log_toucher[0], 15);
  EXPECT_EQ(g_ball.state_log_toucher[1], 4);
  EXPECT_EQ(g_ball.state_history[1], 255);
  EXPECT_EQ(g_ball.state_timer, 9);
  set_ball_state(11);
  EXPECT_EQ(g_ball.state_history[0], 5);
  EXPECT_EQ(g_ball.state_timer_history[0], 9);
  EXPECT_EQ(g_ball.state_timer, 0);
}

TEST(BallRecord, TouchHistory) {
  kvtest::reset_match_world();
  for (int id = 1; id <= 11; ++id) record_ball_touch(static_cast<std::uint8_t>(id));
  EXPECT_EQ(g_ball_play.touch_ids[0], 11);
  EXPECT_EQ(g_ball_play.touch_ids[9], 2);
  g_ball_play.restart_touch_flags[0] = 1;
  record_ball_touch(3);
  EXPECT_EQ(g_ball_play.restart_touch_flags[0], 0);
  g_ball_play.touch_run = 4;
  save_touch_run();
  EXPECT_EQ(g_ball_play.prev_touch_run, 4);
  EXPECT_EQ(g_ball_play.touch_run, 0);
  clear_touch_history();
  EXPECT_EQ(g_ball_play.touch_ids[0], 255);
}

TEST(BallRecord, ReferenceToucherLagsOneFrame) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  // The players away from the ball, so that no body touches it.
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].z = -8000.0f;
  record_ball_touch(3);
  save_frame_end_toucher();
  update_ball();
  EXPECT_EQ(g_ball_play.reference_toucher, 3);
  record_ball_touch(14);
  update_ball();
  EXPECT_EQ(g_ball_play.reference_toucher, 3);
  save_frame_end_toucher();
  update_ball();
  EXPECT_EQ(g_ball_play.reference_toucher, 14);
}

TEST(BallRecord, GoalAngleKeptWithoutReference) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_ball.ball_goal_angle = 0x1234;
  g_ball_play.ball_owner = 0;
  update_ball();
  EXPECT_EQ(g_ball.ball_goal_angle, 0x1234);
  record_ball_touch(14);  // side 1 attacks toward -x
  save_frame_end_toucher();
  update_ball();
  EXPECT_EQ(g_ball.ball_goal_angle, 0x8000);
}

TEST(BallRecord, ArrivalFramesStopAtOne) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_ball.state = 1;
  g_ball.arrival_frames = 3;
  for (int i = 0; i < 5; ++i) update_ball();
  EXPECT_EQ(g_ball.arrival_frames, 1);
  g_ball.state = 5;
  g_ball.arrival_frames = 9;
  update_ball();
  EXPECT_EQ(g_ball.arrival_frames, 1);
}

TEST(BallRecord, KeeperInHands) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_players.slots[1].role = 0;
  g_match_players.slots[2].role = 4;
  g_ball_play.ball_owner = 1;
  g_ball_play.touch_run = 1;
  update_ball();
  EXPECT_EQ(g_ball_play.keeper_ball_flag, 1);
  g_ball_play.ball_owner = 2;
  update_ball();
  EXPECT_EQ(g_ball_play.keeper_ball_flag, 0);
  // Many touches: in hands only above his reach height (-64 x 178 / 183).
  g_ball_play.ball_owner = 1;
  g_ball_play.touch_run = 9;
  kvtest::place_ball(0.0f, -28.0f, 0.0f);
  update_ball();
  EXPECT_EQ(g_ball_play.keeper_ball_flag, 0);
}

TEST(BallRecord, ContactPartWithoutMotionIsNone) {
  kvtest::reset_match_world();
  g_ball.contact_part = 3;
  set_ball_contact_part(&g_match_players.slots[4]);
  EXPECT_EQ(g_ball.contact_part, 255);
}

// The ball update runs the contacts, then the goal frame, then the
// out-of-play step, then (outside open play) the players' zone codes: each step sees
// what the one before it did this frame.
TEST(BallRecord, UpdateCallsItsNeighboursInOrder) {
  kvtest::reset_scenario();
  // A high ball reaching a player whose motion may play it: the contact
  // check runs before the out-of-play step.
  MatchPlayer& p = kvtest::place_scenario_player(kvtest::ScenarioPlayer{6, -20.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  motion_player_of(p)->motion_id = 868;
  kvtest::place_moving_ball(0.0f, -500.0f, 0.0f, kHalfTurn, 3000);
  kvtest::CallLog log;
  constexpr std::uint8_t kUnsetZone = 99;
  p.zone_code = kUnsetZone;
  // The contact check reads the player's bones (its scratch bone point
  // changes) before the out-of-play step is reached.
  constexpr float kUnreadBone = 12345.0f;
  g_contact_scratch.bone_x = kUnreadBone;
  update_ball();
  EXPECT_NE(g_contact_scratch.bone_x, kUnreadBone);
  EXPECT_GE(log.find("ball_out_of_play_step"), 0);
  EXPECT_EQ(log.count("raise_replay_crossing_mark"), 0);  // ball on the pitch
  EXPECT_EQ(p.zone_code, kUnsetZone);  // open play: the zone codes are not refreshed

  // The crossing step reports a new crossing to the replay before the
  // out-of-play step reads the crossing point.
  kvtest::reset_scenario();
  g_ball.m.x = kGoalLineX + 200.0f;
  g_ball.m.speed = 0;
  log.clear();
  update_ball();
  EXPECT_EQ(g_ball.crossing_flag, 1);
  const int crossing = log.find("raise_replay_crossing_mark");
  ASSERT_GE(crossing, 0);
  EXPECT_GT(log.find("ball_out_of_play_step"), crossing);

  // A ball into the post during a throw-in situation: the rebound (state 13
  // and its sound cue) comes before the out-of-play step, the ball zone last.
  kvtest::reset_scenario();
  set_game_state(1, 3);
  for (int i = 0; i < 64 && !screen_fade_in_done(); ++i) {  // the fade-in has finished
    request_screen_fade(kFadeKindIn, 16);
    draw_screen_fade();
  }
  ASSERT_TRUE(screen_fade_in_done());
  kvtest::place_moving_ball(13380.0f, -28.0f, 951.0f, 0x0000, 8000);
  // Every match sound cue notes itself in the log.
  SoundCueHandler noting[kMatchCues];
  for (SoundCueHandler& h : noting) h = [](int) { note_neighbour_call("match_sound_cue"); };
  set_match_cue_table(noting);
  log.clear();
  g_match_players.slots[6].zone_code = kUnsetZone;
  update_ball();
  set_match_cue_table(nullptr);
  EXPECT_EQ(g_ball.state, 13);
  const int cue = log.find("match_sound_cue");
  const int out2 = log.find("ball_out_of_play_step");
  ASSERT_GE(cue, 0);
  EXPECT_GT(out2, cue);
  EXPECT_NE(g_match_players.slots[6].zone_code, kUnsetZone) << "outside open play the zone codes are refreshed";
  screen_fade_clear();

  // A contact lock holds the contacts back for its frames.
  kvtest::reset_scenario();
  MatchPlayer& q = kvtest::place_scenario_player(kvtest::ScenarioPlayer{6, -20.0f, 0.0f, 0, 0, 0, 0, 0, 5});
  motion_player_of(q)->motion_id = 868;
  kvtest::place_moving_ball(0.0f, -500.0f, 0.0f, kHalfTurn, 3000);
  g_ball.contact_lock = 2;
  log.clear();
  update_ball();
  EXPECT_EQ(g_ball.contact_lock, 1);
  EXPECT_EQ(log.count("ball_contact_check"), 0);
}

}  // namespace
