// The formation pages of a side: the formation menu (sub-state 5), the
// formation picker (6), the player pages that lead to moving a player or
// changing his position (7, 8), the computer's line-up questions (9, 10,
// 11) and the move page with the position editor (21).
//
// Previews work on a scratch copy of the side's edit work: the board and
// the list show the copy while the cursor moves, and the real work again
// when the page closes. Only a confirmation writes the real work.
#include <algorithm>
#include <cstring>

#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/instruction_pages.h"
#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/ui_node.h"

namespace {

constexpr int kStay = 37;
constexpr int kMenuPage = 5, kPickerPage = 6, kMovePickPage = 7, kRolePickPage = 8, kAutoPage = 9,
              kAutoModePage = 10, kOtherSidePage = 11, kMovePage = 21, kRolePage = 22;
constexpr std::uint8_t kListA[] = {4, 15, 16, 17, 36};
constexpr std::uint8_t kListB[] = {4, 14, 16, 17, 18, 35, 36};
constexpr std::uint8_t kListC[] = {4, 14, 16, 17, 18, 36};
constexpr int kMenuTargets[5] = {kPickerPage, kMovePickPage, kRolePickPage, kAutoPage, kOtherSidePage};
constexpr std::uint32_t kAutoQuestion = 0x10c0003, kAutoModeQuestion = 0x10c0004, kOtherSideQuestion = 0x10c0013;
constexpr float kEditorPlaces[2][2] = {{-141, -178}, {-141, 24}};
// Page 21 slides the editor in from its side's screen edge (side 0's
// from above, side 1's from below, title box included) and the team
// banner out past its own edge of the screen, and both back on leaving.
constexpr float kEditorStartY[2] = {-430, 250};
constexpr float kBannerAway[2] = {-256, 256};
constexpr float kBoardPlaces[2][2] = {{-242, -172}, {97, -172}};

// The scratch copy the previews are built in.
TeamEditWork g_preview;

int current_set(const TeamSettingsSide& s) { return s.work.edit.formation_set; }

void depth_down(TeamSettingsSide& s) {
  if (s.menu_depth > 0) --s.menu_depth;
}

void show_work(TeamSettingsSide& s, const TeamEditWork& w) {
  board_load_team(s.board, &w);
  list_refresh(s.list, &w);
}

void cross_side_refresh(TeamSettingsSide& s) { side_refresh_views(s); }

// Builds a stock formation into a fresh copy and shows it: set 0 on the
// board and the list, an alternative set as the board's preview (or
// plain markers when there is nothing to preview).
void preview_entry(TeamSettingsSide& s, const PickerEntry& e, int kind, bool preview_mode) {
  g_preview = s.work;
  if (e.type < kClosingType) build_formation(&g_preview, current_block(g_preview), e.type, e.variant, kind);
  if (current_set(s) == 0) {
    show_work(s, g_preview);
  } else {
    board_show_preview(s.board, current_block(g_preview));
    board_set_mode(s.board, preview_mode && e.type < kClosingType ? 8 : 0);
  }
  cross_side_refresh(s);
}

void preview_group_first(TeamSettingsSide& s) {
  const PickerEntry* entries = nullptr;
  picker_group_entries(s.picker.group, &entries);
  const PickerEntry e = s.picker.group == 9 ? PickerEntry{kClosingType, 0, 0} : entries[0];
  preview_entry(s, e, 0, true);
}

void preview_picked_formation(TeamSettingsSide& s) {
  int kind = 0;
  const PickerEntry e = picker_selected_entry(s.picker, &kind);
  preview_entry(s, e, kind, true);
}

int close_picker(TeamSettingsSide& s) {
  if (current_set(s) == 0) {
    show_work(s, s.work);
    cross_side_refresh(s);
  } else if (s.pending_type == 255) {
    board_set_mode(s.board, 0);
  } else {
    g_preview = s.work;
    if (s.pending_type < kClosingType)
      build_formation(&g_preview, current_block(g_preview), s.pending_type, s.pending_variant, s.pending_kind);
    board_show_preview(s.board, current_block(g_preview));
    board_set_mode(s.board, s.pending_type == kClosingType ? 0 : 8);
  }
  free_formation_picker(s.picker);
  side_menu_show(s.menu, 1);
  depth_down(s);
  return kMenuPage;
}

void set_pending(TeamSettingsSide& s, int type, int variant, int kind) {
  s.pending_type = static_cast<std::uint8_t>(type);
  s.pending_variant = static_cast<std::uint8_t>(variant);
  s.pending_kind = static_cast<std::uint8_t>(kind);
}

void back_to_group_list(TeamSettingsSide& s) {
  build_picker_list(s.picker, 9, s.picker.group);
  s.picker.row = 0;
  s.picker.kind = 0;
  preview_group_first(s);
  show_picker_title(s.picker, 0);
  show_picker_arrows(s.picker, 0);
  s.step = 1;
}

bool other_side_present(const TeamSettingsSide& s) { return s.other && s.other->work.team != kNoTeam; }

int leave_question(TeamSettingsSide& s) {
  free_yes_no_box(&s.question);
  depth_down(s);
  return kMenuPage;
}

void ask(TeamSettingsSide& s, std::uint32_t question) {
  build_yes_no_box(&s.question, {s.menu.home_x - 2, s.menu.home_y - 2, 168, 208}, kSettingsDepth - 20, question);
}

void redraw_after_lineup(TeamSettingsSide& s) {
  show_work(s, s.work);
  cross_side_refresh(s);
}

// Applies the editor's cursor to its player when the rules allow it: 1
// applied (also for the keeper and the bench, which do not move), 2
// refused, 0 the cursor stands in another line whose room is closed.
int try_move_player(TeamSettingsSide& s, int position) {
  if (position <= 0 || position > 10) return 1;
  g_preview = s.work;
  store_edited_position(s.editor, g_preview);
  const std::uint8_t* set = current_block(g_preview);
  const std::uint8_t role = set[formation::kRoles + position];
  if (!position_code_allowed(position, set, role_position_code(role))) return 2;
  if (role_line(role) != grid_line_of(s.editor.cursor_x) + 1) return grid_line_open(s.editor, s.editor.cursor_x) ? 2 : 0;
  store_edited_position(s.editor, s.work);
  board_load_team(s.board, &s.work);
  list_refresh(s.list, &s.work);
  cross_side_refresh(s);
  return 1;
}

// Page 21's position choice: the positions of the line the editor's cursor
// stands in, each offered where the line-up allows it, the player's own
// position the current one.
constexpr std::uint32_t kPositionTitle = 0x3c0011, kPositionCodeTexts = 0x3e0000;
constexpr int kFirstCodeOfLine[3] = {1, 6, 14};
constexpr int kMoveChoiceStep = 4;
constexpr float kBoxWidth = 152;

void fill_line_positions(void* user, int, OptionDescription& d) {
  const TeamSettingsSide& s = *static_cast<const TeamSettingsSide*>(user);
  const int p = s.editor.edited;
  if (p < 1 || p > 10) return;
  const std::uint8_t* b = current_block(s.work);
  std::uint8_t codes[kPopupOptions];
  const int line = grid_line_of(s.editor.cursor_x);
  const int n = role_alternatives(representative_role(kFirstCodeOfLine[line]), codes);
  d.width = kBoxWidth;
  d.title = settings_text_or_blank(kPositionTitle);
  d.has_values = d.has_enabled_flags = 1;
  d.current = role_position_code(b[formation::kRoles + static_cast<std::size_t>(p)]);
  for (int i = 0; i < n && i < kPopupOptions; ++i) {
    d.texts[i] = settings_text_or_blank(kPositionCodeTexts + codes[i]);
    d.values[i] = codes[i];
    d.enabled[i] = position_code_allowed(p, b, codes[i]) ? 1 : 0;
  }
}

// The box stands beside the edited player's dot on the editor, over it.
void place_at_edited_dot(void* user, int, Rect& box) {
  const TeamSettingsSide& s = *static_cast<const TeamSettingsSide*>(user);
  const Rect r = place_popup_at_dot(s.editor, box.w, box.h);
  box.x = static_cast<float>(s.editor.x) + r.x - s.menu.x;
  box.y = static_cast<float>(s.editor.y) + r.y - s.menu.y;
}

void open_position_choice(TeamSettingsSide& s) {
  OptionPopupList& box = s.menu.options;
  box.fill = fill_line_positions;
  box.fill_user = &s;
  box.place = place_at_edited_dot;
  box.place_user = &s;
  box.validate = nullptr;
  option_list_open(box, 0);
  if (box.root && s.editor.root) set_node_depth(box.root, node_depth(s.editor.root) - 4);
}

// The work with the editor's spot and a position code for the edited
// player.
void with_position_choice(const TeamSettingsSide& s, TeamEditWork& w, int code) {
  store_edited_position(s.editor, w);
  current_block(w)[formation::kRoles + s.editor.edited] = representative_role(code);
}

int position_choice_input(TeamSettingsSide& s) {
  PositionEditor& e = s.editor;
  OptionPopupList& box = s.menu.options;
  const int r = side_box_input(s);
  const int code = box.count ? box.values[std::min<int>(box.cursor, box.count - 1)] : 0;
  if (r == 3) {
    g_preview = s.work;
    with_position_choice(s, g_preview, code);
    board_load_team(s.board, &g_preview);
    return kStay;
  }
  if (r != 1 && r != 2) return kStay;
  const float depth = box.root && s.menu.root ? node_depth(s.menu.root) - 4 : 0;
  if (r == 2 && e.edited >= 1 && e.edited <= 10) {
    with_position_choice(s, s.work, code);
    const int row = e.edited;
    load_position_editor(e, s.work);
    select_edited_player(e, row);
    list_refresh(s.list, &s.work);
  }
  board_load_team(s.board, &s.work);
  if (r == 2) cross_side_refresh(s);
  close_side_box(s);
  if (box.root && s.menu.root) set_node_depth(box.root, depth);
  s.step = 2;
  return kStay;
}

// The list's move check while the editor is open: before the shoulder
// buttons take the next player, the spot of this one is applied (1), its
// line's positions are offered (2, when the spot does not fit his
// position) or the change is refused (0, the cursor stands in a line
// without room).
int check_move_before_switch(void* user, int, std::int32_t) {
  TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  switch (try_move_player(s, s.editor.edited)) {
    case 1: return 1;
    case 2: return 2;
    default: return 0;
  }
}

// Lifetime: per side while its move page runs; the list's page buttons as
// they were before it.
std::uint8_t g_move_pages_were_on[2] = {1, 1};

void install_move_check(TeamSettingsSide& s, bool on) {
  PlayerListPanel& l = s.list;
  if (on) {
    g_move_pages_were_on[s.side & 1] = l.page_switching;
    list_enable_pages(l, 0);
  } else {
    list_enable_pages(l, g_move_pages_were_on[s.side & 1]);
  }
  l.options.validate = on ? check_move_before_switch : nullptr;
  l.options.validate_user = on ? &s : nullptr;
  l.option_check_off = on ? 0 : 1;
}

}  // namespace

