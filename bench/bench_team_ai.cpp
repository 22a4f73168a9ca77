// The match frame of a computer-against-computer match: 22 players with both
// sides' team-AI ticks, positioning jobs and decisions, the ball and the
// referee, timed per logic frame on one core (the goal: at most 80 us).
// The match is the kvmatch one (seed 1, 60 frames per second); the frames
// timed start at the first kick-off and run on through restarts; when the
// match ends it is set up again outside the timing. The geometry pass of
// the all-players update, the frame's biggest single part, is timed alone
// on the kick-off field.
#include <benchmark/benchmark.h>

#include "core/fade.h"
#include "match/actions/shared/player_geometry.h"
#include "match/core/match_frame.h"
#include "match/harness/match_observer.h"

namespace {

void start_match() {
  kvtest::ObserverOptions o;
  o.seed = 1;
  o.minutes = 50;
  kvtest::setup_observed_match(o);
  while (!(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay)) {
    match_frame();
    draw_screen_fade();
  }
}

void BM_MatchFrameBothTeamAi(benchmark::State& state) {
  start_match();
  int frames = 0;
  for (auto _ : state) {
    match_frame();
    draw_screen_fade();
    if (++frames == 20000) {
      state.PauseTiming();
      start_match();
      frames = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchFrameBothTeamAi)->Unit(benchmark::kMicrosecond);

void BM_PlayerGeometryPass(benchmark::State& state) {
  start_match();
  for (auto _ : state) {
    const PlayerGeometryPass pass;
    for (int slot = 1; slot <= 22; ++slot) pass.update(&g_match_players.slots[slot]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerGeometryPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
