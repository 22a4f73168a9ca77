#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "match/core/event_capture.h"
#include "match/core/event_log.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_scores.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"

namespace {

// The figures of the harness in the first half: ids 1..11 are team 0 (squad
// slots 0..10, attacking +x), ids 12..22 team 1 (slots 0..10, attacking -x).
class EventCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    start_period(0);
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationKickOff);
    setup_match_statistics();
  }

  // One match frame of the statistics.
  static void frame() {
    ++g_match_frame.frame_counter;
    mark_rule_event_frame();
    update_match_statistics();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  using Post = kvtest::PlayEventPost;
  // The referee commits a play event in the next frame, which then runs.
  static void play(const Post& p) {
    kvtest::commit_play_event(p);
    frame();
  }
  static void situation(std::uint8_t s) { set_game_state(1, s); }
  static void goal_by(std::uint8_t scorer, std::uint8_t assist, bool own = false) {
    g_match_flow.restart_taker = scorer;
    g_match_flow.goal_assist = assist;
    g_match_flow.goal_credit_own = own ? 1 : 0;
    situation(kSituationGoal);
    frame();
  }
  static void set_minute(int m) {
    g_match_clock.frames_left = g_match_clock.period_frames - frames_per_minute(0) * m;
  }
  static const MatchEvent& ring(int i) { return g_match_statistics.ring[i]; }
  static std::vector<int> codes(int first, int end) {
    std::vector<int> v;
    for (int i = first; i < end; ++i) v.push_back(ring(i).code);
    return v;
  }
  static std::vector<int> categories(int first, int end) {
    std::vector<int> v;
    for (int i = first; i < end; ++i) v.push_back(ring(i).category);
    return v;
  }
  // A pass of kind 2 with the flag bit: capture code 14, category 1.
  static Post pass(std::uint8_t id, float x, float z = 0.0f, std::uint8_t contact = 0) {
    return {1, id, x, z, {{kPassKindAt, 2}}, contact, 1};
  }
  // A shot of kind 1 struck with contact part 2: category 4, on target 19.
  static Post shot(std::uint8_t id, float x, float z, bool on_target) {
    return {3, id, x, z, {{kShotKindAt, 1}, {kShotFlagsAt, static_cast<std::uint8_t>(on_target ? 1 : 0)}}, 2, 0};
  }
};

TEST_F(EventCaptureTest, ScriptedFeedFillsTheRingTheBatchesAndTheLog) {
  play({12, 11});  // kick-off
  situation(kSituationOpenPlay);
  play(pass(10, 1000.0f));
  play(pass(9, 3000.0f));
  play({10, 15, 5000.0f, 0.0f, {{0, 1}}});  // team 1 wins the ball
  play(shot(20, -11000.0f, 500.0f, true));
  goal_by(20, 15);
  frame();  // the follow-up
  frames(30);

  ASSERT_EQ(g_match_statistics.capture.ring_head, 7);
  EXPECT_EQ(codes(0, 7), (std::vector<int>{44, 0, 0, 8, 1, 33, 49}));
  EXPECT_EQ(categories(0, 7), (std::vector<int>{0, 1, 1, 8, 19, 0, 0}));
  // Positions are seen from the player's team; the goal takes the ball's.
  EXPECT_FLOAT_EQ(ring(3).x, -5000.0f);
  EXPECT_FLOAT_EQ(ring(4).x, 11000.0f);
  EXPECT_EQ(ring(4).team, 1);
  EXPECT_EQ(ring(4).slot, 8);
  EXPECT_EQ(ring(4).aux, 0);                 // the keeper shot at: team 0's slot 0
  EXPECT_EQ(ring(5).aux, 3);                 // the assist: id 15 is slot 3
  EXPECT_GE(ring(3).aux, 1);                 // a depth third
  EXPECT_LE(ring(3).aux, 3);
  EXPECT_EQ(ring(5).score[1], 0);            // the score before the goal
  EXPECT_EQ(ring(6).score[1], 1);
  const SideMatchRecord& s1 = g_match_statistics.sides[1];
  EXPECT_EQ(s1.goals, 1);
  EXPECT_EQ(s1.period_goals[0], 1);
  EXPECT_EQ(s1.shots, 1);
  EXPECT_EQ(s1.shots_on_target, 1);
  EXPECT_EQ(g_match_statistics.sides[0].shots, 0);
  EXPECT_EQ(player_match_record(1, 8)->goals[0], 1);
  EXPECT_EQ(player_match_record(1, 3)->assists[0], 1);
  // The batches were closed and processed: the log holds the goal.
  EXPECT_EQ(g_match_statistics.stats.cursor.pending, 0);
  EXPECT_EQ(g_match_statistics.stats.cursor.batch_phase, 0);
  const GoalRecord g = goal_record(1, 1);
  EXPECT_EQ(g.scorer_slot, 8);
  EXPECT_EQ(g.assist_slot, 3);
  EXPECT_EQ(g.score[1], 1);
  EXPECT_GT(g_match_statistics.stats.log_length, 2);
  // The passes were counted for team 0's slots 9 and 8.
  EXPECT_EQ(player_slice_count(0, 0, 9, 0, 10), 1);
  EXPECT_EQ(player_slice_count(0, 0, 8, 0, 10), 1);
}

