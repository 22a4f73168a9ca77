// The keeper's positioning questions at both rates: how far off his line he
// stands, when he may stand advanced, when he steps out to collect, which
// opponent reaches the ball first and whether a pad drives him.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/shared/ball_views.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_positioning.h"
#include "match/keeper/keeper_services.h"

namespace {

constexpr std::uint8_t kKeeper = 1;  // side 0: his goal at x = -13465
constexpr std::uint8_t kMate = 5;
constexpr std::uint8_t kOpponent = 20;
constexpr int kGoalkeepingWord = 6;
constexpr int kGoalkeepingBit = 21;

class KeeperPositioning : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(777, GetParam().fps_kind);
    g_active_player_pair[0] = {};
    g_active_player_pair[1] = {};
  }
  MatchPlayer& keeper_at(float x, float z, std::uint8_t state = kActKeeperPosition) {
    return kvtest::place_scenario_player({.id = kKeeper, .x = x, .z = z, .facing = 0, .action_state = state});
  }
  // The ball at rest at (x, z), its path held there, nobody's ball.
  static void ball_at(float x, float z) {
    kvtest::place_ball_held_path(x, 0.0f, z, 0, 0);
    g_ball_play.ball_owner = 0;
    g_ball_play.landing_point_x = kNoPoint;
  }
};

TEST_P(KeeperPositioning, StepOutDistanceGrowsWithTheBallAndShrinksWithAnObliqueWatch) {
  struct Case {
    const char* name;
    std::uint32_t ball_dist;
    std::uint16_t watch;  // the direction he watches; the line up the pitch is 0
    std::uint32_t goalkeeping;
    std::int32_t want;
  };
  const Case cases[] = {
      {"ball near: the least distance", 2000, 0, 100, 1024},
      {"square on: 3/10 of the ball distance", 10000, 0, 100, 3000},
      {"ball far: the most", 20000, 0, 100, 4608},
      {"watching 45 degrees off: half", 10000, 0x2000, 100, 1500},
      {"watching across the goal: the least", 10000, 0x6000, 100, 1024},
      {"slow reflexes: held to 1536", 20000, 0, 60, 1536},
      {"reflexes just quick enough", 20000, 0, 68, 4608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-13000.0f, 0.0f);
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, kGoalkeepingWord, kGoalkeepingBit, c.goalkeeping);
    k.ball_dist = c.ball_dist;
    k.action_param_f = c.watch;
    EXPECT_EQ(keeper_step_out_distance(&k), c.want);
  }
}

TEST_P(KeeperPositioning, MayStandAdvancedOnlyNearHisGoalWithNoOpponentNear) {
  struct Case {
    const char* name;
    int flag;
    float keeper_x;
    float ball_x;
    std::uint8_t owner;      // 0 nobody
    std::uint8_t toucher;    // last touch, 255 none
    std::uint16_t ball_state;
    std::int32_t v;
    float opponent_x;        // 0: no opponent near
    bool want;
  };
  const Case cases[] = {
      {"own side has the ball far upfield", 0, -12000.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, true},
      {"nobody's ball in midfield", 0, -12000.0f, -2000.0f, 0, kMate, kBallPassed, 600, 0.0f, false},
      {"the other side has it", 0, -12000.0f, -2000.0f, kOpponent, kOpponent, kBallPassed, 600, 0.0f, false},
      {"too far from his goal", 0, -9500.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, false},
      {"too far, but the wider reach", 1, -9500.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, true},
      {"an opponent within 4608", 0, -12000.0f, -2000.0f, kMate, kMate, kBallPassed, 600, -8000.0f, false},
      {"ball beyond 13465 of him", 0, -13000.0f, 800.0f, 0, 255, kBallPassed, 600, 0.0f, true},
      {"own deflection, target near", 0, -12000.0f, -10000.0f, 0, kMate, kBallDeflected, 1000, 0.0f, true},
      {"own deflection, target far", 0, -12000.0f, -10000.0f, 0, kMate, kBallDeflected, 5000, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(c.keeper_x, 0.0f);
    if (c.opponent_x != 0.0f)
      kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .z = 0.0f, .facing = 0x8000});
    ball_at(c.ball_x, 0.0f);
    g_ball.state = c.ball_state;
    g_ball_play.ball_owner = c.owner;
    g_ball_play.touch_ids[0] = c.toucher;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_may_stand_advanced(c.flag, c.v, &k), c.want);
  }
}

