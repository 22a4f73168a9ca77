// Scripted motion movement: the per-frame movement of a figure playing a
// motion of the scene banks (goal celebrations, walk-ons, substitutions ...).
// Such a motion turns the figure over fixed frame windows (toward the wanted
// angle, T, or by a fixed number of degrees, D) and moves it along its
// travel steps; predict_motion_end plays a motion through on the figure and
// puts everything back, giving where and facing which way it would end.
//
// Rows are kept by motion id for the base banks and, for the composite
// motions of a loaded scene set, by the base motion each stands for. A row
// may also turn by the turn step over windows (S), release the figure
// toward its control direction while the scene's frame limit lies ahead
// (R: the step then ends with 1), slow the motion over a window, or skip a
// stretch of it. Rows whose windows are not written out take the windows
// authored with our motions: a turn toward the wanted angle runs over the
// second half of the motion, and turns by fixed degrees that our motions
// do not carry are left out (the row travels). Unlisted ids do nothing.
#pragma once

#include <cstdint>

struct MatchPlayer;

int scripted_motion_step(MatchPlayer* player);
int base_scripted_motion_step(MatchPlayer* player);
int composite_scripted_motion_step(MatchPlayer* player);
void turn_to_wanted_step(int end, MatchPlayer* player, int start, bool subtract = false);
void turn_by_degrees_step(MatchPlayer* player, int end, int start, int degrees);
// The release: move angle := the control direction of the figure's control
// record, speed := frac x move_speed / 255.
void travel_by_control_direction(MatchPlayer* player, std::uint8_t frac, int g, int limit);
std::int32_t motion_travel_sum(MatchPlayer* player, std::uint16_t motion, int limit);
int composite_end_frame(MatchPlayer* player);
void predict_motion_end(MatchPlayer* player, float& x, float& z, std::uint16_t& facing, std::uint16_t stop);
void predict_motion_end_from(MatchPlayer* player, float& x, float& z, std::uint16_t& facing, std::uint16_t start,
                             std::uint16_t stop);
