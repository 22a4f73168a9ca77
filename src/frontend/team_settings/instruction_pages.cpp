// The player instruction pages of a side (sub-states 19..25 without the
// move page, which the formation pages keep): pick one of the eleven
// starters, then one of his instructions: his run directions (at most two),
// his mentality, whom and how he marks, or his position (role). Every
// instruction edits his bytes in the current formation set and previews
// the value under the cursor on the board.
#include <algorithm>
#include <cstring>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/instruction_pages.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

// A page function returns this to stay where it is; any other value it returns is the sub-state to
// go to next.
constexpr int kStay = 37;
constexpr int kPlayerPage = 19, kMenuPage = 20, kMovePage = 21, kRolePage = 22, kRunsPage = 23, kMentalityPage = 24,
              kMarkingPage = 25;
constexpr int kEntries = 5;
// These three tables are indexed by the same menu entry and must keep the same order. Entry 1, for
// example, shows its text, leads to kMentalityPage and sets board mode 3. The k...Entry constants
// below are positions in this order, and kInstructionTexts[3] belongs to the move page.
constexpr std::uint32_t kInstructionTexts[kEntries] = {0x3c001f, 0x3c0020, 0x3c0021, 0x3c0010, 0x3c0011};
constexpr int kEntryPages[kEntries] = {kRunsPage, kMentalityPage, kMarkingPage, kMovePage, kRolePage};
constexpr int kEntryBoardModes[kEntries] = {2, 3, 6, 0, 9};
constexpr int kRunsEntry = 0, kMentalityEntry = 1, kMarkingEntry = 2, kRoleEntry = 4;
constexpr std::uint32_t kRoleTitle = 0x3c0011, kMentalityTitle = 0x3c0020, kMarkingTitle = 0x3c0021;
constexpr std::uint32_t kMentalityTexts[3] = {0x3d001d, 0x3d001e, 0x3d001f};
constexpr std::uint32_t kMarkingTexts[3] = {0x3d000c, 0x3d000d, 0x3d000e};
constexpr std::uint32_t kManMarkingTitle = 0x3d000e, kManMarkingTexts[2] = {0x3d0002, 0x3d000f};
constexpr int kMarkingBoardMode = 6, kOpponentBoardMode = 7;
// The three lists set the order in which the role box shows the codes. The longest has seven, so a
// buffer passed to role_alternatives needs at least that much room.
constexpr std::uint8_t kDefenceCodes[] = {1, 5, 4};
constexpr std::uint8_t kMidfieldCodes[] = {6, 8, 7, 9, 11, 10, 12};
constexpr std::uint8_t kAttackCodes[] = {14, 13, 15, 16};

// Shared by both sides. Each preview first overwrites it with the side's whole work and then
// changes one byte, so nothing carries over from an earlier preview and the real work stays as it
// was.
TeamEditWork g_instruction_preview;
DirectionSelector g_selectors[2];
OpponentPicker g_pickers[2];
// What page_switching was before the instruction menu turned it off, one value per side, put back
// when that menu is left.
std::uint8_t g_pages_were_on[2] = {1, 1};

int depth_slot(const TeamSettingsSide& s) { return std::min<int>(s.menu_depth, kCursorDepths - 1); }

// The list cursor itself is the choice of player; no separate copy is kept. The upper clamp keeps
// the result a valid index into the arrays that hold one entry per starter.
int chosen_position(const TeamSettingsSide& s) { return std::min<int>(s.list.cursor_row, kEditStarters - 1); }

// Points straight into the current formation block, so a write through it changes the side's work
// at once. The field must be the offset of an array with one byte per position.
std::uint8_t* player_byte(TeamSettingsSide& s, std::size_t field) {
  return current_block(s.work) + field + static_cast<std::size_t>(chosen_position(s));
}

bool other_side_has_team(const TeamSettingsSide& s) { return s.other && s.other->work.team != kNoTeam; }

