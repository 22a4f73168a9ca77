// The two small steps the in-match loop runs around the end of a match: the
// short wait that turns the match's ending status into its ended status,
// and the walk of level 1 of the game-state stack to its closing value.
#pragma once

#include <cstdint>

// Ending status of the match: 2 while it is ending, 3 once it has ended;
// the match flow raises 2. Lifetime: per match (reset_match_end_steps).
inline constexpr std::uint8_t kMatchEnding = 2;
inline constexpr std::uint8_t kMatchEnded = 3;
struct MatchEndSteps {
  std::uint8_t end_status = 0;
  // Frames waited while the status is 2.
  std::uint8_t end_wait_counter = 0;
};
extern MatchEndSteps g_match_end_steps;
void reset_match_end_steps();

// Once per play frame, after the match frame, the scene camera and the
// replay overlay: an ending status becomes the ended status on the third
// frame that sees it. Returns the status.
std::uint8_t end_match_wait();
// Once per frame in the loop's closing step: moves level 1 of the stack
// towards 3 and answers 1 once it is there.
int advance_post_match_state();
