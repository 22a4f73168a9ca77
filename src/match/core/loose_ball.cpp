#include "match/core/loose_ball.h"

#include "match/core/neighbour_calls.h"

void run_loose_ball_contacts() { note_neighbour_call("run_loose_ball_contacts"); }
