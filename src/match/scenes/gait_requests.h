// Gait requests of the scripted walks: a scene gives a figure a target
// point and a gait (0 standing .. 6 sprinting); these steps turn that into
// motions. The per-frame driver (scripted_walk_step, match/motion) owns the
// request step and calls them in order:
//
//   before the steps  steer_around_goal   bends a path that would cross the
//                                         goal frame toward its corner point
//   step 2            finish_held_motion  lets a fall or get-up play out
//   step 3            start_gait          blends from the motion he plays
//                                         into the gait it belongs to
//   step 4            run_gait            walks: movement modes 0..7 below
//   steps 4 and 5     try_special_motion / run_special_motion, the
//                     gestures a celebration walk plays on its way
//
// Movement modes (gait_mode): 0 just requested, 1 stopping, 2 slowing
// down, 3 steering at gait speed, 4 speeding up, 5 turning, 6 side-step,
// 7 veering past an opponent. The request fields live in the figure's
// PlayerControl record (player_table.h).
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

inline constexpr int kGaitCount = 7;
// Control flag bits read by the walk.
inline constexpr std::uint32_t kControlMayStop = 1u << 0;
inline constexpr std::uint32_t kControlKeepMirror = 1u << 1;
inline constexpr std::uint32_t kControlNoSideSteps = 1u << 2;

// request_motion (player_table.h) with one gait more (none above 6); the gait held after it.
std::uint8_t request_next_gait(PlayerTableEntry entry);
void set_control_flag_bit(PlayerTableEntry entry, int bit, int on);
// The gait motion's mirror flag to keep (bit 1 of the control flags).
void set_control_mirror(PlayerTableEntry entry, std::uint8_t value);

// A motion of the gait, drawn from its list (0 above gait 6).
std::uint16_t gait_motion(int gait);
// The gait whose list holds the motion (7 none), searched from gait 0.
std::uint8_t gait_of_motion(std::uint16_t motion);
std::int32_t gait_speed(int gait);
// 0 below nine tenths of the gait's speed, 2 above eleven tenths, else 1.
int speed_band_of_gait(PlayerTableEntry entry, int gait);
// The smallest gait whose nominal speed reaches the speed (6 at most).
int speed_level(std::int32_t speed);
