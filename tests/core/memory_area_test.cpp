/*
 * Exercises the arena allocator through its public calls: the layout of the areas, allocation and
 * freeing inside them, the choice of area when none is named, and the module slots kept beside
 * them. The areas, the current area and the slots are global state, so the fixture builds them
 * afresh before each test and tests may leave blocks behind. Tests compare the area a block landed
 * in, live counts and addresses rather than internal structures. The heaviest check is a seeded
 * random run that mirrors the allocator with a map of live blocks and compares the two as it goes.
 */
#include "core/memory_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

class MemoryAreaTest : public ::testing::Test {
 protected:
  // The module table's copy lives in an area, so the areas are set up first. The empty table makes
  // each test start without modules, which CodeModuleSlots relies on.
  void SetUp() override {
    init_memory_areas();
    init_module_slots();
    set_module_table(nullptr, 0);
  }
};

ArenaAddr addr_of(const void* p) { return arena_addr(p); }

// The layout's invariants, not a copy of its table: the areas with room tile
// main memory from an odd half page to its end without a gap or an overlap,
// in whole half pages; area 5 comes first and area 1, the largest, takes the rest;
// area 16 is the one alias, spanning whole areas from area 8 on.
TEST_F(MemoryAreaTest, LayoutTilesMainMemoryFromAnOddHalfPage) {
  struct Extent {
    ArenaAddr base;
    std::uint32_t size;
    int area;
  };
  std::vector<Extent> extents;
  // Area 16 overlaps other areas and an area of size 0 has no extent, so either would break the
  // neighbour comparison below.
  for (int n = 0; n < kMemoryAreaCount; ++n)
    if (n != 16 && area_size(n) > 0) extents.push_back({area_extent_base(n), area_size(n), n});
  ASSERT_GT(extents.size(), 2u);
  // Area numbers do not follow address order (area 5 is lowest, area 1 highest), so neighbours are
  // known only after sorting by base.
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.base < b.base; });
  EXPECT_EQ(extents.front().area, 5);
  // A remainder of 2048 within a 4096-byte page means the base lies on the second half of a page.
  EXPECT_EQ(extents.front().base % 4096, 2048u);
  EXPECT_GE(extents.front().base, main_memory_base());
  // The loop stops one short because the last extent has no neighbour; its end is compared with
  // the end of main memory instead.
  for (std::size_t i = 0; i + 1 < extents.size(); ++i) {
    EXPECT_EQ(extents[i].base + extents[i].size, extents[i + 1].base) << "after area " << extents[i].area;
    EXPECT_EQ(extents[i].size % 2048, 0u) << "area " << extents[i].area;
  }
  EXPECT_EQ(extents.back().area, 1);
  EXPECT_EQ(extents.back().base + extents.back().size, main_memory_end());
  for (const Extent& e : extents) EXPECT_LE(e.size, area_size(1)) << "area " << e.area;
  EXPECT_GT(area_size(1), 9u << 20);
  // Area 16 starts with area 8 and ends where one of the areas ends.
  const ArenaAddr alias_end = area_extent_base(16) + area_size(16);
  EXPECT_EQ(area_extent_base(16), area_extent_base(8));
  // Excluding area 8 requires the alias to reach past the area it starts with, so it has to span
  // at least two.
  EXPECT_TRUE(std::any_of(extents.begin(), extents.end(),
                          [&](const Extent& e) { return e.base + e.size == alias_end && e.area != 8; }));
  for (int n : {14, 15, 17, 18, 19, 20, 22, 23}) EXPECT_EQ(area_size(n), 0u) << n;
  EXPECT_EQ(area_size(kMemoryAreaCount), 0u);
  EXPECT_EQ(area_size(-1), 0u);
}

