// The threat analysis and the man-marker hand-out: the grades of attackers
// by their place against the defending line, the hysteresis of a dangerous
// man, the throw-in's grades, the marker record, the hand-out of dangerous
// men to the cheapest free defenders (on a quarter of its runs while all
// are tightly marked), the one crossed pair swapped, the runner markers and
// a running match in which defenders are given men to mark.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/threat_markers.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

using namespace defending_fields;

constexpr std::uint8_t kMarkingJob = 39;

// Side 0 (ids 1-11, attacking +x) has the ball; side 1 defends the goal at
// +x. Every player stands still in the move-to-target state, in zone code z.
void attack_scene(std::uint8_t zone) {
  kvtest::reset_scenario(7);
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.action_state = kActMoveToTarget;
    p.zone_code = zone;
    p.target_x = p.x;
    p.target_z = p.z;
    p.role = id == 1 || id == 12 ? 0 : 12;
  }
  g_active_player_pair[0].active = 255;
  g_active_player_pair[1].active = 255;
}

MatchPlayer& put(std::uint8_t id, float x, float z) {
  MatchPlayer& p = player_by_id(id);
  p.x = x;
  p.z = z;
  p.target_x = x;
  p.target_z = z;
  p.target2_x = x;
  p.target2_z = z;
  return p;
}

void lines_at(float defending_offside_x) {
  g_team_positions.lines.offside_x[1] = defending_offside_x;
  g_team_positions.lines.mid_x[0] = 0.0f;
}

TEST(ThreatAnalysis, GradesByPlaceAgainstTheLine) {
  struct Case {
    const char* name;
    std::uint8_t zone;
    float x, z;
    std::uint8_t before, expected;
  };
  // The line of the defenders at x 6000, the ball at (1000, 0).
  const Case cases[] = {
      {"on the line in the middle", 3, 5800.0f, 200.0f, 0, 3},
      {"level with the line out wide", 3, 5900.0f, 7000.0f, 0, 3},
      {"ahead of the ball, between the lines", 3, 3000.0f, 0.0f, 0, 2},
      {"deep in his own half", 3, -6000.0f, 0.0f, 0, 0},
      {"open play zone: near the line", 1, 4500.0f, 0.0f, 0, 3},
      {"open play zone: near the line with the hysteresis", 1, 3500.0f, 0.0f, 3, 3},
      {"open play zone: just beyond it without", 1, 3500.0f, 0.0f, 0, 2},
      {"open play zone: a 3 that meets no rule ends at 0", 1, -3000.0f, 6000.0f, 3, 0},
  };
  for (const Case& c : cases) {
    attack_scene(c.zone);
    lines_at(6000.0f);
    g_ball.m.x = 1000.0f;
    g_ball.m.z = 0.0f;
    // The defenders stand on their line, so no attacker has an open run.
    for (std::uint8_t id = 13; id <= 22; ++id) put(id, 6000.0f, static_cast<float>((id - 17) * 1500));
    for (std::uint8_t id = 2; id <= 11; ++id) put(id, -9000.0f, static_cast<float>(id * 100));
    MatchPlayer& q = put(5, c.x, c.z);
    threat_class(&q) = c.before;
    analyse_threats();
    EXPECT_EQ(threat_class_of(&q), c.expected) << c.name;
  }
}

TEST(ThreatAnalysis, ThrowInTakerAndActivePlayerAndDecay) {
  attack_scene(1);
  lines_at(6000.0f);
  for (std::uint8_t id = 13; id <= 22; ++id) put(id, 6000.0f, static_cast<float>((id - 17) * 1500));
  for (std::uint8_t id = 2; id <= 11; ++id) put(id, 5800.0f, static_cast<float>((id - 6) * 600));
  // The side's active player is never graded outside the deep zones.
  g_active_player_pair[0].active = 4;
  // A defender's old grade falls by one every third run at 60 Hz.
  threat_class(&player_by_id(15)) = 3;
  for (int run = 0; run < 3; ++run) analyse_threats();
  EXPECT_EQ(threat_class_of(&player_by_id(4)), 0);
  EXPECT_EQ(threat_class_of(&player_by_id(6)), 3);
  EXPECT_EQ(threat_class_of(&player_by_id(15)), 2);

  set_game_state(1, kSituationThrowIn);
  g_match_flow.restart_taker = 6;
  player_by_id(7).job = 3;
  player_by_id(7).job_phase = 3;
  analyse_threats();
  EXPECT_EQ(threat_class_of(&player_by_id(6)), 0) << "the taker";
  EXPECT_EQ(threat_class_of(&player_by_id(7)), 3) << "a throw-in runner in phase 3";
  EXPECT_EQ(threat_class_of(&player_by_id(8)), 2) << "the others at most 2";
}

