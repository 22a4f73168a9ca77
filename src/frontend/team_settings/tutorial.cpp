// The guided help of a side (the last item of the side's main menu).
//
// How it works. Starting saves the side's data, its ten memory slots, the
// list's marked row and the side's input byte, and puts the side on its
// scripted pad stream (253 for side 0, 254 for side 1): from then on the
// side's pages read only what a topic's script plays, while the help itself
// reads the saved controller. Every topic is a table of steps: text windows
// that the user pages through, questions, and steps whose recorded pad
// input drives the real pages. Before a topic starts and after it ends the
// side is put back on its main menu with nothing open, and the data is
// reset to the demonstration set-up; when the help ends, data, slots,
// marked row and controller are restored, so the help never changes what
// the user set up.
//
// Page states (tutorial_page):
//   0  build the caption layer and the topic menu
//   1  topic menu: back ends the help, confirm runs a topic
//   2  a topic runs (tutorial_run_script); the caption blinks
//
// Script states (tutorial_run_script):
//   0, 1  enter the current step (its set-up, the redraw; open its window)
//   2  text window: back asks whether to quit, confirm reveals or goes on,
//      right and left browse the pages already revealed
//   3  start the step's pad script      4  wait until it has played
//   5  quit question                    6  question step
//   7  topic finished
#include "frontend/team_settings/tutorial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/instruction_pages.h"
#include "frontend/team_settings/memory_page.h"
#include "frontend/team_settings/strategy_pages.h"
#include "frontend/team_settings/tactic_panels.h"
#include "frontend/team_settings/team_settings.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