TEST_F(MemoryAreaTest, StartUpOpensTheFixedAreasAndMakesAreaOneCurrent) {
  // These areas are open but have a share limit of 0, so a request that names no area passes them
  // by until a limit is set.
  for (int n : {2, 3, 4, 5, 12, 13, 21}) {
    EXPECT_TRUE(area_is_open(n)) << n;
    EXPECT_EQ(area_share_limit(n), 0u) << n;
    EXPECT_EQ(area_base(n), kNullAddr) << n;
  }
  EXPECT_FALSE(area_is_open(0));
  EXPECT_TRUE(area_is_open(1));
  EXPECT_EQ(area_share_limit(1), area_capacity(1));
  // The capacity is the extent less 944 bytes: 928 at the front, before the first block, and 16
  // more. An extent of 4096 bytes would offer 3152.
  EXPECT_EQ(area_capacity(2), area_size(2) - 928 - 16);
  EXPECT_EQ(heap_current_area(), 1);
  // For a closed area area_base gives the start of its extent, while the open ones above give the
  // null address.
  for (int n : {6, 7, 8, 9, 10, 11}) {
    EXPECT_FALSE(area_is_open(n)) << n;
    EXPECT_EQ(area_base(n), area_extent_base(n)) << n;
  }
}

TEST_F(MemoryAreaTest, ArenaAccessorChecksBoundsAndRoundTrips) {
  EXPECT_EQ(arena_ptr(kNullAddr, 1), nullptr);
  ArenaAddr end = main_memory_end();
  // The last four bytes are the highest valid range of that length, so this catches an end check
  // that is off by one.
  ASSERT_NE(arena_ptr(end - 4, 4), nullptr);
  EXPECT_EQ(arena_addr(arena_ptr(end - 4, 4)), end - 4);
  // 0xfffffff0 + 32 wraps to 0x10 in 32 bits, and the next line's SIZE_MAX wraps in the same way
  // at full width. A bounds check on the wrapped sum would accept both.
  EXPECT_EQ(arena_ptr(0xfffffff0u, 32), nullptr);
  EXPECT_EQ(arena_ptr(0x10000, SIZE_MAX), nullptr);
  int outside = 0;
  EXPECT_EQ(arena_addr(&outside), kNullAddr);
  EXPECT_EQ(arena_addr(nullptr), kNullAddr);
  EXPECT_TRUE(arena_write_u32(end - 4, 0x11223344));
  EXPECT_EQ(arena_read_u32(end - 4), 0x11223344u);
  // Words are stored low byte first, so the first byte of 0x11223344 is 0x44.
  EXPECT_EQ(static_cast<std::uint8_t*>(arena_ptr(end - 4, 1))[0], 0x44);
  EXPECT_FALSE(arena_write_u32(0, 1));
}

