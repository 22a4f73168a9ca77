#include "match/ai/decisions/pass_lane_grade.h"

#include "match/core/neighbour_calls.h"

// The grading lands with the pass decision; until then no lane counts as
// wide open, so the run-on ball keeps its plain variant.
int pass_lane_grade(MatchPlayer*, MatchPlayer*) {
  note_neighbour_call("pass_lane_grade");
  return 0;
}
