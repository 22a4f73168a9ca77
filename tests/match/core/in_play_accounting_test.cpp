#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "graphics/renderer/dynamic_rings.h"
#include "match/core/event_log.h"
#include "match/core/in_play_accounting.h"
#include "match/core/line_marker.h"
#include "match/core/match_ratings.h"
#include "match/core/player_match_records.h"
#include "match/harness/match_harness.h"
#include "platform/byte_order.h"
#include "platform/d3d8.h"
#include "statistics_entries.h"
#include "support/gfx_window.h"

namespace {

class AccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
    g_match_statistics.capture.frame_unit = 10;
  }
};

TEST_F(AccountingTest, PossessionWeightAtAZoneCornerSplitsInQuarters) {
  // x = -13465 + 2 x 3366.25 and z = -8729 + 2909.6667: columns 1/2, rows 0/1.
  add_possession_weight(0, -13465.0f + 2 * 3366.25f, -8729.0f + 2909.6667f, 16.0f);
  const float* w = g_match_statistics.sides[0].possession_weight;
  for (int zone : {1, 2, 9, 10}) EXPECT_NEAR(w[zone], 4.0f, 1e-3f) << zone;
  float total = 0;
  for (int k = 0; k < kStatZones; ++k) total += w[k];
  EXPECT_NEAR(total, 16.0f, 1e-3f);
  add_possession_weight(1, 13466.0f, 0.0f, 16.0f);  // off the pitch: nothing
  for (int k = 0; k < kStatZones; ++k) EXPECT_EQ(g_match_statistics.sides[1].possession_weight[k], 0.0f);
}

TEST_F(AccountingTest, PossessionFoldsIntoSliceZeroWhileTheClockIsInIt) {
  add_possession_weight(1, 0.0f + 3366.25f * 0.5f, 0.0f + 2909.6667f * 0.5f, 700.0f);  // a zone centre
  fold_possession_weights();
  EXPECT_EQ(g_match_statistics.sides[1].possession[0][3 * 8 + 4], 60u);  // 70 capped at 60 per fold
  EXPECT_EQ(g_match_statistics.sides[1].possession_weight[3 * 8 + 4], 0.0f);
  g_match_statistics.capture.current_slice = 3;
  add_possession_weight(1, 3366.25f * 0.5f, 2909.6667f * 0.5f, 50.0f);
  fold_possession_weights();
  EXPECT_EQ(g_match_statistics.sides[1].possession[2][3 * 8 + 4], 5u);
  EXPECT_EQ(team_possession(1, 8), 65u);
  EXPECT_EQ(team_possession(1, 0), 60u);
  EXPECT_EQ(team_possession(1, 9), 0u);
}

TEST_F(AccountingTest, PlayerCountersFoldIntoNibbles) {
  PlayerZoneCounters c;
  PlayerMatchRecord r;
  c.presence[0] = 30;   // 3u
  c.presence[1] = 31;   // 3u + 1
  c.presence[2] = 400;  // 40u
  c.on_ball[5] = 1;
  fold_player_counters(c, r, 4);
  EXPECT_EQ(r.presence[0], 3u << 16);
  EXPECT_EQ(r.presence[1], 4u << 16);
  EXPECT_EQ(r.presence[2], 15u << 16);
  EXPECT_EQ(r.on_ball[5], 1u << 16);
  EXPECT_EQ(c.presence[2], 0);
}

TEST_F(AccountingTest, SampledStepsAddDistance) {
  PlayerMatchRecord r;
  account_player_step(r, 0.0f, 0.0f, false);
  account_player_step(r, 0.0f, 0.0f, false);
  EXPECT_EQ(r.distance[0], 0.0f);
  account_player_step(r, 3.0f * 256.0f, 4.0f * 256.0f, true);
  EXPECT_FLOAT_EQ(r.last_step, 5.0f);
  EXPECT_FLOAT_EQ(r.distance[0], 5.0f);
  EXPECT_FLOAT_EQ(r.distance_with_ball[0], 5.0f);
}

