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

// Checks the player list on a loaded edit work: its cursor, scroll, confirmation, scroll bar, row
// colours, pop-ups and set-piece pickers. The list shows what list_refresh last took from the
// work, so a test that changes the work refreshes before it looks. input() gives one frame with
// buttons, and frame() runs one update with the pads clear, which is what moves a scroll on. Both
// step the screen frame counter first. ListPickers builds on this fixture for the pickers of the
// side view.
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
  // The window holds eleven rows, so a list of that length fits whole and can wrap without
  // scrolling. The tests set row_count by hand to choose between the two behaviours.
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
  // Row 11 is the twelfth, so the window of eleven must start at row 1 to show it.
  EXPECT_EQ(list.top_row, 1);
  EXPECT_EQ(list.scroll_step, -1);
  EXPECT_EQ(list.drawn_top, 0) << "the rows are still drawn for the old top while they slide";
  int frames = 0;
  // The bound ends the loop if the scroll hangs; the frame count below then fails.
  while (list.scroll_step != 0 && frames < 20) {
    frame();
    ++frames;
    // The frame that ends the scroll sets the offset back to 0, so the offset is compared only
    // while the scroll still runs: -4, -8 and so on to -20.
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
  // The rate mode is shared by the whole program, so it goes back to 60 for the tests that follow.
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
  // Here drawn_top moves together with top_row, whereas in a smooth scroll it lags until the slide
  // ends.
  EXPECT_EQ(list.drawn_top, 1);
}

TEST_F(PlayerList, ConfirmingAPlayerOffTheSheetIsRefusedUnlessTheEditIsFree) {
  w.on_sheet[slot_at(w, 4)] = 0;
  list_refresh(list, &w);
  list.row_count = 20;
  list_move_cursor(list, 4, false, true);
  EXPECT_EQ(input(kButtonConfirm), 4);
  // The free edit lifts the check for being on the sheet but not the one for a disabled row, which
  // still answers 4 below.
  w.free_edit = 1;
  list_refresh(list, &w);
  EXPECT_EQ(input(kButtonConfirm), 2);
  list.row_enabled[4] = 0;
  EXPECT_EQ(input(kButtonConfirm), 4) << "a disabled row";
  list.confirm_mode = 0;
  // The row is still disabled here, so this shows that mode 0 skips the row checks.
  EXPECT_EQ(input(kButtonConfirm), 2) << "confirm mode 0 answers at once";
  EXPECT_EQ(input(kButtonBack), 1);
}

TEST_F(PlayerList, TheThumbFollowsTheRowCount) {
  list.row_count = 23;
  // The bar is 235 units long and the thumb takes the visible share of it: 235 * 11 / 23, about
  // 112.4.
  EXPECT_FLOAT_EQ(list_thumb_length(list), 2585.0f / 23.0f);
  list.row_count = 10;
  // With fewer rows than the window holds the thumb is held to the full bar.
  EXPECT_FLOAT_EQ(list_thumb_length(list), 235.0f);
  list.row_count = 23;
  list.top_row = 12;
  // With 23 rows and 11 in view the last top row is 12, which puts the thumb at the very end.
  EXPECT_FLOAT_EQ(list_thumb_fraction(list), 1.0f);
}

