// The set-piece taker pages of a side (sub-states 26..30): the takers menu,
// the takers of the five set-piece kinds, the taker of the set piece the
// match stopped for (one player, or the two of a two-man free kick) and the
// sixth taker. Each choice writes the squad slot straight into the side's
// edit work; the line-up image carries the takers to the team sheet when
// the screen closes.
#include <algorithm>

#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"

namespace {

constexpr int kStay = 37;
constexpr int kMenuPage = 26, kKindsPage = 27, kKickerPage = 28, kTwoKickersPage = 29, kSixthPage = 30;
constexpr std::uint8_t kMenuEnd = 36;
constexpr std::uint8_t kTakersMenu[] = {8, 0x1d, 0x1e, kMenuEnd};
constexpr int kKindCells = 6;
constexpr int kSixthTaker = kSetPieceTakers;  // the taker byte after the five kinds

std::uint8_t* takers(TeamEditWork& w) { return w.edit.work + lineup::kTakers; }


// The list on the eleven starters with its cursor on `row`.
void starters_list(TeamSettingsSide& s, int row) {
  PlayerListPanel& l = s.list;
  l.first_row = 0;
  l.row_count = kEditStarters;
  l.confirm_mode = 2;
  list_set_page(l, kPageTakers);
  list_move_cursor(l, std::clamp(row, 0, kEditStarters - 1), false, true);
}

void restore_list(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  l.confirm_mode = 1;
  l.row_count = kListVisibleRows;
  list_refresh(l, &s.work);
}

int leave(TeamSettingsSide& s) {
  restore_list(s);
  board_show(s.board, 1);
  menu_depth_back(s);
  return kMenuPage;
}

std::uint8_t row_of_slot(const TeamSettingsSide& s, std::uint8_t slot) {
  const std::uint8_t p = position_of_slot(s.work, slot);
  return p < kEditStarters ? p : 0;
}

}  // namespace

int taker_kind_move(int cell, std::uint32_t direction) {
  if (cell < 0 || cell >= kKindCells) cell = 0;
  if (direction & (kDirUp | kDirDown)) return cell < 4 ? cell ^ 1 : cell;
  if (direction & kDirRight) return (cell + 4) % kKindCells;
  if (direction & kDirLeft) return (cell + 2) % kKindCells;
  return cell;
}

void choose_second_kicker(TeamEditWork& w, int edited, std::uint8_t slot) {
  LineupEdit& e = w.edit;
  std::uint8_t& mine = edited == 0 ? e.taker1 : e.taker2;
  std::uint8_t& other = edited == 0 ? e.taker2 : e.taker1;
  if (slot == other) other = mine;
  mine = slot;
  if (e.set_piece_kind < kSetPieceTakers) takers(w)[e.set_piece_kind] = e.taker1;
}

int page_set_piece_menu(TeamSettingsSide& s) {
  if (s.step == 0) {
    side_menu_build(s.menu, kTakersMenu, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    if (split_squad_mode(s.flags) && s.side == 1) side_menu_enable(s.menu, 1, 0);
    side_menu_select(s.menu, s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)]);
    s.step = 1;
    return kStay;
  }
  const int r = side_menu_input(s.menu, side_source(s));
  if (r == 1) {
    menu_depth_back(s);
    return 1;
  }
  if (r != 2) return kStay;
  const int item = s.menu.cursor;
  if (item < 0 || item >= s.menu.count || !s.menu.enabled[item]) return kStay;
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  menu_depth_forward(s);
  if (item == 1) return kSixthPage;
  const int count = s.work.edit.taker_count;
  return count == 0 ? kKindsPage : count == 1 ? kKickerPage : kTwoKickersPage;
}

