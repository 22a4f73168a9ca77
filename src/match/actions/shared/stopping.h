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

// Speed and turn rules of the running action states. Speeds are in speed
// units, gaps 0..128 (128 half a turn); h is the player's fatigue.

// The next frame of a curved run toward `aim` (the curve motions 21-24 and
// 33-35, the curve end 49, else a curve start or plain locomotion); 1 when
// it handled the frame, 0 when it only changed the curve motion.
int curve_run_step(MatchPlayer* player, std::uint16_t aim, std::uint32_t gap, std::int32_t distance);
// The speed after a turn from `from` to `to`: unchanged for a player at
// most 2048 fast, at most 1024 for half a turn or more, else eased by the
// softness.
std::int32_t speed_after_turn(const MatchPlayer* player, std::uint16_t from, std::uint16_t to, std::int32_t speed,
                              std::int32_t softness);
std::int32_t capped_run_speed(const MatchPlayer* player);
std::int32_t speed_for_ball_gap(const MatchPlayer* player, std::uint32_t gap);
// Slows the player by the share of half a turn between his move angle and
// the angle, when more than 16 apart.
void speed_scale_by_move_gap(MatchPlayer* player, std::uint16_t angle);
std::uint32_t kick_turn_floor(const MatchPlayer* player, std::uint32_t turn);
void turn_on_spot_toward_ball(MatchPlayer* player);
void turn_to_ball_with_offset(MatchPlayer* player, std::uint32_t step, std::int32_t offset);
// a / (b - c) when c < b, else a.
std::int32_t divide_if_below(std::int32_t a, std::int32_t b, std::int32_t c);
struct QuotientRemainder {
  std::int32_t quotient, remainder;
};
// (a / b, a mod b) for b at least 1, else (a, 0).
QuotientRemainder div_with_remainder(std::int32_t a, std::int32_t b);
