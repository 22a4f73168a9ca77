// The strategy list and the tactic letters panel (see tactic_panels.h).
#include "frontend/team_settings/tactic_panels.h"

#include <algorithm>
#include <cstdio>

#include "match/ai/tactics/team_positions.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/side_input.h"

namespace {

// Values sit on rows 1, 3 and 5, each under its heading on the row above. Rows 7 to 10 hold a
// letter's caption and its mark side by side, under the heading on row 6.
constexpr int kStrategyRows[kStrategyCursors] = {1, 3, 5, 7, 8, 9, 10};
// Indexed by list row, not by cursor. A zero marks a row without a caption, which the drawing loop
// skips.
constexpr std::uint32_t kRowCaptions[11] = {0x3c0013, 0, 0x3c0014, 0, 0x3d0004, 0, 0x3c0015,
                                            0x3d001c, 0x3d0017, 0x3d0019, 0x3d0018};
constexpr std::uint32_t kLetterCaptions[tactics::kLetterCount] = {0x3d001c, 0x3d0017, 0x3d0019, 0x3d0018};
constexpr std::uint32_t kLevelTexts[4] = {0x3d0022, 0x3d0001, 0x3d0002, 0x3d0003};
constexpr std::uint32_t kModeTexts[3] = {0x3d0002, 0x3d0004, 0x3d0005};
constexpr std::uint32_t kListHeader = 0x3c0016, kLettersHeader = 0x3c0015, kLetterMeanings = 0x10c0000;
constexpr Rgba kCaption{49, 120, 49, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255},
    kDisabled{75, 75, 75, 255}, kFrame{20, 40, 110, 255};
// A cursor index, used with kStrategyRows and enabled. The value itself is drawn on row 5 and its
// heading on row 4.
constexpr int kChosenCursor = 2;
// The letters' meanings stand from row 5 down; the label takes this much of
// the row.
constexpr int kMeaningRow = 5;
constexpr float kMeaningLabelWidth = 22;
const char* const kLetterNames[3] = {"A", "B", "C"};

// Role 0 and roles above 7 do not count. Role 5 and the 3 that replaces it in
// apply_strategy_values both lie inside the range, so that swap cannot turn a defender into
// something else.
bool defender_role(std::uint8_t role) { return role >= 1 && role <= 7; }

// The left and right arrows of a row that a value is changed on: the
// screen sheet's arrows at the two ends of the row's cell, or beside a
// letter's small mark cell; those of the cursor's row lit, a row that
// cannot be chosen dimmed.
constexpr Rgba kArrowLit{255, 255, 255, 255}, kArrowStill{40, 40, 40, 255}, kArrowDimmed{128, 128, 128, 64};
constexpr float kArrowSize = 10;
// With beside set, the arrows stand outside the cell: x 100 and width 12 put them at 89 and 113.
// Otherwise they stand inside it: x 100 and width 150 put them at 101 and 239.
void add_row_arrows(UiNode* group, const Rect& cell, bool beside, Rgba colour) {
  UiNode* holder = create_sprite_holder(group, 2, nullptr);
  const float y = cell.y + (cell.h - kArrowSize) / 2;
  const float left = beside ? cell.x - kArrowSize - 1 : cell.x + 1;
  const float right = beside ? cell.x + cell.w + 1 : cell.x + cell.w - kArrowSize - 1;
  colour_sprite(add_texture_sprite(holder, {left, y, kArrowSize, kArrowSize}, kScreenTexture, direction_glyph_uv(0, 0)), colour);
  colour_sprite(add_texture_sprite(holder, {right, y, kArrowSize, kArrowSize}, kScreenTexture, direction_glyph_uv(4, 0)), colour);
}

Rect panel_rect(float x, float y) { return {x, y, kPanelWidth, kPanelHeight}; }

// The panel's frame: a root at the place with the list panel and a header.
UiNode* build_frame(float x, float y, int side, float depth, std::uint32_t header, Sprite** highlight) {
  UiNode* root = create_screen_root(panel_rect(x, y), depth);
  // *highlight is left as it was here. Both callers have just reset their panel, so it stays null
  // and the draw functions skip it.
  if (!root) return nullptr;
  // Everything below the root is laid out from 0,0, which lets slide() move the whole panel by
  // placing the root alone.
  const Rect local{0, 0, kPanelWidth, kPanelHeight};
  create_list_panel(root, local, side);
  add_text(root, list_header_rect(local), settings_text_or_blank(header), kWhite);
  UiNode* frames = create_sprite_holder(root, 2, nullptr);
  *highlight = add_colour_sprite(frames, list_row_rect(local, 0), kFrame);
  return root;
}

// Rebuilds all captions and values from the panel's copy, so whatever changes the copy has to call
// this afterwards. It also refreshes the flag that next_enabled reads, and does so before the root
// test, so the flag is right even for a panel without nodes.
void draw_strategy_values(StrategyList& l) {
  // The chosen player can be reached only in mode 1 and with a valid row. The other flags keep the
  // 1 they get from the struct.
  l.enabled[kChosenCursor] = l.mode == 1 && l.chosen < kEditStarters ? 1 : 0;
  if (!l.root) return;
  // The old group goes first, or each key press would leave another layer of text under the root.
  free_node(l.values);
  l.values = create_screen_group(l.root, 0, nullptr);
  const Rect local{0, 0, kPanelWidth, kPanelHeight};
  for (int row = 0; row <= 10; ++row)
    if (kRowCaptions[row]) {
      const bool greyed = row == 4 && !l.enabled[kChosenCursor];
      add_text(l.values, row >= 7 ? list_row_text_rect(local, row, false) : list_row_rect(local, row),
               settings_text_or_blank(kRowCaptions[row]), greyed ? kDisabled : kCaption);
    }
  for (int c = 0; c < kStrategyCursors; ++c) {
    const int row = kStrategyRows[c];
    const char* text = "";
    // Level and mode are copied from the block without reduction, so the index is brought into the
    // table here: a level byte of 6 shows text 2. The letters are reduced again for the same
    // reason.
    if (c == 0) text = settings_text_or_blank(kLevelTexts[l.level & 3]);
    else if (c == 1) text = settings_text_or_blank(kModeTexts[l.mode % 3]);
    else if (c == 2) text = l.chosen < kEditStarters && l.names[l.slots[l.chosen]] ? l.names[l.slots[l.chosen]] : "---";
    else text = kLetterNames[l.letters[c - 3] % 3];
    // Disabled outranks the cursor colour, so a row that is switched off stays dim even when the
    // cursor is on it.
    const Rgba colour = !l.enabled[c] ? kDisabled : c == l.cursor ? kWhite : kBlack;
    add_text(l.values, c >= 3 ? list_row_mark_rect(local, row, false) : list_row_rect_indented(local, row), text, colour);
    add_row_arrows(l.values, c >= 3 ? list_row_mark_rect(local, row, false) : list_row_rect(local, row), c >= 3,
                   !l.enabled[c] ? kArrowDimmed : c == l.cursor ? kArrowLit : kArrowStill);
  }
  if (l.highlight) {
    const Rect r = list_row_rect(local, kStrategyRows[l.cursor % kStrategyCursors]);
    set_sprite_rect(l.highlight, r.x, r.y, r.w, r.h);
  }
}

void draw_tactic_letters(TacticLetters& p) {
  if (!p.root) return;
  free_node(p.values);
  p.values = create_screen_group(p.root, 0, nullptr);
  const Rect local{0, 0, kPanelWidth, kPanelHeight};
  // Side 1 passes true to the row helpers for both text and mark, while the strategy list passes
  // false for either side.
  const bool left = p.side == 1;
  for (int i = 0; i < tactics::kLetterCount; ++i) {
    const Rgba c = i == p.cursor ? kWhite : kBlack;
    add_text(p.values, list_row_text_rect(local, i, left), settings_text_or_blank(kLetterCaptions[i]), c);
    add_text(p.values, list_row_mark_rect(local, i, left), kLetterNames[p.letters[i] % 3], c);
    add_row_arrows(p.values, list_row_mark_rect(local, i, left), true, i == p.cursor ? kArrowLit : kArrowStill);
  }
  // The meaning of the value under the cursor.
  const int v = p.letters[p.cursor % tactics::kLetterCount] % 3;
  // The three meanings are built once at creation. A change of value or cursor only switches which
  // one is visible, so no text is wrapped again.
  for (int k = 0; k < 3; ++k) set_node_visible(p.meanings[k], k == v ? 1 : 0);
  if (p.highlight) {
    const Rect r = list_row_rect(local, p.cursor % tactics::kLetterCount);
    set_sprite_rect(p.highlight, r.x, r.y, r.w, r.h);
  }
}

// The next cursor from c in the direction, over the enabled ones.
int next_enabled(const StrategyList& l, int c, int step) {
  // Wraps at both ends: up from 0 gives (0 - 1 + 7) % 7 = 6. In mode 0, down from 1 passes over 2
  // and stops at 3. Seven steps make a full circle, so with nothing enabled the result is c
  // itself.
  for (int i = 0; i < kStrategyCursors; ++i) {
    c = (c + step + kStrategyCursors) % kStrategyCursors;
    if (l.enabled[c]) return c;
  }
  return c;
}

// Moves each axis towards its target by one step per call and reports arrival. The comparison is
// exact, as it is in the two input functions, so a panel takes keys only once both axes equal
// their targets.
bool slide(float& x, float& y, float tx, float ty, UiNode* root) {
  x = approach_value(x, tx, kPanelSlideSpeed);
  y = approach_value(y, ty, kPanelSlideSpeed);
  if (root) place_node(root, panel_rect(x, y));
  return x == tx && y == ty;
}

}  // namespace

