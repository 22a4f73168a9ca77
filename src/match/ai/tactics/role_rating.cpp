/*
 * Scores how well a player suits a role, reading his attributes from packed 32-bit words, and
 * keeps per-side stores of sheet values and manager plans. role_condition turns fields of the
 * words into numbered scores, each with a fixed weight. rate_player_for_role sums the conditions
 * its three masks select, weighs them by position class and plan bias, divides by the weights and
 * scales the result by position_fit. The masks come from the table for the role's class, or from
 * build_lineup_masks, which strikes out conditions for a whole eleven. The other raters and
 * best_class_for_player all end in that one calculation.
 */
#include "match/ai/tactics/role_rating.h"

#include "match/ai/tactics/team_positions.h"

// The top two bits of side 0's check byte hold a mode that sheet_check_ok applies to both sides.
SideSheets g_side_sheets;
ManagerPlans g_manager_plans;

namespace {

// Reads bits a to b of word n, both ends included: 7 to 13 is seven bits, 0 to 127. The width must
// stay below 32, since a shift by 32 is undefined.
std::int32_t field(const std::uint32_t* w, int n, int a, int b) {
  return static_cast<std::int32_t>((w[n] >> a) & ((1u << (b - a + 1)) - 1u));
}
std::int32_t bit(const std::uint32_t* w, int n, int b) { return static_cast<std::int32_t>((w[n] >> b) & 1u); }

constexpr int kAspects = 3;
// In tenths, one row per aspect and one column per position class. The plan's attack bias shifts
// the second row and its defence bias the third.
constexpr std::int8_t kAspectWeight[kAspects][kPositionClasses] = {
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {10, 6, 3, 3, 10, 9, 10, 10, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 8, 10, 8, 10, 7, 4, 2, 3, 2},
};
// By class group: 0-3, 4-6, 7, 8, 9-12.
constexpr std::int8_t kAttackBiasMod[5][5] = {
    {-1, -1, 0, 0, 0}, {-1, 0, 0, 0, 0}, {-1, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 1}};
// Rows are the groups of bias_group, columns the bias 0 to 4. The lowest aspect weight this can
// leave is 2 - 1 = 1, so a selected condition still counts.
constexpr std::int8_t kDefenceBiasMod[5][5] = {
    {0, 0, 0, 1, 1}, {0, 0, 0, 0, 1}, {-1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0}, {-1, -1, 0, 0, 0}};
// The percentage of each aspect's score that is left at a stamina of 0.
constexpr int kAspectStaminaFloor[kAspects] = {30, 25, 45};
// Added after the weighted average has been scaled to about 1000, and before the positional fit is
// applied.
constexpr int kClassBonus[kPositionClasses] = {0, 40, 40, 10, 10, 40, 40, 40, 40, 40, 10, 25, 0};
// One role to stand for each class when only the class is known. Roles 8, 15, 22 and 29 are the
// ones rate_player_for_class may move to the next number.
constexpr std::uint8_t kClassRole[kPositionClasses] = {0, 5, 4, 3, 8, 12, 15, 19, 22, 26, 29, 33, 38};

int bias_group(int cls) {
  if (cls <= 3) return 0;
  if (cls <= 6) return 1;
  if (cls == 7) return 2;
  if (cls == 8) return 3;
  return 4;
}

constexpr std::uint32_t bits(std::initializer_list<int> list) {
  std::uint32_t m = 0;
  for (int n : list) m |= 1u << n;
  return m;
}

// Bit n of an aspect's mask switches on condition n. A condition may be in two aspects and then
// counts twice, as 1 and 4 do for class 4.
const RoleMasks kRoleConditionMasks[kPositionClasses] = {
    {{0, bits({18}), bits({24})}},
    {{0, bits({8, 9, 11, 23}), bits({19, 20, 21, 22})}},
    {{0, bits({8, 9, 11, 23}), bits({19, 20, 21, 22})}},
    {{0, bits({8, 9, 11, 23}), bits({19, 20, 21, 22})}},
    {{0, bits({1, 4, 6, 7, 9, 10, 11}), bits({1, 4, 19, 21})}},
    {{bits({2}), bits({1, 4, 6, 9, 11}), bits({3, 8, 19, 21, 23})}},
    {{0, bits({1, 4, 6, 7, 9, 10, 11}), bits({1, 4, 19, 21})}},
    {{bits({0, 2}), bits({1, 4, 8, 9, 11, 12, 13, 16}), bits({3, 8, 23})}},
    {{bits({0, 2}), bits({7, 9, 10, 11}), bits({1, 4, 19})}},
    {{bits({2}), bits({3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16}), bits({19})}},
    {{bits({2}), bits({6, 9, 10, 12, 15}), bits({19})}},
    {{bits({2}), bits({4, 6, 7, 8, 11, 12, 13, 14, 15, 16}), bits({19})}},
    {{bits({2}), bits({4, 6, 7, 8, 11, 12, 14, 15, 16, 17}), bits({19})}},
};

// 2 on the diagonal, 1 for the listed related pairs (both ways).
int related_classes(int a, int b) {
  if (a == b) return 2;
  // Each pair is listed once, and the loop below tries it both ways round.
  static constexpr int kPairs[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {4, 6}, {5, 6},
                                      {5, 7}, {5, 8}, {5, 9}, {6, 7}, {6, 8}, {7, 8}, {7, 9}, {8, 9},
                                      {8, 10}, {8, 11}, {9, 11}, {10, 11}, {10, 12}, {11, 12}};
  for (const auto& p : kPairs)
    if ((p[0] == a && p[1] == b) || (p[0] == b && p[1] == a)) return 1;
  return 0;
}

// Condition n: its score, and its fixed weight in weight.
std::int32_t role_condition(int n, const std::uint32_t* w, std::int32_t& weight) {
  // With 99 in each seven-bit field, 57 in the six-bit one and all the bits set, a score equals
  // its weight. A new or changed formula has to keep that balance, because the rating divides by
  // the weights.
  switch (n) {
    case 0:
      weight = 300;
      // With all three fields at 99 the sum is 50 + 99 + 99 + 2 = 250, and 250 * 300 / 250 gives
      // the full 300.
      return (((field(w, 1, 0, 6) + 1) >> 1) + field(w, 6, 7, 13) + field(w, 0, 16, 22) + 2) * 300 / 250;
    case 1: weight = 100; return field(w, 1, 7, 13) + 1;
    case 2: weight = 200; return field(w, 2, 7, 13) + field(w, 6, 0, 6) + 2;
    case 3:
      weight = 115;
      return (field(w, 2, 14, 20) + field(w, 0, 16, 22) + field(w, 2, 7, 13) + field(w, 6, 0, 6) + field(w, 1, 0, 6) +
              5) / 5 +
             5 * (2 * bit(w, 4, 29) + bit(w, 8, 20));
    case 4: weight = 200; return field(w, 1, 21, 27) + field(w, 1, 14, 20) + 2;
    case 5: weight = 15; return 15 * bit(w, 6, 31);
    case 6: weight = 250; return field(w, 6, 7, 13) + ((field(w, 1, 0, 6) + 1) >> 1) + field(w, 0, 16, 22) + 2;
    case 7:
      weight = 275;
      return 5 * (2 * bit(w, 4, 28) + bit(w, 8, 20) + bit(w, 8, 18) + bit(w, 4, 29)) + ((field(w, 2, 7, 13) + 1) >> 1) +
             field(w, 2, 21, 27) + field(w, 2, 14, 20) + 2;
    case 8: weight = 220; return (field(w, 2, 7, 13) + 1) / 5 + field(w, 3, 7, 13) + field(w, 3, 0, 6) + 2;
    case 9: weight = 220; return (field(w, 2, 7, 13) + 1) / 5 + field(w, 3, 21, 27) + field(w, 3, 14, 20) + 2;
    case 10: weight = 100; return field(w, 5, 0, 6) + 1;
    case 11: weight = 55; return 15 * (bit(w, 7, 23) + bit(w, 5, 29)) + 25 * bit(w, 5, 28);
    case 12:
      weight = 370;
      return 5 * (bit(w, 4, 30) + 3 * bit(w, 5, 31) + bit(w, 5, 30) + bit(w, 4, 31)) + (field(w, 2, 14, 20) + 1) / 5 +
             (field(w, 2, 7, 13) + 1) / 5 + field(w, 4, 14, 20) + field(w, 4, 7, 13) + field(w, 4, 0, 6) + 3;
    case 13: weight = 15; return 15 * bit(w, 6, 30);
    case 14: weight = 20; return 5 * (2 * bit(w, 8, 18) + bit(w, 5, 30) + bit(w, 5, 31));
    case 15:
      weight = 330;
      // The offset lifts the six-bit field to the scale of the others: 0 gives 71, and 57 gives
      // (57 + 143) / 2 = 100.
      return 15 * (bit(w, 4, 31) + bit(w, 4, 30)) + ((field(w, 9, 14, 19) + 143) >> 1) + field(w, 5, 14, 20) +
             field(w, 5, 7, 13) + 2;
    case 16:
      weight = 180;
      return ((((field(w, 1, 21, 27) + 1) >> 1) + field(w, 5, 7, 13) + field(w, 2, 0, 6) + 2) >> 1) +
             10 * (2 * bit(w, 4, 30) + bit(w, 7, 23)) + 25 * bit(w, 5, 30);
    case 17:
      weight = 240;
      return (((field(w, 2, 7, 13) + 1) >> 1) + ((field(w, 3, 0, 6) + 1) >> 1) + field(w, 0, 16, 22) +
              field(w, 6, 0, 6) + 2) / 3 +
             10 * (2 * bit(w, 6, 28) + bit(w, 7, 23) + bit(w, 7, 21)) + field(w, 1, 0, 6) + 1;
    case 18: weight = 25; return (field(w, 4, 7, 13) + 1) >> 2;
    case 19:
      weight = 480;
      return 15 * (bit(w, 7, 26) + bit(w, 7, 27)) + ((3 * field(w, 1, 0, 6) + 3) >> 1) + 2 * field(w, 0, 23, 29) +
             field(w, 2, 0, 6) + 3;
    case 20: weight = 200; return ((field(w, 9, 14, 19) + 143) >> 1) + field(w, 5, 14, 20) + 1;
    case 21: weight = 15; return bit(w, 7, 25) ? 15 : 0;
    case 22: weight = 15; return bit(w, 7, 28) ? 15 : 0;
    case 23:
      weight = 140;
      return ((field(w, 2, 7, 13) + 1) >> 2) + ((field(w, 6, 0, 6) + 1) >> 1) + ((field(w, 7, 0, 6) + 1) >> 1) +
             15 * bit(w, 7, 23);
    case 24:
      weight = 800;
      // The bracket is scaled by another field as a percentage, so 49 there halves it. Multiplying
      // before dividing keeps the digits that whole-number division would drop.
      return (25 * (bit(w, 7, 29) + bit(w, 7, 30)) + ((field(w, 1, 21, 27) + 1) >> 1) + field(w, 5, 14, 20) +
              field(w, 0, 23, 29) + field(w, 2, 0, 6) + 3) *
                 (field(w, 6, 21, 27) + 1) / 100 +
             field(w, 9, 14, 19) + 2 * field(w, 6, 21, 27) + 145;
    // An unknown number adds neither score nor weight, so it leaves the average alone.
    default: weight = 0; return 0;
  }
}

int clamp_class(int cls) { return cls < 0 || cls >= kPositionClasses ? 0 : cls; }

}  // namespace

