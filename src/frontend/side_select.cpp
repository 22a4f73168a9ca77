/*
 * Runs the screen where eight controller records are placed on side 0 (negative positions), in the
 * centre or on side 1 (positive), each with a label and control settings, then turns the result
 * into controller rows for the match. side_select_step is called repeatedly and moves through
 * numbered steps: open, fade in, input, then close or hand over to the fixed-figure choice. Input
 * edits the records in g_side_select, and redrawing reads them into g_face, which holds just the
 * picture. Accepting commits the records to g_controller_slots and the pad slots; going back
 * restores the positions saved at opening.
 */
#include "frontend/side_select.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/controller_config.h"
#include "frontend/layout_items.h"
#include "frontend/figure_handoff.h"
#include "frontend/frontend.h"
#include "frontend/team_settings/widgets.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "match/core/team_data.h"
#include "shell/game_main.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"
#include "ui2d/screen_cover.h"
#include "core/memory_area.h"
#include "ui2d/scroll_help.h"

SideSelect g_side_select;
// Controller that works the menus for each side. Both entries can name the same controller, which
// commit_side_assignment arranges when just one side has one.
std::uint8_t g_side_menu_pad[2] = {0, 1};

namespace {

// Bit of each record in the connected-controller mask. The order is not ascending (record 1 tests
// 0x10, record 2 tests 0x02), so a plain shift by the record number would test the wrong
// controller.
constexpr std::uint32_t kPadBits[kPadSideRecords] = {0x01, 0x10, 0x02, 0x04, 0x08, 0x20, 0x40, 0x80};
enum : std::uint32_t { kDirtyPositions = 1, kDirtyOptions = 2, kDirtyCursor = 4, kDirtyLabels = 8 };

constexpr std::int32_t kHeaderText = 0x10005;
constexpr std::uint32_t kHelpLineText = 0xC9000A;
// The screen's help window: four entries.
constexpr std::uint32_t kHelpTexts[4] = {0xC90009, 0xC9000D, 0xC9000B, 0xC9000C};
// Labels by label kind (kind 1 is the record's own name).
constexpr std::uint32_t kLabelTexts[4] = {0x6C0038, 0, 0x1000B, 0x1000C};
// Control option 0 keeps one figure, 1 is the first switching kind, 2..9
// name their number after a common word.
constexpr std::uint32_t kFixedFigureText = 0x1000A, kFirstSwitchText = 0x6C0016, kSwitchText = 0x6C0018;
constexpr std::uint32_t kOptionNumberTexts[8] = {0x10018, 0x10019, 0x1001A, 0x1001B,
                                                 0x1001C, 0x1001D, 0x1001E, 0x1001F};
constexpr std::uint32_t kToggleCaptionText = 0x10017;
constexpr std::uint32_t kToggleTexts[2] = {0x6C000F, 0x6C000E};
// Guides: a help window open, the plain screen, and the screen with a
// fixed figure to choose (the extra button opens the choice).
constexpr int kGuidesHelpOpen = 15, kGuidesPlain = 4, kGuidesFixedFigure = 5;
constexpr std::uint32_t kHelpLineOff = 0;
constexpr int kMenuModule = 4;

// The screen's picture: eight rows, each with the controller's marker in
// the centre, on the left (side 0) or on the right (side 1) of its row, and
// the arrows it may still move by. The markers slide to their places.
struct SideSelectRow {
  UiNode* holder = nullptr;
  // Backing of the whole row; its colour also shows the cursor and an open label edit.
  Sprite* frame = nullptr;
  Sprite* marker = nullptr;
  // Index 0 points left, 1 right, the same order arrows_of fills in.
  Sprite* arrows[2] = {};
  // Sits on top of the marker and is moved along with it at each redraw.
  UiNode* number = nullptr;
  UiNode* label = nullptr;
  UiNode* option = nullptr;  // kind 1 only: the control option
  UiNode* toggle = nullptr;  // beside it, the control toggle
  float x = 0;  // the marker's place now
};
// A null root means the picture is not up, and side_select_redraw then returns at once. The row
// pointers are cleared together with the root, so none outlives it here.
struct SideSelectFace {
  UiNode* root = nullptr;
  SideSelectRow rows[kPadSideRecords];
};
SideSelectFace g_face;

// A row spans the 512-unit screen but for a margin: the label on its left,
// the three marker columns, the control type and toggle on its right.
constexpr float kRowTop = -150.0f, kRowPitch = 34.0f, kRowHeight = 30.0f, kRowHalf = 252.0f;
constexpr float kLabelX = -248.0f, kLabelW = 84.0f, kOptionX = 164.0f, kOptionW = 84.0f, kOptionLine = 14.0f;
constexpr int kOptionFont = 33;
// The widths just fit between label and option. At column 110 the marker covers 78 to 142 and its
// right arrow 150 to 160, short of kOptionX at 164; on the left the arrow starts at -160, past the
// label's end at -164.
constexpr float kColumnX = 110.0f, kMarkerW = 64.0f, kMarkerH = 24.0f, kArrowW = 10.0f, kArrowGap = 40.0f;
constexpr float kMarkerSpeed = 24.0f;
// In front of the help line's clip span (its text at about 925), which
// would cut anything drawn within it.
constexpr float kFaceDepth = 800.0f;

PadSideRecord* recs() { return g_side_select.records; }
std::uint32_t mode() { return g_match_settings.play_mode; }
// Goes by the play mode of the match settings, which is separate from the top-level mode that
// in_front_end reads.
bool competition_mode() { const std::uint32_t m = mode(); return m == 1 || m == 2 || m == 4 || m == 14; }
bool in_front_end() { return get_system_mode(0) == kModeFrontEnd; }
// Reads the mask sampled last, not the hardware. side_select_step takes it before opening and
// side_select_input takes it again at each call, so one pass works from a single reading.
bool connected(int i) { return (g_side_select.connected & kPadBits[i]) != 0; }

// Tells whether a record stands at position a or b. Pass -1 as except to test all records, or the
// same position twice to look for just one.
bool someone_at(const PadSideRecord* r, int except, std::int8_t a, std::int8_t b) {
  for (int i = 0; i < kPadSideRecords; ++i)
    if (i != except && (r[i].side_position == a || r[i].side_position == b)) return true;
  return false;
}

// Left of the centre the places form a ring, -1, -2, -3 and back to -1. Place -2 needs another
// record at -1 or -3, so a record alone at -1 goes straight to -3, while one with company stops at
// -2 first. Any place from 1 to 3 returns to the centre, and 11, 10, -11 are a separate line that
// ends at -11.
std::int8_t step_position_left(const PadSideRecord* r, int t) {
  const std::int8_t p = r[t].side_position;
  switch (p) {
    case 0: return -1;
    case -1: case -2: case -3: {
      std::int8_t n = static_cast<std::int8_t>(p - 1);
      if (n < -3) n = -1;
      if (n == -2 && !someone_at(r, t, -1, -3)) n = -3;
      return n;
    }
    case 1: case 2: case 3: return 0;
    case 10: return -11;
    case 11: return 10;
    default: return p;
  }
}

// Mirror of step_position_left: the ring is 1, 2, 3 and the separate line ends at 11. The two must
// be changed together, or the sides stop behaving alike.
std::int8_t step_position_right(const PadSideRecord* r, int t) {
  const std::int8_t p = r[t].side_position;
  switch (p) {
    case 0: return 1;
    case 1: case 2: case 3: {
      std::int8_t n = static_cast<std::int8_t>(p + 1);
      if (n > 3) n = 1;
      if (n == 2 && !someone_at(r, t, 1, 3)) n = 3;
      return n;
    }
    case -1: case -2: case -3: return 0;
    case 10: return 11;
    case -11: return 10;
    default: return p;
  }
}

std::int8_t centre_of(int i) { return connected(i) ? kSideCentre : kSideUnplugged; }

// Keeps controllers off the side that had none at the last assignment. With human_sides 1 the sign
// is 1, so positions 1 to 3 go back to the centre; with 2 it is the negative ones. With both sides
// or neither taken no rule applies. Record 0 must stay on its side: place 2 becomes 3 for it, and
// a move from -1 to 0 is undone by putting back the position it had before.
void competition_side_rule(int i, std::int8_t before) {
  PadSideRecord& r = recs()[i];
  const int sign = g_side_select.human_sides == 2 ? -1 : 1;  // the side that takes no controller
  if (g_side_select.human_sides != 1 && g_side_select.human_sides != 2) return;
  if (r.side_position * sign > 0 && std::abs(r.side_position) <= 3) r.side_position = centre_of(i);
  if (i == 0) {
    if (r.side_position == -2 * sign) r.side_position = static_cast<std::int8_t>(-3 * sign);
    if (r.side_position == 0 || r.side_position == 10) r.side_position = before;
  }
}

// Mode 5 uses side 0 alone. In the front end with main_menu_choice[1] set, every record but 0 is
// sent to the centre, and record 0 goes back to -1 from -3 or from anything at or above 0.
// Otherwise the rule matches the competition one with side 1 closed.
void single_side_rule(int i, std::int8_t before) {
  PadSideRecord& r = recs()[i];
  if (in_front_end() && g_front_end.main_menu_choice[1] != 0) {
    if (i == 0) {
      if (r.side_position >= 0) r.side_position = -1;
    } else {
      r.side_position = centre_of(i);
    }
    if (r.side_position == -3) r.side_position = -1;
    return;
  }
  if (r.side_position > 0 && r.side_position <= 3) r.side_position = centre_of(i);
  if (i == 0) {
    if (r.side_position == -2) r.side_position = -3;
    if (r.side_position == 0 || r.side_position == 10) r.side_position = before;
  }
}

// Applies the placing rules of the play mode to one record. The position before the change must be
// passed, because record 0 falls back to it; modes without a rule leave the record as it is.
void side_rules(int i, std::int8_t before) {
  if (competition_mode()) competition_side_rule(i, before);
  else if (mode() == 5) single_side_rule(i, before);
}

// Controller c moves record t, which differs from c when controller 0 works another row. The order
// matters: connection changes first, then the step, then the mode's rules, and last the checks per
// side, which must see what the rules left behind.
void move_record(int c, int t) {
  SideSelect& s = g_side_select;
  PadSideRecord* r = recs();
  std::int8_t copy[kPadSideRecords];
  // The old positions are needed for three things: finding which records changed, giving the rules
  // their fallback, and deciding whether to play the sound.
  for (int i = 0; i < kPadSideRecords; ++i) copy[i] = r[i].side_position;
  track_pad_connection(c);
  if (s.moves_locked != 1) {
    if (g_menu_words.dir[c] & kMenuLeft) r[t].side_position = step_position_left(r, t);
    else if (g_menu_words.dir[c] & kMenuRight) r[t].side_position = step_position_right(r, t);
  }
  for (int i = 0; i < kPadSideRecords; ++i)
    if (r[i].side_position != copy[i]) side_rules(i, copy[i]);
  // Places 2 and 11 depend on somebody at 1 or 3 of the same side. If record 0 leaves -1 while
  // record 1 waits at -2 and nobody else is on that side, record 1 is sent to the centre in the
  // same pass.
  for (int h : {-1, 1}) {
    if (!someone_at(r, -1, static_cast<std::int8_t>(h), static_cast<std::int8_t>(3 * h))) {
      for (int i = 0; i < kPadSideRecords; ++i) {
        if (r[i].side_position == 11 * h) r[i].side_position = kSideUnplugged;
        if (r[i].side_position == 2 * h) r[i].side_position = kSideCentre;
      }
    }
    int kind3 = 0;
    for (int i = 0; i < kPadSideRecords; ++i) kind3 += r[i].side_position == 3 * h;
    // One record per side may hold place 3. If record 0 is at -3 and record 1 steps from -2 to -3,
    // the count is 2 and record 1, the one being moved, lands on -1 instead.
    if (kind3 == 2) r[t].side_position = static_cast<std::int8_t>(h);
  }
  // The sound answers a move of the worked record. A change of the controller's own record alone,
  // as when it was just plugged in, is taken up silently.
  if (r[t].side_position != copy[t]) {
    SD_call(kSoundMenuValue);
    s.dirty |= kDirtyPositions | kDirtyOptions;
  } else if (r[c].side_position != copy[c]) {
    s.dirty |= kDirtyPositions | kDirtyOptions;
  }
}

// Changes the control option and toggle of the controller's own record, and does so just at place
// 1 of either side. The option stays between the floor and 9. Buttons are compared whole, so two
// pressed at once match no branch.
void adjust_control_option(int c) {
  SideSelect& s = g_side_select;
  PadSideRecord& r = recs()[c];
  if (std::abs(r.side_position) != 1) return;
  const std::int32_t b = g_menu_words.button[c];
  const int floor = s.option_floor == 1 ? 1 : 0;
  if (b == 0x100 || b == 0x400) {
    if (r.control_option > floor) {
      --r.control_option;
      SD_call(kSoundMenuValue);
      s.dirty |= kDirtyOptions;
    }
    // Option 0 has no toggle, so reaching it clears the toggle; the toggle branch below refuses to
    // set it again while the option is 0.
    if (r.control_option == 0) r.control_toggle = 0;
  } else if (b == 0x200 || b == 0x800) {
    if (r.control_option < 9) {
      ++r.control_option;
      SD_call(kSoundMenuValue);
      s.dirty |= kDirtyOptions;
    }
  } else if (b == 0x1000 || b == 0x2000 || b == 0x4000 || b == 0x8000) {
    if (r.control_option != 0) {
      r.control_toggle ^= 1;
      SD_call(kSoundMenuValue);
      s.dirty |= kDirtyOptions;
    } else {
      SD_call(kSoundMenuRefused);
    }
  }
  // Lifts an option that was already 0 when the floor came into force; the lowering branch alone
  // would leave it there.
  if (s.option_floor == 1 && r.control_option == 0) r.control_option = 1;
}

// Returns 1 when the label edit ends.
int edit_label_input(int t, int c) {
  PadSideRecord& r = recs()[t];
  const std::int32_t d = g_menu_words.dir[c];
  if (d & (kMenuLeft | kMenuRight)) {
    const int step = (d & kMenuLeft) ? -1 : 1;
    for (int n = 0; n < 4; ++n) {  // at most one lap past the kinds
      // Adding 4 keeps the left step from going negative: from kind 0 it gives (0 + 4 - 1) % 4 =
      // 3.
      r.label_kind = static_cast<std::uint8_t>((r.label_kind + 4 + step) % 4);
      SD_call(kSoundMenuValue);
      g_side_select.dirty |= kDirtyLabels;
      // Kind 1 shows the record's own name, so with an empty name the loop steps once more: going
      // right from 0 ends on 2.
      if (!(r.label_kind == 1 && r.name[0] == 0)) break;
    }
  }
  std::int32_t& b = g_menu_words.button[c];
  if (b == kMenuDecide || b == kMenuEdit) {
    SD_call(kSoundMenuDecide);
    // The press must be used up here. side_select_input looks at the owner's button after the
    // records have been worked, and with edit mode just ended it would take the same press as
    // accepting the whole screen.
    b = 0;
    return 1;
  }
  if (b == kMenuBack) {
    SD_call(kSoundMenuBack);
    // Undoes the edit with the kind that record_input saved when the edit began.
    r.label_kind = g_side_select.saved_label_kinds[t];
    // Cleared for the same reason as above: otherwise ending the edit could also leave the screen.
    b = 0;
    return 1;
  }
  return 0;
}

// The screen's help window, worked by the controller that asked for it.
void open_side_select_help(int c) {
  if (scroll_help_is_open()) return;
  // Static storage keeps the references and the list valid after this call returns, while the
  // window is still open.
  static const ContentRef kRefs[4] = {{kContentTextId, nullptr, kHelpTexts[0]},
                                      {kContentTextId, nullptr, kHelpTexts[1]},
                                      {kContentTextId, nullptr, kHelpTexts[2]},
                                      {kContentTextId, nullptr, kHelpTexts[3]}};
  static const ContentRef* const kList[4] = {&kRefs[0], &kRefs[1], &kRefs[2], &kRefs[3]};
  scroll_help_set_pad(c);
  scroll_help_open(kList, 4);
}

// Gives the input of controller c to record t. side_select_input calls it with controller 0 on the
// cursor's row and with every other controller on its own row, so two controllers can work the
// same record in one pass.
void record_input(int c, int t) {
  SideSelect& s = g_side_select;
  PadSideRecord* r = recs();
  if (r[t].edit_mode == 0) {
    if (g_menu_words.button[c] == kMenuEdit) {
      SD_call(kSoundMenuDecide);
      s.saved_label_kinds[t] = r[t].label_kind;
      // Both records are marked. The mark on t turns its input into label editing; the mark on c
      // holds the cursor still when c is 0 and keeps an owner from accepting or leaving the screen
      // meanwhile.
      r[c].edit_mode = r[t].edit_mode = 1;
      s.dirty |= kDirtyLabels;
      return;
    }
    if (g_menu_words.button[c] == kMenuHelp) {
      open_side_select_help(c);
      return;
    }
    move_record(c, t);
    // Controller 0 can move another record or edit its label through the cursor, but control
    // options answer just to the record's own controller.
    if (c == t) adjust_control_option(c);
    return;
  }
  if (edit_label_input(t, c) == 1) {
    r[c].edit_mode = r[t].edit_mode = 0;
    // The edit may have been started by controller 0 through the cursor and ended by the record's
    // own controller. Without this, record 0 would stay marked and the cursor would be stuck.
    if (r[0].edit_mode && t == s.cursor) r[0].edit_mode = 0;
    s.dirty |= kDirtyPositions | kDirtyLabels;
  } else if (g_menu_words.button[c] == kMenuHelp) {
    open_side_select_help(c);
  }
}

// Some controller pressed the extra button, outside the front end and with
// no help window open.
bool square_pressed_anywhere() {
  if (in_front_end() || scroll_help_is_open()) return false;
  for (int c = 0; c < kPadSideRecords; ++c)
    if (g_menu_words.button[c] == kMenuExtra) return true;
  return false;
}

// Resolves a clash of fixed figures: record n moves to the highest place no
// kind-1 record of its side uses.
void resolve_figure_clash(PadSideRecord* r, int n) {
  const std::int8_t p = r[n].side_position;
  // A fixed figure matters just at place 1 with control option 0; other records have nothing to
  // clash with.
  if (std::abs(p) != 1 || r[n].control_option != 0) return;
  bool clash = false;
  for (int i = 0; i < kPadSideRecords; ++i)
    if (i != n && r[i].side_position == p && r[i].control_option == 0 && r[i].figure_choice == r[n].figure_choice)
      clash = true;
  if (!clash) return;
  // Counts down from place 10 and passes over every choice held on this side, even by records that
  // switch figures. Eight records cannot use up eleven places, so a free one is found. If records
  // 0 and 2 both hold 10 and the others hold lower places, the one being resolved gets the highest
  // place still free.
  for (int f = 10; f >= 0; --f) {
    bool used = false;
    for (int i = 0; i < kPadSideRecords; ++i) used = used || (r[i].side_position == p && r[i].figure_choice == f);
    if (!used) {
      r[n].figure_choice = static_cast<std::uint8_t>(f);
      return;
    }
  }
}

// The column of a place: -1 left, 0 centre, 1 right.
int column_of(std::int8_t p) {
  if (p == 0 || p == kSideUnplugged) return 0;
  return p < 0 ? -1 : 1;
}

// Places 1 and 3 count as a player; 2 and 11 do not, since they need one of those beside them.
bool side_has_player(const PadSideRecord* r, int sign) {
  return someone_at(r, -1, static_cast<std::int8_t>(sign), static_cast<std::int8_t>(3 * sign));
}

// Which of a record's arrows show.
void arrows_of(const PadSideRecord* r, int i, bool shown[2]) {
  const std::int8_t p = r[i].side_position;
  shown[0] = shown[1] = true;
  if (p == kSideUnplugged) {
    // An unplugged record can be moved just to a side with a player, because move_record sends it
    // back from any other; the arrows follow that same test.
    shown[0] = side_has_player(r, -1);
    shown[1] = side_has_player(r, 1);
  }
  if (p == -kSideHeld) shown[0] = false;
  if (p == kSideHeld) shown[1] = false;
  // With moves locked the arrows go, except during a label edit, where left and right still change
  // the label kind.
  if (g_side_select.moves_locked == 1 && r[i].edit_mode == 0) shown[0] = shown[1] = false;
  if (mode() == 5 && !(in_front_end() && g_front_end.main_menu_choice[1] != 0)) {
    shown[0] = i == 0 && p == -1 && someone_at(r, 0, -3, -3);
    shown[1] = i == 0 || p == 0;
  } else if (competition_mode()) {
    const bool left = r[0].side_position == -1 || r[0].side_position == -3;
    shown[0] = !left && (i == 0 || p == 0);
    shown[1] = left && (i == 0 || p == 0);
    if (i == 0 && p == -1 && someone_at(r, 0, -3, -3)) shown[0] = true;
    if (i == 0 && p == 1 && someone_at(r, 0, 3, 3)) shown[1] = true;
  }
}

// Blue tones mark side 0 and red ones side 1, paler at place 2; place 3 is gold on both sides. The
// default grey takes 10 and 11.
Rgba marker_colour(std::int8_t p) {
  switch (std::abs(p)) {
    case 1: return p < 0 ? Rgba{30, 90, 190, 255} : Rgba{190, 40, 40, 255};
    case 2: return p < 0 ? Rgba{110, 150, 215, 255} : Rgba{215, 120, 120, 255};
    case 3: return Rgba{220, 180, 40, 255};
    case 0: return Rgba{235, 235, 235, 255};
    default: return Rgba{120, 120, 120, 255};
  }
}

// Turns a missing text into an empty string, because the callers pass the result to %s, which must
// not get a null pointer.
const char* text_or_blank(std::uint32_t id) {
  const char* t = text_of(id);
  return t ? t : "";
}

}  // namespace

