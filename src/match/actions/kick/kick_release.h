// The release of the kick states: at the kick motion's contact frame the
// kicker's wish (kick kind, aim, target point, receiver) becomes a ball
// flight, spread by his abilities and circumstances.
//
// What the kick states leave for the release in the kicker's record:
//   kick_kind        the model (see kick_release.cpp)
//   receiver         the chosen receiver (0, 255 and 128 mean none)
//   kick_aim_angle   the aim; entry_speed his speed at the state's entry
//   kick_state_byte  bit 0: another player touched the ball last; bit 1: the
//                    lofted pass toward the wing; bit 2: read by the
//                    direction search
//   ActionParams     word 0 the grade of the kick (0..127), word 1 the
//                    largest deviation from the aim (raised here), words 3
//                    and 4 the target point, word 6 the power left by the
//                    kick's start (0 a plain kick)
//   kick_distance    read by the kicks of kinds 5 and 8
#pragma once

#include <cstdint>

struct MatchPlayer;

void kick_release(MatchPlayer* kicker);
