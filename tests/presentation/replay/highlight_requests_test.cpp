// The moments the foul code asks to keep: a card shown after an advantage
// files a request, which ripens after its delay of play into a clip of score
// 89, and is reviewed when the foul is decided.
#include <gtest/gtest.h>

#include "core/memory_area.h"
#include "match/actions/shared/player_services.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/motion/motion_player.h"
#include "presentation/highlight_pool.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_triggers.h"

namespace {

constexpr std::uint8_t kOffender = 15;

class HighlightRequests : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    init_memory_areas();
    kvtest::reset_match_world(77, GetParam().fps_kind);
    reset_replay_recorder();
    reset_highlights();
    allocate_highlight_buffers();
    clear_replay_buffer();
    kvtest::start_open_play();
    for (int i = 0; i < kReplayFigures; ++i)
      if (MotionPlayer* mp = motion_player_of(g_match_players.slots[i])) mp->active = 1;
  }
  void TearDown() override {
    free_highlight_pool();
    kvtest::reset_match_world();
  }
  // One recorded frame of play (the capture check runs inside it).
  void play(int frames) {
    for (int n = 0; n < frames; ++n) {
      g_ball.m.x = 100.0f + static_cast<float>(n);
      record_replay_frame();
    }
  }
};

TEST_P(HighlightRequests, ACardAfterAnAdvantageIsKeptOnceItsDelayHasRun) {
  ASSERT_TRUE(highlights_kept());
  play(10);
  EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 1);
  const HighlightRequest& r = g_highlights.requests[0];
  ASSERT_EQ(r.kind, kRequestFoul);
  const int delay = g_sim_rate.sim_fps * 4 / 3 + 1;
  EXPECT_EQ(r.delay, delay);
  EXPECT_EQ(r.team, player_by_id(kOffender).team);
  // The delay counts down in play and ripens on its last frame.
  play(delay - 1);
  EXPECT_EQ(g_highlights.count, 0);
  play(1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureFoul);
  EXPECT_EQ(g_highlights.rows[0].score, 89);
  EXPECT_EQ(g_highlights.rows[0].player, kOffender);
  EXPECT_EQ(r.pending, 0);
  EXPECT_EQ(r.slot, 0);
  // Not reviewed by the time the foul is decided: the clip goes.
  review_highlight_requests();
  EXPECT_EQ(g_highlights.count, 0);
  EXPECT_EQ(g_highlights.requests[0].kind, kRequestFree);
}

TEST_P(HighlightRequests, AReviewedRequestKeepsItsClipAtScoreZero) {
  play(10);
  queue_card_display(&player_by_id(kOffender));
  play(g_sim_rate.sim_fps * 2);
  ASSERT_EQ(g_highlights.count, 1);
  g_highlights.requests[0].reviewed = 1;
  review_foul_requests();
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].score, 0);
}

TEST_P(HighlightRequests, AStoredGoalIsNeverDisplacedAndRecordsRunOut) {
  play(10);
  ASSERT_EQ(capture_highlight(3, 90, kCaptureGoal), 0);
  queue_card_display(&player_by_id(kOffender));
  // Play stopped: the request ripens at once, and is dropped for the goal.
  set_game_state(1, kSituationGoal);
  play(1);
  EXPECT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.requests[0].kind, kRequestFree);
  // Six records at most; none for a player who is nobody.
  for (int k = 0; k < kHighlightRequests; ++k) EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 1);
  EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 0);
  clear_highlight_requests();
  EXPECT_EQ(file_highlight_request(kRequestFoul, 255), 0);
  EXPECT_EQ(file_highlight_request(3, kOffender), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, HighlightRequests, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