void side_board_place(int side, float out[2]) {
  out[0] = kBoardPlaces[side & 1][0];
  out[1] = kBoardPlaces[side & 1][1];
}

int page_formation_menu(TeamSettingsSide& s) {
  const int set = current_set(s);
  const int mode = screen_mode(s.flags);
  const bool list_b = mode == kScreenModePreMatch && s.other && s.other->controller == kTsControllerNone &&
                      g_match_settings.play_mode == 0;
  const std::uint8_t* items = set != 0 ? kListA : list_b ? kListB : kListC;
  if (s.step == 0) {
    side_menu_build(s.menu, items, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    if (set != 0) board_set_mode(s.board, s.pending_type != 255 ? 8 : 0);
    else board_show(s.board, 1);
    if ((mode == kScreenModeSplitPause || mode == kScreenModeSplit) && s.side == 1) side_menu_enable(s.menu, 3, 0);
    // The position page is not in this program.
    if (g_side_page_handlers[kRolePage] == nullptr) side_menu_enable(s.menu, 2, 0);
    side_menu_select(s.menu, s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)]);
    s.step = 1;
    return kStay;
  }
  const int r = side_menu_input(s.menu, side_source(s));
  if (r == 1) {
    s.pending_type = 255;
    if (set != 0) board_show(s.board, 1);
    show_work(s, s.work);
    s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = 0;
    depth_down(s);
    return 1;
  }
  if (r != 2) return kStay;
  const int item = s.menu.cursor;
  if (item < 0 || item >= s.menu.count) return kStay;
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  if (item == 1 || item == 2) {
    s.list.first_row = 0;
    s.list.row_count = kEditStarters;
    list_move_cursor(s.list, std::min<int>(s.remembered_row, kEditStarters - 1), false, true);
    board_show(s.board, 0);
    if (item == 1 && set == 0) board_set_mode(s.board, 0);
    if (item == 2) board_set_mode(s.board, 9);
  }
  menu_depth_forward(s);
  return kMenuTargets[item];
}