constexpr std::uint32_t kCaptionText = 0x3f0019, kQuitQuestion = 0x10c0008, kContinueText = 0x670012;
constexpr std::uint32_t kPlaceholderText = 0x67000b;
constexpr std::uint32_t kTutorialTopicTexts = 0x3e0000;
constexpr Rgba kCaptionColour{249, 165, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kGrey{128, 128, 128, 255};
constexpr Rgba kMenuPanel{180, 180, 180, 235}, kCursorBar{20, 60, 140, 255}, kHint{20, 60, 140, 255};
constexpr float kMenuRow = 18, kMenuWidth = 240, kLine = 16;
// The caption is updated when the count is a multiple of 16 and shown when count / 10 is odd. Over
// the counts 0, 16, 32, 48 and 64 that gives hidden, shown, shown, hidden, hidden, and the pattern
// repeats every 80.
constexpr int kBlinkPeriod = 16, kBlinkHalf = 10;
constexpr float kWindowDepth = kSettingsDepth - 60;
// Size of a line buffer with its terminating zero; longer text is cut when the button name is put
// in.
constexpr int kLineBytes = 96;
constexpr std::uint32_t kHelpMarkedRows = 0xf;  // rows 0..3 stand marked while the help runs

TutorialScreen g_tutorials[2];

// The side's own controller field names the scripted stream during the help, so input meant for
// the help must come from here. Reading the side's field instead would let a recorded script page
// through its own windows.
std::uint8_t real_input(const TutorialScreen& t) { return t.saved_input; }

// The measuring callback takes a pointer as user data; the font number itself is packed into it,
// so there is no object that has to stay alive.
void* label_font_user() { return reinterpret_cast<void*>(static_cast<std::intptr_t>(label_font())); }

bool is_text_step(const TutorialStep* s) { return s->kind == kStepFirstText || s->kind == kStepText; }

// Rounds up, so a partly filled last page counts: 23 lines at 11 per page give (23 + 10) / 11 = 3.
// Empty text still makes one page. The width and break mode must match those in draw_window, or
// the count and the drawn pages drift apart.
int page_count(const TutorialScreen& t, const TutorialStep* s) {
  const Rect r = tutorial_window_rect(t, s->placement);
  const int lines = count_text_lines(get_text(s->text), r.w - 16, font_glyph_measure, label_font_user(),
                                     label_break_mode() != 0);
  const int per_page = std::max(tutorial_lines_per_page(r), 1);
  return std::max((lines + per_page - 1) / per_page, 1);
}

// One line of the page with the confirm button's name in place of the
// placeholder.
void line_with_button_name(char* line, int pad_layout) {
  const char* placeholder = get_text(kPlaceholderText);
  // An empty placeholder would match at the start of any line and put the name there.
  if (!placeholder || !*placeholder) return;
  // The search covers one wrapped line and stops at the first match, so a placeholder split over
  // two lines stays as it is.
  char* at = std::strstr(line, placeholder);
  if (!at) return;
  char rest[kLineBytes];
  // The tail is copied out first because writing the name at `at` overwrites it, and snprintf must
  // not read from the buffer it writes.
  std::snprintf(rest, sizeof rest, "%s", at + std::strlen(placeholder));
  // Bytes left from the placeholder to the end of the buffer: a match at offset 20 leaves 76.
  const std::size_t room = kLineBytes - static_cast<std::size_t>(at - line);
  std::snprintf(at, room, "%s%s", settings_text_or_blank(confirm_button_text(pad_layout)), rest);
}

// The caption and arrows hang under the window node, so their pointers are cleared with it and
// cannot be used after it is gone.
void free_window(TutorialScreen& t) {
  free_node(t.window);
  t.continue_caption = nullptr;
  t.arrows[0] = t.arrows[1] = nullptr;
}

// True when the user stands on the furthest page revealed so far; confirm acts only there, and
// browsing right stops there.
bool newest_shown(const TutorialScreen& t) { return t.shown == t.step && t.page == t.newest_page; }
bool first_page_shown(const TutorialScreen& t) { return t.page == 0 && t.shown == t.first; }

// The window with page `t.page` of step `t.shown`.
void draw_window(TutorialScreen& t) {
  // The window is rebuilt from nothing on each page change, so the old one has to go first.
  free_window(t);
  const TutorialStep* s = t.shown;
  const Rect r = tutorial_window_rect(t, s->placement);
  t.window = create_screen_root(r, kWindowDepth);
  if (!t.window) return;
  UiNode* holder = create_sprite_holder(t.window, 2, nullptr);
  add_frame_patch(holder, {0, 0, r.w, r.h});
  const char* text = get_text(s->text);
  const float width = r.w - 16;
  const int per_page = std::max(tutorial_lines_per_page(r), 1);
  char line[kLineBytes];
  for (int i = 0; i < per_page; ++i) {
    const int n = t.page * per_page + i;
    if (n >= count_text_lines(text, width, font_glyph_measure, label_font_user(), label_break_mode() != 0)) break;
    copy_text_line(line, text, n, kLineBytes, width, font_glyph_measure, label_font_user(), label_break_mode() != 0);
    // The name goes in after wrapping, so line breaks and page counts are those of the text with
    // the placeholder, whatever the pad layout.
    line_with_button_name(line, t.screen ? t.screen->work.button_glyph : 0);
    add_text(t.window, {8, 8 + kLine * static_cast<float>(i), width, kLine}, line, kBlack, label_font());
  }
  // This caption runs from r.w - 88 to r.w - 8 and so overlaps the right arrow at r.w - 16. Their
  // visibility below is exactly opposite, so the two never show together.
  t.continue_caption = add_text(t.window, {r.w - 88, r.h - 18, 80, kLine}, settings_text_or_blank(kContinueText), kHint);
  t.arrows[0] = add_text(t.window, {4, r.h - 18, 12, kLine}, "<", kHint);
  t.arrows[1] = add_text(t.window, {r.w - 16, r.h - 18, 12, kLine}, ">", kHint);
  set_node_visible(t.continue_caption, newest_shown(t) ? 1 : 0);
  set_node_visible(t.arrows[1], newest_shown(t) ? 0 : 1);
  set_node_visible(t.arrows[0], first_page_shown(t) ? 0 : 1);
}

// Rebuilds the whole menu for the current cursor and top row. The caller must keep the cursor
// within the 22 rows from top_row, since the bar is placed at their difference.
void draw_menu(TutorialScreen& t) {
  free_node(t.menu);
  const float x = t.side == 0 ? -250 : 10, y = -208;
  const float h = kMenuRow * kTutorialVisibleRows + 4;
  t.menu = create_screen_root({x, y, kMenuWidth, h}, kWindowDepth);
  if (!t.menu) return;
  UiNode* holder = create_sprite_holder(t.menu, 2, nullptr);
  add_colour_sprite(holder, {0, 0, kMenuWidth, h}, kMenuPanel);
  add_colour_sprite(holder, {2, 2 + kMenuRow * static_cast<float>(t.cursor - t.top_row), kMenuWidth - 12, kMenuRow},
                    kCursorBar);
  // The scroll bar follows the top row.
  const float track = h - 4, thumb = track * kTutorialVisibleRows / kTutorialTopics;
  // top_row runs from 0 to 27 - 22 = 5. The track is 396 high and the thumb about 322.7, so top
  // row 5 moves the thumb down by the remaining 73.3 and its end meets the end of the track.
  const float at = (track - thumb) * static_cast<float>(t.top_row) / (kTutorialTopics - kTutorialVisibleRows);
  add_colour_sprite(holder, {kMenuWidth - 8, 2 + at, 6, thumb}, kGrey);
  for (int row = 0; row < kTutorialVisibleRows; ++row) {
    const int topic = t.top_row + row;
    const Rgba c = topic == t.cursor ? kWhite : t.enabled[topic] ? kBlack : kGrey;
    add_text(t.menu, {6, 2 + kMenuRow * static_cast<float>(row), kMenuWidth - 16, kMenuRow},
             settings_text_or_blank(tutorial_topic_text(topic)), c);
  }
}

// The layer covers the full 512 by 448 screen, so positions inside count from the top left corner:
// side 0 has its box at x = 4, side 1 at x = 380. It is built hidden, and tutorial_page blinks it
// while a topic runs.
void build_caption(TutorialScreen& t) {
  free_node(t.caption);
  const Rect all{-256, -224, 512, 448};
  t.caption = create_screen_root(all, kWindowDepth + 10);
  if (!t.caption) return;
  const float x = t.side == 0 ? 4 : 512 - 132;
  UiNode* holder = create_sprite_holder(t.caption, 2, nullptr);
  add_frame_patch(holder, {x, 4, 128, 22});
  add_texture_sprite(holder, {x + 4, 7, 28, 15}, kScreenTexture, settings_icon_uv(0));
  add_text(t.caption, {x + 34, 6, 92, kLine}, settings_text_or_blank(kCaptionText), kCaptionColour);
  set_node_visible(t.caption, 0);
}

// Releases the widgets alone; page state, cursor and the saved copies stay as they are.
void free_all(TutorialScreen& t) {
  free_window(t);
  free_node(t.menu);
  free_node(t.caption);
  free_yes_no_box(&t.question);
}

// Must follow a change to the side's data, because the list, the board and the other side's view
// are refreshed from here and not by the change itself.
void redraw(TutorialScreen& t) {
  if (!t.screen) return;
  TeamSettingsSide& s = *t.screen;
  list_refresh(s.list, &s.work);
  board_load_team(s.board, &s.work);
  mirror_to_other_side(s);
}

// The box is centred in the middle window whatever the step's placement: {-200, -150, 400, 300}
// gives a box at (-100, -50).
void open_question(TutorialScreen& t, std::uint32_t text) {
  const Rect r = tutorial_window_rect(t, 2);
  build_yes_no_box(&t.question, {r.x + r.w / 2 - 100, r.y + r.h / 2 - 50, 200, 100}, kWindowDepth - 10, text);
}

void enter_step(TutorialScreen& t);

// The pointer moves on to the next step, playing the current step's script
// first when it has one.
void next_step(TutorialScreen& t) {
  // A first word of 0 counts as no script. Otherwise the window goes away so the real pages can be
  // seen, and `step` stays on this entry: state 3 still needs its script, and state 4 moves on
  // once it has played.
  if (t.step->script && t.step->script[0].word != 0) {
    free_window(t);
    t.script_state = 3;
    return;
  }
  ++t.step;
  enter_step(t);
}

// Makes t.step current and chooses the script state that handles it. The set-up runs before the
// redraw so that its changes are visible. A kind other than question or end opens as a text
// window, at page 0 with nothing further revealed.
void enter_step(TutorialScreen& t) {
  if (t.step->setup && t.screen) t.step->setup(*t.screen);
  redraw(t);
  switch (t.step->kind) {
    case kStepQuestion:
      free_window(t);
      open_question(t, t.step->text);
      t.script_state = 6;
      return;
    case kStepEnd:
      // Only the state is set here; the clean-up is done by tutorial_run_script, in the same frame
      // where the caller runs it again and otherwise in the next.
      t.script_state = 7;
      return;
    default:
      t.shown = t.step;
      t.page = t.newest_page = 0;
      draw_window(t);
      t.script_state = 2;
      return;
  }
}

// Browsing the revealed pages: right never passes the newest page, left
// never goes before the topic's first page; question steps are skipped.
void browse(TutorialScreen& t, int direction) {
  if (direction > 0) {
    if (newest_shown(t)) return;
    // Pages of an earlier step are all revealed, so its page count is the limit; on the current
    // step newest_page is.
    if (t.page + 1 < page_count(t, t.shown) && !(t.shown == t.step && t.page >= t.newest_page)) {
      ++t.page;
    } else {
      // The search can run up to the current step, which is a text step whenever a window takes
      // input.
      const TutorialStep* s = t.shown + 1;
      while (s < t.step && !is_text_step(s)) ++s;
      if (s > t.step || !is_text_step(s)) return;
      t.shown = s;
      t.page = 0;
    }
  } else {
    if (first_page_shown(t)) return;
    if (t.page > 0) {
      --t.page;
    } else {
      // Going back lands on the last page of the earlier text. With a three-page text, a question
      // and then the current text, left from page 0 skips the question and shows page 2 of the
      // first text.
      const TutorialStep* s = t.shown - 1;
      while (s > t.first && !is_text_step(s)) --s;
      if (!is_text_step(s)) return;
      t.shown = s;
      t.page = static_cast<std::uint8_t>(s == t.step ? t.newest_page : page_count(t, s) - 1);
    }
  }
  // Reached only when the page really changed; the refused moves above return without a sound.
  SD_call(kSoundMenuValue);
  draw_window(t);
}

void text_window_input(TutorialScreen& t) {
  const std::uint8_t source = real_input(t);
  const std::uint32_t pressed = side_buttons_pressed(source);
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    // The text window stays behind the box, so answering no can return to state 2 without drawing
    // it again.
    open_question(t, kQuitQuestion);
    t.script_state = 5;
    return;
  }
  if (pressed & kButtonConfirm) {
    // While an older page is shown confirm does nothing; the user has to browse right to the
    // newest page first.
    if (!newest_shown(t)) return;
    SD_call(kSoundMenuDecide);
    // With three pages, confirm reveals pages 1 and 2, and with newest_page at 2 it leaves the
    // step.
    if (t.newest_page + 1 >= page_count(t, t.step)) {
      next_step(t);
    } else {
      // Both page numbers move together, so the newly revealed page is also the newest one and
      // confirm keeps working.
      t.page = ++t.newest_page;
      draw_window(t);
    }
    return;
  }
  const std::uint32_t d = side_direction_repeat(source);
  if (d & kDirRight) browse(t, 1);
  else if (d & kDirLeft) browse(t, -1);
}

