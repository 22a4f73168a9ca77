/*
 * Lets the player reassign the buttons of one input device through a step machine that advances
 * frame by frame. button_config_setup has to come first: it stores the device and reads its map
 * into both current and initial. From then on current is the working map that labels, highlights
 * and device writes are taken from, while initial keeps the opening map for back and for the
 * changed test. In the input step, capture_mode decides whether button_config_input reads the menu
 * or capture_button waits for a device button, and the outcome leads to the missing-button window,
 * the saving window or the close.
 */
#include "frontend/button_config.h"

#include <cstring>

#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "shell/console/input_devices.h"
#include "shell/console/pad_records.h"
#include "sound/sound.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/menu_window.h"

ButtonConfigWork g_button_config;

namespace {

constexpr int kLayoutEntry = 15;  // the screen's layout in the language's menu bundle
constexpr FileId kPausedLayout = 0x102D3;
constexpr int kDeviceLabelPart = 0, kFirstButtonLabelPart = 25;
// Text parts 10..12 caption the buttons, 50 + bit the inputs.
constexpr int kButtonCaptions[2] = {10, 12}, kInputCaptions[2] = {50, 50 + kInputBits - 1};
constexpr std::uint32_t kHeaderText = 0x3860002, kHelpText = 0x3860005, kSavingText = 0x3870012;
constexpr std::uint32_t kMissingTexts[2] = {0x3860014, 0x3860016};
constexpr int kGuides = 26;
constexpr int kEscapeKey = 1, kEnterKey = 28;  // keyboard codes that are never captured
constexpr int kCursorMarker = 12;
constexpr int kDeviceNameBytes = 64;
constexpr int kButtonNameBytes = 64;
constexpr std::uint8_t kLabelIdle[4] = {255, 255, 255, 255};
constexpr std::uint8_t kLabelLit[4] = {255, 208, 64, 255};

ButtonConfigWork& bc() { return g_button_config; }

bool front_end_mode() { return in_front_end_mode(); }

// Leaves initial alone, so back can still undo a reset to the defaults.
void read_device_map() {
  ButtonConfigWork& w = bc();
  for (int bit = 0; bit < kInputBits; ++bit) w.current[bit] = get_button_map_entry(w.device, bit);
}

void write_button_labels() {
  ButtonConfigWork& w = bc();
  for (int bit = 0; bit < kInputBits; ++bit) {
    // Labels are stored by hotspot and the map by bit: bit 0 has hotspot 12, so its name goes into
    // button_labels[12], which is layout part 25 + 12 = 37.
    LayoutItem* label = w.button_labels[kBitHotspot[bit]];
    if (!label) continue;
    char name[kButtonNameBytes] = "---";
    if (w.current[bit] != kNoButton &&
        !input_device_input_name(w.device, w.current[bit], name, kButtonNameBytes))
      std::strcpy(name, "---");
    set_label_string(label, name);
  }
}

// Lit: every bit whose button is held, and the cursor's during a capture.
void mark_held_buttons() {
  ButtonConfigWork& w = bc();
  // A capture may have begun on a list row; bit_of_hit maps that to the same bit as its hotspot.
  // For confirm, defaults and back it gives -1, which matches no bit below.
  const int cursor_bit = bit_of_hit(w.cursor);
  for (int bit = 0; bit < kInputBits; ++bit) {
    LayoutItem* label = w.button_labels[kBitHotspot[bit]];
    if (!label) continue;
    const bool held = w.current[bit] != kNoButton && input_device_input_active(w.device, w.current[bit]);
    const bool lit = held || (w.capture_mode && bit == cursor_bit);
    set_label_colour(label, lit ? kLabelLit : kLabelIdle);
  }
  if (w.item && w.cursor != kNoHit) {
    move_marker_to_part(kCursorMarker, w.item, w.cursor);
    show_marker(kCursorMarker, 1);
  } else {
    show_marker(kCursorMarker, 0);
  }
}

void rebuild_menu_bindings() {
  clear_pad_bindings();
  build_pad_bindings();
}

void default_button_map_of_device() {
  reset_button_map(bc().device);
  read_device_map();
  write_button_labels();
  rebuild_menu_bindings();
}

void restore_button_map() {
  ButtonConfigWork& w = bc();
  for (int bit = 0; bit < kInputBits; ++bit) set_button_map_entry(w.device, bit, w.initial[bit]);
  rebuild_menu_bindings();
}

void button_config_open() {
  ButtonConfigWork& w = bc();
  w.layout = load_layout(front_end_mode() ? language_bundle_key(kLayoutEntry) : kPausedLayout);
  w.item = w.layout ? create_layout_item(w.layout, 0, 0, 0, 0, 1) : nullptr;
  if (w.item) {
    w.device_label = create_part_label(w.item, kDeviceLabelPart);
    char name[kDeviceNameBytes] = {};
    if (input_device_name(w.device, name, kDeviceNameBytes)) set_label_string(w.device_label, name);
    for (int h = 0; h < kInputBits; ++h) w.button_labels[h] = create_part_label(w.item, kFirstButtonLabelPart + h);
    show_part_captions(w.item, kButtonCaptions[0], kButtonCaptions[1]);
    show_part_captions(w.item, kInputCaptions[0], kInputCaptions[1]);
  }
  write_button_labels();
  clear_hit_regions();
  add_point_regions(w.item, 0, kSecondConfirmHit, 0);
  create_marker(kCursorMarker, 0);
  set_screen_guides(kGuides);
  show_menu_header(static_cast<std::int32_t>(kHeaderText));
  screen_text(kHelpText);
  open_pointer_sprite();
}

void button_config_close_items() {
  ButtonConfigWork& w = bc();
  clear_hit_regions();
  free_marker(kCursorMarker);
  w.device_label = free_part_label(w.device_label);
  for (LayoutItem*& l : w.button_labels) l = free_part_label(l);
  w.item = free_layout_item(w.item);
  w.layout = nullptr;
  free_pointer_sprite();
}

// Shown until a left click.
int missing_buttons_window() {
  ButtonConfigWork& w = bc();
  // The pointer doubles as the state: null means the window still has to be opened, so it is
  // cleared again on closing.
  if (!w.missing_window) {
    w.missing_window = window_create_default();
    // Without a window there is nothing to click away, so the screen goes straight back to input.
    if (!w.missing_window) return 1;
    MenuWindowContent content;
    content.title = {kContentTextId, nullptr, kMissingTexts[0]};
    content.lines[0] = {kContentTextId, nullptr, kMissingTexts[1]};
    window_set_contents(w.missing_window, &content);
    window_open_zoom(w.missing_window);
    return 0;
  }
  window_update(w.missing_window);
  if (!mouse_button(0, 1)) return 0;
  window_release(w.missing_window);
  w.missing_window = nullptr;
  return 1;
}

}  // namespace