void reset_side_sheets() {
  for (SideSheetState& s : g_side_sheets.side) {
    // Leaves 3 in the low three bits. Together with the mode cleared below, sheet_check_ok then
    // returns 0 for either side until one of them changes.
    s.check_byte = static_cast<std::uint8_t>((s.check_byte | 0x03) & ~0x04);
    s.value_a = s.value_b = s.value_c = 1;
    s.value_d = 0;
    s.player_a = s.player_b = 255;
  }
  // Clears the shared mode and leaves the low bits just set.
  g_side_sheets.side[0].check_byte &= 0x3f;
}

namespace {
int sheet_mode() { return g_side_sheets.side[0].check_byte >> 6; }
bool sheet_side(int side) { return side == 0 || side == 1; }
}  // namespace

int sheet_check_ok(int side) {
  const int mode = sheet_mode();
  // Without a valid side only the mode can answer. The mode is two bits wide, so the test amounts
  // to its being non-zero.
  if (!sheet_side(side)) return mode >= 1 && mode <= 3;
  return (g_side_sheets.side[side].check_byte & 7) <= 1 || (mode >= 1 && mode <= 3);
}
int sheet_value_a(int side) { return sheet_side(side) ? g_side_sheets.side[side].value_a : 1; }
int sheet_value_b(int side) { return sheet_side(side) ? g_side_sheets.side[side].value_b : 1; }
int sheet_value_c(int side) { return sheet_side(side) ? g_side_sheets.side[side].value_c : 1; }
int sheet_value_d(int side) { return sheet_side(side) ? g_side_sheets.side[side].value_d : 0; }
// An invalid side gives 0, while a reset sheet holds 255, so the two cases can be told apart.
int sheet_player_a(int side) { return sheet_side(side) ? g_side_sheets.side[side].player_a : 0; }
int sheet_player_b(int side) { return sheet_side(side) ? g_side_sheets.side[side].player_b : 0; }

