// 22 players' logic with both computer teams deciding, over a seeded minute
// of play. The match is the kvmatch one (seed 1, 60 frames per second, both
// sides the computer's); each iteration sets it up outside the timing, plays
// on to the first kick-off, then times one minute of logic frames (3600).
//
// Counters (processor time of the benchmark thread): ns_per_frame (one core), share_of_60hz_pct (of 1/60 s) and
// goal_share_pct (ns_per_frame against the 80 us goal; 100 is the goal).
// Where the frame goes: BM_TeamAiTick times the side-wide tick alone on the
// same minute's states, and BM_BallPlayerTasks the attacking task handlers
// of the side's ball player (flank attack, shot, take-on, runner pass,
// hold-and-relay, skill sequence, build-up) on frozen scenes of that minute.
//
// bench_ai_decisions --figures [--seed N] [--rate 60|50] [--minutes M] plays
// the whole kvmatch match instead and prints, beside the observer's table,
// the crosses of each side from either flank, the shot presses, the shots
// struck and the longest time a ball player stayed in one task step.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "match/harness/task_watch.h"

namespace {

constexpr int kMinuteFrames = 3600;
constexpr double kGoalNs = 80000.0;
constexpr double kFrameNs = 1.0e9 / 60.0;

// The thread's own processor time in ns: one core's work, whatever else
// the machine runs.
double cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1.0e9 + static_cast<double>(t.tv_nsec);
}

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
    const double t0 = cpu_ns();
    for (int i = 0; i < kMinuteFrames; ++i) frame();
    ns += cpu_ns() - t0;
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
    const double t0 = cpu_ns();
    team_ai_tick();
    ns += cpu_ns() - t0;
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
    const double t0 = cpu_ns();
    run_ai_task_handler(p);
    ns += cpu_ns() - t0;
    ++runs;
  }
  report(state, ns, runs);
}
BENCHMARK(BM_BallPlayerTasks);

int print_figures(int argc, char** argv) {
  kvtest::ObserverOptions o;
  o.minutes = 10;
  for (int i = 1; i + 1 < argc; ++i) {
    const unsigned long v = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--seed") == 0) o.seed = static_cast<std::uint32_t>(v);
    else if (std::strcmp(argv[i], "--rate") == 0) o.rate = v == 50 ? 50 : 60;
    else if (std::strcmp(argv[i], "--minutes") == 0 && v >= 5 && v <= 50 && v % 5 == 0) o.minutes = static_cast<int>(v);
  }
  kvtest::setup_observed_match(o);
  kvtest::MatchObserver observer(o);
  kvtest::TaskWatch watch;
  while (observer.step()) watch.step();
  const kvtest::TaskFigures& f = watch.figures();
  std::printf("seed %u, %d Hz, %d minutes\n", o.seed, o.rate, o.minutes);
  std::fputs(kvtest::format_report(observer.report()).c_str(), stdout);
  for (int team = 0; team < 2; ++team)
    std::printf("team %d: crosses from z<0 %d, from z>=0 %d; shot presses %d; shots struck %d\n", team,
                f.crosses[team][0], f.crosses[team][1], f.shot_presses[team], f.shot_kicks[team]);
  std::printf("longest task step: %.1f s (player %d, task %d, step %u)\n",
              static_cast<double>(f.longest_step_frames) / o.rate, f.longest_player, f.longest_task, f.longest_subtask);
  return observer.report().ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--figures") == 0) return print_figures(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
