// The whole machine on the pitch: from a kick-off, the player nearest the
// loose ball chases it down and controls it while the others ease off, for
// 3,000 frames with no figure stuck, the same at 60 and at 50 frames per
// second for the same seed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "match/actions/all_players.h"
#include "match/ai/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

constexpr int kFrames = 3000;
constexpr int kStuckFrames = 600;

struct RunResult {
  std::uint8_t first_owner = 0;
  int owner_frame = -1;
  // The first owner was running to meet the ball when he took it.
  bool owner_was_chasing = false;
  // Frames in which a side had more than one player running for the ball.
  int crowded_frames = 0;
  // Frames in which some player ran for the ball.
  int chase_frames = 0;
  std::uint8_t stuck_player = 0;
  std::uint64_t hash = 0;
};

// A kick-off: both sides in their halves, the taker plays the ball
// forward-left into the opposing half, where it rolls loose.
void set_up_kick_off(std::uint32_t seed, int fps_kind) {
  kvtest::reset_scenario(seed, fps_kind);
  // Figures run by their motions' travel.
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (int id = 1; id <= 22; ++id) {
    const int k = (id - 1) % 11;
    const float s = id <= 11 ? -1.0f : 1.0f;
    const float x = k == 0 ? 12500.0f : 1500.0f + static_cast<float>((k - 1) / 4) * 2600.0f;
    const float z = k == 0 ? 0.0f : static_cast<float>((k - 1) % 4) * 2200.0f - 3300.0f;
    kvtest::place_scenario_player({.id = static_cast<std::uint8_t>(id), .x = s * x, .z = z,
                                   .facing = static_cast<std::uint16_t>(id <= 11 ? 0 : kHalfTurn), .motion = 0,
                                   .action_state = 0});
  }
  // The kick-off pass has gone: the ball rolls from the centre spot into the
  // right side's half.
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0x1800, 9000);
  record_ball_touch(10);
  set_ball_state(1);
  // As at every restart, each side's active pair is its two players nearest
  // the ball.
  for (int side = 0; side < 2; ++side) {
    set_pressing_pair_to_point(side, 0.0f, 0.0f);
    g_active_player_pair[side] = {.active = g_team_positions.pressing_pair[side][0],
                                  .second = g_team_positions.pressing_pair[side][1]};
  }
  kvtest::refresh_player_geometry();
}

RunResult run_scenario(std::uint32_t seed, int fps_kind) {
  set_up_kick_off(seed, fps_kind);
  RunResult r;
  struct Track {
    std::uint8_t state;
    float x, z;
    int since;
  };
  std::array<Track, kMatchPlayerSlots> track{};
  float ball_x = g_ball.m.x, ball_z = g_ball.m.z;
  int ball_moved_frames = 0;
  const int frames = kFrames;
  std::array<std::uint8_t, kMatchPlayerSlots> before{};
  std::array<bool, kMatchPlayerSlots> chased{};
  for (int f = 0; f < frames; ++f) {
    for (int id = 1; id <= 22; ++id) before[static_cast<std::size_t>(id)] = g_match_players.slots[id].action_state;
    kvtest::run_scenario_frames(1);
    const bool ball_moves = g_ball.m.x != ball_x || g_ball.m.z != ball_z;
    ball_x = g_ball.m.x;
    ball_z = g_ball.m.z;
    ball_moved_frames = ball_moves ? ball_moved_frames + 1 : 0;
    int chasing[2] = {0, 0};
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state == 27) ++chasing[side_of_id(static_cast<std::uint8_t>(id))];
      if (p.action_state == 27 || p.action_state == 22) chased[static_cast<std::size_t>(id)] = true;
      Track& t = track[static_cast<std::size_t>(id)];
      if (t.state == p.action_state && t.x == p.x && t.z == p.z && ball_moves) {
        if (++t.since >= kStuckFrames && r.stuck_player == 0)
          r.stuck_player = static_cast<std::uint8_t>(id);
      } else {
        t = {p.action_state, p.x, p.z, 0};
      }
    }
    r.crowded_frames += (chasing[0] > 1) + (chasing[1] > 1);
    r.chase_frames += chasing[0] + chasing[1] > 0;
    const std::uint8_t owner = g_ball_play.ball_owner ? g_ball_play.ball_owner : g_ball_play.ball_controller;
    if (r.owner_frame < 0 && is_player_id(owner)) {
      r.first_owner = owner;
      r.owner_frame = f;
      // He went for it: running to the ball, or closing down, which goes
      // for a loose ball too, or meeting it with a first touch at the end
      // of such a run.
      r.owner_was_chasing = before[owner] == 27 || before[owner] == 22 || (before[owner] == 14 && chased[owner]);
    }
  }
  r.hash = match_state_hash();
  return r;
}

class LooseBallChase : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(LooseBallChase, NearestPlayerChasesAndControlsWhileOthersEaseOff) {
  const int fps_kind = GetParam();
  const RunResult r = run_scenario(2024, fps_kind);
  EXPECT_GT(r.chase_frames, 0) << "nobody went for the ball";
  EXPECT_GE(r.owner_frame, 0) << "the ball was never controlled";
  EXPECT_TRUE(r.owner_was_chasing) << "player " << int(r.first_owner) << " took the ball";
  EXPECT_EQ(r.crowded_frames, 0);
  EXPECT_EQ(r.stuck_player, 0) << "player " << int(r.stuck_player) << " stuck";
  // The same seed gives the same match.
  EXPECT_EQ(run_scenario(2024, fps_kind).hash, r.hash);
}

INSTANTIATE_TEST_SUITE_P(BothRates, LooseBallChase, ::testing::Values(0, 1));

}  // namespace