void create_strategy_list(StrategyList& l, float x, float y, int side, float depth) {
  // Freeing also resets every field to its default. Anything set by the caller, such as
  // alternative_range, must therefore be set after this call.
  free_strategy_list(l);
  // The target starts equal to the place, so the panel rests until a new target is set.
  l.x = l.target_x = x;
  l.y = l.target_y = y;
  l.side = static_cast<std::uint8_t>(side);
  l.root = build_frame(x, y, side, depth, kListHeader, &l.highlight);
  draw_strategy_values(l);
}

// Takes a fresh copy of the current set's values and drops any edits in the list. The names are
// kept as pointers and not as copied text, so the text in the work must live as long as the list
// draws it.
void load_strategy_values(StrategyList& l, const TeamEditWork& w) {
  const std::uint8_t* b = current_block(w);
  for (int i = 0; i < kEditPlayers; ++i) {
    l.slots[i] = slot_at(w, i);
    l.names[i] = l.slots[i] < kEditPlayers ? w.name_text[l.slots[i]] : nullptr;
  }
  for (int p = 0; p < kEditStarters; ++p) l.roles[p] = b[formation::kRoles + static_cast<std::size_t>(p)];
  // Reduced to 0..2 on the way in: a stored 4 becomes 1, shown as B. strategy_values_changed
  // reduces the stored byte in the same way, so this alone does not count as an edit.
  for (int i = 0; i < tactics::kLetterCount; ++i) l.letters[i] = b[tactics::kLetters + static_cast<std::size_t>(i)] % 3;
  l.mode = b[tactics::kMode];
  l.level = b[tactics::kLevel];
  // The chosen player must be a defender: from the stored row onward the
  // first one is taken; without any there is none, and mode 1 falls to 0.
  const int start = b[tactics::kChosen] < kEditStarters ? b[tactics::kChosen] : 0;
  // The scan wraps, so rows before the stored one are tried last. It runs in every mode, which
  // gives the list a defender to offer as soon as the user switches to mode 1.
  l.chosen = kEditNone;
  for (int i = 0; i < kEditStarters && l.chosen == kEditNone; ++i) {
    const int row = (start + i) % kEditStarters;
    if (defender_role(l.roles[row])) l.chosen = static_cast<std::uint8_t>(row);
  }
  if (l.chosen == kEditNone && l.mode == 1) l.mode = 0;
  draw_strategy_values(l);
}

