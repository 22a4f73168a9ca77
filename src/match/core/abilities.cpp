/*
 * Adjusts one player's packed ability words in place for a match. prepare_player_abilities applies
 * the pitch and opponent reductions, then hands the same words to adjust_packed_abilities for
 * handicap, injury, form and boost. Each step reads what the step before it wrote, so percentages
 * compound and the order affects the result. The starting values are not kept here, so a second
 * call on the same record would adjust it again.
 */
#include "match/core/abilities.h"

#include <utility>

#include "match/core/pitch_condition.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/match_rules.h"
#include "match/core/team_data.h"

namespace {
constexpr int kFields = 24;
constexpr std::uint32_t kMaxAbility = 99;
constexpr int kTeamRatings = 5;

// The fields taking part, in table order.
constexpr int kFieldWord[kFields] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6};
// Pairs with the array above by index, and the same index picks the percentage row: entry 10 is
// field (3,0). Reorder all three together.
constexpr int kFieldBit[kFields] = {16, 23, 0, 7, 14, 21, 0, 7, 14, 21, 0, 7, 14, 21, 0, 7, 14, 21, 0, 7, 14, 0, 7, 14};

// Percentages in tenths (96 = 9.6 per cent), by field, for form 0, form 1,
// form 3, form 4, injury class 1 and injury class 2. Forms 0 and 1 raise,
// the others lower; the injury-level table lowers by the form-1 steps.
constexpr int kTable[kFields][6] = {
    {120, 64, 80, 160, 160, 640},  {120, 64, 80, 160, 160, 640},  {120, 60, 120, 180, 90, 720},
    {120, 60, 60, 120, 120, 720},  {90, 48, 60, 120, 120, 960},   {120, 60, 90, 180, 120, 960},
    {120, 60, 90, 180, 120, 960},  {120, 60, 90, 180, 120, 960},  {90, 48, 48, 90, 120, 960},
    {90, 48, 60, 120, 120, 960},   {90, 48, 48, 90, 90, 720},     {60, 30, 30, 60, 90, 720},
    {90, 48, 48, 90, 90, 720},     {60, 30, 30, 60, 90, 720},     {90, 48, 48, 90, 90, 720},
    {120, 60, 60, 120, 90, 720},   {90, 48, 48, 90, 90, 720},     {90, 48, 60, 120, 90, 720},
    {90, 48, 60, 120, 90, 720},    {90, 48, 48, 90, 90, 720},     {120, 60, 60, 120, 120, 960},
    {90, 48, 60, 120, 90, 720},    {90, 48, 60, 120, 150, 900},   {120, 60, 90, 180, 150, 900},
};

std::uint32_t field(const std::uint32_t* words, int w, int b) { return (words[w] >> b) & 0x7fu; }
// The mask protects neighbouring fields but would wrap a value above 127, so callers limit v
// first.
void set_field(std::uint32_t* words, int w, int b, std::uint32_t v) {
  words[w] = (words[w] & ~(0x7fu << b)) | ((v & 0x7fu) << b);
}

// v - floor(v x tenths / 1000), never below 0.
void lower(std::uint32_t* words, int w, int b, std::uint32_t tenths) {
  const std::uint32_t v = field(words, w, b);
  const std::uint32_t d = v * tenths / 1000u;
  // A rate above 1000 would make d exceed v; the test then stops the unsigned difference from
  // wrapping.
  set_field(words, w, b, d > v ? 0 : v - d);
}

void apply_column(std::uint32_t* words, int column, bool raise) {
  for (int i = 0; i < kFields; ++i) {
    const int w = kFieldWord[i], b = kFieldBit[i];
    const std::uint32_t tenths = static_cast<std::uint32_t>(kTable[i][column]);
    if (!raise) {
      lower(words, w, b, tenths);
      continue;
    }
    const std::uint32_t v = field(words, w, b);
    const std::uint32_t d = v * tenths / 1000u;
    if (d == 0) continue;
    // With a rate of 120, 95 gains 11 and is stored as 99 instead of 106, while 8 gains nothing
    // because 0.96 rounds down.
    set_field(words, w, b, v + d > kMaxAbility ? kMaxAbility : v + d);
  }
}