// Returns 1 when the help should end. The data is not restored here; tutorial_side_update does
// that on the result.
int topic_input(TutorialScreen& t) {
  const std::uint8_t source = real_input(t);
  const std::uint32_t pressed = side_buttons_pressed(source);
  if (pressed & kButtonBack) {
    SD_call(kSoundMenuBack);
    free_all(t);
    t.cursor = 0;
    return 1;
  }
  if (pressed & kButtonConfirm) {
    TeamSettingsSide& s = *t.screen;
    // Topic 1 has its own script while a set piece waits for its taker.
    const int second_flag = t.saved_work.edit.taker_count != 0;
    // The flag above is read from the saved data because tutorial_reset_data has set taker_count
    // to 0 in the live data.
    const TutorialStep* script = tutorial_topic_script(t.cursor, t.entry_mode, second_flag);
    if (!t.enabled[t.cursor] || !script) {
      SD_call(kSoundMenuRefused);
      return 0;
    }
    SD_call(kSoundMenuDecide);
    // The menu is hidden, not freed, and the cursor is kept, so the user comes back to the same
    // topic.
    set_node_visible(t.menu, 0);
    // Close the pages first, then reset the data, then redraw. The screen reset also selects
    // formation set 0, the set that the data reset rebuilds.
    tutorial_reset_screen(s);
    t.first = t.step = t.shown = script;
    tutorial_reset_data(s.work, t.saved_work);
    redraw(t);
    t.script_state = 1;
    t.page_state = 2;
    // Run at once so the first window appears in this frame. The result can be dropped: if the
    // topic is already finished, state 7 remains and is reported again in the next frame.
    tutorial_run_script(t);
    return 0;
  }
  const std::uint32_t d = side_direction_repeat(source);
  // Up and down move one row and stop at the ends without wrapping; right jumps to the last topic
  // and left to the first.
  int c = t.cursor;
  if (d & kDirUp) c = std::max(c - 1, 0);
  else if (d & kDirDown) c = std::min(c + 1, kTutorialTopics - 1);
  else if (d & kDirRight) c = kTutorialTopics - 1;
  else if (d & kDirLeft) c = 0;
  else return 0;
  SD_call(kSoundMenuCursor);
  t.cursor = static_cast<std::uint8_t>(c);
  // Scrolls just far enough to keep the cursor in view: from top row 0, moving to topic 22 gives
  // top row 1, and jumping to topic 26 gives 5.
  if (t.cursor < t.top_row) t.top_row = t.cursor;
  if (t.cursor >= t.top_row + kTutorialVisibleRows) t.top_row = static_cast<std::uint8_t>(t.cursor - kTutorialVisibleRows + 1);
  draw_menu(t);
  return 0;
}

}  // namespace

