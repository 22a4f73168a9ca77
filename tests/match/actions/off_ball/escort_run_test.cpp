// Action state 69: the escort run beside the first player of the active pair.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/off_ball/escort_run.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kMate = 9;     // T, the escorted first player
constexpr std::uint8_t kEscort = 10;  // the second player, in state 69
constexpr std::uint8_t kOpponent = 14;
constexpr std::uint8_t kRunState = 27;

class EscortFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  // T running at (tx, tz), the escort at (ex, ez) in state 69 beside him
  // (mode 2, kept toward -z), the loose ball rolling away toward -x.
  static MatchPlayer& escort_at(float tx, float tz, float ex, float ez, std::uint16_t sub = 1) {
    kvtest::place_scenario_player(
        {.id = kMate, .x = tx, .z = tz, .speed = 3000, .action_state = kRunState, .sub_state = 2});
    MatchPlayer& e = kvtest::place_scenario_player(
        {.id = kEscort, .x = ex, .z = ez, .speed = 2000, .action_state = 69, .sub_state = sub});
    e.control_kind = 2;
    e.receiver = kMate;
    escort_fields::escort_mode(&e) = 2;
    meeting_fields::play_angle(&e) = 0x4000;
    escort_fields::escorted_state(&e) = kRunState;
    e.wait_timer = 20;
    g_active_player_pair[0] = {kMate, kEscort};
    kvtest::place_moving_ball(tx - 3000.0f, -28.0f, tz, 0x8000, 1000);
    kvtest::refresh_player_geometry();
    return e;
  }
};

// The point beside T lies 1280 from him along the kept angle, or where the
// pitch ends.
TEST_F(EscortFixture, EscortPointStaysBesideTheMateAndOnThePitch) {
  struct Case {
    const char* what;
    float tx, tz;
    float want_x, want_z;
  };
  const Case cases[] = {
      {"in midfield", 0.0f, 0.0f, 0.0f, -1280.0f},
      {"at the touchline", 13000.0f, -8000.0f, 13000.0f, -kTouchLineZ},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& e = escort_at(c.tx, c.tz, c.tx + 100.0f, c.tz, 1);
    player_state_69_update(&e);
    EXPECT_NEAR(e.target_x, c.want_x, 16.0f) << c.what;
    EXPECT_NEAR(e.target_z, c.want_z, 16.0f) << c.what;
  }
}

TEST_F(EscortFixture, TheEscortEndsWhereItNoLongerMakesSense) {
  struct Case {
    const char* what;
    void (*arrange)(MatchPlayer& e);
    std::uint8_t state;
  };
  const Case cases[] = {
      {"the opponents have the ball",
       [](MatchPlayer& e) {
         g_ball_play.ball_owner = kOpponent;
         g_ball_play.out_of_possession[e.team & 1] = 1;
       },
       7},
      {"the mate left the active pair", [](MatchPlayer&) { g_active_player_pair[0] = {5, kEscort}; }, 7},
      {"he became the active player", [](MatchPlayer&) { g_active_player_pair[0] = {kEscort, kMate}; }, 1},
      {"patience ran out away from the mate",
       [](MatchPlayer& e) {
         escort_fields::escorted_state(&e) = 99;
         g_active_player_pair[0] = {5, kMate};
         e.wait_timer = 0;
       },
       7},
      {"the mate is near and the ball loose", [](MatchPlayer&) {}, 69},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& e = escort_at(0.0f, 0.0f, 600.0f, -600.0f);
    c.arrange(e);
    player_state_69_update(&e);
    EXPECT_EQ(e.action_state, c.state) << c.what;
  }
}

// The entry gives a second of patience; with T within 1024 and the ball
// loose it is refilled to a quarter second each frame.
TEST_F(EscortFixture, PatienceIsRefilledNearTheMate) {
  MatchPlayer& e = escort_at(0.0f, 0.0f, 600.0f, -600.0f, 0);
  player_state_69_update(&e);
  EXPECT_EQ(e.sub_state, 1);
  EXPECT_EQ(e.wait_timer, g_sim_rate.sim_fps / 4);
  EXPECT_EQ(e.chase_timer, 0);
}

}  // namespace