int box_value(const TeamSettingsSide& s) { return s.menu.options.values[s.menu.options.cursor]; }

// The page-20 box opens on this entry next time.
int back_to_menu(TeamSettingsSide& s, int entry) {
  // The slot is one past menu_depth, the same one page_instruction_menu reads, because menu_depth
  // is not raised when that menu opens.
  s.cursor_memory[std::min<int>(s.menu_depth + 1, kCursorDepths - 1)] = static_cast<std::uint8_t>(entry);
  // Loading the real work again removes a value that was only previewed, which matters when the
  // user backs out.
  board_load_team(s.board, &s.work);
  return kMenuPage;
}

// To be called once a byte of the work has been written: the list and the board are loaded again
// from the work, and the other side's markers are then checked against it.
void refresh_after_change(TeamSettingsSide& s) {
  list_refresh(s.list, &s.work);
  board_load_team(s.board, &s.work);
  cross_side_marking_check(s);
}

// The instruction menu's entries.
void fill_instructions(void* user, int, OptionDescription& d) {
  const TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.has_enabled_flags = 1;
  const bool keeper = chosen_position(s) == 0;
  for (int i = 0; i < kEntries; ++i) {
    d.texts[i] = settings_text_or_blank(kInstructionTexts[i]);
    d.enabled[i] = 1;
  }
  // Position 0 keeps only the run directions and the mentality; marking, moving and the role are
  // closed to him.
  if (keeper) d.enabled[2] = d.enabled[3] = d.enabled[4] = 0;
  // Without an opposing team there is nobody to mark, and open_picker would have no work to read.
  if (!other_side_has_team(s)) d.enabled[kMarkingEntry] = 0;
}

void fill_roles(void* user, int, OptionDescription& d) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  const int p = chosen_position(s);
  const std::uint8_t* b = current_block(s.work);
  const std::uint8_t role = b[formation::kRoles + static_cast<std::size_t>(p)];
  std::uint8_t codes[8];
  const int n = role_alternatives(role, codes);
  d.width = 152;
  d.title = settings_text_or_blank(kRoleTitle);
  d.has_values = d.has_enabled_flags = 1;
  const int code = role_position_code(role);
  // Code 0 is in none of the three lists, so code 1 from the defence list stands in for it as the
  // current value.
  d.current = code == 0 ? 1 : code;
  for (int i = 0; i < n; ++i) {
    d.texts[i] = position_code_text(codes[i]);
    d.values[i] = codes[i];
    // A code the rules refuse for this position stays in the box but is disabled, so the list has
    // the same entries for all roles of one line.
    d.enabled[i] = position_code_allowed(p, b, codes[i]) ? 1 : 0;
  }
}

void fill_mentality(void* user, int, OptionDescription& d) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.title = settings_text_or_blank(kMentalityTitle);
  d.has_values = 1;
  // The line byte serves directly as the box value, so the order of kMentalityTexts must match the
  // stored values 0, 1 and 2.
  d.current = *player_byte(s, formation::kLines);
  for (int i = 0; i < 3; ++i) d.texts[i] = settings_text_or_blank(kMentalityTexts[i]), d.values[i] = i;
}

void fill_marking(void* user, int, OptionDescription& d) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.title = settings_text_or_blank(kMarkingTitle);
  d.has_values = 1;
  // Kinds 2 and 3 are both man marking and share the third entry here; a stored 3 is therefore
  // shown as 2. The man marking box tells them apart.
  d.current = std::min<int>(*player_byte(s, formation::kMarkingKinds), 2);
  for (int i = 0; i < 3; ++i) d.texts[i] = settings_text_or_blank(kMarkingTexts[i]), d.values[i] = i;
}