void reset_manager_plans() { g_manager_plans = ManagerPlans{}; }

const ManagerPlan& manager_plan(int side) {
  // Static, so that the returned reference outlives the call. For side 0 or 1 the reference is to
  // the live store and shows later changes to it.
  static const ManagerPlan kTwos;
  return side == 0 || side == 1 ? g_manager_plans.side[side] : kTwos;
}

void set_manager_plan(int side, const ManagerPlan& source) {
  if (side == 0 || side == 1) g_manager_plans.side[side] = source;
}

void fill_with_twos(ManagerPlan* plan) {
  if (!plan) return;
  for (int i = 0; i < 15; ++i) plan->level[i] = 2;
}

// The flags sit in the top bits of the first four words: class 8 is bit 29 of word 2. Class 1 has
// no flag and gives false, as does a class out of range.
bool can_play_position(const std::uint32_t* w, int cls) {
  if (!w) return false;
  if (cls == 0) return bit(w, 0, 30);
  if (cls == 2) return bit(w, 0, 31);
  if (cls >= 3 && cls <= 6) return bit(w, 1, 28 + cls - 3);
  if (cls >= 7 && cls <= 10) return bit(w, 2, 28 + cls - 7);
  if (cls == 11 || cls == 12) return bit(w, 3, 28 + cls - 11);
  return false;
}

