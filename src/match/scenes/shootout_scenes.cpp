#include "match/scenes/shootout_scenes.h"

#include "match/core/neighbour_calls.h"
#include "match/core/shootout.h"

bool shootout_scene_started() { return true; }

bool shootout_scene_accepts(int) { return true; }

void start_shootout_cut_scene(std::uint8_t, std::uint8_t) {
  note_neighbour_call("start_shootout_cut_scene");
  g_shootout.scene_done = 1;
}

void start_shootout_closing_scene() {
  note_neighbour_call("start_shootout_closing_scene");
  g_shootout.end_scene_done = 1;
}

void record_shootout_winner(int) { note_neighbour_call("record_shootout_winner"); }
void player_state_73_update(MatchPlayer*) {}
void player_state_74_update(MatchPlayer*) {}