// A goal whose scorer's last entry is no shot (a touch the ball went in
// from) turns that entry into a shot on target by the body part he struck
// it with, and the side's shot counters follow: a side never has more goals
// than shots from a touch of that kind. A touch of another part stays as it
// was.
TEST_F(EventCaptureTest, GoalFromATouchCountsItAsAShotOnTarget) {
  struct Case {
    std::uint8_t contact;
    int category, shots;
  } cases[] = {{2, 19, 1}, {3, 18, 1}, {11, 20, 1}, {0, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.contact));
    SetUp();
    play({12, 11});
    situation(kSituationOpenPlay);
    play(pass(9, 6000.0f));
    play({6, 10, 11500.0f, 300.0f, {}, c.contact, 0});  // 10's touch goes in
    ASSERT_EQ(ring(2).category, 8);
    ASSERT_EQ(g_match_statistics.sides[0].shots, 0);
    goal_by(10, 9);
    EXPECT_EQ(ring(3).code, 33);
    EXPECT_EQ(ring(2).category, c.category);
    const SideMatchRecord& s0 = g_match_statistics.sides[0];
    EXPECT_EQ(s0.goals, 1);
    EXPECT_EQ(s0.shots, c.shots);
    EXPECT_EQ(s0.shots_on_target, c.shots);
  }
}

TEST_F(EventCaptureTest, RestartsWhistlesAndTheOpenFlag) {
  play({12, 11});
  situation(kSituationOpenPlay);
  play(pass(10, 1000.0f));
  // A throw-in: 19 in its first frame, 49 in the next; play events of the
  // throw-in situation are not classified.
  situation(kSituationThrowIn);
  play(pass(12, 0.0f, 8729.0f));
  play(pass(13, 100.0f));
  // A foul while the throw-in stands does not change the capture state.
  situation(kSituationFoul);
  frame();
  EXPECT_EQ(g_match_statistics.capture.last_situation, kSituationThrowIn);
  situation(kSituationOpenPlay);
  play(pass(14, -1000.0f));
  // A yellow card for id 3.
  g_foul_watch.called.offender = 3;
  g_foul_watch.called.card_level = kCardYellow;
  g_team_data.squads[0][2].yellow_count = 1;
  situation(kSituationFoul);
  frame();
  frame();
  EXPECT_EQ(codes(0, 7), (std::vector<int>{44, 0, 19, 49, 0, 39, 49}));
  EXPECT_EQ(ring(5).slot, 2);
  EXPECT_EQ(g_match_statistics.sides[0].fouls, 1);
  EXPECT_EQ(g_match_statistics.sides[0].yellow_cards, 1);
  // After the whistle nothing is classified until the free kick opens play.
  EXPECT_EQ(g_match_statistics.capture.open_flag, 0);
  situation(kSituationFreeKick);
  frame();
  EXPECT_EQ(g_match_statistics.capture.open_flag, 1);
  // An own goal by team 1's keeper counts for team 0.
  situation(kSituationOpenPlay);
  play(pass(3, 2000.0f));
  goal_by(12, 255, true);
  EXPECT_EQ(ring(8).code, 34);
  EXPECT_EQ(g_match_statistics.sides[0].goals, 1);
  EXPECT_EQ(g_match_statistics.sides[1].goals, 0);
}

TEST_F(EventCaptureTest, BallWonFollowsTheLastCategoryAndTheGoalRepairsTheLastTouch) {
  play({12, 11});
  situation(kSituationOpenPlay);
  play(pass(10, 1000.0f));
  // Team 1 takes the pass inside the area it attacks: 10.
  play({10, 14, -10000.0f, 100.0f, {{0, 1}}});
  // Team 0 wins it back outside: after category 8, 6.
  play({10, 7, -2000.0f, 0.0f, {{0, 1}}});
  // The scorer's last entry is a pass struck with contact part 2: repaired
  // into a shot on target of category 19.
  play(pass(9, 10500.0f, 200.0f, 2));
  EXPECT_EQ(ring(4).category, 1);
  play({6, 16, 10600.0f, 0.0f});
  goal_by(9, 255);
  EXPECT_EQ(codes(0, 4), (std::vector<int>{44, 0, 10, 6}));
  const MatchEvent& repaired = ring(4);
  EXPECT_EQ(repaired.category, 15 + 4);
  EXPECT_EQ(repaired.code, 1);
  EXPECT_EQ(repaired.aux, 0);  // team 1's keeper is slot 0
  EXPECT_EQ(ring(6).code, 33);
}

TEST_F(EventCaptureTest, TheHundredAndFirstEntryWrapsAndTheLogStaysBounded) {
  for (int k = 0; k < 200; ++k) {
    situation(kSituationKickOff);
    play({12, 11});
    situation(kSituationOpenPlay);
    play(pass(10, 1000.0f));
    play(shot(9, 11000.0f, 300.0f, true));
    goal_by(9, 10);
    frame();
    frames(12);
  }
  EXPECT_EQ(g_match_statistics.capture.ring_head, 0);  // 1000 entries written
  EXPECT_EQ(g_match_statistics.sides[0].goals, 200);
  EXPECT_EQ(g_match_statistics.sides[0].shots_on_target, 200);
  const MatchStatsRecord& st = g_match_statistics.stats;
  EXPECT_LE(st.log_length, kLogCells - 1);
  EXPECT_GT(st.log_length, kLogRecordRoom - 20);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(st.log[(kLogCells - 1) * 4 + b], 0);
  EXPECT_EQ(goal_record(0, 1).scorer_slot, 8);
}

TEST_F(EventCaptureTest, ScriptedHalfGivesTheHandCountedRecord) {
  const int unit = g_match_statistics.capture.frame_unit;
  ASSERT_EQ(unit, 93);  // 60 fps, length setting 0
  set_minute(5);
  play({12, 11});
  situation(kSituationOpenPlay);
  // Id 5 stands 10 m from his last sample (the origin) all half, on the ball.
  kvtest::place_player(5, 2560.0f, 0.0f);
  g_ball_play.ball_owner = 5;
  // Team 0 keeps the ball at the centre of zone 29 (row 3, column 5) for 186
  // frames, team 1 at the centre of zone 18 (row 2, column 2) for 278.
  const float cx5 = -13465.0f + 5.5f * 3366.25f, cz3 = -8729.0f + 3.5f * 2909.6667f;
  const float cx2 = -13465.0f + 2.5f * 3366.25f, cz2 = -8729.0f + 2.5f * 2909.6667f;
  kvtest::place_ball(cx5, 0.0f, cz3);
  play({4, 10, cx5, cz3});
  frames(185);
  kvtest::place_ball(cx2, 0.0f, cz2);
  play({4, 15, cx2, cz2});
  frames(277);
  set_minute(16);  // slice 1: the weights fold into slice 0 (one more frame)
  frame();
  EXPECT_EQ(g_match_statistics.capture.current_slice, 1);
  EXPECT_EQ(g_match_statistics.sides[0].possession[0][29], 186u * 16u / 93u);  // 32
  EXPECT_EQ(g_match_statistics.sides[1].possession[0][18], 279u * 16u / 93u);  // 48
  EXPECT_EQ(team_possession(0, 8), 32u);
  EXPECT_EQ(team_possession(1, 8), 48u);
  EXPECT_EQ(team_possession(1, 9), 0u);
  // Shots and a goal in slice 1.
  set_minute(20);
  play(shot(9, 11000.0f, 300.0f, true));
  goal_by(9, 255);
  frame();
  situation(kSituationKickOff);
  play({12, 20});
  situation(kSituationOpenPlay);
  play(shot(20, -8000.0f, 0.0f, false));
  play(shot(8, 9000.0f, 0.0f, false));
  const SideMatchRecord& a = g_match_statistics.sides[0];
  const SideMatchRecord& b = g_match_statistics.sides[1];
  EXPECT_EQ(a.goals, 1);
  EXPECT_EQ(a.period_goals[0], 1);
  EXPECT_EQ(a.shots, 2);
  EXPECT_EQ(a.shots_on_target, 1);
  EXPECT_EQ(b.goals, 0);
  EXPECT_EQ(b.shots, 1);
  EXPECT_EQ(b.shots_on_target, 0);
  const PlayerMatchRecord* scorer = player_match_record(0, 8);
  EXPECT_EQ(scorer->goals[1], 1);
  EXPECT_EQ(scorer->goals[0], 0);
  // Distances: 10 m at his first sample, nothing after.
  const PlayerMatchRecord* runner = player_match_record(0, 4);
  EXPECT_FLOAT_EQ(runner->distance[0], 10.0f);
  EXPECT_FLOAT_EQ(runner->distance_with_ball[0], 10.0f);
  EXPECT_FLOAT_EQ(runner->distance[1], 0.0f);
  EXPECT_FLOAT_EQ(player_match_record(0, 5)->distance[0], 0.0f);
  frames(22);
  // His presence was folded into slice 0 of his zone (seen from his team).
  EXPECT_NE(runner->presence[stat_zone(2560.0f, 0.0f)] & 0xf, 0u);
  EXPECT_EQ(g_match_statistics.capture.minute, 20);
}