void select_strategy_row(StrategyList& l, int cursor) {
  // Only the range is enforced here. Skipping disabled rows is left to next_enabled, which picks
  // the cursor for key presses.
  l.cursor = static_cast<std::uint8_t>(std::clamp(cursor, 0, kStrategyCursors - 1));
  draw_strategy_values(l);
}

// Expects a step of 1 or -1; the constants added before each remainder keep the sum from going
// negative for such a step.
void change_strategy_value(StrategyList& l, int step) {
  switch (l.cursor) {
    case 0:
      // The alternative range runs over 1..3 and never yields 0: from 3 a step of 1 gives 9 % 3 +
      // 1 = 1, and from 1 a step of -1 gives 5 % 3 + 1 = 3. The normal range wraps over 0..3.
      l.level = static_cast<std::uint8_t>(l.alternative_range ? (l.level + step + 2 + 3) % 3 + 1 : (l.level + step + 4) % 4);
      break;
    case 1: {
      int m = (l.mode + step + 3) % 3;
      // Mode 1 needs a defender. Without one a second step in the same direction passes over it,
      // so 0 goes straight to 2 and 2 straight back to 0.
      if (m == 1 && l.chosen == kEditNone) m = (m + step + 3) % 3;
      l.mode = static_cast<std::uint8_t>(m);
      break;
    }
    case kChosenCursor: {
      const int start = l.chosen < kEditStarters ? l.chosen : 0;
      int row = start;
      // Moves at least one row, then on to the next defender. If the current one is the only
      // defender, the search comes round to it and the choice stays.
      do row = (row + step + kEditStarters) % kEditStarters;
      while (row != start && !defender_role(l.roles[row]));
      l.chosen = static_cast<std::uint8_t>(row);
      break;
    }
    default: {
      std::uint8_t& v = l.letters[(l.cursor - 3) % tactics::kLetterCount];
      // The step is subtracted, so right moves towards A: B (1) gives (1 + 3 - 1) % 3 = 0, and
      // right from A wraps to C.
      v = static_cast<std::uint8_t>((v + 3 - step) % 3);
      break;
    }
  }
  draw_strategy_values(l);
}

