// The strategy presets: the re-basing of depths by class, the line ranges
// every preset ends in, the set-wide bytes, one preset's per-player bytes,
// and the page that previews a preset before it is applied.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/strategy_presets.h"
#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

// Finds a role by its position class, so the tests need not fix which role numbers belong to class
// 9. Gives -1 if the range has none.
int first_role(int lo, int hi, bool want_class9) {
  for (int r = lo; r <= hi; ++r)
    if ((role_position_class(static_cast<std::uint8_t>(r)) == 9) == want_class9) return r;
  return -1;
}

// A block with roles for positions 1..10 and every depth at `depth`.
std::vector<std::uint8_t> block_of(std::initializer_list<int> roles, int depth) {
  std::vector<std::uint8_t> b(kFormationBlockSize, 0);
  int p = 1;
  // Roles are indexed by position, with the keeper at 0, while depths start at position 1, hence
  // the p - 1. The list may hold at most ten roles.
  for (int r : roles) b[kRoles + p] = static_cast<std::uint8_t>(r), b[kDepths + p - 1] = static_cast<std::uint8_t>(depth), ++p;
  return b;
}

TEST(StrategyPresets, TheAttackingMidfieldBaseFollowsTheMidfieldsShape) {
  const int cb = 3, am = first_role(10, 28, true), cm = first_role(10, 28, false), cf = 38;
  ASSERT_GT(am, 0);
  // The base for class 9 depends on the midfield's size and on how many class-9 players it has:
  // two of them in a midfield of three or four give 30, while two among five, or one among four,
  // give 34.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
    int base;
  } cases[] = {
      {"4-4-2 with two class-9 players", block_of({cb, cb, cb, cb, cm, cm, am, am, cf, cf}, 20), 30},
      {"three midfielders", block_of({cb, cb, cb, cb, cm, am, am, cf, cf, cf}, 20), 30},
      {"five midfielders", block_of({cb, cb, cb, cb, cm, cm, cm, am, am, cf}, 20), 34},
      {"4-4-2 with one class-9 player", block_of({cb, cb, cb, cb, cm, cm, cm, am, cf, cf}, 20), 34},
  };
  for (Case& c : cases) {
    normalise_depths(c.block.data());
    for (int p = 1; p <= 10; ++p) {
      if (role_position_class(c.block[kRoles + p]) == 9) {
        EXPECT_EQ(c.block[kDepths + p - 1], c.base) << c.what;
      }
    }
    EXPECT_EQ(c.block[kDepths], 9) << c.what << ": centre backs re-based at 9";
  }
  // The average of a class moves to its base, the spread stays.
  std::vector<std::uint8_t> b = block_of({cb, cb, cb, cb, cm, cm, cm, cm, cf, cf}, 20);
  // The average is (10 + 14 + 20 + 20) / 4 = 16 and the base is 9, so each depth drops by 7: 10,
  // 14 and 20 become 3, 7 and 13, and the distances between players stay.
  b[kDepths + 0] = 10, b[kDepths + 1] = 14;  // centre backs 10, 14, 20, 20: average 16
  normalise_depths(b.data());
  EXPECT_EQ(b[kDepths + 0], 10 - 16 + 9);
  EXPECT_EQ(b[kDepths + 1], 14 - 16 + 9);
  EXPECT_EQ(b[kDepths + 2], 20 - 16 + 9);
}

TEST(StrategyPresets, DepthsEndInTheirLinesWhateverTheyWere) {
  for (int row : {0, 2, 5, 8, 12, 15, 18}) {
    for (int kind = 1; kind <= kStrategyPresets; ++kind) {
      // The starts cover depths below, inside and far above the pitch's range. With 255 the byte
      // wraps, so position 1 gets 0 and position 10 gets 9.
      for (int start : {0, 3, 24, 47, 200, 255}) {
        std::uint8_t b[kFormationBlockSize] = {};
        build_formation(nullptr, b, row, 1, 0);
        for (int p = 1; p <= 10; ++p) b[kDepths + p - 1] = static_cast<std::uint8_t>(start + p);
        apply_strategy_preset_block(b, kind);
        for (int p = 1; p <= 10; ++p) {
          const int d = b[kDepths + p - 1], line = role_line(b[kRoles + p]);
          // The ranges are 2 to 15 for the defence, 16 to 34 for the midfield and 35 to 47 for the
          // attack, so no preset can push a player out of the line his role belongs to.
          const int lo = line == 1 ? 2 : line == 2 ? 16 : 35, hi = line == 1 ? 15 : line == 2 ? 34 : 47;
          EXPECT_TRUE(d >= lo && d <= hi) << "row " << row << " kind " << kind << " start " << start << " position " << p
                                          << " depth " << d;
        }
      }
    }
  }
}

