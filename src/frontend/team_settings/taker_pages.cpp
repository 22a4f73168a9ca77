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
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"

namespace {

// Equal to kSubStates, so a handler that returns it names no sub-state and the side remains on its
// page.
constexpr int kStay = 37;
constexpr int kMenuPage = 26, kKindsPage = 27, kKickerPage = 28, kTwoKickersPage = 29, kSixthPage = 30;
constexpr std::uint8_t kMenuEnd = 36;
constexpr std::uint8_t kTakersMenu[] = {8, 0x1d, 0x1e, kMenuEnd};
constexpr int kKindCells = 6;
constexpr int kSixthTaker = kSetPieceTakers;  // the taker byte after the five kinds

std::uint8_t* takers(TeamEditWork& w) { return w.edit.work + lineup::kTakers; }

// The kind cells of the takers page beside the side's menu: three columns
// of two, in the order the cursor steps right (the corners, the penalty
// twice, the free kicks), each with its kind and its taker's name.
constexpr int kKindColumn[kKindCells] = {0, 0, 2, 2, 1, 1};
// Cells 4 and 5 carry the same text because both stand for the last kind; see kind_slot.
constexpr std::uint32_t kKindTexts[kKindCells] = {0x3f0030, 0x3f0031, 0x3f0032, 0x3f0033, 0x3f0034, 0x3f0034};
constexpr float kKindCellWidth = 52, kKindCellHeight = 30, kKindGap = 2;
constexpr Rgba kKindPanel{180, 180, 180, 235}, kKindCell{205, 205, 205, 255}, kKindCursor{20, 40, 110, 255},
    kKindChosen{200, 120, 20, 255}, kKindText{0, 0, 0, 255}, kKindLit{255, 255, 255, 255};
// One panel for each side, held outside TeamSettingsSide, so side_free_views does not reach them
// and free_taker_page_widgets has to.
UiNode* g_kind_panels[2] = {};

// Folds the six cells onto the five taker bytes: cells 0 to 4 map to themselves and cell 5 maps to
// 4, so the last two cells show and edit the same taker.
int kind_slot(int cell) { return std::min(cell, kSetPieceTakers - 1); }

void free_kind_panel(TeamSettingsSide& s) { free_node(g_kind_panels[s.side & 1]); }

// Redrawn whenever the cursor or a taker changes; `choosing` while the list
// picks the cell's taker.
void draw_kind_panel(TeamSettingsSide& s, bool choosing) {
  free_kind_panel(s);
  // Three cells of 52 with four gaps of 2 give 164, the width of the side menu above; two rows of
  // 30 with three gaps give 66.
  const float w = 3 * kKindCellWidth + 4 * kKindGap, h = 2 * kKindCellHeight + 3 * kKindGap;
  UiNode* root = create_screen_root({s.menu.x, s.menu.y + kSideMenuHeight + 4, w, h}, kSettingsDepth - 10);
  g_kind_panels[s.side & 1] = root;
  if (!root) return;
  UiNode* holder = create_sprite_holder(root, 2, nullptr);
  add_colour_sprite(holder, {0, 0, w, h}, kKindPanel);
  const std::uint8_t* t = takers(s.work);
  for (int cell = 0; cell < kKindCells; ++cell) {
    // The column comes from the table and the row from the cell's parity. Cell 3 is column 2, row
    // 1, so it starts at x = 2 + 54 * 2 = 110 and y = 2 + 32 = 34.
    const Rect r{kKindGap + (kKindCellWidth + kKindGap) * static_cast<float>(kKindColumn[cell]),
                 kKindGap + (kKindCellHeight + kKindGap) * static_cast<float>(cell % 2), kKindCellWidth, kKindCellHeight};
    const bool at = cell == s.taker_cell;
    add_colour_sprite(holder, r, at ? (choosing ? kKindChosen : kKindCursor) : kKindCell);
    const Rgba ink = at ? kKindLit : kKindText;
    // Both lines are fitted to the cell's width.
    const std::uint8_t slot = t[kind_slot(cell)];
    // A taker byte outside the squad has no name to index, so it is drawn as dashes.
    const char* lines[2] = {settings_text_or_blank(kKindTexts[cell]), slot < kEditPlayers ? s.work.name_text[slot] : "---"};
    for (int i = 0; i < 2; ++i)
      if (UiNode* n = add_text(root, {r.x + 2, r.y + 1 + 14 * static_cast<float>(i), r.w - 4, 14}, lines[i], ink))
        set_text_node_fit(n);
  }
}


// The list on the eleven starters with its cursor on `row`.
void starters_list(TeamSettingsSide& s, int row) {
  // Narrows the list to the starters, so that a picked row is also a line-up position below
  // eleven. The row count and confirm mode set here last until restore_list puts the ordinary ones
  // back.
  PlayerListPanel& l = s.list;
  l.first_row = 0;
  l.row_count = kEditStarters;
  l.confirm_mode = 2;
  list_set_page(l, kPageTakers);
  list_move_cursor(l, std::clamp(row, 0, kEditStarters - 1), false, true);
}

// The kicker rows the pages mark, over the marks the list had before.
std::uint32_t g_marks_before[2] = {};
// Tells whether g_marks_before holds a saved mask for the side.
bool g_kicker_marked[2] = {};

void mark_kicker_row(TeamSettingsSide& s, int row) {
  const int side = s.side & 1;
  // The marks are saved on the first call only. A second call without an unmark between moves the
  // mark to the new row instead of taking the earlier kicker's mark for one of the list's own.
  if (!g_kicker_marked[side]) g_marks_before[side] = s.list.shown_marks;
  g_kicker_marked[side] = true;
  // Bit n stands for row n, so row 3 adds 8. A row outside the starters adds nothing and leaves
  // the saved marks showing.
  s.list.shown_marks = g_marks_before[side] | (row >= 0 && row < kEditStarters ? 1u << row : 0u);
}

// Without a mark set before, this leaves the list's marks as they are, so restore_list can call it
// for pages that mark nobody.
void unmark_kicker_row(TeamSettingsSide& s) {
  const int side = s.side & 1;
  if (g_kicker_marked[side]) s.list.shown_marks = g_marks_before[side];
  g_kicker_marked[side] = false;
}

// Undoes starters_list and mark_kicker_row, then refreshes from the edit work so that the list
// picks up a taker chosen on the page.
void restore_list(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  unmark_kicker_row(s);
  l.confirm_mode = 1;
  l.row_count = kListVisibleRows;
  list_refresh(l, &s.work);
}

// The common way out of the four pages under the takers menu. The step back in menu depth pairs
// with the menu_depth_forward that page_set_piece_menu made on the way in.
int leave(TeamSettingsSide& s) {
  free_kind_panel(s);
  restore_list(s);
  board_show(s.board, 1);
  menu_depth_back(s);
  return kMenuPage;
}

// The list row where a slot's player stands. A slot that is on the bench or not in the line-up
// gives row 0, so the cursor has a starter to begin on.
std::uint8_t row_of_slot(const TeamSettingsSide& s, std::uint8_t slot) {
  const std::uint8_t p = position_of_slot(s.work, slot);
  return p < kEditStarters ? p : 0;
}

}  // namespace

