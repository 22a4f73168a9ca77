// Frame bookkeeping of the second family of action states that the
// all-players update runs: the controller marks, the per-side ranking of
// players by distance to the ball, a controller's take-over of a player and
// the scan of opponents around a player. Least behaviour so far: the marks
// and the take-over do nothing.
#pragma once

// The standing and running states (0 and 1) have their own homes.
#include "match/actions/carry/running_with_ball.h"
#include "match/actions/carry/standing_state.h"

#include <cstdint>

#include "match/core/match_player.h"

struct MatchPlayer;

// Per side the fielded players (the keeper included) nearest the ball point
// first, 255 after the last.
struct BallDistanceRanking {
  std::uint8_t ids[2][kPlayersPerSide] = {};
};
extern BallDistanceRanking g_ball_distance_ranking;

void update_control_marks();
void build_active_player_lists();
void switch_controlled_player(MatchPlayer* player);
void scan_opponents_around_player(MatchPlayer* player);

