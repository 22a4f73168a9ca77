// Action state 84: standing off while a player lies hurt and play goes on.
// The rules of who stands off as a table, the entry guard, the walk back to
// the target point and the return to play, each at both rates where frames
// run.
#include <string>

#include <gtest/gtest.h>

#include "match/actions/off_ball/injured_states.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_on_watch.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint16_t kStanding = static_cast<std::uint16_t>(StandOffStep::kStanding);
constexpr std::uint16_t kWalkBack = static_cast<std::uint16_t>(StandOffStep::kWalkBack);

void start_watch(std::uint8_t kind) {
  g_play_on_watch.watch_active = 1;
  g_play_on_watch.watch_kind = kind;
}

// Side 0's player 3 touched the ball last; the active players are 5 and 16.
void set_last_touch_and_pairs() {
  g_ball_play.touch_ids[0] = 3;
  g_active_player_pair[0].active = 5;
  g_active_player_pair[1].active = 16;
}

class StandOff : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    set_game_state(1, kSituationOpenPlay);
    set_last_touch_and_pairs();
    g_ball_play.ball_owner = 0;
    g_ball.state = kBallControlled;
    start_watch(1);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      kvtest::refresh_player_geometry();
      update_all_players();
    }
  }
};

// Who stands off, with side 0 the side of the newest toucher.
TEST(StandOffRules, WhoStandsOffByBallAndActivePlayer) {
  kvtest::reset_scenario();
  set_last_touch_and_pairs();
  const std::uint8_t away_kick_side1 = 16;
  struct Case {
    const char* what;
    std::uint8_t id;
    std::uint16_t ball_state;
    std::uint8_t owner;
    float kick_age_seconds;
    bool ball_toward_minus_x;
    bool stands_off;
  };
  const Case cases[] = {
      {"toucher's side, not active", 4, kBallControlled, 0, 5.0f, false, true},
      {"toucher's side, active, loose ball", 5, kBallControlled, 0, 5.0f, false, false},
      {"toucher's side, active, a pass travels", 5, kBallPassed, 0, 0.5f, false, true},
      {"toucher's side, active, a man on the ball", 5, kBallControlled, 9, 5.0f, false, true},
      {"other side, not active", 15, kBallControlled, 0, 5.0f, false, true},
      {"other side, active, loose ball", 16, kBallControlled, 0, 5.0f, false, false},
      {"other side, active, a man on the ball", 16, kBallControlled, 3, 5.0f, false, true},
      {"other side, active, a pass travels", 16, kBallPassed, 0, 0.5f, false, false},
      {"other side, active, throw-in just taken", 16, kBallThrownIn, 0, 1.9f, false, true},
      {"other side, active, throw-in two seconds old", 16, kBallThrownIn, 0, 2.0f, false, false},
      {"other side, active, set-piece kick going away", away_kick_side1, kBallSetPieceKick, 0, 0.5f, true, true},
      {"other side, active, set-piece kick coming at him", away_kick_side1, kBallSetPieceKick, 0, 0.5f, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ball.state = c.ball_state;
    g_ball_play.ball_owner = c.owner;
    g_loose_ball.frames_since_touch = c.kick_age_seconds * static_cast<float>(g_sim_rate.sim_fps);
    // Side 1 attacks toward -x: a ball deep in that half runs away from the
    // toucher's goal and toward the one side 1 attacks.
    g_ball.m.x = c.ball_toward_minus_x ? -8000.0f : 8000.0f;
    g_ball.m.direction = c.ball_toward_minus_x ? 0x8000 : 0;
    EXPECT_EQ(stand_off_rules_hold(&player_by_id(c.id)), c.stands_off);
  }
}

// Entering: only during the watch with players down, in play, and never for
// a player who lies or goes down hurt.
TEST_P(StandOff, EntersOnlyDuringTheWatchInPlay) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 4, .x = -2000.0f, .action_state = kActMoveToTarget});
  struct Case {
    const char* what;
    std::uint8_t active, kind, situation, state;
    bool enters;
  };
  const Case cases[] = {
      {"watch with players down", 1, 1, kSituationOpenPlay, kActMoveToTarget, true},
      {"both sides down", 1, 3, kSituationOpenPlay, kActMoveToTarget, true},
      {"no watch", 0, 1, kSituationOpenPlay, kActMoveToTarget, false},
      {"watch without players down", 1, 0, kSituationOpenPlay, kActMoveToTarget, false},
      {"a throw-in being set up", 1, 1, kSituationThrowIn, kActMoveToTarget, false},
      {"lying hurt", 1, 1, kSituationOpenPlay, kActPlayerDown, false},
      {"going down hurt", 1, 1, kSituationOpenPlay, kActInjured, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_play_on_watch.watch_active = c.active;
    g_play_on_watch.watch_kind = c.kind;
    set_game_state(1, c.situation);
    p.action_state = c.state;
    p.sub_state = 5;
    check_enter_state_84(&p);
    EXPECT_EQ(p.action_state == kActStandOff, c.enters);
    if (c.enters) {
      EXPECT_EQ(p.sub_state, kSubEntry);
    }
  }
}

