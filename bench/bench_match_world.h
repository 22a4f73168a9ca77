// The open-play world the match benchmarks run in: 23 linked figures, a
// seeded match random stream, the clock running and the stack in open play;
// and a high, curling, spinning test ball, and the match frame timed with
// the ball relaunched every 60 frames.
#pragma once

#include <benchmark/benchmark.h>

#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"

namespace benchsupport {

// Seeded open play in the first period, its clock running.
inline void start_bench_play() {
  set_match_random_state(2024);
  reset_play_state();
  reset_match_clock();
  start_period(0);
  g_match_clock.added_time_running = 1;
  set_game_state(0, kPhasePlay);
  set_game_state(1, 1);
}

inline void setup_match_world() {
  reset_match_state();
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    g_match_players.slots[i].id = static_cast<std::uint8_t>(i);
    g_match_players.slots[i].motion_slot = static_cast<std::uint8_t>(i);
    g_motion_players.players[i].active = 1;
  }
  g_match_environment.wind_strength = 20;
  start_bench_play();
}

// A high, curling, spinning ball: flight, bounces and rolling in 224 frames.
inline void launch_test_ball() {
  MatchPlayer& kicker = g_match_players.slots[6];
  kicker.x = -3000.0f;
  kicker.z = 1000.0f;
  place_ball_at_rest(-3000.0f, 1000.0f);
  kick_ball(&kicker, 0x0400, 18000, 35);
  g_ball.m.curl = 40;
  g_ball.m.curl_side = 1;
}

// match_frame once per iteration, the ball relaunched every 60 frames.
inline void time_match_frames(benchmark::State& state) {
  launch_test_ball();
  int frames = 0;
  for (auto _ : state) {
    match_frame();
    if (++frames == 60) {
      state.PauseTiming();
      launch_test_ball();
      frames = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace benchsupport