TEST(StrategyPresets, SetWideBytesAndTheLevelThatStaysZero) {
  struct Row {
    int kind, level, letter1, letter4;
  } rows[] = {{1, 2, 1, 1}, {2, 1, 1, 2}, {3, 3, 0, 0}, {4, 2, 1, 0}, {5, 2, 1, 1}, {6, 2, 1, 1}, {7, 2, 0, 1}};
  for (const Row& r : rows) {
    std::uint8_t b[kFormationBlockSize] = {};
    build_formation(nullptr, b, 2, 1, 0);
    // Byte 166 is the level and 167 to 170 are the four letters. The level must not be 0 here,
    // because a preset leaves a level of 0 as it is, which the second half of the loop checks.
    b[166] = 1;
    b[168] = 2, b[169] = 2;
    apply_strategy_preset_block(b, r.kind);
    EXPECT_EQ(b[166], r.level) << r.kind;
    EXPECT_EQ(b[167], r.letter1) << r.kind;
    EXPECT_EQ(b[170], r.letter4) << r.kind;
    EXPECT_EQ(b[168], 2) << "letters 2 and 3 stay";
    b[166] = 0;
    apply_strategy_preset_block(b, r.kind);
    EXPECT_EQ(b[166], 0) << "a level of 0 stays 0 under kind " << r.kind;
  }
  std::uint8_t b[kFormationBlockSize] = {}, before[kFormationBlockSize];
  build_formation(nullptr, b, 2, 1, 0);
  std::memcpy(before, b, sizeof b);
  // Only kinds 1 to 7 are presets. The values just outside that range and the extremes must leave
  // the block byte for byte as it was.
  for (int kind : {0, 8, -1, 255}) apply_strategy_preset_block(b, kind);
  EXPECT_EQ(std::memcmp(before, b, sizeof b), 0) << "other kinds do nothing";
}

TEST(StrategyPresets, TheDefensivePresetHoldsEveryoneBack) {
  std::uint8_t b[kFormationBlockSize] = {};
  build_formation(nullptr, b, 2, 1, 0);
  // Each position has nine run bytes. One direction byte and the line byte are set beforehand for
  // all eleven, so the zeros below can only come from the preset.
  for (int p = 0; p <= 10; ++p) b[kRunBytes + 9 * p + 4] = 1, b[kLines + p] = 2;
  b[kRunBytes] = 7;  // byte 0 of a run block is not the presets'
  apply_strategy_preset_block(b, 2);
  for (int p = 0; p <= 10; ++p) {
    const int role = b[kRoles + p];
    EXPECT_EQ(b[kLines + p], 0) << p;
    EXPECT_EQ(b[kRunBytes + 9 * p + 4], 0) << "directions cleared first";
    // Clearing comes first and setting second: the planted byte 4 goes to 0, then byte 1 is set
    // for roles up to 16. The keeper at position 0 is included.
    EXPECT_EQ(b[kRunBytes + 9 * p + 1], role <= 16 ? 1 : 0) << "direction 1 for roles up to 16, position " << p;
  }
  EXPECT_EQ(b[kRunBytes], 7);
}

class PresetPage : public tstest::OpenScreenWorld {
 public:
};

TEST_F(PresetPage, MovingPreviewsAndConfirmingApplies) {
  for (int i = 0; i < 7; ++i) step(kDirDown);
  step(kButtonConfirm);
  ASSERT_EQ(home().sub_state, 31);
  // The seven presets and, in front of them, an entry that applies nothing; the cursor's row is
  // therefore the preset's kind.
  EXPECT_EQ(home().menu.options.count, 8);
  std::uint8_t before[kFormationBlockSize];
  std::memcpy(before, current_block(home().work), sizeof before);
  step(kDirDown);
  step(kDirDown);  // kind 2
  // Moving the cursor changes only what the board draws, so leaving the page without confirming
  // would have nothing to undo.
  EXPECT_EQ(std::memcmp(before, current_block(home().work), sizeof before), 0) << "a preview only";
  EXPECT_EQ(home().board.mentality[5], 0) << "the board shows the preview";
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 1);
  std::uint8_t want[kFormationBlockSize];
  std::memcpy(want, before, sizeof want);
  // The expected block is made by applying preset 2 to the snapshot, which shows that the preview
  // of kind 1 on the way left no trace.
  apply_strategy_preset_block(want, 2);
  EXPECT_EQ(std::memcmp(want, current_block(home().work), sizeof want), 0);
  // The first entry applies nothing.
  step(kButtonConfirm);
  // The main menu's cursor is still on the presets item, so a single confirm opens the page again,
  // this time on its first entry.
  ASSERT_EQ(home().sub_state, 31);
  step(kButtonConfirm);
  EXPECT_EQ(home().sub_state, 1);
  EXPECT_EQ(std::memcmp(want, current_block(home().work), sizeof want), 0);
}

}  // namespace