// Pushed 512 or more off his target point he walks back to it and stands
// again once within 512; nearer than that he only stands.
TEST_P(StandOff, WalksBackToHisTargetThenStandsAgain) {
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = 4, .x = -2000.0f, .z = 0.0f, .speed = 3000, .motion = 20, .action_state = kActStandOff});
  p.target_x = -2000.0f + 500.0f;
  p.target_z = 0.0f;
  int frames = 0;
  for (; frames < 120 && !(p.sub_state == kStanding && p.speed == 0); ++frames) run(1);
  ASSERT_EQ(p.action_state, kActStandOff);
  EXPECT_EQ(p.sub_state, kStanding);
  for (int f = 0; f < 30; ++f) run(1);
  EXPECT_EQ(p.sub_state, kStanding) << "511 short of the target is near enough";
  const float start_x = p.x;

  p.target_x = p.x + 3000.0f;
  bool walked = false, back = false;
  for (int f = 0; f < 20 * g_sim_rate.sim_fps && !back; ++f) {
    run(1);
    ASSERT_EQ(p.action_state, kActStandOff);
    walked = walked || p.sub_state == kWalkBack;
    back = walked && p.sub_state != kWalkBack;
  }
  EXPECT_TRUE(walked);
  ASSERT_TRUE(back) << "he never reached his target";
  EXPECT_GT(p.x, start_x + 2000.0f);
  EXPECT_LT(p.target_x - p.x, kStandOffReach);
}

// When the watch ends, a driven player goes back to state 1, a computer one
// to state 7, in the first frame; the same when the rules stop holding.
TEST_P(StandOff, ReturnsToPlayWhenTheWatchEnds) {
  MatchPlayer& driven = kvtest::place_scenario_player({.id = 4, .x = -2000.0f, .action_state = kActStandOff});
  driven.controller_index = 0;
  MatchPlayer& computer = kvtest::place_scenario_player({.id = 6, .x = -2500.0f, .action_state = kActStandOff});
  computer.controller_index = 255;
  MatchPlayer& active = kvtest::place_scenario_player({.id = 16, .x = 2500.0f, .action_state = kActStandOff});
  active.controller_index = 255;
  kvtest::refresh_player_geometry();
  player_state_84_update(&driven);
  player_state_84_update(&computer);
  player_state_84_update(&active);
  EXPECT_EQ(driven.action_state, kActStandOff);
  EXPECT_EQ(computer.action_state, kActStandOff);
  // The opposing active player with the ball loose is back in play at once.
  EXPECT_EQ(active.action_state, kActMoveToTarget);
  EXPECT_EQ(active.sub_state, kSubEntry);

  g_play_on_watch.watch_active = 0;
  player_state_84_update(&driven);
  player_state_84_update(&computer);
  EXPECT_EQ(driven.action_state, kActRunWithBall);
  EXPECT_EQ(computer.action_state, kActMoveToTarget);
  EXPECT_EQ(driven.sub_state, kSubEntry);
  EXPECT_EQ(computer.sub_state, kSubEntry);
}

INSTANTIATE_TEST_SUITE_P(Rates, StandOff, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The run bits go only to a field player receiving or running to the ball
// during the watch, and not while a throw-in travels.
TEST(StandOffRunBits, OnlyForReceiversDuringTheWatch) {
  kvtest::reset_scenario();
  MatchPlayer& p = player_by_id(4);
  struct Case {
    const char* what;
    std::uint8_t watch, role, state;
    std::uint16_t ball_state;
    bool bits;
  };
  const Case cases[] = {
      {"receiving a pass", 1, 5, kActReceivePass, kBallPassed, true},
      {"running to meet the ball", 1, 5, kActRunToBall, kBallControlled, true},
      {"moving to his target", 1, 5, kActMoveToTarget, kBallPassed, false},
      {"a throw-in travels", 1, 5, kActReceivePass, kBallThrownIn, false},
      {"the keeper", 1, 0, kActReceivePass, kBallPassed, false},
      {"no watch", 0, 5, kActReceivePass, kBallPassed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_play_on_watch.watch_active = c.watch;
    p.role = c.role;
    p.action_state = c.state;
    g_ball.state = c.ball_state;
    p.command_bits = 0x10;
    add_run_bits_in_stand_off(&p);
    EXPECT_EQ(p.command_bits, c.bits ? 0xa10u : 0x10u);
  }
}

}  // namespace
