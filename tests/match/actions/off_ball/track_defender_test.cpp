// After a long ball the sides' nearest players go after where it lands:
// which sides move by the "who" argument, the first free member of the pair
// runs at the ball, and the kicker himself, an engaged player and a
// scripted player are handled as the run's rules say.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/actions/off_ball/track_defender.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

constexpr float kPointX = 3000.0f, kPointZ = 1000.0f;
constexpr std::uint8_t kKicker = 3;

// Two players of each side near the landing point, the nearer first.
void set_up() {
  kvtest::reset_scenario();
  kvtest::place_scenario_player({kKicker, -2000.0f, 0.0f});
  kvtest::place_scenario_player({5, kPointX + 100.0f, kPointZ});
  kvtest::place_scenario_player({6, kPointX + 400.0f, kPointZ});
  kvtest::place_scenario_player({15, kPointX - 150.0f, kPointZ});
  kvtest::place_scenario_player({16, kPointX - 450.0f, kPointZ});
  kvtest::refresh_player_geometry();
  g_ball_play.keeper_ball_flag = 1;
}

bool pair_is(int side, std::uint8_t a, std::uint8_t b) {
  const ActivePlayerPair& p = g_active_player_pair[side];
  return std::min(p.active, p.second) == std::min(a, b) && std::max(p.active, p.second) == std::max(a, b);
}

bool running_at_ball(std::uint8_t id) {
  const MatchPlayer& p = player_by_id(id);
  return p.action_state == 27 && p.sub_state == 0 && p.chase_word_a == 255;
}

TEST(TrackDefender, WhoSaysWhichSidesGoForTheLandingPoint) {
  struct Case {
    int who;
    bool own_side, other_side;
  };
  for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
    set_up();
    track_defender_step(&player_by_id(kKicker), c.who, 1, kPointX, kPointZ);
    EXPECT_EQ(g_ball_play.keeper_ball_flag, 0) << c.who;
    EXPECT_EQ(pair_is(0, 5, 6), c.own_side) << c.who;
    EXPECT_EQ(running_at_ball(5), c.own_side) << c.who;
    EXPECT_EQ(pair_is(1, 15, 16), c.other_side) << c.who;
    EXPECT_EQ(running_at_ball(15), c.other_side) << c.who;
    EXPECT_FALSE(running_at_ball(6) || running_at_ball(16)) << c.who;
  }
}

TEST(TrackDefender, TheKickerAndAScriptedPlayerAreNotSent) {
  // The kicker nearest his own ball: his partner goes instead.
  set_up();
  kvtest::place_scenario_player({kKicker, kPointX + 50.0f, kPointZ});
  kvtest::refresh_player_geometry();
  track_defender_step(&player_by_id(kKicker), 0, 0, kPointX, kPointZ);
  EXPECT_FALSE(running_at_ball(kKicker));
  EXPECT_TRUE(running_at_ball(5));
  // A scripted player first in the pair ends the search: nobody runs.
  set_up();
  player_by_id(15).control_kind = 1;
  track_defender_step(&player_by_id(kKicker), 2, 0, kPointX, kPointZ);
  EXPECT_TRUE(pair_is(1, 15, 16));
  EXPECT_FALSE(running_at_ball(15) || running_at_ball(16));
}

}  // namespace