// A seeded run of allocations and frees in one area: every block lies in the
// area, is aligned, overlaps no other, keeps its contents; the area refuses
// requests once full and gets all its room back when everything is freed.
void randomized_run(int area, std::uint32_t seed) {
  SCOPED_TRACE(::testing::Message() << "area " << area << " seed " << seed);
  reset_memory_area(area);
  ASSERT_TRUE(area_is_open(area));
  const ArenaAddr lo = area_extent_base(area) + 928;
  const ArenaAddr hi = area_extent_base(area) + area_size(area);
  std::mt19937 rng(seed);
  struct Block {
    std::uint32_t size;
    std::uint8_t tag;
  };
  std::map<ArenaAddr, Block> live;
  // Only the first and last 64 bytes are marked, where an overrun from a neighbour or the
  // allocator's own bookkeeping would land first. A 1000-byte block gets bytes 0 to 63 and 936 to
  // 999; at 128 bytes or less the two runs cover the whole block.
  auto fill = [](std::uint8_t* p, std::uint32_t n, std::uint8_t tag) {
    std::uint32_t k = n < 64 ? n : 64;
    std::memset(p, tag, k);
    std::memset(p + n - k, tag, k);
  };
  auto intact = [](const std::uint8_t* p, std::uint32_t n, std::uint8_t tag) {
    std::uint32_t k = n < 64 ? n : 64;
    for (std::uint32_t i = 0; i < k; ++i)
      if (p[i] != tag || p[n - 1 - i] != tag) return false;
    return true;
  };
  // Registers a block in the map after checking it. A failed ASSERT returns from this lambda only,
  // so the run goes on without that block in the map.
  auto check_new = [&](void* p, std::uint32_t size, std::uint32_t alignment) {
    ArenaAddr a = addr_of(p);
    ASSERT_NE(a, kNullAddr);
    EXPECT_GE(a, lo);
    EXPECT_LE(a + size, hi);
    EXPECT_EQ(a % alignment, 0u);
    // The live blocks are sorted and do not overlap each other, so checking the nearest one on
    // each side is enough. A repeated address is found as the next block and fails, since size is
    // at least 1.
    auto next = live.lower_bound(a);
    if (next != live.end()) {
      EXPECT_LE(a + size, next->first) << "overlaps the next block";
    }
    if (next != live.begin()) {
      auto prev = std::prev(next);
      EXPECT_LE(prev->first + prev->second.size, a) << "overlaps the previous block";
    }
    auto tag = static_cast<std::uint8_t>(rng());
    fill(static_cast<std::uint8_t*>(p), size, tag);
    live[a] = {size, tag};
  };
  // Needs a non-empty map, because the index is taken modulo its size; both callers test for that
  // first.
  auto free_one = [&]() {
    auto it = live.begin();
    std::advance(it, rng() % live.size());
    auto* p = static_cast<std::uint8_t*>(arena_ptr(it->first, it->second.size));
    EXPECT_TRUE(intact(p, it->second.size, it->second.tag)) << "block contents changed";
    EXPECT_TRUE(heap_free(p));
    live.erase(it);
  };

  // Random sizes and the later refusal checks scale with the capacity, so the same run suits small
  // and large areas.
  const std::uint32_t cap = area_capacity(area);
  int made = 0;
  for (int op = 0; op < 3000; ++op) {
    // Kinds 0 to 3 free a block, 4 to 8 allocate plainly and 9 allocates with an alignment. With
    // more allocations than frees the area tends to fill up.
    std::uint32_t kind = rng() % 10;
    if (kind < 4 && !live.empty()) {
      free_one();
      continue;
    }
    std::uint32_t size;
    // Mixes four size ranges so that small holes form between large blocks. The first three can
    // give 0, and so can the last, whose + 1 also keeps the divisor above zero; a capacity of
    // 160000 gives sizes up to 10000 there.
    switch (rng() % 4) {
      case 0: size = rng() % 80; break;
      case 1: size = rng() % 600; break;
      case 2: size = rng() % 8000; break;
      default: size = rng() % (cap / 16 + 1); break;
    }
    std::uint32_t alignment = 16;
    void* p;
    if (kind == 9) {
      // Gives 32, 64, 128, 256 or 512, all above the usual 16.
      alignment = 32u << (rng() % 5);
      p = heap_memalign_in(area, alignment, size);
    } else {
      p = heap_malloc_in(area, size);
    }
    if (!p) continue;  // full for this size
    ASSERT_EQ(memory_area_of(p), area);
    // A request for 0 bytes is recorded as 1 byte, so it too must have an address of its own and
    // room for a tag.
    check_new(p, size ? size : 1, alignment);
    ++made;
  }
  // Guards against an area that refuses nearly everything, which would pass the checks above
  // without testing much.
  EXPECT_GT(made, 1000);
  EXPECT_EQ(area_live_blocks(area), live.size());

  // Fill the area: the last requests fail with null and land nowhere else.
  int refused = 0;
  while (refused < 8) {
    // Sizes run from 16 to 4111. One refusal may only mean that a large size did not fit, so eight
    // are awaited while smaller requests keep filling the gaps.
    std::uint32_t size = 16 + rng() % 4096;
    void* p = heap_malloc_in(area, size);
    if (!p) {
      ++refused;
      continue;
    }
    ASSERT_EQ(memory_area_of(p), area);
    check_new(p, size, 16);
  }
  std::uint64_t used = 0;
  // Sums the requested sizes without headers or padding, so the bar is half the capacity rather
  // than all of it.
  for (const auto& [a, b] : live) used += b.size;
  EXPECT_GT(used, cap / 2) << "the area filled up before refusing";
  EXPECT_EQ(heap_malloc_in(area, cap + 1), nullptr);

  while (!live.empty()) free_one();
  EXPECT_EQ(area_live_blocks(area), 0u);
  // Everything coalesced back into one piece.
  void* whole = heap_malloc_in(area, cap - 4096 - 64);
  // The request leaves 4160 bytes of the capacity unused but is far larger than the pieces the run
  // asked for, so it succeeds only if freed neighbours were merged.
  EXPECT_NE(whole, nullptr);
  heap_free(whole);
}

