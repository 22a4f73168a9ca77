// The keeper's gather of a ball at his feet (state 133) and his set stance
// after a gather that came to nothing (state 134).
//
// State 133 plays the gather (motion 434) with the ball at his feet and
// goes on, once it has ended, to the holding pose and the ball in his hands
// (129), or to the kick out of the hands at a penalty shoot-out (148). A
// keeper who is not on the ball, or is still not by frame 12, stands set.
// State 134 plays the set motion (435) standing still, turns to the way he
// watches and returns to his positioning; every frame he may react to a
// shot instead.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_state_133_update(MatchPlayer* keeper);
void keeper_state_134_update(MatchPlayer* keeper);

// The steps (sub_state words) of states 133 and 134.
enum class KeeperGatherStep : std::uint16_t {
  kStart = 0,  // starts the motion
  kPlay = 1,   // plays it to its end
};
