// The volley of an arriving ball between knee and chest height (action
// states 38 to 40): the tests its start and its states share.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The sub-state of the volley and jump states (36 to 40) in which the
// planned kick motion runs toward its contact frame.
inline constexpr std::uint16_t kSubKickMotionRunning = 3;

// True when the volley is a clearance: the opposing active player within
// 4096 while the player's own goal is within 5120, or the player (or his
// return state) already in a clearing state (10, 37, 40 or 65).
bool clearance_situation(const MatchPlayer* player);
// True when the facing is within gap 66 of the ball's direction and the
// opposing keeper is nearer than the player to the ball 18 frames on.
bool keeper_nearer_to_ball_point(std::uint16_t face, const MatchPlayer* player);
// The other side picks its pressing pair for the ball at frame e; true when
// its first player is 192 or more from that point (or there is none).
bool pressing_opponent_off_ball_point(const MatchPlayer* player, int e);
