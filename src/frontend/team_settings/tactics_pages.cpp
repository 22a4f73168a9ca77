// The team tactics pages of a side (sub-states 12..16): the tactics menu,
// the strategy level, the strategy mode (mode 1 asks for the defender it
// is built around), the tactic letters panel and the strategy list. Both
// panels edit a copy; backing out of a changed panel asks before the
// changes are dropped.
#include <algorithm>

#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

// Returned while a page keeps running. Other results end it: kMenuPage or an item's page, or 1
// when the menu itself is backed out of.
constexpr int kStay = 37;
constexpr int kMenuPage = 12, kFirstItemPage = 13;
constexpr std::uint8_t kMenuEnd = 36;
constexpr std::uint8_t kTacticsMenu[] = {5, 0x13, 0x14, 0x15, 0x16, kMenuEnd};
constexpr std::uint32_t kLevelTitle = 0x3c0013, kModeTitle = 0x3c0014;
constexpr std::uint32_t kLevelTexts[4] = {0x3d0022, 0x3d0001, 0x3d0002, 0x3d0003};
constexpr std::uint32_t kModeTexts[3] = {0x3d0002, 0x3d0004, 0x3d0005};
constexpr std::uint32_t kDropQuestion = 0x10c0012, kDefenderCaption = 0x3f0008;
// Indexed by side, then x and y. Side 0 slides right from -416 to -247 and side 1 slides left from
// 253 to 84, 169 units each, with y unchanged.
constexpr float kPanelStart[2][2] = {{-416, -47}, {253, -47}}, kPanelPlace[2][2] = {{-247, -47}, {84, -47}};

// One panel per side for the open page.
StrategyList g_strategy_lists[2];
// Kept apart per side, so each side can have its own panel open with its own unsaved edits.
TacticLetters g_letter_panels[2];


// Where this holds, level 0 is not offered: fill_level disables it, and the strategy list switches
// to its 1..3 range.
bool locks_side_one(const TeamSettingsSide& s) { return split_squad_mode(s.flags) && s.side == 1; }


void fill_level(void* user, int, OptionDescription& d) {
  const TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.title = settings_text_or_blank(kLevelTitle);
  d.has_values = d.has_enabled_flags = 1;
  d.current = current_block(s.work)[tactics::kLevel];
  for (int i = 0; i < 4; ++i) {
    d.texts[i] = settings_text_or_blank(kLevelTexts[i]);
    // The value equals the option's index, yet the page reads it back through values, so the two
    // need not stay the same.
    d.values[i] = i;
    d.enabled[i] = 1;
  }
  if (locks_side_one(s)) d.enabled[0] = 0;
}

void fill_mode(void* user, int, OptionDescription& d) {
  const TeamSettingsSide& s = *static_cast<TeamSettingsSide*>(user);
  d.width = 152;
  d.title = settings_text_or_blank(kModeTitle);
  // No enabled flags are set, unlike for the level. A missing defender is dealt with later, when
  // mode 1 asks for one.
  d.has_values = 1;
  d.current = current_block(s.work)[tactics::kMode];
  for (int i = 0; i < 3; ++i) {
    d.texts[i] = settings_text_or_blank(kModeTexts[i]);
    d.values[i] = i;
  }
}

// Pages 15 and 16 share one machine over either panel.
struct PanelOps {
  // Builds the panel at the given place and loads its copy from the work. The target has to be set
  // afterwards, since creation sets it to the starting place.
  void (*create)(TeamSettingsSide& s, float x, float y);
  void (*target)(TeamSettingsSide& s, float x, float y);
  bool (*slide)(TeamSettingsSide& s);
  // Gives 1 for back and 2 for confirm; panel_page treats 0 and 3 alike and stays.
  int (*input)(TeamSettingsSide& s, std::uint32_t pressed, std::uint32_t repeat);
  bool (*changed)(TeamSettingsSide& s);
  void (*apply)(TeamSettingsSide& s);
  void (*free)(TeamSettingsSide& s);
  Rect (*place)(TeamSettingsSide& s);
};

