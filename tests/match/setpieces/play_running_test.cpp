// Play running (situation 1): the open-play camera every frame, the timed
// sound cue's tick only on turn 3 of the frame counter, and the referee's
// rule checks in their order, the period end first.
#include <gtest/gtest.h>

#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/pitch.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/scenario.h"
#include "match/setpieces/situation_handlers.h"

namespace {

TEST(PlayRunning, CameraEveryFrameAndSoundCueTickOnlyOnTurnThree) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(3, fps_kind);
    kvtest::OutputRecorder outputs;
    std::vector<std::uint32_t> tick_turns;
    constexpr int kFrames = 12;
    for (int i = 0; i < kFrames; ++i) {
      const std::size_t before = outputs.of(kvtest::Out::kMatchSoundCue).size();
      match_frame();
      for (std::size_t k = before; k < outputs.of(kvtest::Out::kMatchSoundCue).size(); ++k)
        if (outputs.of(kvtest::Out::kMatchSoundCue)[k].a == kMatchCueCountdown)
          tick_turns.push_back(g_match_frame.frame_counter % 4);
    }
    ASSERT_EQ(get_game_state(1), kSituationOpenPlay);
    // Three ticks in 12 logic frames, each on turn 3 (one logic step a frame
    // at both rates here).
    EXPECT_EQ(tick_turns, (std::vector<std::uint32_t>{3, 3, 3}));
    int open_play_cameras = 0;
    for (const kvtest::RecordedOutput& o : outputs.of(kvtest::Out::kCameraKind)) open_play_cameras += o.a == 3;
    EXPECT_EQ(open_play_cameras, kFrames);
  }
}

// The ball over the touch line as the time runs out: the period end fires
// and the out-of-play check does not run in that frame (no throw-in).
// With time left the same ball gives the throw-in.
TEST(PlayRunning, PeriodEndIsCheckedBeforeTheBallOutOfPlay) {
  struct Case {
    const char* name;
    bool time_up;
    std::uint8_t next;
  };
  for (const Case& c : {Case{"time up", true, kSituationPeriodEnd}, Case{"time left", false, kSituationThrowIn}}) {
    SCOPED_TRACE(c.name);
    kvtest::open_play_with_players_on_wings(5, 0);
    if (c.time_up) {
      g_match_clock.frames_left = 0;
      g_match_clock.added_time = 0;
      g_match_clock.added_time_running = 0;
    }
    g_ball.prev_x = 2000.0f;
    g_ball.prev_z = kTouchLineZ - 100.0f;
    kvtest::place_ball(2000.0f, kBallRestHeight, kTouchLineZ + 300.0f);
    record_ball_touch(5);
    situation_1_update();
    EXPECT_EQ(get_game_state(1), c.next);
  }
}

}  // namespace