TEST_F(EventCaptureTest, ASubstitutionClosesTheLeavingRecordAndOpensANewOne) {
  play({12, 11});
  situation(kSituationOpenPlay);
  set_minute(70);
  frame();
  ASSERT_EQ(g_match_statistics.capture.current_slice, 4);
  // Id 5 (team 0, slot 4) leaves for squad slot 15 with two units of
  // presence counted in zone 10.
  figure_zone_counters(5).presence[10] = static_cast<std::uint16_t>(2 * g_match_statistics.capture.frame_unit);
  g_match_players.slots[5].squad_slot = 15;
  note_lineup_changed();
  frame();
  const PlayerMatchRecord& leaving = g_match_statistics.players[0][4];
  EXPECT_EQ(leaving.minute_left, 70);
  EXPECT_EQ((leaving.presence[10] >> 16) & 0xf, 2u);
  EXPECT_EQ(figure_zone_counters(5).presence[10], 0);
  const PlayerMatchRecord& entering = g_match_statistics.players[0][11];
  EXPECT_EQ(entering.slot, 15);
  EXPECT_EQ(entering.minute_entered, 70);
  EXPECT_EQ(entering.minute_left, 255);
  EXPECT_EQ(lineup_index(0, 15), 11);
  EXPECT_EQ(lineup_player_id(0, 15), 5);
  EXPECT_EQ(lineup_player_id(0, 4), 255);
  EXPECT_EQ(lineup_index(0, 4), 4);  // his statistics stay reachable
  EXPECT_EQ(match_record_of(g_match_players.slots[5]), &entering);
  EXPECT_EQ(g_match_statistics.capture.lineup_changed, 0);
}

// The match ends on a shot and the ball going out, with no entry after it
// that closes the batch: the end of the statistics writes the open batch, so
// the log the statistics pages count from holds the shot the side counted,
// and the shooter's pass before it is counted for him.
TEST_F(EventCaptureTest, TheBatchOpenAtTheFinalWhistleReachesTheLog) {
  play({12, 11});
  situation(kSituationOpenPlay);
  play(pass(10, 8000.0f));  // closes the kick-off's batch
  play(pass(9, 9000.0f));
  play(shot(9, 10000.0f, 2500.0f, false));
  frames(30);
  ASSERT_EQ(g_match_statistics.sides[0].shots, 1);
  ASSERT_GT(g_match_statistics.stats.cursor.pending, 0);
  end_match_statistics();
  EXPECT_EQ(g_match_statistics.stats.cursor.pending, 0);
  EXPECT_EQ(g_match_statistics.stats.cursor.batch_phase, 0);
  for (int side = 0; side < 2; ++side)
    EXPECT_EQ(team_event_total(side, 0, 10), g_match_statistics.sides[side].shots) << side;
  EXPECT_EQ(player_slice_count(0, 0, 8, 0, 10), 1);
  end_match_statistics();  // a second end writes nothing twice
  EXPECT_EQ(team_event_total(0, 0, 10), 1);
}

