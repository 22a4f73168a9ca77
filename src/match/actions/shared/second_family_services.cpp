#include "match/actions/shared/second_family_services.h"

#include <utility>

#include "match/actions/shared/action_local.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/proximity.h"
#include "match/motion/sectors_and_lanes.h"

void update_control_marks() { note_neighbour_call("update_control_marks"); }

BallDistanceRanking g_ball_distance_ranking;

// Per side, the fielded players in id order, then a bubble sort on their
// squared distance to the ball point (unsigned; a pass stops at the first
// empty entry, so equal distances keep id order). It runs before the frame's
// geometry is refreshed, so the distances are the previous frame's.
void build_active_player_lists() {
  for (int side = 0; side < 2; ++side) {
    std::uint8_t* list = g_ball_distance_ranking.ids[side];
    int n = 0;
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id)
      if (player_is_fielded(&player_by_id(static_cast<std::uint8_t>(id)))) list[n++] = static_cast<std::uint8_t>(id);
    for (int k = n; k < kPlayersPerSide; ++k) list[k] = kNoPlayer;
    for (int j = kPlayersPerSide - 1; j >= 1; --j) {
      for (int k = 0; k < j; ++k) {
        if (list[k + 1] == kNoPlayer) break;
        const std::uint32_t a = static_cast<std::uint32_t>(player_by_id(list[k]).ball_dist_sq);
        const std::uint32_t b = static_cast<std::uint32_t>(player_by_id(list[k + 1]).ball_dist_sq);
        if (a > b) std::swap(list[k], list[k + 1]);
      }
    }
  }
}

void switch_controlled_player(MatchPlayer*) { note_neighbour_call("switch_controlled_player"); }

