// The formation-set pages of a side: the formation-set menu (sub-state 17:
// the button mode, editing the two alternative formation sets, copying the
// main set over them) and the strategy buttons (18: four of thirteen team
// strategies on four buttons; strategies 11 and 12 switch to the
// alternative sets, strategy 7 needs a designated defender).
#include <algorithm>
#include <cstring>

#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

// Drives two menu pages as small state machines: a call handles one step, kept in s.step, and
// returns kStay or the page to go to. The sets page picks a button mode or an alternative set and
// passes on to the buttons page, where a wheel assigns strategies to buttons. Moving either cursor
// also changes the current formation set, so leaving a page by the back button returns to set 0.
// Wheels, copy marks and captions are kept per side, indexed by side & 1, and have to be freed
// apart from the menu.
constexpr int kStay = 37;
constexpr int kSetsPage = 17, kButtonsPage = 18;
constexpr std::uint8_t kMenuEnd = 36;
constexpr std::uint8_t kSetsMenu[] = {6, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, kMenuEnd};
constexpr std::uint32_t kStrategyTexts[kStrategies] = {0x3d0010, 0x3d0002, 0x3d0011, 0x3d0012, 0x3d0013,
                                                       0x3d0014, 0x3d0015, 0x3d0016, 0x3d0017, 0x3d0018,
                                                       0x3d0019, 0x3d001a, 0x3d001b};
constexpr std::uint32_t kWheelCaption = 0x3f000d;
constexpr int kDefenderStrategy = 7, kFirstSetStrategy = 11;
constexpr float kWheelWidth = 150, kWheelRow = 17;
constexpr float kWheelPlaces[2][2] = {{-241, -150}, {89, -150}};
constexpr float kWheelSlide = 200;
constexpr Rgba kCursorCell{20, 40, 110, 255}, kAssignedCell{60, 130, 60, 255}, kOtherCell{200, 200, 200, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kDimmed{128, 128, 128, 255}, kPanel{180, 180, 180, 235};

StrategyWheel g_wheels[2];
// The marks of the copy items used since the menu opened.
UiNode* g_copy_marks[2] = {};
constexpr float kMarkSize = 8;
constexpr Rgba kMarkColour{60, 170, 60, 255};
// The caption over the player list while it offers the defenders.
TextBox g_list_captions[2];
constexpr float kCaptionWidth = 152, kCaptionHeight = 30;
constexpr std::uint32_t kDefenderCaption = 0x3f0007;

// One row more than there are strategies, for the caption: 17 * 14 + 4 = 242 high.
Rect wheel_rect(const StrategyWheel& g) { return {g.x, g.y, kWheelWidth, kWheelRow * (kStrategies + 1) + 4}; }

// Points into the edit work itself, so a write through it changes the set-up at once. Byte k is
// the strategy on button k.
std::uint8_t* buttons(TeamEditWork& w) { return w.edit.work + lineup::kStrategyButtons; }


bool set_defined(const TeamEditWork& w, int set) { return formation_set_block(w, set)[formation::kValid] != 0; }

// The current set becomes `set`; the board follows when that set holds a
// formation.
void show_set(TeamSettingsSide& s, int set) {
  // Avoids reloading the board on cursor moves that stay on the same set.
  if (s.work.edit.formation_set == set) return;
  s.work.edit.formation_set = static_cast<std::uint8_t>(set);
  // An undefined set still becomes the current one, but the board and list keep showing what they
  // showed before.
  if (set_defined(s.work, set)) {
    board_load_team(s.board, &s.work);
    list_refresh(s.list, &s.work);
  }
}

void draw_wheel(TeamSettingsSide& s, StrategyWheel& g) {
  if (!g.root) return;
  // The cells are rebuilt from nothing at every change; the root stays, and with it the wheel's
  // place and visibility.
  free_node(g.cells);
  g.cells = create_screen_group(g.root, 0, nullptr);
  UiNode* holder = create_sprite_holder(g.cells, 2, nullptr);
  add_colour_sprite(holder, {0, 0, kWheelWidth, kWheelRow * (kStrategies + 1) + 4}, kPanel);
  add_text(g.cells, {4, 1, kWheelWidth - 8, kWheelRow}, settings_text_or_blank(kWheelCaption), kBlack);
  const std::uint8_t* b = buttons(s.work);
  const int set = s.work.edit.button_mode ? 1 : 0;
  for (int i = 0; i < kStrategies; ++i) {
    // Row 0 belongs to the caption, so strategy 0 starts at y 19 and strategy 12 at 223.
    const float y = kWheelRow * static_cast<float>(i + 1) + 2;
    int held = 0;
    for (int k = 0; k < kStrategyButtons; ++k) held += b[k] == i;
    add_colour_sprite(holder, {2, y, kWheelWidth - 4, kWheelRow - 1}, i == g.cursor ? kCursorCell : held ? kAssignedCell : kOtherCell);
    add_text(g.cells, {4, y, kWheelWidth - 8, kWheelRow}, settings_text_or_blank(kStrategyTexts[i]), i == g.cursor ? kWhite : kBlack);
    // The glyphs of the buttons holding this strategy, from the right edge
    // of its cell; a strategy on several buttons shows them in the small
    // style. While a button is picked all four are dimmed.
    float right = kWheelWidth - 3;
    // Placed from right to left with the highest button first, so the glyphs read in button order.
    // For buttons 1 and 3, button 3 touches the right margin and button 1 stands one unit to its
    // left.
    for (int k = kStrategyButtons - 1; k >= 0; --k) {
      if (b[k] != i) continue;
      const Uv uv = button_glyph_uv(set, held > 1 ? 1 : 0, k, k);
      const float w = uv.w, h = uv.h;
      right -= w;
      Sprite* glyph = add_texture_sprite(holder, {right, y + (kWheelRow - 1 - h) / 2, w, h}, kScreenTexture, uv);
      colour_sprite(glyph, g.picked == kNoButton ? kWhite : kDimmed);
      right -= 1;
    }
  }
  if (g.picked != kNoButton) {
    // The picked button stands beside the cursor's cell, outside the wheel.
    const Uv uv = button_glyph_uv(set, 0, g.picked, g.picked);
    const float w = uv.w, h = uv.h;
    const float y = kWheelRow * static_cast<float>(g.cursor + 1) + 2 + (kWheelRow - 1 - h) / 2;
    // Side 0 shows the glyph to the right of its wheel and side 1 to the left, which is towards
    // the middle of the screen.
    const float x = (s.side & 1) == 0 ? kWheelWidth + 2 : -w - 2;
    colour_sprite(add_texture_sprite(holder, {x, y, w, h}, kScreenTexture, uv), kWhite);
  }
}

void mark_menu_item(TeamSettingsSide& s, int item) {
  // A root of their own over the menu, so that freeing the menu never
  // frees them behind the page's back.
  UiNode*& marks = g_copy_marks[s.side & 1];
  // Made on the first copy and reused by the next, so both copy items can carry a mark together.
  if (!marks) marks = create_screen_root({s.menu.x, s.menu.y, kSideMenuWidth, kSideMenuHeight}, kSettingsDepth - 30);
  const float y = 23 + kSideMenuPitch * static_cast<float>(item) + (kSideMenuPitch - kMarkSize) / 2;
  add_colour_sprite(create_sprite_holder(marks, 2, nullptr), {kSideMenuWidth - 8 - kMarkSize, y, kMarkSize, kMarkSize}, kMarkColour);
}

void free_copy_marks(TeamSettingsSide& s) { free_node(g_copy_marks[s.side & 1]); }

}  // namespace

