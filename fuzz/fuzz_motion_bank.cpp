// Motion-bank validation: a bank block as it arrives from the archive is
// registered into the motion table, then every motion it gave is read the
// way the match reads it (record fields, windows, travel steps at frames
// around and past the end, contact points) and played a few frames; then the
// bank is freed. The bank is either the input bytes themselves (first byte
// odd) or a small writer-made bank with the input's words written over it,
// which reaches the per-record checks. Every motion must point into the
// block or be the standing motion's, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/characters/motion_banks.h"
#include "match/core/match_player.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

namespace {

constexpr int kArea = 2;
constexpr int kSlot = 7;  // ids from 1506: a bank of more than 48 motions runs past the table
constexpr int kFirst = 1506;

const std::vector<std::uint8_t>& base_bank() {
  static const std::vector<std::uint8_t> bank = writers::write_catalogue_bank(kFirst, 6);
  return bank;
}

void exercise(ArenaAddr base, ArenaAddr end) {
  MatchPlayer figure{};
  MotionPlayer mp{};
  for (int id = kFirst; id < kMotionIdCount; ++id) {
    const ArenaAddr rec = g_motion_table.records[id];
    if (!rec) continue;
    if ((rec < base || rec >= end) && rec != g_motion_table.records[kStandingMotion]) std::abort();
    const auto motion = static_cast<MotionId>(id);
    const std::int32_t length = motion_length(motion);
    (void)motion_window_span(motion);
    (void)frame_at_ratio(motion, 7777, false);
    for (int f : {-3, 0, 1, length / 2, length - 1, length, length + 5}) {
      (void)motion_travel_step(motion, f);
      motion_contact_point(&figure, motion, f, 0x1234, 1);
    }
    set_motion(&mp, motion, 3);
    for (int i = 0; i < 8; ++i) {
      advance_motion(&mp);
      wrap_motion_end(&mp);
    }
    play_next_motion(&mp);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    reset_motion_banks();
    return true;
  }();
  (void)ready;
  if (size == 0 || size > area_capacity(kArea) / 4) return 0;
  std::vector<std::uint8_t> bank;
  if (data[0] & 1) {
    bank.assign(data + 1, data + size);
  } else {
    // Pairs of (offset, value) words written over the writer's bank.
    bank = base_bank();
    for (std::size_t i = 1; i + 6 <= size; i += 6) {
      const std::uint32_t at = (data[i] | (data[i + 1] << 8)) % static_cast<std::uint32_t>(bank.size() - 3);
      std::memcpy(bank.data() + at, data + i + 2, 4);
    }
  }
  if (bank.empty()) return 0;
  const std::uint32_t live = area_live_blocks(kArea);
  reset_motion_table();
  auto* block = static_cast<std::uint8_t*>(heap_malloc_in(kArea, bank.size()));
  if (!block) std::abort();
  std::memcpy(block, bank.data(), bank.size());
  if (motion_bank_register(kSlot, block, static_cast<std::uint32_t>(bank.size()))) {
    const ArenaAddr base = arena_addr(g_motion_banks.slots[kSlot].data);
    exercise(base, base + g_motion_banks.slots[kSlot].size);
    free_motion_bank(kSlot);
    for (int id = 0; id < kMotionIdCount; ++id)
      if (g_motion_table.records[id]) std::abort();  // nothing points into freed memory
  } else {
    heap_free(block);
  }
  if (area_live_blocks(kArea) != live) std::abort();
  return 0;
}
