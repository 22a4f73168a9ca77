// Match rosters and kits: the 32 squad players of each side copied out of
// the player data before a match (identity, packed abilities with the
// special-player flags, cleared match counters), the four match kits built
// from the teams' kit data and kit choices, and the stamina the starters
// recover at the breaks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/core/team_data.h"

struct CharacterModel;
struct MatchPlayer;

inline constexpr std::size_t kSquadPlayerImageSize = 836;
// The kit-choice byte of a side: bits 0, 1, 2 take the outfield shirt,
// shorts and socks from the second kit, bits 3, 4, 5 the goalkeeper's; 0x3f
// is the second kit throughout.
inline constexpr int kKeeperChoiceShift = 3;

void prepare_match_rosters();
void load_roster_player_ids();
void build_squad_records();
// The ten ability words of a player's data record with the special-player
// flags of the resolved id.
void copy_player_abilities(std::uint32_t words[10], const std::uint8_t* data_record, std::uint16_t resolved_id);
void set_special_player_flags(std::uint32_t words[10], std::uint16_t resolved_id);

void set_side_kits(int side);
// The figures' model kinds: the referee's model (kind 2) is emptied, the
// goalkeepers get kind 1 and the outfield players kind 0.
void reset_figure_model_kinds();
void set_figure_model_kind(CharacterModel* model, int kind);
// A player's model takes his side's kit row for his kind and his appearance
// from his squad record; all 22, then their body shapes.
void setup_player_kit_and_appearance(MatchPlayer* player);
void setup_all_player_appearance();
void build_kit_record(int side, int kind);
void recover_stamina_at_break();

// The stored layout of a squad player as the roster build writes it.
void pack_squad_player(const SquadPlayer& p, std::uint8_t out[kSquadPlayerImageSize]);
