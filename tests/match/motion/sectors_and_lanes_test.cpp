// Direction sectors with placed opponents and at the pitch's edges, the
// preference lists and picks, and the lane test with its cache.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

// A clean world with everyone parked far from the carrier (id 7 of side 0)
// except the opponents a test places.
MatchPlayer& carrier_at(float x, float z, std::int32_t speed = 0) {
  kvtest::reset_scenario(77);
  for (int id = 1; id <= 22; ++id) kvtest::place_player(static_cast<std::uint8_t>(id), -12000.0f, 8000.0f);
  MatchPlayer& p = kvtest::place_player(7, x, z, 0);
  p.speed = speed;
  p.vx = p.vz = 0.0f;
  g_active_player_pair[0] = {7, 255};
  g_active_player_pair[1] = {255, 255};
  return p;
}

// Near the middle of the width, in his own half, the team's first two
// direction-preference chances set which way the lists swerve first (side 0:
// the first gives mode 1, the second mode 0); with no chances the mode stays.
// The shot task's kind goes by his half of the width alone.
TEST(SectorLists, TheTeamsPreferenceChancesPickTheListMode) {
  struct Case {
    const char* what;
    std::uint8_t pref_a, pref_b;
    int kind;
    float z;
    std::uint8_t start_mode, mode;
  } cases[] = {
      {"first chance", 100, 0, 1, 500.0f, 0, 1},
      {"second chance", 0, 100, 1, -500.0f, 1, 0},
      {"no chances", 0, 0, 1, 500.0f, 0, 0},
      {"shot task, z > 0", 100, 0, 2, 500.0f, 1, 0},
      {"shot task, z <= 0", 0, 100, 2, -500.0f, 0, 1},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = carrier_at(-3000.0f, c.z);
    SideMatchSetup& setup = g_team_data.setups[p.team & 1];
    setup.pref_a = c.pref_a;
    setup.pref_b = c.pref_b;
    setup.pref_c = 0;
    kvtest::refresh_player_geometry();
    fill_sector_lists(c.start_mode);
    update_sector_list_mode(&p, c.kind);
    EXPECT_EQ(g_sector_lists.mode, c.mode) << c.what;
    setup.pref_a = setup.pref_b = 0;
  }
}

TEST(DirectionSectors, FreeMidfieldHoldsNoPressure) {
  const MatchPlayer& p = carrier_at(0.0f, 0.0f);
  evaluate_direction_sectors(&p);
  for (std::uint8_t v : g_sector_pressure.value) EXPECT_EQ(v, 0);
}

TEST(DirectionSectors, CountedOpponentsCrowdTheirSectorsOthersDoNot) {
  MatchPlayer& p = carrier_at(0.0f, 0.0f);
  // The opposing active player straight ahead (+x) at 600.
  kvtest::place_player(14, 600.0f, 0.0f);
  g_active_player_pair[1] = {14, 255};
  // The nearest other opponent, behind-left (-z is 0x4000 side).
  kvtest::place_player(15, -900.0f, -900.0f);
  // A third, farther one behind-right: neither pair, nor nearest, nor keeper.
  kvtest::place_player(16, -1400.0f, 1400.0f);
  kvtest::refresh_player_geometry();
  evaluate_direction_sectors(&p);
  const std::uint8_t* v = g_sector_pressure.value;
  EXPECT_GE(v[0], 70);            // ahead, close: heavy
  EXPECT_GT(v[1], 0);             // the band spreads to the neighbours
  EXPECT_LT(v[1], v[0]);
  EXPECT_GT(v[3], 0);             // the nearest other opponent counts
  EXPECT_EQ(v[5], 0);             // the third opponent does not
  EXPECT_EQ(v[4] >= v[5], true);
}

TEST(DirectionSectors, EdgesRaiseOutwardSectorsAndPaceBlocksThemSooner) {
  // Near the +x line walking: the outward sectors are at least 1 but the
  // straight one is open.
  const MatchPlayer& walker = carrier_at(11000.0f, 0.0f, 0);
  evaluate_direction_sectors(&walker);
  EXPECT_GE(g_sector_pressure.value[0], 1);
  EXPECT_LT(g_sector_pressure.value[0], 99);
  EXPECT_EQ(g_sector_pressure.value[4], 0);
  // The same place at pace: the margin grows and sector 0 is blocked.
  const MatchPlayer& runner = carrier_at(11500.0f, 0.0f, 7000);
  evaluate_direction_sectors(&runner);
  EXPECT_EQ(g_sector_pressure.value[0], 99);
  const MatchPlayer& slow = carrier_at(11500.0f, 0.0f, 0);
  evaluate_direction_sectors(&slow);
  EXPECT_LT(g_sector_pressure.value[0], 99);
  // Near the -z touch line: sector 2 (-z) blocked, 6 (+z) free.
  const MatchPlayer& wide = carrier_at(0.0f, -7100.0f, 0);
  evaluate_direction_sectors(&wide);
  EXPECT_EQ(g_sector_pressure.value[2], 99);
  EXPECT_EQ(g_sector_pressure.value[6], 0);
}

