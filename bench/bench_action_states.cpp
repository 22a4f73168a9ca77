// The match frame with all 22 players in the action-state machine and the
// ball in play: nanoseconds per logic frame at 60 Hz, and the share of one
// 1/60 s frame that takes. Every 240 frames the ball is set rolling again
// from the centre so that the players keep chasing, easing off and standing.
#include <benchmark/benchmark.h>

#include <chrono>

#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"

namespace {

constexpr double kFrameNs = 1e9 / 60.0;
constexpr int kRestartEvery = 240;

void set_up_match() {
  reset_match_state();
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    p.id = static_cast<std::uint8_t>(i);
    p.motion_slot = static_cast<std::uint8_t>(i);
    g_motion_players.players[i].active = 1;
  }
  apply_sim_rate(0);
  fill_scaled_frame_table();
  set_match_random_state(2024);
  reset_play_state();
  reset_match_clock();
  start_period(0);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const int k = (id - 1) % 11;
    const float s = id <= 11 ? -1.0f : 1.0f;
    p.side = id <= 11 ? 0 : 1;
    p.team = p.side;
    p.squad_slot = static_cast<std::uint8_t>(k);
    p.role = k == 0 ? 0 : 5;
    p.x = s * (k == 0 ? 12500.0f : 1500.0f + static_cast<float>((k - 1) / 4) * 2600.0f);
    p.z = k == 0 ? 0.0f : static_cast<float>((k - 1) % 4) * 2200.0f - 3300.0f;
    p.facing = p.move_angle = id <= 11 ? 0 : 0x8000;
    p.action_state = 0;
  }
}

void roll_ball() {
  // A fresh period each time, so that the clock never ends the play.
  reset_match_clock();
  start_period(0);
  g_match_clock.added_time_running = 1;
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationOpenPlay);
  place_ball_at_rest(0.0f, 0.0f);
  g_ball.m.direction = static_cast<std::uint16_t>(match_random_below(0x10000));
  g_ball.m.speed = 9000;
  g_ball.m.flight_state = kBallRolling;
  g_ball_play.ball_owner = 0;
  g_ball_play.ball_controller = 0;
  simulate_ball_frames(prediction_length());
  for (int side = 0; side < 2; ++side) {
    set_pressing_pair_to_point(side, 0.0f, 0.0f);
    g_active_player_pair[side] = {.active = g_team_positions.pressing_pair[side][0],
                                  .second = g_team_positions.pressing_pair[side][1]};
  }
}

void BM_MatchFrameAllPlayersInMachine(benchmark::State& state) {
  set_up_match();
  roll_ball();
  int frames = 0;
  double ns = 0.0;
  std::int64_t timed = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    match_frame();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++timed;
    if (++frames == kRestartEvery) {
      state.PauseTiming();
      roll_ball();
      frames = 0;
      state.ResumeTiming();
    }
  }
  const double per_frame = timed ? ns / static_cast<double>(timed) : 0.0;
  state.counters["ns_per_logic_frame"] = per_frame;
  state.counters["share_of_60Hz_frame_pct"] = 100.0 * per_frame / kFrameNs;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchFrameAllPlayersInMachine);

}  // namespace

BENCHMARK_MAIN();
