// Steering with the ball. A player with the ball at his feet moves with the
// carry motions instead of the plain runs of locomotion: steer_player_motion
// picks them from the turn he wants to make (a the direction he wants to
// move in, b the one he should face), in bands of the turn gap f = gap(b, a):
// below 33 the small turn (285), below 49 the half turn (298/284), below 81
// the wide turn (420/287), beyond that a cut turn (183/187) or a back run
// (283/296). The running carry motion adds hysteresis at the band edges so a
// wavering stick does not flip motions every frame. sprint_toward_angle lets
// a runner face one way and run another (backwards for large differences).
//
// dribble_locomotion shields the ball from the nearest opponent with the
// side-on motions (714-720) while he is within 384 units, and steers as
// above otherwise.
//
// start_ball_carry puts a player into the run with the ball (action state 1)
// and makes the first touch; knock_ball_on is every further touch that
// pushes the ball ahead of the runner. The ball's knock cooldown keeps the
// touches apart.
//
// stop_and_face_step brings a player to a stand facing a target (his wanted
// angle, his facing or the ball) by the motion he plays.
#pragma once

#include <cstdint>

struct MatchPlayer;

void steer_player_motion(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                         std::int32_t distance);
void sprint_toward_angle(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                         std::int32_t distance);
void dribble_locomotion(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t speed,
                        std::int32_t distance);
void start_ball_carry(MatchPlayer* player, int enter_state);
int knock_ball_on(MatchPlayer* player, std::uint16_t angle);
int stop_and_face_step(MatchPlayer* player, int kind);
bool stop_and_face_ball(MatchPlayer* player);