// A shot the whistle cuts short (the foul comes before anyone touches the
// ball again) is no shot for the counters nor for the log, while the foul
// and its card are in both; a shot touched on before the foul stays a shot.
TEST_F(EventCaptureTest, AShotCutShortByAFoulIsNoShotAndTheFoulIsKept) {
  const auto foul_by = [](std::uint8_t offender, std::uint8_t card) {
    g_foul_watch.called.offender = offender;
    g_foul_watch.called.card_level = card;
    situation(kSituationFoul);
    frames(2);
    situation(kSituationFreeKick);
    frame();
    situation(kSituationOpenPlay);
  };
  play({12, 11});
  situation(kSituationOpenPlay);
  play(pass(10, 8000.0f));
  play(shot(9, 10000.0f, 2500.0f, true));
  foul_by(9, kCardYellow);  // the shooter, booked for his follow-through
  play(pass(10, 6000.0f));
  play(shot(9, 10000.0f, -2500.0f, false));
  play(pass(14, -9000.0f));  // team 1 clears the ball
  foul_by(14, kCardNone);
  frames(30);
  end_match_statistics();
  const SideMatchRecord* sides = g_match_statistics.sides;
  EXPECT_EQ(sides[0].shots, 1);
  EXPECT_EQ(sides[0].shots_on_target, 0);
  EXPECT_EQ(sides[0].fouls, 1);
  EXPECT_EQ(sides[0].yellow_cards, 1);
  EXPECT_EQ(sides[1].fouls, 1);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(team_event_total(side, 0, 10), sides[side].shots) << side;
    EXPECT_EQ(team_class3_total(side, 0x10000, 10), sides[side].fouls) << side;
  }
  const CardRecord card = card_record(0, 1);
  EXPECT_EQ(card.slot, 8);
  EXPECT_EQ(card.kind, 39);
}

// A shot that ends its batch (the side's first touch after the other side
// had the ball) reaches the log with its batch; a foul by the shooter that
// is captured only after that leaves it a shot in the counters too, so the
// statistics pages and the counters still agree.
TEST_F(EventCaptureTest, AShotLoggedBeforeItsFoulStaysAShotInBoth) {
  play({12, 11});
  situation(kSituationOpenPlay);
  play(pass(10, 8000.0f));
  play(shot(20, -11000.0f, 500.0f, true));  // team 1's touch ends team 0's batch
  frames(10);                                 // the batch's log phase runs
  ASSERT_EQ(team_event_total(1, 0, 10), 1);
  g_foul_watch.called.offender = 20;
  g_foul_watch.called.card_level = kCardNone;
  situation(kSituationFoul);
  frames(2);
  situation(kSituationFreeKick);
  frame();
  situation(kSituationOpenPlay);
  frames(30);
  end_match_statistics();
  const SideMatchRecord& side = g_match_statistics.sides[1];
  EXPECT_EQ(side.fouls, 1);
  EXPECT_EQ(side.shots, 1);
  EXPECT_EQ(team_event_total(1, 0, 10), side.shots);
  EXPECT_EQ(team_class3_total(1, 0x10000, 10), side.fouls);
}

TEST_F(EventCaptureTest, TheNextSetUpClearsTheAreaOnlyAfterTheMatchEnded) {
  play({12, 11});
  situation(kSituationOpenPlay);
  play(shot(9, 11000.0f, 300.0f, true));
  goal_by(9, 255);
  setup_match_statistics();  // still active: the area stays
  EXPECT_EQ(g_match_statistics.sides[0].goals, 1);
  end_match_statistics();
  EXPECT_EQ(g_match_statistics.capture.active, 0);
  setup_match_statistics();
  EXPECT_EQ(g_match_statistics.sides[0].goals, 0);
  EXPECT_EQ(g_match_statistics.capture.ring_head, 0);
  EXPECT_EQ(g_match_statistics.capture.active, 1);
}

}  // namespace
