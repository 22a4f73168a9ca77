// The goalkeeper's interception choice. While nobody has the ball (and in the
// middle distance band while a team-mate has it) the control step asks it,
// every frame in the keeper's positioning states, whether the keeper stays,
// goes out to meet the ball (claiming it with his hands where he may),
// guards a point against the opponent who will reach the ball, or leaves it
// to a team-mate. It rests on meeting-point probes of the keeper, his side's
// active player and the opposing challengers, each reused through the
// player's ball view while it is valid.
//
// The output is the keeper's command word (0x10000 go to the target point,
// 0 stay), the target in the ball's work point, the ball's keeper action
// flag, and the keeper's timers and modes that his states act on: while his
// chase timer runs he loses every race; while his keeper countdown runs in
// state 157 he wins it.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_loose_ball_choice(MatchPlayer* keeper);
// True when the keeper must not go for the ball now (the shoot-out, a
// driven keeper, his reaction delay by the ball's state and speed).
bool keeper_holds_position(MatchPlayer* keeper);
// A high or fast-rising ball.
bool ball_high_for_keeper(const MatchPlayer* keeper);
// kf and cf: the frames until the keeper and the challenger meet the ball;
// cx the challenger's meeting point x; near: the keeper's point lies in his
// catch box.
bool keeper_wins_race(std::int32_t kf, std::int32_t cf, float cx, bool near, const MatchPlayer* keeper,
                      const MatchPlayer* challenger);
// Intercepts, guards a point against the threat, or does nothing. kf: the
// keeper's frames; tf: his side's active player's frames.
void keeper_intercept_or_guard(bool near, MatchPlayer* keeper, const MatchPlayer* threat, std::int32_t kf,
                               std::int32_t tf);

// Where the keeper should stand, d in front of his goal on the line toward
// the ball's danger (the opponent who reaches it first, the shot's drop),
// turned from straight up the pitch by a bounded angle and drawn in toward
// the goal when the ball is loose or an attacker runs at him; a pad keeper's
// point lies ahead of him along his pad. With hold the kept point stays.
struct KeeperTarget {
  float x, z;
};
KeeperTarget keeper_target_point(MatchPlayer* keeper, std::int32_t d, bool hold);
// The keeper holds his spot: outside open play (and the offside free kick
// and the shoot-out) or out of his resting state always; in it, only during
// his reaction delay after an opponent's touch in his area.
bool keeper_holds_spot(const MatchPlayer* keeper);
// The target's depth limit: never behind 80 in front of his goal line.
void keep_target_in_front_of_line(const MatchPlayer* keeper, KeeperTarget& t);
// Standing advanced, he takes a new point when the play has moved into the
// opponents' half, once in each period of the computer's positioning.
bool keeper_advanced_point_due(const MatchPlayer* keeper);
