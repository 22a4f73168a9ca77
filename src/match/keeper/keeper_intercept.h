// The keeper's intercept decision: whether he leaves what he does to come
// for a low ball or an attacker's feet, and how.
//
// keeper_intercept_check looks at the ball point k frames short of the
// look-ahead (n = 18 at 60 Hz, less k) and, when the ball is low, inside his
// reach and not better left to a team-mate, takes one of three ways in:
//   - the smother run (state 145) at a loose ball nobody challenges, or at
//     a ball the other side plays when he is nearer it than the pressing
//     attacker (a dive);
//   - the spread toward the shooter (state 147) when an attacker in front of
//     him is about to strike;
//   - a block at the body (state 137) or the low block dive across (state
//     141) when the striker shapes to shoot and the keeper stands off his
//     line.
// A refused path restores his motion mirror and move angle.
//
// Readings of this build: we keep no keeper chance byte (read as 0) and no
// goal-frame contact record (read as unmarked); the reflexes, decisiveness
// and agility read are the keeper's goalkeeping ability.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when the keeper was put into state 10 (through the interrupted
// action), 137, 141, 145 or 147. k is the look-ahead offset (0..12, even).
bool keeper_intercept_check(MatchPlayer* keeper, int k);
// The attacker's play will strike the ball now (his state and the ball's
// last touch), for the keeper and his line gap g.
bool attacker_in_shooting_action(const MatchPlayer* attacker, const MatchPlayer* keeper, std::uint32_t g);
// The keeper should go down across the shooter's line rather than stand: by
// the line gap g and the look-ahead frame n.
bool block_dive_check(const MatchPlayer* keeper, std::uint32_t g, int n);
