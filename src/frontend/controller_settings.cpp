/*
 * Runs the controller settings screen as a small state machine that pad_config_screen advances one
 * step per call: load and build, wait for the fade, take input, then fade out and free. Loading
 * fills edit copies for eight pads and keeps a raw snapshot of each configuration. Input changes
 * the edit copies, and pad_config_store either writes them back or restores the snapshot,
 * depending on the changed flag. copy_pad_states must follow a store so that the match's table
 * sees the result. All functions share the one g_controller_settings object.
 */
#include "frontend/controller_settings.h"

#include <cstring>

#include "frontend/controller_config.h"
#include "frontend/device_slots.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/menu_window.h"
#include "ui2d/screen_cover.h"

ControllerSettingsScreen g_controller_settings;

namespace {

constexpr int kMapOffset = kPadConfigAssignmentOffset;
// UI place -> button_map entry, per set.
constexpr int kPlaceEntry[2][kMapPlaces] = {{5, 6, 4, 7, 2, 3, 0, 1}, {13, 14, 12, 15, 10, 11, 8, 9}};
// UI place -> the button's own function bit (its default), per set.
constexpr std::uint8_t kPlaceDefault[2][kMapPlaces] = {{13, 14, 12, 15, 10, 11, 8, 9},
                                                       {17, 18, 16, 19, 10, 11, 8, 9}};
// Work-value row -> option byte (-1: row not used).
constexpr int kRowOption[kPadOptionRows] = {1, 3, 0, 4, -1, -1, 2};
// Highest value of each work row, where input wraps round; row 0 has five values, 0 to 4.
constexpr std::uint8_t kRowMax[kPadOptionRows] = {4, 1, 1, 1, 0, 0, 1};
// The option rows in cursor order.
constexpr int kVisitedRows[5] = {0, 1, 2, 3, 6};
// The two UI places that may hold function bit 8; swap_is_valid refuses a map with it anywhere
// else.
constexpr int kFunctionBit8Places[2] = {4, 6};
constexpr std::uint32_t kCoverPicture = 20159;
constexpr int kLayoutEntry = 3;  // the screen's layout in the language's menu bundle
constexpr FileId kPausedLayout = 0x102C5;
constexpr std::uint32_t kSetTitle[2] = {0x50014, 0x50013};
// Value texts of the option rows (row 3 is a picture in the original
// layout; here its on/off words).
constexpr std::uint32_t kRow0Values[5] = {0x5000E, 0x5000F, 0x50010, 0x50011, 0x50012};
constexpr std::uint32_t kOnOff[2] = {0x6C000B, 0x6C000A};
constexpr std::uint32_t kRow1Values[2] = {0x5000E, 0x5000F};
constexpr std::uint32_t kRow6Values[2] = {0x5000C, 0x50015};
// Name of each function bit 8..19.
constexpr std::uint32_t kFunctionText[12] = {0x5001F, 0x5001E, 0x50008, 0x50009, 0x50019, 0x50015,
                                             0x50017, 0x50018, 0x5001D, 0x5001A, 0x5001B, 0x5001C};
// Name of an input-word bit (the button a place stands for).
constexpr std::uint32_t kInputBitText = 0x3860040;
constexpr int kTitlePart = 0, kFirstValuePart = 20, kFirstRowPoint = 10, kFirstListPoint = 30,
              kFirstPlacePart = 40, kFirstFunctionPart = 50;
// Fixed captions: text parts 30 and 31 the OK and defaults items, 60 + row
// the option rows.
constexpr int kListCaptions[2] = {30, 31}, kRowCaptions[2] = {60, 66};
constexpr std::int32_t kHeaderText = 0x50000;
// Help lines: the two list items, the map with nothing or a first place
// selected, and the option rows (row 0 one per value, row 1 by its value).
constexpr std::uint32_t kListHelp[2] = {0xC80026, 0xCC0007};
constexpr std::uint32_t kMapHelp[2] = {0xCC0000, 0xCC0001};
constexpr std::uint32_t kRow0Help = 0xCC0002;
constexpr std::uint32_t kRow1Help[2] = {0x50026, 0x50025};
constexpr std::uint32_t kRow2Help = 0xCC0008, kRow3Help = 0xCC000D, kRow6Help = 0xCC0009;
constexpr std::uint32_t kRefusedText = 0xCC000B;
constexpr int kCursorMarker = 12;
constexpr std::uint8_t kIdle[4] = {255, 255, 255, 255};
constexpr std::uint8_t kLit[4] = {255, 208, 64, 255};

ControllerSettingsScreen& cs() { return g_controller_settings; }

// Both sets accept 8 to 11, but only set 0 takes 12 to 15 and only set 1 takes 16 to 19. So 13 is
// good in set 0 and rejected in set 1.
bool value_in_set(int set, int v) {
  return set == 0 ? v >= 8 && v <= 15 : (v >= 8 && v <= 11) || (v >= 16 && v <= 19);
}

// Play modes 1 and 2 keep controllers 0 and 1 in the match copy only.
bool match_copy_only(int pad) {
  const std::uint32_t mode = g_match_settings.play_mode;
  return (mode == 1 || mode == 2) && pad < 2;
}

// Picks the one place a pad's configuration is read from and written to, so load and store agree.
// The result can be null, which both callers skip.
std::uint8_t* config_bytes(int pad) {
  if (match_copy_only(pad)) return controller_options(pad)->bytes;
  return pad_config(pad);
}

void clear_selection() {
  cs().first = kNoPlace;
  cs().second = kNoPlace;
}

// Turns a row number into its position in cursor order, as rows 4 and 5 are never visited: row 6
// gives 4. An unknown row counts as the first.
int visited_index(int row) {
  for (int i = 0; i < 5; ++i)
    if (kVisitedRows[i] == row) return i;
  return 0;
}

// The flag has to be 1 during the store, or the snapshot would be written over the edits. The
// snapshot itself is not refreshed, so leaving with Back later still undoes what was applied here.
void apply_and_copy() {
  ControllerSettingsScreen& s = cs();
  s.changed = 1;
  pad_config_store();
  copy_pad_states();
  s.changed = 0;
  clear_selection();
}

// The areas form a ring: up from the map's top leads to the list's second item, from the list to
// option row 6, and from the options to the map's last place. While a first place is selected the
// cursor wraps inside the map instead, so the swap can be finished.
void move_cursor_up() {
  ControllerSettingsScreen& s = cs();
  switch (s.area) {
    case kAreaOptions: {
      const int i = visited_index(s.option_cursor);
      if (i == 0) s.area = kAreaMap, s.map_cursor = kMapPlaces - 1;
      else s.option_cursor = kVisitedRows[i - 1];
      break;
    }
    case kAreaList:
      if (s.list_cursor == 0) s.area = kAreaOptions, s.option_cursor = 6;
      else s.list_cursor = 0;
      break;
    default:
      if (s.map_cursor > 0) --s.map_cursor;
      else if (s.first == kNoPlace) s.area = kAreaList, s.list_cursor = 1;
      else s.map_cursor = kMapPlaces - 1;
      break;
  }
  SD_call(kSoundMenuCursor);
}

// The same ring the other way: map, options, list, map, again with the cursor held in the map
// while a first place is selected.
void move_cursor_down() {
  ControllerSettingsScreen& s = cs();
  switch (s.area) {
    case kAreaOptions: {
      const int i = visited_index(s.option_cursor);
      if (i == 4) s.area = kAreaList, s.list_cursor = 0;
      else s.option_cursor = kVisitedRows[i + 1];
      break;
    }
    case kAreaList:
      if (s.list_cursor == 1) s.area = kAreaMap, s.map_cursor = 0;
      else s.list_cursor = 1;
      break;
    default:
      if (s.map_cursor < kMapPlaces - 1) ++s.map_cursor;
      else if (s.first == kNoPlace) s.area = kAreaOptions, s.option_cursor = 0;
      else s.map_cursor = 0;
      break;
  }
  SD_call(kSoundMenuCursor);
}

// Keeps the table index in range whatever the stored byte is: row 0 shows value 0's text for
// anything above 4, the two-way rows use the lowest bit.
std::uint32_t value_text(int row, int v) {
  switch (row) {
    case 0: return kRow0Values[v <= 4 ? v : 0];
    case 1: return kRow1Values[v & 1];
    case 6: return kRow6Values[v & 1];
    default: return kOnOff[v & 1];
  }
}

void pad_config_open_items() {
  ControllerSettingsScreen& s = cs();
  show_menu_header(kHeaderText);
  s.layout = load_layout(top_level_mode() == 4 ? language_bundle_key(kLayoutEntry) : kPausedLayout);
  s.item = s.layout ? create_layout_item(s.layout, 0, 0, 0, 0, 1) : nullptr;
  // Without the item no labels or marker are made, and pad_config_redraw returns early for the
  // same reason.
  if (!s.item) return;
  s.title = create_part_label(s.item, kTitlePart);
  for (int row : kVisitedRows) s.values[row] = create_part_label(s.item, kFirstValuePart + row);
  for (int p = 0; p < kMapPlaces; ++p) {
    s.place_names[p] = create_part_label(s.item, kFirstPlacePart + p);
    s.functions[p] = create_part_label(s.item, kFirstFunctionPart + p);
  }
  show_part_captions(s.item, kListCaptions[0], kListCaptions[1]);
  show_part_captions(s.item, kRowCaptions[0], kRowCaptions[1]);
  create_marker(kCursorMarker, 0);
}

// Labels go before the item they were created from, and each pointer takes the free call's result.
// The layout pointer is only dropped here, not freed.
void pad_config_free_items() {
  ControllerSettingsScreen& s = cs();
  s.title = free_part_label(s.title);
  for (LayoutItem*& l : s.values) l = free_part_label(l);
  for (LayoutItem*& l : s.place_names) l = free_part_label(l);
  for (LayoutItem*& l : s.functions) l = free_part_label(l);
  s.item = free_layout_item(s.item);
  s.layout = nullptr;
  free_marker(kCursorMarker);
}

// The refused swap's message; codes 1 and 2 close it.
void open_refused_message() {
  ControllerSettingsScreen& s = cs();
  // Set before the window is created, so input waits for the message to be dismissed even if no
  // window could be made.
  s.message_shown = 1;
  if (s.message) return;
  s.message = window_create_default();
  if (!s.message) return;
  MenuWindowContent content;
  content.lines[0] = {kContentTextId, nullptr, kRefusedText};
  window_set_depth(s.message, 1000.0f);
  window_set_contents(s.message, &content);
  window_open_zoom(s.message);
}

void close_refused_message() {
  ControllerSettingsScreen& s = cs();
  s.message_shown = 0;
  if (s.message) window_release(s.message);
  s.message = nullptr;
}

void to_list_item0() {
  cs().area = kAreaList;
  cs().list_cursor = 0;
}

}  // namespace

