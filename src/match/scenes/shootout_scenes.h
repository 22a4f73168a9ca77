// The shoot-out scenes and the scripted behaviours of the players around
// them, as the shoot-out situation calls them. Least behaviour so far: a
// scene starts, plays and ends in the frame it is asked for.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool shootout_scene_started();
// The match-point scene accepts the given motion key.
bool shootout_scene_accepts(int motion_key);
// The cut-scene before a kick; sets the shoot-out's scene-done flag at its end.
void start_shootout_cut_scene(std::uint8_t kicker, std::uint8_t keeper);
// The closing scene; sets the end-scene-done flag when it reports its end.
void start_shootout_closing_scene();
void record_shootout_winner(int side);
void player_state_73_update(MatchPlayer* player);
void player_state_74_update(MatchPlayer* player);
