#include "match/motion/motion_services.h"

#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

int apply_turn_motion_step(MatchPlayer*) {
  note_neighbour_call("apply_turn_motion_step");
  return 0;
}

std::uint8_t motion_class_byte(std::uint16_t motion) {
  const MotionRecord* r = motion_record(motion);
  return r ? r->bytes[13] : 0;
}


std::uint8_t team_first_id(std::uint8_t id) { return id < 12 ? 1 : 12; }
std::uint8_t opponent_first_id(std::uint8_t id) { return id < 12 ? 12 : 1; }

std::uint16_t pad_direction(const MatchPlayer* player) {
  note_neighbour_call("pad_direction");
  return player->facing;
}

std::uint16_t pad_direction_or_facing(const MatchPlayer* player) { return pad_direction(player); }

std::uint32_t rotate_pad_bits_for_view(std::uint32_t bits) {
  note_neighbour_call("rotate_pad_bits_for_view");
  return bits;
}
