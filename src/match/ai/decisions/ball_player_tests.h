// The small tests with which the decisions judge the computer ball
// player's situation: who is the side's ball player, which direction the
// decisions read as his heading, whether the ball is playable, whether an
// opponent closes in, whether he may turn or go past a man. All read the
// player records, the ball and the sector and lane services; none writes.
// Squared distances are compared as unsigned 32-bit values; a float
// distance compared with an integer constant is truncated toward zero.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

// Whether this computer-driven player is his side's ball player this frame
// (the ball player's positioning job is given and kept on it).
bool is_side_ball_player(const MatchPlayer* player);
// The direction the decisions read as the player's heading.
std::uint16_t ai_player_heading(const MatchPlayer* player);

// Someone controls the ball, or its predicted height is below 384 and its
// vertical speed below 6016 (ball_low_and_settled, the tighter test, lives
// with the team tactics).
bool ball_low_and_slow();
bool in_action_state_2(const MatchPlayer* player);
bool ball_high_for_receiver(const MatchPlayer* player);
// In action state 2: turning away from his heading at speed, or in the
// early-choice touch, or with the ball loose.
bool turning_in_state_2(const MatchPlayer* player);
bool within_width_limit(int skip, const MatchPlayer* player);
bool direction_turns_back(const MatchPlayer* player, std::uint16_t angle);
// 0 not on or near the ball, 1 nobody closes in, 2 an opponent within 400
// runs at him.
int opponent_closing_in(const MatchPlayer* player);
bool keeper_back_pass_open(const MatchPlayer* player);
bool cut_direction_allowed(const MatchPlayer* player, std::uint16_t angle);
bool ball_under_reach_height(const MatchPlayer* player);
bool opponent_nearer_ball(const MatchPlayer* player);
bool box_angle_for_strong_foot(const MatchPlayer* player);
bool opposing_keeper_off_line(const MatchPlayer* player);
// 1 the ball moves away from him, 0 exactly across, -1 toward him.
int ball_moving_away(const MatchPlayer* player);
bool mate_far_ahead_in_middle(const MatchPlayer* player, const MatchPlayer* mate);
bool carrier_free_to_turn(const MatchPlayer* player);
bool can_go_past_opponent(const MatchPlayer* player, const MatchPlayer* opponent);
bool can_go_past_all_ahead(const MatchPlayer* player);

// Shared shorthands of the decisions.
namespace decision_geometry {
// v squared, as the decisions square their distance limits.
constexpr std::uint32_t sq(std::uint32_t v) { return v * v; }
// +1 for side 0 (attacking +x), -1 for side 1.
inline float side_sign(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
// The id of the opposing side's active player (slot 1's record when none).
MatchPlayer& opposing_active(const MatchPlayer* p);
MatchPlayer& opposing_keeper(const MatchPlayer* p);
// |v| truncated toward zero.
std::int32_t trunc_abs(float v);
// The squared distance from (x, z) to the player, as a squared distance is
// kept.
std::uint32_t dist_sq_to_point(const MatchPlayer* p, float x, float z);
// The squared distance between two players as the first keeps it.
std::uint32_t dist_sq_between(const MatchPlayer* a, const MatchPlayer* b);
std::uint16_t bearing_between(const MatchPlayer* a, const MatchPlayer* b);
// The player's speed cap: 6400 - 12 x his speed handicap.
std::int32_t speed_cap_of(const MatchPlayer* p);
}  // namespace decision_geometry
