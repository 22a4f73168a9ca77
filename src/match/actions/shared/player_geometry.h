// The per-frame geometry of each figure: his angle and distances to the
// ball's look-ahead point, and his bearings and squared distances to all 23
// figures, and per side the active players sorted by distance from him.
// Least behaviour so far: the look-ahead point is the ball itself.
#pragma once

struct MatchPlayer;

// mode 0 is the per-frame refresh of the all-players update.
void update_player_ball_geometry(MatchPlayer* player, int mode);
void update_all_player_geometry();
