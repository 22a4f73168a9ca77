// The referee on the pitch (the figure in slot 0).
//
// referee_restart_target gives his place for the match situation: fixed
// places at the kick-off, a goal and the end of a period, places beside the
// spot at the restarts, and in open play a point on the diagonal: a follow
// point (the ball, where it will be, or where it lands) is taken, his place
// lies 2048 units from it on his side (or beyond it, when the ball runs
// away from him and he is not level with it), pulled onto the line
// z = (x + 9241) x -0.558 + 5160 that runs from corner to corner, and kept
// inside the middle of the pitch. In open play the place is renewed on his
// schedule turn only.
//
// referee_restart_setup, at the kick-off and every restart, gives him job
// 55 and, when a referee takes part in the match, makes his model active
// and visible and (put_in_place) stands him at his place facing his aim.
//
// walk_to_restart_state is his action state 224, the whole match long:
//   0   waits, standing, until the ball first moves       -> 16
//   16  walks or runs to the place, choosing a gait        -> 48 when there
//   48  stops                                              -> 49
//   49  turns to the ball (or his aim) while the place stays near -> 16
//   50  held at his place until play runs                   -> 16
//   53  drops the ball at his motion's key frame (situation 28)    -> 54
//   54  play runs once the dropped ball bounces                    -> 16
// The scripted sub-states of the scenes (51, 52) come with their scenes.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint8_t kRefereeJob = 55;

void referee_restart_target(MatchPlayer* referee, int force);
void referee_restart_setup(int put_in_place);
void walk_to_restart_state(MatchPlayer* referee);

// Puts walk_to_restart_state and the players' set-piece states (21, 43,
// 44, 45, 47, 48, 49, 53, 76, 253, 255) into the action-state table (match
// set-up).
void install_referee_walk();
