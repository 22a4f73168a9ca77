// The penalty shoot-out's camera kinds 17 (the waiting players) and 18
// (each kick), run by the scene camera dispatcher.
#pragma once

#include <cstdint>

// Lifetime: one shoot-out; reset_shootout_shots (tests).
struct ShootoutShotState {
  std::uint8_t close_shot_taken = 0;  // the close shot after the current kick ran
};
extern ShootoutShotState g_shootout_shots;
void reset_shootout_shots();

void shootout_walk_shots();
void shootout_kick_camera();
