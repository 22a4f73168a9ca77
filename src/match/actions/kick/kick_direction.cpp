#include "match/actions/kick/kick_direction.h"

#include "match/core/neighbour_calls.h"

std::uint16_t clear_aim_direction(MatchPlayer*, std::uint16_t direction) {
  note_neighbour_call("clear_aim_direction");
  return direction;
}
