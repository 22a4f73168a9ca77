// Action state 70: a player who has gone down after a fall. During play he
// gets up and plays on; while play is stopped he lets the fall play out
// first. The appeals from the ground, the lying-injured motions and the
// treatment at the side of the pitch belong to the injury scenes.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The steps of state 70 after its entry (kSubEntry), where he decides.
enum class PlayerDownStep : std::uint8_t {
  kFallPlaysOut = 1,  // play is stopped: the fall plays out
  kGetUp = 2,         // gets up
};

// One frame of state 70 (the behaviour handler of that state).
void player_state_70_update(MatchPlayer* player);
