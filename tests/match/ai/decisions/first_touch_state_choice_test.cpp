// The first-touch state a player takes as the ball arrives: in his own half
// the first-time kick (10) or nothing, by who drives him, the ball's height
// and a counted shot press; the gate on touching the ball, the reach test
// of the opponents' half and a start there.
#include <gtest/gtest.h>

#include "match/ai/decisions/first_touch_state_choice.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kPlayer = 5;   // side 0, attacking +x
constexpr std::uint8_t kStriker = 9;  // side 0
constexpr std::uint8_t kNone = 255;
constexpr std::uint32_t kShootPress = 0x8000;
// The moving balls of the table drop as they come in: faster than a
// settled ball may rise or fall.
constexpr float kDropping = 3200.0f;

struct Case {
  const char* name;
  float player_x;        // the ball is held at (player_x + ball_ahead, 0)
  float ball_ahead;
  float ball_height;     // negative upward
  std::int32_t ball_speed;
  std::uint8_t control;  // kControlPad or a computer kind
  std::uint8_t state;    // his action state before the choice
  std::uint32_t presses;
  int shot_counts;
  std::uint8_t owner;    // ball owner id, 0 none
  std::uint8_t expected;
};

// A reach ability of 0 puts the "high ball" line at 131 and the "very high"
// line at 310.
const Case kCases[] = {
    {"another player holds the ball", -3000.0f, 300.0f, -100.0f, 0, kControlComputerMate, kActStand, 0, 0, 15, kNone},
    {"computer player, own half", -3000.0f, 2000.0f, -100.0f, 0, kControlComputerMate, kActStand, 0, 0, 0,
     kActFirstTimeKick},
    {"computer player, own half, high ball far off", -3000.0f, 5000.0f, -900.0f, 3000, kControlComputerTeam,
     kActStand, 0, 0, 0, kActFirstTimeKick},
    {"computer player building a gauge kick", -3000.0f, 300.0f, -100.0f, 0, kControlComputerMate, kActGaugeKick, 0,
     0, 0, kNone},
    {"pad player, settled ball, no press", -3000.0f, 300.0f, -100.0f, 0, kControlPad, kActStand, 0, 1, 0, kNone},
    {"pad player, shot press counted", -3000.0f, 3000.0f, -100.0f, 0, kControlPad, kActStand, kShootPress, 1, 0,
     kActFirstTimeKick},
    {"pad player, shot press not counted", -3000.0f, 3000.0f, -100.0f, 0, kControlPad, kActStand, kShootPress, 0, 0,
     kNone},
    {"pad player, shot press beyond 3072", -4000.0f, 3200.0f, -100.0f, 0, kControlPad, kActStand, kShootPress, 1, 0,
     kNone},
    {"pad player, high ball near him", -3000.0f, 900.0f, -200.0f, 3000, kControlPad, kActStand, 0, 0, 0,
     kActFirstTimeKick},
    {"pad player, high ball far off", -3000.0f, 2000.0f, -200.0f, 3000, kControlPad, kActStand, kShootPress, 1, 0,
     kNone},
    {"pad player, very high ball far off", -3000.0f, 2000.0f, -400.0f, 3000, kControlPad, kActStand, 0, 0, 0,
     kActFirstTimeKick},
    {"pad player, ball below the high line, moving", -3000.0f, 2000.0f, -120.0f, 3000, kControlPad, kActStand,
     kShootPress, 1, 0, kActFirstTimeKick},
    {"opponents' half, ball out of reach", 3000.0f, 2000.0f, -100.0f, 0, kControlComputerMate, kActStand, 0, 0, 0,
     kNone},
};

class FirstTouchStateChoice : public ::testing::TestWithParam<int> {};

TEST_P(FirstTouchStateChoice, OwnHalfAndGatesByTable) {
  for (const Case& c : kCases) {
    kvtest::reset_scenario(7, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = c.player_x, .action_state = c.state});
    kvtest::place_ball_held_path(c.player_x + c.ball_ahead, c.ball_height, 0.0f, 0, c.ball_speed);
    g_ball.m.vertical_speed = c.ball_speed != 0 ? kDropping : 0.0f;
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(100));
    g_ball_play.ball_owner = c.owner;
    p.control_kind = c.control;
    p.new_press_bits = c.presses;
    const std::uint8_t before = p.action_state;
    EXPECT_EQ(static_cast<int>(choose_first_touch_state(&p, c.shot_counts)), c.expected) << c.name;
    // The state chosen is entered at its start; none leaves him as he was.
    if (c.expected == kNone) {
      EXPECT_EQ(static_cast<int>(p.action_state), before) << c.name;
    } else {
      EXPECT_EQ(static_cast<int>(p.action_state), c.expected) << c.name;
      EXPECT_EQ(p.sub_state, kSubEntry) << c.name;
    }
  }
}

// Just after the other side touched the ball he may not touch it yet.
TEST_P(FirstTouchStateChoice, WaitsAfterAnOpponentsTouch) {
  kvtest::reset_scenario(7, GetParam());
  MatchPlayer& p = kvtest::place_scenario_player({.id = kPlayer, .x = -3000.0f});
  kvtest::place_ball_held_path(-2000.0f, -100.0f, 0.0f, 0, 0);
  p.control_kind = kControlComputerMate;
  g_ball_play.touch_ids[0] = 15;
  g_loose_ball.frames_since_touch = static_cast<float>(g_scaled_frames.entry[24] - 1);
  EXPECT_EQ(static_cast<int>(choose_first_touch_state(&p, 0)), kNone);
  g_loose_ball.frames_since_touch = static_cast<float>(g_scaled_frames.entry[24]);
  EXPECT_EQ(static_cast<int>(choose_first_touch_state(&p, 0)), kActFirstTimeKick);
}

// In the opponents' half near goal, a ball dropping at him from in front at
// knee height fits none of the volleys or the header but is met by the kick
// at goal: the volleyed shot (39), entered.
TEST_P(FirstTouchStateChoice, OpponentsHalfBallFromInFrontIsVolleyedAtGoal) {
  kvtest::reset_scenario(7, GetParam());
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kStriker, .x = 9000.0f, .facing = 0, .speed = 3000, .action_state = kActMoveToTarget});
  kvtest::place_moving_ball(9600.0f, -300.0f, 0.0f, 0x8000, 6000);
  g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(100));
  p.control_kind = kControlComputerTeam;
  kvtest::refresh_player_geometry();
  EXPECT_EQ(static_cast<int>(choose_first_touch_state(&p, 0)), kActVolleyShot);
  EXPECT_EQ(static_cast<int>(p.action_state), kActVolleyShot);
  kvtest::reset_motion_world();
}

INSTANTIATE_TEST_SUITE_P(BothRates, FirstTouchStateChoice, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "At60Hz" : "At50Hz"; });

}  // namespace
