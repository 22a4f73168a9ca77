// Player performance points during play, the final match ratings, the
// post-match evaluation codes made unique across both teams, and the winner
// of a tie.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"

struct SquadPlayer;
// The line from the registered position (bits 12..15 of ability word 0):
// 0 keeper, 1 defence, 2 midfield, 3 attack.
int registered_line(const SquadPlayer& p);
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
// One step of that generator from x (a 0 seed counts as 1), and the draw of
// a value.
std::uint8_t evaluation_step(std::uint8_t x);
float evaluation_draw(std::uint8_t x);
std::uint8_t evaluation_alternative(std::uint8_t code);
// winner: 0 or 1, 2 for a draw (team 0 first then).
void make_evaluation_codes_unique(int winner);
// scores: goals of team 0 and 1, then their extra-time goals. 0 team 0,
// 1 team 1, 2 a draw.
int tie_winner(const int scores[4]);
// The importance of a team's goal just scored (extra_time: scored in slice 6
// or 7), by the result before and after it: 0 still behind, 1 equaliser,
// 2 a lead turned from the other team's win, 3 a lead extended; from level:
// 4 the team's first goal, 6 when the other team had not scored, else 5 when
// the other team's latest goal came at a total score at least that of the
// team's latest goal, 6 otherwise.
int goal_importance(int team, bool extra_time);
// 1 when the team scored the first goal of the two teams (or alone), else 0.
int scored_first(int team);
// Every player of the team with evaluation code 73 gets 74.
void mark_team_codes(int team);
// Phase 4 of a closed batch: the drain by playing time, the evaluation of
// shots, own goals, offsides, passes, tackles and balls won into points and
// highlights, the highlights merged into the evaluation codes, and 0.48 of
// the points added to the points bytes of the players on the pitch. first and
// end are ring indexes (an end below first wraps).
void evaluate_batch(int first, int end);
