/*
 * Runs the match one frame at a time, or calls a single part of it, and checks the global records
 * left behind. A stack of byte levels steers the flow: level 0 holds the phase, level 1 the
 * situation within play, and deeper levels the steps of whatever runs above them. The tests write
 * those levels, call match_frame() and read back the level, counter or record that should have
 * moved. Since all of this is global, each test begins with reset_match_world(), and tests that
 * install callbacks or handlers or build models take them down again at their end.
 */
#include <gtest/gtest.h>

#include "core/game_time.h"
#include "graphics/characters/character_model.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "match/scenes/phase_handlers.h"
#include "match/harness/output_recorder.h"
#include "sound/sound_commands.h"

namespace {

TEST(GameStateStack, SetAndAdvanceClearDeeperLevels) {
  kvtest::reset_match_world();
  // Level i holds i + 1, so no level starts at zero and a level cleared or kept by mistake shows
  // up below.
  for (int i = 0; i < kGameStateLevels; ++i) game_state_stack()[i] = static_cast<std::uint8_t>(i + 1);
  set_game_state(9, 77);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(get_game_state(i), i + 1);
  EXPECT_EQ(get_game_state(9), 77);
  set_game_state(0, 4);
  EXPECT_EQ(get_game_state(0), 4);
  for (int i = 1; i < kGameStateLevels; ++i) EXPECT_EQ(get_game_state(i), 0) << i;

  // The levels are bytes, so advancing 255 wraps to 0 instead of reaching 256. Level 3 is given 9
  // to show that an advance clears the deeper levels even when its own level wraps.
  game_state_stack()[2] = 255;
  game_state_stack()[3] = 9;
  advance_game_state(2);
  EXPECT_EQ(get_game_state(2), 0);
  EXPECT_EQ(get_game_state(3), 0);

  GameStateStack saved{};
  saved.level[0] = 4;
  saved.level[1] = 6;
  // Levels 2 to 4 stay zero between used ones: a restore has to copy the whole stack and not stop
  // at the first empty level.
  saved.level[5] = 3;
  restore_game_state(saved);
  EXPECT_EQ(g_match_frame.stack, saved);
  clear_game_state();
  EXPECT_EQ(g_match_frame.stack, GameStateStack{});
}

TEST(MatchFrame, HalfRateStepsBeforeAndInPlay) {
  kvtest::reset_match_world();
  g_match_frame.half_rate = 1;
  set_game_state(0, kPhasePeriodStart);
  match_frame();
  EXPECT_EQ(g_match_frame.frame_counter, 1u);  // one step per displayed frame before play
  EXPECT_EQ(get_game_state(0), kPhaseKickoffPrep);
  kvtest::start_open_play();
  const std::uint32_t before = g_match_frame.frame_counter;
  match_frame();
  EXPECT_EQ(g_match_frame.frame_counter, before + 2);
  // The skip holds for one frame only: that frame makes one step instead of two (before + 2
  // becomes before + 3) and puts the flag back to 0.
  g_match_frame.skip_second_step = 1;
  match_frame();
  EXPECT_EQ(g_match_frame.frame_counter, before + 3);
  EXPECT_EQ(g_match_frame.skip_second_step, 0);
  EXPECT_EQ(match_half_rate_flag(), 1);
}

TEST(MatchFrame, FreezeRunsOnlyTheSoundHooks) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_frame.freeze = 1;
  static int crowd_ticks = 0;
  // The static initialiser runs once per process, so the count is set again here for a repeated
  // run of the test. It is static because the callback below captures nothing.
  crowd_ticks = 0;
  reset_sound_command_layer();
  SoundEventCallbacks callbacks;
  callbacks.frame = [] { ++crowd_ticks; };
  start_sound_event_state(callbacks);
  kvtest::CallLog log;
  match_frame();
  reset_sound_command_layer();
  EXPECT_EQ(g_match_frame.frame_counter, 0u);
  EXPECT_EQ(crowd_ticks, 1);
  EXPECT_EQ(log.count("update_all_players"), 0);
}

