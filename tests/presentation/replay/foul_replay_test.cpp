// The replay after a booked foul or a penalty given: the foul's stoppage
// hands over to the replay, which plays the recorded moment, keeps it for
// the highlights and hands on to the free kick or the penalty, with the
// match as it stood when the replay began.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/random.h"
#include "graphics/characters/model_instance.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/stoppage_handlers.h"
#include "presentation/highlight_pool.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"
#include "writers/demo_motions.h"

namespace {

constexpr std::uint8_t kOffender = 15;  // side 1
constexpr std::uint8_t kVictim = 7;     // side 0
constexpr int kPlayBeforeFoul = 90;

void reset_foul_world(int fps_kind) {
  reset_random_streams();
  reset_screen_fade();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(4242, fps_kind);
  reset_replay_playback();
  reset_replay_situation();
  reset_replay_camera();
  reset_highlights();
  allocate_highlight_buffers();
  install_stoppage_handlers();
  kvtest::start_open_play();
}

void call_foul_at(float x, float z, std::uint8_t card_level) {
  kvtest::call_foul_at(kOffender, kVictim, x, z, card_level);
}

// The first kept clip of a capture kind, or -1.
int kept_slot(int kind) {
  for (int s = 0; s < g_highlights.count; ++s)
    if (g_highlights.rows[s].kind == kind) return s;
  return -1;
}

class FoulReplay : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override {
    free_highlight_pool();
    free_motion_bank(5);
    kvtest::reset_motion_world();
    screen_fade_clear();
  }
};

TEST_P(FoulReplay, ABookedFoulOrAPenaltyIsReplayedThenItsRestartFollows) {
  struct Case {
    const char* what;
    float x, z;
    std::uint8_t card_level;
    int scene_set;  // 0: none registered
    std::uint8_t restart;
    // The stoppage ran longer than the ring holds: nothing is played.
    bool too_long = false;
  };
  const Case cases[] = {
      {"a yellow card", -1500.0f, 1200.0f, kCardYellow, 74, kSituationFreeKick},
      // Side 1 defends +x: its penalty area is beyond x 9241.
      {"a foul in the box", 11000.0f, 300.0f, kCardNone, 0, kSituationPenalty},
      {"a moment longer than the ring", 11000.0f, 300.0f, kCardNone, 0, kSituationPenalty, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_foul_world(GetParam().fps_kind);
    if (k.scene_set) {
      ASSERT_TRUE(kvtest::register_scene_motion_set(k.scene_set));
    }
    const int fps = g_sim_rate.sim_fps;
    // Play resumed: recording is on.
    g_match_frame.replay_record = 1;
    kvtest::run_match_frames(kPlayBeforeFoul);
    call_foul_at(k.x, k.z, k.card_level);
    ASSERT_EQ(get_game_state(1), kSituationFoul);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationFoul; }, 40 * fps));
    ASSERT_EQ(get_game_state(1), kSituationReplay);
    EXPECT_EQ(g_match_players.state.replay_bytes[0], 4);
    if (k.too_long) g_stoppage_scene.step_frames = kReplayRingFrames;
    const kvtest::MatchSnapshot before = kvtest::capture_match();
    g_match_frame.steps_this_frame = 0;

    int played = 0, frames = 0;
    bool foul_kind = true;
    for (; frames < 60 * fps && get_game_state(1) == kSituationReplay; ++frames) {
      const int from = replay_current_frame();
      const bool playing = get_game_state(2) == 3;
      foul_kind = foul_kind && g_replay_situation.kind == kReplayFoul;
      kvtest::run_match_frames(1);
      draw_screen_fade();
      if (playing && replay_current_frame() != from) played += 1;
    }
    EXPECT_TRUE(foul_kind);
    EXPECT_EQ(get_game_state(1), k.restart) << frames << " frames";
    // The window ends a little after the call and runs no longer than
    // the moment the stoppage gives it.
    if (k.too_long) {
      EXPECT_EQ(played, 0);
      EXPECT_LT(kept_slot(kCaptureFoul), 0);
      continue;
    }
    EXPECT_GT(played, fps);
    EXPECT_LE(played, replay_length_b());
    // The moment was kept for the highlights (beside any save the play
    // before it made).
    const int slot = kept_slot(kCaptureFoul);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(g_highlights.rows[slot].player, kOffender);
    // The match stands as before the replay but for the hand-over: the
    // restart's situation, the cleared ring's recording values, the frame
    // counter of the moment and every figure on the sheet standing; the
    // models were rebuilt and draw.
    kvtest::MatchSnapshot after = kvtest::capture_match();
    EXPECT_EQ(after.model_marks.rebuild_pending, 0);
    EXPECT_EQ(get_model_draw_enabled(), 1);
    for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
      const MotionPlayer* mp = motion_player_of(g_match_players.slots[slot]);
      if (mp && mp->active) {
        EXPECT_EQ(mp->motion_id, kStandingMotion) << "slot " << slot;
      }
    }
    after.motions = before.motions;
    kvtest::keep_replay_bookkeeping(before, after);
    EXPECT_EQ(kvtest::first_difference(before, after), "");
    // The restart is taken.
    ASSERT_TRUE(kvtest::run_match_frames_until([&] { return get_game_state(1) != k.restart; }, 60 * fps));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FoulReplay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