void fill_man_marking(void* user, int, OptionDescription& d) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.title = settings_text_or_blank(kManMarkingTitle);
  d.has_values = 1;
  d.current = *player_byte(s, formation::kMarkingKinds) == 3 ? 3 : 2;
  // The values are 2 and 3, not 0 and 1, so the chosen one can be stored as the marking kind
  // without conversion.
  for (int i = 0; i < 2; ++i) d.texts[i] = settings_text_or_blank(kManMarkingTexts[i]), d.values[i] = 2 + i;
}

// Shows the board as it would look with one byte of the chosen player changed, working on the copy
// so that backing out needs no undo.
void preview_byte(TeamSettingsSide& s, std::size_t field, int value) {
  g_instruction_preview = s.work;
  current_block(g_instruction_preview)[field + static_cast<std::size_t>(chosen_position(s))] = static_cast<std::uint8_t>(value);
  board_load_team(s.board, &g_instruction_preview);
}

// The opponent picker beside the chosen player's list row: below it, or
// above it when the row is low in the list; filled from the other side's
// data and set to his marked opponent.
void open_picker(TeamSettingsSide& s) {
  // The caller must have made sure that the other side exists and has a team, since s.other is
  // dereferenced here without a test.
  OpponentPicker& p = g_pickers[s.side & 1];
  const int row = chosen_position(s);
  const float row_y = s.list.y + kListRowPitch * static_cast<float>(row - s.list.top_row);
  // Rows 0 to 5 open the picker one row pitch below the player, rows 6 to 10 open it at his own
  // row with the low flag set.
  const bool low = row > 5;
  opponent_picker_open(&p, s.list.x, low ? row_y : row_y + kListRowPitch, s.side, kSettingsDepth - 40, low);
  opponent_picker_fill(&p, &s.other->work);
  // The selection comes after the fill, and the highlight below uses what the picker ended up
  // with, not the stored byte; with nothing selected no highlight is set.
  opponent_picker_select(&p, *player_byte(s, formation::kMarkedPositions));
  board_set_mode(s.board, kOpponentBoardMode);
  if (p.selected != kEditNone) board_set_highlight(s.board, p.selected);
}

}  // namespace

int role_alternatives(std::uint8_t role, std::uint8_t* out) {
  const std::uint8_t* codes = kDefenceCodes;
  int n = static_cast<int>(sizeof kDefenceCodes);
  switch (role_line(role)) {
    case 2: codes = kMidfieldCodes, n = static_cast<int>(sizeof kMidfieldCodes); break;
    case 3: codes = kAttackCodes, n = static_cast<int>(sizeof kAttackCodes); break;
    default: break;
  }
  std::memcpy(out, codes, static_cast<std::size_t>(n));
  return n;
}

// With drop set the widgets are only reset and nothing is released here; otherwise each is freed
// first. Either way both sides end with empty widgets.
void free_instruction_page_widgets(bool drop) {
  for (int side = 0; side < 2; ++side) {
    if (!drop) {
      free_direction_selector(g_selectors[side]);
      opponent_picker_free(&g_pickers[side]);
    }
    g_selectors[side] = DirectionSelector{};
    g_pickers[side] = OpponentPicker{};
  }
}

DirectionSelector& side_direction_selector(int side) { return g_selectors[side & 1]; }
OpponentPicker& side_opponent_picker(int side) { return g_pickers[side & 1]; }

// Here s is the side that changed and o the side whose markers are corrected: the marking bytes
// come from o's block, while the marked positions are looked up in s's line-up.
void cross_side_marking_check(TeamSettingsSide& s) {
  if (!s.other) return;
  TeamSettingsSide& o = *s.other;
  std::uint8_t* b = current_block(o.work);
  bool changed = false;
  for (int p = 0; p < kEditStarters; ++p) {
    std::uint8_t& kind = b[formation::kMarkingKinds + static_cast<std::size_t>(p)];
    std::uint8_t& marked = b[formation::kMarkedPositions + static_cast<std::size_t>(p)];
    // The other kinds do not depend on a marked position, so they are left alone whatever that
    // byte holds.
    if (kind != 2 && kind != 3) continue;
    // The range test must come first, so that slot_at is only asked about positions 0 to 10 and
    // never about kEditNone or another stray value.
    const bool gone = marked > 10 || s.work.absent[slot_at(s.work, marked)];
    // Both bytes change together. A marker of kind 3 on position 4, whose player is now absent,
    // becomes kind 1 with no marked position.
    if (gone) kind = 1, marked = kEditNone, changed = true;
  }
  if (changed) {
    list_refresh(o.list, &o.work);
    board_load_team(o.board, &o.work);
  }
  // An open picker of the other side offers only this side's players who can play.
  OpponentPicker& picker = g_pickers[o.side & 1];
  if (picker.source) opponent_picker_fill(&picker, &s.work);
}