void copy_pad_states() {
  for (int n = 0; n < 8; ++n) {
    // These pads are edited directly in the match's table, so copying the stored record over them
    // would lose their settings.
    if (match_copy_only(n)) continue;
    const std::uint8_t* config = pad_config(n);
    if (config) std::memcpy(g_pad_configs.configs[n].bytes, config, kPadConfigSize);
  }
}

// Items and message are released first, because the assignment overwrites the pointers to them.
void reset_controller_settings() {
  pad_config_free_items();
  close_refused_message();
  g_controller_settings = ControllerSettingsScreen{};
}

void pad_config_redraw() {
  ControllerSettingsScreen& s = cs();
  if (!s.item) return;
  const int pad = s.edit_pad;
  set_label_string(s.title, text_of(kSetTitle[s.shown_set & 1]));
  for (int row : kVisitedRows) {
    set_label_string(s.values[row], text_of(value_text(row, s.work[pad][row])));
    set_label_colour(s.values[row], s.area == kAreaOptions && s.option_cursor == row ? kLit : kIdle);
  }
  for (int p = 0; p < kMapPlaces; ++p) {
    const int own = kPlaceDefault[s.shown_set & 1][p];
    // A place is named after its default bit, not its current function: place 0 uses bit 13 in set
    // 0 and bit 17 in set 1.
    set_label_string(s.place_names[p], text_of(kInputBitText + static_cast<std::uint32_t>(own)));
    const int f = s.ui_map[pad][s.shown_set & 1][p];
    // The text table starts at bit 8, so function 17 reads entry 9; a value outside 8 to 19 shows
    // dashes.
    set_label_string(s.functions[p], f >= 8 && f <= 19 ? text_of(kFunctionText[f - 8]) : "---");
    const bool lit = (s.area == kAreaMap && s.map_cursor == p) || s.first == p;
    set_label_colour(s.functions[p], lit ? kLit : kIdle);
  }
  // Each area has its own base part: option row 6 puts the marker on part 16, list item 1 on 31,
  // map place 3 on 43.
  const int point = s.area == kAreaOptions ? kFirstRowPoint + s.option_cursor
                    : s.area == kAreaList  ? kFirstListPoint + s.list_cursor
                                           : kFirstPlacePart + s.map_cursor;
  move_marker_to_part(kCursorMarker, s.item, point);
  show_marker(kCursorMarker, 1);
  screen_text(pad_config_help_text());
  if (s.message) window_update(s.message);
}

