// Player performance points during play, the final match ratings, the
// post-match evaluation codes made unique across both teams, and the winner
// of a tie.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"

// Points of one match event to its player (0 without a line-up index).
float event_points(const MatchEvent& e);
// The per-entry update of the player's points byte.
void add_event_points(const MatchEvent& e);
// Base ratings and the opposing strength at set-up; strengths are the five
// signed strength figures of each team.
float team_rating_value(const int strength[5]);
float base_player_rating(int team, int slot);
void init_match_ratings(const int strength[2][5]);
void compute_final_ratings(float spread, float base);
float player_final_rating(int team, int slot);
// decided: the match has a result.
std::int32_t player_rated(int team, int slot, bool decided);

// One step of the evaluation generator (8-bit xorshift on the stored seed);
// the draw lies in 0..1.
float next_rating_random();
std::uint8_t evaluation_alternative(std::uint8_t code);
// winner: 0 or 1, 2 for a draw (team 0 first then).
void make_evaluation_codes_unique(int winner);
// scores: goals of team 0 and 1, then their extra-time goals. 0 team 0,
// 1 team 1, 2 a draw.
int tie_winner(const int scores[4]);
