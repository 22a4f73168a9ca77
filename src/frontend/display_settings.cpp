/*
 * Runs the display options one frame at a time: open, wait for the fade, take input, save if
 * something changed, then fade out to the main menu. One global record holds the values being
 * edited and a copy of them from the opening, and comparing the two decides whether anything is
 * saved. Window mode, resolution and effect level are handed on only when the player decides,
 * whereas brightness takes effect at each step and so has to be restored on back. The redraw only
 * colours the labels, so code that changes a value must also rewrite their texts.
 */
#include "frontend/display_settings.h"

#include <cstdio>

#include "core/settings.h"
#include "frontend/device_slots.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/menu_window.h"
#include "ui2d/screen_cover.h"

DisplaySettingsWork g_display_settings;

namespace {

constexpr int kLayoutEntry = 5;  // the screen's layout in the language's menu bundle
// Items are indexed by their place in this list, not by set number. Set 0 comes fourth, which is
// why kLabelItem is 3.
constexpr int kItemSets[kDisplayItems] = {3, 1, 2, 0};
constexpr int kLabelItem = 3;  // item of set 0 holds the labels
constexpr float kBackItemLift = 4096.0f;
constexpr int kFirstValueLabel = 5;
constexpr std::uint32_t kTitle = 0x3870001;
constexpr std::uint32_t kSavingText = 0x3870012;
constexpr std::uint32_t kWindowedText = 0x3870008, kFullScreenText = 0x3870007;
constexpr std::uint32_t kEffectTexts[3] = {0x387000B, 0x387000A, 0x3870009};
constexpr std::uint32_t kHelpTexts[kDisplayRows] = {0xC80026, 0x387000D, 0x387000E, 0x387000F, 0x3870010};
constexpr std::uint32_t kCoverPicture = 20239;
constexpr int kGuideSet = 8;
// Layout points: 0..3 the left and 4..7 the right arrows of rows 1..4; 8 the
// accept row, 9 the row under it.
constexpr int kFirstLeftPoint = 0, kFirstRightPoint = 4, kFramePoint = 8, kNextRowPoint = 9;
constexpr std::uint8_t kRowIdle[4] = {255, 255, 255, 255};
constexpr std::uint8_t kRowCursor[4] = {255, 208, 64, 255};

DisplaySettingsWork& w() { return g_display_settings; }

void apply_brightness(std::uint32_t level) { set_brightness(static_cast<int>(level)); }

void write_labels() {
  DisplaySettingsWork& d = w();
  LayoutItem** value = d.labels + kFirstValueLabel;
  set_label_string(value[0], text_of(d.values.windowed ? kWindowedText : kFullScreenText));
  char line[32];
  std::snprintf(line, sizeof line, "%u x %u", d.values.width, d.values.height);
  set_label_string(value[1], line);
  // The level is unsigned, so a negative one has become a very large number; anything above 2
  // shows the middle text instead of reading past the table.
  set_label_string(value[2], text_of(kEffectTexts[d.values.effect_level <= 2 ? d.values.effect_level : 1]));
  std::snprintf(line, sizeof line, "%u", d.values.brightness);
  set_label_string(value[3], line);
}

// A step past either end is refused and the value kept, and the 0 tells the caller that nothing
// changed. The sum is signed so that 0 - 1 is seen as -1 and does not wrap.
int step_clamped(std::uint32_t* value, int direction, int high) {
  const int next = static_cast<int>(*value) + direction;
  if (next < 0 || next > high) return 0;
  *value = static_cast<std::uint32_t>(next);
  return 1;
}

void display_settings_redraw() {
  DisplaySettingsWork& d = w();
  for (int row = 0; row < kDisplayRows; ++row) {
    const std::uint8_t* colour = row == d.cursor_row ? kRowCursor : kRowIdle;
    set_label_colour(d.labels[row], colour);
    // Row 0 has no value, so the value labels run one behind the rows: row 3 uses label 5 + 3 - 1
    // = 7.
    if (row > 0) set_label_colour(d.labels[kFirstValueLabel + row - 1], colour);
  }
  screen_text(kHelpTexts[d.cursor_row]);
  LayoutInstance* item = d.items[kLabelItem];
  if (!item) return;
  float top[4] = {}, next[4] = {};
  item_part_rect(item, top, kFramePoint);
  item_part_rect(item, next, kNextRowPoint);
  // The row height is the distance between points 8 and 9. With those at 100 and 124, row 3 lies
  // at 100 + 3 * 24 = 172.
  move_marker(kRowCursorMarker, top[0], top[1] + static_cast<float>(d.cursor_row) * (next[1] - top[1]));
  // A value's arrows show only where a step would change it.
  bool left = false, right = false;
  switch (d.cursor_row) {
    case 1: left = right = true; break;
    // Adding to the index rather than subtracting from the unsigned count keeps the test right for
    // an empty mode list.
    case 2: left = d.mode_index > 0, right = d.mode_index + 1 < d.mode_count; break;
    case 3: left = d.values.effect_level > 0, right = d.values.effect_level < static_cast<std::uint32_t>(kMaxEffectLevel); break;
    case 4: left = d.values.brightness > 0, right = d.values.brightness < static_cast<std::uint32_t>(kMaxBrightness); break;
    default: break;
  }
  // Row 0 has no arrow points; both flags are false there, so the arrows are hidden where they
  // last stood.
  if (d.cursor_row > 0) {
    move_marker_to_part(kRowLeftArrow, item, kFirstLeftPoint + d.cursor_row - 1);
    move_marker_to_part(kRowRightArrow, item, kFirstRightPoint + d.cursor_row - 1);
  }
  show_marker(kRowLeftArrow, left);
  show_marker(kRowRightArrow, right);
}

}  // namespace

