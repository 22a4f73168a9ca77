/*
 * Runs the sound options screen as a small step machine: open, wait for the fade, take input, then
 * cover the screen and close. Opening copies the stored option bytes into rows held to their
 * ranges, input changes the rows and sends output mode and volumes to the sound layer, and closing
 * copies the rows back only for result 2. All steps share one global record, reached through sc(),
 * so the screen can run only once at a time. The same code serves the front end and the pause
 * menu, and top_level_mode() decides the layout, the frame and how the screen ends.
 */
#include "frontend/sound_settings.h"

#include <algorithm>

#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/side_select.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "sound/sound.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"

SoundSettingsScreen g_sound_settings;

namespace {

constexpr int kModeFrontEnd = 4, kModeMatchStart = 5, kModeInMatch = 8, kModeToFrontEndAlt = 15;
constexpr FileId kPauseLayout = 66247;
constexpr int kLayoutEntry = 13;  // the screen's layout in the language's menu bundle
// Items: 0 the rows (set 2), 1 the cursor's place (set 3), 4..6 the sliders.
constexpr int kRowsItem = 0, kCursorItem = 1, kFirstSliderItem = 4, kFirstVolumeRow = 4;
// Points: of the rows item 4..6 the sliders, 10 + row and 20 + row a row's
// arrows; of the cursor item 1 the accept row.
constexpr int kFirstSliderPoint = 4, kLeftArrowPoint = 10, kRightArrowPoint = 20, kCursorPoint = 1;
constexpr std::uint32_t kTitle = 0x60001;
constexpr SoundId kOutputModeOn = 0x82000003, kOutputModeOff = 0x82000004;
constexpr std::uint32_t kCoverPicture = 20240;
constexpr int kGuideSet = 2;
// Row 2's entry is never read: help_text takes that row's text from kRow2Help, by its current
// value.
constexpr std::uint32_t kHelpTexts[kSoundRows] = {0xC80026, 0xCD0006, 0, 0xCD000C, 0xCD0007, 0xCD0008, 0xCD0009};
constexpr std::uint32_t kRow2Help[4] = {0xCD000A, 0xCD0004, 0xCD0003, 0xCD0002};
constexpr std::uint32_t kRow1Values[2] = {0x60004, 0x60005};
constexpr std::uint32_t kRow2Values[4] = {0x12C003A, 0x12C0033, 0x12C0034, 0x12C0035};
constexpr std::uint32_t kRow3Values[3] = {0x60026, 0x60025, 0x6C000B};
constexpr int kFirstValueLabel = 7;
constexpr std::uint8_t kRowIdle[4] = {255, 255, 255, 255};
constexpr std::uint8_t kRowCursor[4] = {255, 208, 64, 255};

// Option bytes of rows 1..6 (row 3 through its display order).
constexpr int kRowByte[kSoundRows] = {-1, 0, 1, 6, 2, 3, 4};
// The first maxima are the last indexes of the value texts above: 1 for row 1, 3 for row 2, 2 for
// row 3. A table that grows needs its maximum here and its clamp in write_value_labels raised too.
constexpr std::int16_t kRowMax[kSoundRows] = {0, 1, 3, 2, 15, 15, 15};
constexpr std::uint8_t kRowWraps[kSoundRows] = {0, 1, 0, 1, 0, 0, 0};

SoundSettingsScreen& sc() { return g_sound_settings; }

bool menus_mode() {
  const std::uint32_t mode = top_level_mode();
  return mode == kModeFrontEnd || mode == kModeMatchStart;
}

void send_volume(int row, int v) {
  if (row == 4) apply_stream_volume_option(v);
  else if (row == 5) apply_bus_volume_option_a(v);
  else if (row == 6) apply_bus_volume_option_b(v);
}

void send_output_mode(int mode) { SD_call(mode != 0 ? kOutputModeOn : kOutputModeOff); }

std::uint32_t help_text(int row) {
  if (row == 2) return kRow2Help[std::clamp<int>(sc().rows[2].value, 0, 3)];
  return kHelpTexts[row];
}

// Labels 7, 8 and 9 show the values of rows 1, 2 and 3. The clamps keep each index inside its text
// table whatever the row holds.
void write_value_labels() {
  SoundSettingsScreen& s = sc();
  LayoutItem** value = s.labels + kFirstValueLabel;
  set_label_string(value[0], text_of(kRow1Values[std::clamp<int>(s.rows[1].value, 0, 1)]));
  set_label_string(value[1], text_of(kRow2Values[std::clamp<int>(s.rows[2].value, 0, 3)]));
  set_label_string(value[2], text_of(kRow3Values[std::clamp<int>(s.rows[3].value, 0, 2)]));
}

// The cursor frame on its row (one row up below a skipped output row) and
// the row's arrows where a step would change the value.
void place_cursor() {
  SoundSettingsScreen& s = sc();
  float top[4] = {};
  if (s.items[kCursorItem]) item_part_rect(s.items[kCursorItem], top, kCursorPoint);
  const int row = s.cursor;
  // With row 1 left out, the rows below it move up one place: cursor 3 is drawn at place 2, which
  // is 2 * top[3] below the first row.
  const int shown_row = s.output_row_skipped && row > 1 ? row - 1 : row;
  move_marker(kRowCursorMarker, top[0], top[1] + static_cast<float>(shown_row) * top[3]);
  const OptionRow& r = s.rows[row];
  // Rows 2 and 4..6 stop at their ends, so an arrow disappears there; rows 1 and 3 wrap and keep
  // both arrows. This must agree with kRowWraps.
  const bool clamped = row == 2 || row >= kFirstVolumeRow;
  const bool left = row != 0 && (!clamped || r.value > 0);
  const bool right = row != 0 && (!clamped || r.value < r.max);
  if (row != 0 && s.items[kRowsItem]) {
    move_marker_to_part(kRowLeftArrow, s.items[kRowsItem], kLeftArrowPoint + row);
    move_marker_to_part(kRowRightArrow, s.items[kRowsItem], kRightArrowPoint + row);
  }
  show_marker(kRowLeftArrow, left);
  show_marker(kRowRightArrow, right);
}

void redraw() {
  SoundSettingsScreen& s = sc();
  for (int row = 0; row < kSoundRows; ++row) set_label_colour(s.labels[row], row == s.cursor ? kRowCursor : kRowIdle);
  // The value labels belong to rows 1..3, hence the i + 1: label 7 is lit together with row 1.
  for (int i = 0; i < 3; ++i) set_label_colour(s.labels[kFirstValueLabel + i], s.cursor == i + 1 ? kRowCursor : kRowIdle);
  write_value_labels();
  // The volume itself is used as the slider's animation number, so a slider needs one for each
  // value 0..15.
  for (int i = 0; i < 3; ++i) set_item_animation(s.items[kFirstSliderItem + i], s.rows[kFirstVolumeRow + i].value);
  place_cursor();
}

void free_items() {
  SoundSettingsScreen& s = sc();
  for (LayoutItem*& l : s.labels) l = free_part_label(l);
  for (LayoutInstance*& i : s.items) i = free_layout_item(i);
  s.layout = nullptr;
  free_row_markers();
}

}  // namespace

