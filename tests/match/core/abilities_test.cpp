// Ability adjustment before a match by form, injury, handicap, pitch and
// team strength.
#include <gtest/gtest.h>

#include "match/core/abilities.h"
#include "match/harness/match_harness.h"

namespace {

// Masks to seven bits, so a field reads as 0 to 127 whatever its neighbours hold.
std::uint32_t field(const std::uint32_t* w, int word, int bit) { return (w[word] >> bit) & 0x7fu; }

// Puts v in the fields at bits 0, 7, 14 and 21 of all seven words. v must stay below 128 or it
// spills into the next field.
void fill(std::uint32_t* w, std::uint32_t v) {
  for (int i = 0; i < 7; ++i) w[i] = 0x80000000u;  // a bit no adjustment touches
  for (int i = 0; i < 7; ++i)
    for (int b : {0, 7, 14, 21}) w[i] |= v << b;
  // Bits 16 to 22 straddle the fields at 14 and 21, so they are cleared before the OR. Afterwards
  // word 0 is only meaningful at 0, 7 and 16.
  w[0] &= ~(0x7fu << 16);
  w[0] |= v << 16;
}

TEST(Abilities, NeutralDayChangesNothing) {
  std::uint32_t w[7];
  fill(w, 70);
  std::uint32_t before[7];
  for (int i = 0; i < 7; ++i) before[i] = w[i];
  adjust_packed_abilities(w, 2, 0, false, false, false);
  // Whole words are compared, so a stray change outside the fields, such as in bit 31, fails too.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w[i], before[i]) << i;
}

TEST(Abilities, TablesByForm) {
  std::uint32_t w[7];
  fill(w, 95);
  apply_form_table(w, 0);
  EXPECT_EQ(field(w, 1, 0), 99u);  // 95 + 11, capped
  EXPECT_EQ(field(w, 3, 7), 99u);  // 95 + 5 = 100, capped
  // The tables work in place; without a refill the steps would add up.
  fill(w, 50);
  apply_form_table(w, 4);
  EXPECT_EQ(field(w, 1, 21), 41u);  // 50 - floor(50 x 18 / 100)
  EXPECT_EQ(field(w, 2, 14), 46u);  // 50 - floor(50 x 9 / 100)
  fill(w, 50);
  apply_injury_table(2, w);
  EXPECT_EQ(field(w, 1, 14), 2u);  // 50 - 48
  fill(w, 50);
  apply_injury_level_table(w);
  EXPECT_EQ(field(w, 0, 16), 47u);  // lowered by the form-1 step of 6.4 per cent
  EXPECT_EQ(w[0] & 0x80000000u, 0x80000000u);
}

TEST(Abilities, HandicapFactorAndBoost) {
  std::uint32_t w[7];
  fill(w, 50);
  w[6] = (w[6] & ~(0x7fu << 14)) | (99u << 14);  // (6,14) at 99: factor 2
  apply_handicap_table(w);
  // A full step takes 4 from 50; scaled by 2 per cent it is below one point, so nothing is lost.
  EXPECT_EQ(field(w, 3, 0), 50u);
  EXPECT_EQ(field(w, 1, 7), 47u);  // the plain 6 per cent
  fill(w, 50);
  apply_handicap_table(w);  // factor 100
  EXPECT_EQ(field(w, 3, 0), 46u);
  EXPECT_EQ(field(w, 6, 0), 44u);
  fill(w, 50);
  adjust_packed_abilities(w, 4, 2, true, true, true);
  EXPECT_EQ(field(w, 6, 7), 99u);
  EXPECT_EQ(field(w, 6, 14), 99u);
  // Below the floor the result is 0, with no unsigned wrap; above it, (70 - 40) x 100 / (100 - 40)
  // = 50.
  EXPECT_EQ(rescale_percent(30, 40), 0u);
  EXPECT_EQ(rescale_percent(70, 40), 50u);
}

TEST(Abilities, PreparationReadsPitchAndTeamStrength) {
  kvtest::reset_match_world();
  const std::uint8_t weak[5] = {10, 10, 10, 10, 10}, strong[5] = {30, 30, 30, 30, 30};
  prepare_player_abilities(weak, strong, 0, 3);
  EXPECT_EQ(squad_ability(g_team_data.squads[0][3], 6, 7), 49u);  // 70 - 21
  EXPECT_EQ(squad_ability(g_team_data.squads[0][3], 1, 21), 70u);
  g_pitch_condition.pitch_condition_bits = 1;
  // Another squad place, since the call before already lowered place 3.
  prepare_player_abilities(strong, weak, 0, 4);
  EXPECT_EQ(squad_ability(g_team_data.squads[0][4], 1, 21), 58u);  // wet: 70 - 12
  EXPECT_EQ(squad_ability(g_team_data.squads[0][4], 6, 7), 70u);
  // An opponent sum below 50 always counts as stronger (unsigned compare).
  const std::uint8_t tiny[5] = {1, 1, 1, 1, 1};
  prepare_player_abilities(strong, tiny, 1, 5);
  EXPECT_EQ(squad_ability(g_team_data.squads[1][5], 6, 7), 49u);
}

}  // namespace