TEST(MarkerRecord, NearestMarkerOnTheJobOutsideItsPausePhases) {
  attack_scene(1);
  MatchPlayer& a = put(6, 3000.0f, 0.0f);
  MatchPlayer& far = put(14, 5000.0f, 0.0f);
  MatchPlayer& near = put(15, 3500.0f, 0.0f);
  MatchPlayer& paused = put(16, 3100.0f, 0.0f);
  for (MatchPlayer* d : {&far, &near, &paused}) {
    d->job = kMarkingJob;
    marking_target(d) = 6;
  }
  paused.job_phase = 6;
  kvtest::refresh_player_geometry();
  find_markers();
  EXPECT_EQ(marked_by_of(&a), 15);
  near.job = 36;
  find_markers();
  EXPECT_EQ(marked_by_of(&a), 14);
}

TEST(MarkerHandOut, EachDangerousManTakesTheCheapestFreeDefender) {
  attack_scene(3);
  lines_at(6000.0f);
  g_ball.m.x = 1000.0f;
  g_ball.m.z = 0.0f;
  for (std::uint8_t id = 2; id <= 11; ++id) put(id, -9000.0f, static_cast<float>(id * 100));
  for (std::uint8_t id = 13; id <= 22; ++id) put(id, 11000.0f, static_cast<float>((id - 17) * 1500));
  // Two dangerous men on the line, a defender near each, one far off.
  MatchPlayer& a1 = put(9, 5800.0f, -1500.0f);
  MatchPlayer& a2 = put(10, 5800.0f, 1800.0f);
  put(14, 6000.0f, -1400.0f);
  put(15, 6000.0f, 1600.0f);
  put(16, 6000.0f, 200.0f);
  threat_class(&a1) = 3;
  threat_class(&a2) = 3;
  kvtest::refresh_player_geometry();
  g_match_frame.frame_counter = 0;
  assign_threat_markers();
  EXPECT_EQ(marking_target_of(&player_by_id(14)), 9);
  EXPECT_EQ(marking_target_of(&player_by_id(15)), 10);
  EXPECT_EQ(marking_target_of(&player_by_id(16)), 0);
  EXPECT_EQ(g_defending.marking.threat_left_open, 0);
  // A man graded harmless loses his marker on the next run.
  threat_class(&a2) = 0;
  assign_threat_markers();
  EXPECT_EQ(marking_target_of(&player_by_id(15)), 0);
  EXPECT_EQ(marking_target_of(&player_by_id(14)), 9);
}

TEST(MarkerHandOut, ADangerousManWithNobodyNearIsLeftOpen) {
  attack_scene(3);
  lines_at(6000.0f);
  for (std::uint8_t id = 2; id <= 11; ++id) put(id, -9000.0f, static_cast<float>(id * 100));
  for (std::uint8_t id = 13; id <= 22; ++id) put(id, 6000.0f, 7500.0f);
  MatchPlayer& a = put(9, 5800.0f, -3000.0f);
  threat_class(&a) = 3;
  kvtest::refresh_player_geometry();
  assign_threat_markers();
  EXPECT_EQ(g_defending.marking.threat_left_open, 1);
  EXPECT_EQ(g_defending.marking.mark_cover[1], 0);
}

