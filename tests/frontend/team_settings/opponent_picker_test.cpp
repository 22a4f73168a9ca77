// The rolling opponent picker: the opposing positions whose players can
// play, the current entry in the drum's middle row, a roll of one entry
// (4 units a frame at both rates), and the fast button.
#include <gtest/gtest.h>

#include "core/system_values.h"
#include "frontend/team_settings/edit_work.h"
#include "frontend/team_settings/opponent_picker.h"
#include "frontend/team_settings/side_input.h"
#include "ts_fixture.h"

namespace {

// Drives an opponent picker over an edit work with one absent player, checking which entry is
// current, which is drawn on top and how a roll runs. SetUp loads the work, marks the absence,
// then opens and fills the picker, because the fill reads the absences. press() gives one frame of
// input, and roll() runs frames with no button until scroll_speed is back at 0. The input answers
// 3 for a move, 2 for confirm, 1 for back and 0 for nothing.
class OpponentDrum : public tstest::TeamSettingsWorld {
 public:
  TeamEditWork other;
  OpponentPicker p;
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    load_edit_work(1, other, 0, 2);
    // absent is indexed by squad slot, so the position goes through slot_at first.
    other.absent[slot_at(other, 4)] = 1;  // position 4 cannot be marked
    opponent_picker_open(&p, -246, 30, 0, kSettingsDepth, false);
    opponent_picker_fill(&p, &other);
  }
  void TearDown() override {
    opponent_picker_free(&p);
    TeamSettingsWorld::TearDown();
  }
  int press(std::uint32_t word) {
    tstest::press(0, word);
    ++g_screen_frame_counter;
    return opponent_picker_input(&p, 0);
  }
  // Frames until the roll ends (its input answers 0 meanwhile).
  int roll() {
    int frames = 0;
    // The bound of 100 stops the test from hanging if a roll does not end.
    while (p.scroll_speed != 0 && frames < 100) {
      // A fast button still held would end the roll early and spoil the frame count.
      tstest::clear_pads();
      ++g_screen_frame_counter;
      EXPECT_EQ(opponent_picker_input(&p, 0), 0);
      ++frames;
    }
    return frames;
  }
};

TEST_F(OpponentDrum, TheDrumHoldsThePositionsThatCanPlayAndCentresTheSelectedOne) {
  ASSERT_EQ(p.count, 9);
  EXPECT_EQ(p.entries[2], 3);
  EXPECT_EQ(p.entries[3], 5) << "position 4's player is absent";
  EXPECT_EQ(p.selected, 255);
  opponent_picker_select(&p, 5);
  EXPECT_EQ(p.current, 3);
  EXPECT_EQ(p.top, 2) << "the row above the middle";
  opponent_picker_select(&p, 4);
  EXPECT_EQ(p.current, 8) << "a value no entry holds: the last";
  EXPECT_EQ(p.top, 7);
  opponent_picker_select(&p, 1);
  EXPECT_EQ(p.top, 8) << "wrapping round";
}

TEST_F(OpponentDrum, ARollMovesFourUnitsAFrameAtBothRatesAndTheFastButtonEndsIt) {
  for (int fps : {60, 50}) {
    set_rate_mode(fps == 50 ? 1 : 0, 0);
    opponent_picker_select(&p, 1);
    EXPECT_EQ(press(kDirUp), 3);
    EXPECT_EQ(p.current, 8) << "up from the first entry: the last";
    EXPECT_EQ(p.selected, 10);
    EXPECT_EQ(p.scroll_speed, 1);
    // Five frames give 20, which is not yet past 20, so the sixth frame ends it.
    EXPECT_EQ(roll(), 6) << fps << " Hz: 4 units a frame until past 20";
    EXPECT_EQ(p.top, 7);
    EXPECT_EQ(press(kDirDown), 3);
    EXPECT_EQ(p.current, 0);
    tstest::press(0, kButtonFast);
    opponent_picker_scroll(&p, 0);
    EXPECT_EQ(p.scroll_speed, 0) << "the fast button held as the roll starts";
    EXPECT_EQ(p.top, 8);
  }
  set_rate_mode(0, 0);
  EXPECT_EQ(press(kButtonConfirm), 2);
  EXPECT_EQ(press(kButtonBack), 1);
  EXPECT_EQ(press(kButtonBack | kButtonConfirm), 0);
  // With all positions absent the refill leaves no entries, so even an empty input answers 1.
  for (int pos = 1; pos <= kOpponentRows; ++pos) other.absent[slot_at(other, pos)] = 1;
  opponent_picker_fill(&p, &other);
  EXPECT_EQ(press(0), 1) << "nobody to mark: the picker answers back";
}

TEST_F(OpponentDrum, OpeningFlippedStandsAboveAndHidingKeepsTheSelection) {
  OpponentPicker q;
  opponent_picker_open(&q, 93, 100, 1, kSettingsDepth, true);
  // Flipped, the picker stands 85 units above the given y: 100 - 85 = 15.
  EXPECT_EQ(q.y, 15);
  EXPECT_EQ(q.flag_side, 1);
  opponent_picker_fill(&q, &other);
  opponent_picker_select(&q, 7);
  opponent_picker_show(&q, false);
  // Hiding drops the nodes but keeps entries and current, from which showing builds them again.
  EXPECT_EQ(q.root, nullptr);
  opponent_picker_show(&q, true);
  EXPECT_NE(q.root, nullptr);
  EXPECT_EQ(q.entries[q.current], 7);
  opponent_picker_free(&q);
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(opponent_picker_input(nullptr, 0), 0) << "no record: nothing";
}

}  // namespace