// Must use the same bits as can_play_position. It only sets flags, and ignores a class that has
// none.
void set_can_play_position(std::uint32_t* w, int cls) {
  if (!w) return;
  if (cls == 0) w[0] |= 1u << 30;
  else if (cls == 2) w[0] |= 1u << 31;
  else if (cls >= 3 && cls <= 6) w[1] |= 1u << (28 + cls - 3);
  else if (cls >= 7 && cls <= 10) w[2] |= 1u << (28 + cls - 7);
  else if (cls == 11 || cls == 12) w[3] |= 1u << (28 + cls - 11);
}

int position_fit_level(const std::uint32_t* w, int cls) {
  struct Alt {
    std::uint8_t cls, level;
  };
  // The first match wins, not the highest level, so the order within a row matters. For class 5, a
  // player flagged for both 3 and 7 gets 4, not 6.
  static const std::initializer_list<Alt> kAlternatives[kPositionClasses] = {
      {},
      {{2, 6}, {3, 4}, {5, 3}},
      {{1, 8}, {3, 3}, {5, 3}},
      {{2, 6}, {1, 6}, {5, 5}, {4, 3}},
      {{6, 7}, {8, 3}, {10, 1}},
      {{2, 5}, {1, 5}, {3, 4}, {7, 6}, {9, 1}, {6, 2}},
      {{4, 7}, {8, 4}, {10, 2}, {5, 2}, {7, 1}},
      {{5, 6}, {9, 6}, {8, 2}, {6, 1}},
      {{10, 7}, {6, 5}, {4, 3}, {9, 1}, {7, 1}, {11, 1}},
      {{11, 8}, {12, 2}, {7, 6}, {5, 2}, {8, 1}},
      {{8, 7}, {6, 2}, {9, 1}, {11, 4}, {12, 2}},
      {{9, 8}, {8, 1}, {12, 7}, {10, 4}},
      {{11, 7}, {10, 2}, {9, 2}},
  };
  // A class out of range gets the full 9, the same as a flagged position.
  if (cls < 0 || cls > 12) return 9;
  if (can_play_position(w, cls)) return 9;
  for (const Alt& a : kAlternatives[cls])
    if (can_play_position(w, a.cls)) return a.level;
  return 0;
}