TEST(LineMarker, RowsAreFullyWritten) {
  reset_line_marker();
  std::memset(g_line_marker.vertices, 0xcd, sizeof g_line_marker.vertices);
  build_line_marker(1000.0f);
  for (int b : {0, 57, 99}) {
    const std::uint8_t* row = g_line_marker.vertices + b * kLineMarkerRowBytes;
    EXPECT_EQ(std::bit_cast<float>(plat::load_u32_le(row)), 985.0f);
    EXPECT_EQ(std::bit_cast<float>(plat::load_u32_le(row + 16)), 1015.0f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(plat::load_u32_le(row + 8)), static_cast<float>(b) * 176.34343f - 8729.0f);
    for (int i = 32; i < 48; ++i) EXPECT_EQ(row[i], 0) << b << ":" << i;
  }
  setup_line_marker(1);
  EXPECT_EQ(line_marker_active_value(), 1);
  EXPECT_EQ(g_line_marker.colour[0], 200);
  EXPECT_EQ(g_line_marker.x, 1000.0f);
}

// The drawing task hands the strip to the device as the table holds it:
// 200 vertices, two a row, 15 units either side of the line, from one
// touch line to the other.
TEST(LineMarker, TheDrawingTaskDrawsTheTableAsOneStrip) {
  ASSERT_NE(testsupport::graphics_layer(), nullptr);
  ASSERT_TRUE(g_rings.ready);
  reset_line_marker();
  build_line_marker(-2500.0f);
  setup_line_marker(1);
  draw_line_marker();
  struct RingVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
  };
  const std::uint32_t used = g_rings.vertex_used - g_rings.vertex_start;
  ASSERT_EQ(used, 200u);
  std::vector<RingVertex> v(used);
  std::uint8_t* p = nullptr;
  auto* buffer = g_rings.vertex[g_rings.vertex_current];
  ASSERT_EQ(buffer->Lock(static_cast<std::uint32_t>(g_rings.vertex_start * sizeof(RingVertex)),
                         static_cast<std::uint32_t>(used * sizeof(RingVertex)), &p, plat::D3DLOCK_READONLY),
            plat::D3D_OK);
  std::memcpy(v.data(), p, used * sizeof(RingVertex));
  buffer->Unlock();
  EXPECT_EQ(v[0].x, -2515.0f);
  EXPECT_EQ(v[1].x, -2485.0f);
  EXPECT_EQ(v[0].z, -8729.0f);
  EXPECT_FLOAT_EQ(v[199].z, 99.0f * 176.34343f - 8729.0f);
  EXPECT_EQ(v[100].y, 0.0f);
  reset_line_marker();
}

MatchEvent ev(int team, int slot, int code, int category, int minute, float x = 0.0f, float z = 0.0f) {
  return kvtest::match_event(team, slot, code, category, minute, x, z);
}