TutorialScreen& side_tutorial(int side) { return g_tutorials[side & 1]; }

// With `drop` the nodes are not freed, only their pointers forgotten. Either way the saved copies
// are cleared without being put back, so a running help is not undone by this call.
void free_tutorial_widgets(bool drop) {
  for (TutorialScreen& t : g_tutorials) {
    if (!drop) free_all(t);
    t = TutorialScreen{};
  }
}

std::uint32_t tutorial_topic_text(int topic) { return kTutorialTopicTexts + static_cast<std::uint32_t>(topic); }

std::uint32_t confirm_button_text(int pad_layout) {
  // An unlisted layout gives the placeholder text itself, so the replacement leaves the line
  // reading as before.
  switch (pad_layout) {
    case 9: return 0x67000c;
    case 10: return 0x670009;
    case 11: return 0x67000a;
    default: return kPlaceholderText;
  }
}

// Placements wrap modulo 3, so 5 gives the centred window.
Rect tutorial_window_rect(const TutorialScreen& t, int placement) {
  // Over the other half of the screen, so that the side's own pages stay in
  // view; low across the middle; the default, in the centre.
  switch (placement % kTutorialPlacements) {
    case 0: return t.side == 0 ? Rect{90, -150, 160, 200} : Rect{-250, -150, 160, 200};
    case 1: return {-200, 70, 400, 120};
    default: return {-200, -150, 400, 300};
  }
}

