// Shared pieces of the ball-meeting starters: the running speed that brings
// a motion's contact point to the ball's predicted point in time, and the
// start of a meeting motion whose key frame falls on a prediction frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Direction and covering speed from the contact point of motion m (at its
// frame 0, facing f, mirror u) to the ball's predicted point at frame k:
// trunc(trunc(distance) x speed factor / (k + 1)).
struct ContactReach {
  std::uint16_t direction = 0;
  std::int32_t speed = 0;
  float x = 0.0f, z = 0.0f;
  float height = 0.0f;  // the contact point's height
};
ContactReach contact_reach(const MatchPlayer* player, std::uint16_t m, std::uint16_t f, int u, int k);
// The covering speed from the point (x, z) to the ball's predicted point k.
std::int32_t covering_speed(float x, float z, int k);

// Starts motion m at frame s with mirror u and the rate that puts its key
// frame on prediction frame k.
void start_meeting_motion_at(MatchPlayer* player, std::uint16_t m, int s, int u, int k);

// Starts a meeting motion that the first-touch choice found feasible: motion
// m from frame 10 - o with the mirror, its key frame on prediction frame k,
// played along d; the player enters state 14 at the motion's sub-state (a
// running take-over, 848, enters state 2 at 210 with v as its aim). A
// running player's 451/480/799 is replaced by 800 or 798 by the angle of
// his run, and a run within 48 of d becomes 793. r is the reference speed of
// meet_speed_gap.
void start_meeting_motion(MatchPlayer* player, std::uint16_t d, std::uint16_t m, std::uint16_t v, int o, int k,
                          int mirror, std::int32_t r);