TEST(MatchFrame, PhasesRunInOrderToKickoff) {
  kvtest::reset_match_world();
  kvtest::CallLog log;
  set_game_state(0, kPhaseStart);
  match_frame();  // start phase step 0 goes to set-up
  EXPECT_EQ(get_game_state(0), kPhaseSetup);
  EXPECT_EQ(g_ball_play.ball_owner, 2);
  // Set-up waits for the fade, then runs the set-up services.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhasePeriodStart; }));
  EXPECT_GE(log.find("run_match_setup_services"), 0);
  EXPECT_GT(g_team_data.squads[0][0].max_stamina, 0u);
  match_frame();
  EXPECT_EQ(get_game_state(0), kPhaseKickoffPrep);
  // The player models are rebuilt, then the kick-off waits for the rebuild.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return g_figure_model_marks.rebuild_pending == 1; }));
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhasePlay; }));
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 0);
  EXPECT_EQ(get_game_state(1), 0);
  EXPECT_EQ(g_match_players.slots[5].id, 5);
  // In play: the situation handler then the per-frame bookkeeping, in order.
  log.clear();
  {
    kvtest::OutputRecorder outputs;
    match_frame();
    EXPECT_EQ(outputs.of(kvtest::Out::kNetUpdate).size(), 1u) << "the net model is updated once a frame";
  }
  EXPECT_EQ(get_game_state(2), 3) << "the kick-off handler prepared the restart and runs its stoppage checks";
  // The statistics set up by the set-up services followed the kick-off: the
  // capture saw the situation and opened free play.
  EXPECT_EQ(g_match_statistics.capture.last_situation, 0);
  EXPECT_EQ(g_match_statistics.capture.open_flag, 1);
}

TEST(MatchFrame, ShootoutModeSkipsTheKickoff) {
  kvtest::reset_match_world();
  // With this mode the same preparation phase leads to situation 8 in period 4, where the ordinary
  // path above arrives at situation 0.
  g_match_settings.play_mode = 7;
  set_game_state(0, kPhaseKickoffPrep);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhasePlay; }));
  EXPECT_EQ(get_game_state(1), 8);
  EXPECT_EQ(g_match_frame.period, 4);
  EXPECT_EQ(g_match_players.state.shootout_state, 1);
}

int g_phase_calls = 0;
void counting_handler() { ++g_phase_calls; }

TEST(MatchFrame, PhaseHandlerSlots) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  // Handler slots are not numbered by situation throughout: situation 6 uses slot 1 and situation
  // 18 uses slot 0. An empty slot is skipped, and the frame still counts.
  set_game_state(1, 6);  // slot 1 is empty: nothing runs
  match_frame();
  EXPECT_EQ(g_match_frame.frame_counter, 1u);
  g_phase_calls = 0;
  g_match_phase_handlers.slot[1] = counting_handler;
  match_frame();
  EXPECT_EQ(g_phase_calls, 1);
  set_game_state(1, 18);  // slot 0 is still empty
  match_frame();
  EXPECT_EQ(g_phase_calls, 1);
  // The table is global, so it is emptied again to keep counting_handler out of later tests.
  g_match_phase_handlers = MatchPhaseHandlers{};
}

TEST(MatchFrame, PeriodStartSwapsSideRelations) {
  kvtest::reset_match_world();
  g_match_players.slots[2].job_bytes[1] = 7;
  g_match_players.slots[13].job_bytes[1] = 9;
  // Players 2 and 13 are partners, 11 ids apart. Their job_bytes are exchanged as they are, but a
  // job_target_byte is a player id and must also move to the other side: 13's 3 becomes 14 for
  // player 2, and 2's 14 becomes 3 for player 13. The values therefore look untouched, while an
  // exchange or a mapping alone would leave 3 and 14.
  g_match_players.slots[2].job_target_byte = 14;
  g_match_players.slots[13].job_target_byte = 3;
  set_match_period(1);
  set_game_state(0, kPhasePeriodStart);
  match_frame();
  EXPECT_EQ(g_match_players.slots[2].job_bytes[1], 9);
  EXPECT_EQ(g_match_players.slots[13].job_bytes[1], 7);
  EXPECT_EQ(g_match_players.slots[2].job_target_byte, 14);  // 3 mapped to 14, exchanged
  EXPECT_EQ(g_match_players.slots[13].job_target_byte, 3);
  EXPECT_EQ(get_game_state(0), kPhaseKickoffPrep);
}