// Leaves 16 units for the margins and drops a partial line: the three windows, 200, 120 and 300
// high, hold 11, 6 and 17 lines.
int tutorial_lines_per_page(const Rect& r) { return static_cast<int>((r.h - 16) / kLine); }

// Has to run before the help changes anything, since whatever the side holds now is what the user
// gets back.
void tutorial_save_state(TutorialScreen& t) {
  TeamSettingsSide& s = *t.screen;
  t.saved_work = s.work;
  for (int i = 0; i < kMemorySlotsPerSide; ++i)
    if (s.stored) std::memcpy(t.saved_slots[i], s.stored + static_cast<std::size_t>(i) * kTeamRecordSize, kTeamRecordSize);
  t.saved_marked_row = s.list.marked_row;
  t.saved_shown_marks = s.list.shown_marks;
}

// Undoes tutorial_save_state except for the controller, which the caller must assign from the
// result. Without slot storage the slots are skipped, just as they were when saving.
std::uint8_t tutorial_restore_state(TutorialScreen& t) {
  TeamSettingsSide& s = *t.screen;
  s.work = t.saved_work;
  for (int i = 0; i < kMemorySlotsPerSide; ++i)
    if (s.stored) std::memcpy(s.stored + static_cast<std::size_t>(i) * kTeamRecordSize, t.saved_slots[i], kTeamRecordSize);
  s.list.marked_row = t.saved_marked_row;
  s.list.shown_marks = t.saved_shown_marks;
  return t.saved_input;
}

