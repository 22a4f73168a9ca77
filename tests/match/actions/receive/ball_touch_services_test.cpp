// The ball services around the receiving states: the second player of the
// active pair is taken along on the first one's run (or keeps clear of him),
// and the carrier's dribbling touch plays only his own ball.
#include <gtest/gtest.h>

#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/off_ball/escort_run.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kFirst = 7;
constexpr std::uint8_t kSecond = 8;
constexpr std::uint8_t kOpponent = 16;
constexpr std::uint8_t kReceiving = 11;
// Shares the number 7 with kFirst but is an action state, not a player id, so the two must not be
// swapped or merged.
constexpr std::uint8_t kSupport = 7;
constexpr std::uint8_t kEscort = 69;
constexpr std::uint8_t kKeepClearAround = 17;

TEST(ActivePlayerBallCheck, TakesTheSecondPlayerAlongOrKeepsHimClear) {
  struct Case {
    const char* name;
    float second_x, second_z;  // the first player stands at (0, 0), the ball at (2000, 0)
    std::uint8_t second_state;
    std::uint8_t checked;  // the player asked
    int mode;
    std::uint8_t want_state;
    std::uint8_t want_mark_step;  // for one who does not escort
  };
  // Distances are measured from the first player at the origin: (300, 200) is about 361 away and
  // escorts, while (700, 300) is about 762, between the two limits, and only gets the keep-clear
  // mark. The state 27 row stands at 300, well inside escort range, so his state alone keeps him
  // out of it.
  const Case cases[] = {
      {"close supporter escorts", 300.0f, 200.0f, kSupport, kFirst, 0, kEscort, 0},
      {"close supporter escorts by the ball's point", 300.0f, 200.0f, kSupport, kFirst, 1, kEscort, 0},
      {"beyond 512 and off the ball keeps clear", 700.0f, 300.0f, kSupport, kFirst, 0, kSupport, kKeepClearAround},
      {"just inside 512 still escorts", 511.0f, 0.0f, kSupport, kFirst, 0, kEscort, 0},
      {"beyond 1024 is left alone", 1100.0f, 0.0f, kSupport, kFirst, 0, kSupport, 0},
      {"a player busy in another state is left alone", 300.0f, 0.0f, 27, kFirst, 0, 27, 0},
      {"asked for the second player changes nothing", 300.0f, 0.0f, kSupport, kSecond, 0, kSupport, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row needs a fresh scenario, or an escort started by one row would still be in the
    // slots for the next.
    kvtest::reset_scenario();
    kvtest::place_scenario_player({.id = kFirst, .x = 0.0f, .z = 0.0f, .action_state = kReceiving});
    MatchPlayer& s = kvtest::place_scenario_player(
        {.id = kSecond, .x = c.second_x, .z = c.second_z, .action_state = c.second_state});
    s.control_kind = 2;
    // Starting from 0 lets the rows tell a player left alone (still 0) from one told to keep clear
    // (17).
    s.mark_step = 0;
    kvtest::place_moving_ball(2000.0f, kBallRestHeight, 0.0f, 0x8000, 3000);
    // The ball's point is set apart from the ball itself at (2000, 0), so the mode 1 checks can
    // tell which of the two was stored for the escort.
    g_ball.sim.x = 1200.0f;
    g_ball.sim.z = 100.0f;
    g_active_player_pair[0] = {.active = kFirst, .second = kSecond};
    // Comes after both players and the ball are placed, since the geometry is worked out from
    // their positions.
    kvtest::refresh_player_geometry();
    active_player_ball_check(&g_match_players.slots[c.checked], c.mode);
    EXPECT_EQ(s.action_state, c.want_state);
    if (c.want_state != kEscort) {
      EXPECT_EQ(s.mark_step, c.want_mark_step);
    }
    if (c.want_state == kEscort) {
      EXPECT_EQ(s.receiver, kFirst);
      EXPECT_EQ(escort_fields::escort_mode(&s), c.mode);
      EXPECT_EQ(escort_fields::escorted_state(&s), kReceiving);
      // The stored point is checked for mode 1 alone; mode 0 rows make no claim about it.
      if (c.mode == 1) {
        EXPECT_EQ(escort_fields::escort_point_x(&s), 1200);
        EXPECT_EQ(escort_fields::escort_point_z(&s), 100);
      }
    }
  }
}

TEST(TouchBallForMotion, OnlyTheCarrierTouchesHisBall) {
  // Both passes use the same positions and the same call, so only the ownership can account for a
  // different result.
  for (const bool owner : {true, false}) {
    SCOPED_TRACE(owner ? "owner" : "not the owner");
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = kFirst, .x = 0.0f, .z = 0.0f, .speed = 3000});
    kvtest::place_scenario_player({.id = kOpponent, .x = 3000.0f, .z = 3000.0f});
    // The ball lies still 30 ahead of the player, so any speed it has afterwards came from the
    // touch.
    kvtest::place_moving_ball(30.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = owner ? kFirst : kOpponent;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(touch_ball_for_motion(&p, 0x4000), owner ? 1 : 0);
    if (owner) {
      EXPECT_GT(g_ball.m.speed, 0);
    } else {
      EXPECT_EQ(g_ball.m.speed, 0);
    }
  }
}

}  // namespace
