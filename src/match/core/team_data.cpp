/*
 * Extracts packed bit fields from a squad player's ability words; the field readers all go through
 * one range-checked word lookup.
 */
#include "match/core/team_data.h"

#include "match/core/neighbour_calls.h"



std::uint32_t squad_ability_word(const SquadPlayer& p, int word) {
  if (word < 0 || word >= kAbilityWordCount) return 0;
  return word < 10 ? p.ability[word] : p.base_ability[word - 10];
}

int ability_word_at_byte(int byte) {
  // Byte 124 gives rel 40 and so word 10, the first base word; byte 90 gives -1.
  const int rel = byte - kAbilityWordsByte;
  if (rel < 0 || rel % 4 != 0 || rel / 4 >= kAbilityWordCount) return -1;
  return rel / 4;
}

std::uint32_t squad_ability_bits(const SquadPlayer& p, int word, int bit, int width) {
  if (bit < 0 || width <= 0 || bit + width > 32) return 0;
  // Shifting a 32-bit value by 32 is undefined, so full width has its own mask.
  const std::uint32_t mask = width == 32 ? 0xffffffffu : (1u << width) - 1u;
  return (squad_ability_word(p, word) >> bit) & mask;
}

std::uint32_t squad_ability(const SquadPlayer& p, int word, int bit) { return squad_ability_bits(p, word, bit, 7); }

int team_standing_class(int) {
  note_neighbour_call("team_standing_class");
  return 2;
}
