// The per-frame geometry of each figure: his angle and distances to the
// ball's look-ahead point, and his bearings and squared distances to all 23
// figures. Least behaviour so far: the look-ahead point is the ball itself.
#pragma once

struct MatchPlayer;

void update_player_geometry(MatchPlayer* player);
void update_all_player_geometry();
