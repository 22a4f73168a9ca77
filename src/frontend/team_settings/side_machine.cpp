// The menu machine of one side: the dispatcher over sub-states 0..36, the
// main menus, the notices and the choice of the player each controller
// drives, and the side menu they draw with.
//
// A handler of the "goes to" kind returns the next sub-state (37 or more:
// stay); the dispatcher enters a new sub-state at once while the screen
// runs (state 3), so a sub-state starts in the frame it is chosen.
#include <algorithm>
#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/instruction_pages.h"
#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/strategy_presets.h"
#include "frontend/team_settings/team_settings.h"
#include "frontend/team_settings/tutorial.h"
#include "frontend/text_format.h"
#include "shell/console/pad_library.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

// Indexed by sub-state number, the same numbers the menu target tables and side_goto use, so the
// order must not shift. Slots 0 and 1 are null because side_dispatch handles them itself, as it
// does 33 to 36.
SidePageHandler g_side_page_handlers[kSubStates] = {
    /* 0 */ nullptr, nullptr, page_swap_players, page_lineup_menu, page_toggle_flags,
    /* 5 */ page_formation_menu, page_formation_picker, page_pick_player_move, page_pick_player_role, page_auto_lineup,
    /* 10 */ page_auto_lineup_mode, page_reset_other_side, page_team_tactics_menu, page_tactic_line, page_tactic_offside,
    /* 15 */ page_tactic_panel_a, page_tactic_panel_b, page_strategy_sets, page_strategy_buttons, page_instruction_player,
    /* 20 */ page_instruction_menu, page_move_player, page_player_role, page_run_directions, page_player_mentality,
    /* 25 */ page_marking, page_set_piece_menu, page_set_piece_takers, page_current_kicker, page_two_kickers,
    /* 30 */ page_sixth_taker, page_strategy_presets, page_memory_slots};