TEST_P(KeeperPositioning, CollectsABallComingToHimWhenTheAttackerIsNotCloser) {
  struct Case {
    const char* name;
    std::uint8_t state;
    bool hold;
    std::uint16_t watch_mode;
    std::uint16_t ball_state;
    float ball_x;
    std::int32_t landing_x;  // kNoPoint: none
    float opponent_x;        // 0: none near
    bool want;
  };
  const Case cases[] = {
      {"shot, nobody near", kActKeeperPosition, false, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, true},
      {"shot, attacker near, ball near him", kActKeeperPosition, false, 1, kBallShot, -11500.0f, kNoPoint, -11000.0f, true},
      {"shot, attacker near, ball far", kActKeeperPosition, false, 1, kBallShot, -9000.0f, kNoPoint, -11000.0f, false},
      {"shot beyond 6144 of him", kActKeeperPosition, false, 1, kBallShot, -5000.0f, kNoPoint, 0.0f, false},
      {"a pass, no landing point", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, kNoPoint, 0.0f, false},
      {"landing at his line", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, -13420, 0.0f, true},
      {"landing in front of his line", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, -12000, 0.0f, false},
      {"holding his spot", kActKeeperPosition, true, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
      {"no threat to his goal", kActKeeperPosition, false, 0, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
      {"not in the resting state", kActKeeperComeOut, false, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-12500.0f, 0.0f, c.state);
    k.aim_angle_c = c.watch_mode;
    // The opposing active player: near the keeper, or far upfield.
    kvtest::place_scenario_player(
        {.id = kOpponent, .x = c.opponent_x != 0.0f ? c.opponent_x : 2000.0f, .z = 300.0f, .facing = 0x8000});
    g_active_player_pair[1].active = kOpponent;
    ball_at(c.ball_x, 0.0f);
    g_ball.state = c.ball_state;
    g_ball_play.landing_point_x = c.landing_x;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_collect_check(&k, c.hold), c.want);
  }
}

TEST_P(KeeperPositioning, EarliestOpponentIsTheOneWhoseViewMeetsTheBallFirst) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  MatchPlayer& cand = kvtest::place_scenario_player({.id = 18, .x = -8000.0f, .z = 0.0f, .facing = 0x8000});
  MatchPlayer& presser = kvtest::place_scenario_player({.id = 19, .x = -8000.0f, .z = 500.0f, .facing = 0x8000});
  MatchPlayer& active = kvtest::place_scenario_player({.id = 20, .x = -8000.0f, .z = -500.0f, .facing = 0x8000});
  g_team_positions.pressing_pair[1][1] = presser.id;
  g_active_player_pair[1].active = active.id;
  auto view = [](const MatchPlayer& p, std::uint16_t frames) {
    set_player_ball_view(&p, -9000.0f, 0.0f, 0.0f, frames);
    stamp_player_ball_view(&p);
  };
  view(cand, 20);
  view(presser, 30);
  view(active, 30);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &cand) << "nobody meets it sooner";
  view(active, 10);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &active);
  view(presser, 5);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &presser) << "the pressing player is asked first";
  presser.action_state = kActMoveToTarget;
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &active) << "a player on his off-ball move is passed over";
}

TEST_P(KeeperPositioning, APadDrivesHimOnlyThroughALiveRowAndNotWithTheBall) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  EXPECT_FALSE(keeper_pad_driven(&k)) << "no row drives him";
  ControllerSlot& row = g_controller_slots.rows[2];
  row.controller_index = 0;
  row.driven_player_id = kKeeper;
  EXPECT_TRUE(keeper_pad_driven(&k));
  row.disabled = 1;
  row.first_player_id = 0;
  EXPECT_FALSE(keeper_pad_driven(&k)) << "a disabled row";
  row.first_player_id = kKeeper;
  EXPECT_TRUE(keeper_pad_driven(&k)) << "a disabled row that still names a player";
  row.disabled = 0;
  g_ball_play.ball_owner = kKeeper;
  EXPECT_FALSE(keeper_pad_driven(&k)) << "he has the ball";
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperPositioning, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