TEST(HeadLook, TimersAndTheReferee) {
  kvtest::reset_match_world(99);
  kvtest::start_open_play();
  // The four timers cover separate cases: slot 0 is left alone at 50, running timers drop by one
  // per call (20 to 19, 200 to 199), and a timer at 0 goes on to 255.
  motion_player_of(g_match_players.slots[0])->head_look.timer = 50;
  motion_player_of(g_match_players.slots[3])->head_look.timer = 20;
  motion_player_of(g_match_players.slots[4])->head_look.timer = 0;
  motion_player_of(g_match_players.slots[5])->head_look.timer = 200;
  choose_head_look_targets();
  EXPECT_EQ(motion_player_of(g_match_players.slots[0])->head_look.timer, 50);
  EXPECT_EQ(motion_player_of(g_match_players.slots[3])->head_look.timer, 19);
  EXPECT_EQ(motion_player_of(g_match_players.slots[3])->head_look.mode, 2);
  EXPECT_EQ(motion_player_of(g_match_players.slots[4])->head_look.timer, 255);
  EXPECT_EQ(motion_player_of(g_match_players.slots[5])->head_look.timer, 199);
  // Outside open play, free kicks and corners every timer rests at 128.
  set_game_state(1, 3);
  choose_head_look_targets();
  EXPECT_EQ(motion_player_of(g_match_players.slots[3])->head_look.timer, 128);
}

TEST(HeadLook, BallCarrierFacingAwayLooksAtTheGoal) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  MatchPlayer& p = g_match_players.slots[7];
  p.role = 2;
  // Half a turn away from the goal angle of 0 set below, so the carrier has his back to the goal.
  p.facing = 0x8000;
  g_ball.ball_goal_angle = 0;
  g_ball_play.ball_controller = 7;
  bool chose = false;
  for (int i = 0; i < 200 && !chose; ++i) {
    // The look need not be chosen on the first call, so up to 200 are made, each from the same
    // timer value. Timer 30 and target 31 must come from the same call to count.
    motion_player_of(p)->head_look.timer = 128;
    choose_head_look_targets();
    chose = motion_player_of(p)->head_look.timer == 30 && motion_player_of(p)->head_look.target == 31;
  }
  EXPECT_TRUE(chose);
}

TEST(MatchFrame, StoppageClock) {
  kvtest::reset_match_world();
  g_match_clock.added_time_running = 1;
  g_match_clock.frames_left = 2;
  run_stoppage_time();
  run_stoppage_time();
  EXPECT_EQ(g_match_clock.time_elapsed, 1);
  EXPECT_EQ(g_match_clock.added_time_fixed, 1);
  // The second call used up frames_left and fixed the added time. Setting 2 here makes the end
  // come after exactly two more calls; the clock keeps running through the first and stops when
  // the added time reaches 0.
  g_match_clock.added_time = 2;
  run_stoppage_time();
  EXPECT_EQ(g_match_clock.added_time_running, 1);
  run_stoppage_time();
  EXPECT_EQ(g_match_clock.added_time_running, 0);
  EXPECT_EQ(g_match_clock.added_time, 0);
}

TEST(MatchFrame, FiguresAreLinkedAtStartup) {
  kvtest::reset_match_world();
  // Unlinks every figure first, so the links checked below can only come from
  // init_match_figures().
  for (auto& p : g_match_players.slots) p.motion_slot = kNoSlot;
  init_match_figures();
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    EXPECT_EQ(g_match_players.slots[i].id, i);
    EXPECT_EQ(motion_player_of(g_match_players.slots[i]), &g_motion_players.players[i]);
  }
  // Each figure is placed where its player stands (render space: x mirrored,
  // a fifth of a pitch unit).
  MatchPlayer& p = g_match_players.slots[7];
  p.x = 1000.0f;
  p.y = -50.0f;
  p.z = -2500.0f;
  CharacterModel* m = charmodel_of(7);
  ASSERT_NE(m, nullptr);
  charmodel_place(m);
  EXPECT_FLOAT_EQ(m->instance->position[0], -200.0f);
  EXPECT_FLOAT_EQ(m->instance->position[1], -10.0f);
  EXPECT_FLOAT_EQ(m->instance->position[2], -500.0f);
  // The set-up started the animation clock in 60ths of a second and built
  // the models; the tests after this one start from a process's own clock
  // and no models, as a match observed in a new process does.
  reset_character_models();
  init_animation_time_scale();
}

}  // namespace