// A scripted first half: events pushed into the ring and processed in order,
// the ball's possession and one player's runs sampled, two goals credited;
// the record must hold the hand-counted figures.
TEST_F(AccountingTest, ScriptedHalfGivesHandCountedStatistics) {
  const MatchEvent script[] = {
      ev(0, 6, 0, 1, 2, -2000, 0),        // pass
      ev(0, 8, 0, 2, 3, 1000, 500),       // long pass, received deep centrally next
      ev(0, 9, 4, 13, 3, 9500, 1000),     // carry
      ev(0, 9, 4, 13, 3, 10000, 900),     // the same carry goes on
      ev(0, 9, 24, 19, 4, 11000, 800),    // shot on target
      ev(0, 9, 33, 0, 4, 13465, 0),       // goal
      ev(1, 5, 0, 1, 20, -1000, 0),       // pass
      ev(0, 3, 8, 0, 21, -3000, 0),       // ball won from the pass
      ev(0, 3, 0, 1, 31, -2000, 0),       // pass
      ev(1, 7, 1, 1, 32, 2000, 0),        // interception, pass on
      ev(1, 10, 24, 4, 40, 11000, 0),     // shot off target
      ev(1, 10, 33, 0, 44, 13465, 0),     // goal
  };
  for (const MatchEvent& e : script) ASSERT_TRUE(push_match_event(e));
  const int n = static_cast<int>(std::size(script));
  for (int i = 0; i < n; ++i) {
    const MatchEvent* next = i + 1 < n ? event_ring_entry(static_cast<std::uint32_t>(i + 1)) : nullptr;
    const MatchEvent* prev = i > 0 ? event_ring_entry(static_cast<std::uint32_t>(i - 1)) : nullptr;
    process_stats_entry(*event_ring_entry(static_cast<std::uint32_t>(i)), next, prev);
  }
  account_goal(0, 9, 8, false);
  g_match_statistics.capture.current_slice = 2;
  account_goal(1, 10, 7, false);

  // Possession: team 0 holds the ball 300 frames in one zone, team 1 100.
  g_match_statistics.capture.current_slice = 0;
  for (int f = 0; f < 300; ++f) add_possession_weight(0, 1683.125f, 1454.8333f, 1.0f);
  for (int f = 0; f < 100; ++f) add_possession_weight(1, 1683.125f, 1454.8333f, 1.0f);
  fold_possession_weights();
  // Player 9 of team 0 runs 10 m, then 20 m with the ball.
  PlayerMatchRecord& runner = *player_match_record(0, 9);
  account_player_step(runner, 0, 0, false);
  account_player_step(runner, 2560, 0, false);
  account_player_step(runner, 2560, 5120, true);

  int shots[2] = {}, goals[2] = {};
  for (int i = 0; i < n; ++i) {
    const MatchEvent& e = *event_ring_entry(static_cast<std::uint32_t>(i));
    if (is_shot_event(e)) ++shots[e.team];
  }
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < kLineupRecords; ++k)
      for (std::uint8_t g : g_match_statistics.players[t][k].goals) goals[t] += g;

  EXPECT_EQ(goals[0], 1);
  EXPECT_EQ(goals[1], 1);
  EXPECT_EQ(shots[0], 1);
  EXPECT_EQ(shots[1], 1);
  EXPECT_EQ(player_match_record(0, 8)->assists[0], 1);
  EXPECT_EQ(player_match_record(1, 7)->assists[2], 1);
  EXPECT_EQ(player_slice_count(0, 0, 8, 0, 8), 1);  // passes played
  EXPECT_EQ(player_slice_count(0, 0, 8, 1, 8), 1);  // long pass into the attacking third
  EXPECT_EQ(player_slice_count(0, 0, 6, 2, 8), 1);  // received by a team-mate
  EXPECT_EQ(player_slice_count(1, 0, 9, 0, 8), 1);  // one carry started, not two
  EXPECT_EQ(player_slice_count(1, 0, 3, 2, 8), 1);  // ball won
  EXPECT_EQ(player_slice_count(0, 0, 3, 0, 10), 1);
  EXPECT_EQ(player_slice_count(0, 0, 3, 0, 9), 0);
  EXPECT_EQ(team_possession(0, 8), 30u);
  EXPECT_EQ(team_possession(1, 8), 10u);
  EXPECT_FLOAT_EQ(runner.distance[0], 30.0f);
  EXPECT_FLOAT_EQ(runner.distance_with_ball[0], 20.0f);
  // The goals were worth 13 points each to their scorers (the shot and carry
  // points come on top).
  EXPECT_GE(g_match_statistics.stats.points[0][lineup_index(0, 9)], 13);
  EXPECT_EQ(g_match_statistics.last_goal, (LastGoalRecord{1, 10, 7}));

  EXPECT_EQ(g_match_statistics.stats.points[1][lineup_index(1, 10)], 15);  // 13 + 2 for the shot

  // The ratings agree: the scorers rate at least as high as anyone without
  // an event, team 0's scorer (goal, shot, carries) above them.
  compute_final_ratings(1.0f, 6.0f);
  EXPECT_GT(player_final_rating(0, 9), player_final_rating(0, 5));
  EXPECT_GE(player_final_rating(1, 10), player_final_rating(1, 5));
  EXPECT_EQ(player_final_rating(1, 5), 12.0f);
}

}  // namespace
