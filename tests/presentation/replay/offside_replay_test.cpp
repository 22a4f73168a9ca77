// The replay after an offside: the offside's stoppage hands over to the
// replay, which plays the moment of the pass with the line marker at the
// line of the pass, slows toward the pass, holds there half a second with
// the marker turned red, and comes back to the stoppage with the match as
// it stood.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/line_marker.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/offside.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/offside_situation.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"
#include "graphics/data/view_params.h"
#include "writers/demo_motions.h"

namespace {

constexpr std::uint8_t kOffender = 19;  // side 1
constexpr std::uint8_t kPasser = 17;    // side 1
constexpr int kPlayBeforePass = 120;
constexpr float kLineX = -2500.0f;

void reset_offside_world(int fps_kind) {
  reset_random_streams();
  reset_screen_fade();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(4242, fps_kind);
  reset_replay_playback();
  reset_replay_situation();
  reset_replay_camera();
  install_stoppage_handlers();
  kvtest::start_open_play();
}

// What the offside watch leaves when the pass was `since` frames ago and
// the offside is called now.
void call_offside_after_pass(int since) {
  OffsideWatch& w = g_offside_watch;
  w.offender = kOffender;
  w.passer = kPasser;
  w.pass_line_x = kLineX;
  w.restart_line_x = kLineX;
  w.frames_since_pass = since;
  const int now = replay_write_position();
  w.pass_replay_frame = static_cast<std::uint16_t>((now - since - 1 + 2 * kReplayRingFrames) % kReplayRingFrames);
  MatchFlowValues& f = g_match_flow;
  f.restart_x = kLineX;
  f.restart_z = 0.0f;
  f.restart_taker = kOffender;
  f.indirect_free_kick = 1;
  set_game_state(1, kSituationOffside);
  set_game_state(2, 0);
}

class OffsideReplay : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override {
    free_motion_bank(5);
    kvtest::reset_motion_world();
    screen_fade_clear();
    setup_line_marker(0);
  }
};

TEST_P(OffsideReplay, TheMomentOfThePassIsReplayedAlongTheLineThenTheStoppageGoesOn) {
  struct Case {
    const char* what;
    int seconds_since_pass_x4;  // quarter seconds from the pass to the call
    bool too_long;
  };
  const Case cases[] = {
      {"a pass a second and a half before the call", 6, false},
      {"a pass the ring no longer holds", 20, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_offside_world(GetParam().fps_kind);
    const int fps = g_sim_rate.sim_fps;
    g_match_frame.replay_record = 1;
    kvtest::run_match_frames(kPlayBeforePass);
    const int since = k.too_long ? kReplayRingFrames : k.seconds_since_pass_x4 * fps / 4;
    call_offside_after_pass(since);
    const int pass = g_offside_watch.pass_replay_frame;
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOffside; }, 30 * fps));
    ASSERT_EQ(get_game_state(1), kSituationReplay);
    const kvtest::MatchSnapshot before = kvtest::capture_match();
    g_match_frame.steps_this_frame = 0;

    int played = 0, frames = 0, last_shown = -1;
    bool kind_one = true, marker_at_line = true, red_after_pass = true, yellow_before = true;
    int step_at_pass = -1, step_far = -1;
    for (; frames < 60 * fps && get_game_state(1) == kSituationReplay; ++frames) {
      const int from = replay_current_frame();
      const bool playing = get_game_state(2) == 3;
      kind_one = kind_one && g_replay_situation.kind == kReplayOffside;
      kvtest::run_match_frames(1);
      draw_screen_fade();
      if (!playing || get_game_state(1) != kSituationReplay) continue;
      EXPECT_EQ(g_replay_camera.framing, 6);
      marker_at_line = marker_at_line && line_marker_active_value() == 1 && g_line_marker.x == kLineX;
      const int gap = std::min((from - pass + kReplayRingFrames) % kReplayRingFrames,
                               (pass - from + kReplayRingFrames) % kReplayRingFrames);
      const bool red = g_line_marker.colour[0] == 255 && g_line_marker.colour[1] == 0;
      if (g_replay_situation.offside_pause) red_after_pass = red_after_pass && red;
      else yellow_before = yellow_before && g_line_marker.colour[0] == 200 && g_line_marker.colour[1] == 200;
      const int moved = replay_step_delta();
      if (gap == 0 && moved > 0 && step_at_pass < 0) step_at_pass = moved;
      if (gap >= 16 && moved > 0 && step_far < 0) step_far = moved;
      if (replay_current_frame() != from) played += 1;
      last_shown = replay_current_frame();
    }
    EXPECT_TRUE(kind_one);
    ASSERT_EQ(get_game_state(1), kSituationOffside) << frames << " frames";
    EXPECT_EQ(get_game_state(2), kOffsideStepHeldFoul);
    EXPECT_EQ(line_marker_active_value(), 0);
    if (k.too_long) {
      EXPECT_EQ(played, 0);
    } else {
      EXPECT_TRUE(marker_at_line);
      EXPECT_TRUE(yellow_before);
      EXPECT_TRUE(red_after_pass);
      EXPECT_TRUE(g_replay_situation.offside_pause);
      // Slow at the pass, at full pace far from it; held there half a
      // second.
      EXPECT_EQ(step_at_pass, 1);
      EXPECT_EQ(step_far, 8);
      EXPECT_EQ(g_replay_situation.offside_pause_count, fps / 2);
      // The window ends no later than the call, at most a second and a
      // bit past the pass.
      const int past_pass = (last_shown - pass + kReplayRingFrames) % kReplayRingFrames;
      EXPECT_LE(past_pass, since);
      EXPECT_LE(past_pass, fps + fps / 2);
    }
    // The match stands as it did when the replay began but for the
    // stoppage's step, the frame that kept the moment and the cleared ring.
    kvtest::MatchSnapshot after = kvtest::capture_match();
    kvtest::keep_replay_bookkeeping(before, after);
    after.players.state.offside_replay_return = before.players.state.offside_replay_return;
    after.line_marker = before.line_marker;
    // The ball still rolls: the net follows it through the frame that kept
    // the moment.
    after.net.ball_net_body = before.net.ball_net_body;
    EXPECT_EQ(kvtest::first_difference(before, after), "");
    // The indirect free kick follows.
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationFreeKick; }, 30 * fps));
  }
}

