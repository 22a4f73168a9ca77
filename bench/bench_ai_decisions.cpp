// 22 players' logic with both computer teams deciding, over a seeded minute
// of play. The match is the kvmatch one (seed 1, 60 frames per second, both
// sides the computer's); each iteration sets it up outside the timing, plays
// on to the first kick-off, then times one minute of logic frames (3600).
//
// Counters: ns_per_frame (one core), share_of_60hz_pct (of 1/60 s) and
// goal_share_pct (ns_per_frame against the 80 us goal; 100 is the goal).
// Where the frame goes: BM_TeamAiTick times the side-wide tick alone on the
// same minute's states, and BM_BallPlayerTasks the attacking task handlers
// of the side's ball player (flank attack, shot, take-on, runner pass,
// hold-and-relay, skill sequence, build-up) on frozen scenes of that minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/fade.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/match_observer.h"
#include "match/harness/match_harness.h"

namespace {

constexpr int kMinuteFrames = 3600;
constexpr double kGoalNs = 80000.0;
constexpr double kFrameNs = 1.0e9 / 60.0;

void start_match() {
  kvtest::ObserverOptions o;
  o.seed = 1;
  o.minutes = 10;
  kvtest::setup_observed_match(o);
  while (!(get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay)) {
    match_frame();
    draw_screen_fade();
  }
}

void frame() {
  match_frame();
  draw_screen_fade();
}

void report(benchmark::State& state, double ns, std::int64_t frames) {
  const double per = frames > 0 ? ns / static_cast<double>(frames) : 0.0;
  state.counters["ns_per_frame"] = per;
  state.counters["share_of_60hz_pct"] = 100.0 * per / kFrameNs;
  state.counters["goal_share_pct"] = 100.0 * per / kGoalNs;
}

void BM_SeededMinuteBothTeamsDeciding(benchmark::State& state) {
  double ns = 0.0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start_match();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMinuteFrames; ++i) frame();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    frames += kMinuteFrames;
  }
  report(state, ns, frames);
}
BENCHMARK(BM_SeededMinuteBothTeamsDeciding)->Unit(benchmark::kMillisecond)->Iterations(3);

// The minute's states, one every 30 frames.
std::vector<kvtest::MatchSnapshot>& minute_states() {
  static std::vector<kvtest::MatchSnapshot> states;
  if (states.empty()) {
    start_match();
    for (int i = 0; i < kMinuteFrames; ++i) {
      frame();
      if (i % 30 == 0) states.push_back(kvtest::capture_match());
    }
  }
  return states;
}

void BM_TeamAiTick(benchmark::State& state) {
  auto& states = minute_states();
  std::size_t k = 0;
  double ns = 0.0;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_match_state = states[k++ % states.size()];
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    team_ai_tick();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++ticks;
  }
  report(state, ns, ticks);
}
BENCHMARK(BM_TeamAiTick);

void BM_BallPlayerTasks(benchmark::State& state) {
  static constexpr std::int32_t kTasks[] = {kTaskFlankAttack, kTaskShot,      kTaskTakeOn,  kTaskRunnerPass,
                                            kTaskHoldAndRelay, kTaskSkillSequence, kTaskBuildUp};
  auto& states = minute_states();
  std::size_t k = 0;
  double ns = 0.0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_match_state = states[k % states.size()];
    const std::uint8_t holder = g_ball_play.ball_owner;
    const std::int32_t task = kTasks[(k / states.size()) % (sizeof(kTasks) / sizeof(kTasks[0]))];
    ++k;
    MatchPlayer* p = holder != 0 ? &player_by_id(holder) : nullptr;
    if (p != nullptr) {
      p->ai_task = task;
      p->ai_subtask = 0;
    }
    state.ResumeTiming();
    if (p == nullptr) continue;
    const auto t0 = std::chrono::steady_clock::now();
    run_ai_task_handler(p);
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  report(state, ns, runs);
}
BENCHMARK(BM_BallPlayerTasks);

}  // namespace

BENCHMARK_MAIN();
