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

// The meeting speed and direction of motion m (facing f, mirror u) started
// at motion frame s toward the ball's predicted point k at the given rate:
// from the contact point at motion frame k (moved for the side of the
// current motion), meet_speed = trunc(trunc(distance) x speed factor x 256 /
// the motion's travel to frame k), meet_direction the direction from it to
// the ball point. Returns meet_direction.
std::uint16_t meet_speed_for_motion(const MatchPlayer* player, std::uint16_t m, std::uint16_t f, int u, int s, int k,
                                    float rate);

// Starts motion m at frame s with mirror u and the rate that puts its key
// frame on prediction frame k.
void start_meeting_motion_at(MatchPlayer* player, std::uint16_t m, int s, int u, int k);

// Starts a meeting motion the first-touch choice has found to meet the ball
// and plays the ball with it: motion m from frame 10 - o with its key frame
// on ball frame k, mirrored as given, the play direction d wanted; state 14
// at the motion's sub-state (8, 16, 18 or 160), with |r - speed| kept. For
// any other motion a running player close to d takes the straight touch 793
// on a line turned toward d instead (sub-state 8); else sub-state 16, where
// a fast player in 451, 480 or 799 turns by 800 or 798.
// Motion 848 is a running take-over: action state 2, sub-state 210, at the
// meeting speed and direction, with v as the action factor. Always 1.
int start_meeting_motion(MatchPlayer* player, std::uint16_t d, std::uint16_t m, std::int32_t v, int o, int k,
                         int mirror, std::int32_t r);