// With `drop` set the pointers are forgotten without being freed, for a time when the memory
// behind them is cleared elsewhere.
void free_taker_page_widgets(bool drop) {
  for (UiNode*& n : g_kind_panels) {
    if (!drop) free_node(n);
    n = nullptr;
  }
  // A flag left set would make the next mark keep the old saved mask, and the unmark would then
  // put back the marks of an earlier list.
  for (bool& m : g_kicker_marked) m = false;
}

const UiNode* taker_kind_panel(int side) { return g_kind_panels[side & 1]; }
void free_taker_kind_panel(int side) { free_node(g_kind_panels[side & 1]); }

int taker_kind_move(int cell, std::uint32_t direction) {
  if (cell < 0 || cell >= kKindCells) cell = 0;
  // The vertical test comes first, so a diagonal press moves up or down. Cells 4 and 5 do not
  // move, as both name the same taker.
  if (direction & (kDirUp | kDirDown)) return cell < 4 ? cell ^ 1 : cell;
  // Adding 4 modulo 6 keeps the row and visits 0, 4, 2, 0, which on screen is column 0, 1, 2 and
  // round again; adding 2 runs the other way.
  if (direction & kDirRight) return (cell + 4) % kKindCells;
  if (direction & kDirLeft) return (cell + 2) % kKindCells;
  return cell;
}

