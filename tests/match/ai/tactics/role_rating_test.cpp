// The role rating: position-suitability flags and fit levels, the side
// factor of wide roles, the stamina scaling, the masks of a line-up.
#include <gtest/gtest.h>

#include <array>

#include "match/ai/tactics/role_rating.h"

namespace {

using Words = std::array<std::uint32_t, 10>;

// Writes v into bits a to b of word n, both ends included, and leaves the other bits alone. For a
// = 12, b = 15, v = 3 the mask is 0xf000 and 0x3000 goes in. A value too wide for the field is cut
// by the mask. The field must be narrower than 32 bits, as a shift by 32 is undefined.
void set_field(Words& w, int n, int a, int b, std::uint32_t v) {
  const std::uint32_t mask = ((1u << (b - a + 1)) - 1u) << a;
  w[static_cast<std::size_t>(n)] = (w[static_cast<std::size_t>(n)] & ~mask) | ((v << a) & mask);
}

// A player with middling abilities in every 7-bit field and no flags.
Words average_player() {
  // Some fields overlap these 7-bit ones, so the 50s set them too: the foot bit (word 0 bit 0) is
  // clear because 50 is even, and bits 12-15 of word 0 read 9.
  Words w{};
  for (int n = 0; n < 10; ++n)
    for (int a : {0, 7, 14, 21}) set_field(w, n, a, a + 6, 50);
  // Bits 28 to 31 must be zero here, because the suitability flags and the side kind lie there;
  // tests add them one by one.
  for (int n = 0; n < 10; ++n) w[static_cast<std::size_t>(n)] &= 0x0fffffffu;
  return w;
}

void allow_class(Words& w, int cls) {
  // Word and bit of each class's flag, indexed by class 0 to 12; class 8 is word 2 bit 29. Class 1
  // has no flag, so its word is -1 and allowing it changes nothing.
  static const int kWordBit[13][2] = {{0, 30}, {-1, 0}, {0, 31}, {1, 28}, {1, 29}, {1, 30}, {1, 31},
                                      {2, 28}, {2, 29}, {2, 30}, {2, 31}, {3, 28}, {3, 29}};
  if (kWordBit[cls][0] >= 0) w[static_cast<std::size_t>(kWordBit[cls][0])] |= 1u << kWordBit[cls][1];
}

TEST(RoleRating, SuitabilityFlagsGiveTheFitLevels) {
  Words w{};
  EXPECT_FALSE(can_play_position(w.data(), 1));
  for (int cls = 0; cls < 13; ++cls) {
    Words one{};
    allow_class(one, cls);
    for (int other = 0; other < 13; ++other)
      EXPECT_EQ(can_play_position(one.data(), other), cls != 1 && other == cls) << cls << " " << other;
  }
  // A flag of -1 leaves the player without flags. His own class gives 9 and a neighbouring one
  // less, as 7 between classes 4 and 6; class 13 gives 9 even without flags.
  struct Case {
    int flag, cls, level;
  } cases[] = {
      {6, 4, 7}, {8, 4, 3}, {-1, 4, 0}, {2, 1, 6}, {1, 2, 0} /* class 1 is never played */, {12, 11, 7}, {4, 6, 7}, {3, 3, 9}, {-1, 13, 9},
  };
  for (const Case& c : cases) {
    Words p{};
    if (c.flag >= 0) allow_class(p, c.flag);
    EXPECT_EQ(position_fit_level(p.data(), c.cls), c.level) << c.flag << " for " << c.cls;
  }
  EXPECT_EQ(position_fit_level(nullptr, 5), 0);
}

TEST(RoleRating, PositionFitLiftsTheGroupAndRelatedClasses) {
  Words w{};
  allow_class(w, 8);  // for class 9 only level 1, but class 8 is of its group
  EXPECT_EQ(position_fit_level(w.data(), 9), 1);
  EXPECT_EQ(position_fit(w.data(), 9), 4);
  Words natural{};
  allow_class(natural, 4);
  // The natural level of 9 is the base: registration at a related class adds one, at the class
  // itself two, and at class 12, unrelated to 4, nothing.
  set_field(natural, 0, 12, 15, 3);  // registered at class 3, related to 4
  EXPECT_EQ(position_fit(natural.data(), 4), 10);
  set_field(natural, 0, 12, 15, 4);
  EXPECT_EQ(position_fit(natural.data(), 4), 11);
  set_field(natural, 0, 12, 15, 12);
  EXPECT_EQ(position_fit(natural.data(), 4), 9);
}

TEST(RoleRating, SideSpecificRolesHalveTheFitOfTheWrongSide) {
  // A natural full-back (class 4, roles 8 and 9) and a natural wide forward
  // (class 10, roles 29 and 30); the side kind is word 3 bits 30-31, the
  // foot bit word 0 bit 0.
  struct Case {
    int cls;
    std::uint8_t role;
    int kind, foot, level;
  } cases[] = {
      {4, 8, 0, 1, 9}, {4, 8, 0, 0, 4}, {4, 8, 1, 1, 4}, {4, 8, 1, 0, 9}, {4, 8, 2, 0, 9}, {4, 8, 3, 1, 9},
      {4, 9, 0, 1, 4}, {4, 9, 0, 0, 9}, {4, 9, 1, 1, 9}, {4, 9, 1, 0, 4}, {4, 9, 3, 0, 9},
      {10, 29, 0, 0, 4}, {10, 30, 1, 0, 4}, {10, 30, 0, 0, 9},
      {5, 12, 0, 0, 9} /* a central role is never halved */, {3, 1, 1, 1, 9},
  };
  // With kind 0 a set foot bit suits role 8 and a clear one role 9; kind 1 turns this round.
  // Halving is in integers, so a natural 9 becomes 4.
  for (const Case& c : cases) {
    Words w{};
    allow_class(w, c.cls);
    set_field(w, 3, 30, 31, static_cast<std::uint32_t>(c.kind));
    set_field(w, 0, 0, 0, static_cast<std::uint32_t>(c.foot));
    EXPECT_EQ(role_fit_level(w.data(), c.role), c.level) << "role " << int(c.role) << " kind " << c.kind << " foot " << c.foot;
  }
  Words fallback{};
  allow_class(fallback, 6);  // class 4 takes class 6 at level 7, halved to 3 on the wrong side
  // The kind stays 0, so the set foot bit puts him on role 8's side and makes role 9 the wrong
  // one.
  set_field(fallback, 0, 0, 0, 1);
  EXPECT_EQ(role_fit_level(fallback.data(), 9), 3);
  EXPECT_EQ(role_fit_level(nullptr, 8), 0);
}

TEST(RoleRating, WideRolesPenaliseThePlayerOfTheOtherSide) {
  Words left = average_player();
  set_field(left, 3, 30, 31, 0);
  left[0] |= 1u;  // foot bit with side mode 0: plays the left
  EXPECT_EQ(plays_side(left.data(), 1), 1);
  EXPECT_EQ(side_factor(left.data(), 8, 8), 100);
  Words right = average_player();
  set_field(right, 3, 30, 31, 0);
  // The 50s of average_player leave 4 in each of these two 3-bit fields. They are cleared so that
  // the penalties below come from the lowest quality.
  set_field(right, 7, 13, 15, 0);
  set_field(right, 7, 16, 18, 0);
  EXPECT_EQ(plays_side(right.data(), 1), 0);
  EXPECT_EQ(side_factor(right.data(), 8, 8), 50) << "strict, from his off-side quality fields";
  EXPECT_EQ(side_factor(right.data(), 8, 9), 0);
  EXPECT_EQ(side_factor(right.data(), 8, 1), 100) << "conditions without a side";
  // Condition 9 costs the strict case above the whole 100; a fifth of that is 20, which leaves 80.
  EXPECT_EQ(side_factor(right.data(), 10, 9), 80) << "a mild role loses a fifth of the strict penalty";
  set_field(right, 3, 30, 31, 2);
  EXPECT_EQ(plays_side(right.data(), 1), 1);
  EXPECT_EQ(plays_side(right.data(), 2), 1);
}

TEST(RoleRating, StaminaScalesTheAspectsDownFromNinetyOnly) {
  const ManagerPlan plan;
  Words w = average_player();
  allow_class(w, 7);
  // Apart from the equality at 90 and the zero for a null player, only the order of the ratings is
  // checked, so the test does not depend on the exact weights.
  const std::int32_t full = rate_player_in_role(plan, w.data(), 19, 100);
  EXPECT_GT(full, 0);
  EXPECT_EQ(rate_player_in_role(plan, w.data(), 19, 90), full);
  EXPECT_LT(rate_player_in_role(plan, w.data(), 19, 50), full);
  EXPECT_LT(rate_player_in_role(plan, w.data(), 19, 0), rate_player_in_role(plan, w.data(), 19, 50));
  EXPECT_EQ(rate_player_in_role(plan, nullptr, 19, 100), 0);
}

TEST(RoleRating, AKeeperCountsOnlyHisTwoConditions) {
  const ManagerPlan plan;
  Words w = average_player();
  allow_class(w, 0);
  const std::int32_t base = rate_player_in_role_full(plan, w.data(), 0);
  Words other = w;
  set_field(other, 1, 7, 13, 99);  // condition 1 only
  EXPECT_EQ(rate_player_in_role_full(plan, other.data(), 0), base);
  Words reach = w;
  set_field(reach, 4, 7, 13, 99);  // condition 18
  EXPECT_GT(rate_player_in_role_full(plan, reach.data(), 0), base);
  // Both players have the same abilities and differ only in the class 0 flag, so the gap comes
  // from the fit alone.
  EXPECT_GT(base, rate_player_in_role_full(plan, average_player().data(), 0)) << "the natural keeper fits better";
}

TEST(RoleRating, TheBestClassIsTheFirstOfTheBestAmongTheAllowed) {
  const ManagerPlan plan;
  Words w = average_player();
  allow_class(w, 12);
  std::uint8_t allowed[13] = {};
  std::int32_t score = 0;
  // With no class allowed the result is 0, which is also a valid class. Only the score of -1 tells
  // the two apart, so a caller has to look at it.
  EXPECT_EQ(best_class_for_player(w.data(), plan, allowed, &score), 0);
  EXPECT_EQ(score, -1);
  allowed[3] = allowed[12] = 1;
  EXPECT_EQ(best_class_for_player(w.data(), plan, allowed, &score), 12);
  EXPECT_EQ(score, rate_player_for_class_full(plan, w.data(), 12));
}

TEST(RoleRating, LineUpMasksDropConditionsTheOthersCover) {
  // A 4-4-2 with two centre midfielders (class 5 needs roles 10..14) and
  // two forwards (class 12, roles 36..40).
  const std::uint8_t roles[11] = {0, 1, 2, 6, 7, 10, 12, 8, 9, 36, 38};
  // Depth has no entry for the keeper, so slot i reads entry i - 1: slots 5 and 6 stand at 60 and
  // 40, the forwards in slots 9 and 10 at 90 and 80.
  const std::uint8_t depth[10] = {10, 10, 10, 10, 60, 40, 50, 50, 90, 80};
  const std::uint8_t eligible[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  RoleMasks m[11];
  build_lineup_masks(m, eligible, roles, depth);
  const RoleMasks mid = role_class_masks(10);
  EXPECT_EQ(m[5].aspect[1], mid.aspect[1]);
  // Slot 6 has role 12, but roles 10 and 12 share class 5, so the mask of role 10 serves as the
  // full set for both.
  EXPECT_EQ(m[6].aspect[1], mid.aspect[1] & ~((1u << 1) | (1u << 4))) << "the deeper centre midfielder";
  const RoleMasks fwd = role_class_masks(36);
  EXPECT_EQ(m[9].aspect[1], fwd.aspect[1] & ~((1u << 8) | (1u << 11) | (1u << 16))) << "the most advanced forward";
  EXPECT_EQ(m[10].aspect[1], fwd.aspect[1] & ~(1u << 17));
  EXPECT_EQ(count_conditions(m[0].aspect[1]), 1);
}

TEST(SideSheets, DefaultsAndTheSharedMode) {
  reset_side_sheets();
  EXPECT_EQ(sheet_check_ok(0), 0);
  EXPECT_EQ(sheet_value_b(1), 1);
  EXPECT_EQ(sheet_player_a(1), 255);
  // Side 7 does not exist; the getters answer with fixed values instead of reading a record.
  EXPECT_EQ(sheet_value_a(7), 1);
  EXPECT_EQ(sheet_player_b(7), 0);
  g_side_sheets.side[0].check_byte |= 1u << 6;
  EXPECT_EQ(sheet_check_ok(1), 1) << "the mode of record 0 holds for both sides";
  EXPECT_EQ(sheet_check_ok(5), 1);
  // The shared mode bit must be gone before side 1 is tried on its own check byte, or the result
  // would be 1 anyway.
  reset_side_sheets();
  g_side_sheets.side[1].check_byte = 1;
  EXPECT_EQ(sheet_check_ok(1), 1);
  // The sheets are global, so the defaults are put back for whatever test runs next.
  reset_side_sheets();
}

}  // namespace