// The offside-line shot's class from the three players of the pass frame:
// the eye stands at the class's place on the offender's side (the
// mirrored case on the other), the target at the middle of the three.
TEST(OffsideLineCamera, TheShotClassFollowsThePlayersOfThePass) {
  struct Case {
    const char* what;
    float offender_x, passer_x, passer_z, defender_x;
    float eye_x, eye_y, eye_z;
  };
  const Case cases[] = {
      {"all three near the halfway line", 3000, -2000, 0, 2900, 0, -3584, 13640},
      {"the defender beside the offender", 9000, 5000, 0, 8800, 10240, -2090, 11640},
      {"the same on the other half", -9000, -5000, 0, -8800, -10240, -2090, 11640},
      {"the defender far from both, the passer by the far touch line", 9000, -6000, 8000, 3000, 10240, -3584, 11640},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_offside_world(0);
    reset_replay_camera();
    constexpr int kPass = 40;
    for (int figure = 1; figure <= 22; ++figure) set_replay_entry_axis(kPass, figure, 0, kReplayAbsentX);
    const auto place = [](int slot, float x, float z) {
      set_replay_entry_axis(kPass, slot, 0, static_cast<std::int16_t>(x));
      set_replay_entry_axis(kPass, slot, 2, static_cast<std::int16_t>(z));
    };
    constexpr int kDefenderSlot = 4;  // side 0 defends against side 1's offender
    place(kOffender, k.offender_x, 100);
    place(kPasser, k.passer_x, k.passer_z);
    place(kDefenderSlot, k.defender_x, -200);
    OffsideWatch& w = g_offside_watch;
    w.offender = kOffender;
    w.passer = kPasser;
    w.pass_replay_frame = kPass;
    w.pass_line_x = k.defender_x;
    ReplayControl& c = g_match_players.state.replay_control;
    c.start_frame = 10;
    c.end_frame = 90;
    c.current_frame = 20;
    g_replay_camera.framing = 6;
    replay_close_up_camera();
    EXPECT_EQ(get_camera_eye_x(), k.eye_x);
    EXPECT_EQ(get_camera_eye_y(), k.eye_y);
    EXPECT_EQ(get_camera_eye_z(), k.eye_z);
    const float lo = std::min({k.offender_x, k.passer_x, k.defender_x});
    const float hi = std::max({k.offender_x, k.passer_x, k.defender_x});
    EXPECT_EQ(get_camera_target_x(), static_cast<float>(static_cast<int>(lo + hi) / 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, OffsideReplay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
