// How a field player takes an arriving ball with his first touch.
//
// try_start_state_14, the controlled reception most players use, classes
// the coming meeting by distance (how far the contact point still is from
// the ball once the player has run his share) and by height, both scaled by
// his ability, looks the pair up in a 15 x 17 class table, maps the class to
// a motion pair chosen by his preferred foot and starts the motion in action
// state 14 when it can meet the ball. It runs once per player update (memo
// bit 0x40): a second call answers 0 at once.
//
// choose_first_touch_motion is the first-touch choice; so far it gives the
// controlled reception its chance (once per update, memo bit 0x1).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The reception class of a height class (0..14) and a distance class
// (0..16); 255 means no reception.
std::uint8_t reception_class(int height_class, int distance_class);

bool try_start_state_14(MatchPlayer* player);
bool choose_first_touch_motion(MatchPlayer* player, std::uint16_t ref_angle);
