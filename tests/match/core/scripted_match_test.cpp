#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "match/core/event_capture.h"
#include "match/core/event_log.h"
#include "match/core/match_flow.h"
#include "match/core/match_ratings.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/phase_handlers.h"
#include "statistics_entries.h"

namespace {

// A match in the harness whose play is scripted: each step the referee's
// play-event history receives one event, committed in the frame that the
// match frame then runs; the statistics run inside the match frame.
class ScriptedMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    setup_match_players();
    setup_match_statistics();
  }
  static void play(std::uint32_t code, std::uint8_t id, float x, float z,
                   std::vector<std::pair<int, std::uint8_t>> payload = {}, std::uint8_t contact = 0,
                   std::uint8_t flags = 0) {
    kvtest::commit_play_event({code, id, x, z, std::move(payload), contact, flags});
    kvtest::run_match_frames(1);
  }
  static void pass(std::uint8_t id, float x, float z = 0.0f) { play(1, id, x, z, {{kPassKindAt, 2}}, 0, 1); }
  static void shot(std::uint8_t id, float x, float z, bool on_target) {
    play(3, id, x, z, {{kShotKindAt, 1}, {kShotFlagsAt, static_cast<std::uint8_t>(on_target ? 1 : 0)}}, 2);
  }
  static void whistle(std::uint8_t situation_code) {
    set_game_state(1, situation_code);
    kvtest::run_match_frames(1);
  }
};

TEST_F(ScriptedMatchTest, EndsWithAStatisticsRecordAndRatingsThatAgreeWithItsEvents) {
  ASSERT_EQ(get_game_state(0), kPhasePlay);
  whistle(kSituationKickOff);
  play(12, 11, 0.0f, 0.0f);
  whistle(kSituationOpenPlay);
  kvtest::run_match_frames(30);
  // Team 0 passes forward and its slot 8 (id 9) scores from a pass by id 10.
  pass(7, -2000.0f);
  kvtest::run_match_frames(20);
  pass(10, 4000.0f, 1000.0f);
  kvtest::run_match_frames(20);
  shot(9, 11000.0f, 300.0f, true);
  g_match_flow.restart_taker = 9;
  g_match_flow.goal_assist = 10;
  g_match_flow.goal_credit_own = 0;
  whistle(kSituationGoal);
  kvtest::run_match_frames(3);
  // Team 1 restarts, loses the ball to id 4, whose team shoots wide.
  whistle(kSituationKickOff);
  play(12, 22, 0.0f, 0.0f);
  whistle(kSituationOpenPlay);
  pass(18, 1000.0f);
  kvtest::run_match_frames(20);
  play(10, 4, 500.0f, 0.0f, {{0, 1}});
  kvtest::run_match_frames(20);
  shot(4, 9500.0f, 2000.0f, false);
  kvtest::run_match_frames(200);
  // The referee ends the period: its entry, the follow-up, and the slice
  // moved on with the minutes by position class credited.
  const int head = g_match_statistics.capture.ring_head;
  const int minute = g_match_statistics.capture.minute & 0x7f;
  whistle(kSituationPeriodEnd);
  kvtest::run_match_frames(1);
  EXPECT_EQ(g_match_statistics.ring[head].code, 48);
  EXPECT_EQ(g_match_statistics.ring[(head + 1) % kEventRingSize].code, 49);
  EXPECT_EQ(g_match_statistics.capture.current_slice, 1);
  EXPECT_EQ(g_match_statistics.capture.period_start, 1);
  int minutes = 0;
  for (std::uint8_t m : player_match_record(0, 8)->class_minutes) minutes += m;
  EXPECT_EQ(minutes, minute);

  // The record agrees with the script.
  const SideMatchRecord& a = g_match_statistics.sides[0];
  const SideMatchRecord& b = g_match_statistics.sides[1];
  EXPECT_EQ(a.goals, 1);
  EXPECT_EQ(b.goals, 0);
  EXPECT_EQ(a.shots, 2);
  EXPECT_EQ(a.shots_on_target, 1);
  EXPECT_EQ(b.shots, 0);
  EXPECT_EQ(player_match_record(0, 8)->goals[0], 1);
  EXPECT_EQ(player_match_record(0, 9)->assists[0], 1);
  const GoalRecord g = goal_record(0, 1);
  EXPECT_EQ(g.scorer_slot, 8);
  EXPECT_EQ(g.assist_slot, 9);
  EXPECT_EQ(g.score[0], 1);
  EXPECT_EQ(g_match_statistics.stats.cursor.pending, 0);

  // The ratings: the scorer and his assistant earned more points than any
  // player without an event, and the final ratings keep the order of the
  // points.
  const int uninvolved = player_performance_points(0, 5);
  EXPECT_GT(player_performance_points(0, 8), uninvolved);
  EXPECT_GT(player_performance_points(0, 9), uninvolved);
  compute_final_ratings(1.0f, 6.0f);
  EXPECT_GT(player_final_rating(0, 8), player_final_rating(0, 5));
  for (int t1 = 0; t1 < 2; ++t1)
    for (int s1 = 0; s1 < 11; ++s1)
      for (int t2 = 0; t2 < 2; ++t2)
        for (int s2 = 0; s2 < 11; ++s2) {
          if (player_performance_points(t1, s1) > player_performance_points(t2, s2)) {
            EXPECT_GE(player_final_rating(t1, s1), player_final_rating(t2, s2)) << t1 << ":" << s1 << " " << t2 << ":" << s2;
          }
        }
}

}  // namespace