// For kind 1 the result points into the record itself, so it lasts no longer than the record and
// changes with its name.
const char* record_label(const PadSideRecord& r) {
  if (r.label_kind == 1) return r.name;
  return text_or_blank(kLabelTexts[r.label_kind & 3]);
}

// Options 2 to 9 join the common word with entry option - 2 of the number texts: option 2 takes
// entry 0 and option 9 entry 7. Anything above 9 gives an empty string. A text too long for the
// buffer is cut but still terminated.
void control_option_label(int option, char* out, int size) {
  if (size <= 0) return;
  if (option == 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", text_or_blank(kFixedFigureText));
  else if (option == 1) std::snprintf(out, static_cast<std::size_t>(size), "%s", text_or_blank(kFirstSwitchText));
  else if (option <= 9)
    std::snprintf(out, static_cast<std::size_t>(size), "%s %s", text_or_blank(kSwitchText),
                  text_or_blank(kOptionNumberTexts[option - 2]));
  else out[0] = 0;
}

void toggle_label(int toggle, char* out, int size) {
  if (size <= 0) return;
  std::snprintf(out, static_cast<std::size_t>(size), "%s %s", text_or_blank(kToggleCaptionText),
                text_or_blank(kToggleTexts[toggle & 1]));
}

Rgba option_colour(int option) {
  // Style 4 (dim) for the fixed figure, style 2 (bright) for the others.
  return option == 0 ? Rgba{150, 170, 200, 255} : Rgba{255, 255, 255, 255};
}

// Outside the front end this runs a fresh search for fixed figures and clears the flag after
// reading it. Code that wants the flag must therefore call find_fixed_figures itself first, as
// step 2 does.
int side_select_guides() {
  if (scroll_help_is_open()) return kGuidesHelpOpen;
  if (in_front_end()) return kGuidesPlain;
  find_fixed_figures();
  const int type = fixed_figure_present() == 1 ? kGuidesFixedFigure : kGuidesPlain;
  clear_fixed_figure_present();
  return type;
}

namespace {

// Brings the whole picture in line with the records. It also slides the markers a little further,
// so it has to be called repeatedly even when no record has changed.
void side_select_redraw() {
  SideSelect& s = g_side_select;
  if (!g_face.root) return;
  const PadSideRecord* r = recs();
  for (int i = 0; i < kPadSideRecords; ++i) {
    SideSelectRow& row = g_face.rows[i];
    const std::int8_t p = r[i].side_position;
    const float y = kRowTop + kRowPitch * static_cast<float>(i);
    const float target = kColumnX * static_cast<float>(column_of(p));
    row.x = approach_value(row.x, target, kMarkerSpeed);
    const bool cursor = i == s.cursor;
    // The cursor colour wins over the edit colour when a row has both.
    const Rgba frame = cursor ? Rgba{255, 215, 60, 200} : r[i].edit_mode ? Rgba{120, 200, 120, 200} : Rgba{20, 30, 60, 170};
    set_sprite_rect(row.frame, -kRowHalf, y, 2 * kRowHalf, kRowHeight);
    const std::uint8_t fc[4] = {frame.r, frame.g, frame.b, frame.a};
    set_sprite_colour(row.frame, fc);
    const Rgba mc = marker_colour(p);
    const std::uint8_t m[4] = {mc.r, mc.g, mc.b, mc.a};
    set_sprite_colour(row.marker, m);
    set_sprite_rect(row.marker, row.x - kMarkerW / 2, y + 3, kMarkerW, kMarkerH);
    place_node(row.number, {row.x - kMarkerW / 2, y + 3, kMarkerW, kMarkerH});
    bool shown[2];
    arrows_of(r, i, shown);
    for (int a = 0; a < 2; ++a) {
      set_sprite_visible(row.arrows[a], shown[a] ? 1 : 0);
      // The arrows keep 40 units from the marker's centre, so the left one starts a further arrow
      // width out: with the marker at 0 they start at -50 and 40.
      const float ax = a == 0 ? row.x - kArrowGap - kArrowW : row.x + kArrowGap;
      set_sprite_rect(row.arrows[a], ax, y + 8, kArrowW, 14);
    }
    set_text_node_string(row.label, record_label(r[i]));
    // The option and toggle are hidden at other places, matching adjust_control_option, which
    // ignores those records.
    const bool plays = std::abs(p) == 1;
    set_node_visible(row.option, plays ? 1 : 0);
    set_node_visible(row.toggle, plays ? 1 : 0);
    if (plays) {
      char option[96], toggle[96];
      control_option_label(r[i].control_option, option, sizeof option);
      toggle_label(r[i].control_toggle, toggle, sizeof toggle);
      set_text_node_string(row.option, option);
      set_text_node_string(row.toggle, toggle);
      const Rgba oc = option_colour(r[i].control_option);
      const std::uint8_t c[4] = {oc.r, oc.g, oc.b, oc.a};
      set_text_node_colour(row.option, c);
      set_text_node_colour(row.toggle, c);
    }
  }
  s.dirty = 0;
  screen_text(kHelpLineText);
  // Chosen again at each redraw, because opening the help window or changing a control option can
  // call for other guides.
  set_screen_guides(side_select_guides());
}

// Builds the nodes for all rows; if the root cannot be made, the screen still runs but draws no
// rows. Texts that need no later move get their place here, the rest at the redraw.
void open_face() {
  g_face = SideSelectFace{};
  g_face.root = create_screen_root({0, 0, 0, 0}, kFaceDepth, 0);
  if (!g_face.root) return;
  UiNode* texts = create_screen_group(g_face.root, kFaceDepth - 10, nullptr);
  char number[8];
  for (int i = 0; i < kPadSideRecords; ++i) {
    SideSelectRow& row = g_face.rows[i];
    row.holder = create_sprite_holder(g_face.root, 2, nullptr);
    row.frame = add_colour_sprite(row.holder, {0, 0, 0, 0}, Rgba{20, 30, 60, 170});
    row.marker = add_colour_sprite(row.holder, {0, 0, kMarkerW, kMarkerH}, Rgba{235, 235, 235, 255});
    for (Sprite*& a : row.arrows) a = add_colour_sprite(row.holder, {0, 0, kArrowW, 14}, Rgba{255, 255, 255, 255});
    std::snprintf(number, sizeof number, "%dP", i + 1);
    row.number = add_text(texts, {0, 0, kMarkerW, kMarkerH}, number, Rgba{0, 0, 0, 255});
    if (row.number) set_text_node_format(row.number, 1);
    const float y = kRowTop + kRowPitch * static_cast<float>(i);
    row.label = add_text(texts, {kLabelX, y + 3, kLabelW, kMarkerH}, "", Rgba{255, 255, 255, 255});
    if (row.label) set_text_node_fit(row.label);
    row.option = add_text(texts, {kOptionX, y + 1, kOptionW, kOptionLine}, "", Rgba{255, 255, 255, 255}, kOptionFont);
    row.toggle = add_text(texts, {kOptionX, y + 1 + kOptionLine, kOptionW, kOptionLine}, "", Rgba{255, 255, 255, 255},
                          kOptionFont);
    for (UiNode* n : {row.option, row.toggle})
      if (n) set_text_node_fit(n);
    // Starts the marker at its place, so opening the screen shows no slide from the centre.
    row.x = kColumnX * static_cast<float>(column_of(recs()[i].side_position));
  }
}

// Clearing the face after freeing keeps a second close from freeing the same root again.
void close_face() {
  free_node(g_face.root);
  g_face = SideSelectFace{};
}

// Needs the connected mask to be fresh, which side_select_step sees to. Positions are settled
// first, by connection and then by the mode's rules, before they are saved for going back.
void side_select_open() {
  SideSelect& s = g_side_select;
  s.cursor = 0;
  for (PadSideRecord& r : s.records) r.edit_mode = 0;
  std::int8_t before[kPadSideRecords];
  for (int i = 0; i < kPadSideRecords; ++i) {
    // Taken before the connection is tracked, since the rules may have to put record 0 back to it.
    before[i] = s.records[i].side_position;
    track_pad_connection(i);
  }
  for (int j = 0; j < kPadSideRecords; ++j)
    if (competition_mode() || mode() == 5) side_rules(j, before[j]);
  load_side_options();
  // Must follow the loading, which can bring in a stored option of 0.
  if (s.option_floor == 1)
    for (PadSideRecord& r : s.records)
      if (r.control_option == 0) r.control_option = 1;
  // Saves the positions as the screen opens, after the rules, so going back cannot bring in a
  // place the mode forbids.
  save_or_restore_positions(0);
  snapshot_figure_modes();
  open_face();
  show_menu_header(kHeaderText);
  s.dirty = kDirtyPositions | kDirtyOptions | kDirtyCursor | kDirtyLabels;
  side_select_redraw();
}

int side_select_close() {
  SideSelect& s = g_side_select;
  close_face();
  // Accepting turns the records into controller rows and stores them. Going back restores the
  // positions but keeps the edited label kinds; changed control options are not written to the pad
  // slots.
  if (s.result == 2) {
    commit_side_assignment();
  } else {
    save_or_restore_positions(1);
    apply_label_kinds();
  }
  g_front_end.screen_result = static_cast<std::uint8_t>(s.result);
  clear_fixed_figure_present();
  // The lock and the option floor hold for one opening, so whoever wants them has to set them
  // before the next one.
  s.moves_locked = 0;
  s.option_floor = 0;
  return 1;
}

}  // namespace

void reset_side_select() {
  g_side_select = SideSelect{};
  g_side_menu_pad[0] = 0;
  g_side_menu_pad[1] = 1;
  close_face();
}

std::uint32_t side_record_pad_bit(int i) { return i >= 0 && i < kPadSideRecords ? kPadBits[i] : 0; }

// Follows one controller being unplugged or plugged in. On the change to connected the record
// returns to its place at the last assignment: one assigned to -1, pulled out and put back, is at
// -1 again. If that place was 10 or 11 on either side, it goes to the centre.
void track_pad_connection(int i) {
  SideSelect& s = g_side_select;
  PadSideRecord& r = s.records[i];
  const bool on = connected(i);
  if (!on) {
    // An unplugged record can be put at 11 or -11 by controller 0. This runs on every pass, so
    // without the exception it would be pulled away again at once.
    if (r.side_position != -11 && r.side_position != 11) r.side_position = kSideUnplugged;
  } else if (s.was_connected[i] == 0) {
    const std::int8_t last = s.last_positions[i];
    r.side_position = (last == 10 || last == 11 || last == -11) ? kSideCentre : last;
  }
  s.was_connected[i] = on ? 1 : 0;
}

// Saves all positions when restore is 0, else puts them back. A record that is now at 10 or 11
// takes the saved value as it was. For others, places saved while unplugged are translated: 10
// becomes 0, 11 becomes 2 and -11 becomes -2.
void save_or_restore_positions(int restore) {
  SideSelect& s = g_side_select;
  for (int i = 0; i < kPadSideRecords; ++i) {
    std::int8_t& p = s.records[i].side_position;
    if (restore == 0) {
      s.saved_positions[i] = p;
      continue;
    }
    const std::int8_t v = s.saved_positions[i];
    if (p == 10 || p == 11 || p == -11) p = v;
    else p = v == 10 ? 0 : v == 11 ? 2 : v == -11 ? -2 : v;
  }
}

// Works one pass of input and returns 0 to stay, 1 to go back or 2 to accept. The owner is picked
// before any record moves, so a move in this pass cannot change whose button ends it.
int side_select_input() {
  SideSelect& s = g_side_select;
  const int owner = screen_owner_pad();
  s.connected = connected_pad_mask();
  PadSideRecord* r = recs();
  if ((g_menu_words.dir[0] & (kMenuUp | kMenuDown)) && r[0].edit_mode == 0) {
    // Adding 7 modulo 8 is a step up with wrap-around: from row 0 to (0 + 7) % 8 = 7.
    s.cursor = static_cast<std::int16_t>((s.cursor + ((g_menu_words.dir[0] & kMenuDown) ? 1 : 7)) % 8);
    SD_call(kSoundMenuCursor);
    s.dirty |= kDirtyCursor;
  }
  record_input(0, s.cursor);
  for (int i = 1; i < kPadSideRecords; ++i) record_input(i, i);
  if (r[owner].edit_mode == 0 && !scroll_help_is_open()) {
    if (g_menu_words.button[owner] == kMenuDecide) {
      SD_call(kSoundMenuDecide);
      return 2;
    }
    if (g_menu_words.button[owner] == kMenuBack) {
      SD_call(kSoundMenuBack);
      return 1;
    }
  }
  return 0;
}

namespace {

// Steps 5 and 7: the screen covered and closed before the fixed-figure
// hand-off; step 5 also drops the guides and the groups' flag.
bool close_for_handoff(bool reopen) {
  screen_text(kHelpLineOff);
  const bool in_build = get_system_mode(0) == kModeMatchStart;
  // The step is repeated until the fade reports it is done; until then the picture stays up and
  // nothing is closed.
  if (!start_screen_fade(in_build ? screen_cover_texture() : kCoverFade)) return false;
  // Both steps are reached with the result at 2, so this close commits the assignment, which the
  // bindings and the hand-off then build on.
  side_select_close();
  if (reopen) g_figure_handoff.from_groups = 0;
  clear_pad_bindings();
  clear_module_slot(kMenuModule);
  if (reopen) set_screen_guides(kFreeGuides);
  return true;
}

}  // namespace

// Advances the screen by one step and returns 0 while it is still running, then 1 for back or 2
// for accepted. The usual path is 0, 1, 2, 10, 11. Steps 5 and 6 visit the fixed-figure choice and
// reopen the screen; 7 and 8 visit it on the way out.
int side_select_step() {
  SideSelect& s = g_side_select;
  switch (s.step) {
    case 0:
      // Opening tracks every controller's connection, so the mask has to be read first.
      s.connected = connected_pad_mask();
      side_select_open();
      s.result = 0;
      s.step = 1;
      return 0;
    case 1:
      side_select_redraw();
      if (update_screen_fade()) s.step = 2;
      return 0;
    case 2:
      side_select_redraw();
      s.result = side_select_input();
      if (square_pressed_anywhere()) {
        find_fixed_figures();
        snapshot_figure_modes();
        if (fixed_figure_present() == 1) {
          SD_call(kSoundMenuDecide);
          commit_side_assignment();
          clear_pad_bindings();
          // Makes the close in step 5 commit the records; any other result would restore the
          // positions saved at opening.
          s.result = 2;
          s.step = 5;
          return 0;
        }
      }
      // Drawn again after the input, so a move shows in the same pass.
      side_select_redraw();
      if (s.result == 1 || s.result == 2) s.step = 10;
      return 0;
    case 5:
      if (close_for_handoff(true)) s.step = 6;
      return 0;
    case 6:
      if (figure_handoff_step() == 1) {
        build_pad_bindings();
        // Back to the opening step, which also sets the result to 0, so the player has to accept
        // the screen anew.
        s.step = 0;
      }
      return 0;
    case 7:
      if (close_for_handoff(false)) s.step = 8;
      return 0;
    case 8:
      if (figure_handoff_step() == 1) {
        build_pad_bindings();
        g_figure_handoff.from_groups = 0;
        s.step = 0;
        // The screen was closed in step 7, so the kept result is returned directly instead of
        // opening again.
        return s.result;
      }
      return 0;
    case 10:
      note_figure_mode_change();
      // Accepting outside the front end goes through the fixed-figure choice first if the figure
      // modes have changed; going back skips it.
      if (s.result == 2 && !in_front_end() && figure_mode_changed() == 1) {
        clear_pad_bindings();
        s.step = 7;
        return 0;
      }
      screen_text(kHelpLineOff);
      // In the front end the screen fades out with the current cover.
      if (start_screen_fade(in_front_end() ? screen_cover_texture() : kCoverFade)) s.step = 11;
      return 0;
    case 11: {
      side_select_close();
      s.step = 0;
      return s.result;
    }
    default: return 0;
  }
}

// Rebuilds the controller rows from the record positions. The order counts: rows are claimed
// first, then given their control modes, and the links between rows come last because they depend
// on both.
void assign_pads_to_sides(PadSideRecord* r) {
  SideSelect& s = g_side_select;
  ControllerSlot* rows = g_controller_slots.rows;
  for (int j = 0; j < kControllerRows; ++j) {
    rows[j].controller_index = kNoController;
    rows[j].team_index = 255;
    rows[j].next_row = 255;
  }
  // Bit 1 stands for side 0 and bit 2 for side 1, so 3 means both are taken. competition_side_rule
  // relies on this value.
  s.human_sides = static_cast<std::uint8_t>((someone_at(r, -1, -1, -3) ? 1 : 0) + (someone_at(r, -1, 1, 3) ? 2 : 0));
  s.kind3_pad[0] = s.kind3_pad[1] = 255;
  // Counting down leaves the lowest-numbered record at place 3 as the side's choice; 255 means
  // none.
  for (int i = kPadSideRecords - 1; i >= 0; --i) {
    if (r[i].side_position == -3) s.kind3_pad[0] = static_cast<std::uint8_t>(i);
    if (r[i].side_position == 3) s.kind3_pad[1] = static_cast<std::uint8_t>(i);
  }
  for (int j = 0; j < kPadSideRecords; ++j) {
    const int p = r[j].side_position, a = std::abs(p);
    // Place 3 claims no row: such a controller is known just through kind3_pad, which
    // menu_pad_of_side reads.
    if (p == 0 || p == 10 || a == 3) continue;
    if (a != 1 && a != 2 && a != 11) continue;
    // At place 1 the row belongs to the record's own controller; at 2 and 11 it is given the
    // shared assist index.
    rows[j].controller_index = a == 1 ? static_cast<std::uint8_t>(j) : kAssistController;
    rows[j].team_index = p >= 0 ? 1 : 0;
  }
  for (int j = 0; j < kControllerRows; ++j) {
    rows[j].mode = 9;
    rows[j].assist = 0;
  }
  for (int c = 0; c < kPadSideRecords; ++c)
    for (int j = 0; j < kControllerRows; ++j)
      if (rows[j].controller_index == c) {
        rows[j].mode = r[c].control_option;
        rows[j].assist = r[c].control_toggle;
      }
  // First row of each side whose mode is not 0, or 255 if the side has none.
  for (int side = 0; side < 2; ++side) {
    s.first_switch_row[side] = 255;
    for (int j = 0; j < kControllerRows && s.first_switch_row[side] == 255; ++j)
      if (rows[j].team_index == side && rows[j].mode != 0) s.first_switch_row[side] = static_cast<std::uint8_t>(j);
  }
  // Going from record 7 down, the higher number gives way: if records 0 and 2 clash, record 2
  // moves and record 0 keeps its choice. This has to come before the choices are copied below.
  for (int n = 7; n >= 0; --n) resolve_figure_clash(r, n);
  std::uint8_t figure[kControllerRows] = {};
  for (int j = 0; j < kControllerRows; ++j)
    if (rows[j].controller_index < kPadSideRecords) figure[j] = r[rows[j].controller_index].figure_choice;
  for (int j = 0; j < kControllerRows; ++j) {
    if (rows[j].team_index > 1) continue;
    if (rows[j].mode == 0) {
      rows[j].squad_slot = figure[j];
      continue;
    }
    // Links the switching rows of a side into a ring. With rows 0, 2 and 5 the links run 0 to 2, 2
    // to 5 and 5 to 0; a row alone links to itself. Fixed rows take a squad slot and stay out of
    // the ring.
    rows[j].next_row = static_cast<std::uint8_t>(j);
    for (int k = 1; k < kControllerRows; ++k) {
      const int q = (j + k) % kControllerRows;
      if (rows[q].team_index == rows[j].team_index && rows[q].mode != 0) {
        rows[j].next_row = static_cast<std::uint8_t>(q);
        break;
      }
    }
  }
  for (int k = 0; k < kControllerRows; ++k) rows[k].marker_kind = r[k].label_kind;
  // Remembered for track_pad_connection, which returns a controller here when it is plugged in
  // again.
  for (int j = 0; j < kPadSideRecords; ++j) s.last_positions[j] = r[j].side_position;
}

// Lowest row of the side whose own controller is connected now, or 255. It asks for a fresh mask,
// as it is also of use while the screen is not running. In mode 5 any row in use, on either side,
// makes the answer controller 0.
std::uint8_t first_player_pad_of_side(int side) {
  const ControllerSlot* rows = g_controller_slots.rows;
  bool any = false;
  for (int j = 0; j < kControllerRows; ++j) {
    if (rows[j].controller_index <= kAssistController) any = true;
    if (rows[j].team_index == side && rows[j].controller_index < kPadSideRecords &&
        (connected_pad_mask() & kPadBits[rows[j].controller_index]))
      return mode() == 5 ? 0 : rows[j].controller_index;
  }
  return mode() == 5 && any ? 0 : 255;
}

// Side 2 means either side: it tries 0, then 1, and falls back to controller 0. Any other number
// outside 0 and 1 gives 255.
std::uint8_t menu_pad_of_side(int side) {
  if (side == 2) {
    const std::uint8_t a = menu_pad_of_side(0);
    if (a != 255) return a;
    const std::uint8_t b = menu_pad_of_side(1);
    return b != 255 ? b : 0;
  }
  if (side != 0 && side != 1) return 255;
  const std::uint8_t a = first_player_pad_of_side(side), b = g_side_select.kind3_pad[side];
  // 255 stands for none and is also the largest value, so the smaller one is a real controller
  // whenever there is one: 255 and 3 give 3.
  return a < b ? a : b;
}

// Picks the controller that may accept or leave the screen. The one that paused the match comes
// first if it is at place 1 or 3, then controller 0 in mode 5 and the competition modes, then the
// lowest record on side 0, then on side 1. With nobody placed it is 0.
std::uint8_t screen_owner_pad() {
  const PadSideRecord* r = g_side_select.records;
  if (g_in_match.pause_state == 1 && g_in_match.pause_pad < kPadSideRecords) {
    const int a = std::abs(r[g_in_match.pause_pad].side_position);
    if (a == 1 || a == 3) return g_in_match.pause_pad;
  }
  if (mode() == 5 || competition_mode()) return 0;
  for (int sign : {-1, 1})
    for (int i = 0; i < kPadSideRecords; ++i)
      if (r[i].side_position == sign || r[i].side_position == 3 * sign) return static_cast<std::uint8_t>(i);
  return 0;
}

int commit_side_assignment() {
  assign_pads_to_sides(g_side_select.records);
  // Stored after the assignment, because resolving clashes may have changed the figure choices.
  store_side_options();
  const std::uint32_t top = get_system_mode(0);
  if (top == kModeFrontEnd || top == kModeInMatch) {
    std::uint8_t a = menu_pad_of_side(0), b = menu_pad_of_side(1);
    // Fills the gaps so both sides end with a controller: 255 and 3 give 3 for both, and 255 for
    // both gives 0 for both.
    if (a == 255) a = b;
    if (a == 255) a = 0;
    if (b == 255) b = a;
    g_side_menu_pad[0] = a;
    g_side_menu_pad[1] = b;
  }
  return 1;
}

// Sets up one or two players without the screen: record 0 on side 0 and, with two, record 1 on
// side 1.
void default_sides_one_or_two(int two) {
  SideSelect& s = g_side_select;
  // Marked as already connected, so the next tracking does not take these controllers for newly
  // plugged in.
  s.was_connected[0] = 1;
  if (two) s.was_connected[1] = 1;
  for (int i = 0; i < kPadSideRecords; ++i) {
    const std::uint8_t* slot = pad_slot_24(i);
    if (slot) {
      s.records[i].control_option = slot[0];
      s.records[i].label_kind = slot[2] & 3;
    }
    s.records[i].side_position = 0;
  }
  s.records[0].side_position = -1;
  if (two) s.records[1].side_position = 1;
  commit_side_assignment();
  // Overrides the choice the commit may just have made, which depends on what is connected.
  g_side_menu_pad[0] = 0;
  g_side_menu_pad[1] = two ? 1 : 0;
}

// Writes four bytes per slot: option, toggle, label kind, figure choice. load_side_options and
// default_sides_one_or_two read the same layout, so the three must change together. Play modes 1
// and 2 leave the slots alone, and a record without a slot is passed over.
void store_side_options() {
  if (mode() == 1 || mode() == 2) return;
  for (int i = 0; i < kPadSideRecords; ++i)
    if (std::uint8_t* slot = pad_slot_24(i)) {
      const PadSideRecord& r = g_side_select.records[i];
      slot[0] = r.control_option;
      slot[1] = r.control_toggle;
      slot[2] = r.label_kind;
      slot[3] = r.figure_choice;
    }
}

// Positions are not part of the stored bytes and stay as they are. In modes 1 and 2 nothing is
// loaded, the name of record 0 included.
void load_side_options() {
  if (mode() == 1 || mode() == 2) return;
  PadSideRecord* r = g_side_select.records;
  get_user_name(r[0].name);
  // Guarantees an end to the name, since record_label hands it out as a plain string.
  r[0].name[sizeof r[0].name - 1] = 0;
  for (int i = 0; i < kPadSideRecords; ++i)
    if (const std::uint8_t* slot = pad_slot_24(i)) {
      // Stored bytes are brought back into range before use.
      r[i].control_option = slot[0] <= 9 ? slot[0] : 9;
      r[i].control_toggle = slot[1] & 1;
      r[i].label_kind = slot[2] & 3;
      r[i].figure_choice = slot[3] <= 10 ? slot[3] : 10;
    }
}

// Makes edited labels count even when the screen is left by going back. The rows get them in every
// mode, the slots outside modes 1 and 2, and just the label byte is written, so other unsaved
// edits stay out of the slots.
void apply_label_kinds() {
  for (int k = 0; k < kControllerRows; ++k) g_controller_slots.rows[k].marker_kind = g_side_select.records[k].label_kind;
  if (mode() == 1 || mode() == 2) return;
  for (int i = 0; i < kPadSideRecords; ++i)
    if (std::uint8_t* slot = pad_slot_24(i)) slot[2] = g_side_select.records[i].label_kind;
}

// Puts record 0 alone on side 0. human_sides is set to match, because the competition rule reads
// it before any assignment has worked it out. The controller rows are not touched until a commit.
void start_side_select() {
  for (PadSideRecord& r : g_side_select.records) r.side_position = 0;
  g_side_select.records[0].side_position = -1;
  g_side_select.human_sides = 1;
}

// Forgets the nodes without freeing them, unlike close_face, so it suits a point where their
// memory is given up as a whole; with the picture still in use they would be lost.
void reset_side_select_face() {
  g_face = SideSelectFace{};
}
