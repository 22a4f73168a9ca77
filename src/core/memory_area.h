// Emulated main memory, its 24 numbered memory areas with their heaps, and
// the code-module slots.
//
// The whole emulated memory is one arena taken from the operating system at
// start-up. Every 32-bit address the game keeps (fixed-up block pointers,
// load-completion words, memory-file names, replay records) is an ArenaAddr:
// an offset into that arena, 0 meaning null. `arena_ptr` is the one checked
// way from an ArenaAddr to a host pointer; `arena_addr` goes back.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Arena addresses
// ---------------------------------------------------------------------------

using ArenaAddr = std::uint32_t;
inline constexpr ArenaAddr kNullAddr = 0;

// Size of the emulated main memory, and of area 23's separate block.
inline constexpr std::uint32_t kMainMemorySize = 0x1dbb800;
inline constexpr std::uint32_t kFrontEndAreaSize = 0x380000;
inline constexpr int kMemoryAreaCount = 24;
inline constexpr int kNoMemoryArea = 255;

// Host pointer of [addr, addr + size) when that range lies wholly inside the
// arena and addr is not null; nullptr otherwise. Requires init_main_memory.
void* arena_ptr(ArenaAddr addr, std::size_t size);
template <typename T>
T* arena_ptr_as(ArenaAddr addr, std::size_t count = 1) {
  return static_cast<T*>(arena_ptr(addr, sizeof(T) * count));
}
// Arena address of a host pointer into the arena; kNullAddr for nullptr or a
// pointer outside the arena.
ArenaAddr arena_addr(const void* p);
// Whether [p, p + size) lies wholly inside the arena.
bool in_arena(const void* p, std::size_t size);
// Little-endian 32-bit word access by arena address (checked; a bad address
// reads 0 and writes nothing, and returns false).
std::uint32_t arena_read_u32(ArenaAddr addr);
bool arena_write_u32(ArenaAddr addr, std::uint32_t value);

// Arena addresses of main memory: [main_memory_base, main_memory_end).
ArenaAddr main_memory_base();
ArenaAddr main_memory_end();
// The replay ring's storage (300 frames of 852 bytes) lies in the arena too,
// since area 15 reuses it as a heap between matches.
inline constexpr std::uint32_t kReplayBufferSize = 300 * 852;
ArenaAddr replay_buffer_storage();

// ---------------------------------------------------------------------------
// Areas
// ---------------------------------------------------------------------------

void init_main_memory();
void init_memory_areas();
void heap_set_area_count(int count);

void set_memory_area(int n, ArenaAddr base, std::uint32_t size);
std::uint32_t area_size(int n);
// Base of a closed area with an extent (for raw use of its memory); null
// for an open area, an empty one or n outside 0..23.
ArenaAddr area_base(int n);
// Base whatever the area's state (0 for n outside 0..23).
ArenaAddr area_extent_base(int n);
bool area_is_open(int n);
// Capacity of an open area: end - start of free space - 16 (0 when closed).
std::uint32_t area_capacity(int n);
std::uint32_t area_share_limit(int n);

void open_memory_area(int n);
void open_shared_memory_area(int n);
void close_memory_area(int n);
void reset_memory_area(int n);
void reset_memory_area_if_empty(int n);
void reset_area_5();
void switch_current_area(int n);
void heap_set_current_area(int n);
int heap_current_area();
void set_area_share_limit(int n, std::uint32_t limit);
void lift_area_share_limit(int n);
std::uint32_t area_live_blocks(int n);
std::uint32_t area_total_blocks(int n);
// Index 1..23 of the area holding the address (an open one first), 255 when
// none.
int memory_area_of(ArenaAddr addr);
int memory_area_of(const void* p);

void open_replay_memory_area();
void close_replay_memory_area();
void open_front_end_areas();
void close_front_end_areas();

// ---------------------------------------------------------------------------
// Allocation (null on failure; blocks are 16-byte aligned, inside the arena)
// ---------------------------------------------------------------------------

void* heap_malloc(std::size_t size);
void* heap_calloc(std::size_t count, std::size_t size);
void* heap_memalign(std::size_t alignment, std::size_t size);
void* heap_malloc_in(int area, std::size_t size);
void* heap_calloc_in(int area, std::size_t count, std::size_t size);
void* heap_memalign_in(int area, std::size_t alignment, std::size_t size);
// Frees a block of an open heap. A null block is ignored; a pointer that is
// not a live block of an open heap is refused (nothing happens) and the
// result is false.
bool heap_free(void* block);
// 0 when the block lies in a closed area (nothing freed), else 1.
int heap_free_if_managed(void* block);
void* calloc_game(std::size_t count, std::size_t size);
void free_game(void* block);

// ---------------------------------------------------------------------------
// Code-module slots
// ---------------------------------------------------------------------------

struct ModuleTableEntry {
  std::uint32_t file_id;
  std::uint32_t slot;
};
struct ModuleSlot {
  std::int32_t module;  // -1 = empty
  std::uint32_t state;  // 1 = resident
};
inline constexpr int kModuleSlotCount = 13;

void init_module_slots();
void set_module_table(const ModuleTableEntry* entries, int count);
int module_file_id(int module);
int module_slot(int module);
int set_module_resident(int module);
int slot_module(int slot);
std::uint32_t slot_state(int slot);
int slot_module_resident(int slot);
ModuleSlot* slot_entry(int slot);
void set_slot(int slot, int module, std::uint32_t state);
void clear_slot_resident(int slot);
void clear_module_slot(int slot);
