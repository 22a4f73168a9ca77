// Questions about a player's surroundings that the action states and the
// on-ball decision ask many times a frame: how far is the opponent going for
// the ball and where is he heading, how far are the goal and the keeper, who
// is my partner. They read the per-frame geometry and tables of the figure
// record (written once a frame by the player update) and the per-side pairs.
//
// The opposing active player is the first of the other side's active pair,
// or its second while the first is reeling (action state 16). Several
// queries choose the other side's pressing pair as a side effect; callers
// rely on that. In the drill mode a side may field no opponent: the queries
// that say so return kNoOpponentDistSq (38400 squared, beyond any pitch
// distance) when the id they would use is 0 or above 22.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint32_t kNoOpponentDistSq = 1474560000u;

std::uint8_t opposing_active_id(const MatchPlayer* player);
std::uint32_t dist_sq_to_opposing_active(const MatchPlayer* player);
std::uint32_t dist_sq_to_opposing_first_active(const MatchPlayer* player);
std::uint16_t opposing_active_bearing(const MatchPlayer* player);
std::uint32_t opponent_gap_to_ball_path(const MatchPlayer* player, int frames);
std::uint32_t nearest_opponent_dist_sq(const MatchPlayer* player);
std::uint32_t nearest_free_opponent_to_point(const MatchPlayer* player, float x, float z);
std::uint32_t marker_dist_sq(const MatchPlayer* player, float x, float z);
std::uint16_t presser_approach_angle(const MatchPlayer* player, std::uint16_t default_angle, std::uint32_t max_dist_sq);
std::uint16_t opponent_bearing_with_lead(const MatchPlayer* player, std::uint16_t default_angle,
                                         std::uint32_t max_dist_sq);
std::uint32_t dist_sq_to_opposing_keeper(const MatchPlayer* player);
std::uint8_t active_partner(const MatchPlayer* player);
std::uint8_t pressing_partner(const MatchPlayer* player);
std::uint32_t min_goal_or_keeper_dist_sq(const MatchPlayer* player);
int player_team_index(const MatchPlayer* player);
void target_predicted_position(MatchPlayer* player);
void set_target_clamped(MatchPlayer* player, float x, float z);
std::int16_t defensive_line_x(const MatchPlayer* player);