int page_formation_picker(TeamSettingsSide& s) {
  FormationPicker& p = s.picker;
  const int set = current_set(s);
  switch (s.step) {
    case 0:
      side_menu_show(s.menu, 0);
      create_formation_picker(p, s.side);
      list_hide_cursor(s.list);
      if (set != 0 && s.pending_type < kOwnFormationType) {
        open_picker_at(p, s.pending_type, s.pending_variant, s.pending_kind);
        show_picker_title(p, 1);
        show_picker_arrows(p, 1);
        s.step = 2;
      } else {
        open_picker_at(p, s.pending_type == kOwnFormationType || s.pending_type == kClosingType ? kOwnFormationType
                                                                                               : kClosingType,
                       0, 0);
        s.step = 1;
      }
      return kStay;
    case 1: {
      const int r = picker_group_input(p, side_source(s));
      if (r == 3) {
        preview_group_first(s);
      } else if (r == 2 && p.group < 8) {
        show_picker_title(p, 1);
        show_picker_arrows(p, 1);
        build_picker_list(p, p.group, p.row);
        preview_picked_formation(s);
        s.step = 2;
      } else if (r == 2 && p.group == 8) {
        if (set == 0) build_formation(&s.work, current_block(s.work), kOwnFormationType, 0, 0);
        else set_pending(s, kOwnFormationType, 0, 0);
        return close_picker(s);
      } else if (r == 1 || r == 2) {
        return close_picker(s);
      }
      return kStay;
    }
    default: {
      const int r = picker_formation_input(p, side_source(s));
      if (r == 3) {
        show_picker_arrows(p, 1);
        preview_picked_formation(s);
        return kStay;
      }
      const int rows = picker_group_rows(p.group);
      if (r == 1 || (r == 2 && p.row == rows - 1)) {
        back_to_group_list(s);
        return kStay;
      }
      if (r == 2) {
        int kind = 0;
        const PickerEntry e = picker_selected_entry(p, &kind);
        if (set == 0) build_formation(&s.work, current_block(s.work), e.type, e.variant, kind);
        else set_pending(s, e.type, e.variant, kind);
        return close_picker(s);
      }
      return kStay;
    }
  }
}

