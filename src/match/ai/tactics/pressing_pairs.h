// The pressing-pair choices: each side's PressingPair names the two players
// the side sends at a point or at the ball, and every choice here writes it.
// They differ in who may be chosen and what is measured:
//
//   choose_pressing_pair_for_point  squared distance from the point to where
//                                   each player will be 16 frames on
//   set_pressing_pair_by_kind       the same from the player's own choice of
//                                   candidates and look-ahead (kinds 0..5)
//   set_pressing_pair_by_arrival    the frame at which each player meets the
//                                   ball on its predicted path
//
// "allow" lets the side's keeper take part (the scan then starts at the
// keeper's id over 11 players, else at the first outfield id over 10).
// Unless a choice says otherwise a tie goes to the player met later in id
// order; the start values fill places no candidate took.
#pragma once

#include <cstdint>

struct MatchPlayer;

// n: allow, plus 0x80 to take only players whose ball distance is at most
// that of the side's second-nearest player (but not under 2560). kind 1 and
// 2 skip states 20, 70 and 82; for roles 1, 3, 4, 5 and 7 kind 2 doubles the
// distance and kind 3 skips the player.
void choose_pressing_pair_for_point(int side, float x, float z, int n, int kind);
void set_pressing_pair_to_point_near(int side, float x, float z, int allow);
// The side's two players nearest the ball (squared distance, a tie to the
// lower id); without allow the keeper is passed over, with it the two
// nearest are taken as they are, 255 for a side with fewer than two active.
void set_pressing_pair_near_ball(int side, int allow);
// Kind 0: anyone but the player; 1 and 4: anyone; 2: the side's second
// player or a player in state 7 or 21 who is neither the active player nor
// the given one; 3 and 5: anyone but the player, one far from the ball only
// when he chases balls. Kind 4 measures to the position, kind 5 to the
// position entry-8 frames on (0x40000 more when the opposing active player
// stands nearer the candidate's own goal), the others entry-16 frames on.
void set_pressing_pair_by_kind(const MatchPlayer* player, float x, float z, int allow, int kind);
// The two players who meet the ball first on its predicted path (ties keep
// the earlier id); mode is the kind of the meeting search.
void set_pressing_pair_by_arrival(int side, int allow, int mode);
// The point the side's players run at: the ball's predicted point entry-4
// frames on while someone holds it or it has no landing point, else where
// it lands.
void ball_target_cache(float& x, float& z);
// The side's pair for a point the ball is played to, by the player's
// projected distance to it and how little his bearing to it runs with the
// ball: cost d^2 + 256 (128 - gap)^2. The excluded player and the wall (state
// 53) are passed over; n allows the keeper. The pair is the best and the best
// he displaced.
void set_pressing_pair_facing_point(const MatchPlayer* excluded, int side, float x, float z, int n);
