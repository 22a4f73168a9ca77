// Follows every high ball of an observed match from the touch that sent it
// up to the frame it drops to head height, and prints, for the two men of
// each team nearest that drop point, where they were at the kick and at the
// drop, the action states they went through and who played the ball next.
// With a follow id (1 to 22), that player is also printed frame by frame for
// 200 frames from frame follow_from on: his state, aerial step, speed, walk
// target and kept meeting point against the ball and where it drops.
#pragma once

#include <cstdint>

#include "match/harness/match_observer.h"

namespace kvtest {

MatchReport trace_high_balls(const ObserverOptions& options, std::uint32_t follow_from = 0, std::uint8_t follow_id = 0);

}  // namespace kvtest
