// The highlight clips' memory: six blocks of 94,528 bytes, taken at game
// initialisation for the moments the match keeps and given back when the
// match is taken down.
#pragma once

#include <cstdint>

#include "core/memory_area.h"

inline constexpr int kHighlightClips = 6;
inline constexpr std::uint32_t kHighlightClipBytes = 94528;

// Lifetime: the blocks live from game initialisation to the match's
// tear-down; reset_highlight_pool (start-up, tests) forgets them.
struct HighlightPool {
  ArenaAddr clips[kHighlightClips] = {};
};
extern HighlightPool g_highlight_pool;
void reset_highlight_pool();

// Whether this match keeps highlights: not in play mode 5, not when the
// run kind is other than 0 or 2, and not in run kind 0 while the match is
// in situation 13.
bool highlights_kept();
// Takes each missing clip block (none when highlights are not kept).
void allocate_highlight_buffers();
// Gives every block back and forgets all six.
void free_highlight_pool();
