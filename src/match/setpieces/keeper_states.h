// The keeper and set-piece action states reached through the special-state
// dispatcher, and the computer keeper's control step.
#pragma once

struct MatchPlayer;

// Action-state codes without a handler of their own: the keeper and
// set-piece states 129..159 (not built yet: the figure stands, through the
// action-state machine's stand-in); every other code does nothing.
void special_state_dispatch(MatchPlayer* player);
