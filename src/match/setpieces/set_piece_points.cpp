/*
 * Resets the per-match set-piece points and hands out the stored 16-bit ball-state-1 point as
 * 32-bit values.
 */
#include "match/setpieces/set_piece_points.h"

#include "match/core/neighbour_calls.h"


void reset_set_piece_points() { g_set_piece_points = SetPiecePoints{}; }

void ball_state1_point(std::int32_t& x, std::int32_t& z) {
  note_neighbour_call("ball_state1_point");
  x = g_set_piece_points.ball_state1_x;
  z = g_set_piece_points.ball_state1_z;
}