// Swaps 1 and 2 and keeps 0, so applying it twice gives the first value back: stored 1 shows as 2,
// and 2 is stored as 1 again. Anything outside 0..2 becomes 0.
int sound_row3_value(int stored) {
  static constexpr int kOrder[3] = {0, 2, 1};
  return stored >= 0 && stored < 3 ? kOrder[stored] : 0;
}

void apply_stored_sound_options() {
  const std::uint8_t* options = sound_options();
  if (!options) return;
  // The indexes 0, 2, 3 and 4 repeat what kRowByte gives rows 1, 4, 5 and 6; both places must
  // change together.
  send_output_mode(options[0]);
  apply_stream_volume_option(options[2]);
  apply_bus_volume_option_a(options[3]);
  apply_bus_volume_option_b(options[4]);
}

void reset_sound_settings() {
  SoundSettingsScreen& s = sc();
  // The items go first, because the assignment below wipes the pointers to them. The replaced menu
  // controller is also put back before its saved value is lost.
  free_items();
  if (s.pad_replaced) g_side_menu_pad[0] = s.saved_side_pad;
  s = SoundSettingsScreen{};
}

void sound_settings_open() {
  SoundSettingsScreen& s = sc();
  const std::uint8_t* options = sound_options();
  for (int row = 0; row < kSoundRows; ++row) {
    OptionRow& r = s.rows[row];
    r = OptionRow{};
    int v = 0;
    if (options && kRowByte[row] >= 0) v = options[kRowByte[row]];
    // The display order is applied before the clamp, so a bad stored byte ends as 0 here, while a
    // volume byte of 20 ends as 15. Without stored options every row starts at 0.
    if (row == 3) v = sound_row3_value(v);
    r.initial = r.value = static_cast<std::int16_t>(std::clamp<int>(v, 0, kRowMax[row]));
    r.initial_max = r.max = kRowMax[row];
    r.wraps = kRowWraps[row];
    r.shown = 1;
  }
  s.output_row_skipped = menus_mode() ? 0 : 1;
  // Row 1 is locked as well as hidden. Its two labels, 1 and 7, are hidden further down, once they
  // exist.
  s.rows[1].locked = static_cast<std::uint8_t>(s.output_row_skipped);
  s.layout = load_layout(top_level_mode() == kModeFrontEnd ? language_bundle_key(kLayoutEntry) : kPauseLayout);
  if (s.layout) {
    static constexpr int kSets[kSoundItems] = {2, 3, 1, 0, 4, 4, 4};
    for (int i = 0; i < kSoundItems; ++i) s.items[i] = create_layout_item(s.layout, kSets[i], 0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) place_at_part(s.items[kRowsItem], kFirstSliderPoint + i, s.items[kFirstSliderItem + i]);
    for (int i = 0; i < kSoundLabels; ++i)
      if (s.items[0]) s.labels[i] = create_part_label(s.items[0], i);
    if (s.output_row_skipped) {
      set_label_visible(s.labels[1], 0);
      set_label_visible(s.labels[kFirstValueLabel], 0);
    }
  }
  // Opened from a match paused by a controller: that controller works the
  // screen, and side 0's menu controller comes back afterwards.
  s.pad_replaced = 0;
  if (g_in_match.pause_state == 1) {
    s.saved_side_pad = g_side_menu_pad[0];
    g_side_menu_pad[0] = g_in_match.pause_pad;
    s.pad_replaced = 1;
  }
  create_row_markers(kValueArrowShape, kValueArrowShape);
  s.cursor = 0;
  s.result = 0;
  if (top_level_mode() != kModeToFrontEndAlt) show_menu_header(static_cast<std::int32_t>(kTitle));
  if (top_level_mode() == kModeInMatch) update_screen_frame(kFrameBackdrop);
  set_screen_guides(kGuideSet);
  screen_text(help_text(0));
  redraw();
}

