// The formation builder's rows and shapes, the position-code rules and the
// computer side's move of one player between its lines.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/formations.h"
#include "match/ai/tactics/team_positions.h"

namespace {

using namespace formation;

// Builds formation blocks in zeroed byte arrays and checks the bytes that come out, so no screen
// or match is needed. Most tests start with build_formation and then either compare the finished
// rows with fixed tables, ask position_code_allowed about single changes, or pass the block to
// adjust_formation_block and count players per class before and after. The block is the only state
// passed between these calls, so it has to be built before the rules or the adjustment can read
// it.
struct Placed {
  int role, depth, width;
};

// Roles are indexed from the keeper at 0, while depths and widths start with position 1, hence the
// p - 1. Position 4 therefore reads role byte 4 but depth byte 3; p must be 1 to 10, because the
// keeper has no depth or width.
Placed at(const std::uint8_t* b, int p) { return {b[kRoles + p], b[kDepths + p - 1], b[kWidths + p - 1]}; }

void expect_at(const std::uint8_t* b, int p, Placed want) {
  const Placed got = at(b, p);
  EXPECT_EQ(got.role, want.role) << "position " << p;
  EXPECT_EQ(got.depth, want.depth) << "position " << p;
  EXPECT_EQ(got.width, want.width) << "position " << p;
}

TEST(FormationBuilder, RowZeroWithMidfieldShapeZero) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 0, 0, 0);
  const Placed want[10] = {{7, 9, 63},  {1, 9, 41},  {9, 11, 85},  {8, 11, 19},  {12, 18, 52},
                           {23, 29, 80}, {22, 29, 24}, {28, 32, 61}, {24, 32, 43}, {38, 43, 52}};
  for (int p = 1; p <= 10; ++p) expect_at(b, p, want[p - 1]);
  EXPECT_EQ(b[kLines], 1);
  EXPECT_EQ(b[kLines + 10], 2);
}

TEST(FormationBuilder, RowTwelveWithWingBacksAndWingers) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 12, 2, 0);
  const Placed want[10] = {{7, 9, 72},   {3, 9, 52},   {1, 9, 32},   {12, 18, 52}, {16, 24, 80},
                           {15, 24, 24}, {19, 29, 52}, {30, 43, 72}, {29, 43, 32}, {38, 43, 52}};
  for (int p = 1; p <= 10; ++p) expect_at(b, p, want[p - 1]);
}

TEST(FormationBuilder, StrikerShapeThreeTakesTwoForwardsWhereThereAreNoWingers) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 2, 1, 3);  // 4-1-3-0-2
  int forwards = 0, seconds = 0;
  for (int p = 1; p <= 10; ++p) {
    forwards += role_position_class(b[kRoles + p]) == 12;
    seconds += role_position_class(b[kRoles + p]) == 11;
  }
  // Shape 3 on this row must yield two players of class 11 and none of class 12; checking both
  // counts catches a shape that was ignored as well as one applied to a single striker.
  EXPECT_EQ(seconds, 2);
  EXPECT_EQ(forwards, 0);
}

TEST(FormationBuilder, TheCustomRowCopiesTheTeamsOwnFormation) {
  TeamEditWork w;
  // Gives every outfield place a different depth, so a copy shifted by one place shows up:
  // depth[3] is 13 and must land in depth byte 3, which belongs to position 4.
  for (int i = 0; i < 10; ++i) w.default_formation.depth[i] = static_cast<std::uint8_t>(10 + i);
  w.default_formation.role[5] = 19;
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(&w, b, kCustomFormationRow, 0, 0);
  EXPECT_EQ(b[kDepths + 3], 13);
  EXPECT_EQ(b[kRoles + 5], 19);
  std::uint8_t plain[kFormationBlockSize] = {}, row0[kFormationBlockSize] = {};
  build_formation(nullptr, plain, kCustomFormationRow, 0, 0);
  build_formation(nullptr, row0, 0, 0, 0);
  // Compares the whole block, not only the roles, so any byte that differs between the fallback
  // and row 0 fails.
  EXPECT_EQ(std::memcmp(plain, row0, sizeof plain), 0) << "without a work the custom row builds row 0";
  build_formation(nullptr, b, kFormationRows, 0, 0);  // nothing for a row past the table
}

