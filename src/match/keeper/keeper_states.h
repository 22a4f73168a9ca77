// The keeper action states 129..159. They are rows of the action-state
// table (actions/shared/action_states.cpp) on its special route: after the
// handler of such a row, and of the rows without behaviour, the player's
// keeper countdown byte counts down by one while it is not zero.
//
// Least behaviour so far, enough to keep the keeper in play:
//   130  positioning: he walks to the target of the control step (the
//        command to go to his target) or to his place on the line from his
//        goal to the ball, and set there turns to the direction he watches
//        (not while a shot is on its way); a loose low ball within his
//        reach that he may handle is taken in the hands (129), one he may
//        not handle (outside his area, a team-mate's back pass) is kicked
//        upfield; a player who is not a keeper goes to state 7
// State 157, coming off the line, is in keeper_come_out.h; state 153, the
// walk to the target point, is built in full; the shot stance and reflex
// save (137) and the landing (132) are in shot_stopping.h, the states with
// the ball in his hands (129, 146, 148, 149, 151) in keeper_with_ball.h.
// Every other code of the family stands the figure (the action-state
// machine's stand-in).
#pragma once

#include <cstdint>

#include "match/keeper/keeper_come_out.h"

struct MatchPlayer;

// Runs the row of the player's code when it is on the special route, then
// counts his keeper countdown down (for the states that run a newly entered
// keeper state in the same frame).
void special_state_dispatch(MatchPlayer* player);
void count_down_keeper_countdown(MatchPlayer* player);
void keeper_state_130_update(MatchPlayer* player);
// State 153: walks to his target point and stops there, turned to the
// direction he watches.
void keeper_walk_to_target_state(MatchPlayer* player);
// Any player back to a kept point: in play he blends into standing, slows
// and goes to the keeper's positioning (130) with his kept point a short
// way ahead of him; at a stoppage he walks to his restart place (253).
void start_walk_to_point(MatchPlayer* player);
// The common tail of the save states once their motion has ended: getting
// up and ready, braking in a penalty stance, walking to the dive point while
// a penalty is on its way, else a step of the positioning state.
void keeper_recover_step(MatchPlayer* player);

// The steps (sub-states) of the keeper states. Step 0 of each is its entry
// (kSubEntry of match/core/action_codes.h); sub_code gives the sub_state word.
// Action state 131: the spring at the ball.
enum class KeeperSpringStep : std::uint8_t {
  kWait = 0,             // getting up (state 17)
  kForward = 0x40,       // the spring straight on (630)
  kTurning = 0x50,       // the spring with a turn (631, 632)
  kBodyPlay = 96,        // a catch on the way, or the body's play on a ball from the ground
  kTurnAbout = 0x70,     // a half turn with the ball in his hands
  kTurnAboutKept = 0x71, // the same with the turn step he has
};
