// A received rolling ball, stopped, turned with and carried forward by the
// on-ball routines: the ball is stopped at the receiver's feet, he turns to
// face the attacked goal, starts the carry and knocks the ball on, and the
// ball never leaves his reach while he runs. The receiver's action state is
// one without a handler, so the test plays the handler's part and the match
// frame does the rest (motions, movement, the ball). The run is the same at
// 60 and 50 frames per second for one seed, and twice the same seed gives
// the same match bit for bit.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/shared/stopping.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kReceiver = 6;
// An action state no handler serves: the test steps the receiver itself.
constexpr std::uint8_t kDrivenState = 100;
// The farthest the ball may be from the carrier and still be at his feet:
// the reach of the ball-out-of-reach test.
constexpr std::uint32_t kCarryReach = 896;

// The carrier steers for a point this far ahead.
constexpr std::int32_t kSteerDistance = 2048;

bool ball_behind(const MatchPlayer& p, std::uint16_t forward) {
  return p.ball_dist > 48 && angle_gap(p.ball_angle, forward) > 32;
}

struct CarryRun {
  bool stopped = false;
  int stop_frame = -1;
  bool turned = false;
  int touches = 0;
  std::uint32_t worst_gap = 0;
  float start_x = 0.0f, end_x = 0.0f;
  std::uint64_t hash = 0;
};

CarryRun run_receive_and_carry(std::uint32_t seed, int fps_kind, int seconds) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(seed, fps_kind);
  // Side 0 attacks +x; the pass comes from his own half and he receives it
  // facing it, back to the attacked goal.
  kvtest::place_scenario_player(
      {.id = kReceiver, .x = 0.0f, .z = 0.0f, 
       .facing = 0x8000, .motion = 0, .action_state = kDrivenState});
  // Everybody else stands where he is parked: a defender closing him down
  // would take the ball off him, a team-mate running into space would draw
  // a pass, and only the carry is under test here.
  for (std::uint8_t id = 1; id <= 22; ++id)
    if (id != kReceiver) g_match_players.slots[id].action_state = kDrivenState;
  kvtest::place_moving_ball(-1800.0f, kBallRestHeight, 40.0f, 0, 10000);
  record_ball_touch(17);
  set_ball_state(1);
  g_active_player_pair[0] = {.active = kReceiver, .second = 7};
  kvtest::refresh_player_geometry();
  CarryRun r;
  MatchPlayer& p = g_match_players.slots[kReceiver];
  const std::uint16_t forward = p.attack_angle;
  enum { kWait, kStop, kCarry } phase = kWait;
  const int frames = seconds * g_sim_rate.sim_fps;
  for (int f = 0; f < frames; ++f) {
    switch (phase) {
      case kWait:
        // The ball reaches his feet: he takes it dead.
        if (p.ball_dist < 128) {
          g_ball_play.ball_controller = p.id;
          kick_ball(&p, p.facing, 0, 0);
          g_ball_play.ball_owner = p.id;
          turn_and_stop_motion(&p, p.facing);
          r.stop_frame = f;
          phase = kStop;
        }
        break;
      case kStop:
        if (stop_player_motion(&p, 0)) {
          r.stopped = p.ball_dist < kCarryReach;
          r.start_x = p.x;
          start_ball_carry(&p, 0);
          phase = kCarry;
        }
        break;
      case kCarry:
        if (p.ball_dist < 64) r.touches += knock_ball_on(&p, forward);
        // He runs at the ball until it is ahead of him (dragging it round
        // when it lies behind), then on toward the goal he attacks.
        steer_player_motion(&p, ball_behind(p, forward) ? p.ball_angle : forward, forward, p.carry_top_speed,
                            kSteerDistance);
        r.worst_gap = std::max(r.worst_gap, p.ball_dist);
        if (angle_gap(p.facing, forward) < 22) r.turned = true;
        break;
    }
    kvtest::run_scenario_frames(1);
  }
  r.end_x = p.x;
  r.hash = match_state_hash();
  return r;
}

class ReceiveAndCarry : public ::testing::TestWithParam<kvtest::RateCase> {};

TEST_P(ReceiveAndCarry, StopsTurnsAndCarriesTheBallForwardWithinReach) {
  const CarryRun r = run_receive_and_carry(2024, GetParam().fps_kind, 8);
  ASSERT_GE(r.stop_frame, 0) << "the ball never reached him";
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.turned) << "he did not come round to face the attacked goal";
  EXPECT_GE(r.touches, 3) << "the ball was not knocked on";
  EXPECT_LE(r.worst_gap, kCarryReach) << "the ball got away from him";
  EXPECT_GT(r.end_x - r.start_x, 2000.0f) << "he did not carry the ball forward";
}

TEST_P(ReceiveAndCarry, SameSeedSameMatch) {
  const CarryRun a = run_receive_and_carry(99, GetParam().fps_kind, 6);
  const CarryRun b = run_receive_and_carry(99, GetParam().fps_kind, 6);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.touches, b.touches);
}

INSTANTIATE_TEST_SUITE_P(BothRates, ReceiveAndCarry, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace

