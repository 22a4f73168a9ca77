// Emulated main memory and its memory areas.
//
// The arena is one host block taken at start-up and never freed. Arena
// address 0 is a guard page (so 0 can mean null); main memory follows, then
// the block that area 23 borrows while the front end runs, then the replay
// ring's storage. Addresses handed to game records are offsets into this
// block; arena_ptr() is the only way back to a host pointer and checks the
// range.
//
// Each open area holds a heap in the manner of dlmalloc 2.7 with one fixed
// region: chunks carry a 4-byte size word (bit 0: previous chunk in use) in
// front of 16-byte aligned user memory; a free chunk also keeps its links
// (arena addresses of the next and previous free chunk of its bin) and a
// footer (its size, in the next chunk's prev-size word). Free chunks sit in
// 96 bins: exact bins below 256 bytes, then four bins per power of two.
// Allocation takes the best fit from the bins, else splits the top chunk;
// frees coalesce with free neighbours and the top at once. The region
// cannot grow: once the top is too small the allocation fails.
//
// Beside the in-band boundary tags, one bit per 16 bytes of the arena marks
// the user address of every live block. heap_free() refuses anything that
// is not such a block (a pointer into the middle of a block, a block freed
// twice, a block of a closed or reset area), so no bad free can corrupt a
// heap. The heap headers themselves are kept out of band; the first 928
// bytes of an open area stay reserved as the header's place.
#include "core/memory_area.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/byte_order.h"

