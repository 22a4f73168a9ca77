/*
 * Checks which side match_winner names: 0 or 1 for a side, 2 when nothing separates them. The
 * tests write goals, and for a two-legged tie the rule bytes, straight into the global match
 * state, then ask for the winner. That state carries over between cases, so each one resets the
 * match world before filling it. The last test ends the match through abandon_match_for_short_team
 * and also expects match_decided and end_of_period_code to agree with the winner.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "match/core/match_abandon.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/match_statistics.h"
#include "match/harness/match_harness.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"

namespace {

struct SideGoals {
  std::int16_t periods[4];
  std::int16_t shootout;
};

void set_goals(const SideGoals& a, const SideGoals& b) {
  const SideGoals* sides[2] = {&a, &b};
  for (int s = 0; s < 2; ++s) {
    SideMatchRecord& r = side_match_record(s);
    // The total is rebuilt from zero, so a second call replaces the first score instead of adding
    // to it. Shoot-out goals stay out of it: 0-0 with kicks 5-4 is still level on goals.
    r.goals = 0;
    for (int p = 0; p < 4; ++p) r.period_goals[p] = sides[s]->periods[p], r.goals += sides[s]->periods[p];
    r.shootout_goals = sides[s]->shootout;
  }
}

// A two-legged tie: first-leg goals in the handicap block, the tie flag for
// the doubled-goals rule.
void set_handicap(int first_leg0, int first_leg1, bool tie_flag) {
  std::uint8_t* b = g_match_rules.bytes;
  b[0] = 2;
  b[6] = 1;
  b[7] = 1;
  // Each first-leg score is held in one byte, so only 0 to 255 survives the cast.
  b[8] = static_cast<std::uint8_t>(first_leg0);
  b[10] = static_cast<std::uint8_t>(first_leg1);
  b[12] = tie_flag ? 1 : 0;
}

TEST(MatchWinner, PlainWinnerByGoalsThenShootOut) {
  const struct {
    SideGoals a, b;
    int expected;
  } cases[] = {
      {{{1, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}, 0},
      {{{0, 1, 0, 0}, 0}, {{1, 0, 1, 0}, 0}, 1},
      {{{1, 1, 0, 0}, 0}, {{0, 2, 0, 0}, 0}, 2},
      {{{0, 0, 0, 0}, 5}, {{0, 0, 0, 0}, 4}, 0},
      {{{0, 0, 1, 0}, 3}, {{0, 0, 0, 1}, 4}, 1},
      {{{0, 0, 0, 0}, 3}, {{0, 0, 0, 0}, 3}, 2},
  };
  for (const auto& c : cases) {
    kvtest::reset_match_world();
    set_goals(c.a, c.b);
    EXPECT_EQ(match_winner(), c.expected) << "goals " << side_match_record(0).goals << "-" << side_match_record(1).goals;
  }
}

TEST(MatchWinner, AggregateWinnerOfATwoLeggedTie) {
  const struct {
    const char* name;
    int leg0, leg1;
    bool tie_flag;
    SideGoals a, b;
    // In the case without the tie flag, the first two periods leave 1+1 against 2+0, and side 1's
    // goal in the third makes it 2-3.
    int expected;
  } cases[] = {
      {"first leg decides", 2, 0, false, {{0, 1, 0, 0}, 0}, {{1, 1, 0, 0}, 0}, 0},
      {"this match overturns it", 0, 1, false, {{1, 1, 0, 0}, 0}, {{0, 0, 0, 0}, 0}, 0},
      // 1+1 = 2+0: doubled goals of this match, 2x1+1 against 2x0+2.
      {"doubled goals", 1, 2, true, {{1, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}, 0},
      {"level without the tie flag: extra time", 1, 2, false, {{1, 0, 0, 0}, 0}, {{0, 0, 1, 0}, 0}, 1},
      {"doubled goals level: extra time", 1, 1, true, {{1, 0, 0, 1}, 0}, {{1, 0, 0, 0}, 0}, 0},
      {"shoot-out", 1, 1, true, {{0, 0, 0, 0}, 2}, {{0, 0, 0, 0}, 4}, 1},
      {"level throughout", 1, 1, true, {{0, 0, 0, 0}, 4}, {{0, 0, 0, 0}, 4}, 2},
  };
  for (const auto& c : cases) {
    kvtest::reset_match_world();
    set_handicap(c.leg0, c.leg1, c.tie_flag);
    set_goals(c.a, c.b);
    EXPECT_EQ(match_winner(), c.expected) << c.name;
  }
  // With the handicap flag clear the block counts for nothing.
  kvtest::reset_match_world();
  set_handicap(3, 0, false);
  // Must follow set_handicap, which sets this byte. If the first leg still counted, side 0 would
  // win 3-1.
  g_match_rules.bytes[7] = 0;
  set_goals({{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 0});
  EXPECT_EQ(match_winner(), 1);
}

// A side that runs short of players loses the match, whatever the score and
// the period, and the result stands at once.
TEST(MatchWinner, AnAbandonedMatchGoesToTheSideThatStillHasPlayers) {
  const struct {
    // A team number, while expected is a side: when team 0 is short but plays on side 1, side 0
    // wins.
    int short_team;
    bool teams_swapped;  // team 0 plays on side 1
    int expected;
  } cases[] = {
      {0, false, 1},
      {1, false, 0},
      {0, true, 0},
      {1, true, 1},
  };
  for (const auto& c : cases) {
    for (std::uint8_t period = 0; period <= 4; ++period) {
      SCOPED_TRACE(testing::Message() << "short team " << c.short_team << " swapped " << c.teams_swapped
                                      << " period " << int(period));
      kvtest::reset_match_world();
      // Unswapped, ids 1 to 11 are team 0; swapped, id 5 gives false != true and so team 1.
      for (int id = 1; id <= 22; ++id)
        g_match_players.slots[id].team = static_cast<std::uint8_t>((id > 11) != c.teams_swapped ? 1 : 0);
      set_match_period(period);
      // The side that stays ahead on goals loses all the same.
      set_goals({{3, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0});
      if (c.expected == 0) set_goals({{0, 0, 0, 0}, 0}, {{3, 0, 0, 0}, 0});
      abandon_match_for_short_team(c.short_team);
      EXPECT_TRUE(match_abandoned());
      EXPECT_EQ(match_winner(), c.expected);
      EXPECT_TRUE(match_decided());
      // The code also depends on the controller side, so it is derived from the expected winner.
      EXPECT_EQ(end_of_period_code(), end_code_for_winner(c.expected, g_match_settings.controller_side));
    }
  }
}

}  // namespace