std::uint32_t pad_config_help_text() {
  const ControllerSettingsScreen& s = cs();
  switch (s.area) {
    case kAreaList: return kListHelp[s.list_cursor == 1 ? 1 : 0];
    case kAreaMap: return kMapHelp[s.first == kNoPlace ? 0 : 1];
    default: break;
  }
  const std::uint8_t v = s.work[s.edit_pad][s.option_cursor];
  switch (s.option_cursor) {
    // Row 0 has consecutive help lines, so value 3 gives 0xCC0005; a value above 4 falls back to
    // the first.
    case 0: return kRow0Help + (v <= kRowMax[0] ? v : 0);
    case 1: return kRow1Help[v == 0 ? 0 : 1];
    case 2: return kRow2Help;
    case 3: return kRow3Help;
    default: return kRow6Help;
  }
}

void pad_config_init() {
  ControllerSettingsScreen& s = cs();
  s.edit_pad = g_in_match.pause_state == 1 ? g_in_match.pause_pad : s.chosen_pad;
  // The pad indexes the edit arrays and menu words from here on, so it must lie in 0 to 7.
  if (s.edit_pad < 0 || s.edit_pad >= 8) s.edit_pad = 0;
  s.area = kAreaList;
  s.list_cursor = 0;
  s.map_cursor = 0;
  s.option_cursor = 0;
  s.shown_set = 0;
  s.message_shown = 0;
  clear_selection();
}