TEST_F(PlayerList, TheStripLevelsFollowTheMarkedRow) {
  // This points into the work itself, so the new roles reach the list with the refresh below.
  std::uint8_t* roles = current_block(w) + formation::kRoles;
  roles[0] = 0;   // keeper
  roles[3] = 1;   // defence
  roles[7] = 19;  // midfield
  // The class flags sit in the packed ability words: bit 28 of word 1 for class 3 and bit 28 of
  // word 2 for class 7.
  w.abilities[slot_at(w, 7)][1] |= 1u << 28;   // can play class 3 (role 1)
  w.abilities[slot_at(w, 15)][2] |= 1u << 28;  // can play class 7 (role 19)
  list_refresh(list, &w);
  EXPECT_EQ(list_row_level(list, 3), 0) << "nothing marked";
  list_mark(list, 3);
  // With a starter marked, the question is whether the row's player can take the marked position.
  // Slot 7 has the flag for class 3, the class of position 3, so the answer is level 2.
  EXPECT_EQ(list_row_level(list, 7), 2) << "each row's player against the marked position";
  EXPECT_EQ(list_row_level(list, 8), 0) << "a player without the flag for the marked position's class";
  list_mark(list, 15);
  // With a substitute marked the question turns round: can he take the row's position? Slot 15 has
  // class 7 and row 7 holds role 19, so the answer is level 3.
  EXPECT_EQ(list_row_level(list, 7), 3) << "the marked substitute against each starter's position";
  EXPECT_EQ(list_row_level(list, 3), 0) << "a position whose class the marked player cannot play";
  // Row 14 is a substitute as well and has no position to compare with.
  EXPECT_EQ(list_row_level(list, 14), 0);
}

}  // namespace

namespace {

TEST_F(PlayerList, TheDetailPopUpShowsThePartnerTheStatusOrTheInstructions) {
  // The cases are written straight into the list's own data and not into the work, so no refresh
  // runs between here and the checks.
  ListData& d = list.data;
  d.pending_count = 1;
  d.pending[0][0] = 14, d.pending[0][1] = 4;  // 14 comes on for 4
  d.status[6] = 13;                          // not available
  d.status[7] = 2;                           // a plain condition: nothing to show
  // Reaching the limit is enough: 2 accumulated of 2 shows status 14, although no status is set
  // for this row.
  d.card_limit[8] = 2, d.accumulated[8] = 2; // at the card limit
  d.status[9] = 10, d.on_sheet[9] = 0;       // injured and off the sheet still shows
  d.injury_days[9] = 12;                     // with the days he is still out
  d.status[11] = 11;                         // an injury with no days left shows nothing
  // Status 13 alone would show, as on row 6; the cautions are what keep it hidden.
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
    // list_popup_choice works out what should show, while popup_kind is what the list has built;
    // the two must agree after a move.
    EXPECT_EQ(list.popup_kind, c.kind) << "the cursor move refreshed the pop-up, row " << c.row;
  }
  // Row 14 lies past the starters, so the list must be long enough for the cursor to reach it.
  list.row_count = 23;
  list_move_cursor(list, 14, false, true);
  EXPECT_EQ(list_popup_choice(list).detail, 4) << "the second of a pair shows the first";

  list_move_cursor(list, 3, false, true);
  set_list_popup_mode(list, 2);
  // Row 3 has no partner or status, so mode 2 shows an empty frame until the instructions are
  // switched on.
  EXPECT_EQ(list.popup_kind, kPopupFrameOnly) << "the instructions only with their switch";
  list.instructions_switch = 1;
  // Setting the switch changes nothing by itself; the refresh rebuilds the pop-up.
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
  // The output is cut to the buffer, three characters and the closing zero, even in the middle of
  // the number.
  EXPECT_STREQ(small, "123");
}

}  // namespace