int strategy_list_input(StrategyList& l, std::uint32_t pressed, std::uint32_t repeat) {
  // While the panel slides even back and confirm are ignored.
  if (l.x != l.target_x || l.y != l.target_y) return 0;
  if (const int button = back_or_confirm(pressed)) return button;
  // Up and down are handled before left and right, so a press that holds both moves the cursor and
  // changes no value.
  if (repeat & (kDirUp | kDirDown)) {
    select_strategy_row(l, next_enabled(l, l.cursor, (repeat & kDirUp) ? -1 : 1));
    SD_call(kSoundMenuCursor);
    return 3;
  }
  if (repeat & (kDirLeft | kDirRight)) {
    change_strategy_value(l, (repeat & kDirRight) ? 1 : -1);
    SD_call(kSoundMenuValue);
    return 3;
  }
  return 0;
}

bool strategy_values_changed(const StrategyList& l, const TeamEditWork& w) {
  const std::uint8_t* b = current_block(w);
  for (int i = 0; i < tactics::kLetterCount; ++i)
    if (l.letters[i] != b[tactics::kLetters + static_cast<std::size_t>(i)] % 3) return true;
  if (l.mode != b[tactics::kMode] || l.level != b[tactics::kLevel]) return true;
  // The chosen row counts only in mode 1. Loading may have moved it to the first defender after
  // the stored row, and in the other modes that must not pass for an edit by the user.
  return l.mode == 1 && l.chosen != b[tactics::kChosen];
}

void apply_strategy_values(const StrategyList& l, TeamEditWork& w) {
  std::uint8_t* b = current_block(w);
  for (int i = 0; i < tactics::kLetterCount; ++i) b[tactics::kLetters + static_cast<std::size_t>(i)] = l.letters[i] % 3;
  b[tactics::kMode] = l.mode;
  // With no defender found the stored row is kept, so the "none" mark does not get into the block.
  if (l.chosen != kEditNone) b[tactics::kChosen] = l.chosen;
  if (l.mode != 0) {
    // A side that plays a strategy mode has no sweeper role left.
    constexpr std::uint8_t kSweeperRole = 5, kCentreBackRole = 3;
    for (int p = 0; p < kEditStarters; ++p)
      if (b[formation::kRoles + static_cast<std::size_t>(p)] == kSweeperRole)
        b[formation::kRoles + static_cast<std::size_t>(p)] = kCentreBackRole;
    // Runs once, after all roles are rewritten. The roles of the set may differ from here on, so
    // anything that shows them has to be reloaded by the caller.
    normalise_work_roles(w);
  }
  b[tactics::kLevel] = l.level;
}

void set_strategy_list_target(StrategyList& l, float x, float y) {
  l.target_x = x;
  l.target_y = y;
}

bool slide_strategy_list(StrategyList& l) { return slide(l.x, l.y, l.target_x, l.target_y, l.root); }

