// Players giving way to a keeper who comes for the ball, at both rates: his
// side's active player when the keeper claims it (the flag) or is the
// nearer to the ball; the other side's first active player when the keeper
// is at the ball before him; nobody for a keeper in any other state or for
// a field player.
#include <gtest/gtest.h>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/core/ball.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_step.h"

namespace {

constexpr std::uint8_t kKeeper = 1;
constexpr std::uint8_t kMate = 5;
constexpr std::uint8_t kOpponent = 20;
constexpr std::uint8_t kEaseOff = 24;
constexpr std::uint16_t kGiveWay = 7;

class MakeWayForKeeper : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

struct Case {
  const char* name;
  std::uint8_t keeper_id;
  std::uint8_t keeper_state;
  int flag;
  float mate_x;        // the ball rests at x -11800
  float opponent_x;    // 0: no opponent near
  bool mate_gives_way, opponent_gives_way;
};

TEST_P(MakeWayForKeeper, TheNearerMateOrALateOpponentGivesWayToAKeeperComingForTheBall) {
  const Case cases[] = {
      {"claimed", kKeeper, kActKeeperPosition, 1, -11300.0f, 0.0f, true, false},
      {"keeper nearer the ball", kKeeper, kActKeeperPosition, 0, -11300.0f, 0.0f, true, false},
      {"mate nearer the ball", kKeeper, kActKeeperPosition, 0, -11780.0f, 0.0f, false, false},
      {"keeper in a save state", kKeeper, kActKeeperStance, 1, -11300.0f, 0.0f, false, false},
      {"a field player", 2, kActKeeperPosition, 1, -11300.0f, 0.0f, false, false},
      {"opponent behind the keeper at the ball", kKeeper, kActKeeperComeOut, 0, -10500.0f, -11400.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = c.keeper_id, .x = -11950.0f, .z = 0.0f, .facing = 0, .action_state = c.keeper_state});
    MatchPlayer& m = kvtest::place_scenario_player({.id = kMate, .x = c.mate_x, .z = 60.0f, .facing = 0x8000});
    MatchPlayer* o = nullptr;
    if (c.opponent_x != 0.0f)
      o = &kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .z = 0.0f, .facing = 0x8000});
    g_active_player_pair[0].active = kMate;
    g_active_player_pair[0].second = 255;
    g_active_player_pair[1].active = o ? kOpponent : 255;
    kvtest::place_moving_ball(-11800.0f, -28.0f, 0.0f, 0x8000, 0);
    g_loose_ball.frames_since_touch = 100.0f;
    make_way_for_keeper(&k, kMate, c.flag);
    EXPECT_EQ(m.action_state == kEaseOff && m.sub_state == kGiveWay, c.mate_gives_way);
    if (c.mate_gives_way) {
      EXPECT_EQ(m.wait_timer, g_sim_rate.sim_fps);
    }
    if (o) {
      EXPECT_EQ(o->action_state == kEaseOff && o->sub_state == kGiveWay, c.opponent_gives_way);
    }
  }
}

// A keeper come off his line who stands at the ball's point: his team-mate
// beside it makes way, so the two do not both go for it.
TEST_P(MakeWayForKeeper, AKeeperComeOutToTheBallHasHisMateMakeWay) {
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = -11990.0f, .z = 0.0f, .facing = 0, .action_state = kActKeeperComeOut});
  MatchPlayer& m = kvtest::place_scenario_player({.id = kMate, .x = -11300.0f, .z = 60.0f, .facing = 0x8000});
  g_active_player_pair[0].active = kMate;
  g_active_player_pair[0].second = 255;
  g_active_player_pair[1].active = 255;
  kvtest::place_moving_ball(-11800.0f, -28.0f, 0.0f, 0x8000, 0);
  g_loose_ball.frames_since_touch = 100.0f;
  k.command_bits = 0x10000;
  g_ball.sim.x = k.x;
  g_ball.sim.z = k.z;
  // Still settling, he does not play the ball yet.
  keeper_fields::settle_countdown(&k) = 20;
  keeper_state_157_update(&k);
  EXPECT_EQ(k.action_state, kActKeeperComeOut);
  EXPECT_EQ(m.action_state, kEaseOff);
  EXPECT_EQ(m.sub_state, kGiveWay);
}

INSTANTIATE_TEST_SUITE_P(BothRates, MakeWayForKeeper, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
