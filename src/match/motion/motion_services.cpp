/*
 * Looks up a motion's class byte and maps a player id to the first id of either side.
 */
#include "match/motion/motion_services.h"

#include "match/motion/motion_table.h"

std::uint8_t motion_class_byte(std::uint16_t motion) {
  const MotionRecord* r = motion_record(motion);
  return r ? r->bytes[13] : 0;
}

std::uint8_t team_first_id(std::uint8_t id) { return id < 12 ? 1 : 12; }
std::uint8_t opponent_first_id(std::uint8_t id) { return id < 12 ? 12 : 1; }