namespace {

constexpr std::uint32_t kGuardSize = 0x1000;
constexpr std::uint32_t kPageSize = 4096;
constexpr std::uint32_t kMainMemoryOffset = kGuardSize;
constexpr std::uint32_t align_up(std::uint32_t v, std::uint32_t a) { return (v + a - 1) & ~(a - 1); }
constexpr std::uint32_t kFrontEndOffset = align_up(kMainMemoryOffset + kMainMemorySize, kPageSize);
constexpr std::uint32_t kReplayOffset = align_up(kFrontEndOffset + kFrontEndAreaSize, kPageSize);
constexpr std::uint32_t kArenaSize = align_up(kReplayOffset + kReplayBufferSize, kPageSize);

constexpr std::uint32_t kHeapHeaderSize = 928;
constexpr std::uint32_t kReplayAreaSize = 62 * kPageSize;
constexpr int kReplayArea = 15;
constexpr int kFrontEndArea = 23;
constexpr int kDefaultArea = 1;

// Chunk layout.
constexpr std::uint32_t kAlign = 16;
constexpr std::uint32_t kMinChunk = 16;
constexpr std::uint32_t kChunkOverhead = 4;
constexpr std::uint32_t kMemOffset = 8;  // user memory starts 8 bytes into the chunk
constexpr std::uint32_t kPrevInUse = 1;
constexpr std::uint32_t kSizeMask = ~(kAlign - 1);
// Requests of this size and above fail at once: far above any area, and low
// enough that a chunk size and its padding stay within 32 bits.
constexpr std::uint64_t kLargestRequest = 0x7fffffffu;
constexpr int kBinCount = 96;
constexpr int kSmallBinLimit = 256;

struct Heap {
  ArenaAddr start = 0;  // start of free space (area base + header)
  ArenaAddr end = 0;
  ArenaAddr brk = 0;    // 0 until the region is first taken
  std::uint32_t share_limit = 0;
  std::uint32_t live_blocks = 0;
  std::uint32_t total_blocks = 0;
  ArenaAddr top = 0;
  std::uint32_t top_size = 0;
  ArenaAddr bins[kBinCount] = {};
  std::uint32_t bin_map[kBinCount / 32] = {};
};

struct Area {
  ArenaAddr base = 0;
  std::uint32_t size = 0;
  bool open = false;
  Heap heap;
};

// The emulated memory. Reset: the arena contents at every init_main_memory;
// the host block itself lives for the process.
struct MainMemory {
  std::uint8_t* host = nullptr;
  std::uint8_t* live_map = nullptr;  // one bit per 16 bytes: a live block starts here
  int area_count = kMemoryAreaCount;
  Area areas[kMemoryAreaCount];
  int current_area = kDefaultArea;
};
MainMemory g_memory;

// Code-module slots. Reset by init_module_slots (once per session).
struct ModuleSlots {
  ArenaAddr table = 0;
  int count = 0;
  ModuleSlot slots[kModuleSlotCount];
};
ModuleSlots g_module_slots = [] {
  ModuleSlots m;
  for (ModuleSlot& s : m.slots) s = {-1, 0};
  return m;
}();

bool valid_area(int n) { return n >= 0 && n < kMemoryAreaCount; }

// --- raw arena words (callers pass addresses inside the arena) ---
std::uint32_t rd(ArenaAddr a) {
  assert(a + 4 <= kArenaSize);
  std::uint32_t v;
  std::memcpy(&v, g_memory.host + a, 4);
  return v;
}
void wr(ArenaAddr a, std::uint32_t v) {
  assert(a + 4 <= kArenaSize);
  std::memcpy(g_memory.host + a, &v, 4);
}

bool live_bit(ArenaAddr mem) { return (g_memory.live_map[mem >> 7] >> ((mem >> 4) & 7)) & 1; }
void set_live_bit(ArenaAddr mem, bool on) {
  std::uint8_t& b = g_memory.live_map[mem >> 7];
  std::uint8_t bit = static_cast<std::uint8_t>(1u << ((mem >> 4) & 7));
  b = on ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
}
void clear_live_bits(ArenaAddr from, std::uint32_t size) {
  // Whole bytes of the map where possible; both ends bit by bit.
  ArenaAddr a = from & ~(kAlign - 1);
  ArenaAddr e = from + size;
  while (a < e && (a & 127) != 0) { set_live_bit(a, false); a += kAlign; }
  if (a < e) {
    std::uint32_t bytes = (e - a) >> 7;
    std::memset(g_memory.live_map + (a >> 7), 0, bytes);
    a += bytes << 7;
  }
  while (a < e) { set_live_bit(a, false); a += kAlign; }
}

// --- chunks ---
std::uint32_t head(ArenaAddr p) { return rd(p + 4); }
std::uint32_t chunk_size(ArenaAddr p) { return head(p) & kSizeMask; }
void set_head(ArenaAddr p, std::uint32_t v) { wr(p + 4, v); }
bool prev_in_use(ArenaAddr p) { return head(p) & kPrevInUse; }
void set_prev_in_use(ArenaAddr p, bool on) {
  std::uint32_t h = head(p);
  set_head(p, on ? (h | kPrevInUse) : (h & ~kPrevInUse));
}

int bin_index(std::uint32_t size) {
  if (size < kSmallBinLimit) return static_cast<int>(size >> 4);
  int b = 31 - __builtin_clz(size);
  int idx = 16 + (b - 8) * 4 + static_cast<int>((size >> (b - 2)) & 3);
  return idx < kBinCount ? idx : kBinCount - 1;
}

void bin_insert(Heap& h, ArenaAddr p, std::uint32_t size) {
  int i = bin_index(size);
  ArenaAddr first = h.bins[i];
  wr(p + 8, first);
  wr(p + 12, 0);
  if (first) wr(first + 12, p);
  h.bins[i] = p;
  h.bin_map[i >> 5] |= 1u << (i & 31);
}

void bin_unlink(Heap& h, ArenaAddr p) {
  int i = bin_index(chunk_size(p));
  ArenaAddr fd = rd(p + 8), bk = rd(p + 12);
  if (bk) wr(bk + 8, fd); else h.bins[i] = fd;
  if (fd) wr(fd + 12, bk);
  if (!h.bins[i]) h.bin_map[i >> 5] &= ~(1u << (i & 31));
}

// Makes p a free chunk of the given size in its bin (keeps p's prev-in-use
// bit; the chunk after it learns that p is free).
void make_free(Heap& h, ArenaAddr p, std::uint32_t size) {
  set_head(p, size | (head(p) & kPrevInUse));
  wr(p + size, size);
  set_prev_in_use(p + size, false);
  bin_insert(h, p, size);
}

void take_region(Heap& h) {
  if (h.brk) return;
  h.brk = h.end;
  ArenaAddr top = align_up(h.start, kPageSize) + kMemOffset;
  if (top + kMinChunk > h.end) { h.top = 0; h.top_size = 0; return; }
  h.top = top;
  h.top_size = (h.end - top) & kSizeMask;
  set_head(h.top, h.top_size | kPrevInUse);
}

std::uint32_t request_to_chunk(std::uint64_t request) {
  std::uint64_t nb = (request + kChunkOverhead + kAlign - 1) & ~static_cast<std::uint64_t>(kAlign - 1);
  return static_cast<std::uint32_t>(nb < kMinChunk ? kMinChunk : nb);
}

// Releases a chunk whose live bit is already cleared: coalesce, then bin or
// give back to the top.
void release_chunk(Heap& h, ArenaAddr p) {
  std::uint32_t size = chunk_size(p);
  ArenaAddr next = p + size;
  if (!prev_in_use(p)) {
    std::uint32_t prev_size = rd(p);
    p -= prev_size;
    bin_unlink(h, p);
    size += prev_size;
  }
  if (next == h.top) {
    h.top = p;
    h.top_size += size;
    set_head(h.top, h.top_size | kPrevInUse);
    return;
  }
  if (!live_bit(next + kMemOffset)) {
    bin_unlink(h, next);
    size += chunk_size(next);
  }
  make_free(h, p, size);
}

ArenaAddr chunk_malloc(Heap& h, std::uint64_t request) {
  if (request >= kLargestRequest) return 0;
  std::uint32_t nb = request_to_chunk(request);
  take_region(h);
  if (!h.top) return 0;
  // Best fit from the bins: the smallest chunk of the first bin that holds
  // one large enough (any chunk of a later bin is large enough).
  for (int i = bin_index(nb); i < kBinCount; ++i) {
    std::uint32_t word = h.bin_map[i >> 5] >> (i & 31);
    if (!word) { i = (i | 31); continue; }
    if (!(word & 1)) { i += __builtin_ctz(word) - 1; continue; }
    ArenaAddr best = 0;
    std::uint32_t best_size = 0;
    for (ArenaAddr c = h.bins[i]; c; c = rd(c + 8)) {
      std::uint32_t s = chunk_size(c);
      if (s >= nb && (!best || s < best_size || (s == best_size && c < best))) {
        best = c;
        best_size = s;
      }
    }
    if (!best) continue;
    bin_unlink(h, best);
    std::uint32_t rest = best_size - nb;
    if (rest >= kMinChunk) {
      set_head(best, nb | (head(best) & kPrevInUse));
      ArenaAddr r = best + nb;
      set_head(r, rest | kPrevInUse);
      make_free(h, r, rest);
    } else {
      set_prev_in_use(best + best_size, true);
    }
    set_live_bit(best + kMemOffset, true);
    return best + kMemOffset;
  }
  if (h.top_size < nb + kMinChunk) return 0;
  ArenaAddr p = h.top;
  set_head(p, nb | (head(p) & kPrevInUse));
  h.top = p + nb;
  h.top_size -= nb;
  set_head(h.top, h.top_size | kPrevInUse);
  set_live_bit(p + kMemOffset, true);
  return p + kMemOffset;
}

ArenaAddr chunk_memalign(Heap& h, std::uint64_t alignment, std::uint64_t request) {
  if (alignment <= kAlign) return chunk_malloc(h, request);
  if (alignment & (alignment - 1)) {
    std::uint64_t a = 32;
    while (a < alignment) a <<= 1;
    alignment = a;
  }
  if (request >= kLargestRequest || alignment >= kLargestRequest) return 0;
  std::uint32_t nb = request_to_chunk(request);
  std::uint64_t padded = static_cast<std::uint64_t>(nb) + alignment + kMinChunk;
  if (padded >= kLargestRequest) return 0;
  ArenaAddr mem = chunk_malloc(h, padded);
  if (!mem) return 0;
  auto al = static_cast<std::uint32_t>(alignment);
  ArenaAddr p = mem - kMemOffset;
  if (mem % al) {
    ArenaAddr aligned = (mem + al - 1) & ~(al - 1);
    if (aligned - mem < kMinChunk) aligned += al;
    ArenaAddr np = aligned - kMemOffset;
    std::uint32_t lead = np - p;
    std::uint32_t new_size = chunk_size(p) - lead;
    set_head(np, new_size | kPrevInUse);
    set_head(p, lead | (head(p) & kPrevInUse));
    set_live_bit(mem, false);
    set_live_bit(aligned, true);
    release_chunk(h, p);
    p = np;
  }
  std::uint32_t size = chunk_size(p);
  if (size >= nb + kMinChunk) {
    set_head(p, nb | (head(p) & kPrevInUse));
    ArenaAddr r = p + nb;
    set_head(r, (size - nb) | kPrevInUse);
    release_chunk(h, r);
  }
  return p + kMemOffset;
}

enum class AllocKind { Malloc, Calloc, Memalign };

void* area_alloc(int n, AllocKind kind, std::uint64_t alignment, std::uint64_t size) {
  if (!valid_area(n) || !g_memory.areas[n].open) return nullptr;
  Heap& h = g_memory.areas[n].heap;
  ArenaAddr mem = kind == AllocKind::Memalign ? chunk_memalign(h, alignment, size) : chunk_malloc(h, size);
  if (!mem) return nullptr;
  ++h.live_blocks;
  ++h.total_blocks;
  void* p = g_memory.host + mem;
  if (kind == AllocKind::Calloc) std::memset(p, 0, static_cast<std::size_t>(size));
  return p;
}

void* any_area_alloc(AllocKind kind, std::uint64_t alignment, std::uint64_t size) {
  for (int i = 1; i < kMemoryAreaCount; ++i) {
    if (i == g_memory.current_area) continue;
    const Area& a = g_memory.areas[i];
    if (a.open && a.heap.share_limit >= size) {
      if (void* p = area_alloc(i, kind, alignment, size)) return p;
    }
  }
  return area_alloc(g_memory.current_area, kind, alignment, size);
}

void* in_area_alloc(int area, AllocKind kind, std::uint64_t alignment, std::uint64_t size) {
  int used = (valid_area(area) && g_memory.areas[area].open) ? area : g_memory.current_area;
  void* p = area_alloc(used, kind, alignment, size);
  if (!p && used != g_memory.current_area) p = area_alloc(g_memory.current_area, kind, alignment, size);
  return p;
}

bool checked_product(std::size_t count, std::size_t size, std::uint64_t* out) {
  if (count && size > UINT64_MAX / count) return false;
  *out = static_cast<std::uint64_t>(count) * size;
  return true;
}

void open_area_heap(int n, bool shared) {
  if (!valid_area(n)) return;
  Area& a = g_memory.areas[n];
  if (a.size == 0) return;
  a.heap = Heap{};
  a.heap.start = a.base + kHeapHeaderSize;
  a.heap.end = a.base + a.size;
  a.open = true;
  clear_live_bits(a.base, a.size);
  a.heap.share_limit = shared ? area_capacity(n) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Arena addresses
// ---------------------------------------------------------------------------

void* arena_ptr(ArenaAddr addr, std::size_t size) {
  if (addr == kNullAddr || !g_memory.host) return nullptr;
  if (addr >= kArenaSize || size > kArenaSize - addr) return nullptr;
  return g_memory.host + addr;
}

ArenaAddr arena_addr(const void* p) {
  if (!p || !g_memory.host) return kNullAddr;
  auto a = reinterpret_cast<std::uintptr_t>(p);
  auto b = reinterpret_cast<std::uintptr_t>(g_memory.host);
  if (a < b || a - b >= kArenaSize) return kNullAddr;
  return static_cast<ArenaAddr>(a - b);
}

bool in_arena(const void* p, std::size_t size) {
  ArenaAddr a = arena_addr(p);
  return a != kNullAddr && size <= kArenaSize - a;
}

std::uint32_t arena_read_u32(ArenaAddr addr) {
  const auto* p = static_cast<const std::uint8_t*>(arena_ptr(addr, 4));
  if (!p) return 0;
  return plat::load_u32_le(p);
}

bool arena_write_u32(ArenaAddr addr, std::uint32_t value) {
  auto* p = static_cast<std::uint8_t*>(arena_ptr(addr, 4));
  if (!p) return false;
  plat::store_u32_le(p, value);
  return true;
}

ArenaAddr main_memory_base() { return kMainMemoryOffset; }
ArenaAddr main_memory_end() { return kMainMemoryOffset + kMainMemorySize; }
ArenaAddr replay_buffer_storage() { return kReplayOffset; }

// ---------------------------------------------------------------------------
// Areas
// ---------------------------------------------------------------------------

void init_main_memory() {
  if (!g_memory.host) {
    g_memory.host = static_cast<std::uint8_t*>(std::aligned_alloc(kPageSize, kArenaSize));
    g_memory.live_map = static_cast<std::uint8_t*>(std::calloc(kArenaSize / 128, 1));
    if (!g_memory.host || !g_memory.live_map) std::abort();
  }
  std::memset(g_memory.host, 0, kArenaSize);
  std::memset(g_memory.live_map, 0, kArenaSize / 128);
  for (Area& a : g_memory.areas) a = Area{};
  g_memory.current_area = kDefaultArea;
  g_memory.area_count = kMemoryAreaCount;
}

void heap_set_area_count(int count) { g_memory.area_count = count; }

void init_memory_areas() {
  struct LayoutEntry {
    int area;
    std::uint32_t size;
  };
  static constexpr LayoutEntry kLayout[] = {
      {5, 0x2ce000}, {4, 0x41000},  {6, 0x201000}, {8, 0x19000},   {9, 0x15a000},
      {10, 0x17a000}, {12, 0xe7000}, {11, 0x100000}, {0, 0},        {21, 0x3f800},
      {2, 0x340000}, {3, 0x15000},  {13, 0x45d000}, {7, 0x1e6000},
  };
  init_main_memory();
  ArenaAddr b = align_up(main_memory_base(), 2048) | 2048;
  for (const LayoutEntry& e : kLayout) {
    set_memory_area(e.area, b, e.size);
    b += e.size;
  }
  set_memory_area(1, b, main_memory_end() - b);
  const Area& a8 = g_memory.areas[8];
  const Area& a10 = g_memory.areas[10];
  set_memory_area(16, a8.base, a10.base + a10.size - a8.base);
  for (int n : {0, 2, 3, 4, 5, 12, 13, 21}) open_memory_area(n);
  open_shared_memory_area(1);
  g_memory.current_area = kDefaultArea;
}

void set_memory_area(int n, ArenaAddr base, std::uint32_t size) {
  if (!valid_area(n)) return;
  g_memory.areas[n].base = base;
  g_memory.areas[n].size = size;
}

std::uint32_t area_size(int n) { return valid_area(n) ? g_memory.areas[n].size : 0; }

ArenaAddr area_base(int n) {
  if (!valid_area(n)) return 0;
  const Area& a = g_memory.areas[n];
  return (!a.open && a.size) ? a.base : 0;
}

ArenaAddr area_extent_base(int n) { return valid_area(n) ? g_memory.areas[n].base : 0; }
bool area_is_open(int n) { return valid_area(n) && g_memory.areas[n].open; }

std::uint32_t area_capacity(int n) {
  if (!area_is_open(n)) return 0;
  const Heap& h = g_memory.areas[n].heap;
  return h.end - h.start - 16;
}

std::uint32_t area_share_limit(int n) { return area_is_open(n) ? g_memory.areas[n].heap.share_limit : 0; }

void open_memory_area(int n) {
  open_area_heap(n, false);
}

void open_shared_memory_area(int n) { open_area_heap(n, true); }

void close_memory_area(int n) {
  if (!valid_area(n)) return;
  Area& a = g_memory.areas[n];
  if (a.size == 0) return;
  a.heap = Heap{};
  a.open = false;
  if (n == g_memory.current_area) {
    g_memory.current_area = kDefaultArea;
    lift_area_share_limit(kDefaultArea);
  }
}

void reset_memory_area(int n) {
  close_memory_area(n);
  open_memory_area(n);
}

void reset_memory_area_if_empty(int n) {
  if (area_is_open(n) && g_memory.areas[n].heap.live_blocks == 0) reset_memory_area(n);
}

void reset_area_5() { reset_memory_area(5); }

void switch_current_area(int n) {
  if (!valid_area(n)) return;
  if (area_is_open(g_memory.current_area)) g_memory.areas[g_memory.current_area].heap.share_limit = 0;
  lift_area_share_limit(n);
  g_memory.current_area = n;
}

void heap_set_current_area(int n) {
  if (!area_is_open(n)) return;
  g_memory.current_area = n;
  lift_area_share_limit(n);
}

int heap_current_area() { return g_memory.current_area; }

void set_area_share_limit(int n, std::uint32_t limit) {
  if (!area_is_open(n)) return;
  std::uint32_t cap = area_capacity(n);
  g_memory.areas[n].heap.share_limit = limit < cap ? limit : cap;
}

void lift_area_share_limit(int n) {
  if (area_is_open(n)) g_memory.areas[n].heap.share_limit = area_capacity(n);
}

std::uint32_t area_live_blocks(int n) { return area_is_open(n) ? g_memory.areas[n].heap.live_blocks : 0; }
std::uint32_t area_total_blocks(int n) { return area_is_open(n) ? g_memory.areas[n].heap.total_blocks : 0; }

int memory_area_of(ArenaAddr addr) {
  int last_closed = kNoMemoryArea;
  for (int i = 1; i < kMemoryAreaCount; ++i) {
    const Area& a = g_memory.areas[i];
    if (a.size == 0 || addr < a.base || addr - a.base >= a.size) continue;
    if (a.open) return i;
    last_closed = i;
  }
  return last_closed;
}

int memory_area_of(const void* p) {
  ArenaAddr a = arena_addr(p);
  return a ? memory_area_of(a) : kNoMemoryArea;
}

void open_replay_memory_area() {
  set_memory_area(kReplayArea, replay_buffer_storage() & ~(kPageSize - 1), kReplayAreaSize);
  open_memory_area(kReplayArea);
}

void close_replay_memory_area() { close_memory_area(kReplayArea); }

void open_front_end_areas() {
  for (int slot : {7, 8, 9}) clear_module_slot(slot);
  if (g_memory.host) std::memset(g_memory.host + kFrontEndOffset, 0, kFrontEndAreaSize);
  set_memory_area(kFrontEndArea, kFrontEndOffset, kFrontEndAreaSize);
  for (int n : {kFrontEndArea, 9, 10, 11}) open_memory_area(n);
  reset_area_5();
}

void close_front_end_areas() {
  for (int n : {kFrontEndArea, 9, 10, 11, 5}) close_memory_area(n);
  open_memory_area(5);
  set_memory_area(kFrontEndArea, 0, 0);
}

// ---------------------------------------------------------------------------
// Allocation
// ---------------------------------------------------------------------------

void* heap_malloc(std::size_t size) { return any_area_alloc(AllocKind::Malloc, 0, size); }

void* heap_calloc(std::size_t count, std::size_t size) {
  std::uint64_t total;
  if (!checked_product(count, size, &total)) return nullptr;
  return any_area_alloc(AllocKind::Calloc, 0, total);
}

void* heap_memalign(std::size_t alignment, std::size_t size) {
  return any_area_alloc(AllocKind::Memalign, alignment, size);
}

void* heap_malloc_in(int area, std::size_t size) { return in_area_alloc(area, AllocKind::Malloc, 0, size); }

void* heap_calloc_in(int area, std::size_t count, std::size_t size) {
  std::uint64_t total;
  if (!checked_product(count, size, &total)) return nullptr;
  return in_area_alloc(area, AllocKind::Calloc, 0, total);
}

void* heap_memalign_in(int area, std::size_t alignment, std::size_t size) {
  return in_area_alloc(area, AllocKind::Memalign, alignment, size);
}

bool heap_free(void* block) {
  if (!block) return true;
  ArenaAddr mem = arena_addr(block);
  if (!mem || (mem & (kAlign - 1))) return false;
  for (int i = 0; i < kMemoryAreaCount; ++i) {
    Area& a = g_memory.areas[i];
    if (!a.open || mem < a.heap.start || mem > a.heap.end) continue;
    Heap& h = a.heap;
    // Only the user address of a live block of this heap is accepted.
    if (!h.top || mem >= h.top || !live_bit(mem)) return false;
    ArenaAddr p = mem - kMemOffset;
    std::uint32_t size = chunk_size(p);
    if (p < align_up(h.start, kPageSize) || size < kMinChunk || p + size > h.top) return false;
    set_live_bit(mem, false);
    release_chunk(h, p);
    if (h.live_blocks) --h.live_blocks;
    return true;
  }
  return false;
}

int heap_free_if_managed(void* block) {
  if (!block) return 1;
  int n = memory_area_of(block);
  if (n != kNoMemoryArea && !g_memory.areas[n].open) return 0;
  heap_free(block);
  return 1;
}

void* calloc_game(std::size_t count, std::size_t size) {
  std::uint64_t total;
  if (!checked_product(count, size, &total)) return nullptr;
  void* p = heap_memalign_in(kDefaultArea, 128, total);
  if (p) std::memset(p, 0, static_cast<std::size_t>(total));
  return p;
}

void free_game(void* block) { heap_free(block); }

// ---------------------------------------------------------------------------
// Code-module slots
// ---------------------------------------------------------------------------

void init_module_slots() {
  for (ModuleSlot& s : g_module_slots.slots) s = {-1, 0};
}

void set_module_table(const ModuleTableEntry* entries, int count) {
  if (g_module_slots.table) heap_free(arena_ptr(g_module_slots.table, 1));
  g_module_slots.table = 0;
  g_module_slots.count = 0;
  if (!entries || count <= 0) return;
  void* block = heap_malloc(static_cast<std::size_t>(count) * 8);
  if (!block) return;
  ArenaAddr a = arena_addr(block);
  for (int i = 0; i < count; ++i) {
    arena_write_u32(a + 8 * i, entries[i].file_id);
    arena_write_u32(a + 8 * i + 4, entries[i].slot);
  }
  g_module_slots.table = a;
  g_module_slots.count = count;
}

int module_file_id(int module) {
  if (!g_module_slots.table || module < 0 || module >= g_module_slots.count) return -1;
  return static_cast<int>(arena_read_u32(g_module_slots.table + 8 * module));
}

int module_slot(int module) {
  if (!g_module_slots.table || module < 0 || module >= g_module_slots.count) return 0;
  return static_cast<int>(arena_read_u32(g_module_slots.table + 8 * module + 4));
}

int set_module_resident(int module) {
  if (!g_module_slots.table) return 0;
  int slot = module_slot(module);
  if (slot < 0 || slot >= kModuleSlotCount) return 0;
  g_module_slots.slots[slot] = {module, 1};
  return 1;
}

int slot_module(int slot) {
  return (slot >= 0 && slot < kModuleSlotCount) ? g_module_slots.slots[slot].module : -1;
}

std::uint32_t slot_state(int slot) {
  return (slot >= 0 && slot < kModuleSlotCount) ? g_module_slots.slots[slot].state : 0;
}

int slot_module_resident(int slot) { return slot_state(slot) == 1 ? 1 : 0; }

ModuleSlot* slot_entry(int slot) {
  return (slot >= 0 && slot < kModuleSlotCount) ? &g_module_slots.slots[slot] : nullptr;
}

void set_slot(int slot, int module, std::uint32_t state) {
  if (ModuleSlot* s = slot_entry(slot)) *s = {module, state};
}

void clear_slot_resident(int slot) {
  if (ModuleSlot* s = slot_entry(slot)) s->state = 0;
}

void clear_module_slot(int slot) {
  if (ModuleSlot* s = slot_entry(slot)) *s = {-1, 0};
}