void reset_display_settings() {
  // Labels, items and the saving window are released before the record is wiped, since it holds
  // the only pointers to them used here.
  display_settings_close();
  close_saving_window(&g_display_settings.saving);
  g_display_settings = DisplaySettingsWork{};
}

void read_display_settings(DisplaySettingsWork* work) {
  if (!work) return;
  const auto [width, height] = settings_resolution();
  work->values.windowed = window_is_fullscreen() ? 0 : 1;
  work->values.width = static_cast<std::uint32_t>(width);
  work->values.height = static_cast<std::uint32_t>(height);
  work->values.effect_level = static_cast<std::uint32_t>(get_effect_quality());
  work->values.brightness = static_cast<std::uint32_t>(get_brightness());
  // The count has to be set before the search, which is bounded by it. The index starts at 0
  // because the search leaves it alone when the resolution is not in the list.
  work->mode_count = static_cast<std::uint32_t>(display_mode_list().size());
  work->mode_index = 0;
  work->reserved28 = 0;
  work->reserved32 = 0;
  find_display_mode_index(static_cast<int>(work->values.width), work, static_cast<int>(work->values.height));
}

// Takes the first mode that matches in both width and height. Without a match mode_index keeps its
// value, so callers set it to 0 beforehand.
void find_display_mode_index(int width, DisplaySettingsWork* work, int height) {
  if (!work) return;
  const auto& modes = display_mode_list();
  for (std::uint32_t i = 0; i < work->mode_count && i < modes.size(); ++i)
    if (modes[i].first == width && modes[i].second == height) {
      work->mode_index = i;
      return;
    }
}

bool display_settings_differ(const DisplayValues& a, const DisplayValues& b) { return !(a == b); }

// Returns 1 only when a value changed; the caller then plays the sound and rewrites the labels.
// Row 1 has two states, so either direction flips it.
int display_row_change(int row, int direction) {
  DisplaySettingsWork& d = w();
  switch (row) {
    case 1: d.values.windowed = d.values.windowed ? 0 : 1; return 1;
    case 2: {
      if (d.mode_count == 0) return 0;
      if (!step_clamped(&d.mode_index, direction, static_cast<int>(d.mode_count) - 1)) return 0;
      const auto& modes = display_mode_list();
      if (d.mode_index < modes.size()) {
        d.values.width = static_cast<std::uint32_t>(modes[d.mode_index].first);
        d.values.height = static_cast<std::uint32_t>(modes[d.mode_index].second);
      }
      return 1;
    }
    case 3: return step_clamped(&d.values.effect_level, direction, kMaxEffectLevel);
    case 4:
      if (!step_clamped(&d.values.brightness, direction, kMaxBrightness)) return 0;
      // Applied at once so that the player sees the step; the other values wait for the decide.
      apply_brightness(d.values.brightness);
      return 1;
    default: return 0;
  }
}

int ready_at_once(int) { return 1; }

void display_settings_open() {
  DisplaySettingsWork& d = w();
  read_display_settings(&d);
  d.cursor_row = 0;
  // The copy must be taken after the settings are read and before any input, as both the change
  // test and back rely on it.
  d.entry = d.values;
  d.first_frame = 1;
  d.layout = load_layout(language_bundle_key(kLayoutEntry));
  if (d.layout) {
    for (int i = 0; i < kDisplayItems; ++i) d.items[i] = create_layout_item(d.layout, kItemSets[i], 0, 0, 0, 1);
    if (d.items[0]) {
      // The first item (set 3) lies further back than the layout puts it.
      float pos[4];
      get_item_position(d.items[0], pos);
      pos[2] += kBackItemLift;
      set_item_position(d.items[0], pos);
    }
    for (int i = 0; i < kDisplayLabels; ++i)
      if (d.items[kLabelItem]) d.labels[i] = create_part_label(d.items[kLabelItem], i);
  }
  write_labels();
  create_row_markers(kValueArrowShape, kValueArrowShape);
  screen_text(1);
  set_screen_guides(kGuideSet);
  show_menu_header(static_cast<std::int32_t>(kTitle));
}

