#include "match/actions/all_players.h"

#include "match/core/neighbour_calls.h"

void update_all_players() { note_neighbour_call("update_all_players"); }

bool pad_skip_requested() {
  note_neighbour_call("pad_skip_requested");
  return false;
}