int sound_settings_input() {
  SoundSettingsScreen& s = sc();
  // Kept from before the input so that cases 5 and 6 can tell a real change of value from an input
  // that left it as it was.
  const int before[kSoundRows] = {s.rows[0].value, s.rows[1].value, s.rows[2].value, s.rows[3].value,
                                  s.rows[4].value, s.rows[5].value, s.rows[6].value};
  const std::int32_t r = option_rows_input(&s.cursor, 0, kSoundRows - 1, s.rows, kSoundRows);
  switch (r) {
    case 1:
      // Backing out from another row only moves the cursor to row 0; the screen is left when the
      // cursor is already there. Accepting below works the same way.
      if (s.cursor != 0) {
        s.cursor = 0;
        break;
      }
      return 1;
    case 2:
      if (s.cursor == 0) return 2;
      s.cursor = 0;
      break;
    case 5:
    case 6: {
      const int row = s.cursor;
      const bool changed = s.rows[row].value != before[row];
      if (row >= 4 && changed) send_volume(row, s.rows[row].value);
      if (row == 1) {
        SD_call(kSoundMenuValue);
        send_output_mode(s.rows[1].value);
      } else if (row == 3 || (changed && (row == 2 || row >= 4))) {
        SD_call(kSoundMenuValue);
      }
      break;
    }
    default: break;
  }
  screen_text(help_text(s.cursor));
  return 0;
}

void sound_settings_close() {
  SoundSettingsScreen& s = sc();
  std::uint8_t* options = sound_options();
  if (s.result == 2 && options) {
    // Starts at row 1 because row 0 has no option byte: its kRowByte entry is -1 and would index
    // before the array.
    for (int row = 1; row < kSoundRows; ++row) {
      int v = s.rows[row].value;
      if (row == 3) v = sound_row3_value(v);  // the order is its own inverse
      options[kRowByte[row]] = static_cast<std::uint8_t>(v);
    }
  }
  // Runs for both results. After an accept it sends what was just stored; after a back it replaces
  // the volumes tried on the screen with the stored ones.
  apply_stored_sound_options();
  free_items();
  if (top_level_mode() != kModeFrontEnd) {
    release_screen_frame();
    clear_menu_header();
    set_screen_guides(kFreeGuides);
  }
  if (s.pad_replaced) g_side_menu_pad[0] = s.saved_side_pad;
  s.pad_replaced = 0;
}

int sound_settings_screen() {
  SoundSettingsScreen& s = sc();
  switch (s.step) {
    case 0:
      sound_settings_open();
      s.step = 1;
      return 0;
    case 1:
      redraw();
      if (update_screen_fade()) s.step = 2;
      return 0;
    case 2:
      redraw();
      s.result = sound_settings_input();
      if (s.result == 1 || s.result == 2) s.step = 3;
      return 0;
    default: {
      const bool front_end = top_level_mode() == kModeFrontEnd;
      // Tried again on each call until the fade starts, so the screen is not taken down before
      // then.
      if (!start_screen_fade(front_end ? kCoverPicture : 1)) return 0;
      if (front_end) update_screen_frame(kFrameSubList);
      sound_settings_close();
      s.step = 0;
      if (!front_end) return 1;
      // The result is still valid here, since closing does not clear it; only the next opening
      // sets it to 0.
      g_front_end.screen_result = static_cast<std::uint8_t>(s.result);
      back_to_main_menu();
      return 0;
    }
  }
}
