// Scripted motion movement: the per-frame movement of a figure playing a
// motion of the scene banks (goal celebrations, walk-ons, substitutions ...).
// Such a motion turns the figure over fixed frame windows (toward the wanted
// angle, T, or by a fixed number of degrees, D) and moves it along its
// travel steps; predict_motion_end plays a motion through on the figure and
// puts everything back, giving where and facing which way it would end.
//
// Rows for the scene banks' composite motions are not kept yet (the scene
// sets' base mapping is not built): a composite motion does not move the
// figure. Of the base rows, those whose windows are written out here turn
// and travel, the travel-only rows travel, and the others do nothing yet.
#pragma once

#include <cstdint>

struct MatchPlayer;

int scripted_motion_step(MatchPlayer* player);
int base_scripted_motion_step(MatchPlayer* player);
int composite_scripted_motion_step(MatchPlayer* player);
void turn_to_wanted_step(int end, MatchPlayer* player, int start, bool subtract = false);
void turn_by_degrees_step(MatchPlayer* player, int end, int start, int degrees);
std::int32_t motion_travel_sum(MatchPlayer* player, std::uint16_t motion, int limit);
int composite_end_frame(MatchPlayer* player);
void predict_motion_end(MatchPlayer* player, float& x, float& z, std::uint16_t& facing, std::uint16_t stop);
void predict_motion_end_from(MatchPlayer* player, float& x, float& z, std::uint16_t& facing, std::uint16_t start,
                             std::uint16_t stop);