// Step 0 opens the panel, step 1 slides and edits it, and step 2 waits for the answer on dropping
// changes. The work is written only on confirm, so dropping the edits needs no undo: freeing the
// panel is enough.
int panel_page(TeamSettingsSide& s, const PanelOps& ops) {
  const std::uint8_t source = side_source(s);
  const int side = s.side & 1;
  // The one way out, for confirm and drop alike. The player list was hidden when the panel opened;
  // it is refreshed from the work before it is shown again, so that it reflects what was applied.
  auto leave = [&] {
    ops.free(s);
    list_refresh(s.list, &s.work);
    set_node_visible(s.list.root, 1);
    menu_depth_back(s);
    return kMenuPage;
  };
  switch (s.step) {
    case 0:
      ops.create(s, kPanelStart[side][0], kPanelStart[side][1]);
      ops.target(s, kPanelPlace[side][0], kPanelPlace[side][1]);
      set_node_visible(s.list.root, 0);
      s.step = 1;
      return kStay;
    case 1: {
      // The result is not needed, because the input function itself returns 0 until the panel has
      // arrived.
      ops.slide(s);
      const int r = ops.input(s, side_buttons_pressed(source), side_direction_repeat(source));
      if (r == 2) {
        ops.apply(s);
        return leave();
      }
      if (r == 1) {
        if (!ops.changed(s)) return leave();
        // The box is placed relative to the panel: for side 0 at rest it starts at -247 + 3 = -244
        // and -47 + 60 = 13. Its width of 157 leaves 3 units free on both sides of the 163 wide
        // panel.
        const Rect p = ops.place(s);
        build_yes_no_box(&s.question, {p.x + 3, p.y + 60, 157, 135}, kSettingsDepth - 20, kDropQuestion);
        s.step = 2;
      }
      return kStay;
    }
    default: {
      const int r = yes_no_input(&s.question, source);
      // Backing out of the question or a nonzero answer returns to the panel with the edits
      // intact. Only a confirmed answer of 0 drops them.
      if (r == 1 || (r == 2 && yes_no_answer(&s.question) != 0)) {
        free_yes_no_box(&s.question);
        s.step = 1;
      } else if (r == 2) {
        free_yes_no_box(&s.question);
        return leave();
      }
      return kStay;
    }
  }
}

// The entries are matched to PanelOps by position. Several share a signature (create and target,
// slide and changed, apply and free), so the compiler will not notice if two of those are swapped.
const PanelOps kLetterOps = {
    [](TeamSettingsSide& s, float x, float y) {
      TacticLetters& p = g_letter_panels[s.side & 1];
      create_tactic_letters(p, x, y, s.side, kSettingsDepth - 10);
      load_tactic_letters(p, &s.work);
    },
    [](TeamSettingsSide& s, float x, float y) { set_tactic_letters_target(g_letter_panels[s.side & 1], x, y); },
    [](TeamSettingsSide& s) { return slide_tactic_letters(g_letter_panels[s.side & 1]); },
    [](TeamSettingsSide& s, std::uint32_t p, std::uint32_t r) { return tactic_letters_input(g_letter_panels[s.side & 1], p, r); },
    [](TeamSettingsSide& s) { return tactic_letters_changed(g_letter_panels[s.side & 1], s.work); },
    [](TeamSettingsSide& s) { apply_tactic_letters(g_letter_panels[s.side & 1], s.work); },
    [](TeamSettingsSide& s) { free_tactic_letters(g_letter_panels[s.side & 1]); },
    [](TeamSettingsSide& s) {
      const TacticLetters& p = g_letter_panels[s.side & 1];
      return Rect{p.x, p.y, kPanelWidth, kPanelHeight};
    }};

const PanelOps kListOps = {
    [](TeamSettingsSide& s, float x, float y) {
      StrategyList& l = g_strategy_lists[s.side & 1];
      create_strategy_list(l, x, y, s.side, kSettingsDepth - 10);
      // Must follow creation, which resets the whole struct, and come before the first key, which
      // reads it to choose the level range.
      l.alternative_range = locks_side_one(s) ? 1 : 0;
      load_strategy_values(l, s.work);
      select_strategy_row(l, 0);
    },
    [](TeamSettingsSide& s, float x, float y) { set_strategy_list_target(g_strategy_lists[s.side & 1], x, y); },
    [](TeamSettingsSide& s) { return slide_strategy_list(g_strategy_lists[s.side & 1]); },
    [](TeamSettingsSide& s, std::uint32_t p, std::uint32_t r) { return strategy_list_input(g_strategy_lists[s.side & 1], p, r); },
    [](TeamSettingsSide& s) { return strategy_values_changed(g_strategy_lists[s.side & 1], s.work); },
    [](TeamSettingsSide& s) {
      apply_strategy_values(g_strategy_lists[s.side & 1], s.work);
      // Applying can rewrite roles, so the board is loaded again. The letters panel changes no
      // roles and leaves the board alone.
      board_load_team(s.board, &s.work);
    },
    [](TeamSettingsSide& s) { free_strategy_list(g_strategy_lists[s.side & 1]); },
    [](TeamSettingsSide& s) {
      const StrategyList& l = g_strategy_lists[s.side & 1];
      return Rect{l.x, l.y, kPanelWidth, kPanelHeight};
    }};

}  // namespace