// Windows and items are released before the struct is overwritten, since their pointers are lost
// with it.
void reset_button_config() {
  close_saving_window(&g_button_config.saving);
  if (g_button_config.missing_window) window_release(g_button_config.missing_window);
  button_config_close_items();
  g_button_config = ButtonConfigWork{};
}

// List rows are folded onto hotspots first: hit 38 becomes 12, which is bit 0. Hits 24, 25, 50 and
// 51 stay outside 0 to 23 and give -1.
int bit_of_hit(std::int32_t hit) {
  const std::int32_t hotspot = hit >= kFirstRowHit && hit < kFirstRowHit + kInputBits ? hit - kFirstRowHit : hit;
  if (hotspot < 0 || hotspot >= kInputBits) return -1;
  for (int bit = 0; bit < kInputBits; ++bit)
    if (kBitHotspot[bit] == hotspot) return bit;
  return -1;
}

void button_config_setup(const DeviceGuid& device, int slot) {
  ButtonConfigWork& w = bc();
  close_saving_window(&w.saving);
  w = ButtonConfigWork{};
  w.device = device;
  w.slot = slot >= 0 && slot < kControllerCount ? slot : 0;
  w.cursor = kConfirmHit;
  // Makes the first input frame take the item under a resting pointer; it stays set until some
  // item is hit.
  w.hover_refresh = 1;
  read_device_map();
  std::memcpy(w.initial, w.current, sizeof w.initial);
}

std::int32_t pressed_device_button() {
  const ButtonConfigWork& w = bc();
  // Codes 1 and 28 count as Escape and Enter only if the device is the one at index 0; on others
  // they are ordinary buttons and the scan below can return them. While one of them is held on the
  // keyboard, no other key is reported either.
  if (input_device_input_active(w.device, kEscapeKey) || input_device_input_active(w.device, kEnterKey)) {
    DeviceGuid keyboard;
    if (input_device_guid(0, &keyboard) && keyboard == w.device) return kNoButton;
  }
  const int count = input_device_input_count(w.device);
  for (int b = 0; b < count && b < kNoButton; ++b)
    if (input_device_input_active(w.device, b)) return b;
  return kNoButton;
}

// Writes all 24 bits rather than the captured one, since a capture can also clear the bit that had
// the button before.
void apply_button_map() {
  ButtonConfigWork& w = bc();
  for (int bit = 0; bit < kInputBits; ++bit) set_button_map_entry(w.device, bit, w.current[bit]);
  rebuild_menu_bindings();
}