namespace {

int pick_player(TeamSettingsSide& s, int chosen_page) {
  PlayerListPanel& l = s.list;
  if (s.step == 0) {
    l.first_row = 0;
    l.row_count = kEditStarters;
    l.confirm_mode = 2;
    list_move_cursor(l, std::min<int>(s.remembered_row, kEditStarters - 1), false, true);
    s.step = 1;
    return kStay;
  }
  const int r = list_input(l, side_source(s));
  if (r == 1) {
    normalise_work_roles(s.work);
    s.remembered_row = l.cursor_row;
    l.confirm_mode = 1;
    board_show(s.board, 1);
    depth_down(s);
    return kMenuPage;
  }
  if (r == 2) {
    SD_call(kSoundMenuDecide);
    s.remembered_row = l.cursor_row;
    l.confirm_mode = 1;
    return chosen_page;
  }
  return kStay;
}

}  // namespace

int page_pick_player_move(TeamSettingsSide& s) { return pick_player(s, kMovePage); }
int page_pick_player_role(TeamSettingsSide& s) { return pick_player(s, kRolePage); }

int page_auto_lineup(TeamSettingsSide& s) {
  if (s.step == 0) {
    ask(s, kAutoQuestion);
    s.step = 1;
    return kStay;
  }
  const int r = yes_no_input(&s.question, side_source(s));
  if (r == 1 || (r == 2 && yes_no_answer(&s.question) != 0)) return leave_question(s);
  if (r != 2) return kStay;
  const int nibble = screen_mode(s.flags);
  if (nibble > 1 && ((nibble != 3 && nibble != 4) || s.side == 0)) {
    free_yes_no_box(&s.question);
    return kAutoModePage;
  }
  auto_pick_lineup(s.work, s.side, 0, 0);
  redraw_after_lineup(s);
  return leave_question(s);
}

