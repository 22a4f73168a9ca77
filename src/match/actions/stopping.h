// Stopping and turning to a stand. Almost every action state ends a movement
// the same way: the player stops where he is, or turns toward an angle while
// he stops, and then stands.
//
// turn_and_stop_motion runs once, on the frame the stop is decided: from the
// motion he plays, his speed and the gaps between the wanted angle, his
// facing and his move angle it starts the fitting stopping, turning or
// standing motion and sets the turn members that motion needs. A slow player
// settles into his stand; a jogging one turns on the spot (910, 911, 193) or
// steps across (294); a runner who keeps his direction stops with a motion
// chosen by speed band (696, 704, 706, 708) or with a quarter turn (191); a
// runner who must turn plants and turns (200, or 188 beyond about 135
// degrees).
//
// stop_player_motion then runs every frame until it reports the stand: it
// plays the stopping motion to its end by the motion's own rule, starts the
// standing motion and brakes the rest of the speed to 0. The settling time
// of a stand started from a run lives in the run-hold countdown (timer_b):
// while it runs the speed only decays by a tenth a frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool stop_player_motion(MatchPlayer* player, int hand_over);
void turn_and_stop_motion(MatchPlayer* player, std::uint16_t angle);
void play_motion_at_loop_end(MatchPlayer* player, std::uint16_t motion);
std::uint8_t watch_wait_period(const MatchPlayer* player);
