// Follows every forward pass to a man offside in an observed match: the
// kick (the passer, his state and task, the receiver's job, phase and place
// beyond the line the observer judges by and beyond the opponents' line the
// team AI reads, with his target), the latest choice of that receiver by
// that passer before the kick (its frame, the pass task's sub-task and the
// task it came from, where the receiver and both lines stood then, his job
// and phase), and the first frame between the choice and the kick at which
// he stood beyond the team AI's line.
#pragma once

#include "match/harness/match_observer.h"

namespace kvtest {

MatchReport trace_offside_passes(const ObserverOptions& options);

}  // namespace kvtest
