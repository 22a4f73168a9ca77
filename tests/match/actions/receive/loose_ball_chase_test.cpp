// The whole machine on the pitch: from a kick-off, the player nearest the
// loose ball chases it down and controls it while the others ease off, for
// 3,000 frames with no figure stuck, the same at 60 and at 50 frames per
// second for the same seed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"

namespace {

constexpr int kFrames = 3000;
constexpr int kStuckFrames = 600;

struct RunResult {
  std::uint8_t first_owner = 0;
  int owner_frame = -1;
  // The first owner was running to meet the ball when he took it.
  bool owner_was_chasing = false;
  std::uint8_t owner_state = 0;  // his action state the frame before
  // Frames in which a player outside his side's active pair ran for the
  // ball (the pair's second man may run with the first when an opponent
  // closes in, the rest ease off). A player the pair has just left, in the
  // middle of another team-mate's update, eases off at his next update: the
  // frame of the hand-over does not count him. Nor does the frame a player
  // getting up beside the ball goes for it (he may, wherever the pair is):
  // his chase's first step makes him his side's active player.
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
  ActivePlayerPair last_pair[2] = {g_active_player_pair[0], g_active_player_pair[1]};
  for (int f = 0; f < frames; ++f) {
    for (int id = 1; id <= 22; ++id) before[static_cast<std::size_t>(id)] = g_match_players.slots[id].action_state;
    kvtest::run_scenario_frames(1);
    const bool ball_moves = g_ball.m.x != ball_x || g_ball.m.z != ball_z;
    ball_x = g_ball.m.x;
    ball_z = g_ball.m.z;
    ball_moved_frames = ball_moves ? ball_moved_frames + 1 : 0;
    int chasing[2] = {0, 0};
    int outsiders[2] = {0, 0};
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      const int side = side_of_id(static_cast<std::uint8_t>(id));
      const ActivePlayerPair& pair = g_active_player_pair[side];
      const bool handed_over = (last_pair[side].active == id || last_pair[side].second == id) &&
                               pair.active != id && pair.second != id;
      const bool rose_to_chase = before[static_cast<std::size_t>(id)] == 17;
      if (p.action_state == 27 && !handed_over) {
        ++chasing[side];
        if (pair.active != id && pair.second != id && !rose_to_chase) ++outsiders[side];
      }
      if (p.action_state == 27 || p.action_state == 22) chased[static_cast<std::size_t>(id)] = true;
      Track& t = track[static_cast<std::size_t>(id)];
      // The keepers hold their place until their own control step decides
      // for them (not in place yet); only the outfield players are watched.
      const bool keeper = p.role == 0;
      if (t.state == p.action_state && t.x == p.x && t.z == p.z && ball_moves && !keeper) {
        if (++t.since >= kStuckFrames && r.stuck_player == 0)
          r.stuck_player = static_cast<std::uint8_t>(id);
      } else {
        t = {p.action_state, p.x, p.z, 0};
      }
    }
    r.crowded_frames += (outsiders[0] > 0) + (outsiders[1] > 0) + (chasing[0] > 2) + (chasing[1] > 2);
    last_pair[0] = g_active_player_pair[0];
    last_pair[1] = g_active_player_pair[1];
    r.chase_frames += chasing[0] + chasing[1] > 0;
    const std::uint8_t owner = g_ball_play.ball_owner ? g_ball_play.ball_owner : g_ball_play.ball_controller;
    if (r.owner_frame < 0 && is_player_id(owner)) {
      r.first_owner = owner;
      r.owner_frame = f;
      r.owner_state = before[owner];
      // He went for it: running to the ball, or closing down, which goes
      // for a loose ball too; or he met a ball deflected toward him (the
      // meeting state, entered this frame), or met it with a first touch at
      // the end of such a run.
      r.owner_was_chasing = before[owner] == 27 || before[owner] == 22 ||
                            g_match_players.slots[owner].action_state == 14 || (before[owner] == 14 && chased[owner]);
    }
  }
  r.hash = match_state_hash();
  return r;
}

class LooseBallChase : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(LooseBallChase, NearestPlayerChasesAndControlsWhileOthersEaseOff) {
  const int fps_kind = GetParam().fps_kind;
  const RunResult r = run_scenario(2024, fps_kind);
  EXPECT_GT(r.chase_frames, 0) << "nobody went for the ball";
  EXPECT_GE(r.owner_frame, 0) << "the ball was never controlled";
  EXPECT_TRUE(r.owner_was_chasing) << "player " << int(r.first_owner) << " took the ball from state "
                                   << int(r.owner_state);
  EXPECT_EQ(r.crowded_frames, 0);
  EXPECT_EQ(r.stuck_player, 0) << "player " << int(r.stuck_player) << " stuck";
  // The same seed gives the same match.
  EXPECT_EQ(run_scenario(2024, fps_kind).hash, r.hash);
}

INSTANTIATE_TEST_SUITE_P(BothRates, LooseBallChase, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace

namespace {

// A player who has just stopped a rolling ball with a deflecting touch and
// is left with it lying loose beside him when his motion ends (the ball
// still marked as his claim, nobody on it, nobody else near).
struct StoppedBallRun {
  bool ran = false;       // he went into the run to the ball
  bool played = false;    // he took or played the ball
  int frames = -1;        // frames until he did
};

StoppedBallRun run_stopped_ball(int fps_kind) {
  kvtest::reset_scenario(77, fps_kind);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  constexpr std::uint8_t kId = 21;
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = kId, .x = 2000.0f, .z = 0.0f, .facing = 0, .motion = 799, .action_state = 14, .sub_state = 16});
  p.control_kind = 1;
  p.return_state = 255;  // nothing interrupted
  g_active_player_pair[1] = {.active = kId, .second = 255};
  kvtest::place_moving_ball(2400.0f, kBallRestHeight, 0.0f, 0, 0);
  record_ball_touch(kId);
  g_ball_play.ball_controller = kId;
  kvtest::refresh_player_geometry();
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  StoppedBallRun r;
  const int limit = 3 * g_sim_rate.sim_fps;
  for (int f = 0; f < limit && r.frames < 0; ++f) {
    kvtest::run_scenario_frames(1);
    r.ran = r.ran || p.action_state == 27;
    if (g_ball_play.ball_owner == kId || g_ball.m.x != bx || g_ball.m.z != bz) {
      r.played = true;
      r.frames = f;
    }
  }
  return r;
}

}  // namespace

TEST_P(LooseBallChase, PlayerWhoStoppedTheBallGoesForItWhenItLiesLooseBesideHim) {
  const StoppedBallRun r = run_stopped_ball(GetParam().fps_kind);
  EXPECT_TRUE(r.ran) << "he never ran to the ball";
  EXPECT_TRUE(r.played) << "the ball still lies where he left it after 3 s";
}