int button_config_input() {
  ButtonConfigWork& w = bc();
  enum { kStay, kConfirm, kDefaults, kBack } act = kStay;
  // A click on an input and a plain confirm both end as kConfirm; button_hit, cleared on each
  // call, tells them apart further down.
  w.button_hit = 0;
  if (g_menu_words.button[w.slot] == kMenuDecide) {
    if (w.cursor == kConfirmHit) {
      SD_call(kSoundMenuDecide);
      act = kConfirm;
    } else if (w.cursor == kDefaultsHit) {
      SD_call(kSoundMenuDecide);
      act = kDefaults;
    }
  } else if (mouse_button(0, 1)) {
    const std::int32_t hit = mouse_hit();
    if (bit_of_hit(hit) >= 0) {
      SD_call(kSoundMenuDecide);
      w.cursor = hit;
      w.capture_flag = w.button_hit = w.hover_refresh = 1;
      act = kConfirm;
    } else if (hit == kConfirmHit) {
      SD_call(kSoundMenuDecide);
      act = kConfirm;
    } else if (hit == kDefaultsHit) {
      SD_call(kSoundMenuDecide);
      act = kDefaults;
    } else if (hit == kBackHit) {
      SD_call(kSoundMenuBack);
      act = kBack;
    } else if (hit == kSecondConfirmHit) {
      SD_call(kSoundMenuDecide);
      w.capture_flag = 1;
      act = kConfirm;
    }
  }
  if ((mouse_moved() || w.hover_refresh) && !w.capture_flag) {
    const std::int32_t hit = mouse_hit();
    if (hit != kNoHit) {
      if (hit != w.last_hovered) {
        SD_call(kSoundMenuCursor);
        w.last_hovered = hit;
      }
      w.cursor = hit;
      w.hover_refresh = 0;
    }
  }
  switch (act) {
    case kDefaults: default_button_map_of_device(); return 0;
    case kBack: restore_button_map(); return 4;
    case kConfirm: break;
    default: return 0;
  }
  if (w.button_hit) {
    w.capture_mode = 1;
    return 0;
  }
  // Tested before the comparison, so even an unchanged map is refused while a required bit is
  // empty.
  for (int bit : kRequiredInputBits)
    if (w.current[bit] == kNoButton) return 1;
  // An unchanged map returns 2, which lets the screen close without saving.
  return std::memcmp(w.current, w.initial, sizeof w.current) == 0 ? 2 : 3;
}

void capture_button() {
  ButtonConfigWork& w = bc();
  if (mouse_button(1, 1)) {
    SD_call(kSoundMenuBack);
  } else {
    const std::int32_t b = pressed_device_button();
    if (b == kNoButton) return;
    // The button is taken from its old bit before the clicked one gets it; the other order would
    // wipe the new entry. With 30 on bit 4, pressing 30 for bit 5 leaves bit 4 at 255 and bit 5 at
    // 30.
    for (std::int32_t& v : w.current)
      if (v == b) v = kNoButton;
    const int bit = bit_of_hit(w.cursor);
    if (bit >= 0) w.current[bit] = b;
    write_button_labels();
    SD_call(kSoundMenuDecide);
  }
  // A right click arrives here too, with current unchanged, so it writes the same map again and
  // ends the capture.
  w.capture_flag = 0;
  apply_button_map();
  w.capture_mode = 0;
}

int button_config_screen() {
  ButtonConfigWork& w = bc();
  ControllerOptionsFlow& f = g_controller_options;
  switch (w.step) {
    case 0:
      button_config_open();
      w.step = 1;
      return 0;
    case 1:
      mark_held_buttons();
      if (wait_opening_fade()) {
        f.fade_pending = 0;
        w.step = 2;
      }
      return 0;
    case 2: {
      int r = 0;
      // A capture leaves r at 0, so the screen cannot be left in a frame that is still capturing.
      if (w.capture_mode) capture_button();
      else r = button_config_input();
      move_pointer_sprite();
      mark_held_buttons();
      if (r == 1) {
        w.step = 30;
      } else if (r == 2 || r == 4) {
        f.result = r == 2 ? 2 : 1;
        w.step = 100;
      } else if (r == 3) {
        f.result = 2;
        open_saving_window(&w.saving, kSavingText);
        save_settings();
        w.step = 50;
      }
      return 0;
    }
    case 30:
      if (missing_buttons_window()) w.step = 2;
      return 0;
    case 50:
      if (run_saving_window(&w.saving)) w.step = 100;
      return 0;
    // Step 100 lands here. The items are freed after the fade has finished because they are needed
    // on screen until then; f.result is returned in that last frame and 0 before it.
    default:
      screen_text(0);
      if (!options_fade_out(front_end_mode() ? 0 : 1)) return 0;
      button_config_close_items();
      w.step = 0;
      return f.result;
  }
}
