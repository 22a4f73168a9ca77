// Relocatable blocks the character loaders receive (models, faces, kits,
// emblem packs, motion banks, start-up lists): checked and fixed up once
// on arrival, then walked entry by entry through a bounded reader over the
// block's own bytes, so a count or an entry that points past the block is
// never followed.
#pragma once

#include <cstdint>

#include "core/memory_area.h"
#include "core/packed_block.h"

// True when the block holds its two header words and its table starts past
// them (a table inside them would rewrite the count while it is fixed up).
bool table_clears_header(const void* block, std::uint32_t size);
// Fixes up a block of `size` bytes whose table clears its header. False when
// the block is refused, nothing changed: *error says why, or stays None when
// the table overlaps the header.
bool fix_up_character_block(void* block, std::uint32_t size, BlockError* error = nullptr);

// The entries of a fixed-up block whose table slot lies inside the block (a
// negative count is none).
std::uint32_t fixed_entry_count(const void* block, std::uint32_t size);
// Entry n's arena address; 0 when n is past the count, the entry is empty or
// it does not point inside the block.
ArenaAddr fixed_entry(const void* block, std::uint32_t size, std::uint32_t n);
// Entry n when `bytes` bytes from it lie inside the block, else 0.
ArenaAddr fixed_entry_holding(const void* block, std::uint32_t size, std::uint32_t n, std::uint32_t bytes);