// Narrows the list to the eleven starters while it runs. A back press restores the list and ends
// the instruction pages; a confirm keeps the narrowed list, since the pages below still use its
// cursor as the chosen player.
int page_instruction_player(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  if (s.step == 0) {
    l.first_row = 0;
    l.row_count = kEditStarters;
    l.confirm_mode = 2;
    board_show(s.board, 0);
    // The cursor may have been left on a substitute's row, which the shortened list no longer has,
    // so it is brought back to row 10 at most.
    list_move_cursor(l, std::min<int>(l.cursor_row, kEditStarters - 1), false, true);
    s.step = 1;
    return kStay;
  }
  const int r = list_input(l, side_source(s));
  if (r == 1) {
    // The roles are normalised once on the way out, after all edits to the individual players.
    normalise_work_roles(s.work);
    l.confirm_mode = 1;
    l.row_count = kListVisibleRows;
    board_show(s.board, 1);
    s.cursor_memory[depth_slot(s)] = 0;
    if (s.menu_depth > 0) --s.menu_depth;
    return 1;
  }
  if (r == 2) {
    SD_call(kSoundMenuDecide);
    // A newly confirmed player starts on the first menu entry; the remembered entry is only for
    // returns from the pages below.
    s.cursor_memory[std::min<int>(s.menu_depth + 1, kCursorDepths - 1)] = 0;
    return kMenuPage;
  }
  return kStay;
}

int page_instruction_menu(TeamSettingsSide& s) {
  OptionPopupList& box = s.menu.options;
  const int slot = std::min<int>(s.menu_depth + 1, kCursorDepths - 1);
  // While the box is open the shoulder buttons change the player, so they
  // do not turn the list's column pages.
  std::uint8_t& pages_on = g_pages_were_on[s.side & 1];
  // Both ways out go through here, as the list would otherwise keep its page switching turned off.
  auto leave = [&](int page) {
    close_side_box(s);
    list_enable_pages(s.list, pages_on);
    return page;
  };
  if (s.step == 0) {
    board_show(s.board, 1);
    // Must be read before the next line clears it, or the old setting would be lost.
    pages_on = s.list.page_switching;
    list_enable_pages(s.list, 0);
    open_side_box(s, fill_instructions);
    option_list_select(box, std::min<int>(s.cursor_memory[slot], kEntries - 1));
    // The board mode follows the box cursor, so the entry has to be selected first.
    board_set_mode(s.board, kEntryBoardModes[box.cursor]);
    show_position_player(s, chosen_position(s));
    s.step = 1;
    return kStay;
  }
  // Results 3 and 6 are handled as a change of player. The enabled flags depend on the position
  // and are only filled in when the box is built; going from position 0 to 1, for instance, opens
  // the move and role entries.
  const int moved = list_page_move(s.list, side_source(s));
  if (moved == 3 || moved == 6) {
    // The box is built again for the new player, on the same entry.
    const int entry = box.cursor;
    close_side_box(s);
    open_side_box(s, fill_instructions);
    option_list_select(box, entry);
    board_set_mode(s.board, kEntryBoardModes[box.cursor]);
    show_position_player(s, chosen_position(s));
    return kStay;
  }
  const int r = side_box_input(s);
  if (r == 3) board_set_mode(s.board, kEntryBoardModes[box.cursor]);
  if (r == 1) {
    board_show(s.board, 0);
    return leave(kPlayerPage);
  }
  if (r == 2) {
    s.cursor_memory[slot] = box.cursor;
    return leave(kEntryPages[box.cursor]);
  }
  return kStay;
}