// Borrows the side's normal player list: it is cut to the eleven starters, and its confirm mode
// and enabled rows are changed. close_defender_list must follow to undo this.
void open_defender_list(TeamSettingsSide& s, int row, std::uint32_t caption) {
  PlayerListPanel& l = s.list;
  l.first_row = 0;
  l.row_count = kEditStarters;
  l.confirm_mode = 2;
  const std::uint8_t* b = current_block(s.work);
  for (int p = 0; p < kEditStarters; ++p) {
    const std::uint8_t r = b[formation::kRoles + static_cast<std::size_t>(p)];
    l.row_enabled[p] = r >= 1 && r <= 7;
  }
  // A remembered row outside 0..10 falls back to the first row.
  list_move_cursor(l, row >= 0 && row < kEditStarters ? row : 0, false, true);
  build_text_box({l.x, l.y - kCaptionHeight - 2, kCaptionWidth, kCaptionHeight}, &g_list_captions[s.side & 1],
                 settings_text_or_blank(caption), 1, 1, l.depth - 4);
}

void close_defender_list(TeamSettingsSide& s) {
  PlayerListPanel& l = s.list;
  for (std::uint8_t& e : l.row_enabled) e = 1;
  l.confirm_mode = 1;
  // The full row count must be back before the refresh, which fills the list again from the work.
  l.row_count = kListVisibleRows;
  list_refresh(l, &s.work);
  free_text_box(&g_list_captions[s.side & 1]);
}

const TextBox& defender_list_caption(int side) { return g_list_captions[side & 1]; }
UiNode* strategy_copy_marks(int side) { return g_copy_marks[side & 1]; }

