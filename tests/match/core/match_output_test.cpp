// The match's outputs to presentation and sound, seen as values: a shot into
// the net marks the goal-line crossing for the replay, and the kick-off that
// follows sets its camera, shows the display and blows the whistle; with
// nothing installed the match plays on its own with neutral answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/scenes/phase_handlers.h"

namespace {

using kvtest::Out;
using kvtest::RecordedOutput;

TEST(MatchOutput, NothingInstalledDoesNothingAndAnswersNeutrally) {
  const MatchOutputs saved = match_output();
  clear_match_outputs();
  const MatchOutputs& o = match_output();
  EXPECT_EQ(o.highlight_step(3), 0);
  EXPECT_FALSE(o.goal_replay());
  EXPECT_FALSE(o.foul_replay());
  EXPECT_FALSE(o.wet_pitch());
  EXPECT_FLOAT_EQ(o.ball_pace(), 100.0f);
  EXPECT_EQ(o.net_topology(), nullptr);
  EXPECT_FLOAT_EQ(o.net_profile(7.5f), 0.0f);
  EXPECT_EQ(o.net_kind(), 0);
  std::uint8_t net_byte = 9;
  EXPECT_FALSE(o.replay_net_byte(net_byte));
  EXPECT_EQ(net_byte, 0);
  EXPECT_EQ(o.replay_speed(), 8);
  EXPECT_FALSE(o.camera_script(1456, 3, 0, 180));

  // The match runs from its start phase into play with nothing behind it.
  kvtest::reset_match_world();
  set_game_state(0, kPhaseStart);
  EXPECT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhasePlay; }));
  install_match_outputs(saved);
}

TEST(MatchOutput, AMemberLeftOutStaysNeutral) {
  const MatchOutputs saved = match_output();
  static int whistles = 0;
  whistles = 0;
  MatchOutputs only;
  only.referee_cue = [](int) { ++whistles; };
  install_match_outputs(only);
  match_output().referee_cue(0);
  match_output().match_sound_cue(3);
  EXPECT_EQ(whistles, 1);
  EXPECT_FLOAT_EQ(match_output().ball_pace(), 100.0f);
  EXPECT_EQ(match_output().replay_speed(), 8);
  install_match_outputs(saved);
}

// A frozen frame only shows the freeze and runs the sound; every frame ends
// with the scene camera.
TEST(MatchOutput, AFrozenFrameShowsTheFreezeAndRunsOnlyTheSound) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_frame.freeze = 1;
  kvtest::OutputRecorder rec;
  match_frame();
  const std::vector<RecordedOutput> frozen = {
      {Out::kDisplayRequest, kDisplayFreeze, 0}, {Out::kSoundFrame}, {Out::kSceneCamera}};
  EXPECT_EQ(rec.outputs(), frozen);
  g_match_frame.freeze = 0;
  rec.clear();
  match_frame();
  ASSERT_GE(rec.outputs().size(), 2u);
  EXPECT_EQ(rec.outputs()[rec.outputs().size() - 2], RecordedOutput{Out::kSoundFrame});
  EXPECT_EQ(rec.outputs().back(), RecordedOutput{Out::kSceneCamera});
  EXPECT_EQ(rec.of(Out::kSoundFrame).size(), 1u);
}

// Stands in for the goal situation: after a second the ball goes back to
// the centre spot for the kick-off.
int g_goal_frames = 0;
void goal_situation_stand_in() {
  if (++g_goal_frames < 60) return;
  reset_ball();
  clear_touch_history();
  set_game_state(1, kSituationKickOff);
}

TEST(MatchOutput, AGoalMarksTheReplayAndTheKickOffWhistles) {
  kvtest::reset_match_world();
  kvtest::start_open_play();
  g_match_phase_handlers.slot[kSituationGoal] = goal_situation_stand_in;
  init_player_match_records();
  g_goal_frames = 0;
  kvtest::OutputRecorder rec;

  // Player 10 shoots from 16 metres at the goal at +x.
  MatchPlayer& shooter = kvtest::place_player(10, 9300.0f, 200.0f);
  kvtest::place_ball(9340.0f, -28.0f, 200.0f);
  kick_ball(&shooter, 0, 24000, 2);
  set_ball_state(4);
  int asked = 0;  // asked before the first frame and after each
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        ++asked;
        return get_game_state(1) == kSituationGoal;
      },
      200));
  const int frames = asked - 1;
  // The crossing of the goal line is marked for the replay once, and every
  // frame ends with the scene camera.
  EXPECT_EQ(rec.of(Out::kReplayCrossingMark).size(), 1u);
  EXPECT_EQ(static_cast<int>(rec.of(Out::kSceneCamera).size()), frames);
  EXPECT_EQ(rec.of(Out::kRefereeCue).size(), 0u);

  // The kick-off after the goal, in order: its camera and display, then
  // (after the fade) the whistle with the crowd's reset cue, then the kick.
  rec.clear();
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 600));
  const int camera = rec.find({Out::kCameraKind, 1});
  const int shown = rec.find({Out::kHudShow, 1}, camera);
  const int refresh = rec.find({Out::kHudShowRefresh}, shown);
  const int whistle = rec.find({Out::kRefereeCue, 0}, refresh);
  const int crowd = rec.find({Out::kMatchSoundCue, 12}, whistle);
  const int kick = rec.find({Out::kMatchSoundCue, 3}, crowd);
  EXPECT_GE(camera, 0);
  EXPECT_GT(shown, camera);
  EXPECT_GT(refresh, shown);
  EXPECT_GT(whistle, refresh);
  EXPECT_EQ(crowd, whistle + 1);
  EXPECT_GT(kick, crowd);
  EXPECT_EQ(rec.of(Out::kRefereeCue).size(), 1u);
}

}  // namespace