TEST_F(MemoryAreaTest, RandomizedAllocateAndFreeInEveryArea) {
  for (int n = 0; n < kMemoryAreaCount; ++n) {
    if (n == 16 || area_size(n) == 0) continue;  // 16 spans 8..10
    // Make the area current so that the in-area fallback cannot hide a
    // failure in another area.
    reset_memory_area(n);
    switch_current_area(n);
    // The seed depends only on the area number, for example 1005 for area 5, so a failure repeats
    // exactly.
    randomized_run(n, 1000u + static_cast<std::uint32_t>(n));
    switch_current_area(1);
    close_memory_area(n);
  }
}

TEST_F(MemoryAreaTest, AnyAreaAllocationFollowsTheShareLimits) {
  void* a = heap_malloc(100);
  EXPECT_EQ(memory_area_of(a), 1);

  // Switching moves the full share limit along: the old current area drops to 0 and the new one
  // rises to its capacity.
  switch_current_area(2);
  EXPECT_EQ(heap_current_area(), 2);
  EXPECT_EQ(area_share_limit(1), 0u);
  EXPECT_EQ(area_share_limit(2), area_capacity(2));
  EXPECT_EQ(memory_area_of(heap_malloc(100)), 2);

  // With a limit of 256, area 3 takes the 200-byte request ahead of the current area, while 300
  // bytes go to area 2.
  set_area_share_limit(3, 256);
  EXPECT_EQ(memory_area_of(heap_malloc(200)), 3);
  EXPECT_EQ(memory_area_of(heap_malloc(300)), 2);
  set_area_share_limit(3, 0xffffffffu);
  EXPECT_EQ(area_share_limit(3), area_capacity(3));

  // A shared area that is full passes the request on.
  set_area_share_limit(3, 64);
  // A full area 3 makes heap_malloc_in fall back to area 2, so the first block found outside area
  // 3 ends the loop.
  while (memory_area_of(heap_malloc_in(3, 64)) == 3) {
  }
  EXPECT_EQ(memory_area_of(heap_malloc(64)), 2);
}

TEST_F(MemoryAreaTest, InAreaAllocationFallsBackToTheCurrentArea) {
  EXPECT_EQ(memory_area_of(heap_malloc_in(6, 64)), 1) << "area 6 is closed";
  EXPECT_EQ(memory_area_of(heap_malloc_in(99, 64)), 1);
  EXPECT_EQ(memory_area_of(heap_malloc_in(3, 64)), 3);
  EXPECT_EQ(memory_area_of(heap_malloc_in(3, area_capacity(3) + 1)), 1) << "too large for area 3";
  // Once area 3 is itself current there is nowhere left to fall back to, so the same oversized
  // request now gives null.
  switch_current_area(3);
  EXPECT_EQ(heap_malloc_in(3, area_capacity(3) + 1), nullptr);

  auto* z = static_cast<std::uint8_t*>(heap_calloc_in(4, 10, 10));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
  // The product of count and size does not fit in size_t, so it has to be refused before any
  // allocation.
  EXPECT_EQ(heap_calloc_in(4, SIZE_MAX / 2, 4), nullptr);
  EXPECT_EQ(heap_malloc_in(4, 0xffffffe0u), nullptr);

  // Area 3 is still current here, yet the block comes from area 1, on a 128-byte boundary.
  void* g = calloc_game(3, 50);
  EXPECT_EQ(memory_area_of(g), 1);
  EXPECT_EQ(arena_addr(g) % 128, 0u);
}

TEST_F(MemoryAreaTest, MemalignRaisesOddAlignmentsToAPowerOfTwo) {
  for (std::size_t al : {std::size_t{1}, std::size_t{16}, std::size_t{48}, std::size_t{100}, std::size_t{4096}}) {
    void* p = heap_memalign_in(2, al, 40);
    ASSERT_NE(p, nullptr);
    // 16 is the minimum, a power of two is kept, and others go up to the next one: 48 to 64 and
    // 100 to 128.
    std::size_t expect = al <= 16 ? 16 : (al == 48 ? 64 : (al == 100 ? 128 : al));
    EXPECT_EQ(arena_addr(p) % expect, 0u) << al;
  }
  EXPECT_EQ(area_live_blocks(2), 5u);
  // Space skipped to reach an alignment is not counted as a block of its own.
  EXPECT_EQ(area_total_blocks(2), 5u);
}