void pad_config_load() {
  ControllerSettingsScreen& s = cs();
  for (int pad = 0; pad < 8; ++pad) {
    const std::uint8_t* config = config_bytes(pad);
    if (!config) continue;
    // The raw bytes are kept before any correction below, so cancelling restores even values the
    // screen would not accept.
    std::memcpy(s.unedited[pad], config, kPadConfigSize);
    for (int row = 0; row < kPadOptionRows; ++row)
      s.work[pad][row] = kRowOption[row] >= 0 ? config[kRowOption[row]] : 0;
    for (int set = 0; set < 2; ++set)
      for (int place = 0; place < kMapPlaces; ++place) {
        // Set 0's place 0 is entry 5, so byte 20; set 1's place 0 is entry 13, byte 28. A value
        // foreign to the set is replaced by the place's default: 16 in byte 20 is shown as 13, and
        // is written back as 13 if the edits are stored.
        const std::uint8_t v = config[kMapOffset + kPlaceEntry[set][place]];
        s.ui_map[pad][set][place] = value_in_set(set, v) ? v : kPlaceDefault[set][place];
      }
  }
}

void pad_config_store() {
  ControllerSettingsScreen& s = cs();
  for (int pad = 0; pad < 8; ++pad) {
    std::uint8_t* config = config_bytes(pad);
    if (!config) continue;
    // Puts every byte back as loaded, which also reverts swaps and defaults already applied during
    // this visit.
    if (!s.changed) {
      std::memcpy(config, s.unedited[pad], kPadConfigSize);
      continue;
    }
    for (int set = 0; set < 2; ++set)
      for (int place = 0; place < kMapPlaces; ++place) {
        const std::uint8_t v = s.ui_map[pad][set][place];
        // A value outside its set's values leaves the entry unchanged.
        if (value_in_set(set, v)) config[kMapOffset + kPlaceEntry[set][place]] = v;
      }
    // Rows 4 and 5 have no option byte and are skipped; configuration bytes that no row or place
    // maps to keep their contents.
    for (int row = 0; row < kPadOptionRows; ++row)
      if (kRowOption[row] >= 0) config[kRowOption[row]] = s.work[pad][row];
  }
}

