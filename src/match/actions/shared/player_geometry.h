// The per-frame geometry of each figure: his angle and distances to the
// ball's look-ahead point, and his bearings and squared distances to all 23
// figures, and per side the active players sorted by distance from him.
// Least behaviour so far: the look-ahead point is the ball itself.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

// mode 0 is the per-frame refresh of the all-players update.
void update_player_ball_geometry(MatchPlayer* player, int mode);
void update_all_player_geometry();

// The geometry of many figures in one frame. The pairwise bearings and
// squared distances of all 23 figures and who is active are taken once,
// from the places at construction: the distance of a pair is the same both
// ways and the bearing back is the bearing there turned half a circle, so
// each pair is worked once instead of twice. update(p) then writes exactly
// what update_player_ball_geometry(p, 0) would, as long as no figure has
// moved and no one's active state has changed since construction (the
// all-players update refreshes all 22 before anyone moves).
class PlayerGeometryPass {
 public:
  PlayerGeometryPass();
  void update(MatchPlayer* player) const;

 private:
  std::uint16_t bearings_[kMatchPlayerSlots][kMatchPlayerSlots];
  std::uint32_t dist_sq_[kMatchPlayerSlots][kMatchPlayerSlots];
  bool active_[kMatchPlayerSlots];
#ifndef NDEBUG
  float x_[kMatchPlayerSlots], z_[kMatchPlayerSlots];
#endif
};