TEST_F(MemoryAreaTest, RequestsNearFourGigabytesFailInsteadOfWrapping) {
  const std::uint32_t live = area_live_blocks(1);
  // Adding 48 to 0xffffffd0, or 16 to 0xfffffff0, gives 0 in 32 bits. If header or padding were
  // added without a check, such a request would look tiny and succeed.
  for (std::size_t size : {std::size_t{0xffffffd0u}, std::size_t{0xffffffdfu}, std::size_t{0xfffffff0u}}) {
    EXPECT_EQ(heap_malloc_in(1, size), nullptr) << size;
    EXPECT_EQ(heap_memalign_in(1, 64, size), nullptr) << size;
  }
  EXPECT_EQ(area_live_blocks(1), live);
}

TEST_F(MemoryAreaTest, BadFreesAreRefused) {
  auto* p = static_cast<std::uint8_t*>(heap_malloc_in(2, 64));
  auto* q = static_cast<std::uint8_t*>(heap_malloc_in(2, 64));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(heap_free(nullptr));
  int host = 0;
  EXPECT_FALSE(heap_free(&host)) << "not in the arena";
  // The address lies in an open area but is not the start of a block, so the area alone is not
  // enough to accept a free.
  EXPECT_FALSE(heap_free(p + 16)) << "inside a block";
  EXPECT_FALSE(heap_free(arena_ptr(area_extent_base(6) + 4096, 16))) << "closed area";
  EXPECT_EQ(area_live_blocks(2), 2u);
  EXPECT_TRUE(heap_free(p));
  EXPECT_FALSE(heap_free(p)) << "freed twice";
  EXPECT_EQ(area_live_blocks(2), 1u);
  reset_memory_area(2);
  // The pointer dates from before the reset; accepting it would take the live count below zero.
  EXPECT_FALSE(heap_free(q)) << "its area was reset";
  EXPECT_EQ(area_live_blocks(2), 0u);
}

TEST_F(MemoryAreaTest, FreeIfManagedLeavesClosedAreasAlone) {
  open_memory_area(9);
  void* p = heap_malloc_in(9, 64);
  ASSERT_EQ(memory_area_of(p), 9);
  close_memory_area(9);
  EXPECT_EQ(heap_free_if_managed(p), 0);
  // Null counts as handled and gives 1, while a block in a closed area gives 0 and is left as it
  // is.
  EXPECT_EQ(heap_free_if_managed(nullptr), 1);
  void* q = heap_malloc_in(2, 64);
  EXPECT_EQ(heap_free_if_managed(q), 1);
  EXPECT_EQ(area_live_blocks(2), 0u);
}

TEST_F(MemoryAreaTest, AreaOfPrefersAnOpenArea) {
  // Offset 100 lies in the 928 bytes before the first block, so membership goes by the area's
  // extent and not by its blocks.
  ArenaAddr in9 = area_extent_base(9) + 100;
  EXPECT_EQ(memory_area_of(in9), 16) << "both closed: the last match";
  open_memory_area(9);
  EXPECT_EQ(memory_area_of(in9), 9);
  EXPECT_EQ(memory_area_of(area_extent_base(5)), 5);
  // The end address is one past the last byte and belongs to no area.
  EXPECT_EQ(memory_area_of(main_memory_end()), kNoMemoryArea);
  EXPECT_EQ(memory_area_of(ArenaAddr{1}), kNoMemoryArea);
}

TEST_F(MemoryAreaTest, ClosingAndResettingAreas) {
  switch_current_area(13);
  close_memory_area(13);
  EXPECT_EQ(heap_current_area(), 1) << "closing the current area makes area 1 current";
  EXPECT_FALSE(area_is_open(13));
  EXPECT_EQ(area_live_blocks(13), 0u);

  heap_set_current_area(13);
  EXPECT_EQ(heap_current_area(), 1) << "a closed area cannot become current";
  open_memory_area(13);
  heap_set_current_area(13);
  EXPECT_EQ(heap_current_area(), 13);
  EXPECT_EQ(area_share_limit(13), area_capacity(13));

  void* p = heap_malloc_in(4, 32);
  reset_memory_area_if_empty(4);
  EXPECT_EQ(area_live_blocks(4), 1u) << "not empty: kept";
  heap_free(p);
  reset_memory_area_if_empty(4);
  // The live count is already 0 after the free, so the total count is what shows the reset.
  EXPECT_EQ(area_total_blocks(4), 0u) << "empty: reset";

  heap_malloc_in(5, 32);
  reset_area_5();
  EXPECT_TRUE(area_is_open(5));
  EXPECT_EQ(area_live_blocks(5), 0u);

  open_memory_area(0);
  open_memory_area(-1);
  open_memory_area(24);
  EXPECT_FALSE(area_is_open(0));
}