// Resets the options and both button sets of one pad, then applies at once. The store covers all
// eight pads, so pending edits of the others are written too.
void pad_config_defaults(int pad) {
  ControllerSettingsScreen& s = cs();
  if (pad < 0 || pad >= 8) return;
  static constexpr std::uint8_t kDefaultWork[kPadOptionRows] = {0, 0, 1, 0, 0, 0, 0};
  std::memcpy(s.work[pad], kDefaultWork, sizeof kDefaultWork);
  std::memcpy(s.ui_map[pad], kPlaceDefault, sizeof kPlaceDefault);
  apply_and_copy();
}

// Tries the swap on a copy, so a refusal leaves the real map alone. With set 0's defaults, bit 8
// sits at place 6: swapping places 6 and 4 passes, swapping 6 and 0 puts it at place 0 and fails.
// The whole map is checked, not just the two swapped places.
int swap_is_valid() {
  ControllerSettingsScreen& s = cs();
  if (s.first >= kMapPlaces || s.second >= kMapPlaces) return 0;
  std::uint8_t map[kMapPlaces];
  std::memcpy(map, s.ui_map[s.edit_pad][s.shown_set], sizeof map);
  std::swap(map[s.first], map[s.second]);
  for (int place = 0; place < kMapPlaces; ++place)
    if (map[place] == 8 && place != kFunctionBit8Places[0] && place != kFunctionBit8Places[1]) return 0;
  return 1;
}

// Checks only the place numbers; the bit 8 rule is the caller's job through swap_is_valid. The
// selection is cleared by apply_and_copy.
void pad_config_swap() {
  ControllerSettingsScreen& s = cs();
  if (s.first >= kMapPlaces || s.second >= kMapPlaces) return;
  std::uint8_t* map = s.ui_map[s.edit_pad][s.shown_set];
  std::swap(map[s.first], map[s.second]);
  apply_and_copy();
}