// Recorded input presses the same buttons each time, so it needs a known starting point. The
// line-up and set-piece takers come from the user's saved data; formation, runs, mentality and
// strategy buttons are fixed. Fields not named here keep their present value.
void tutorial_reset_data(TeamEditWork& w, const TeamEditWork& saved) {
  static constexpr std::uint8_t kMentality[kEditStarters] = {0, 1, 1, 2, 2, 0, 1, 1, 2, 2, 2};
  // Each player's first run direction in the demonstration (0 none).
  static constexpr std::uint8_t kRuns[kEditStarters] = {0, 0, 3, 0, 7, 0, 5, 0, 5, 4, 6};
  if (w.substitutions_left == 0) w.substitutions_left = 1;
  w.free_edit = 0;
  w.edit.pending_count = 0;
  for (auto& pair : w.edit.pending) pair[0] = pair[1] = kEditNone;
  // Takes back any swaps that an earlier topic made in the line-up.
  for (int p = 0; p < kEditPlayers; ++p) slot_at(w, p) = slot_at(saved, p);
  std::memcpy(w.edit.work + lineup::kTakers, saved.edit.work + lineup::kTakers, kSetPieceTakers);
  for (int p = 0; p < w.present_count && p < kEditPlayers; ++p) {
    const std::uint8_t slot = slot_at(w, p);
    // The slot number indexes the two arrays below, so an out-of-range entry such as an empty
    // place is skipped.
    if (slot >= kEditPlayers) continue;
    w.absent[slot] = 0;
    w.on_sheet[slot] = 1;
  }
  w.edit.taker1 = w.edit.taker2 = kEditNone;
  w.edit.taker_count = 0;
  build_formation(&w, formation_set_block(w, 0), 5, 3, 0);
  std::uint8_t* b = current_block(w);
  // Cleared after the formation is built, so that the directions in kRuns are the only run bytes
  // left set.
  std::memset(b + formation::kRunBytes, 0, static_cast<std::size_t>(kRunBlockBytes) * kEditStarters);
  for (int p = 0; p < kEditStarters; ++p) {
    // Each player has a block of kRunBlockBytes with one byte per direction: player 2 with
    // direction 3 sets byte 2 * kRunBlockBytes + 3.
    if (kRuns[p]) b[formation::kRunBytes + static_cast<std::size_t>(kRunBlockBytes * p + kRuns[p])] = 1;
    b[formation::kLines + static_cast<std::size_t>(p)] = kMentality[p];
  }
  b[formation::kMarkingKinds + 2] = 1;
  b[tactics::kMode] = 0;
  b[tactics::kLevel] = 2;
  w.edit.button_mode = 0;
  std::uint8_t* buttons = w.edit.work + lineup::kStrategyButtons;
  buttons[0] = 0, buttons[1] = 1, buttons[2] = 3, buttons[3] = 9;
  w.edit.work[lineup::kStrategyPlayer] = 1;
}