void free_strategy_list(StrategyList& l) {
  free_node(l.root);
  // The values group and the highlight hang under the root and go with it, so their pointers must
  // be cleared too.
  l = StrategyList{};
}

void create_tactic_letters(TacticLetters& p, float x, float y, int side, float depth) {
  free_tactic_letters(p);
  p.x = p.target_x = x;
  p.y = p.target_y = y;
  p.side = static_cast<std::uint8_t>(side);
  p.root = build_frame(x, y, side, depth, kLettersHeader, &p.highlight);
  // The three meanings: "A:" in the label font, then the text wrapped to
  // what the row leaves beside it.
  const Rect row = list_row_rect({0, 0, kPanelWidth, kPanelHeight}, kMeaningRow);
  // All three are made hidden; the draw call at the end shows the one that matches the cursor's
  // letter.
  for (int k = 0; k < 3; ++k) {
    p.meanings[k] = create_screen_group(p.root, 0, nullptr);
    // Room for the letter, the colon and the closing zero, with one byte spare.
    char label[4];
    std::snprintf(label, sizeof label, "%s:", kLetterNames[k]);
    add_text(p.meanings[k], {row.x, row.y, kMeaningLabelWidth, row.h}, label, kBlack, label_font());
    const Rect text{row.x + kMeaningLabelWidth, row.y, row.w - kMeaningLabelWidth, row.h};
    create_wrapped_text_nodes(p.meanings[k], label_font(), settings_text_or_blank(kLetterMeanings + static_cast<std::uint32_t>(k)),
                              text, kBlack, row.h);
    set_node_visible(p.meanings[k], 0);
  }
  draw_tactic_letters(p);
}

void load_tactic_letters(TacticLetters& p, const TeamEditWork* w) {
  // Without a work the letters stay as they are and the panel is only redrawn.
  if (w) {
    const std::uint8_t* b = current_block(*w);
    for (int i = 0; i < tactics::kLetterCount; ++i) p.letters[i] = b[tactics::kLetters + static_cast<std::size_t>(i)] % 3;
  }
  draw_tactic_letters(p);
}

int tactic_letters_input(TacticLetters& p, std::uint32_t pressed, std::uint32_t repeat) {
  if (p.x != p.target_x || p.y != p.target_y) return 0;
  if (const int button = back_or_confirm(pressed)) return button;
  if (repeat & (kDirUp | kDirDown)) {
    // Adding 3 is one step back modulo 4: up from row 0 lands on row 3. There are no disabled rows
    // to skip here.
    p.cursor = static_cast<std::uint8_t>((p.cursor + ((repeat & kDirUp) ? 3 : 1)) % tactics::kLetterCount);
    draw_tactic_letters(p);
    SD_call(kSoundMenuCursor);
    return 3;
  }
  if (repeat & (kDirLeft | kDirRight)) {
    std::uint8_t& v = p.letters[p.cursor % tactics::kLetterCount];
    // Right adds 2, which is one step down modulo 3, so B becomes A just as in the strategy list.
    v = static_cast<std::uint8_t>((v + ((repeat & kDirRight) ? 2 : 1)) % 3);
    draw_tactic_letters(p);
    SD_call(kSoundMenuValue);
    return 3;
  }
  return 0;
}

bool tactic_letters_changed(const TacticLetters& p, const TeamEditWork& w) {
  const std::uint8_t* b = current_block(w);
  for (int i = 0; i < tactics::kLetterCount; ++i)
    if (p.letters[i] != b[tactics::kLetters + static_cast<std::size_t>(i)] % 3) return true;
  return false;
}

void apply_tactic_letters(const TacticLetters& p, TeamEditWork& w) {
  // Writes the four letters and nothing else; mode, chosen player and level of the set stay
  // untouched.
  std::uint8_t* b = current_block(w);
  for (int i = 0; i < tactics::kLetterCount; ++i) b[tactics::kLetters + static_cast<std::size_t>(i)] = p.letters[i] % 3;
}

void set_tactic_letters_target(TacticLetters& p, float x, float y) {
  p.target_x = x;
  p.target_y = y;
}

bool slide_tactic_letters(TacticLetters& p) { return slide(p.x, p.y, p.target_x, p.target_y, p.root); }

void free_tactic_letters(TacticLetters& p) {
  free_node(p.root);
  p = TacticLetters{};
}