int pad_config_input() {
  ControllerSettingsScreen& s = cs();
  const int pad = s.edit_pad;
  const std::int32_t dir = g_menu_words.dir[pad], button = g_menu_words.button[pad];
  // While the message is up it takes all input, so nothing beneath it can change.
  if (s.message_shown) {
    if (button == kMenuDecide || button == kMenuBack) {
      SD_call(kSoundMenuBack);
      close_refused_message();
    }
    return 0;
  }
  if (button == kMenuEdit) {
    s.shown_set ^= 1;
    // The selected place belongs to the set just left, and a swap works within the shown set only.
    clear_selection();
    set_screen_guides(6 + s.shown_set);
    SD_call(kSoundMenuValue);
    return 0;
  }
  // Up is tested before Down, and either one ends the call, so a button pressed together with them
  // is ignored.
  if (dir & kMenuUp) return move_cursor_up(), 0;
  if (dir & kMenuDown) return move_cursor_down(), 0;
  switch (s.area) {
    case kAreaOptions:
      if (dir & (kMenuLeft | kMenuRight)) {
        std::uint8_t& v = s.work[pad][s.option_cursor];
        const int high = kRowMax[s.option_cursor];
        // Wraps at both ends: in row 0, Left from 0 gives 4 and Right from 4 gives 0. Only the
        // edit copy changes until a store.
        v = static_cast<std::uint8_t>((dir & kMenuLeft) ? (v == 0 ? high : v - 1) : (v >= high ? 0 : v + 1));
        SD_call(kSoundMenuValue);
      } else if (button == kMenuDecide || button == kMenuBack) {
        SD_call(button == kMenuDecide ? kSoundMenuDecide : kSoundMenuBack);
        to_list_item0();
      }
      return 0;
    case kAreaList:
      // Item 0 is the only way off the screen: Decide leaves with the edits kept, Back with the
      // snapshot restored. From the second item Back only returns to item 0.
      if (s.list_cursor == 0) {
        if (button == kMenuDecide) {
          SD_call(kSoundMenuDecide);
          s.changed = 1;
          return 1;
        }
        if (button == kMenuBack) {
          SD_call(kSoundMenuBack);
          s.changed = 0;
          return 1;
        }
      } else if (button == kMenuDecide) {
        SD_call(kSoundMenuDecide);
        pad_config_defaults(pad);
      } else if (button == kMenuBack) {
        SD_call(kSoundMenuBack);
        s.list_cursor = 0;
      }
      return 0;
    default:
      if (button == kMenuDecide) {
        // The first Decide marks a place, the second tries the swap with the place under the
        // cursor.
        if (s.first == kNoPlace) {
          s.first = static_cast<std::uint8_t>(s.map_cursor);
          SD_call(kSoundMenuDecide);
        } else {
          s.second = static_cast<std::uint8_t>(s.map_cursor);
          if (swap_is_valid()) {
            SD_call(kSoundMenuDecide);
            pad_config_swap();
          } else {
            SD_call(kSoundMenuRefused);
            // Both places are dropped, so after the message the user starts the choice again.
            clear_selection();
            open_refused_message();
          }
        }
      } else if (button == kMenuBack) {
        // Back first cancels a pending selection; only with none does it leave the map for the
        // list.
        if (s.first != kNoPlace) {
          clear_selection();
        } else {
          SD_call(kSoundMenuBack);
          to_list_item0();
        }
      }
      return 0;
  }
}

// Returns 1 once, when the closing fade has started and everything is freed, and 0 until then.
// Resetting the step lets the next call open the screen afresh.
int pad_config_screen() {
  ControllerSettingsScreen& s = cs();
  switch (s.step) {
    case 0:
      pad_config_init();
      pad_config_load();
      pad_config_open_items();
      pad_config_redraw();
      s.step = 1;
      return 0;
    case 1:
      // The options flow's opening fade has been seen.
      if (!update_screen_fade()) return 0;
      g_controller_options.fade_pending = 0;
      s.step = 2;
      return 0;
    case 2:
      if (!pad_config_input()) {
        pad_config_redraw();
      } else {
        // Store comes before the copy, as the copy reads the records the store has just written or
        // restored.
        pad_config_store();
        copy_pad_states();
        screen_text(0);
        s.step = 3;
      }
      return 0;
    default:
      // Retried on each call until the fade is accepted; the items stay in place until then.
      if (!start_screen_fade(top_level_mode() == 4 ? kCoverPicture : 1)) return 0;
      pad_config_free_items();
      close_refused_message();
      s.step = 0;
      return 1;
  }
}
