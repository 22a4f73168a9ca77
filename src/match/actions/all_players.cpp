#include "match/actions/all_players.h"

#include "match/core/neighbour_calls.h"

void update_all_players() { note_neighbour_call("update_all_players"); }

bool pad_skip_requested() {
  note_neighbour_call("pad_skip_requested");
  return false;
}

bool player_is_busy(const MatchPlayer*) { return false; }
bool player_free_for_scene(const MatchPlayer*) { return true; }
bool keeper_waiting_for_ball(const MatchPlayer*) { return false; }
