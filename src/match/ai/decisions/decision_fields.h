// The computer player's names for the fields of his MatchPlayer record and
// of his SquadPlayer row that the decisions read and write. The AI task
// block is ai_task, ai_subtask, then the task's target player (ai_target),
// the saved held command word (ai_saved_bits), the hold timer (ai_word) and
// the task timer (ai_timer). The kick requests the on-ball states read sit
// in the command bytes. Nowhere else names these bytes.
//
// The squad abilities are 7-bit fields (w,b) of the packed ability words;
// the decisions name them by letter. Flags are single bits of the same
// words.
#pragma once

#include <cstdint>

#include "match/core/abilities.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"

namespace decision_fields {

inline std::int32_t& job_target(MatchPlayer* p) { return p->ai_target; }
inline std::int32_t& ai_hold_timer(MatchPlayer* p) { return p->ai_word; }
inline std::int32_t& ai_saved_commands(MatchPlayer* p) { return p->ai_saved_bits; }
// Adds bits to the saved command word and holds the whole word again.
inline void add_to_saved(MatchPlayer* p, std::uint32_t bits) {
  ai_saved_commands(p) |= static_cast<std::int32_t>(bits);
  p->command_bits = static_cast<std::uint32_t>(ai_saved_commands(p));
}
// The pass receiver of the next pass or cross: 255 none, 0 no receiver.
inline std::uint8_t& pass_receiver(MatchPlayer* p) { return p->receiver; }
inline std::uint8_t& kick_variant(MatchPlayer* p) { return p->command_bytes[0]; }
inline std::uint8_t& shot_variant(MatchPlayer* p) { return p->command_bytes[1]; }
// Charged (0..128) while the kick button is held.
inline std::uint8_t power_gauge(const MatchPlayer* p) { return p->state_bytes[2]; }
inline std::uint8_t& pass_readiness(MatchPlayer* p) { return p->pass_readiness; }
inline std::uint8_t pass_readiness(const MatchPlayer* p) { return p->pass_readiness; }
inline std::uint8_t& space_kind(MatchPlayer* p) { return p->space_kind; }
inline std::uint8_t space_kind(const MatchPlayer* p) { return p->space_kind; }
// The zone grid cell of the player (255 when he is not counted).
inline std::uint8_t& zone_cell_x(MatchPlayer* p) { return p->zone_x; }
inline std::uint8_t& zone_cell_z(MatchPlayer* p) { return p->zone_z; }
inline std::uint8_t zone_cell_x(const MatchPlayer* p) { return p->zone_x; }
inline std::uint8_t zone_cell_z(const MatchPlayer* p) { return p->zone_z; }
// 0..99, from his fit for the role he fills.
inline std::uint8_t& lineup_rating(MatchPlayer* p) { return p->role_fitness; }
inline std::uint8_t lineup_rating(const MatchPlayer* p) { return p->role_fitness; }

struct AbilityField {
  int word, bit;
};
constexpr AbilityField kAbilityA{1, 14}, kAbilityB{2, 14}, kAbilityC{2, 21}, kAbilityD{3, 0}, kAbilityE{5, 14},
    kAbilityF{4, 7}, kAbilityG{6, 7}, kAbilityJ{3, 14}, kAbilityL{5, 0}, kAbilityM{4, 21}, kAbilityO{6, 0}, kAbilityW{7, 0};
constexpr AbilityField kFlagP{2, 28}, kFlagQ{2, 31}, kFlagR{3, 28}, kFlagS{3, 29}, kFlagN28{4, 28}, kFlagX{5, 30},
    kFlagJ{5, 19}, kFlagK{6, 23}, kFlagY{6, 31}, kFlagZ{6, 29}, kFootBit{0, 0};
// The offside-margin ability (ability word 0, bits 16-22) and trait flag W
// (ability word 4, bit 30).
constexpr AbilityField kAbilityK{0, 16}, kFlagW{4, 30};
// The base of the rated ability: ability (6,14), the one the control roll
// and the kick quality also rate at 60 with ten more for the designated man
// (word 7's bits 13-20 hold the weak-foot grades and a 2-bit field).
constexpr AbilityField kAbilityN{6, 14};
// Trait flag U (bit 29; the runs behind the line read it): ability word 1,
// whose flag bits nothing else takes.
constexpr AbilityField kFlagU{1, 29};
// Trait flag I (ability word 5, bit 27): a ball player with it takes the
// first follower he finds for his place.
constexpr AbilityField kFlagI{5, 27};

// rescale_percent of the player's ability field with the given base.
inline std::int32_t rated(const MatchPlayer* p, AbilityField f, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), f.word, f.bit), base));
}
inline std::uint32_t ability(const MatchPlayer* p, AbilityField f) {
  return squad_ability(squad_player_of(*p), f.word, f.bit);
}
// A 3-bit grade at (w,b). The trick chance and grade T are the two
// weak-foot grades of ability word 7: grade T in bits 13-15 (the one the
// shot scales by), the trick chance in bits 16-18 (7 plays either foot
// alike), as the line-up rating's side factor reads them.
constexpr AbilityField kTrickChance{7, 16}, kGradeT{7, 13}, kGradeU{8, 21};
// A 2-bit field at (w,b).
constexpr AbilityField kPairBits{8, 8};
inline std::int32_t pair_bits(const MatchPlayer* p) {
  return static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), kPairBits.word, kPairBits.bit, 2));
}
inline std::int32_t grade(const MatchPlayer* p, AbilityField f) {
  return static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), f.word, f.bit, 3));
}
inline std::int32_t flag(const MatchPlayer* p, AbilityField f) {
  return static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), f.word, f.bit, 1));
}

}  // namespace decision_fields
