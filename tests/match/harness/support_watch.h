// Follows the side with the ball's support in an observed match: every
// spell in which the carrier's nearest outfield mate, with no mate within
// 15 m of the carrier, trots (the trot of the move to his target) while
// more than 2048 short of his target, with its first frame, the man, its
// length and how the spell ended; and, with a follow id (1 to 22), that
// player frame by frame for 200 frames from frame follow_from on: his
// sub-state, motion, speed and wanted speed, pressure mode and the trot's
// level, the distance to his target and the gaps between his move angle,
// the bearing to his target and the ball he watches.
#pragma once

#include <cstdint>

#include "match/harness/match_observer.h"

namespace kvtest {

MatchReport trace_support(const ObserverOptions& options, std::uint32_t follow_from = 0, std::uint8_t follow_id = 0);

}  // namespace kvtest
