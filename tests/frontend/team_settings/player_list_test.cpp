// The player list: the cursor wraps in a list of eleven rows, a longer list
// scrolls one row smoothly (or jumps with the fast button held), refused
// confirmations, the scroll bar's thumb and the row colours' levels.
#include <gtest/gtest.h>

#include "core/system_values.h"
#include "frontend/team_settings/list_popups.h"
#include "frontend/team_settings/player_list.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/widgets.h"
#include "ts_fixture.h"

namespace {

class PlayerList : public tstest::TeamSettingsWorld {
 public:
  PlayerListPanel list;
  TeamEditWork w;
  void SetUp() override {
    TeamSettingsWorld::SetUp();
    load_edit_work(0, w, 0, 2);
    list_create(list, -246, -40, 0, kSettingsDepth);
    list_refresh(list, &w);
  }
  void TearDown() override {
    list_free(list);
    TeamSettingsWorld::TearDown();
  }
  int input(std::uint32_t word) {
    tstest::press(0, word);
    ++g_screen_frame_counter;
    return list_input(list, 0);
  }
  void frame() {
    tstest::clear_pads();
    ++g_screen_frame_counter;
    list_update(list);
  }
};

TEST_F(PlayerList, ElevenRowsWrapFromTheLastRowToTheFirst) {
  list.row_count = 11;
  list_move_cursor(list, 10, false, true);
  EXPECT_EQ(input(kDirDown), 3);
  EXPECT_EQ(list.cursor_row, 0);
  EXPECT_EQ(input(kDirUp), 3);
  EXPECT_EQ(list.cursor_row, 10);
  EXPECT_EQ(list.scroll_step, 0);
}

TEST_F(PlayerList, TwelveRowsDoNotWrapAndScrollOneRowSmoothly) {
  list.row_count = 12;
  list_move_cursor(list, 10, false, true);
  ASSERT_EQ(list.top_row, 0);
  EXPECT_EQ(input(kDirDown), 3);
  EXPECT_EQ(list.cursor_row, 11);
  EXPECT_EQ(list.top_row, 1);
  EXPECT_EQ(list.scroll_step, -1);
  EXPECT_EQ(list.drawn_top, 0) << "the rows are still drawn for the old top while they slide";
  int frames = 0;
  while (list.scroll_step != 0 && frames < 20) {
    frame();
    ++frames;
    if (list.scroll_step != 0) {
      EXPECT_EQ(list.scroll_offset, -4 * frames);
    }
  }
  EXPECT_EQ(frames, 6) << "22 units at 4 a frame";
  EXPECT_EQ(list.drawn_top, 1);
  EXPECT_EQ(list.scroll_offset, 0);
  EXPECT_EQ(input(kDirDown), 0) << "no wrap past the last row of a long list";
  EXPECT_EQ(list.cursor_row, 11);
}

TEST_F(PlayerList, TheScrollRunsAtTheSameSpeedAtFiftyFrames) {
  set_rate_mode(1, 0);
  list.row_count = 20;
  list_move_cursor(list, 10, false, true);
  input(kDirDown);
  int frames = 0;
  while (list.scroll_step != 0 && frames < 20) frame(), ++frames;
  EXPECT_EQ(frames, 6) << "240 / 50 is 4 as at 60";
  set_rate_mode(0, 0);
}

TEST_F(PlayerList, HoldingTheFastButtonMovesWithoutTheScroll) {
  list.row_count = 20;
  list_move_cursor(list, 10, false, true);
  tstest::press(0, kDirDown | kButtonFast);
  ++g_screen_frame_counter;
  EXPECT_EQ(list_input(list, 0), 3);
  EXPECT_EQ(list.scroll_step, 0);
  EXPECT_EQ(list.top_row, 1);
  EXPECT_EQ(list.drawn_top, 1);
}

TEST_F(PlayerList, ConfirmingAPlayerOffTheSheetIsRefusedUnlessTheEditIsFree) {
  w.on_sheet[slot_at(w, 4)] = 0;
  list_refresh(list, &w);
  list.row_count = 20;
  list_move_cursor(list, 4, false, true);
  EXPECT_EQ(input(kButtonConfirm), 4);
  w.free_edit = 1;
  list_refresh(list, &w);
  EXPECT_EQ(input(kButtonConfirm), 2);
  list.row_enabled[4] = 0;
  EXPECT_EQ(input(kButtonConfirm), 4) << "a disabled row";
  list.confirm_mode = 0;
  EXPECT_EQ(input(kButtonConfirm), 2) << "confirm mode 0 answers at once";
  EXPECT_EQ(input(kButtonBack), 1);
}

TEST_F(PlayerList, TheThumbFollowsTheRowCount) {
  list.row_count = 23;
  EXPECT_FLOAT_EQ(list_thumb_length(list), 2585.0f / 23.0f);
  list.row_count = 10;
  EXPECT_FLOAT_EQ(list_thumb_length(list), 235.0f);
  list.row_count = 23;
  list.top_row = 12;
  EXPECT_FLOAT_EQ(list_thumb_fraction(list), 1.0f);
}

TEST_F(PlayerList, TheStripLevelsFollowTheMarkedRow) {
  std::uint8_t* roles = current_block(w) + formation::kRoles;
  roles[0] = 0;   // keeper
  roles[3] = 1;   // defence
  roles[7] = 19;  // midfield
  w.abilities[slot_at(w, 7)][1] |= 1u << 28;   // can play class 3 (role 1)
  w.abilities[slot_at(w, 15)][2] |= 1u << 28;  // can play class 7 (role 19)
  list_refresh(list, &w);
  EXPECT_EQ(list_row_level(list, 3), 0) << "nothing marked";
  list_mark(list, 3);
  EXPECT_EQ(list_row_level(list, 7), 2) << "each row's player against the marked position";
  EXPECT_EQ(list_row_level(list, 8), 0) << "a player without the flag for the marked position's class";
  list_mark(list, 15);
  EXPECT_EQ(list_row_level(list, 7), 3) << "the marked substitute against each starter's position";
  EXPECT_EQ(list_row_level(list, 3), 0) << "a position whose class the marked player cannot play";
  EXPECT_EQ(list_row_level(list, 14), 0);
}

}  // namespace