int display_settings_input() {
  DisplaySettingsWork& d = w();
  const std::int32_t dir = g_menu_words.dir[0];
  const std::int32_t button = g_menu_words.button[0];
  if (dir & kMenuUp) {
    d.cursor_row = d.cursor_row == 0 ? kDisplayRows - 1 : d.cursor_row - 1;
    SD_call(kSoundMenuCursor);
  } else if (dir & kMenuDown) {
    d.cursor_row = d.cursor_row == kDisplayRows - 1 ? 0 : d.cursor_row + 1;
    SD_call(kSoundMenuCursor);
  } else if (dir & (kMenuLeft | kMenuRight)) {
    if (display_row_change(d.cursor_row, (dir & kMenuLeft) ? -1 : 1)) {
      SD_call(kSoundMenuValue);
      write_labels();
    }
  }
  if (button == kMenuDecide) {
    // On a value row, decide only moves the cursor to the accept row, and a second decide there
    // accepts.
    if (d.cursor_row != 0) {
      d.cursor_row = 0;
      return 0;
    }
    SD_call(kSoundMenuDecide);
    // Brightness is not set here because it already took effect while it was being stepped.
    if (display_settings_differ(d.values, d.entry)) {
      set_fullscreen_setting(d.values.windowed ? 0 : 1);
      set_resolution(static_cast<int>(d.values.width), static_cast<int>(d.values.height));
      set_effect_quality(static_cast<int>(d.values.effect_level));
    }
    return 2;
  }
  if (button == kMenuBack) {
    SD_call(kSoundMenuBack);
    // Restoring the opening values also makes the change test in display_settings_screen false, so
    // leaving with back skips the save.
    d.values = d.entry;
    write_labels();
    apply_brightness(d.values.brightness);
    return 1;
  }
  if (button == kMenuEdit) {
    SD_call(kSoundMenuDecide);
    // Loads the default values but stays on the screen. The opening's copy is kept, so back still
    // undoes this and decide saves only if the defaults differ from it.
    d.values = DisplayValues{};
    write_labels();
    apply_brightness(d.values.brightness);
    d.mode_index = 0;
    find_display_mode_index(static_cast<int>(d.values.width), &d, static_cast<int>(d.values.height));
  }
  return 0;
}

int display_settings_save_step() {
  DisplaySettingsWork& d = w();
  // The flag makes the first call alone open the window and write the settings; later calls only
  // run the window until it closes. It is cleared at the end so that the next save starts again.
  if (!d.saving_started) {
    d.saving_started = 1;
    open_saving_window(&d.saving, kSavingText);
    save_settings();
  }
  if (!run_saving_window(&d.saving)) return 0;
  d.saving_started = 0;
  return 1;
}

void display_settings_close() {
  DisplaySettingsWork& d = w();
  // Labels go before the items they were created on, the reverse of the opening order.
  for (LayoutItem*& l : d.labels) l = free_part_label(l);
  for (LayoutInstance*& i : d.items) i = free_layout_item(i);
  d.layout = nullptr;
  free_row_markers();
}

void display_settings_screen() {
  DisplaySettingsWork& d = w();
  switch (d.step) {
    case 0:
      display_settings_open();
      d.step = 1;
      return;
    case 1:
      display_settings_redraw();
      if (update_screen_fade()) d.step = 2;
      return;
    case 2:
      display_settings_redraw();
      d.step = 3;
      return;
    case 3: {
      d.input_result = display_settings_input();
      display_settings_redraw();
      if (d.input_result == 0) return;
      g_front_end.screen_result = static_cast<std::uint8_t>(d.input_result);
      // Step 50 saves and then moves to 100; unchanged values go straight to 100, which closes the
      // screen.
      d.step = display_settings_differ(d.values, d.entry) ? 50 : 100;
      return;
    }
    case 50:
      if (display_settings_save_step()) d.step = 100;
      return;
    default:
      // Repeated each frame until the fade is done, so the items stay on screen until then.
      if (!ready_at_once(0) || !start_screen_fade(kCoverPicture)) return;
      display_settings_close();
      d.step = 0;
      back_to_main_menu();
      return;
  }
}
