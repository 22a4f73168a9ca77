// The all-players update of the action-state machine and the skip test of
// the match intro.
#pragma once

#include <cstdint>

void update_all_players();
bool pad_skip_requested();

struct MatchPlayer;
// True when a situation's scripted step may cut the player's motion.
bool player_free_for_scene(const MatchPlayer* player);
// A keeper waiting for a ball that comes into his reach.
bool keeper_waiting_for_ball(const MatchPlayer* player);