TEST(MarkerHandOut, AllTightlyMarkedRunsOnAQuarterOfItsCalls) {
  attack_scene(3);
  lines_at(6000.0f);
  for (std::uint8_t id = 2; id <= 11; ++id) put(id, -9000.0f, static_cast<float>(id * 100));
  for (std::uint8_t id = 13; id <= 22; ++id) put(id, 11000.0f, static_cast<float>((id - 17) * 1500));
  MatchPlayer& a = put(9, 5800.0f, 0.0f);
  MatchPlayer& m = put(14, 6200.0f, 0.0f);
  threat_class(&a) = 3;
  m.job = kMarkingJob;
  marking_target(&m) = 9;
  marked_by(&a) = 14;
  kvtest::refresh_player_geometry();
  ASSERT_EQ(threat_cover_state(), 2);
  // A stale target is dropped only on the runs that do the work.
  MatchPlayer& stale = put(15, 6000.0f, 3000.0f);
  marking_target(&stale) = 2;
  int dropped_at = -1;
  for (int run = 1; run <= 4 && dropped_at < 0; ++run) {
    assign_threat_markers();
    if (marking_target_of(&stale) == 0) dropped_at = run;
  }
  EXPECT_EQ(dropped_at, 4);
  EXPECT_EQ(g_defending.marking.cover_turn, 0);
  EXPECT_EQ(marking_target_of(&m), 9);
}

TEST(MarkerSwap, OneCrossedPairSwapsOnce) {
  attack_scene(1);
  for (std::uint8_t id = 13; id <= 22; ++id) {
    put(id, 11000.0f, static_cast<float>((id - 17) * 1500));
    player_by_id(id).role = 12;
  }
  // Two backs whose formation places are left and right of each other but
  // who mark across: the left one's target point lies right of the other.
  MatchPlayer& p = put(14, 6000.0f, -500.0f);
  MatchPlayer& q = put(15, 6000.0f, 500.0f);
  p.role = 3;
  q.role = 4;
  p.target2_z = -2000.0f;
  q.target2_z = 2000.0f;
  p.target_z = 1500.0f;
  q.target_z = -1500.0f;
  marking_target(&p) = 9;
  marking_target(&q) = 10;
  swap_crossed_markers();
  EXPECT_EQ(marking_target_of(&p), 10);
  EXPECT_EQ(marking_target_of(&q), 9);
  EXPECT_EQ(marking_reason_of(&p), 2);
  // While a swapped pair is still on its marking jobs, nothing swaps back.
  p.job = q.job = kMarkingJob;
  swap_crossed_markers();
  EXPECT_EQ(marking_target_of(&p), 10);
}

TEST(MarkerHandOut, SortByZKeepsEmptiesInPlace) {
  attack_scene(1);
  put(3, 0.0f, 3000.0f);
  put(4, 0.0f, -200.0f);
  put(5, 0.0f, 900.0f);
  std::uint8_t ids[10] = {3, 4, 255, 5, 255, 255, 255, 255, 255, 255};
  sort_ids_by_z_distance(ids, 1000);
  const std::uint8_t expected[10] = {5, 4, 255, 3, 255, 255, 255, 255, 255, 255};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ids[i], expected[i]) << i;
}

TEST(MarkingBlocked, ByPossessionJobAndState) {
  attack_scene(1);
  MatchPlayer& d = player_by_id(15);
  EXPECT_FALSE(marking_blocked(&d));
  d.job = 38;
  EXPECT_TRUE(marking_blocked(&d));
  d.job = 43;
  EXPECT_TRUE(marking_blocked(&d)) << "a back-line job";
  d.job = 36;
  d.action_state = kActCloseDown;
  EXPECT_TRUE(marking_blocked(&d));
  d.action_state = kActMoveToTarget;
  g_active_player_pair[1].active = 15;
  EXPECT_FALSE(marking_blocked(&d)) << "the active player walking to his place";
  d.action_state = kActBallHunt;
  EXPECT_TRUE(marking_blocked(&d));
  MatchPlayer& a = player_by_id(4);
  g_active_player_pair[0].active = 4;
  a.ball_dist_sq = 900u * 900u;
  EXPECT_TRUE(marking_blocked(&a)) << "the attackers' active player at the ball";
  a.job = 38;
  a.ball_dist_sq = 5000u * 5000u;
  EXPECT_TRUE(marking_blocked(&a));
}

}  // namespace
