// Turn motions of the scripted walks: the turn a player plays out of a
// reaction motion, the gait turns by scene part, and the walk that turns a
// player to a spot (turn on the spot, step off, turn toward the spot).
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

// 0 below 50 degrees between the facing and the wanted facing, 1 below
// 110 degrees, else 2.
int turn_class(std::uint16_t facing, std::uint16_t wanted);
// The mirror of a turn motion: 1 when the wanted facing lies at most half
// a turn clockwise of the facing.
std::uint8_t turn_mirror(std::uint16_t facing, std::uint16_t wanted);
// The turn motion out of a reaction motion (0 none): by the motion, the
// turn class, whether the turn goes the way of the motion's mirror and the
// speed.
std::uint16_t turn_motion_after_reaction(std::uint16_t motion, int turn_class, bool with_mirror, std::int32_t speed);
// The gait turn motion drawn for a scene part, gait, turn class and the
// speed band of gait 2 (0 none).
std::uint16_t pick_gait_turn_motion(PlayerTableEntry entry, int part, int gait, int turn_class, int band);
// The facing a turn motion turns to: for the turns that step off first the
// bearing to the target from 1280 ahead, else the current target facing.
std::uint16_t turn_motion_facing(std::uint16_t motion, PlayerTableEntry entry, float x, float z);
// Starts the turn out of the reaction motion he plays; false when none.
bool start_reaction_turn_motion(PlayerTableEntry entry, float x, float z);
// Starts the gait turn of his scene part toward the target; false when none.
bool start_gait_turn_motion(PlayerTableEntry entry, float x, float z);
void start_gait_from_turn(PlayerTableEntry entry);
// One frame of the step off; true when it has ended.
bool walk_step_to_target(PlayerTableEntry entry);
// The end of a turn motion: the motions with a follow-up play it.
void end_special_motion(PlayerTableEntry entry);
// One frame of the walk that turns a player to the spot; true on the frame
// it ends.
bool walk_to_spot(PlayerTableEntry entry, float x, float z);
