#include "match/actions/all_players.h"

#include "match/actions/player_geometry.h"
#include "match/ai/team_tactics.h"
#include "match/core/neighbour_calls.h"

// Least behaviour: the squad tactics tick and every figure's geometry; no
// action state runs yet.
void update_all_players() {
  note_neighbour_call("update_all_players");
  squad_tactics_update();
  update_all_player_geometry();
}

bool pad_skip_requested() {
  note_neighbour_call("pad_skip_requested");
  return false;
}

bool player_free_for_scene(const MatchPlayer*) { return true; }
bool keeper_waiting_for_ball(const MatchPlayer*) { return false; }