TEST(SectorLists, FillOrdersAndPicks) {
  carrier_at(0.0f, 0.0f);
  fill_sector_lists(255);
  EXPECT_EQ(g_sector_lists.list[kListA][0], 0);
  EXPECT_EQ(g_sector_lists.list[kListA][1], 7);  // mode-1 order
  EXPECT_EQ(g_sector_lists.list[kListC][0], 7);
  EXPECT_EQ(g_sector_lists.list[kListA][8], 255);
  fill_sector_lists(0);
  EXPECT_EQ(g_sector_lists.mode, 0);
  EXPECT_EQ(g_sector_lists.list[kListA][1], 1);
  fill_sector_lists(9);  // any other mode does nothing
  EXPECT_EQ(g_sector_lists.mode, 0);
  // Pressure on 0 and 1: with t = 0 the pick skips them to sector 7.
  g_sector_pressure = {};
  g_sector_pressure.value[0] = 40;
  g_sector_pressure.value[1] = 10;
  EXPECT_EQ(pick_sector_entry(kListA, 8, 0), 0xe000);
  EXPECT_EQ(pick_sector_entry(kListA, 2, 0), kNoSectorAngle);  // only the first two looked at
  EXPECT_EQ(pick_sector_entry(kListA, 8, 40), 0x0000);
  // Near a heading of 0x4000 the fan list of octant 2 (G) starts at 2.
  EXPECT_EQ(pick_sector_near_heading(0x4000, 5, 0), 0x4000);
  EXPECT_EQ(least_pressured_sector(), 0x4000);
  EXPECT_TRUE(sector_value_within(0x0000, 40));
  EXPECT_FALSE(sector_value_within(0x0000, 39));
}

// A carrier heading toward his own goal takes one of the other side's fan
// lists by the opponents within 512 on either side of his facing: the
// bearing minus the facing, as a plain (unwrapped) difference, below 0x8000
// is "left". An opponent just clockwise of the facing therefore counts
// left; a 16-bit wrap would count him right and swerve the other way.
TEST(SectorLists, TheFanListOfACarrierHeadingHomeGoesByTheUnwrappedBearing) {
  struct Case {
    const char* what;
    std::uint8_t carrier, opponent;
    std::uint16_t facing, bearing, first;
  } cases[] = {
      {"side 0 heading -x, opponent at 0x7000: left only, list F", 7, 15, 0x8000, 0x7000, 0x6000},
      {"side 0 heading -x, opponent at 0x9000: left only, list F", 7, 15, 0x8000, 0x9000, 0x6000},
      {"side 1 heading +x, opponent at 0x0800: left only, list C", 18, 4, 0x1000, 0x0800, 0xe000},
      {"side 1 heading +x, opponent at 0xf000: right only, list D", 18, 4, 0x0000, 0xf000, 0x2000},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario(77);
    for (int id = 1; id <= 22; ++id) kvtest::place_player(static_cast<std::uint8_t>(id), -12000.0f, 8000.0f);
    MatchPlayer& p = kvtest::place_player(c.carrier, 0.0f, 0.0f, c.facing);
    p.speed = 0;
    p.vx = p.vz = 0.0f;
    const float turn = static_cast<float>(c.bearing) * 6.2831853f / 65536.0f;
    kvtest::place_player(c.opponent, 400.0f * std::cos(turn), -400.0f * std::sin(turn));
    g_ball_play.ball_owner = c.carrier;
    kvtest::refresh_player_geometry();
    fill_sector_lists(255);
    g_sector_pressure = {};
    EXPECT_EQ(pick_sector_by_kind(&p, 1, 1, 0), c.first) << c.what;
  }
  g_ball_play.ball_owner = 0;
}

TEST(LaneTest, HalfWidthAsAngleAndTheNearWidening) {
  MatchPlayer& p = carrier_at(0.0f, 0.0f);
  // An opponent 3000 ahead and 12 angle steps off the lane (about 17 degrees).
  MatchPlayer& q = kvtest::place_player(14, 2871.0f, -871.0f);
  q.vx = q.vz = 0.0f;
  g_match_frame.frame_counter = 100;
  // 0x800 as an angle is 8 units: the opponent at 12 units is outside.
  EXPECT_TRUE(lane_is_clear(&p, 0, 0x800, 4000u * 4000u));
  EXPECT_FALSE(lane_is_clear(&p, 0, 0x0e00, 4000u * 4000u));
  // Beyond the length nothing counts.
  EXPECT_TRUE(lane_is_clear(&p, 0, 0x2000, 2000u * 2000u));
  // Closer than 1024 the lane widens by 4 units.
  g_match_frame.frame_counter = 101;
  kvtest::place_player(14, 957.0f, -290.0f);  // the same 12-unit angle at 1000
  EXPECT_FALSE(lane_is_clear(&p, 0, 10, 1100u * 1100u));
  EXPECT_TRUE(lane_is_clear(&p, 0, 6, 1100u * 1100u));
}

TEST(LaneTest, CacheServesOneFrameAndKeysOffPitchPointsWhole) {
  MatchPlayer& p = carrier_at(0.0f, 0.0f);
  MatchPlayer& q = kvtest::place_player(14, 1500.0f, 0.0f);
  q.vx = q.vz = 0.0f;
  g_match_frame.frame_counter = 5;
  EXPECT_FALSE(lane_is_clear(&p, 0, 16, 2000u * 2000u));
  // Moved farther along the lane within the same frame: the cached
  // distance stands; the next frame sees him beyond the length.
  kvtest::place_player(14, 3000.0f, 0.0f);
  EXPECT_FALSE(lane_is_clear(&p, 0, 16, 2000u * 2000u));
  g_match_frame.frame_counter = 6;
  EXPECT_TRUE(lane_is_clear(&p, 0, 16, 2000u * 2000u));
  // A figure parked off the pitch predicts past 32767: the key keeps it.
  p.x = kOffPitchX;
  p.vx = 1.0f;
  lane_is_clear(&p, 0, 16, 2000u * 2000u);
  EXPECT_EQ(g_lane_cache.x, 32769);
}

}  // namespace
