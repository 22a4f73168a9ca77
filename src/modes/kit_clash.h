// Kit colour difference and kit clash: a perceptual distance between two kit
// colours (CIE L*a*b*, single precision), the 72-colour kit palette with its
// groups of shades, the score of a combination of the two teams' kits, and
// the preparation that writes both teams' KitChoice bytes, the goalkeeper
// kits, the referee kit and the two team display colours.
#pragma once

#include <cstdint>

#include "modes/team_database.h"

// KitChoice bits: 0-2 the outfield kit (bit 0 the kit record, bit 1 the
// record of colour slot 5), 3-5 the goalkeeper kit.
inline constexpr std::uint8_t kFirstKit = 0;
inline constexpr std::uint8_t kSecondKit = 0x3f;
inline constexpr std::uint8_t kOutfieldBits = 7;
inline constexpr std::uint8_t kSecondGoalkeeperKit = 56;
inline constexpr int kKitPaletteColours = 72;

// Lifetime: per match, written when the match teams are applied (the front
// end sets `choice` for the play modes that keep its choice);
// reset_kit_choice for tests.
struct KitChoiceState {
  std::uint8_t choice[2] = {};
  std::uint32_t outfield_bits[2] = {};
  std::uint32_t goalkeeper_bits[2] = {};
  std::uint32_t display_colours[2] = {};
  std::uint8_t referee_kit = 0;
  std::uint8_t kit_flag = 0;
  // The match set-up's kit-flag byte (written by the front end).
  std::uint8_t setup_kit_flag = 0;
};
extern KitChoiceState g_kit_choice;
void reset_kit_choice();

float colour_difference(std::uint32_t c1, std::uint32_t c2, int raw);
std::uint32_t kit_palette_colour(int i);
int palette_group(std::uint32_t c);
int kit_colour_conflict(int ref, int c, int alt1, int alt2, int use_alts);
std::uint32_t kit_colour(int flag, int purpose, TeamId team);
int kit_clash_score(int team1_second, int team0_second);
void resolve_kit_clash();
void prepare_match_kits();