int page_auto_lineup_mode(TeamSettingsSide& s) {
  if (s.step == 0) {
    ask(s, kAutoModeQuestion);
    s.step = 1;
    return kStay;
  }
  const int r = yes_no_input(&s.question, side_source(s));
  if (r == 1) {
    free_yes_no_box(&s.question);
    return kAutoPage;
  }
  if (r != 2) return kStay;
  const bool whole_squad = yes_no_answer(&s.question) == 0;
  auto_pick_lineup(s.work, s.side, whole_squad ? 1 : 0, 0);
  if (whole_squad && split_squad_mode(s.flags) && s.other) {
    mirror_to_other_side(s);
    show_work(*s.other, s.other->work);
  }
  redraw_after_lineup(s);
  return leave_question(s);
}

int page_reset_other_side(TeamSettingsSide& s) {
  if (s.step == 0) {
    ask(s, kOtherSideQuestion);
    s.step = 1;
    return kStay;
  }
  const int r = yes_no_input(&s.question, side_source(s));
  if (r == 0 || r == 3) return kStay;
  if (r == 2 && yes_no_answer(&s.question) == 0 && screen_mode(s.flags) > 1 && other_side_present(s)) {
    TeamSettingsSide& o = *s.other;
    auto_pick_lineup(o.work, o.side, 1, 1);
    show_work(o, o.work);
  }
  return leave_question(s);
}

int page_move_player(TeamSettingsSide& s) {
  PositionEditor& e = s.editor;
  switch (s.step) {
    case 0: {
      s.editor_return = s.previous;
      create_position_editor(e, kEditorPlaces[s.side][0], kEditorStartY[s.side], s.side, s.side == 0 ? 1 : 0, s.side,
                             kSettingsDepth - 40);
      load_position_editor(e, s.work);
      if (current_set(s) != 0 && s.pending_type < kClosingType) {
        std::uint8_t block[kFormationBlockSize];
        std::memcpy(block, current_block(s.work), sizeof block);
        build_formation(&s.work, block, s.pending_type, s.pending_variant, s.pending_kind);
        show_reference_dots(e, block);
      }
      select_edited_player(e, s.list.cursor_row);
      set_panel_target(e, kEditorPlaces[s.side][0], kEditorPlaces[s.side][1]);
      board_banner_set_x(&s.banner, s.banner.x + kBannerAway[s.side], s.banner.y, 0);
      install_move_check(s, true);
      s.step = 1;
      return kStay;
    }
    case 1:
      if (!(slide_position_editor(e) | board_banner_slide(&s.banner))) s.step = 2;
      return kStay;
    case 2: {
      slide_position_editor(e);
      board_banner_slide(&s.banner);
      const int switched = list_page_move(s.list, side_source(s));
      if (switched == 3 || switched == 6) {
        // The next player on the list is edited from his own spot.
        load_position_editor(e, s.work);
        select_edited_player(e, s.list.cursor_row);
        board_load_team(s.board, &s.work);
        return kStay;
      }
      if (switched == 7 && grid_line_open(e, e.cursor_x)) {
        s.step = kMoveChoiceStep;
        open_position_choice(s);
        return kStay;
      }
      if (switched != 0) return kStay;
      const int r = position_editor_input(e, side_source(s));
      if (r == 3) {
        g_preview = s.work;
        store_edited_position(e, g_preview);
        board_load_team(s.board, &g_preview);
      } else if (r == 5) {
        s.step = kMoveChoiceStep;
        open_position_choice(s);
      } else if (r == 1 || r == 2) {
        if (try_move_player(s, e.edited) == 1) {
          set_panel_target(e, kEditorPlaces[s.side][0], kEditorStartY[s.side]);
          board_banner_set_x(&s.banner, s.banner.target_x - kBannerAway[s.side], s.banner.target_y, 0);
          s.step = 3;
        } else {
          // A spot his position does not fit: the positions of the line
          // the cursor stands in are offered.
          s.step = kMoveChoiceStep;
          open_position_choice(s);
        }
      }
      return kStay;
    }
    case kMoveChoiceStep:
      slide_position_editor(e);
      board_banner_slide(&s.banner);
      return position_choice_input(s);
    default:
      // Everything goes back to its place before the editor closes.
      if (slide_position_editor(e) | board_banner_slide(&s.banner)) return kStay;
      install_move_check(s, false);
      free_position_editor(e);
      board_load_team(s.board, &s.work);
      return s.editor_return ? s.editor_return : kMovePickPage;
  }
}