namespace {

TEST_F(PlayerList, TheDetailPopUpShowsThePartnerTheStatusOrTheInstructions) {
  ListData& d = list.data;
  d.pending_count = 1;
  d.pending[0][0] = 14, d.pending[0][1] = 4;  // 14 comes on for 4
  d.status[6] = 13;                          // not available
  d.status[7] = 2;                           // a plain condition: nothing to show
  d.card_limit[8] = 2, d.accumulated[8] = 2; // at the card limit
  d.status[9] = 10, d.on_sheet[9] = 0;       // injured and off the sheet still shows
  d.injury_days[9] = 12;                     // with the days he is still out
  d.status[11] = 11;                         // an injury with no days left shows nothing
  d.status[10] = 13, d.cautions[10] = 2;     // two cautions block the pop-up
  list.popup_mode = 1;
  struct Case {
    int row;
    std::uint8_t kind, detail;
  } cases[] = {
      {4, kPopupPartner, 14}, {6, kPopupStatus, 13}, {7, kPopupNone, 0},
      {8, kPopupStatus, 14},  {9, kPopupStatus, 10}, {10, kPopupNone, 0}, {11, kPopupNone, 0},
  };
  for (const Case& c : cases) {
    list_move_cursor(list, c.row, false, true);
    const ListPopupChoice got = list_popup_choice(list);
    EXPECT_EQ(got.kind, c.kind) << "row " << c.row;
    EXPECT_EQ(got.detail, c.detail) << "row " << c.row;
    EXPECT_EQ(list.popup_kind, c.kind) << "the cursor move refreshed the pop-up, row " << c.row;
  }
  list.row_count = 23;
  list_move_cursor(list, 14, false, true);
  EXPECT_EQ(list_popup_choice(list).detail, 4) << "the second of a pair shows the first";

  list_move_cursor(list, 3, false, true);
  set_list_popup_mode(list, 2);
  EXPECT_EQ(list.popup_kind, kPopupFrameOnly) << "the instructions only with their switch";
  list.instructions_switch = 1;
  EXPECT_EQ(refresh_list_popup(list), 1);
  EXPECT_EQ(list.popup_kind, kPopupInstructions);
  set_list_popup_mode(list, 0);
  EXPECT_EQ(list.popup_kind, kPopupNone);
  EXPECT_EQ(list.popup, nullptr);
}

// The injury count goes into the status text in place of its "%d"; the
// text itself is never a format.
TEST(StatusPopUp, TheInjuryCountReplacesTheFirstNumberMark) {
  const struct {
    const char* format;
    int number;
    const char* want;
  } cases[] = {{"%d left", 12, "12 left"}, {"%d", 3, "3"}, {"out %d days, %s", 40, "out 40 days, %s"},
               {"Injured", 5, "Injured"}, {"%n%d", 1, "%n1"}};
  for (const auto& c : cases) {
    char out[32];
    format_status_count(out, sizeof out, c.format, c.number);
    EXPECT_STREQ(out, c.want) << c.format;
  }
  char small[4];
  format_status_count(small, sizeof small, "%d left", 12345);
  EXPECT_STREQ(small, "123");
}

}  // namespace
