// The demo's fictional league: the boot data files (player database, squads,
// shirt numbers, team records, per-team tables) and the player-name file,
// as the boot-time game data loads them.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"
#include "writers/text_bank_writer.h"

namespace writers {

// The contents of the boot files, before they are packed.
struct LeagueData {
  std::vector<std::uint8_t> players;            // 5000 records of 124 bytes
  std::vector<std::uint8_t> national_squads;    // 74 x 23 u16
  std::vector<std::uint8_t> club_squads;        // 145 x 32 u16
  std::vector<std::uint8_t> national_shirts;    // 74 x 23
  std::vector<std::uint8_t> club_shirts;        // 145 x 32
  std::vector<std::uint8_t> national_records;   // 64 x 352
  std::vector<std::uint8_t> club_records;       // 138 x 544
  std::vector<std::uint8_t> fixed_kits;         // 8 x 62
  std::vector<std::uint8_t> boot_words;         // 207 u32
  std::vector<std::uint8_t> emblem_words;       // 244 u32
  std::vector<std::uint8_t> crowd_colours;      // 248
  std::vector<std::uint8_t> flag_bytes;         // 248
  std::vector<std::uint8_t> chant_index;        // 244 u32
  std::vector<std::uint8_t> crowd_sound_refs;   // 244 u32
  std::vector<std::uint8_t> home_climate;       // 248
  std::vector<std::uint8_t> name_file;          // the player-name file
  std::vector<std::uint8_t> taker_rows;         // 202 x 6
  std::vector<std::uint8_t> tactics_rows;       // 202 x 63
  std::vector<std::uint8_t> strategy_rows;      // 202 x 36
};

// The league made from the seed; the same seed gives the same bytes.
LeagueData make_league(std::uint32_t seed);

// The play settings of a team's strategy row (bytes 0..11: the play
// percentages, their level, the direction preferences and the attack and
// defence weights) and the kinds and chances of its three key players
// (bytes 22..27); the key players themselves (bytes 16..21) are the
// caller's.
void write_strategy_settings(int team, std::uint8_t* row);

// The build the generated league gives player `id`: a height of 168, 175,
// 182 or 189 cm and a weight to go with it (kilograms).
struct PlayerBuild {
  int centimetres, kilograms;
};
PlayerBuild generated_player_build(int id);

// The style and age the generated league gives a player, from his id, his
// category, his rating and whether he plays on a flank (no draws from the
// league's stream, so the rest of the league keeps its numbers). Attackers
// and wide men take more tricks and cross better off their weaker side,
// midfielders and forwards link up; better players are more often two-footed,
// fitter and combining; ages run 17..37 (goalkeepers 18..38) about 26.
struct PlayerStyle {
  int trick_chance = 0;  // 0..7, per cent; 7 plays either foot alike
  int pair_bits = 0;     // 0..3; 3 a player who plays one-twos
  int grade_t = 0;       // 0..7, crossing and shooting off his weaker side
  int fitness = 0;       // 0..3
  int age = 0;           // years
};
PlayerStyle generated_player_style(int id, int category, int rating, bool wide);
// The style of a player who fills formation role `role` (0 the keeper):
// the category and flank of the role.
PlayerStyle generated_player_style_for_role(int id, std::uint8_t role, int rating);
// Data word 8 of the player's record as the style gives it: the pair bits
// in bits 8..9 and the fitness in 15..16.
std::uint32_t style_data_word(const PlayerStyle& style);
// The weak-foot grades in data word 7 (the abilities keep its other bits):
// grade T in bits 13..15 and the trick chance in 16..18.
std::uint32_t style_grade_bits(const PlayerStyle& style);
inline constexpr std::uint32_t kStyleGradeMask = 0x3fu << 13;
// The age code (age - 15, 0..31) as bits 13..17 of data word 14.
std::uint32_t age_code_bits(const PlayerStyle& style);
inline constexpr int kFirstAge = 15;

// A boot file: a relocatable block listing one zlib-packed block per part
// (empty parts have no entry), itself stored as a packed block.
std::vector<std::uint8_t> write_boot_file(const std::vector<const std::vector<std::uint8_t>*>& parts);

// Manifest writers of the boot files and the name file.
std::vector<std::uint8_t> write_boot_players_file(const DemoContext& context);
std::vector<std::uint8_t> write_boot_team_records_file(const DemoContext& context);
std::vector<std::uint8_t> write_boot_words_file(const DemoContext& context);
std::vector<std::uint8_t> write_boot_team_tables_file(const DemoContext& context);
std::vector<std::uint8_t> write_player_name_file(const DemoContext& context);
// The team data file: the taker, tactics and strategy rows of every base
// team, one part each.
std::vector<std::uint8_t> write_team_data_file(const DemoContext& context);
// The match's scene table (resource slot 4): a relocatable block of camera
// data tables, empty until the event scenes bring theirs.
std::vector<std::uint8_t> write_scene_table_file(const DemoContext& context);

// Text table 0x6c of the league's language texts: the names of the special
// teams that take theirs from the texts (entries 0x79..0x83) and the
// built-in names of the 28 league rows (entries 0x90..0xab). The system
// text bank carries it, so the names are there from the boot onwards.
TextTableSpec demo_league_texts();

// Squad position of a generated player from his sub-record's value (the
// registered position category): 0 goalkeeper, 1 defender, 9 midfielder,
// 16 forward.
inline constexpr int kCategoryGoalkeeper = 0;
inline constexpr int kCategoryDefender = 1;
inline constexpr int kCategoryMidfielder = 9;
inline constexpr int kCategoryForward = 16;

}  // namespace writers
