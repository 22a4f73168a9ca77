/*
 * Checks the bookkeeping behind the match statistics: which time slice and pitch zone an event
 * falls in, the event ring, the per-player records, the ratings and evaluation codes, and the
 * possession shares. The functions share g_match_statistics and its companion globals, so the
 * cases that touch match state reset the world, write the inputs straight into those globals and
 * read the results back there. The records must be initialised before points or ratings are used,
 * because they supply the line-up place by which points are stored. Ratings are then worked out
 * from those points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "match/core/match_ratings.h"
#include "match/core/match_statistics.h"
#include "match/core/in_play_accounting.h"
#include "match/core/match_stats.h"
#include "match/core/player_match_records.h"
#include "match/core/rule_event.h"
#include "match/harness/match_harness.h"
#include "statistics_entries.h"
#include "match/scenes/phase_handlers.h"

namespace {

TEST(StatisticsUnits, PeriodSlicesAndSelectors) {
  // A slice is 15 minutes long and the last one is 7, so minute 120 gives 7 although 120 / 15 is
  // 8. Bit 0x80 keeps a boundary minute in the slice that is ending: 45 falls in slice 3, but 45 |
  // 0x80 in slice 2.
  const struct {
    std::uint8_t minute;
    int slice;
  } cases[] = {{0, 0}, {14, 0}, {15, 1}, {44, 2}, {45, 3}, {45 | 0x80, 2}, {46, 3},
               {90, 6}, {90 | 0x80, 5}, {105, 7}, {119, 7}, {120, 7}, {120 | 0x80, 7}};
  for (auto c : cases) EXPECT_EQ(period_slice(c.minute), c.slice) << int(c.minute);
  // Selectors below 8 name a single slice; 8 and 9 cover three slices each, and 10 covers all
  // eight. The end is exclusive here, so selector 9 means slices 3, 4 and 5.
  const struct {
    int selector, first, end;
  } ranges[] = {{8, 0, 3}, {9, 3, 6}, {10, 0, 8}, {0, 0, 1}, {6, 6, 7}};
  for (auto r : ranges) {
    int first = -1, end = -1;
    period_selector_range(r.selector, first, end);
    EXPECT_EQ(first, r.first) << r.selector;
    EXPECT_EQ(end, r.end) << r.selector;
    int last = -1;
    stat_period_range(r.selector, first, last);  // the score layer's inclusive form
    EXPECT_EQ(last, r.end - 1) << r.selector;
  }
}

TEST(StatisticsUnits, ZonesAtThePitchEdges) {
  // The grid has 8 columns along x and 6 rows along z. A position exactly on the centre line
  // belongs to the higher column or row, and one beyond the edge is held in the outermost. The
  // combined number is row * 8 + column, so the far corner is 5 * 8 + 7 = 47.
  EXPECT_EQ(stat_zone_column(13465.0f), 7);
  EXPECT_EQ(stat_zone_column(-13466.0f), 0);
  EXPECT_EQ(stat_zone_column(0.0f), 4);
  EXPECT_EQ(stat_zone_column(-0.5f), 3);
  EXPECT_EQ(stat_zone_row(-8729.0f), 0);
  EXPECT_EQ(stat_zone_row(8729.0f), 5);
  EXPECT_EQ(stat_zone_row(0.0f), 3);
  EXPECT_EQ(stat_zone(13465.0f, 8729.0f), 47);
  // The fine grid has 301 columns by 201 rows, numbered column + row * 301. The last argument
  // turns the position round to the opposite corner, which is why the highest corner then gives 0.
  // An x of 20000 is held at column 300.
  EXPECT_EQ(fine_zone_index(-13465.0f, -8729.0f, false), 0);
  EXPECT_EQ(fine_zone_index(13465.0f, 8729.0f, false), 300 + 200 * 301);
  EXPECT_EQ(fine_zone_index(13465.0f, 8729.0f, true), 0);
  EXPECT_EQ(fine_zone_index(20000.0f, 0.0f, false), 300 + 100 * 301);
  // The way back from an index gives a position on the grid, not the original one. Cells are about
  // 90 units apart in x and 87 in z, so a tolerance of 50 is just over half a cell.
  float x = 0, z = 0;
  fine_zone_position(fine_zone_index(6732.5f, -4364.5f, false), x, z);
  EXPECT_NEAR(x, 6732.5f, 50.0f);
  EXPECT_NEAR(z, -4364.5f, 50.0f);
  // The team sits in bit 7 and the squad slot below it: 128 + 31 = 159 = 0x9f.
  EXPECT_EQ(player_code(1, 31), 0x9f);
}

TEST(EventRing, EntryBoundsWrapAndSuspend) {
  kvtest::reset_match_world();
  EXPECT_EQ(event_ring_entry(99), &g_match_statistics.ring[99]);
  EXPECT_EQ(event_ring_entry(100), nullptr);
  EXPECT_EQ(event_ring_entry(0xffff), nullptr);
  EXPECT_EQ(event_ring_entry(0x10005), &g_match_statistics.ring[5]);  // taken as 16 bits
  clear_event_ring();
  for (const MatchEvent& e : g_match_statistics.ring) EXPECT_EQ(e.aux, 255);
  // The ring holds 100 entries, so 101 pushes are the fewest that show the wrap: the event with
  // frame 100 lands in slot 0 and the head moves on to 1.
  for (int i = 0; i < 101; ++i) {
    MatchEvent e;
    e.frame = static_cast<std::uint32_t>(i);
    e.code = static_cast<std::uint8_t>(i % 50);
    ASSERT_TRUE(push_match_event(e));
  }
  EXPECT_EQ(g_match_statistics.ring[0].frame, 100u);  // the 101st overwrote slot 0
  EXPECT_EQ(g_match_statistics.capture.ring_head, 1);
  EXPECT_EQ(&next_event_ring_entry(), &g_match_statistics.ring[1]);
  EXPECT_EQ(ring_back(0), 99);
  // Valid heads are 0 to 99. With the head outside the ring, the push must refuse the event and
  // report it rather than write past the array.
  g_match_statistics.capture.ring_head = 100;
  EXPECT_FALSE(push_match_event(MatchEvent{}));
}

TEST(PlayerRecords, LineUpTablesAndRecordAccess) {
  kvtest::reset_match_world();
  setup_match_players();
  init_player_match_records();
  // 255 means "no place in the line-up". It is returned for a squad slot that is not fielded (15)
  // as well as for a team or slot out of range (2, 32), so callers must test for it before using
  // the result as an index.
  EXPECT_EQ(lineup_index(0, 3), 3);
  EXPECT_EQ(lineup_player_id(1, 10), 22);
  EXPECT_EQ(lineup_index(0, 15), 255);
  EXPECT_EQ(lineup_index(2, 0), 255);
  EXPECT_EQ(lineup_index(0, 32), 255);
  set_lineup_index(0, 40, 1);  // ignored
  EXPECT_EQ(player_match_record(0, 3), &g_match_statistics.players[0][3]);
  // Figures are indexed by player id, which starts at 1, while line-up places start at 0: figure 4
  // owns record 3.
  EXPECT_EQ(match_record_of(g_match_players.slots[4]), &g_match_statistics.players[0][3]);
  EXPECT_EQ(player_match_record(0, 40), nullptr);
  // In play mode 5 a slot out of range falls back to the team's first record, where other modes
  // give null.
  g_match_settings.play_mode = 5;
  EXPECT_EQ(player_match_record(0, 40), &g_match_statistics.players[0][0]);
}

// The match set-up links the records before the kick-off set-up has given
// the figures their team: both sides' tables are filled all the same, also
// when both sides field the same squad slots.
TEST(PlayerRecords, BothSidesAreLinkedBeforeTheFiguresKnowTheirTeam) {
  kvtest::reset_match_world();
  for (auto& p : g_match_players.slots) p.team = 0;
  init_player_match_records();
  for (int k = 0; k < 11; ++k) {
    const std::uint8_t slot0 = g_team_data.sheets[0].line_up[static_cast<std::size_t>(k)];
    const std::uint8_t slot1 = g_team_data.sheets[1].line_up[static_cast<std::size_t>(k)];
    EXPECT_EQ(lineup_index(0, slot0), k);
    EXPECT_EQ(lineup_index(1, slot1), k) << k;
    // Ids run through both sides, 1 to 11 and then 12 to 22, so side 1's place k is player 12 + k.
    EXPECT_EQ(lineup_player_id(1, slot1), 12 + k) << k;
    EXPECT_EQ(player_match_record(1, slot1), &g_match_statistics.players[1][k]);
  }
}

// Gives the rating tests a fresh world with linked records. Points are stored by line-up place,
// not by squad slot, so the points helper translates first and must only be given slots that are
// in the line-up.
class RatingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    setup_match_players();
    init_player_match_records();
  }
  static MatchEvent event(int team, int slot, int code, int minute = 50) {
    return kvtest::match_event(team, slot, code, 0, minute);
  }
  static std::int8_t points(int team, int slot) { return g_match_statistics.stats.points[team][lineup_index(team, slot)]; }
};

TEST_F(RatingsTest, EventPointsPerEntry) {
  // Registered positions: slot 0 keeper (0), slot 2 defence (3), slot 9 attack (12).
  g_team_data.squads[0][2].ability[0] |= 3u << 12;
  g_team_data.squads[0][9].ability[0] |= 12u << 12;
  // Worths are rounded away from zero, so even the keeper's 0.2275 earns a whole point and -1.56
  // costs two. The red card falls from 26 to 0.7 of that from minute 30: 18.2, booked as -19.
  const struct {
    int slot, code, minute, expected;
  } cases[] = {
      {9, 33, 50, 13},   // 0.4 x 32.5
      {9, 37, 20, -26},  // red card before minute 30
      {9, 37, 30, -19},  // from minute 30: ceil(18.2)
      {9, 1, 50, 1},     // 0.4 x 1.95
      {2, 1, 50, 1},     // defence: 0.4 x 1.365
      {0, 0, 50, 1},     // keeper: 0.4 x 0.56875
      {9, 19, 50, 0},    // worth nothing: +0 stays 0
      {9, 43, 50, -2},   // offside: 0.4 x -3.9
  };
  for (auto c : cases) {
    // Points add up over events, so each row needs a world without the previous row's points.
    SetUp();
    add_event_points(event(0, c.slot, c.code, c.minute));
    EXPECT_EQ(points(0, c.slot), c.expected) << c.code << " minute " << c.minute;
  }
  EXPECT_EQ(event_points(event(0, 20, 33)), 0.0f);  // no line-up index
  // Points are held in a signed byte: 120 + 13 would be 133, so the sum must stop at 127 instead
  // of wrapping to a negative value.
  g_match_statistics.stats.points[0][lineup_index(0, 9)] = 120;
  add_event_points(event(0, 9, 33));
  EXPECT_EQ(points(0, 9), 127);
}

TEST_F(RatingsTest, AllZeroPointsGiveTwelve) {
  compute_final_ratings(1.0f, 6.0f);
  for (int t = 0; t < 2; ++t) {
    // The table is filled for all 32 squad slots, but player_final_rating gives 0 for slot 20,
    // which has no line-up place.
    for (int s = 0; s < 32; ++s) EXPECT_EQ(g_match_statistics.ratings.players[t][s].final_rating, 12.0f) << t << "," << s;
    EXPECT_EQ(g_match_statistics.ratings.team_mean[t], 12.0f);
    EXPECT_EQ(player_final_rating(t, 0), 12.0f);
    EXPECT_EQ(player_final_rating(t, 20), 0.0f);
  }
}

TEST_F(RatingsTest, RatingsFollowPointsAndNeverFallBelowSix) {
  g_match_statistics.stats.points[0][lineup_index(0, 9)] = 127;
  g_match_statistics.stats.points[1][lineup_index(1, 4)] = -127;
  g_match_statistics.capture.minute = 90;
  // Run twice on the same points: the first pass leaves the player unrated although the minute is
  // 90, and only the settled result lets the second mark him.
  compute_final_ratings(1.0f, 6.0f);
  EXPECT_EQ(g_match_statistics.ratings.players[0][9].rated, 0);  // result not settled yet
  g_golden_goal.flag = 1;  // a golden goal settles the result
  compute_final_ratings(1.0f, 6.0f);
  const float top = player_final_rating(0, 9);
  const float low = player_final_rating(1, 4);
  EXPECT_GT(top, 12.0f);
  EXPECT_LT(low, 12.0f);
  EXPECT_GE(low, 6.0f);
  EXPECT_EQ(g_match_statistics.ratings.players[0][9].rated, 1);   // 90 minutes played
  EXPECT_EQ(g_match_statistics.ratings.players[0][20].rated, 0);  // never on the pitch
}

TEST_F(RatingsTest, BaseRatingsFromAbilitiesAndStrength) {
  // Each side stores the strength of the other. Side 0 faces the hundreds, which come to 104 and
  // are held at 100; side 1 faces the fifties, 260 x 0.2 = 52.
  const int strength[2][5] = {{50, 50, 50, 50, 50}, {100, 100, 100, 100, 100}};
  init_match_ratings(strength);
  EXPECT_EQ(g_match_statistics.ratings.opponent_strength[0], 100.0f);  // 520 x 0.2, clamped
  EXPECT_EQ(g_match_statistics.ratings.opponent_strength[1], 52.0f);
  // Harness abilities are 70 everywhere: (70 - 20) x 1.25.
  EXPECT_EQ(g_match_statistics.ratings.players[0][0].base, 62.5f);
  // Emptying this seven-bit field would lower the base if it counted, so an unchanged 62.5 shows
  // that an attacker's base ignores it.
  g_team_data.squads[0][1].ability[0] &= ~(0x7fu << 23);  // keeper-and-attack field 0
  g_team_data.squads[0][1].ability[0] |= 10u << 12;       // attack
  EXPECT_EQ(base_player_rating(0, 1), 62.5f);             // field 0.23 not used by attackers
}

TEST(EvaluationCodes, GeneratorAndAlternatives) {
  kvtest::reset_match_world();
  g_match_statistics.stats.evaluation_seed = 1;
  // 1: x ^= x << 5 -> 33; x ^= x >> 3 -> 37; x ^= x << 5 -> 37 ^ 160 = 133.
  EXPECT_FLOAT_EQ(next_rating_random(), 132.0f / 254.0f);
  EXPECT_EQ(g_match_statistics.stats.evaluation_seed, 133);
  // Alternatives form a chain, 94 to 61 to 60, which is followed until a free code turns up. A
  // code that leads to itself, like 72, ends the search.
  EXPECT_EQ(evaluation_alternative(94), 61);
  EXPECT_EQ(evaluation_alternative(61), 60);
  EXPECT_EQ(evaluation_alternative(72), 72);
  EXPECT_EQ(evaluation_alternative(1), 0);
}

TEST_F(RatingsTest, UniqueCodesAcrossBothTeams) {
  MatchStatsRecord& st = g_match_statistics.stats;
  auto set = [&](int team, int slot, int code, int pts) {
    st.evaluation[team][lineup_index(team, slot)] = static_cast<std::uint8_t>(code);
    st.points[team][lineup_index(team, slot)] = static_cast<std::int8_t>(pts);
  };
  set(1, 2, 94, 40);
  set(1, 3, 94, 30);
  set(1, 4, 94, 20);
  set(0, 5, 94, 50);  // the losing team comes second
  set(1, 6, 72, 10);
  set(0, 7, 72, 10);  // 72's alternative is itself: left as it was
  set(0, 8, 3, 0);
  // The argument names the side served first. Its slot 2 keeps 94, slot 3 moves to 61 and slot 4
  // passes the taken 61 to reach 60. Side 0's slot 5 has the most points, 50, yet has to go one
  // step further, to 62.
  make_evaluation_codes_unique(1);
  auto code = [&](int team, int slot) { return st.evaluation[team][lineup_index(team, slot)]; };
  EXPECT_EQ(code(1, 2), 94);
  EXPECT_EQ(code(1, 3), 61);
  EXPECT_EQ(code(1, 4), 60);
  EXPECT_EQ(code(0, 5), 62);
  EXPECT_EQ(code(1, 6), 72);
  EXPECT_EQ(code(0, 7), 72);
  EXPECT_EQ(code(0, 8), 3);
}

TEST(TieWinner, PlainAndTwoLeggedTies) {
  kvtest::reset_match_world();
  // The last number in a row is the expected answer: 0 or 1 for the winning side, 2 for neither.
  const int plain[][5] = {{2, 1, 0, 0, 0}, {1, 1, 0, 0, 2}, {0, 3, 0, 0, 1}};
  for (auto& c : plain) EXPECT_EQ(tie_winner(c), c[4]);
}

}  // namespace

namespace {

TEST(CaptureState, SetUpAndSituationFollowing) {
  kvtest::reset_match_world();
  g_match_settings.match_length = 2;
  EXPECT_EQ(clear_match_statistics_area(), 0);
  init_capture_state();
  // Whole-number division: 9000 / 32 gives 281.
  EXPECT_EQ(g_match_statistics.capture.frame_unit, 60 * 3 * 50 / 32);
  g_match_statistics.ring[3].code = 9;
  // The clear returns 1 and leaves everything alone while a capture is active, and returns 0 when
  // it has really cleared.
  EXPECT_EQ(clear_match_statistics_area(), 1);  // still active: kept
  EXPECT_EQ(g_match_statistics.ring[3].code, 9);

  const struct {
    std::uint8_t situation;
    std::uint8_t expected_state;
    std::uint8_t expected_last;
  } steps[] = {
      {0, 9, 0},   {1, 1, 1},  {3, 4, 3},  // throw-in
      {7, 4, 3},                           // ignored after a throw-in
      {1, 1, 1},   {6, 7, 6},              // a foul in play
      {4, 5, 4},   {2, 10, 2}, {10, 3, 10},
  };
  // The rows run on from one another without a reset, since the outcome depends on the last
  // situation: 7 is ignored only because 3 came just before it.
  for (auto s : steps) {
    set_game_state(1, s.situation);
    update_capture_state(5, 14);
    EXPECT_EQ(g_match_statistics.capture.capture_state, s.expected_state) << int(s.situation);
    EXPECT_EQ(g_match_statistics.capture.last_situation, s.expected_last) << int(s.situation);
  }
  EXPECT_EQ(g_match_statistics.capture.saved_offender, 5);
  // A foul while the ball is out keeps the capture state.
  set_game_state(1, 1);
  update_capture_state(0, 0);
  // The mark has to be set after the update in open play, because that update would take it away
  // again.
  note_ball_out(1);
  set_game_state(1, 6);
  update_capture_state(0, 0);
  EXPECT_EQ(g_match_statistics.capture.capture_state, 1);
  // Play resumes: the mark goes, and the next foul is captured again.
  set_game_state(1, 1);
  update_capture_state(0, 0);
  EXPECT_EQ(g_match_statistics.capture.ball_out, 0);
  set_game_state(1, 6);
  update_capture_state(0, 0);
  EXPECT_EQ(g_match_statistics.capture.capture_state, 7);

  // The first call takes the active mark and returns 0, the second finds none and returns 1. Only
  // then does the clear go through and empty ring entry 3.
  EXPECT_EQ(consume_capture_init_flag(), 0);
  EXPECT_EQ(consume_capture_init_flag(), 1);
  EXPECT_EQ(clear_match_statistics_area(), 0);
  EXPECT_EQ(g_match_statistics.ring[3].code, 0);
}

// A solo run: the scorer made more than three of the newest play events
// before the other side last played the ball (its frame hits aside).
TEST(PlayerRecords, SoloRunCountsTheScorersOwnEventsBackToTheOtherSide) {
  constexpr std::uint8_t kScorer = 9, kMate = 7, kOpponent = 15;
  const struct {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> newest_first;  // code, player
    bool solo;
  } cases[] = {
      {"four carries", {{3, kScorer}, {4, kScorer}, {4, kScorer}, {5, kScorer}}, true},
      {"three carries", {{3, kScorer}, {4, kScorer}, {4, kScorer}}, false},
      {"a mate's pass between", {{3, kScorer}, {4, kScorer}, {1, kMate}, {4, kScorer}, {5, kScorer}}, true},
      {"the opponent had it", {{3, kScorer}, {4, kScorer}, {10, kOpponent}, {4, kScorer}, {5, kScorer}}, false},
      {"only his frame hit", {{3, kScorer}, {11, kOpponent}, {4, kScorer}, {4, kScorer}, {5, kScorer}}, true},
  };
  for (const auto& c : cases) {
    // Clears the history too; otherwise the three-carry row would still find the fourth carry left
    // by the row before it.
    kvtest::reset_match_world();
    std::size_t i = 0;
    // Entry 0 is the newest event. A team-mate's event is stepped over, while the opponent's code
    // 10 stops the count at two; his code 11 is a frame hit and does not stop it.
    for (auto [code, player] : c.newest_first) {
      g_rule_event.history[i].code = code;
      g_rule_event.history[i++].player = player;
    }
    EXPECT_EQ(solo_run_test(&g_match_players.slots[kScorer]), c.solo) << c.name;
  }
  EXPECT_FALSE(solo_run_test(nullptr));
}

// The result pages read the ball-time cells per row, per slice and in all.
TEST(PlayerRecords, PossessionSharesComeFromTheBallTimeCells) {
  kvtest::reset_match_world();
  std::int32_t a = 0, b = 0;
  // With no time on either side there is nothing to divide by, so the share is set to an even 50.
  possession_share(a, b, 6, 10);
  EXPECT_EQ(a, 50);  // nothing recorded
  g_match_statistics.sides[0].possession[0][2 * 8 + 3] = 30;  // slice 0, row 2, column 3
  g_match_statistics.sides[1].possession[0][4 * 8 + 1] = 10;  // slice 0, row 4
  g_match_statistics.sides[1].possession[5][2 * 8 + 0] = 20;  // slice 5, row 2
  // The arguments are side, selector, column, row, whereas a cell is stored at row * 8 + column. A
  // side out of range gives 0.
  EXPECT_EQ(zone_time(0, 0, 3, 2), 30u);
  EXPECT_EQ(zone_time(1, 10, 0, 2), 20u);
  EXPECT_EQ(zone_time(1, 9, 1, 4), 0u);  // the second half leaves slice 0 out
  EXPECT_EQ(zone_time(2, 10, 0, 0), 0u);
  // Areas below 6 pick one row, and 6 takes them all. Over the whole match that is 30 against 10 +
  // 20, so 50; slice 0 alone is 30 against 10, so 75; row 2 is 30 against 20, so 60. Row 1 is
  // empty and falls back to 50.
  const struct {
    int area, selector, share0;
  } cases[] = {{6, 10, 50}, {6, 0, 75}, {2, 10, 60}, {4, 10, 0}, {2, 5, 0}, {1, 10, 50}};
  for (auto c : cases) {
    possession_share(a, b, c.area, c.selector);
    EXPECT_EQ(a, c.share0) << c.area << " " << c.selector;
    EXPECT_EQ(a + b, 100);
  }
}

}  // namespace