std::int32_t rating_sum(const std::uint8_t* ratings) {
  std::int32_t sum = 0;
  // Bytes count as signed, so 200 adds -56.
  for (int i = 0; i < kTeamRatings; ++i) sum += static_cast<std::int8_t>(ratings[i]);
  return sum;
}
}  // namespace

std::uint32_t rescale_percent(std::uint32_t a, std::uint32_t b) {
  // For a = 60 and b = 20 the result is 40 x 100 / 80 = 50. Rejecting b from 100 up keeps the
  // divisor from being zero or wrapping.
  if (a <= b || b >= 100) return 0;
  return (a - b) * 100u / (100u - b);
}

void apply_form_table(std::uint32_t* words, int form) {
  switch (form) {
    case 0: apply_column(words, 0, true); break;
    case 1: apply_column(words, 1, true); break;
    case 3: apply_column(words, 2, false); break;
    case 4: apply_column(words, 3, false); break;
    // Form 2 lands here and leaves the abilities as they are.
    default: break;
  }
}

void apply_injury_table(int injury_class, std::uint32_t* words) {
  if (injury_class == 1) apply_column(words, 4, false);
  else if (injury_class == 2) apply_column(words, 5, false);
}

void apply_injury_level_table(std::uint32_t* words) { apply_column(words, 1, false); }

void apply_handicap_table(std::uint32_t* words) {
  // Scales the later reductions by field (6,14): below 50 they apply in full (100), at 75 by half
  // (50), at 99 hardly at all (2).
  const std::uint32_t f = field(words, 6, 14) < 50 ? 100u : 2u * (100u - field(words, 6, 14));
  lower(words, 1, 7, 60);
  auto scaled = [&](int w, int b, std::uint32_t per_mille) {
    const std::uint32_t v = field(words, w, b);
    // A value of 80 at rate 96 loses 7 with f = 100, but 3 with f = 50.
    const std::uint32_t d = v * f * per_mille / 100000u;
    set_field(words, w, b, d > v ? 0 : v - d);
  };
  for (auto [w, b] : {std::pair{3, 0}, {3, 14}, {4, 0}, {4, 14}, {5, 7}}) scaled(w, b, 96);
  for (auto [w, b] : {std::pair{4, 21}, {6, 0}}) scaled(w, b, 120);
}

void adjust_packed_abilities(std::uint32_t* words, int form, int injury_class, bool injury_level_2, bool handicap,
                             bool boost) {
  if (handicap) apply_handicap_table(words);
  apply_injury_table(injury_class, words);
  // Independent of the injury class, so both can apply: field (1,0) at 80 drops to 73 for class 1,
  // then to 69 here.
  if (injury_level_2) apply_injury_level_table(words);
  apply_form_table(words, form);
  // Must stay last, so that no reduction touches the two fields set to the maximum.
  if (boost) {
    set_field(words, 6, 7, kMaxAbility);
    set_field(words, 6, 14, kMaxAbility);
  }
}

void prepare_player_abilities(const std::uint8_t* own_ratings, const std::uint8_t* opponent_ratings, int team,
                              int squad_slot) {
  SquadPlayer& p = g_team_data.squads[team & 1][squad_slot];
  std::uint32_t* words = p.ability;
  if (pitch_condition_flag()) lower(words, 1, 21, 180);
  const std::uint32_t own = static_cast<std::uint32_t>(rating_sum(own_ratings));
  const std::uint32_t opp = static_cast<std::uint32_t>(rating_sum(opponent_ratings));
  if (own <= opp - 50u) lower(words, 6, 7, 300);
  const bool handicap = team == 1 && g_match_settings.home_advantage != 0;
  adjust_packed_abilities(words, p.form, injury_class_initial(p), p.injury_level == 2, handicap,
                          match_rule_option_on() != 0);
}