int role_fit_level(const std::uint32_t* w, std::uint8_t role) {
  const int level = position_fit_level(w, role_position_class(role));
  const bool left = role == 8 || role == 15 || role == 22 || role == 29;
  const bool right = role == 9 || role == 16 || role == 23 || role == 30;
  if (!w || (!left && !right)) return level;
  const int kind = field(w, 3, 30, 31), foot = bit(w, 0, 0);
  if (kind >= 2) return level;
  // Kind 0: the foot bit suits the left-sided roles, its absence the right;
  // kind 1 the other way round.
  const bool suits = (foot != 0) == (left == (kind == 0));
  // Halved in whole numbers, so a full 9 on the unsuited side becomes 4.
  return suits ? level : level / 2;
}

int position_fit(const std::uint32_t* w, int cls) {
  const int b = position_fit_level(w, cls);
  // A weak fit is raised to 4 if the player can play any position of the same group, so 0 to 3
  // remain only for players from outside it.
  if (b < 4 && cls >= 1 && cls <= 12) {
    static const std::initializer_list<int> kBacks = {2, 1, 3, 4}, kForwards = {12, 11, 10}, kMiddle = {5, 6, 8, 7, 9};
    const std::initializer_list<int>& group = cls <= 4 ? kBacks : cls >= 10 ? kForwards : kMiddle;
    for (int c : group)
      if (can_play_position(w, c)) return 4;
  }
  // A full fit is refined by the registered class to between 9 and 11: registered 5 rated for
  // class 7 gives 10, registered 7 gives 11. The field can hold up to 15, hence the range test.
  if (b == 9 && cls < kPositionClasses && w) {
    const int registered = field(w, 0, 12, 15);
    if (registered < kPositionClasses) return 9 + related_classes(registered, cls);
  }
  return b;
}

int plays_side(const std::uint32_t* w, int side) {
  if (!w) return 0;
  const int mode = field(w, 3, 30, 31), foot = bit(w, 0, 0);
  if (side != 1 && side != 2) return 1;
  // Modes 0 and 1 read the foot bit in opposite senses, mode 2 suits both sides and mode 3
  // neither.
  switch (mode) {
    case 0: return side == 1 ? foot : foot ^ 1;
    case 1: return side == 1 ? foot ^ 1 : foot;
    case 2: return 1;
    default: return 0;
  }
}

