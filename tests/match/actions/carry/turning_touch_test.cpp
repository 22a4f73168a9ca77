// The turning first touch and the about-turn touch: a ball played along the
// ground at a standing player is turned with the first touch toward the
// wanted direction (the carrying state 2, in the sub-state of a small or a
// large turn by the size of the turn), never for a turn below 32; the
// about-turn touch answers "not for this ball" (0) or "tests passed, the
// motion does not meet it" (2) as it should. At 60 and 50 frames per
// second.
#include <gtest/gtest.h>

#include "match/actions/shared/all_players.h"
#include "match/actions/receive/first_touch_starters.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint8_t kReceiver = 6;
constexpr std::uint8_t kPasser = 7;
constexpr std::uint8_t kWaiting = 100;
constexpr std::uint16_t kBallDirection = 0;      // the ball runs +x at him
constexpr std::uint16_t kBack = 0x8000;          // back the way it came

class TurningTouch : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

MatchPlayer& set_up_pass(int fps_kind, std::int32_t ball_speed) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(2027, fps_kind);
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kReceiver, .x = 0.0f, .z = 0.0f, .facing = 0x8000, .motion = 0, .action_state = kWaiting});
  p.move_angle = 0x8000;
  p.return_state = 255;
  kvtest::place_moving_ball(-1400.0f, kBallRestHeight, 0.0f, kBallDirection, ball_speed);
  record_ball_touch(kPasser);
  set_ball_state(1);
  g_loose_ball.frames_since_touch = 60.0f;
  g_active_player_pair[0] = {.active = kReceiver, .second = kPasser};
  kvtest::refresh_player_geometry();
  return p;
}

// Frames until the starter, asked every frame as the ball comes, starts a
// motion (-1: never).
template <typename Start>
int frames_to_start(MatchPlayer& p, Start start) {
  for (int i = 0; i < 2 * g_sim_rate.sim_fps; ++i) {
    g_player_frame.player_frame_memo = 0;
    g_match_pads.current_direction = 0;
    if (start()) return i;
    kvtest::run_scenario_frames(1);
    p.action_state = kWaiting;
  }
  return -1;
}

TEST_P(TurningTouch, TheTurnDecidesTheTouch) {
  struct Case {
    const char* name;
    std::uint16_t wanted;
    bool must_start;
    std::initializer_list<std::uint16_t> sub_states;  // empty: never starts
  };
  // The turn b is the gap between the wanted direction and the way back. A
  // standing player's large turns may find no motion of the demo banks that
  // meets the ball; when one starts it is a large turn.
  const Case cases[] = {
      {"a quarter turn to his left (b 64)", 0xC000, true, {208, 210, 213}},
      {"on past him (b 128)", kBallDirection, false, {211, 212}},
      {"nearly straight back (b 16)", static_cast<std::uint16_t>(kBack + 0x800), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& p = set_up_pass(GetParam(), 9000);
    const std::uint32_t b = angle_gap(c.wanted, static_cast<std::uint16_t>(kBallDirection + 0x8000));
    const int frame = frames_to_start(p, [&] { return start_turning_touch(&p, c.wanted, b); });
    if (c.sub_states.size() == 0) {
      EXPECT_EQ(frame, -1);
      continue;
    }
    if (c.must_start) {
      ASSERT_GE(frame, 0) << "no turning touch started";
    }
    if (frame < 0) continue;
    EXPECT_EQ(p.action_state, 2);
    bool listed = false;
    for (std::uint16_t s : c.sub_states) listed = listed || p.sub_state == s;
    EXPECT_TRUE(listed) << p.sub_state;
    EXPECT_EQ(p.collision_class, 0);
    EXPECT_EQ(p.aim_angle_c, c.wanted) << "the wanted direction kept as the action factor";
  }
}

TEST_P(TurningTouch, AboutTurnAnswersByTheBall) {
  MatchPlayer& p = set_up_pass(GetParam(), 1200);
  // Too slow a ball: not for the about-turn.
  EXPECT_EQ(start_about_turn_touch(&p, kBallDirection, 0, 6, 1.0f), 0);
  // The wanted direction across the ball's path: not for it either.
  set_up_pass(GetParam(), 12000);
  EXPECT_EQ(start_about_turn_touch(&p, 0x4000, 0, 6, 1.0f), 0);
  EXPECT_EQ(p.action_state, kWaiting);
}

INSTANTIATE_TEST_SUITE_P(BothRates, TurningTouch, ::testing::Values(0, 1));

}  // namespace