void free_tactics_page_widgets(bool drop) {
  for (int side = 0; side < 2; ++side) {
    // Dropping forgets the pointers without freeing any node, so it fits only when the nodes are
    // already gone. The other branch frees them; both leave the panels in their default state.
    if (drop) {
      g_strategy_lists[side] = StrategyList{};
      g_letter_panels[side] = TacticLetters{};
    } else {
      free_strategy_list(g_strategy_lists[side]);
      free_tactic_letters(g_letter_panels[side]);
    }
  }
}

// Refers to the live panel, whose node pointers are null while no such page is open.
StrategyList& side_strategy_list(int side) { return g_strategy_lists[side & 1]; }
TacticLetters& side_tactic_letters(int side) { return g_letter_panels[side & 1]; }

int page_team_tactics_menu(TeamSettingsSide& s) {
  if (s.step == 0) {
    side_menu_build(s.menu, kTacticsMenu, kSideMenuItems, s.flags);
    side_menu_show(s.menu, 1);
    // The last item used at this menu depth is selected again. Depths beyond the memory share its
    // last entry.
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
  if (item < 0 || item >= s.menu.count) return kStay;
  // Stored before the depth moves forward, because the depth selects the entry that is written.
  s.cursor_memory[std::min<int>(s.menu_depth, kCursorDepths - 1)] = static_cast<std::uint8_t>(item);
  menu_depth_forward(s);
  // Items follow the order of the pages: item 0 opens 13 and item 3 opens 16.
  return kFirstItemPage + item;
}

int page_tactic_line(TeamSettingsSide& s) {
  if (s.step == 0) {
    open_side_box(s, fill_level);
    s.step = 1;
    return kStay;
  }
  const int r = side_box_input(s);
  // The level goes straight into the set, with no copy in between. It is read before the box is
  // closed, while the options still belong to it.
  if (r == 2) current_block(s.work)[tactics::kLevel] = static_cast<std::uint8_t>(s.menu.options.values[s.menu.options.cursor]);
  if (r != 1 && r != 2) return kStay;
  close_side_box(s);
  menu_depth_back(s);
  return kMenuPage;
}

int page_tactic_offside(TeamSettingsSide& s) {
  std::uint8_t* b = current_block(s.work);
  auto leave = [&] {
    close_side_box(s);
    menu_depth_back(s);
    return kMenuPage;
  };
  switch (s.step) {
    case 0:
      open_side_box(s, fill_mode);
      s.step = 1;
      return kStay;
    case 1: {
      const int r = side_box_input(s);
      if (r == 1) return leave();
      if (r != 2) return kStay;
      const int v = s.menu.options.values[s.menu.options.cursor];
      // Modes 0 and 2 are stored at once. Mode 1 is held back until a defender is picked, so
      // backing out of the player list leaves the stored mode as it was.
      if (v != 1) {
        b[tactics::kMode] = static_cast<std::uint8_t>(v);
        return leave();
      }
      open_defender_list(s, b[tactics::kChosen], kDefenderCaption);
      // The board is hidden while the defender list is open, and both ways out of the list show it
      // again.
      board_show(s.board, 0);
      s.step = 2;
      return kStay;
    }
    default: {
      const int r = list_input(s.list, side_source(s));
      // Back returns to the mode box, which is still open from step 0, and not to the menu.
      if (r == 1) {
        close_defender_list(s);
        board_show(s.board, 1);
        s.step = 1;
      } else if (r == 2) {
        SD_call(kSoundMenuDecide);
        // Mode and chosen row are written together, so the set does not get mode 1 without the
        // player picked for it.
        b[tactics::kMode] = 1;
        b[tactics::kChosen] = s.list.cursor_row;
        close_defender_list(s);
        board_show(s.board, 1);
        return leave();
      }
      return kStay;
    }
  }
}

// Page 15 runs the shared machine over the letters panel, page 16 over the strategy list.
int page_tactic_panel_a(TeamSettingsSide& s) { return panel_page(s, kLetterOps); }
int page_tactic_panel_b(TeamSettingsSide& s) { return panel_page(s, kListOps); }
