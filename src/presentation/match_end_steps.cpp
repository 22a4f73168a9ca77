/*
 * Two independent per-frame steppers close a match: one counts frames in g_match_end_steps, the
 * other keeps its progress in the game-state stack.
 */
#include "presentation/match_end_steps.h"

#include "match/core/match_frame.h"

MatchEndSteps g_match_end_steps;

namespace {
constexpr std::uint8_t kEndWaitFrames = 2;
constexpr std::uint8_t kClosingLevel = 3;
}  // namespace

void reset_match_end_steps() { g_match_end_steps = MatchEndSteps{}; }

std::uint8_t end_match_wait() {
  MatchEndSteps& s = g_match_end_steps;
  if (s.end_status != kMatchEnding) return s.end_status;
  if (s.end_wait_counter < kEndWaitFrames) {
    ++s.end_wait_counter;
    // Callers get 0 during the wait, although end_status still holds 2.
    return 0;
  }
  s.end_status = kMatchEnded;
  s.end_wait_counter = 0;
  return kMatchEnded;
}

int advance_post_match_state() {
  switch (get_game_state(1)) {
    case 0:
    case 2: set_game_state(1, kClosingLevel); return 0;
    case 1: set_game_state(1, 2); return 0;
    case kClosingLevel: return 1;
    // Any other value restarts the walk: 7 becomes 0, then 3, and the third call returns 1.
    default: set_game_state(1, 0); return 0;
  }
}
