// Locomotion: a wish (move toward an angle at a speed while looking toward
// another) becomes the per-frame state of one figure: speed and move speed,
// facing and move angle, and the locomotion motion its motion player plays
// (stands, starts, gait loops, sprint, slowing, turns from a stand and the
// side-steps and running turns). The figure's position is moved afterwards
// by the all-figures update along the move angle at the speed.
//
// update_locomotion runs, in order: the running-turn continuation (a turn in
// progress may take the frame); a handler per current motion (turn motions
// step the facing toward their turn target and hand over when finished);
// then the general rules: keep running through small changes while the run
// phase is 16, side-step turns, turns from a stand, turn motions for large
// changes, starts and slow changes, and else running on (gait choice by
// select_run_motion, then run_step_toward turns facing and move angle and
// approaches the wanted speed).
//
// Speeds are PlayerSpeed units (pitch units x 256 per 60 Hz frame); levels
// are written N - 12k with k the figure's fatigue. Frame counts passed to the
// speed approach are 60 Hz frames and converted to the simulation rate, so
// a figure reaches full run in the same time at 60 and at 50 frames per
// second.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::int32_t approach_speed(MatchPlayer* player, std::int32_t target, std::int32_t frames);
std::int32_t approach_speed_capped(MatchPlayer* player, std::int32_t target, std::int32_t frames);
std::int32_t approach_move_speed(MatchPlayer* player, std::int32_t target, std::int32_t frames);
void set_move_speed_capped(MatchPlayer* player, std::int32_t a, std::int32_t b);
void reduce_player_speed(MatchPlayer* player, std::int32_t amount);
void brake_player(MatchPlayer* player, std::int32_t amount);
// For the turn motions adds their fixed turn to the facing and returns 1.
int apply_turn_motion_step(MatchPlayer* player);
int turn_toward_by_motion(MatchPlayer* player, std::uint16_t wanted);
int turn_for_next_motion(MatchPlayer* player, std::uint16_t next_motion, std::uint16_t wanted);
void run_step_toward(MatchPlayer* player, std::uint16_t wanted, std::int32_t speed);
bool high_ball_near(MatchPlayer* player, std::uint16_t angle);
void select_run_motion(MatchPlayer* player, std::uint16_t run_motion, std::uint16_t look, std::int32_t speed,
                       int mirror);
void update_locomotion(MatchPlayer* player, std::uint16_t wanted, std::uint16_t look, std::int32_t speed,
                       std::int32_t distance);
void update_locomotion_turning(MatchPlayer* player, std::uint16_t wanted, std::uint16_t look, std::int32_t speed,
                               std::int32_t distance);

std::int32_t clamp_value(std::int32_t v, std::int32_t upper, std::int32_t lower);