int page_player_role(TeamSettingsSide& s) {
  const int p = chosen_position(s);
  if (s.step == 0) {
    // This page can be entered from more than one place, so it notes where it came from while
    // s.previous still tells.
    s.editor_return = s.previous;
    open_side_box(s, fill_roles);
    s.step = 1;
    return kStay;
  }
  const int r = side_box_input(s);
  if (r == 3) {
    g_instruction_preview = s.work;
    current_block(g_instruction_preview)[formation::kRoles + static_cast<std::size_t>(p)] =
        representative_role(box_value(s));
    board_load_team(s.board, &g_instruction_preview);
    return kStay;
  }
  if (r != 1 && r != 2) return kStay;
  if (r == 2 && p >= 0 && p < kEditStarters) {
    std::uint8_t* b = current_block(s.work);
    const int code = box_value(s);
    b[formation::kRoles + static_cast<std::size_t>(p)] = representative_role(code);
    // Mode 1 only stands while the chosen position has code 1. If position 3 is the chosen one and
    // is given code 5, the mode drops to 0; changes to other positions leave it alone.
    if (b[tactics::kChosen] == p && code != 1 && b[tactics::kMode] == 1) b[tactics::kMode] = 0;
    refresh_after_change(s);
  }
  close_side_box(s);
  if (s.editor_return == kMenuPage) return back_to_menu(s, kRoleEntry);
  // The path that skips back_to_menu has to replace the preview itself. An editor_return of 0
  // leads to sub-state 8.
  board_load_team(s.board, &s.work);
  board_show(s.board, 1);
  return s.editor_return ? s.editor_return : 8;
}

int page_run_directions(TeamSettingsSide& s) {
  DirectionSelector& d = g_selectors[s.side & 1];
  // Each position owns nine consecutive bytes, so position 3 starts at offset 27. Byte 0 matches
  // the centre cell and is not counted as a direction; bytes 1 to 8 are the flags.
  std::uint8_t* run = current_block(s.work) + formation::kRunBytes + static_cast<std::size_t>(kRunBlockBytes * chosen_position(s));
  // With fewer than two directions set every cell is open; with two only
  // the centre and the two set ones.
  auto apply_enabling = [&] {
    int set = 0;
    for (int c = 1; c < kSelectorCells; ++c) set += run[c] ? 1 : 0;
    // This is what holds the limit of two: no third cell can be reached, while a set one stays
    // open so it can be cleared, after which all cells open again.
    for (int c = 0; c < kSelectorCells; ++c) set_direction_available(d, c, set < 2 || c == 0 || run[c]);
  };
  auto leave = [&] {
    free_direction_selector(d);
    d = DirectionSelector{};
    return back_to_menu(s, kRunsEntry);
  };
  if (s.step == 0) {
    const float x = s.side == 0 ? -150 : 56;
    create_direction_selector(d, s.side, x, -60, kSettingsDepth - 40);
    open_direction_selector(d, s.work.display_side & 1);
    for (int c = 1; c < kSelectorCells; ++c)
      if (run[c]) set_direction_picked(d, c, 1);
    apply_enabling();
    s.step = 1;
    return kStay;
  }
  switch (direction_selector_input(d, side_source(s))) {
    case 1:
      // Back on a direction cell only returns to the centre; a second press from there leaves the
      // page.
      if (direction_selector_cell(d) == 0) return leave();
      select_direction_cell(d, 0);
      return kStay;
    case 2: {
      const int c = direction_selector_cell(d);
      if (c == 0) return leave();
      // The flag is switched in the work directly, without a preview, so leaving afterwards does
      // not undo it.
      run[c] = run[c] ? 0 : 1;
      set_direction_picked(d, c, run[c]);
      apply_enabling();
      refresh_after_change(s);
      // With the cursor back on the centre, another confirm closes the page.
      select_direction_cell(d, 0);
      return kStay;
    }
    default: return kStay;
  }
}

