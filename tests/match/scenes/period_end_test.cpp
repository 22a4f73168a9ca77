// The end of a period in a running match: half-time leads to the second
// half's kick-off by the other team, full time ends the match; and what
// each period end means by period, score and settings.
#include <gtest/gtest.h>

#include <functional>

#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

void set_score(int goals0, int goals1) {
  const int goals[2] = {goals0, goals1};
  for (int s = 0; s < 2; ++s) {
    SideMatchRecord& r = side_match_record(s);
    r.goals = static_cast<std::int16_t>(goals[s]);
    r.period_goals[0] = static_cast<std::int16_t>(goals[s]);
  }
}

TEST(PeriodEnd, CodeByPeriodScoreAndExtraTime) {
  const struct {
    std::uint8_t period;
    int goals0, goals1;
    std::uint8_t extra_time, extra_time_rule;
    bool decided;
    std::uint8_t code;
  } cases[] = {
      {0, 1, 0, 0, 0, false, kEndNextHalf},  // half-time, whatever the score
      {1, 2, 1, 0, 0, true, 0},              // side 0 wins
      {1, 0, 3, 1, 0, true, 1},              // side 1 wins, extra time not needed
      {1, 1, 1, 0, 0, true, kEndDraw},       // a draw without extra time
      {1, 1, 1, 1, 0, false, kEndExtraTime}, // a draw goes to extra time
      {2, 2, 1, 1, 0, false, kEndNextHalf},  // a lead after extra time's first half
      {2, 2, 1, 1, 2, true, 0},              // ... ends it under the lead rule
      {3, 2, 2, 1, 0, true, kEndDraw},       // after extra time it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " " << c.goals0 << "-" << c.goals1);
    kvtest::reset_match_world();
    set_match_period(c.period);
    set_score(c.goals0, c.goals1);
    g_match_settings.extra_time = c.extra_time;
    g_match_settings.extra_time_rule = c.extra_time_rule;
    EXPECT_EQ(match_decided(), c.decided);
    EXPECT_EQ(end_of_period_code(), c.code);
  }
}

struct PeriodRun {
  int last_hand_over = kPeriodHandOverNone;
  // Frames with the in-match mode's hand-over check after each, as the
  // play step runs them.
  bool until(const std::function<bool()>& done, int max_frames) {
    return kvtest::run_match_frames_until(
        [&] {
          const int r = period_hand_over();
          if (r != kPeriodHandOverNone) last_hand_over = r;
          return done();
        },
        max_frames);
  }
};

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

TEST(PeriodEnd, HalfTimeLeadsToTheSecondHalfKickOffAndFullTimeEndsTheMatch) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind);
    kvtest::reset_scenario(4242, fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    const int fps = g_sim_rate.sim_fps;
    g_ball_play.ball_owner = 2;
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationKickOff);
    PeriodRun run;
    ASSERT_TRUE(run.until(in_open_play, 4 * fps));
    EXPECT_EQ(player_by_id(g_match_flow.restart_taker).team & 1, 0);

    // The first half runs out: the whistle, the end scene, the period change
    // and the hand-over, then the second half's kick-off by team 1.
    g_match_clock.frames_left = 2;
    ASSERT_TRUE(run.until([] { return get_game_state(1) == kSituationPeriodEnd; }, 70 * fps));
    ASSERT_TRUE(run.until([&] { return run.last_hand_over != kPeriodHandOverNone; }, 30 * fps));
    EXPECT_EQ(run.last_hand_over, kNextPeriodStarted);
    EXPECT_EQ(g_match_frame.period, 1);
    ASSERT_TRUE(run.until(in_open_play, 10 * fps)) << "the second half never kicked off";
    EXPECT_EQ(player_by_id(g_match_flow.restart_taker).team & 1, 1);
    EXPECT_GT(g_match_clock.frames_left, 0);

    // Full time: the match ends, and nothing runs on.
    run.last_hand_over = kPeriodHandOverNone;
    g_match_clock.frames_left = 2;
    ASSERT_TRUE(run.until([&] { return run.last_hand_over != kPeriodHandOverNone; }, 100 * fps));
    EXPECT_EQ(run.last_hand_over, kMatchHasEnded);
    EXPECT_EQ(g_match_frame.period, 1);
  }
}

}  // namespace
