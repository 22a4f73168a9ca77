// The line-up pages: the free line-up page, where the user picks a player
// on the list, then a second one to exchange him with (the line-up rules
// decide whether the exchange is a swap, a pending substitution or
// refused); the split-squad line-up menu that leads to it or to the
// starter flags; and the starter flags page, where each of the eleven
// starters' flags is switched while enough of them stay set.
#include <algorithm>

#include "frontend/team_settings/list_popups.h"
#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"

namespace {

constexpr int kStay = 37;
constexpr int kLineupMenuPage = 3, kSwapPage = 2, kFlagsPage = 4;
constexpr std::uint8_t kLineupMenu[] = {3, 4, 13, 36};

// The common way out of both list pages. It undoes their changes to the list and card, and returns
// to the sub-state stored in lineup_return, which must be set before either page is entered.
int leave(TeamSettingsSide& s) {
  set_list_popup_mode(s.list, 0);
  free_player_card(s.card);
  list_mark(s.list, kNoRow);
  list_hide_cursor(s.list);
  s.list.confirm_mode = 1;
  if (s.menu_depth > 0) --s.menu_depth;
  return s.lineup_return;
}

}  // namespace

int page_swap_players(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  switch (s.step) {
    case 0:
      side_open_card(s, kCardCompareLayout);
      l.first_row = 0;
      // All present players can be reached here, not only the starters, so a starter can be
      // exchanged with a substitute.
      l.row_count = s.work.present_count;
      l.confirm_mode = 0;
      list_move_cursor(l, 0, false, true);
      set_list_popup_mode(l, 1);
      board_set_mode(s.board, 2);
      show_position_player(s, 0);
      s.step = 1;
      return kStay;
    case 1: {
      player_card_input(s.card, side_source(s));
      const int r = list_input(l, side_source(s));
      if (r == 1) {
        board_set_mode(s.board, 1);
        return leave(s);
      }
      if (r == 2) {
        SD_call(kSoundMenuDecide);
        list_mark(l, l.cursor_row);
        enable_card_compare(s.card);
        show_position_player(s, l.cursor_row);
        s.step = 2;
      }
      return kStay;
    }
    default: {
      player_card_input(s.card, side_source(s));
      const int r = list_input(l, side_source(s));
      if (r == 1) {
        // Back with a player marked only drops the mark; it takes another press in step 1 to leave
        // the page.
        list_mark(l, kNoRow);
        reset_player_card(s.card);
        show_position_player(s, l.cursor_row);
        s.step = 1;
      } else if (r == 2) {
        // On a refusal the mark and the step stay, so the user can try another second player at
        // once.
        if (!lineup_swap(s.work, l.marked_row, l.cursor_row, s.flags)) {
          SD_call(kSoundMenuRefused);
          return kStay;
        }
        list_mark(l, kNoRow);
        list_refresh(l, &s.work);
        board_load_team(s.board, &s.work);
        reset_player_card(s.card);
        // The views are refreshed only after the work has changed, and the page then returns to
        // step 1, ready for the next exchange.
        mirror_to_other_side(s);
        side_refresh_views(s);
        show_cursor_player(s);
        SD_call(kSoundMenuDecide);
        s.step = 1;
      }
      return kStay;
    }
  }
}

int page_lineup_menu(TeamSettingsSide& s) {
  const int depth = std::min<int>(s.menu_depth, kCursorDepths - 1);
  if (s.step == 0) {
    side_menu_build(s.menu, kLineupMenu, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    // The number of items built depends on the flags, so a remembered cursor beyond the present
    // count falls back to the first item.
    side_menu_select(s.menu, s.cursor_memory[depth] < s.menu.count ? s.cursor_memory[depth] : 0);
    s.step = 1;
    return kStay;
  }
  const int r = side_menu_input(s.menu, side_source(s));
  if (r == 1) {
    s.cursor_memory[depth] = 0;
    if (s.menu_depth > 0) --s.menu_depth;
    return 1;
  }
  // Only the first two items lead to a page from here; a confirm on a later one changes nothing.
  if (r != 2 || s.menu.cursor >= 2) return kStay;
  s.cursor_memory[depth] = s.menu.cursor;
  s.lineup_return = kLineupMenuPage;
  // Raised by one for the page below, whose leave() lowers it again.
  s.menu_depth = static_cast<std::uint8_t>(std::min(s.menu_depth + 1, kCursorDepths - 1));
  return s.menu.cursor == 0 ? kSwapPage : kFlagsPage;
}

int page_toggle_flags(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  if (s.step == 0) {
    l.first_row = 0;
    l.row_count = kEditStarters;
    l.confirm_mode = 2;
    side_open_card(s, 0);
    list_move_cursor(l, 0, false, true);
    set_list_popup_mode(l, 1);
    board_set_mode(s.board, 2);
    show_position_player(s, 0);
    s.step = 1;
    return kStay;
  }
  player_card_input(s.card, side_source(s));
  const int r = list_input(l, side_source(s));
  if (r == 1) {
    board_set_mode(s.board, 1);
    return leave(s);
  }
  if (r != 2) return kStay;
  const int row = l.cursor_row;
  if (row >= kEditStarters) return kStay;
  std::uint8_t* flags = s.work.edit.position_flags;
  // The minimum is tested only when a flag is about to be cleared. Row 0 is neither tested nor
  // counted. With a minimum of 5, clearing one of five set flags is refused, while clearing one of
  // six leaves five and is accepted.
  if (row != 0 && flags[row]) {
    int set = 0;
    for (int p = 1; p < kEditStarters; ++p) set += flags[p] ? 1 : 0;
    if (set <= s.starter_flag_minimum) {
      SD_call(kSoundMenuRefused);
      return kStay;
    }
  }
  SD_call(kSoundMenuDecide);
  flags[row] = flags[row] ? 0 : 1;
  board_load_team(s.board, &s.work);
  list_refresh(l, &s.work);
  return kStay;
}
