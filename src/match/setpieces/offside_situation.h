// The stoppage after an offside call (situation 12) and the drill clock of
// play mode 5.
//
// The offside watch sets situation 12 with the indirect-free-kick flag, the
// restart spot and the offender as the restart's focus player. The handler
// whistles, waits out the pause (during which a ball going out may bring on
// the assistant's flag scene, situation 23, and one offside in twenty the
// short flag scene, situation 27), fades out and shows the replay
// (situation 11), which comes back to its step 2: a foul held under
// advantage is given first, and its stoppage comes back to step 3, the
// hand-over to the indirect free kick (situation 2).
//
// Steps (level 2 of the game-state stack):
//   0  set-up: restart preparation, RestartKind 4, whistle;
//   1  the pause, the fade and the replay;
//   2  the held foul;
//   3  the hand-over to situation 2 (or 4 in a drill).
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kOffsideStepSetUp = 0;
inline constexpr std::uint8_t kOffsideStepPause = 1;
inline constexpr std::uint8_t kOffsideStepHeldFoul = 2;
inline constexpr std::uint8_t kOffsideStepHandOver = 3;

// One frame of situation 12.
void situation_12_update();
