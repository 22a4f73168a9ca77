// The action-state dispatch. Every figure's current behaviour is his action
// state, a code 0..255 (named in match/core/action_codes.h); once a frame the
// per-player update runs the handler of his code's row in one table of 256
// rows. Each row gives the code's name, its family, how it is reached, its
// handler, whether that handler is built and a line of what the state does:
// - a handler of its own for the codes of the field players' states
//   (several codes may share one, e.g. 4 and 251);
// - the fourteen scene-state codes (73, 74, 46, ...) run the slots of the
//   PlayerBehaviourHandlers table that the match set-up fills;
// - the keeper codes 129..159 and the codes without behaviour form the
//   special route: after their handler the player's keeper countdown byte
//   counts down.
// A handler whose state is not built yet is a stand-in (stand_in_place_update):
// the figure stops and stands until some other code changes his state.
#pragma once

#include <cstdint>

struct MatchPlayer;

using ActionStateHandler = void (*)(MatchPlayer* player);

// The referee's walk (action state 224) lives with the restarts, above this
// table; the match set-up puts it here. Unset, the referee stands.
extern ActionStateHandler g_referee_walk_handler;
// So do the players' set-piece states: the kick-off wait (43), the
// throw-in taker (44), the goal-kick taker (45), the corner taker (47), the
// set-piece kick (48), the penalty's bystanders (49), the wall (53), the run-in after a set-piece kick
// (21), the referee's restart (76), the walk to the restart places (253)
// and the parked drill player (255). Unset, the figure stands.
struct SetPieceStateHandlers {
  ActionStateHandler kick_off = nullptr;
  ActionStateHandler throw_in = nullptr;
  ActionStateHandler goal_kick = nullptr;
  ActionStateHandler corner = nullptr;
  ActionStateHandler set_piece_kick = nullptr;
  ActionStateHandler wall = nullptr;
  ActionStateHandler penalty_bystander = nullptr;
  ActionStateHandler walk_to_restart = nullptr;
  ActionStateHandler parked = nullptr;
  ActionStateHandler run_in = nullptr;
  ActionStateHandler referee_restart = nullptr;
  // Not a state: a pad player's restart walk input (pad_restart_input),
  // which the stoppage walk of state 1 runs each frame. Unset, none.
  ActionStateHandler pad_restart_input = nullptr;
};
extern SetPieceStateHandlers g_set_piece_state_handlers;

// How a code is reached.
enum class ActionStateRoute : std::uint8_t { kOwnHandler, kBehaviourSlot, kSpecialDispatch };

// The family a code's handler belongs to (its folder under match/).
enum class ActionFamily : std::uint8_t { kNone, kCarry, kKick, kReceive, kContest, kOffBall, kKeeper, kSetPiece, kScene };
inline constexpr int kActionFamilyCount = 9;
const char* action_family_name(ActionFamily family);

struct ActionStateEntry {
  std::uint8_t code;
  // The code's name in action_codes.h; nullptr for a code without behaviour.
  const char* name;
  ActionFamily family;
  ActionStateRoute route;
  // The handler's name ("player_state_4_update", "behaviour slot 3", "none").
  const char* handler_name;
  // The function run for the code (for a behaviour slot: run by the slot).
  ActionStateHandler handler;
  // True when the handler is built (not a stand-in, not an empty slot).
  bool built;
  const char* meaning;
};

const ActionStateEntry& action_state_entry(std::uint8_t code);
// True when the code's handler is built (not the stand-in).
bool action_state_built(std::uint8_t code);
// The name of the handler a code's stand-in stands for (its own handler not
// built, an empty behaviour slot, a keeper-family state not built), nullptr
// when the code runs a built handler or has nothing to stand in for. With
// every state built, only an empty behaviour slot (before the match set-up
// fills the slots) names one now.
const char* action_state_stand_in(std::uint8_t code);
// Runs the one handler of the player's action state.
void run_action_state(MatchPlayer* player);

// The one handler of the states not built yet: the figure stops; a running
// loop gives way to the stand (motion 0), any other motion plays on.
void stand_in_place_update(MatchPlayer* player);
