// Team strength ratings: the five ratings (0..100) of a team or of a match
// side, from the packed ability words of its first eleven players.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

inline constexpr int kRatingCategories = 5;

// From ten packed ability words each of eleven players.
void ratings_from_abilities(std::uint8_t out[kRatingCategories], const std::uint32_t (*words)[10], int players);
// The team's ratings from the data records of its squad slots 0..10 (roster
// kind 0; the _alt form reads roster kind 1).
void team_ratings(std::uint8_t out[kRatingCategories], TeamId team);
void team_ratings_alt(std::uint8_t out[kRatingCategories], TeamId team);
// A match side's ratings from its first eleven squad players.
void side_ratings(std::uint8_t out[kRatingCategories], int side);