int page_player_mentality(TeamSettingsSide& s) {
  if (s.step == 0) {
    open_side_box(s, fill_mentality);
    s.step = 1;
    return kStay;
  }
  const int r = side_box_input(s);
  if (r == 3) preview_byte(s, formation::kLines, box_value(s));
  if (r != 1 && r != 2) return kStay;
  if (r == 2) {
    *player_byte(s, formation::kLines) = static_cast<std::uint8_t>(box_value(s));
    refresh_after_change(s);
  }
  close_side_box(s);
  return back_to_menu(s, kMentalityEntry);
}

// Runs in four steps: 0 opens the kind box, 1 reads it, 2 picks the opponent and 3 picks between
// the two man marking kinds. Man marking is stored only at the end of step 3, so backing out
// earlier leaves the old kind and opponent in place.
int page_marking(TeamSettingsSide& s) {
  OpponentPicker& picker = g_pickers[s.side & 1];
  const std::uint8_t source = side_source(s);
  switch (s.step) {
    case 0:
      open_side_box(s, fill_marking);
      board_set_mode(s.board, kMarkingBoardMode);
      s.step = 1;
      return kStay;
    case 1: {
      const int r = side_box_input(s);
      if (r == 3) preview_byte(s, formation::kMarkingKinds, box_value(s));
      if (r != 1 && r != 2) return kStay;
      std::uint8_t& kind = *player_byte(s, formation::kMarkingKinds);
      // Read before the box is closed, as the value comes from the box's own entries.
      const int v = box_value(s);
      if (r == 2 && (v == 2 || (v == kind && kind >= 2)) && other_side_has_team(s)) {
        close_side_box(s);
        open_picker(s);
        s.step = 2;
        return kStay;
      }
      // Only kinds 0 and 1 are stored from this box; picking the current one again just returns to
      // the menu without a refresh.
      if (r == 2 && v != kind && v < 2) {
        kind = static_cast<std::uint8_t>(v);
        refresh_after_change(s);
      }
      close_side_box(s);
      return back_to_menu(s, kMarkingEntry);
    }
    case 2: {
      const int r = opponent_picker_input(&picker, source);
      if (r == 3) {
        board_set_highlight(s.board, picker.selected);
      } else if (r == 1) {
        opponent_picker_free(&picker);
        open_side_box(s, fill_marking);
        board_set_mode(s.board, kMarkingBoardMode);
        s.step = 1;
      } else if (r == 2) {
        // Hidden rather than freed, because step 3 still needs its selection and a back press
        // shows it again.
        opponent_picker_show(&picker, false);
        open_side_box(s, fill_man_marking);
        s.step = 3;
      }
      return kStay;
    }
    default: {
      const int r = side_box_input(s);
      if (r == 1) {
        close_side_box(s);
        opponent_picker_show(&picker, true);
        s.step = 2;
      } else if (r == 2) {
        // Only an opponent the picker still offers is stored.
        if (picker.selected >= 1 && picker.selected <= kOpponentRows) {
          *player_byte(s, formation::kMarkingKinds) = static_cast<std::uint8_t>(box_value(s));
          *player_byte(s, formation::kMarkedPositions) = picker.selected;
        }
        close_side_box(s);
        opponent_picker_free(&picker);
        refresh_after_change(s);
        board_set_mode(s.board, kMarkingBoardMode);
        // Goes back to the kind box, which is built again with the new kind, instead of returning
        // to the instruction menu.
        s.step = 0;
      }
      return kStay;
    }
  }
}