TEST(PositionCodes, SharedAndSingleCodesAndTheSidesOfThePitch) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 0, 0, 0);  // 7 1 9 8 12 23 22 28 24 38
  struct Case {
    int position, code;
    bool allowed;
  };
  const Case cases[] = {
      {5, 0, false},   // a second goalkeeper
      {1, 1, true},    // its own code
      {5, 4, false},   // a left code on the centre of the pitch
      {4, 4, true},    // position 4 stands at width 19 and holds it
      {3, 5, true},    // its own code at width 85
      {9, 13, true},   // a winger at width 43
      {8, 14, true},   // the other winger at width 61
      {5, 12, true},   // a third attacking midfielder
      {6, 11, true},   // its own code
      {4, 7, false},   // a wing-back beside the left back of another position
  };
  for (const Case& c : cases) EXPECT_EQ(position_code_allowed(c.position, b, c.code), c.allowed) << c.position << "/" << c.code;
  // Position 9 now holds code 13 itself, so position 8 is refused a code because of what another
  // position has, not because of where it stands.
  b[kRoles + 9] = 29;  // a winger of code 13
  EXPECT_FALSE(position_code_allowed(8, b, 13)) << "winger code 13 twice";
  for (int p = 1; p <= 5; ++p) b[kRoles + p] = 19;
  EXPECT_FALSE(position_code_allowed(6, b, 9)) << "a fifth position of a shared code";
  EXPECT_EQ(representative_role(16), 38);
  EXPECT_EQ(representative_role(17), 0);
}

int count_class(const std::uint8_t* b, int cls) {
  int n = 0;
  // Starts at the keeper, unlike the loops over 1 to 10; the tests compare counts before and
  // after, so what the keeper adds cancels out.
  for (int p = 0; p < 11; ++p) n += role_position_class(b[kRoles + p]) == cls;
  return n;
}

TEST(ComputerAdjustment, MovesOnePlayerForwardOrBackAndKeepsEleven) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 1, 2, 0);  // 4-2-3-0-1: two defensive midfielders
  FormationStrategy forward;
  forward.active = true;
  // The first value above the second sends a player forward; the second case below reverses them
  // (0 and 2) and expects a forward to be withdrawn.
  forward.values[0] = 2, forward.values[1] = 0, forward.values[2] = 2;
  const int dm = count_class(b, 5), am = count_class(b, 9);
  adjust_formation_block(b, forward);
  EXPECT_EQ(count_class(b, 5), dm - 1);
  EXPECT_EQ(count_class(b, 9), am + 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[kLevels + i], 1) << "levels raised from 0";

  std::uint8_t c[kFormationBlockSize] = {};
  build_formation(nullptr, c, 3, 0, 0);  // 4-2-2-0-2: two forwards
  FormationStrategy back;
  back.active = true;
  back.values[0] = 0, back.values[1] = 2;
  const int cf = count_class(c, 12);
  adjust_formation_block(c, back);
  EXPECT_EQ(count_class(c, 12), cf - 1);
  for (int p = 1; p <= 10; ++p) {
    if (role_position_class(c[kRoles + p]) == 3) {
      // Whoever ends up in class 3 must also stand at a defender's depth, so changing the role
      // byte without moving the player would fail here.
      EXPECT_LE(c[kDepths + p - 1], 11);
    }
  }
  int placed = 0;
  // Counts role bytes up to 40, the highest role accepted here; a place left with a larger value
  // would bring the total below eleven.
  for (int p = 0; p < 11; ++p) placed += c[kRoles + p] <= 40;
  EXPECT_EQ(placed, 11);
}

TEST(ComputerAdjustment, WithoutAStrategyTheFormationStays) {
  std::uint8_t b[kFormationBlockSize] = {}, before[kFormationBlockSize];
  build_formation(nullptr, b, 5, 0, 0);
  std::memcpy(before, b, sizeof b);
  // A default strategy is passed on purpose: the tests above have to set active themselves before
  // anything moves.
  adjust_formation_block(b, FormationStrategy{});
  EXPECT_EQ(std::memcmp(before, b, sizeof b), 0);
}

}  // namespace