int side_factor(const std::uint32_t* w, std::uint8_t role, int n) {
  // A percentage for the conditions that depend on the side played. Other conditions, and roles
  // outside 8 to 40, pass at 100.
  if ((n != 8 && n != 9 && n != 10 && n != 12 && n != 13 && n != 14 && n != 16) || role < 8 || role > 40) return 100;
  bool strict = false;
  int side_value = 0;
  switch (role) {
    case 8: case 15: case 18: case 22: case 25: case 29: case 32: case 37:
      if (plays_side(w, 1)) return 100;
      strict = true, side_value = 1;
      break;
    case 9: case 16: case 20: case 23: case 27: case 30: case 34: case 39:
      if (plays_side(w, 2)) return 100;
      strict = true, side_value = 0;
      break;
    case 10: case 17: case 24: case 31: case 36: side_value = 1; break;
    case 14: case 21: case 28: case 35: case 40: side_value = 0; break;
    default: return 100;
  }
  int a = 7, c = 7;
  // The two fields count only when the foot bit is against the side. Otherwise both stay at their
  // highest value, 7, and the result is 100.
  if (w && bit(w, 0, 0) == (side_value ^ 1)) {
    a = field(w, 7, 13, 15);
    c = field(w, 7, 16, 18);
  }
  const int b = a * 100 / 7, e = c * 50 / 7 + 50;
  // With both fields at 3, b is 42 and e is 71, which gives 29 for conditions 9 and 10 and 64 for
  // the others. A role that is not strict bears a fifth of the loss, so 29 becomes 86.
  const int r = (n == 9 || n == 10) ? e * b * 100 / 10000 : e * b * 50 / 10000 + 50;
  return strict ? r : 100 - (100 - r) / 5;
}

int count_conditions(std::uint32_t mask) {
  int n = 0;
  for (int i = 0; i < kRoleConditions; ++i) n += (mask >> i) & 1u;
  return n;
}

RoleMasks role_class_masks(std::uint8_t role) { return kRoleConditionMasks[clamp_class(role_position_class(role))]; }

std::int32_t rate_player_for_role(const ManagerPlan& plan, const std::uint32_t* w, std::uint8_t role,
                                  const RoleMasks& masks, int stamina) {
  const int cls = clamp_class(role_position_class(role));
  if (!w) return 0;
  const int group = bias_group(cls);
  // The first aspect takes no bias. A bias above 4 is held at 4 to stay inside the tables.
  const int offset[kAspects] = {0, kAttackBiasMod[group][plan.attack_bias() > 4 ? 4 : plan.attack_bias()],
                                kDefenceBiasMod[group][plan.defence_bias() > 4 ? 4 : plan.defence_bias()]};
  std::int64_t sum = 0, weights = 0;
  for (int i = 0; i < kAspects; ++i)
    for (int n = 0; n < kRoleConditions; ++n) {
      if (!((masks.aspect[i] >> n) & 1u)) continue;
      std::int32_t wt = 0;
      const std::int64_t c = role_condition(n, w, wt);
      const std::int64_t s = kAspectWeight[i][cls] + offset[i];
      std::int64_t f = c * s / 10;
      const std::int64_t e = s * wt / 10;
      // At a stamina of 45 the second aspect keeps 100 - 75 * 45 / 90 = 63 percent. The weight
      // below is not reduced with it, so tiredness lowers the average.
      if (stamina < 90) f = (100 - (100 - kAspectStaminaFloor[i]) * (90 - stamina) / 90) * f / 100;
      sum += f * side_factor(w, role, n) / 100;
      weights += e;
    }
  const int fit = position_fit(w, cls);
  // Only a player whose registered class equals or relates to this one gets the bonus, which is 0,
  // 10, 40 or 90.
  if (fit > 9) {
    const std::int64_t v = field(w, 8, 15, 16);
    sum += 10 * v * v;
  }
  // The 90 matches the largest bonus above, so full marks with the full bonus come to 1000.
  if (weights + 90 != 0) sum = sum * 1000 / (weights + 90);
  sum += kClassBonus[cls];
  if (sum == 0) sum = 1;
  // A fit of 11 keeps the whole sum, 9 keeps 18 / 20 and 0 keeps 9 / 20: a sum of 800 at fit 9
  // gives 720.
  return static_cast<std::int32_t>((fit + 9) * sum / 20);
}

std::int32_t rate_player_in_role(const ManagerPlan& plan, const std::uint32_t* w, std::uint8_t role, int stamina) {
  return rate_player_for_role(plan, w, role, role_class_masks(role), stamina);
}

