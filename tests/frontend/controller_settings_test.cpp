/*
 * Drives the controller settings screen through scripted pad words and checks what ends up in
 * three places: the screen's working values, the stored controller records and the match's copy of
 * them. A test sets the cursor state directly, feeds one input at a time, then calls the store and
 * copy steps itself when it wants to see what they write. The tests share global state, which the
 * fixture rebuilds before each of them. Controller 2 is the one being edited in nearly all of
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory_area.h"
#include "frontend/controller_config.h"
#include "frontend/controller_settings.h"
#include "frontend/pad_bindings.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"

namespace {

class ControllerSettingsTest : public ::testing::Test {
 protected:
  // The order matters: the record is allocated and handed to the game data before the eight
  // configurations are given defaults, and those must stand before pad_config_load reads them into
  // the screen. chosen_pad is set after the reset, which would otherwise overwrite it.
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    g_game_data = GameDataTable{};
    record_ = static_cast<std::uint8_t*>(heap_calloc(1, kSystemDataRecordSize));
    game_data_block(record_, kDataSystemRecord);
    for (int n = 0; n < 8; ++n) default_pad_config(pad_config(n));
    g_pad_configs = PadConfigTable{};
    g_in_match = InMatchState{};
    g_match_settings.play_mode = 0;
    reset_controller_settings();
    g_controller_settings.chosen_pad = 2;
    pad_config_init();
    pad_config_load();
    g_menu_words = MenuPadWords{};
  }
  void TearDown() override { g_game_data = GameDataTable{}; }

  // Clears all the words first, so each call is one press with nothing left over from the last.
  // The words go to index 2 to match chosen_pad.
  static void input(std::int32_t dir, std::int32_t button = 0) {
    g_menu_words = MenuPadWords{};
    g_menu_words.dir[2] = dir;
    g_menu_words.button[2] = button;
    last_ = pad_config_input();
  }
  // Selects two places of the shown set on the map (cursor moved there).
  static void select_pair(int a, int b) {
    // The first decide marks place a and the second asks for the swap with b. Either way no place
    // stays marked afterwards, so pairs can follow each other.
    g_controller_settings.area = kAreaMap;
    g_controller_settings.map_cursor = a;
    input(0, kMenuDecide);
    g_controller_settings.map_cursor = b;
    input(0, kMenuDecide);
  }
  // Returns a copy, so a map taken before an action can be compared with the one after it.
  static std::vector<std::uint8_t> map_bytes(int pad) {
    const std::uint8_t* c = pad_config(pad) + kPadConfigAssignmentOffset;
    return {c, c + kPadConfigAssignments};
  }

  std::uint8_t* record_ = nullptr;
  static inline int last_ = 0;
};

TEST_F(ControllerSettingsTest, OnlySwapsThatKeepFunctionEightOnPlacesFourAndSixAreTaken) {
  select_pair(6, 4);  // function bits 8 and 10
  EXPECT_EQ(g_controller_settings.ui_map[2][0][4], 8);
  EXPECT_EQ(g_controller_settings.ui_map[2][0][6], 10);
  // Swapped at once into the stored map (entries 2 and 0) and the match copy.
  EXPECT_EQ(pad_config(2)[kPadConfigAssignmentOffset + 2], 8);
  EXPECT_EQ(pad_config(2)[kPadConfigAssignmentOffset + 0], 10);
  EXPECT_EQ(controller_options(2)->bytes[kPadConfigAssignmentOffset + 0], 10);
  EXPECT_EQ(g_controller_settings.first, kNoPlace);

  const auto before = map_bytes(2);
  // The first swap left function 8 on place 4, so this pair would carry it to place 0, outside
  // places 4 and 6.
  select_pair(4, 0);  // would give function 8 to place 0
  EXPECT_EQ(map_bytes(2), before);
  EXPECT_EQ(g_controller_settings.message_shown, 1);
  EXPECT_EQ(g_controller_settings.first, kNoPlace);
  // While the message shows only decide or back is read, and closes it.
  input(kMenuDown);
  // select_pair left the cursor on 0, so an accepted Down would have moved it.
  EXPECT_EQ(g_controller_settings.map_cursor, 0);
  input(0, kMenuBack);
  EXPECT_EQ(g_controller_settings.message_shown, 0);
  EXPECT_EQ(g_controller_settings.message, nullptr) << "its window is given back";
}

TEST_F(ControllerSettingsTest, TheHelpLineFollowsTheCursorsPlaceAndValue) {
  struct Case {
    int area, list_cursor, option_cursor, value;
    std::uint8_t first;
    std::uint32_t help;
  };
  const Case cases[] = {
      {kAreaList, 0, 0, 0, kNoPlace, 0xC80026},   {kAreaList, 1, 0, 0, kNoPlace, 0xCC0007},
      {kAreaMap, 0, 0, 0, kNoPlace, 0xCC0000},    {kAreaMap, 0, 0, 0, 3, 0xCC0001},
      {kAreaOptions, 0, 0, 0, kNoPlace, 0xCC0002}, {kAreaOptions, 0, 0, 4, kNoPlace, 0xCC0006},
      {kAreaOptions, 0, 1, 0, kNoPlace, 0x50026},  {kAreaOptions, 0, 1, 1, kNoPlace, 0x50025},
      {kAreaOptions, 0, 2, 1, kNoPlace, 0xCC0008}, {kAreaOptions, 0, 3, 0, kNoPlace, 0xCC000D},
      {kAreaOptions, 0, 6, 1, kNoPlace, 0xCC0009},
  };
  for (const Case& c : cases) {
    ControllerSettingsScreen& s = g_controller_settings;
    s.area = c.area;
    s.list_cursor = c.list_cursor;
    s.option_cursor = c.option_cursor;
    // The value is written for every case, but only the option rows have cases that differ by it:
    // row 0 gives 0xCC0002 at 0 and 0xCC0006 at 4.
    s.work[2][c.option_cursor] = static_cast<std::uint8_t>(c.value);
    s.first = c.first;
    EXPECT_EQ(pad_config_help_text(), c.help)
        << "area " << c.area << " list " << c.list_cursor << " row " << c.option_cursor << " value " << c.value;
  }
}

TEST_F(ControllerSettingsTest, BackOnListItemZeroRestoresEveryControllerAsOpened) {
  const auto opened = map_bytes(2);
  select_pair(6, 4);
  g_controller_settings.area = kAreaList;
  g_controller_settings.list_cursor = 1;
  input(0, kMenuDecide);  // the defaults
  input(kMenuUp);
  ASSERT_EQ(g_controller_settings.list_cursor, 0);
  input(0, kMenuBack);
  ASSERT_EQ(last_, 1);
  pad_config_store();
  copy_pad_states();
  EXPECT_EQ(map_bytes(2), opened);
  EXPECT_EQ(std::memcmp(controller_options(2)->bytes, pad_config(2), kPadConfigSize), 0);
}

TEST_F(ControllerSettingsTest, DecideOnListItemZeroKeepsSwapsAndOptionValues) {
  g_controller_settings.area = kAreaOptions;
  g_controller_settings.option_cursor = 0;
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    input(kMenuRight);
    seen.push_back(g_controller_settings.work[2][0]);
  }
  // Row 0 has five values, 0 to 4: six steps right from 0 pass 4, wrap to 0 and end on 1. Two
  // steps left then go 1, 0, 4.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
  input(kMenuLeft);
  input(kMenuLeft);
  EXPECT_EQ(g_controller_settings.work[2][0], 4) << "wraps to the left too";
  select_pair(6, 4);
  g_controller_settings.area = kAreaList;
  g_controller_settings.list_cursor = 0;
  input(0, kMenuDecide);
  ASSERT_EQ(last_, 1);
  pad_config_store();
  EXPECT_EQ(pad_config(2)[1], 4) << "option1 is row 0";
  EXPECT_EQ(pad_config(2)[kPadConfigAssignmentOffset + 2], 8);
}

TEST_F(ControllerSettingsTest, TheCursorRunsOneLoopOverOptionsListAndMap) {
  g_controller_settings.area = kAreaOptions;
  g_controller_settings.option_cursor = 3;
  input(kMenuDown);
  EXPECT_EQ(g_controller_settings.option_cursor, 6) << "rows 4 and 5 are never visited";
  input(kMenuDown);
  EXPECT_EQ(g_controller_settings.area, kAreaList);
  // Two presses cross list items 0 and 1 before the map. Up from the map returns to item 1, the
  // end nearest to it.
  input(kMenuDown);
  input(kMenuDown);
  EXPECT_EQ(g_controller_settings.area, kAreaMap);
  EXPECT_EQ(g_controller_settings.map_cursor, 0);
  input(kMenuUp);
  EXPECT_EQ(g_controller_settings.area, kAreaList);
  EXPECT_EQ(g_controller_settings.list_cursor, 1);
}

TEST_F(ControllerSettingsTest, StoredMapValuesOutsideTheirSetAreNotTakenOrWrittenBack) {
  // By default an entry holds its own index plus 8, so entry 5 falls back to 13 and entry 6 below
  // keeps 14.
  pad_config(3)[kPadConfigAssignmentOffset + 5] = 200;  // place 0 of set 0
  pad_config_load();
  EXPECT_EQ(g_controller_settings.ui_map[3][0][0], 13) << "the button's own function instead";
  g_controller_settings.ui_map[3][0][1] = 40;
  // Set by hand because the line above writes the screen's map directly instead of going through
  // an input.
  g_controller_settings.changed = 1;
  pad_config_store();
  EXPECT_EQ(pad_config(3)[kPadConfigAssignmentOffset + 6], 14) << "an out-of-set value leaves the entry";
}

TEST_F(ControllerSettingsTest, PlayModesOneAndTwoKeepControllersZeroAndOneInTheMatchCopy) {
  g_match_settings.play_mode = 1;
  controller_options(0)->bytes[1] = 3;
  pad_config(0)[1] = 0;
  pad_config(4)[1] = 2;
  copy_pad_states();
  EXPECT_EQ(controller_options(0)->bytes[1], 3);
  EXPECT_EQ(controller_options(4)->bytes[1], 2);
  // SetUp resets this for the fixture's own tests; here it is put back for other code that reads
  // the global later.
  g_match_settings.play_mode = 0;
}

}  // namespace