void choose_second_kicker(TeamEditWork& w, int edited, std::uint8_t slot) {
  LineupEdit& e = w.edit;
  std::uint8_t& mine = edited == 0 ? e.taker1 : e.taker2;
  std::uint8_t& other = edited == 0 ? e.taker2 : e.taker1;
  // The other kicker takes the old value before it is overwritten. With kickers 9 and 7, choosing
  // 7 for the first gives 7 and 9, so two different kickers stay different.
  if (slot == other) other = mine;
  mine = slot;
  // Written even when the second kicker was edited, since a swap changes the first one too. A kind
  // outside the five has no taker byte and is skipped.
  if (e.set_piece_kind < kSetPieceTakers) takers(w)[e.set_piece_kind] = e.taker1;
}

// Step 0 builds the menu once and the later frames read it. An input result of 1 goes back to the
// main menu, and 2 opens the chosen page.
int page_set_piece_menu(TeamSettingsSide& s) {
  if (s.step == 0) {
    side_menu_build(s.menu, kTakersMenu, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    // In the split-squad modes side 1 cannot open the sixth taker's page.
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
  // Must come before menu_depth_forward, because the row is remembered under the depth of this
  // menu. The index is held to the last entry when the menus go deeper than the memory.
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  menu_depth_forward(s);
  if (item == 1) return kSixthPage;
  // With no taker waiting the five kinds are edited; one or more leads to the page for the set
  // piece at hand.
  const int count = s.work.edit.taker_count;
  return count == 0 ? kKindsPage : count == 1 ? kKickerPage : kTwoKickersPage;
}

// Step 1 moves over the kind cells and step 2 picks a starter for the cell, then returns to step
// 1. The list stays narrowed to the starters between picks, until leave restores it.
int page_set_piece_takers(TeamSettingsSide& s) {
  const std::uint8_t source = side_source(s);
  switch (s.step) {
    case 0:
      s.taker_cell = 0;
      list_set_page(s.list, kPageTakers);
      list_hide_cursor(s.list);
      draw_kind_panel(s, false);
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
        starters_list(s, row_of_slot(s, takers(s.work)[kind_slot(s.taker_cell)]));
        draw_kind_panel(s, true);
        s.step = 2;
        return kStay;
      }
      const std::uint32_t d = side_direction_repeat(source);
      if (d & kDirections) {
        SD_call(kSoundMenuCursor);
        s.taker_cell = static_cast<std::uint8_t>(taker_kind_move(s.taker_cell, d));
        draw_kind_panel(s, false);
      }
      return kStay;
    }
    default: {
      PlayerListPanel& l = s.list;
      const int r = list_input(l, source);
      if (r == 1 || r == 2) {
        // Cancelling shares the way back to the cells but leaves the taker byte unchanged.
        if (r == 2) {
          SD_call(kSoundMenuDecide);
          takers(s.work)[kind_slot(s.taker_cell)] = slot_at(s.work, l.cursor_row);
          list_refresh(l, &s.work);
        }
        board_show(s.board, 1);
        list_hide_cursor(l);
        draw_kind_panel(s, false);
        s.step = 1;
      }
      return kStay;
    }
  }
}

// A confirmed row becomes the current kicker and also the standing taker of that set-piece kind.
// Cancelling leaves both as they were.
int page_current_kicker(TeamSettingsSide& s) {
  LineupEdit& e = s.work.edit;
  if (s.step == 0) {
    board_show(s.board, 0);
    starters_list(s, row_of_slot(s, e.taker1));
    mark_kicker_row(s, row_of_slot(s, e.taker1));  // the kicker now stands marked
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
      // Worked out afresh each frame, because a replacement or swap in step 2 moves the kickers to
      // other rows.
      const std::uint8_t rows[2] = {row_of_slot(s, e.taker1), row_of_slot(s, e.taker2)};
      if (pressed & kButtonConfirm) {
        SD_call(kSoundMenuDecide);
        s.kicker_edited = l.cursor_row == rows[0] ? 0 : 1;
        mark_kicker_row(s, l.cursor_row);  // the kicker being replaced stands marked
        s.step = 2;
        return kStay;
      }
      // Up and down both jump to the other kicker, so in this step the cursor rests on one of the
      // two kickers' rows.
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
        unmark_kicker_row(s);
        // The cursor may have wandered while picking, even if the pick was cancelled. Step 1 tells
        // the kickers apart by the cursor's row, so it must stand on a kicker again.
        list_move_cursor(l, row_of_slot(s, s.kicker_edited == 0 ? e.taker1 : e.taker2), false, true);
        s.step = 1;
      }
      return kStay;
    }
  }
}

// Works as page_current_kicker does, but writes the byte after the five kinds and leaves the
// current kicker alone.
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
