// Motion and pad services the ball-contact and switching code of the match
// core calls. Least behaviour so far: pad directions read as the player's
// facing; turn motions add no turn.
#pragma once

#include <cstdint>

#include "match/motion/motion_player.h"

struct MatchPlayer;
struct MotionPlayer;

// For the turn motions adds a turn to the facing and returns 1; else 0.
int apply_turn_motion_step(MatchPlayer* player);
// Byte 13 of the motion's record (its class value), 0 without a record.
std::uint8_t motion_class_byte(std::uint16_t motion);
// 1 for ids below 12, else 12; and the other side's first id.
std::uint8_t team_first_id(std::uint8_t id);
std::uint8_t opponent_first_id(std::uint8_t id);
// The pad direction of the player under update, else his facing.
std::uint16_t pad_direction(const MatchPlayer* player);
std::uint16_t pad_direction_or_facing(const MatchPlayer* player);
std::uint32_t rotate_pad_bits_for_view(std::uint32_t bits);
