#include "match/core/restarts.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_frame.h"

bool situation_is_set_piece() {
  const std::uint8_t s = g_match_frame.stack.level[1];
  return s == kSituationFreeKick || s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoalKick;
}

void situation_14_update() { note_neighbour_call("situation_14_update"); }
void handle_out_of_play() { note_neighbour_call("handle_out_of_play"); }
void ball_out_of_play_step() { note_neighbour_call("ball_out_of_play_step"); }