void tutorial_start(TutorialScreen& t, TeamSettingsSide& s) {
  // Old widgets are freed before the struct is overwritten, which would lose their pointers. The
  // fresh struct also starts at page state 0, so the first tutorial_page call builds the caption
  // and menu.
  free_all(t);
  t = TutorialScreen{};
  t.screen = &s;
  t.side = s.side;
  t.entry_mode = s.flags;
  // Data and marks are saved before the reset below, and the controller is read before the
  // scripted stream replaces it; in another order the demonstration state would be saved as the
  // user's.
  tutorial_save_state(t);
  t.saved_input = s.controller;
  s.controller = s.side == 0 ? kScriptStream0 : kScriptStream1;
  tutorial_reset_data(s.work, t.saved_work);
  s.list.shown_marks = kHelpMarkedRows;
  // Every topic starts enabled, but one without a script is still refused when confirmed.
  std::fill(std::begin(t.enabled), std::end(t.enabled), std::uint8_t{1});
  // From here on tutorial_side_update runs the help each frame, until it clears this flag.
  s.help_view = 1;
  side_refresh_views(s);
}

int tutorial_quit_input(TutorialScreen& t) {
  switch (yes_no_input(&t.question, real_input(t))) {
    case 1: return 1;
    case 2: return yes_no_answer(&t.question) == 0 ? 2 : 3;
    default: return 0;
  }
}

// A finished topic calls this function again to reach the clean-up in the same frame. That goes
// one level deep, since the default case never calls back.
int tutorial_run_script(TutorialScreen& t) {
  switch (t.script_state) {
    case 0: case 1:
      enter_step(t);
      return t.script_state == 7 ? tutorial_run_script(t) : 0;
    case 2:
      text_window_input(t);
      return 0;
    case 3:
      script_stream_start(t.side == 0 ? kScriptStream0 : kScriptStream1, t.step->script);
      t.script_state = 4;
      return 0;
    case 4:
      // A stream state of 1 means the recorded input is still playing, and the step waits.
      if (script_stream_state(t.side == 0 ? kScriptStream0 : kScriptStream1) == 1) return 0;
      ++t.step;
      enter_step(t);
      return 0;
    case 5:
      switch (tutorial_quit_input(t)) {
        // Back and no both return to the page that was shown, whose window is still open.
        case 1: case 3:
          free_yes_no_box(&t.question);
          t.script_state = 2;
          return 0;
        case 2:
          free_yes_no_box(&t.question);
          // Yes leaves only this topic: the clean-up below returns 1 and the topic menu comes
          // back.
          t.script_state = 7;
          return tutorial_run_script(t);
        default: return 0;
      }
    case 6:
      switch (tutorial_quit_input(t)) {
        // On a question step yes ends the whole help, unlike the quit question. The data needs no
        // reset here because the saved copy replaces it.
        case 2:
          free_all(t);
          return 2;
        case 1: case 3:
          free_yes_no_box(&t.question);
          // No or back goes on to the next step directly; a script attached to a question step is
          // not played.
          ++t.step;
          enter_step(t);
          return t.script_state == 7 ? tutorial_run_script(t) : 0;
        default: return 0;
      }
    default:
      free_window(t);
      free_yes_no_box(&t.question);
      if (t.screen) {
        tutorial_reset_screen(*t.screen);
        tutorial_reset_data(t.screen->work, t.saved_work);
        redraw(t);
      }
      return 1;
  }
}