void free_strategy_marks_and_captions(int side) {
  free_node(g_copy_marks[side & 1]);
  free_text_box(&g_list_captions[side & 1]);
}

// With drop set, the pointers are merely forgotten and nothing is freed, so the nodes must already
// be gone or they would leak. Either way the state is reset to empty.
void free_strategy_page_widgets(bool drop) {
  for (StrategyWheel& g : g_wheels) {
    if (!drop) free_node(g.root);
    g = StrategyWheel{};
  }
  for (UiNode*& m : g_copy_marks) {
    if (!drop) free_node(m);
    m = nullptr;
  }
  for (TextBox& c : g_list_captions) {
    if (!drop) free_text_box(&c);
    c = TextBox{};
  }
}

StrategyWheel& side_strategy_wheel(int side) { return g_wheels[side & 1]; }

// Step 0 builds the menu, step 1 reads input and step 2 waits for the copy message to end. Of the
// input results, 3 previews the item under the cursor, 1 goes back and 2 carries the item out.
int page_strategy_sets(TeamSettingsSide& s) {
  if (s.step == 0) {
    free_copy_marks(s);
    side_menu_build(s.menu, kSetsMenu, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    // The cursor is remembered per menu depth; depths beyond the table share its last entry.
    side_menu_select(s.menu, s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)]);
    s.step = 1;
    return kStay;
  }
  if (s.step == 2) {  // the copy's timed message
    if (timed_message_input(&s.message, side_source(s)) != 0) {
      free_text_box(&s.message);
      s.step = 1;
    }
    return kStay;
  }
  const int r = side_menu_input(s.menu, side_source(s));
  const int item = s.menu.cursor;
  if (r == 3) {
    // Items 2 and 3 preview sets 1 and 2; the other items show the main set.
    show_set(s, item == 2 ? 1 : item == 3 ? 2 : 0);
    return kStay;
  }
  if (r == 1) {
    free_copy_marks(s);
    // Without this, a previewed alternative set would remain the current one after the menu
    // closes.
    show_set(s, 0);
    menu_depth_back(s);
    return 1;
  }
  if (r != 2 || item < 0 || item >= s.menu.count) return kStay;
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  // Marks stay up while copy items are used one after the other, and go once another item is
  // chosen.
  if (item <= 3) free_copy_marks(s);
  if (item <= 1) {
    // Items 0 and 1 are themselves the button mode, which the wheel reads to choose its glyphs.
    s.work.edit.button_mode = static_cast<std::uint8_t>(item);
    menu_depth_forward(s);
    return kButtonsPage;
  }
  // Items 2 and 4 act on set 1, items 3 and 5 on set 2.
  const int set = item == 2 || item == 4 ? 1 : 2;
  if (item <= 3) {
    // A set opened for the first time starts as a copy of the main set, and its flag is then
    // forced on; a set already defined keeps its contents.
    if (!set_defined(s.work, set)) {
      std::memcpy(formation_set_block(s.work, set), formation_set_block(s.work, 0), kFormationBlockSize);
      formation_set_block(s.work, set)[formation::kValid] = 1;
    }
    // Assigned directly because show_set would return early here: the cursor has usually made this
    // set current already, and if it was undefined then, the board was not loaded.
    s.work.edit.formation_set = static_cast<std::uint8_t>(set);
    board_load_team(s.board, &s.work);
    list_refresh(s.list, &s.work);
    menu_depth_forward(s);
    return 1;
  }
  // Unlike the first opening above, this overwrites the set even when it is already defined.
  copy_main_set(s.work, set);
  mark_menu_item(s, item);
  if (s.work.edit.formation_set == set) board_load_team(s.board, &s.work);
  show_timed_message(&s.message, s.menu.home_x, s.menu.home_y + 100, kSettingsDepth - 30);
  s.step = 2;
  return kStay;
}

void copy_main_set(TeamEditWork& w, int set) {
  // Set 0 is refused as a target, since source and target would be the same block.
  if (set < 1 || set >= kFormationBlocks) return;
  std::memcpy(formation_set_block(w, set), formation_set_block(w, 0), kFormationBlockSize);
}

// Going up adds 12 modulo 13, which avoids a negative remainder: 0 becomes 12 and 5 becomes 4.
// Going down, 12 becomes 0.
int strategy_wheel_step(int cursor, int step) { return (cursor + (step < 0 ? kStrategies - 1 : 1)) % kStrategies; }

