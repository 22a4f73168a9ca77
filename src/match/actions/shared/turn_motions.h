// Turn rates and the turn-motion tests of a running player that the
// locomotion code consults: the per-frame turn that ends a turn with the
// motion, the moving-motion list, the early-turn and side-step tests, the
// reverse turn from a run, and the turn-step formulas of the action states.
#pragma once

#include <cstdint>

struct MatchPlayer;

// turn_step := angle_distance(facing, target) / the logic frames the rest of
// the motion takes (at least 2); returned too.
std::uint16_t set_turn_rate_for_motion(MatchPlayer* player, std::uint16_t target);
// Motions that keep the player moving on a ball contact.
bool motion_is_moving(std::uint16_t motion);
// Motion 275 adds 0x3800 to the facing (subtracts when mirrored).
void apply_turn_motion_facing(MatchPlayer* player);
// A running turn may start early from this motion.
bool early_turn_allowed(MatchPlayer* player);
// Whether a change to the wanted angle b needs a side-step or turn motion
// (t: the angle distance from the facing to b).
bool turn_wants_turn_motion(MatchPlayer* player, std::uint16_t t, std::uint16_t b);
// The reverse turn from a run (motion 3); true when it started.
bool start_backpedal_turn(MatchPlayer* player, std::uint16_t a, std::uint16_t b);

// Turn steps of the action states: degrees spread over the motion, over its
// length, over the frames after its key frame, and the rest of a turn.
std::uint16_t turn_step_for_motion(MatchPlayer* player, int degrees);
std::uint16_t degrees_per_motion_frame(std::uint16_t motion, int degrees);
std::uint16_t turn_step_after_key_frame(MatchPlayer* player, int degrees);
std::uint16_t turn_steps_remaining(MatchPlayer* player, std::uint16_t angle);

// Turn starters of a running player. The turn target is the facing the
// motion aims at, the locomotion angle the move direction it ends in, the
// turn step the facing's per-frame change.
// A sharp turn from a run (193 for a turn under 96, else 188 or 189).
bool start_sharp_turn(MatchPlayer* player, std::uint16_t a);
// The cut at pace (motion 193) toward a, running on toward b.
bool start_cut_turn(MatchPlayer* player, std::uint16_t a, std::uint16_t b);
// The wide turn (183 or 187) toward a, the facing aiming at v.
bool start_wide_turn(MatchPlayer* player, std::uint16_t a, std::uint16_t v);
// A running player's turn toward the wanted facing a, running on toward b,
// with the ball c away: a big turn (183/187), the cut at pace (19), a side
// step (700) or a running turn (193); the ball carried on when it is close
// or straight ahead. False when nothing fits.
bool turn_while_running(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t c);
// The direction turned by at most step away from the near touch line.
std::uint16_t steer_away_from_touchline(const MatchPlayer* player, std::uint16_t direction, std::uint16_t step);
