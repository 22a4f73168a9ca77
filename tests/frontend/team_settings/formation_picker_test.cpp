// The formation picker's catalogue, labels, kinds and wheel input.
#include <gtest/gtest.h>

#include <string>

#include "frontend/team_settings/formation_picker.h"
#include "ts_fixture.h"

namespace {

// Checks the pure lookups first, which map a type to its group, build labels, allow kinds and
// choose the visible rows, then a live FormationPicker driven by simulated pad presses. A picker
// is opened with open_picker_at, given a press, and stepped with step_picker_scroll until its
// scroll direction is back at 0, since a press made during the slide is ignored unless the fast
// button is held. Group input and formation input are separate calls working on the same picker
// state.
std::string label(int type, int number, int kind) {
  char out[32];
  format_formation_label(out, sizeof out, type, number, kind);
  return out;
}

TEST(FormationCatalogue, EveryTypeBelongsToTheGroupWhoseListHoldsIt) {
  for (int group = 0; group < 8; ++group) {
    const PickerEntry* e = nullptr;
    const int n = picker_group_entries(group, &e);
    // An empty group must fail here, as the loop below would otherwise pass without checking
    // anything.
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(formation_type_group(e[i].type), group) << "type " << int(e[i].type);
      EXPECT_LT(e[i].variant, 6);
    }
  }
  EXPECT_EQ(formation_type_group(21), 8);
  EXPECT_EQ(formation_type_group(22), 9);
  EXPECT_EQ(formation_type_group(23), 0) << "types are taken modulo 23";
  // The count includes the closing row: 11 entries and 1 more make 12.
  EXPECT_EQ(picker_group_rows(3), 12);
  EXPECT_EQ(picker_group_rows(9), 10);
  EXPECT_STREQ(formation_group_name(1), "4-4-2");
  EXPECT_STREQ(formation_group_name(7), "5-3-2");
}

TEST(FormationCatalogue, LabelsAndKinds) {
  // The number is counted from 0 but printed from 1, and kinds 0 to 3 add nothing, L, R or T.
  EXPECT_EQ(label(0, 0, 0), "A-1");
  EXPECT_EQ(label(1, 2, 0), "B-3");
  EXPECT_EQ(label(4, 5, 1), "C-6L");
  EXPECT_EQ(label(12, 0, 3), "A-1T");
  EXPECT_EQ(label(20, 1, 2), "C-2R");
  struct Allowed {
    int group;
    bool kinds[4];
  } table[] = {{0, {true, false, false, false}}, {1, {true, true, true, false}}, {2, {true, true, true, true}},
               {3, {true, false, false, false}}, {4, {true, true, true, false}}, {5, {true, true, true, true}},
               {6, {true, false, false, false}}, {7, {true, true, true, false}}, {8, {true, false, false, false}},
               {9, {true, false, false, false}}};
  for (const Allowed& a : table)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(picker_kind_allowed(a.group, k), a.kinds[k]) << a.group << " kind " << k;
}

TEST(FormationCatalogue, ThirteenVisibleRowsWrapAroundTheCentre) {
  // Slot 6 is the centre and shows the current row. Slot 7 is one further, so with 10 rows 9 + 1
  // wraps to 0.
  EXPECT_EQ(picker_visible_entry(9, 9, 6), 9) << "the closing row in the middle";
  EXPECT_EQ(picker_visible_entry(9, 9, 7), 0);
  EXPECT_EQ(picker_visible_entry(9, 9, 5), 8);
  // Group 3 has 12 rows: the thirteen visible rows show one entry twice.
  int seen[12] = {};
  // From row 0, slots 0 and 12 lie six rows either side of the centre, and both land on entry 6.
  for (int i = 0; i < kPickerVisibleRows; ++i) ++seen[picker_visible_entry(3, 0, i)];
  int twice = 0;
  for (int c : seen) twice += c == 2;
  EXPECT_EQ(twice, 1);
}

class Picker : public tstest::TeamSettingsWorld {
 public:
  FormationPicker p;
  void TearDown() override {
    free_formation_picker(p);
    TeamSettingsWorld::TearDown();
  }
  // One input with `word` pressed, then frames until the wheel rests.
  int input(std::uint32_t word, bool groups) {
    tstest::press(0, word);
    const int r = groups ? picker_group_input(p, 0) : picker_formation_input(p, 0);
    tstest::clear_pads();
    // The limit of 30 frames keeps a scroll that never rests from hanging the test.
    for (int i = 0; i < 30 && p.scroll_direction != 0; ++i) step_picker_scroll(p, 0);
    return r;
  }
};

