#include "match/motion/motion_contact.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_player.h"

void motion_contact_point(const MatchPlayer* player, std::uint16_t, float, int, float* out) {
  note_neighbour_call("motion_contact_point");
  out[0] = player->x;
  out[1] = player->y;
  out[2] = player->z;
}
