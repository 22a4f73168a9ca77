#include "match/ai/decisions/try_pass.h"

#include "match/core/neighbour_calls.h"

// The pass decision and the pressed carrier's release ladder land with the
// task choice's work; until then neither releases the ball.
bool try_pass(MatchPlayer*, int) {
  note_neighbour_call("try_pass");
  return false;
}

bool try_pass_under_pressure(MatchPlayer*) {
  note_neighbour_call("try_pass_under_pressure");
  return false;
}
