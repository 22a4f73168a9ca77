// One step of the goal-net cloth while it swings after a push: 239 nodes and
// 413 springs.
#include <benchmark/benchmark.h>

#include "match/core/net_cloth.h"

namespace {

void BM_NetClothStep(benchmark::State& state) {
  setup_net_cloth();
  const float point[3] = {13930.0f, -300.0f, 10.0f};
  int n = 0;
  for (auto _ : state) {
    // A fresh push every 50 steps keeps the cloth swinging.
    if (n++ % 50 == 0) push_net_cloth(point, 1, 15);
    benchmark::DoNotOptimize(step_net_cloth(0, 0, 1.0f));
  }
}
BENCHMARK(BM_NetClothStep);

}  // namespace

BENCHMARK_MAIN();