TEST_F(Picker, TheGroupListOpensOnTheClosingRowAndWraps) {
  open_picker_at(p, kClosingType, 0, 0);
  EXPECT_EQ(p.group, 9);
  EXPECT_EQ(p.shown_group, 9);
  // Input returns 3 for a move, 2 for confirm, 1 for back and 0 when nothing happens.
  EXPECT_EQ(input(kDirUp, true), 3);
  EXPECT_EQ(p.group, 8) << "the team's own formation";
  EXPECT_EQ(input(kDirUp, true), 3);
  EXPECT_EQ(p.group, 7) << "5-3-2";
  open_picker_at(p, kClosingType, 0, 0);
  input(kDirDown, true);
  EXPECT_EQ(p.group, 0) << "down from the closing row wraps to 4-5-1";
  EXPECT_EQ(p.variant, 0);
  EXPECT_EQ(input(kButtonConfirm, true), 2);
  EXPECT_EQ(input(kButtonBack, true), 1);
}

TEST_F(Picker, InputWaitsForTheScrollUnlessTheFastButtonIsHeld) {
  open_picker_at(p, kClosingType, 0, 0);
  tstest::press(0, kDirUp);
  EXPECT_EQ(picker_group_input(p, 0), 3);
  tstest::press(0, kDirUp);
  EXPECT_EQ(picker_group_input(p, 0), 0) << "ignored while the list slides";
  EXPECT_EQ(p.group, 8);
  for (int i = 0; i < 30 && p.scroll_direction != 0; ++i) step_picker_scroll(p, 0);
  // The group is still 8 here, so two accepted presses take it to 7 and then 6.
  tstest::press(0, kDirUp | kButtonFast);
  picker_group_input(p, 0);
  tstest::press(0, kDirUp | kButtonFast);
  picker_group_input(p, 0);
  EXPECT_EQ(p.group, 6) << "with the fast button held the second press is taken at once";
}

TEST_F(Picker, KindsStepOnlyWhereTheGroupAllowsThem) {
  open_picker_at(p, 0, 0, 0);  // 4-5-1
  EXPECT_EQ(input(kDirRight, false), 0) << "no other kind: no sound, nothing";
  EXPECT_EQ(p.kind, 0);
  open_picker_at(p, 12, 1, 0);  // 3-4-3
  ASSERT_EQ(p.group, 5);
  std::vector<std::string> labels;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(input(kDirRight, false), 3);
    // The label is taken after the press, so the list starts at kind 1 and ends back at kind 0.
    labels.push_back(label(12, 0, p.kind));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"A-1L", "A-1R", "A-1T", "A-1"}));
  input(kDirLeft, false);
  EXPECT_EQ(p.kind, 3) << "left from kind 0 wraps to the last allowed kind";
  open_picker_at(p, 2, 1, 0);  // 4-4-2: kinds 0..2
  input(kDirLeft, false);
  EXPECT_EQ(p.kind, 2);
}

TEST_F(Picker, TheFormationListMovesOverItsEntriesAndTheClosingRow) {
  open_picker_at(p, 8, 0, 0);  // 3-6-1, 11 entries
  EXPECT_EQ(p.group, 3);
  EXPECT_EQ(p.row, 0);
  input(kDirUp, false);
  EXPECT_EQ(p.row, 11) << "up from the first entry: the closing row";
  input(kDirDown, false);
  input(kDirDown, false);
  EXPECT_EQ(p.row, 1);
  EXPECT_EQ(p.variant, 1);
  // 9 is no valid kind, so the 0 expected below must have been written by the call.
  int kind = 9;
  const PickerEntry e = picker_selected_entry(p, &kind);
  EXPECT_EQ(e.type, 8);
  EXPECT_EQ(e.variant, 1);
  EXPECT_EQ(kind, 0);
  open_picker_at(p, 9, 0, 0);
  EXPECT_EQ(p.row, 5) << "the type's first entry";
}

}  // namespace
