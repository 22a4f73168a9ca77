#include "match/ai/decisions/pass_to_task_target.h"

#include "match/core/neighbour_calls.h"

// The variant-2 pass lands with the forward receiver tests' remaining
// routine; until then the plain pass stands.
bool pass_to_task_target(MatchPlayer*, MatchPlayer*, std::uint32_t) {
  note_neighbour_call("pass_to_task_target");
  return false;
}