namespace {

// The set-piece pickers of the side view, on the eleven starters of the
// list (row r shows squad slot r).
class ListPickers : public PlayerList {
 public:
  int calls = 0, last_row = -1;
  void SetUp() override {
    PlayerList::SetUp();
    // The takers are stored as squad slots in the work's lineup bytes, five set-piece takers and
    // then the captain. As row r shows slot r, the slots can be read as rows in the tests.
    std::uint8_t* takers = w.edit.work + lineup::kTakers;
    for (int t = 0; t < kSetPieceTakers; ++t) takers[t] = static_cast<std::uint8_t>(2 + t);  // rows 2..6
    takers[kSetPieceTakers] = 9;                                                           // the captain
    w.edit.taker1 = 4;
    w.edit.taker2 = 8;
    list_refresh(list, &w);
    // The callback is a plain function pointer and cannot capture the fixture, so the fixture is
    // handed over as the user pointer.
    list.row_user = this;
    list.row_changed = [](void* user, int row) {
      auto* self = static_cast<ListPickers*>(user);
      ++self->calls, self->last_row = row;
    };
  }
  // The picker inputs share one signature, so the function to test is passed in.
  int press(int (*input)(PlayerListPanel&, std::uint8_t), std::uint32_t word) {
    tstest::press(0, word);
    ++g_screen_frame_counter;
    return input(list, 0);
  }
};

TEST_F(ListPickers, TheMarkViewStepsItsKindsAndFollowsEachKindsTaker) {
  list_open_mark_view(list);
  EXPECT_EQ(list.mark_kind, 3);
  EXPECT_EQ(list.side_page, kPageTakers);
  EXPECT_EQ(list.second_cursor, 5) << "taker 3's row";
  struct Step {
    std::uint32_t word;
    int answer, kind, row;
  };
  // The steps run on from one another, so their order matters. Kinds go in pairs 0/1, 2/3 and 4/5:
  // up and down move within a pair, left walks 0, 2, 4 and back to 0, and right goes the other
  // way. The taker for kind k stands in row 2 + k, except that kind 5 shares row 6 with kind 4.
  const Step steps[] = {
      {kDirUp, 3, 2, 4},      // within the pair 2/3
      {kDirRight, 3, 0, 2},   // two pairs round
      {kDirLeft, 3, 2, 4},
      {kDirRight, 3, 0, 2},
      {kDirLeft, 3, 2, 4},
      {kDirLeft, 3, 4, 6},    // kinds 4 and 5 share taker 4
      {kDirDown, 0, 4, 6},    // and do not move up or down
      {kDirLeft, 3, 0, 2},
      {kButtonConfirm, 2, 0, 2},
      {kButtonBack, 1, 0, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(press(list_mark_kind_input, s.word), s.answer) << std::hex << s.word;
    EXPECT_EQ(list.mark_kind, s.kind) << std::hex << s.word;
    EXPECT_EQ(list.second_cursor, s.row) << std::hex << s.word;
  }
}

TEST_F(ListPickers, TheTakerViewFindsItsPlayerInTheWindowAndTheSecondCursorWraps) {
  list_open_taker_view(list, 0);
  EXPECT_EQ(list.side_page, kPageBlank);
  EXPECT_EQ(list.second_cursor, 9) << "the captain";
  EXPECT_EQ(list.second_shown, 1);
  EXPECT_EQ(last_row, 9) << "the row-change callback gets the second cursor's row";
  list_close_side_view(list);
  list_open_taker_view(list, 3);
  EXPECT_EQ(list.side_page, kPagePauseTaker1);
  EXPECT_EQ(list.second_cursor, 8) << "pause taker 2";
  // A taker outside the window leaves the cursor where it was, hidden.
  list_close_side_view(list);
  // Slot 20 is not among the eleven starters, so no row matches and the cursor keeps the 8 from
  // the view before.
  w.edit.taker1 = 20;
  list_refresh(list, &w);
  list_open_taker_view(list, 1);
  EXPECT_EQ(list.second_cursor, 8);
  EXPECT_EQ(list.second_shown, 0);
  // The cursor is put on the last starter by hand, as the view above found no row for it.
  list.second_cursor = 10;
  EXPECT_EQ(press(list_second_cursor_input, kDirDown), 3);
  EXPECT_EQ(list.second_cursor, 0) << "from the last starter to the first";
  EXPECT_EQ(press(list_second_cursor_input, kDirUp), 3);
  EXPECT_EQ(list.second_cursor, 10);
  EXPECT_EQ(last_row, 10);
  const int seen = calls;
  // The quiet form takes a third argument, so a lambda without captures fits it to the pointer
  // type press() expects.
  EXPECT_EQ(press([](PlayerListPanel& l, std::uint8_t s) { return list_second_cursor_input_quiet(l, s, false); }, kDirUp), 3);
  EXPECT_EQ(list.second_cursor, 9);
  EXPECT_EQ(calls, seen) << "the quiet form calls no callback";
  // The second cursor stands on row 9, which shows slot 9; the confirmation applies the same sheet
  // rule as the main cursor.
  w.on_sheet[9] = 0;
  list_refresh(list, &w);
  EXPECT_EQ(press(list_second_cursor_input, kButtonConfirm), 4) << "a player off the sheet";
  w.free_edit = 1;
  list_refresh(list, &w);
  EXPECT_EQ(press(list_second_cursor_input, kButtonConfirm), 2) << "unless the edit is free";
  EXPECT_EQ(press(list_second_cursor_input, kButtonBack), 1);
}

TEST_F(ListPickers, ThePauseTakerViewMovesBetweenTheTwoTakers) {
  // The view opened with 1 starts on the second pause taker, slot 8; taker 1 is slot 4.
  list_open_pause_taker_view(list, 1);
  EXPECT_EQ(list.side_page, kPagePauseTakers);
  EXPECT_EQ(list.second_cursor, 8);
  EXPECT_EQ(press(list_taker_swap_input, kDirUp), 3);
  EXPECT_EQ(list.second_cursor, 4) << "to pause taker 1";
  EXPECT_EQ(press(list_taker_swap_input, kDirDown), 3);
  EXPECT_EQ(list.second_cursor, 8) << "and from him to pause taker 2";
  EXPECT_EQ(press(list_taker_swap_input, kButtonConfirm), 2);
  EXPECT_EQ(press(list_taker_swap_input, kButtonBack), 1);
}

TEST_F(PlayerList, TheOptionListGoesBelowItsRowOrAboveItLowInTheWindow) {
  struct Case {
    int side, row, top;
    float h;
    float x, y;
  };
  // Rows are 22 units high. Row 2 puts the box below at 3 * 22 = 66, and row 7 puts its end at 7 *
  // 22 = 154. For row 5 a box of 130 would run from 132 to 262, past 243, so it goes above and may
  // start at a negative y. Row 14 with top 10 counts as row 4.
  const Case cases[] = {
      {0, 2, 0, 64, 10, 66},                // below: one row further
      {0, 7, 0, 64, 10, 154 - 64},          // more than 5 rows in: above
      {0, 5, 0, 130, 10, 110 - 130},        // would end below 243: above
      {1, 2, 0, 64, 153 - (60 + 10), 66},   // mirrored: from the right
      {0, 14, 10, 64, 10, 88 + 22},         // counted from the window's top
  };
  for (const Case& c : cases) {
    // The placement works from plain fields of the panel, so a default one is enough and no list
    // is created.
    PlayerListPanel l;
    l.mirrored = static_cast<std::uint8_t>(c.side);
    l.top_row = static_cast<std::uint8_t>(c.top);
    // The box goes in with its size, and the placement fills in x and y.
    Rect box{0, 0, 60, c.h};
    list_place_option_list(&l, c.row, box);
    EXPECT_FLOAT_EQ(box.x, c.x) << c.row;
    EXPECT_FLOAT_EQ(box.y, c.y) << c.row;
  }
  PlayerListPanel l;
  Rect box{0, 0, 60, 64};
  l.cursor_row = 6;
  // The row argument is 0 here, yet the result follows cursor_row. Above the row it overlaps by
  // one unit: 6 * 22 = 132, less 64 - 1, is 69.
  list_place_option_at_cursor(&l, 0, box);
  EXPECT_FLOAT_EQ(box.y, 132 - 63) << "six rows in: its height minus 1 above the row";
  l.cursor_row = 5;
  list_place_option_at_cursor(&l, 0, box);
  // Five rows in still counts as below, at the foot of row 5: 6 * 22 = 132.
  EXPECT_FLOAT_EQ(box.y, 132);
  EXPECT_EQ(list.options.place, &list_place_option_list) << "the list's own option list is placed by its row";
}

}  // namespace
