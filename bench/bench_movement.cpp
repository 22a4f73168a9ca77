// The movement step of 22 players per logic frame, beside the match frame:
// every player advances his motion, takes one locomotion step toward a
// wanted direction that swings round the pitch (so starts, gait changes,
// side-step runs and turn motions all come up) and moves along his move
// angle. The second benchmark runs match_frame in open play with the same
// players, to set the step's cost beside the frame's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_match_world.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace {

constexpr int kPlayers = 22;

void setup_world() {
  init_memory_areas();
  reset_motion_banks();
  reset_motion_table();
  for (int slot = 0; slot < 4; ++slot) {
    const std::vector<std::uint8_t> bytes = writers::write_base_motion_bank(slot);
    void* block = heap_malloc_in(1, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    motion_bank_register(slot, block, static_cast<std::uint32_t>(bytes.size()));
  }
  reset_match_state();
  apply_sim_rate(0);
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    p.id = static_cast<std::uint8_t>(i);
    p.motion_slot = static_cast<std::uint8_t>(i);
    MotionPlayer& mp = g_motion_players.players[i];
    init_motion_player(&mp, nullptr);
    mp.active = 1;
    mp.model_visible = 1;
    p.x = static_cast<float>((i % 6) * 1500 - 4000);
    p.z = static_cast<float>((i / 6) * 1500 - 3000);
    p.return_state = 255;
  }
  benchsupport::start_bench_play();
}

// Player i's wanted direction in frame f: a new heading every 90 frames,
// sharper for some players than for others.
std::uint16_t wanted(int i, unsigned f) {
  return static_cast<std::uint16_t>((f / 90 + static_cast<unsigned>(i)) * (0x2000u + 0x800u * (i % 5)));
}

void movement_step(unsigned frame) {
  for (int id = 1; id <= kPlayers; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    MotionPlayer* mp = motion_player_of(p);
    advance_motion(mp);
    const std::uint16_t a = wanted(id, frame);
    update_locomotion(&p, a, a, 6400, 2048);
    if (p.locomotion_timer) --p.locomotion_timer;
    if (p.first_touch_timer) --p.first_touch_timer;
    if (p.walk_turn_timer) --p.walk_turn_timer;
    move_player_by_speed(&p);
  }
}

void BM_MovementStep22Players(benchmark::State& state) {
  setup_world();
  unsigned frame = 0;
  for (auto _ : state) movement_step(frame++);
  benchmark::DoNotOptimize(g_match_players.slots[5].x);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("ns per logic frame");
}
BENCHMARK(BM_MovementStep22Players);

void BM_MatchFrameBeside(benchmark::State& state) {
  setup_world();
  for (auto _ : state) match_frame();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("ns per logic frame");
}
BENCHMARK(BM_MatchFrameBeside);

}  // namespace

BENCHMARK_MAIN();
