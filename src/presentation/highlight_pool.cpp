/*
 * Takes and gives back the heap blocks for highlight clips, tracked in one global pool where a
 * null address means no block is held. Allocation first asks highlights_kept; freeing does not, so
 * blocks already held go back whatever the mode or situation has become.
 */
#include "presentation/highlight_pool.h"

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"

HighlightPool g_highlight_pool;

namespace {
// The situation in which a run of kind 0 keeps no highlights.
constexpr std::uint8_t kNoHighlightSituation = 13;
}  // namespace

// Only drops the addresses; blocks still held must go through free_highlight_pool first.
void reset_highlight_pool() { g_highlight_pool = HighlightPool{}; }

bool highlights_kept() {
  if (g_match_settings.play_mode == kPlayModeDrills) return false;
  const std::uint32_t kind = match_run_kind();
  if (kind != 0 && kind != 2) return false;
  return !(kind == 0 && get_game_state(1) == kNoHighlightSituation);
}

void allocate_highlight_buffers() {
  if (!highlights_kept()) return;
  for (ArenaAddr& clip : g_highlight_pool.clips)
    if (clip == kNullAddr) clip = arena_addr(heap_malloc(kHighlightClipBytes));
}

void free_highlight_pool() {
  for (ArenaAddr& clip : g_highlight_pool.clips) {
    if (clip != kNullAddr) heap_free(arena_ptr(clip, kHighlightClipBytes));
    clip = kNullAddr;
  }
}
