// The action-state dispatch. Every figure's current behaviour is his action
// state, a code 0..255; once a frame the per-player update runs the one
// handler the code maps to. The table names every handler of the game:
// - a handler of its own for the codes the states of the action-state
//   Parts define (several codes may share one, e.g. 4 and 251);
// - the fourteen scene-state codes (73, 74, 46, ...) go to the slots of the
//   PlayerBehaviourHandlers table that the match set-up fills;
// - every other code goes to special_state_dispatch, which runs the keeper
//   and set-piece states 129..159 and otherwise does nothing.
// A handler whose state is not built yet is stand_in_place_update: the
// figure stops and stands until some other code
// changes his state (action_state_built tells which are built).
#pragma once

#include <cstdint>

struct MatchPlayer;

using ActionStateHandler = void (*)(MatchPlayer* player);

// Where a code goes.
enum class ActionStateRoute : std::uint8_t { kOwnHandler, kBehaviourSlot, kSpecialDispatch };

struct ActionStateEntry {
  ActionStateRoute route;
  // The handler's name ("player_state_4_update", "behaviour slot 3",
  // "special_state_dispatch").
  const char* name;
  // The function run for the code (for a behaviour slot: run by the slot).
  ActionStateHandler handler;
};

const ActionStateEntry& action_state_entry(std::uint8_t code);
// True when the code's handler is built (not the stand-in).
bool action_state_built(std::uint8_t code);
// Runs the one handler of the player's action state.
void run_action_state(MatchPlayer* player);

// The touch states 2 and 3 (the timed touch and the run with the ball at
// speed) and the kick states 4, 5, 6 and 9 a person's buttons ask for, until
// they are built: the player with the ball carries it on in state 1, anyone
// else lets it go (state 24), so nobody stands frozen beside a ball he was
// about to play.
void ball_touch_stand_in_update(MatchPlayer* player);

// The one handler of the states not built yet: the figure stops; a running
// loop gives way to the stand (motion 0), any other motion plays on.
void stand_in_place_update(MatchPlayer* player);