std::int32_t rate_player_in_role_full(const ManagerPlan& plan, const std::uint32_t* w, std::uint8_t role) {
  return rate_player_in_role(plan, w, role, 100);
}

std::int32_t rate_player_for_class(int cls, const std::uint32_t* w, const ManagerPlan& plan, int stamina) {
  std::uint8_t role = kClassRole[clamp_class(cls)];
  // A player who does not suit side 1 is rated in the role with the next number, the same position
  // on the other side.
  if ((role == 8 || role == 15 || role == 22 || role == 29) && !plays_side(w, 1)) ++role;
  return rate_player_in_role(plan, w, role, stamina);
}

std::int32_t rate_player_for_class_full(const ManagerPlan& plan, const std::uint32_t* w, int cls) {
  return rate_player_for_class(cls, w, plan, 100);
}

int best_class_for_player(const std::uint32_t* w, const ManagerPlan& plan, const std::uint8_t* allowed,
                          std::int32_t* best_score) {
  int best = 0;
  std::int32_t score = -1;
  for (int c = 0; c < kPositionClasses; ++c) {
    if (!allowed || !allowed[c]) continue;
    const std::int32_t r = rate_player_for_class_full(plan, w, c);
    // A strict comparison, so the lowest class wins a tie. If no class is allowed, or the list is
    // null, the result is class 0 with a score of -1.
    if (r > score) score = r, best = c;
  }
  if (best_score) *best_score = score;
  return best;
}

void build_lineup_masks(RoleMasks out[11], const std::uint8_t eligible[11], const std::uint8_t roles[11],
                        const std::uint8_t depth[10]) {
  int count[kPositionClasses] = {};
  int cls[11];
  for (int i = 0; i < 11; ++i) {
    cls[i] = clamp_class(role_position_class(roles[i]));
    out[i] = kRoleConditionMasks[cls[i]];
    // Only eligible players count toward the class totals, but all eleven get their masks.
    if (eligible[i]) ++count[cls[i]];
  }
  auto clear = [&](int i, std::initializer_list<int> conditions) {
    // Strikes the conditions from all three aspects, since one may be set in more than one.
    for (int n : conditions)
      for (std::uint32_t& m : out[i].aspect) m &= ~(1u << n);
  };
  if (count[3] > 0) {
    bool role3 = false;
    for (int i = 0; i < 11; ++i) role3 = role3 || roles[i] == 3;
    // Roles 2 and 6 lose condition 22 whenever an eligible class 3 player is present, roles 1 and
    // 7 only if somebody also holds role 3.
    for (int i = 0; i < 11; ++i)
      if (roles[i] == 2 || roles[i] == 6 || (role3 && (roles[i] == 1 || roles[i] == 7))) clear(i, {22});
  }
  if (count[12] > 0) {
    int deepest = -1, holders = 0, at = -1;
    // depth has no entry for slot 0, so the scan starts at 1 and reads depth[i - 1]. The largest
    // value wins, and holders counts how many share it.
    for (int i = 1; i < 11; ++i) {
      if (cls[i] != 12) continue;
      if (depth[i - 1] > deepest) deepest = depth[i - 1], holders = 1, at = i;
      else if (depth[i - 1] == deepest) ++holders;
    }
    // Only a single holder of the largest depth splits the conditions: he loses 8, 11 and 16, and
    // the other class 12 players lose 17. A tie leaves their masks as they were.
    if (holders == 1) {
      clear(at, {8, 11, 16});
      if (count[12] >= 2)
        for (int i = 0; i < 11; ++i)
          if (cls[i] == 12 && i != at) clear(i, {17});
    }
  }
  if (count[5] >= 2) {
    // Only a depth below 48 can be picked, and the first player wins a tie.
    int at = -1, least = 48;
    for (int i = 1; i < 11; ++i)
      if (cls[i] == 5 && depth[i - 1] < least) least = depth[i - 1], at = i;
    clear(at < 0 ? 1 : at, {1, 4});
  }
}
