// The players' walk to their restart places (action state 253).
//
// Every player whom the stoppage's wind-down sends here walks or runs to his
// place target, turns to face the play, and then stands at the spot (the
// taker, sub-state 25, until his taker state takes over) or is handed back
// to the off-ball move (state 7). Each frame, in order: the distance to the
// place, leave_restart_walk (open play, a throw-in runner, a new marker),
// the PressureMode (6 for the taker and in situations 3, 4, 9, 28 while far,
// else 4), the sub-state step, the stop at the pitch edge and the goal
// frame.
//
//   0   entry: place renewed, the first gait chosen     -> 1, 4, 5 or 18
//   1   run to the place                                 -> 8 on arrival
//   2   hold and face the ball                           -> 0 when the place moves off
//   4   stopping                                         -> 9, 5 or 1
//   5   walk                                             -> 8, 1 or 18
//   7   slow down                                        -> 8, 5 or 18
//   8   arrive: turn and stop facing the play            -> 9
//   9   stopped: the place renewed                       -> 22
//   10  turn motion                                      -> 5 or 18
//   18  turn toward the aim while stepping               -> 8 or 5
//   19  halted at the pitch edge                        -> 18 or 5
//   20  come back onto the pitch                         -> state 7, 5 or 18
//   22  arrived                                          -> 25 (taker) or state 7
//   25  stand at the spot                                (taker state takes over)
//   30  back inside the lines                            -> state 7, 5 or 18
#pragma once

#include <cstdint>

struct MatchPlayer;

void walk_to_restart_positions(MatchPlayer* player);
// The player's place target for the current restart (force 0: only on his
// AI schedule turn).
void update_restart_place(MatchPlayer* player, int force);
// His next move (a frame of his velocity) takes him more than margin beyond
// a goal line or a touch line.
bool move_leaves_pitch(const MatchPlayer& player, float margin);
// The aim of a walk that would cross the restart area (the ball, the taker
// and the corridor between them, the corner's and the throw's rings): the
// direction to the point the clearance moves aside, 640 ahead along the
// aim. The taker and the free kick's set-piece men keep their aim, and so
// does anyone within 640 of his place.
std::uint16_t restart_walk_aim(std::uint16_t aim_angle, MatchPlayer* player);
