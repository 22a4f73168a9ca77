// Motion-player updates of a match's 23 figures per logic frame, on the
// generated base banks: every figure advances its motion one frame and reads
// the travel step of its frame; every eighth frame a figure starts a blended
// change (alternately between run loops keeping the gait phase and into a
// kick), so frame advances, blends and travel steps are all in the count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/characters/motion_banks.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace {

constexpr int kFigures = 23;

void load_base_banks() {
  init_memory_areas();
  reset_motion_banks();
  reset_motion_table();
  for (int slot = 0; slot < 4; ++slot) {
    const std::vector<std::uint8_t> bytes = writers::write_base_motion_bank(slot);
    void* block = heap_malloc_in(1, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    motion_bank_register(slot, block, static_cast<std::uint32_t>(bytes.size()));
  }
}

void BM_MotionPlayersFrame(benchmark::State& state) {
  load_base_banks();
  const MotionId loops[] = {17, 20, 21, 182, 191, 554};
  MotionPlayer players[kFigures];
  for (int i = 0; i < kFigures; ++i) {
    init_motion_player(&players[i], nullptr);
    set_motion(&players[i], loops[i % 6], static_cast<std::uint8_t>(i));
  }
  unsigned frame = 0;
  std::uint32_t travelled = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFigures; ++i) {
      MotionPlayer& mp = players[i];
      mp.pose_flipped = 0;
      advance_motion(&mp);
      if (((frame + static_cast<unsigned>(i)) & 7) == 0) {
        if (mp.motion_id == 53 || mp.played == kMotionPlayedToEnd) change_motion_blended(&mp, loops[(frame + i) % 6], mp.frame);
        else if ((frame & 8) != 0) change_motion_keep_phase(&mp, loops[(frame / 8 + i) % 6], static_cast<std::uint8_t>(frame & 1));
        else start_motion_blend(&mp, 53, 0, 4);
      }
      travelled += motion_travel_step(mp.motion_id, static_cast<int>(mp.frame)).speed_fraction;
    }
    ++frame;
  }
  benchmark::DoNotOptimize(travelled);
  state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_MotionPlayersFrame);

}  // namespace

BENCHMARK_MAIN();
