// Motion and pad services the ball-contact and switching code of the match
// core calls: the class byte of a motion and the first ids of the sides; the
// pad directions and turn-motion steps come from their own modules.
#pragma once

#include <cstdint>

#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

// Byte 13 of the motion's record (its class value), 0 without a record.
std::uint8_t motion_class_byte(std::uint16_t motion);
// 1 for ids below 12, else 12; and the other side's first id.
std::uint8_t team_first_id(std::uint8_t id);
std::uint8_t opponent_first_id(std::uint8_t id);
