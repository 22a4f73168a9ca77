// Points the set-piece and ball-carrier code leave for the rest of the
// match: the set-piece aim point (x 0x7fff when none) and the ball-state-1
// point. The free kick's set-up clears the aim point (none).
#pragma once

#include <cstdint>

// The aim point's x while there is none.
inline constexpr std::int32_t kNoSetPieceAim = 0x7fff;

// Lifetime: per match; reset by reset_set_piece_points.
struct SetPiecePoints {
  std::int32_t aim_x = kNoSetPieceAim, aim_z = 0;
  std::int16_t ball_state1_x = 0, ball_state1_z = 0;
  // True while an aim point is set.
  bool has_aim() const { return aim_x != kNoSetPieceAim; }
  bool operator==(const SetPiecePoints&) const = default;
};
extern SetPiecePoints& g_set_piece_points;  // in g_match_state
void reset_set_piece_points();

void ball_state1_point(std::int32_t& x, std::int32_t& z);
