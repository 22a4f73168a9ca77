// Ability arithmetic of the match set-up. Before a match every player's
// abilities are adjusted once for the day, in place on the seven packed
// ability words of his SquadPlayer record: by the pitch condition, by the
// strength of the opposing team, then by the handicap of a visiting team,
// an injury and his form (adjust_packed_abilities). Abilities are 7-bit
// fields (0..99) at bit b of word w, written (w,b); other bits never change.
#pragma once

#include <cstdint>

// (a - b) x 100 / (100 - b) when a > b, else 0.
std::uint32_t rescale_percent(std::uint32_t a, std::uint32_t b);

void prepare_player_abilities(const std::uint8_t* own_ratings, const std::uint8_t* opponent_ratings, int team,
                              int squad_slot);
void adjust_packed_abilities(std::uint32_t* words, int form, int injury_class, bool injury_level_2, bool handicap,
                             bool boost);
void apply_form_table(std::uint32_t* words, int form);
void apply_injury_table(int injury_class, std::uint32_t* words);
void apply_injury_level_table(std::uint32_t* words);
void apply_handicap_table(std::uint32_t* words);
