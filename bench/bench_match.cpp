// Match core benchmarks: one full 224-frame ball prediction, and logic frames
// per second of match_frame in open play with the ball in flight.
#include <benchmark/benchmark.h>

#include "bench_match_world.h"

#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "modes/team_data.h"

namespace {

using benchsupport::launch_test_ball;
void setup_world() { benchsupport::setup_match_world(); }

void BM_BallPrediction224(benchmark::State& state) {
  setup_world();
  launch_test_ball();
  for (auto _ : state) {
    simulate_ball_frames(kPredictionFrames);
    benchmark::DoNotOptimize(g_ball.prediction.x[kPredictionFrames - 1]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallPrediction224);

// The per-frame determinism hash over the whole match state.
void BM_MatchStateHash(benchmark::State& state) {
  setup_world();
  launch_test_ball();
  for (auto _ : state) benchmark::DoNotOptimize(match_state_hash());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchStateHash);

void BM_MatchFrameBallInFlight(benchmark::State& state) {
  setup_world();
  benchsupport::time_match_frames(state);
}
BENCHMARK(BM_MatchFrameBallInFlight);

}  // namespace

BENCHMARK_MAIN();