TEST_F(MemoryAreaTest, FrontEndAndReplayAreas) {
  // Fills two slots beforehand so that their return to -1 shows that opening the front end areas
  // empties them.
  set_slot(7, 3, 1);
  set_slot(9, 4, 1);
  void* in5 = heap_malloc_in(5, 64);
  open_front_end_areas();
  EXPECT_EQ(slot_module(7), -1);
  EXPECT_EQ(slot_module(9), -1);
  // Area 23 has size 0 in the start-up layout and has room only between the open and close calls.
  EXPECT_EQ(area_size(23), kFrontEndAreaSize);
  EXPECT_EQ(area_extent_base(23) % 4096, 0u);
  for (int n : {23, 9, 10, 11, 5}) EXPECT_TRUE(area_is_open(n)) << n;
  EXPECT_EQ(area_live_blocks(5), 0u);
  EXPECT_FALSE(heap_free(in5));
  void* p = heap_malloc_in(23, 1000);
  EXPECT_EQ(memory_area_of(p), 23);
  close_front_end_areas();
  EXPECT_EQ(area_size(23), 0u);
  for (int n : {23, 9, 10, 11}) EXPECT_FALSE(area_is_open(n)) << n;
  EXPECT_TRUE(area_is_open(5));

  open_replay_memory_area();
  // This is 62 whole pages of 4096 bytes.
  EXPECT_EQ(area_size(15), 253952u);
  EXPECT_EQ(area_extent_base(15) % 4096, 0u);
  EXPECT_GE(area_extent_base(15) + area_size(15), replay_buffer_storage());
  EXPECT_LE(area_extent_base(15) + area_size(15), replay_buffer_storage() + kReplayBufferSize);
  EXPECT_EQ(memory_area_of(heap_malloc_in(15, 5000)), 15);
  close_replay_memory_area();
  EXPECT_FALSE(area_is_open(15));
}

TEST_F(MemoryAreaTest, CodeModuleSlots) {
  EXPECT_EQ(module_file_id(0), -1);
  EXPECT_EQ(module_slot(0), 0);
  EXPECT_EQ(set_module_resident(0), 0) << "no table";
  // Each entry pairs a file id with a slot, and a module's number is its index here: module 1 is
  // file 0x40001 in slot 12.
  const ModuleTableEntry table[] = {{0x40000, 3}, {0x40001, 12}, {0x40002, 13}};
  set_module_table(table, 3);
  EXPECT_EQ(module_file_id(1), 0x40001);
  EXPECT_EQ(module_file_id(3), -1);
  EXPECT_EQ(module_slot(1), 12);
  EXPECT_EQ(set_module_resident(1), 1);
  EXPECT_EQ(slot_module(12), 1);
  EXPECT_EQ(slot_module_resident(12), 1);
  EXPECT_EQ(set_module_resident(2), 0) << "slot 13 does not exist";
  // Clearing the resident mark resets only the slot's state; the module stays recorded until
  // clear_module_slot.
  clear_slot_resident(12);
  EXPECT_EQ(slot_state(12), 0u);
  EXPECT_EQ(slot_module(12), 1);
  clear_module_slot(12);
  EXPECT_EQ(slot_module(12), -1);
  EXPECT_EQ(slot_module(13), -1);
  EXPECT_EQ(slot_entry(13), nullptr);
  // The table copy lives in an area and is replaced, not leaked.
  std::uint32_t live_before = area_live_blocks(1);
  set_module_table(table, 2);
  EXPECT_EQ(area_live_blocks(1), live_before);
}

}  // namespace
