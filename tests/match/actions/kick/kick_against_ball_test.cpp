// The power of a kick against the incoming ball.
#include <gtest/gtest.h>

#include "match/actions/kick/kick_against_ball.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kKicker = 7;

TEST(KickAgainstBall, IncomingPartAndLimits) {
  struct Case {
    const char* name;
    std::int32_t ball_speed;
    std::uint16_t ball_direction;  // the kicker runs along 0
    int off_balance;
    std::int32_t want, lift, base, extra;
    std::int32_t expected;
  };
  const Case cases[] = {
      // Incoming part at its least (6144): the wanted power stands.
      {"a still ball, a middling kick", 0, 0, 0, 10000, 16, 4096, 6144, 10000},
      // m = 16000 beyond base + incoming: base + incoming.
      {"a hard kick is held to base and ball", 0, 0, 0, 20000, 0, 4096, 6144, 4096 + 6144},
      // A fast ball met head on counts at most 14336; a soft touch takes it.
      {"a soft touch on a fast ball", 30000, 0x8000, 0, 2000, 16, 4096, 0, 14336},
      // The extra term lowers what a soft touch takes from the ball.
      {"the extra term", 30000, 0x8000, 0, 2000, 16, 4096, 4000, 14336 - 4000},
      // Running with the ball (gap 32): (224 / 3) x 7000 / 64 = 8093.
      {"a ball running with him", 10000, 0x2000, 0, 1000, 16, 4096, 0, 8093},
      // Off balance the base is 9/10 for a balance of 0.
      {"off balance", 0, 0, 1, 20000, 0, 4096, 6144, 3686 + 6144},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKicker, .x = 0.0f, .z = 0.0f});
    k.move_angle = 0;
    k.contact_flag = static_cast<std::uint8_t>(c.off_balance);
    kvtest::set_squad_ability(k.team, k.squad_slot, 1, 0, 0);
    g_ball.m.speed = c.ball_speed;
    g_ball.m.vertical_speed = 0.0f;
    g_ball.m.direction = c.ball_direction;
    EXPECT_EQ(kick_power_against_ball(&k, c.want, c.lift, c.base, c.extra), c.expected) << c.name;
  }
}

}  // namespace
