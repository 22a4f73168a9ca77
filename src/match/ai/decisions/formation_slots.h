// The formation role and the two formation cells of every outfield player,
// copied from the sides' team settings when a match is set up, when a
// side's formation or line-up changes and when substitutions are applied;
// and each player's line-up rating, his fit for the role he fills times an
// ability.
#pragma once

struct MatchPlayer;

// For side 0 and then side 1: each outfield player whose squad slot stands at
// an outfield position takes that position's role in the current formation;
// then each takes the cells of the (last) position with his role.
void apply_formation_slots();

// 0..9: how well the player's squad record fits the role he plays
// (role_fit_level of his ability words).
int position_fit_grade(const MatchPlayer& player);

// lineup_rating := position_fit_grade x ability_w / 9, at most 99.
void refresh_lineup_rating(MatchPlayer* player);