namespace {

constexpr std::uint32_t kMenuTexts = 0x3c0000;
constexpr std::uint8_t kMenuEnd = 36;
// The first byte of a menu table is its title, the rest are its rows up to the end mark. This one
// has ten rows and kFullMenuB nine, so only this one reaches the help row.
constexpr std::uint8_t kFullMenuA[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kMenuEnd};
constexpr std::uint8_t kFullMenuB[] = {0, 2, 13, 4, 5, 6, 7, 8, 9, 10, kMenuEnd};
constexpr std::uint8_t kSetMenu1[] = {25, 4, 5, 7, 9, kMenuEnd};
constexpr std::uint8_t kSetMenu2[] = {26, 4, 5, 7, 9, kMenuEnd};
constexpr std::uint32_t kFinishedTitle = 0x3f0011, kFinishedBodyText = 0x3f0012, kAppliedBodyText = 0x3f0013;
constexpr std::uint32_t kWarningText = 0x10c0005, kChoiceNoticeText = 0x10c0006;
constexpr int kStay = 37;
constexpr int kBlinkPeriod = 16;
constexpr Rgba kItemLit{255, 255, 255, 255}, kItemOn{0, 0, 0, 255}, kItemOff{128, 128, 128, 255};
constexpr Rgba kPanel{180, 180, 180, 235}, kStripA{215, 215, 215, 255}, kStripB{194, 194, 194, 255};

// The sub-state each main-menu entry leads to (the full menu's order, and
// the menu of an alternative formation set).
constexpr int kFullMenuTargets[kSideMenuItems] = {0, 2, 5, 12, 17, 19, 26, 31, 32, -1};
// Runs parallel to the rows of kSetMenu1 and kSetMenu2. A text leads to the same page as in the
// full menu: text 7 is row 2 here and row 5 there, and both go to 19.
constexpr int kSetMenuTargets[4] = {5, 12, 19, 31};
constexpr int kHelpItem = 9;

bool screen_running() { return g_team_settings.state == 3; }

void colour(UiNode* n, Rgba c) {
  if (!n) return;
  const std::uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
  set_text_node_colour(n, rgba);
}

// Leaves the strips and the highlight in place. With the count at 0 the next side_menu_select
// finds no valid row and hides the highlight.
void menu_free_texts(SideMenu& m) {
  for (UiNode*& n : m.items) free_node(n);
  free_node(m.title);
  free_node(m.body);
  m.count = 0;
}

// Swaps two texts: row 2 becomes 34 before a match, and title 0 becomes 1 for side 1. Rows are
// looked up with side_title 0, so the second swap touches titles only.
std::uint32_t item_text(std::uint8_t item, std::uint16_t flags, int side_title) {
  if (item == 2 && screen_mode(flags) == kScreenModePreMatch) item = 34;
  if (item == 0 && side_title) item = 1;
  return kMenuTexts + item;
}

void finish(TeamSettingsSide& s) {
  s.cursor_memory[s.menu_depth] = 0;
  side_goto(s, 0);
}

bool warned(const TeamSettingsSide& s) { return s.lineup_warning && !lineup_is_valid(s.work, s.flags); }

// Entries whose page is not in this program are shown grey and refused.
void enable_built_entries(TeamSettingsSide& s, const std::uint8_t* table) {
  // Compares the table by address, so main_menu has to pass one of the arrays above and not a
  // copy.
  for (int i = 0; i < s.menu.count; ++i) {
    int target = -1;
    if (table == kFullMenuA || table == kFullMenuB) {
      target = kFullMenuTargets[i];
      // Must agree with case 1 of main_menu, which sends split squads to 3 or 4 by side instead of
      // to 2.
      if (i == 1 && split_squad_mode(s.flags)) target = s.side == 1 ? 4 : 3;
    } else if (i < 4) {
      target = kSetMenuTargets[i];
    }
    const bool built = target == 0 || (target > 0 && target < kSubStates && g_side_page_handlers[target] != nullptr) ||
                       (table == kFullMenuA && i == kHelpItem);
    side_menu_enable(s.menu, i, built ? 1 : 0);
  }
}

// Returns 1 once the side has moved to sub-state 0 (finished), otherwise 0. The first step only
// builds the menu; reading input there would see again the press that led here, as side_goto runs
// a new sub-state in the same frame.
int main_menu(TeamSettingsSide& s) {
  const int set = s.work.edit.formation_set;
  const std::uint8_t* table = set == 1 ? kSetMenu1 : set == 2 ? kSetMenu2
                              : (split_squad_mode(s.flags) && s.side == 1) ? kFullMenuB : kFullMenuA;
  if (s.step == 0) {
    side_menu_build(s.menu, table, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    enable_built_entries(s, table);
    // Comes after the enabling because it repaints every row from the final enabled flags. The
    // remembered row brings the player back to the entry last opened at this depth.
    side_menu_select(s.menu, s.cursor_memory[s.menu_depth]);
    s.step = 1;
    return 0;
  }
  const int r = side_menu_input(s.menu, side_source(s));
  // In the menu of an alternative formation set, back climbs one depth to the strategy sets page
  // (17). This branch always returns 0, so it never reports the side as finished.
  if (set != 0) {
    if (r == 1) {
      s.cursor_memory[s.menu_depth] = 0;
      if (s.menu_depth > 0) --s.menu_depth;
      side_goto(s, 17);
    } else if (r == 2) {
      s.cursor_memory[s.menu_depth] = s.menu.cursor;
      if (s.menu.cursor == 0) s.list_shown = 1;
      if (s.menu.cursor < 4) {
        ++s.menu_depth;
        side_goto(s, kSetMenuTargets[s.menu.cursor]);
      }
    }
    return 0;
  }
  const int mode = screen_mode(s.flags);
  if (r == 1) {
    // Back first jumps to row 0, and only a second back from there leaves. Before a match and in
    // split mode that second press does not finish the side, though an invalid line-up still
    // brings up the warning.
    if (s.menu.cursor != 0) {
      side_menu_select(s.menu, 0);
      return 0;
    }
    if (warned(s)) side_goto(s, 34);
    else if (mode != kScreenModePreMatch && mode != kScreenModeSplit) finish(s);
    return s.sub_state == 0 ? 1 : 0;
  }
  if (r != 2) return 0;
  const int item = s.menu.cursor;
  // Kept so that the menu reopens on this row. Depths past the last one share the final slot.
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  switch (item) {
    case 0:
      if (warned(s)) side_goto(s, 34);
      else finish(s);
      return s.sub_state == 0 ? 1 : 0;
    case 1:
      s.lineup_return = 1;
      s.menu_depth = static_cast<std::uint8_t>(std::min(s.menu_depth + 1, kCursorDepths - 1));
      side_goto(s, split_squad_mode(s.flags) ? (s.side == 1 ? 4 : 3) : 2);
      return 0;
    // Prepares the player list for the formation page, then joins the common jump: one depth down
    // and on to the row's target, 5 for this row.
    case 2:
      s.list_shown = 1;
      list_set_page_index(s.list, 0);
      list_enable_pages(s.list, 0);
      [[fallthrough]];
    case 3: case 4: case 6: case 7: case 8:
      s.menu_depth = static_cast<std::uint8_t>(std::min(s.menu_depth + 1, kCursorDepths - 1));
      side_goto(s, kFullMenuTargets[item]);
      return 0;
    // Player instructions start at the top of the list, so window, option and cursor are reset
    // before the page's first step runs inside side_goto.
    case 5:
      s.list.first_row = 0;
      s.list.row_count = kListVisibleRows;
      option_list_select(s.list.options, 0);
      list_move_cursor(s.list, 0, false, true);
      s.menu_depth = static_cast<std::uint8_t>(std::min(s.menu_depth + 1, kCursorDepths - 1));
      side_goto(s, 19);
      return 0;
    // The help is no sub-state of its own: the side stays in the main menu while tutorial_start
    // takes over.
    case kHelpItem:
      list_set_page_index(s.list, 0);
      tutorial_start(side_tutorial(s.side), s);
      return 0;
    default:
      return 0;
  }
}

// Returns 1 while the side counts as done. The notice is shown only if the other side is still
// busy, and not in the two split modes.
int finished(TeamSettingsSide& s) {
  const int mode = screen_mode(s.flags);
  if (s.step == 0) {
    if (s.other && s.other->sub_state != s.sub_state && mode != kScreenModeSplitPause && mode != kScreenModeSplit)
      side_menu_notice(s.menu, kFinishedTitle, kFinishedBodyText, 1);
    s.step = 1;
    return 1;
  }
  // The body changes only on multiples of 16 and shows when the counter divided by 10 is odd.
  // Counts 16 and 32 give 1 and 3 (shown), 48, 64 and 80 give 4, 6 and 8 (hidden), so it is on for
  // 32 counts and off for 48.
  if (g_team_settings.step_counter % kBlinkPeriod == 0)
    side_menu_show_body(s.menu, (g_team_settings.step_counter / 10) % 2 == 1 ? 1 : 0);
  if (side_buttons_pressed(side_source(s)) & kButtonBack) {
    SD_call(kSoundMenuBack);
    // Going back reopens the controller choice if the screen came from the front end with
    // controller rows, otherwise the main menu. The 0 returned withdraws the side's finished
    // state.
    side_goto(s, s.has_controller_rows && (s.flags & kOpenFromFrontEnd) ? 35 : 1);
    return 0;
  }
  return 1;
}

void stored_applied(TeamSettingsSide& s) {
  const int timeout = frames_per_second();
  if (s.step == 0) {
    side_menu_notice(s.menu, 0, kAppliedBodyText, 1);
    s.step = 1;
    s.step_count = 0;
    return;
  }
  // The notice stays for one second's worth of calls, 60 at 60 frames per second. A press sets the
  // count to the limit, so both ways out go through the check below.
  if (++s.step_count > timeout) s.step_count = static_cast<std::uint8_t>(timeout);
  if (side_buttons_pressed(side_source(s))) {
    SD_call(kSoundMenuDecide);
    s.step_count = static_cast<std::uint8_t>(timeout);
  }
  if (s.step_count >= timeout) side_goto(s, 1);
}

void lineup_warning(TeamSettingsSide& s) {
  if (s.step == 0) {
    build_text_box({s.menu.home_x, s.menu.home_y, kSideMenuWidth, kSideMenuHeight}, &s.message,
                   get_text(kWarningText), 0, 0, kSettingsDepth - 20);
    s.step = 1;
    return;
  }
  if (message_input(&s.message, side_source(s)) == 2) {
    free_text_box(&s.message);
    // The main menu reopens on row 1, the one that leads to the line-up pages, so the player can
    // mend it straight away.
    s.cursor_memory[0] = 1;
    side_goto(s, 1);
  }
}

void choice_notice(TeamSettingsSide& s) {
  static constexpr float kNoticeX[2] = {-247, 87};
  if (s.step == 0) {
    build_text_box({kNoticeX[s.side & 1], -25 - 20, 160, 253}, &s.message, get_text(kChoiceNoticeText), 0, 0,
                   kSettingsDepth - 20);
    list_enable_pages(s.list, 0);
    // With the alpha at 0, selecting the same row again hides the highlight, because
    // side_menu_select shows it only for an alpha above 0.
    s.menu.highlight_alpha = 0;
    side_menu_select(s.menu, s.menu.cursor);
    s.step = 1;
    return;
  }
  if (message_input(&s.message, side_source(s)) == 2) {
    free_text_box(&s.message);
    side_goto(s, 35);
  }
}

// Works in three steps: set up the list, pick a player that a controller drives, then pick the
// player it should drive instead. Returns 1 only when back leaves for sub-state 0.
int controller_choice(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  switch (s.step) {
    case 0:
      s.list_shown = 0;
      s.picked_controller = 0;
      side_menu_clear(s.menu);
      side_menu_show(s.menu, 0);
      l.first_row = 0;
      l.row_count = s.work.present_count;
      l.second_cursor = 0;
      list_open_side_view(l, kPageControllers);
      l.scroll_bar_forced = 1;
      list_move_cursor(l, 0, false, true);
      list_hide_cursor(l);
      l.cursor_shown = 0;
      s.step = 1;
      return 0;
    case 1: {
      const int r = list_controller_input(l, side_source(s));
      if (r == 1) {
        list_end_marking(l);
        // Opened from the front end for the full settings, this choice comes before the menu: back
        // leads on to the "applied" notice (33) if a stored set-up was taken over, otherwise to
        // the main menu.
        if ((s.flags & kOpenFromFrontEnd) && (s.flags & kOpenFullSettings)) {
          list_hide_cursor(l);
          list_enable_pages(l, 1);
          s.step = 0;
          side_goto(s, side_apply_stored_setup(s) ? 33 : 1);
          return 0;
        }
        s.menu.highlight_alpha = 0;
        list_enable_pages(l, 0);
        side_goto(s, 0);
        return 1;
      }
      if (r == 2) {
        // Only a player some controller already drives can be picked; for others the loop finds no
        // match and the refused sound plays.
        const std::uint8_t slot = slot_at(s.work, l.second_cursor);
        for (int c = 0; c < kEditControllers; ++c)
          if (s.work.edit.controller_choices[c] == slot) {
            // For the length of step 2 list_shown holds the picked player's slot, which the
            // exchange below needs as the old value.
            s.list_shown = slot;
            s.picked_controller = static_cast<std::uint8_t>(c);
            list_set_controller_label(l, c + 1);
            s.step = 2;
            SD_call(kSoundMenuDecide);
            return 0;
          }
        SD_call(kSoundMenuRefused);
      }
      return 0;
    }
    default: {
      const int r = list_controller_input(l, side_source(s));
      if (r == 1) {
        list_set_controller_label(l, 0);
        s.step = 1;
      } else if (r == 2) {
        SD_call(kSoundMenuDecide);
        const std::uint8_t slot = slot_at(s.work, l.second_cursor);
        std::uint8_t* choices = s.work.edit.controller_choices;
        // Exchanges players so that no two controllers end up on one. With choices 3 and 7, the
        // first picked and 7 chosen, the loop turns the 7 into 3 and the next line sets the first
        // to 7. Setting it before the loop would turn it back into 3.
        for (int c = 0; c < kEditControllers; ++c)
          if (choices[c] == slot) choices[c] = s.list_shown;
        choices[s.picked_controller] = slot;
        list_refresh(l, &s.work);
        list_set_controller_label(l, 0);
        s.step = 1;
      }
      return 0;
    }
  }
}

// Draws the panel, the title strip in the side's colour and the rows in alternating greys. Rows
// start at 23 and step by kSideMenuPitch, which side_menu_build and side_menu_select repeat and
// must match. The highlight belongs to the strips and is freed with them.
void menu_strips(SideMenu& m) {
  free_node(m.strips);
  m.strips = create_sprite_holder(m.group, 2, nullptr);
  add_colour_sprite(m.strips, {0, 0, kSideMenuWidth, kSideMenuHeight}, kPanel);
  add_colour_sprite(m.strips, {2, 2, kSideMenuWidth - 4, kSideMenuPitch}, side_colour(m.side_title));
  for (int i = 0; i < kSideMenuItems; ++i)
    add_colour_sprite(m.strips, {3, 23 + kSideMenuPitch * static_cast<float>(i), kSideMenuWidth - 6, kSideMenuPitch - 1},
                      i % 2 ? kStripB : kStripA);
  m.highlight = add_colour_sprite(m.strips, {3, 23, kSideMenuWidth - 6, kSideMenuPitch - 1}, Rgba{20, 60, 140, 255});
}

}  // namespace

// The guided help comes first: while it runs, its script drives the side even if a pad is
// assigned. An inactive side gets kNoInput, which reads as nothing pressed.
std::uint8_t side_source(const TeamSettingsSide& s) {
  if (s.help_view) return s.side == 0 ? kScriptStream0 : kScriptStream1;
  return s.active ? s.controller : kNoInput;
}

// Borrows the menu's option list for a page's own choices. The place and validate callbacks are
// cleared so that none set by an earlier user stay in force. The side is passed to the fill
// callback by address.
void open_side_box(TeamSettingsSide& s, PopupFill fill) {
  OptionPopupList& box = s.menu.options;
  box.fill = fill;
  box.fill_user = &s;
  box.place = nullptr;
  box.validate = nullptr;
  option_list_open(box, 0);
}

void close_side_box(TeamSettingsSide& s) {
  option_list_clear(s.menu.options);
  s.menu.options.fill = nullptr;
}

// Forgets the row at the depth being left, so entering it again starts on row 0. Depth 0 stays 0.
void menu_depth_back(TeamSettingsSide& s) {
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = 0;
  if (s.menu_depth > 0) --s.menu_depth;
}

void menu_depth_forward(TeamSettingsSide& s) {
  s.menu_depth = static_cast<std::uint8_t>(std::min(s.menu_depth + 1, kCursorDepths - 1));
}

// With a script as source both reads return the same step's word, so the order in which they run
// does not matter.
int side_box_input(TeamSettingsSide& s) {
  const std::uint8_t source = side_source(s);
  return option_list_input(s.menu.options, side_buttons_pressed(source), side_direction_repeat(source));
}

// While the screen runs, the new sub-state's first step happens inside this call. Set up depth,
// list and cursor memory before calling, and don't count on step or sub_state still holding the
// values set here afterwards.
void side_goto(TeamSettingsSide& s, int sub_state) {
  s.previous = s.sub_state;
  s.sub_state = static_cast<std::uint8_t>(sub_state);
  s.step = 0;
  if (screen_running()) side_dispatch(s);
}

int side_dispatch(TeamSettingsSide& s) {
  const int sub = s.sub_state;
  switch (sub) {
    case 0: return finished(s);
    case 1: return main_menu(s);
    case 33: stored_applied(s); s.refresh = 0; return 0;
    case 34: lineup_warning(s); s.refresh = 0; return 0;
    case 35: return controller_choice(s);
    case 36: choice_notice(s); s.refresh = 0; return 0;
    default: break;
  }
  if (sub >= kSubStates) return 1;
  SidePageHandler page = g_side_page_handlers[sub];
  // A sub-state without a handler falls back to the main menu.
  const int next = page ? page(s) : 1;
  // Cleared after the page has run, so the page can see the flag side_refresh_views set, and sees
  // it once.
  s.refresh = 0;
  if (next < kStay && next != sub) side_goto(s, next);
  return 0;
}

// Frees the old menu first, so m must be a default or previously created menu. The highlight
// starts hidden until a row is selected.
void side_menu_create(SideMenu& m, float x, float y, int side, float depth) {
  side_menu_free(m);
  m = SideMenu{};
  m.x = m.home_x = x;
  m.y = m.home_y = y;
  m.side_title = static_cast<std::uint8_t>(side & 1);
  m.root = create_screen_root({x, y, kSideMenuWidth, kSideMenuHeight}, depth);
  if (!m.root) return;
  const Rect all{0, 0, kSideMenuWidth, kSideMenuHeight};
  m.group = create_screen_group(m.root, depth, &all);
  menu_strips(m);
  set_sprite_visible(m.highlight, 0);
  option_list_init(m.options, m.root, depth - 4);
}

void side_menu_build(SideMenu& m, const std::uint8_t* items, int max_items, std::uint16_t flags) {
  if (!m.root || !items) return;
  menu_free_texts(m);
  m.title = add_text(m.group, {6, 2, kSideMenuWidth - 12, kSideMenuPitch}, get_text(item_text(items[0], flags, m.side_title)),
                     Rgba{255, 255, 255, 255}, label_font());
  if (m.title) set_node_depth(m.title, node_depth(m.group) - 2);
  int n = 0;
  // Stops at the end mark or at max_items, whichever comes first; kFullMenuB yields 9 rows. The
  // cursor is left alone, so the caller selects a row afterwards.
  while (n < max_items && items[n + 1] < kMenuEnd) {
    m.items[n] = add_text(m.group, {8, 23 + kSideMenuPitch * static_cast<float>(n), kSideMenuWidth - 16, kSideMenuPitch},
                          get_text(item_text(items[n + 1], flags, 0)), kItemOn);
    if (m.items[n]) set_node_depth(m.items[n], node_depth(m.group) - 2);
    m.enabled[n] = 1;
    ++n;
  }
  m.count = static_cast<std::uint8_t>(n);
}

// An item outside the rows, such as the 255 used by the notices, lights nothing and hides the
// highlight. A disabled row stays grey even when the highlight stands on it.
void side_menu_select(SideMenu& m, int item) {
  m.cursor = static_cast<std::uint8_t>(item);
  for (int i = 0; i < m.count; ++i)
    colour(m.items[i], !m.enabled[i] ? kItemOff : (i == item ? kItemLit : kItemOn));
  if (!m.highlight) return;
  if (item >= 0 && item < m.count && m.highlight_alpha > 0) {
    set_sprite_visible(m.highlight, 1);
    set_sprite_rect(m.highlight, 3, 23 + kSideMenuPitch * static_cast<float>(item), kSideMenuWidth - 6, kSideMenuPitch - 1);
  } else {
    set_sprite_visible(m.highlight, 0);
  }
}

// Returns 1 for back, 2 for confirm, 3 for a cursor move, 4 for a refused row and 0 for nothing.
// Back and confirm in the same frame cancel each other, and the directions are read instead.
int side_menu_input(SideMenu& m, std::uint8_t source) {
  const std::uint32_t w = side_buttons_pressed(source) & (kButtonBack | kButtonConfirm);
  if (w == kButtonBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  if (w == kButtonConfirm) {
    if (m.count > 0 && m.cursor < m.count && !m.enabled[m.cursor]) {
      SD_call(kSoundMenuRefused);
      return 4;
    }
    SD_call(kSoundMenuDecide);
    m.highlight_style = 2;
    return 2;
  }
  const std::uint32_t d = side_direction_repeat(source);
  if (d & (kDirUp | kDirDown)) {
    if (m.count > 0) {
      const int c = m.cursor < m.count ? m.cursor : 0;
      // Wraps at both ends: with ten rows, up from 0 gives 9 and down from 9 gives 0. Up wins if
      // both are set, and a cursor outside the rows counts as 0.
      side_menu_select(m, (d & kDirUp) ? (c + m.count - 1) % m.count : (c + 1) % m.count);
    }
    SD_call(kSoundMenuCursor);
    return 3;
  }
  return 0;
}

void side_menu_enable(SideMenu& m, int item, int enabled) {
  if (item < 0 || item >= m.count) return;
  m.enabled[item] = enabled ? 1 : 0;
  colour(m.items[item], enabled ? (item == m.cursor ? kItemLit : kItemOn) : kItemOff);
}

void side_menu_notice(SideMenu& m, std::uint32_t title, std::uint32_t body, int format) {
  if (!m.root) return;
  menu_free_texts(m);
  side_menu_select(m, 255);
  if (title) {
    m.title = add_text(m.group, {6, 2, kSideMenuWidth - 12, kSideMenuPitch}, get_text(title), Rgba{255, 255, 255, 255},
                       label_font());
    if (m.title) set_node_depth(m.title, node_depth(m.group) - 2);
  }
  if (body) {
    const char* text = get_text(body);
    const float width = kSideMenuWidth - 6;
    // Counts the lines the text will wrap to, at least 1, so it can be centred. The font number
    // travels to the measuring callback in its pointer argument.
    const int lines = std::max(count_text_lines(text, width, font_glyph_measure,
                                                reinterpret_cast<void*>(static_cast<std::intptr_t>(kSettingsFont)),
                                                label_break_mode() != 0),
                               1);
    // Centres the body over ten rows below the title, rounding towards the top: 4 lines start at 4
    // pitches, 5 lines at 3.
    const float y = static_cast<float>((10 - lines) / 2) * kSideMenuPitch + kSideMenuPitch;
    m.body = add_text(m.group, {3 + 2, y, width, kSideMenuPitch * static_cast<float>(lines)}, text, Rgba{0, 0, 0, 255});
    if (m.body) {
      set_text_node_format(m.body, static_cast<std::uint8_t>(format));
      set_node_depth(m.body, node_depth(m.group) - 2);
    }
  }
}

void side_menu_clear(SideMenu& m) {
  menu_free_texts(m);
  side_menu_select(m, 255);
}

void side_menu_show(SideMenu& m, int visible) {
  if (m.root) set_node_visible(m.root, visible ? 1 : 0);
}

void side_menu_show_body(SideMenu& m, int visible) {
  if (m.body) set_node_visible(m.body, visible ? 1 : 0);
}

// The option list and the texts go before the root they hang under. Group, strips and highlight
// are also below the root, so only their pointers are cleared.
void side_menu_free(SideMenu& m) {
  option_list_free(m.options);
  menu_free_texts(m);
  free_node(m.root);
  m.group = m.strips = nullptr;
  m.highlight = nullptr;
}

// Passes this side's line-up on to the other side: it drops markings that no longer point at a
// present starter, then gives the other list and board the new data.
void side_refresh_views(TeamSettingsSide& s) {
  if (!s.other) return;
  TeamSettingsSide& o = *s.other;
  std::uint8_t* b = current_block(o.work);
  bool reset = false;
  for (int p = 0; p < kEditStarters; ++p) {
    std::uint8_t& kind = b[formation::kMarkingKinds + p];
    std::uint8_t& marked = b[formation::kMarkedPositions + p];
    // The marked position counts in this side's line-up, where 0 to 10 are the starters. Testing
    // the range first keeps slot_at from being asked about 255, the value for nobody.
    if (kind > 1 && (marked > 10 || s.work.absent[slot_at(s.work, marked)])) {
      kind = 1;
      marked = 255;
      reset = true;
    }
  }
  if (reset) list_refresh(o.list, &o.work), board_load_team(o.board, &o.work);
  // While this side's guided help runs, the other side sees the set-up the
  // help will give back (the split squads share one team: there it sees the
  // demonstration).
  const bool help = s.help_view && !split_squad_mode(s.flags);
  const TeamEditWork* shown = help ? &side_tutorial(s.side).saved_work : &s.work;
  list_set_data_source(o.list, shown);
  board_show_opponents(o.board, shown);
  // Tells the other side's page that its data changed; side_dispatch clears the flag after that
  // page has run.
  o.refresh = 1;
}

void show_cursor_player(TeamSettingsSide& s) {
  if (s.list.cursor_shown) show_position_player(s, s.list.cursor_row);
}

void show_position_player(TeamSettingsSide& s, int position) {
  if (position < 0 || position >= kEditPlayers) return;
  // Positions without a marker on the board clear the highlight, but their zones and an open card
  // are still updated.
  board_set_highlight(s.board, position < kBoardMarkers ? position : kBoardNone);
  show_board_zones(s.board, position_abilities(s, position));
  if (s.card.open) set_card_player_current(s.card, position_abilities(s, position), nullptr);
}

// Goes from a place in the line-up to a slot, then to that slot's record of kPlayerDataBytes. The
// pointer leads into player_data itself, and is null without data or when position or slot is out
// of range.
const std::uint8_t* position_abilities(const TeamSettingsSide& s, int position) {
  if (!s.work.player_data || position < 0 || position >= kEditPlayers) return nullptr;
  const std::uint8_t slot = slot_at(s.work, position);
  return slot < kEditPlayers ? s.work.player_data + static_cast<std::size_t>(slot) * kPlayerDataBytes : nullptr;
}

void side_open_card(TeamSettingsSide& s, std::uint8_t flags) {
  // The short page list while the other side's half is not in use.
  if (!s.other || s.other->controller == kTsControllerNone) flags |= kCardShortPages;
  create_player_card(s.card, -82, -206, s.side, kSettingsDepth - 10, flags);
}