int tutorial_page(TutorialScreen& t) {
  switch (t.page_state) {
    case 0:
      build_caption(t);
      t.top_row = 0;
      draw_menu(t);
      redraw(t);
      t.page_state = 1;
      return 0;
    case 1:
      return topic_input(t);
    default: {
      // Scales the frame counter to sixtieths of a second, so the blink keeps its speed: at 30
      // frames per second each frame counts 2. The lower limit of 1 avoids a division by zero.
      const int s = 60 / std::max(frames_per_second(), 1) * static_cast<int>(g_screen_frame_counter);
      if (s % kBlinkPeriod == 0) set_node_visible(t.caption, (s / kBlinkHalf) % 2 == 1 ? 1 : 0);
      switch (tutorial_run_script(t)) {
        case 1:
          set_node_visible(t.menu, 1);
          set_node_visible(t.caption, 0);
          draw_menu(t);
          t.page_state = 1;
          return 0;
        case 2:
          free_all(t);
          t.cursor = 0;
          return 1;
        default: return 0;
      }
    }
  }
}

// Used before and after a topic and when the help ends. A script may stop, or be quit, with any
// page open, so every panel is closed whether or not it is in use.
void tutorial_reset_screen(TeamSettingsSide& s) {
  const int side = s.side & 1;
  close_side_box(s);
  free_yes_no_box(&s.question);
  free_text_box(&s.message);
  free_strategy_list(side_strategy_list(side));
  free_tactic_letters(side_tactic_letters(side));
  free_slot_grid(side);
  release_involved_grid(s);
  free_taker_kind_panel(side);
  free_strategy_marks_and_captions(side);
  // Freeing the root is not enough for these widgets; their state is also set back to defaults so
  // that no old selection or pointer carries over.
  free_node(side_strategy_wheel(side).root);
  side_strategy_wheel(side) = StrategyWheel{};
  free_direction_selector(side_direction_selector(side));
  side_direction_selector(side) = DirectionSelector{};
  free_node(side_opponent_picker(side).root);
  side_opponent_picker(side) = OpponentPicker{};
  free_position_editor(s.editor);
  s.work.edit.formation_set = 0;
  PlayerListPanel& l = s.list;
  list_close_side_view(l);
  list_hide_cursor(l);
  l.marked_row = kNoRow;
  l.first_row = 0;
  l.row_count = kListVisibleRows;
  l.confirm_mode = 1;
  l.list_mode_value = 0;
  list_enable_pages(l, 1);
  list_set_page_index(l, 0);
  std::fill(std::begin(l.row_enabled), std::end(l.row_enabled), std::uint8_t{1});
  set_node_visible(l.root, 1);
  board_set_mode(s.board, 0);
  board_show(s.board, 1);
  side_menu_show(s.menu, 1);
  // Remembered cursor positions are cleared because recorded input moves from the first entry; an
  // old position would make it pick the wrong item.
  std::fill(std::begin(s.cursor_memory), std::end(s.cursor_memory), std::uint8_t{0});
  s.menu_depth = 0;
  s.selected = 255;
  // Comes last, when the old pages are closed and the list, board and menu are back in place.
  side_goto(s, 1);
}

bool tutorial_side_update(TeamSettingsSide& s) {
  if (!s.help_view) return false;
  TutorialScreen& t = side_tutorial(s.side);
  if (!tutorial_page(t)) return false;
  // The screen reset comes before the restore because it clears the marked row and changes the
  // formation set; the other way round it would overwrite what the user had. The views are
  // refreshed after both.
  tutorial_reset_screen(s);
  s.controller = tutorial_restore_state(t);
  s.help_view = 0;
  list_refresh(s.list, &s.work);
  board_load_team(s.board, &s.work);
  mirror_to_other_side(s);
  side_refresh_views(s);
  s.menu.highlight_style = 0;
  return true;
}