// Step 0 creates the wheel, step 1 slides it in and takes input, and the last step lends the
// player list to choosing a defender.
int page_strategy_buttons(TeamSettingsSide& s) {
  StrategyWheel& g = g_wheels[s.side & 1];
  const std::uint8_t source = side_source(s);
  switch (s.step) {
    case 0: {
      free_node(g.root);
      g = StrategyWheel{};
      const int side = s.side & 1;
      g.target_x = kWheelPlaces[side][0];
      g.target_y = kWheelPlaces[side][1];
      // The wheel starts 200 units outside its resting place: side 0 goes from -441 to -241, side
      // 1 from 289 to 89.
      g.x = side == 0 ? g.target_x - kWheelSlide : g.target_x + kWheelSlide;
      g.y = g.target_y;
      g.root = create_screen_root(wheel_rect(g), kSettingsDepth - 20);
      set_node_visible(s.list.root, 0);
      draw_wheel(s, g);
      s.step = 1;
      return kStay;
    }
    case 1: {
      // Buttons are not read during the slide. The comparison is exact, so approach_value has to
      // land on the target itself.
      if (g.x != g.target_x || g.y != g.target_y) {
        g.x = approach_value(g.x, g.target_x, kPanelSlideSpeed);
        g.y = approach_value(g.y, g.target_y, kPanelSlideSpeed);
        place_node(g.root, wheel_rect(g));
        return kStay;
      }
      const std::uint32_t pressed = side_buttons_pressed(source);
      if (pressed & kButtonBack) {
        SD_call(kSoundMenuBack);
        // Back works in two stages: it first lets go of a picked button, and leaves the page when
        // none is picked.
        if (g.picked != kNoButton) {
          g.picked = kNoButton;
          draw_wheel(s, g);
          return kStay;
        }
        show_set(s, 0);
        free_node(g.root);
        g = StrategyWheel{};
        set_node_visible(s.list.root, 1);
        menu_depth_back(s);
        return kSetsPage;
      }
      std::uint8_t* b = buttons(s.work);
      if (pressed & kButtonConfirm) {
        // The first confirm picks up a button and the second gives it a strategy. With buttons 3,
        // 5, 3, 7 and the cursor on 3, the lowest match, button 0, is picked; a strategy on no
        // button is refused.
        if (g.picked == kNoButton) {
          for (int k = 0; k < kStrategyButtons && g.picked == kNoButton; ++k)
            if (b[k] == g.cursor) g.picked = static_cast<std::uint8_t>(k);
          SD_call(g.picked == kNoButton ? kSoundMenuRefused : kSoundMenuDecide);
        } else {
          SD_call(kSoundMenuDecide);
          // This strategy is not assigned yet, because it also needs a player. The picked button
          // is kept for step 2 to finish or cancel.
          if (g.cursor == kDefenderStrategy) {
            board_show(s.board, 0);
            set_node_visible(g.root, 0);
            set_node_visible(s.list.root, 1);
            open_defender_list(s, s.work.edit.work[lineup::kStrategyPlayer], kDefenderCaption);
            s.step = 2;
            return kStay;
          }
          // Other buttons are not checked, so one strategy may sit on several of them.
          b[g.picked] = g.cursor;
          g.picked = kNoButton;
        }
        draw_wheel(s, g);
        return kStay;
      }
      const std::uint32_t d = side_direction_repeat(source);
      if (d & (kDirUp | kDirDown)) {
        g.cursor = static_cast<std::uint8_t>(strategy_wheel_step(g.cursor, (d & kDirUp) ? -1 : 1));
        SD_call(kSoundMenuCursor);
        // Strategy 11 shows set 1 and 12 shows set 2; moving to any other brings back the main
        // set.
        show_set(s, g.cursor >= kFirstSetStrategy ? g.cursor - kFirstSetStrategy + 1 : 0);
        draw_wheel(s, g);
      }
      return kStay;
    }
    default: {
      const int r = list_input(s.list, source);
      if (r == 2) {
        SD_call(kSoundMenuDecide);
        // The player and the button are written together, so cancelling with result 1 changes
        // neither and leaves the button picked on the wheel.
        s.work.edit.work[lineup::kStrategyPlayer] = s.list.cursor_row;
        buttons(s.work)[g.picked] = kDefenderStrategy;
        g.picked = kNoButton;
      }
      if (r == 1 || r == 2) {
        // The list gets its normal state back before it is hidden, so it is whole when the page
        // later shows it again.
        close_defender_list(s);
        set_node_visible(s.list.root, 0);
        board_show(s.board, 1);
        set_node_visible(g.root, 1);
        draw_wheel(s, g);
        s.step = 1;
      }
      return kStay;
    }
  }
}