int page_set_piece_takers(TeamSettingsSide& s) {
  const std::uint8_t source = side_source(s);
  switch (s.step) {
    case 0:
      s.taker_cell = 0;
      list_set_page(s.list, kPageTakers);
      list_hide_cursor(s.list);
      s.step = 1;
      return kStay;
    case 1: {
      const std::uint32_t pressed = side_buttons_pressed(source);
      if (pressed & kButtonBack) {
        SD_call(kSoundMenuBack);
        s.taker_cell = 0;
        return leave(s);
      }
      if (pressed & kButtonConfirm) {
        SD_call(kSoundMenuDecide);
        board_show(s.board, 0);
        const int kind = std::min<int>(s.taker_cell, kSetPieceTakers - 1);
        starters_list(s, row_of_slot(s, takers(s.work)[kind]));
        s.step = 2;
        return kStay;
      }
      const std::uint32_t d = side_direction_repeat(source);
      if (d & kDirections) {
        const int next = taker_kind_move(s.taker_cell, d);
        if (next != s.taker_cell) SD_call(kSoundMenuCursor);
        s.taker_cell = static_cast<std::uint8_t>(next);
      }
      return kStay;
    }
    default: {
      PlayerListPanel& l = s.list;
      const int r = list_input(l, source);
      if (r == 1) {
        board_show(s.board, 1);
        list_hide_cursor(l);
        s.step = 1;
      } else if (r == 2) {
        SD_call(kSoundMenuDecide);
        const int kind = std::min<int>(s.taker_cell, kSetPieceTakers - 1);
        takers(s.work)[kind] = slot_at(s.work, l.cursor_row);
        list_refresh(l, &s.work);
        board_show(s.board, 1);
        list_hide_cursor(l);
        s.step = 1;
      }
      return kStay;
    }
  }
}

int page_current_kicker(TeamSettingsSide& s) {
  LineupEdit& e = s.work.edit;
  if (s.step == 0) {
    board_show(s.board, 0);
    starters_list(s, row_of_slot(s, e.taker1));
    s.step = 1;
    return kStay;
  }
  const int r = list_input(s.list, side_source(s));
  if (r == 2) {
    SD_call(kSoundMenuDecide);
    e.taker1 = slot_at(s.work, s.list.cursor_row);
    if (e.set_piece_kind < kSetPieceTakers) takers(s.work)[e.set_piece_kind] = e.taker1;
  }
  if (r == 1 || r == 2) return leave(s);
  return kStay;
}

int page_two_kickers(TeamSettingsSide& s) {
  LineupEdit& e = s.work.edit;
  PlayerListPanel& l = s.list;
  const std::uint8_t source = side_source(s);
  switch (s.step) {
    case 0:
      board_show(s.board, 0);
      starters_list(s, row_of_slot(s, e.taker1));
      s.step = 1;
      return kStay;
    case 1: {
      const std::uint32_t pressed = side_buttons_pressed(source);
      if (pressed & kButtonBack) {
        SD_call(kSoundMenuBack);
        return leave(s);
      }
      const std::uint8_t rows[2] = {row_of_slot(s, e.taker1), row_of_slot(s, e.taker2)};
      if (pressed & kButtonConfirm) {
        SD_call(kSoundMenuDecide);
        s.kicker_edited = l.cursor_row == rows[0] ? 0 : 1;
        s.step = 2;
        return kStay;
      }
      if (side_direction_repeat(source) & (kDirUp | kDirDown)) {
        SD_call(kSoundMenuCursor);
        list_move_cursor(l, l.cursor_row == rows[0] ? rows[1] : rows[0], false, true);
      }
      return kStay;
    }
    default: {
      const int r = list_input(l, source);
      if (r == 2) {
        SD_call(kSoundMenuDecide);
        choose_second_kicker(s.work, s.kicker_edited, slot_at(s.work, l.cursor_row));
        list_refresh(l, &s.work);
      }
      if (r == 1 || r == 2) {
        list_move_cursor(l, row_of_slot(s, s.kicker_edited == 0 ? e.taker1 : e.taker2), false, true);
        s.step = 1;
      }
      return kStay;
    }
  }
}

int page_sixth_taker(TeamSettingsSide& s) {
  if (s.step == 0) {
    board_show(s.board, 0);
    starters_list(s, row_of_slot(s, takers(s.work)[kSixthTaker]));
    s.step = 1;
    return kStay;
  }
  const int r = list_input(s.list, side_source(s));
  if (r == 2) {
    SD_call(kSoundMenuDecide);
    takers(s.work)[kSixthTaker] = slot_at(s.work, s.list.cursor_row);
  }
  if (r == 1 || r == 2) return leave(s);
  return kStay;
}
