/*
 * Builds pad records from the input devices and tracks the mouse. init_input assigns devices to
 * slots and loads their button maps; after that, each frame's query of slot 0 polls the devices
 * and the mouse, and read_pad turns a slot's device state into a record through that device's map.
 * The maps exist twice, in g_button_map_table for reading and in the settings for keeping, and
 * set_button_map_entry writes both. Slot 0 is special throughout: it counts as connected even
 * without a device, so the fixed keyboard keys still get through.
 */
#include "shell/console/pad_records.h"

#include <array>
#include <map>

#include "graphics/device/console_screen.h"
#include "graphics/device/graphics_device.h"
#include "match/core/match_frame.h"
#include "modes/attract_demo.h"
#include "platform/dik_codes.h"
#include "shell/console/input_devices.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "shell/shell.h"

PadRecordState g_pad_records;
MouseState g_mouse;

namespace {

// Lifetime: the whole process. A device without an entry reads every
// position as unmapped.
struct ButtonMapTable {
  std::map<DeviceGuid, std::array<int, kButtonMapSize>, GuidLess> maps;
};
ButtonMapTable g_button_map_table;

constexpr float kButtonZone = 0.5f;
constexpr float kStickZone = 1.0f;
constexpr std::uint32_t kInPlayMode = kModeInMatch;
constexpr int kGameStatePlay = 4;

// Pressure byte index of each pressure, with the map position it reads.
struct PressureSource {
  int pressure;
  int position;
};
// This is the inverse of kPressureOfBit in the pad library, so the two tables must change
// together.
constexpr PressureSource kPressureSources[12] = {{0, 5}, {1, 7}, {2, 4}, {3, 6}, {4, 12}, {5, 13},
                                                 {6, 14}, {7, 15}, {8, 10}, {9, 11}, {10, 8}, {11, 9}};
// Pressure bytes of the fixed keys.
constexpr int kPressureRight = 0, kPressureLeft = 1, kPressureUp = 2, kPressureDown = 3;
constexpr int kPressureFaceTop = 4, kPressureFaceBottom = 6;

// Adds an all-unmapped row for a device it has not met, so even a lookup can grow the table. The
// reference stays valid while other rows are added, but not past reset_pad_records.
std::array<int, kButtonMapSize>& map_of(const DeviceGuid& guid) {
  auto it = g_button_map_table.maps.find(guid);
  if (it == g_button_map_table.maps.end()) {
    std::array<int, kButtonMapSize> unmapped;
    unmapped.fill(kUnmapped);
    it = g_button_map_table.maps.emplace(guid, unmapped).first;
  }
  return it->second;
}

bool mapped_active(const InputDevice& d, int input) { return input != kUnmapped && d.input_active(input); }
float mapped_value(const InputDevice& d, int input) { return input != kUnmapped ? d.input_value(input) : 0.0f; }

void neutral_record(RawPadData* out) {
  out->status = kPadStatusValid;
  out->mode = kPadModeAnalog;
  out->buttons = 0xFFFF;
  for (std::uint8_t& p : out->pressure) p = 0;
  for (std::uint8_t& s : out->stick) s = 128;
}

// Works from a copy, because each set_button_map_entry call writes its position back to the stored
// map as it fills the table and sets the device's zones.
void apply_stored_map(const DeviceGuid& guid) {
  ButtonMap map;
  device_button_map(guid, &map);
  for (int p = 0; p < kButtonMapSize; ++p) set_button_map_entry(guid, p, map[p]);
}

void press(RawPadData* out, std::uint32_t bit, int pressure) {
  out->buttons = static_cast<std::uint16_t>(out->buttons & ~bit);
  if (pressure >= 0) out->pressure[pressure] = 255;
}

void keyboard_keys(RawPadData* out) {
  InputDevice* kb = input_manager().find(g_device_list.guids[0]);
  if (!kb) return;
  PadRecordState& s = g_pad_records;
  bool in_play = get_system_mode(0) >= kInPlayMode && get_game_state(0) == kGameStatePlay;
  bool enter = kb->input_active(plat::kDikEnter) && !kb->input_active(plat::kDikLeftAlt) && !kb->input_active(plat::kDikRightAlt);
  // The latch clears on a read that finds Enter up or Alt down. Unlike Escape, an unlatched Enter
  // is pressed in every record while it is held.
  if (s.enter_latch) {
    if (!enter) s.enter_latch = 0;
  } else if (enter) {
    press(out, PAD_FACE_BOTTOM, kPressureFaceBottom);
  }
  if (kb->input_active(plat::kDikEscape)) {
    if (!s.escape_latch) {
      if (in_play && !attract_demo_flag()) {
        press(out, PAD_START, -1);
      } else {
        press(out, PAD_FACE_TOP, kPressureFaceTop);
        if (!attract_demo_flag()) press(out, PAD_START, -1);
      }
      // Set after the one record that carries the press, so holding Escape gives no second one
      // until a read sees the key up.
      s.escape_latch = 1;
    }
  } else {
    s.escape_latch = 0;
  }
  if (kb->input_active(plat::kDikUp)) press(out, PAD_UP, kPressureUp);
  if (kb->input_active(plat::kDikRight)) press(out, PAD_RIGHT, kPressureRight);
  if (kb->input_active(plat::kDikDown)) press(out, PAD_DOWN, kPressureDown);
  if (kb->input_active(plat::kDikLeft)) press(out, PAD_LEFT, kPressureLeft);
}

void read_mouse_state() {
  MouseState& m = g_mouse;
  plat::MouseReading r = plat::read_mouse(get_main_window());
  bool inside;
  std::uint32_t held;
  if (r.window_active) {
    held = (r.left ? 1u : 0u) | (r.right ? 2u : 0u) | (r.middle ? 8u : 0u);
    inside = true;
  } else {
    // An inactive window drops the buttons, yet the position still follows the cursor while it is
    // over the window.
    held = 0;
    inside = r.window_under_cursor;
  }
  // Needs the old held set, so it must come before the assignment below.
  m.pressed = held & ~m.held;
  m.held = held;
  m.moved = 0;
  if (inside) {
    int w = requested_backbuffer_width(), h = requested_backbuffer_height();
    // Scaled from window to console pixels: client x 960 in a width of 1920 gives 960 * 512 / 1920
    // = 256. The 64-bit product cannot overflow, and a zero width gives 0. Movement too small to
    // change the scaled position does not count as moved.
    int x = w > 0 ? static_cast<int>(static_cast<std::int64_t>(r.client_x) * kConsoleScreenWidth / w) : 0;
    int y = h > 0 ? static_cast<int>(static_cast<std::int64_t>(r.client_y) * kConsoleScreenHeight / h) : 0;
    if (x != m.x || y != m.y) {
      m.x = x;
      m.y = y;
      m.moved = 1;
    }
  }
  m.stale = 0;
}

// Reads only before the first mouse_frame or after a reset. Another read within a frame would
// clear the pressed bits, since the buttons would already be held.
void refresh_mouse() {
  if (g_mouse.stale) read_mouse_state();
}

}  // namespace

int init_input() {
  create_input(get_main_window(), true);
  g_device_list.reenumerate_countdown = 0;
  enumerate_input_devices(0);
  // Taken before the loop below assigns devices and writes map entries, so the maps restored at
  // the end are the ones from before.
  PcSettings copy;
  get_settings(&copy);
  for (int c = 0; c < kControllerCount; ++c) {
    DeviceGuid guid;
    slot_device_guid(c, &guid);
    InputDevice* device = input_manager().find(guid);
    // Only controller 0 has a fallback: if its device is missing or not open, it takes the device
    // of the first settings slot.
    if (c == 0 && (!device || !device->is_open())) {
      guid = copy.slots[0].guid;
      assign_controller(guid, 0);
      device = input_manager().find(guid);
    }
    if (device) assign_controller_device(c, guid);
  }
  for (const InputDeviceSlot& slot : copy.slots) {
    if (slot.guid.is_zero()) continue;
    for (int p = 0; p < kButtonMapSize; ++p) set_button_map_entry(slot.guid, p, slot.map[p]);
  }
  g_mouse = MouseState{};
  return 1;
}

int query_pad_port(int port, int tap) {
  if (port < 0 || port > 1 || tap < 0 || tap > 3) return 0;
  // Polling hangs on this one slot, so it must be queried once a frame and before any slot is
  // read. A second query would poll again and lose the mouse's pressed bits.
  if (port == 0 && tap == 0) {
    input_manager().poll_all();
    if (g_device_list.reenumerate_countdown > 0) --g_device_list.reenumerate_countdown;
    mouse_frame();
  }
  int slot = port * 4 + tap;
  if (slot == 0) return kPortStable;
  InputDevice* d = input_manager().find(g_pad_records.slot_device_guids[slot]);
  return d && d->is_open() ? kPortStable : 0;
}

int read_pad(int port, int tap, RawPadData* out) {
  if (!out) return 0;
  if (port < 0 || port > 1 || tap < 0 || tap > 3) return 0;
  int slot = port * 4 + tap;
  const DeviceGuid& guid = g_pad_records.slot_device_guids[slot];
  InputDevice* device = input_manager().find(guid);
  out->status = kPadStatusNoData;
  out->mode = 0;
  out->buttons = 0;
  bool allow = true;
  PadRecordState& s = g_pad_records;
  if (slot == 0 && s.keyboard_pad_suppress > 0) {
    // suppress_keyboard_pad sets 2, which blocks one read: that read sees 2 and is refused, the
    // next sees 1 and passes. Text entry has to renew it to keep the keyboard off. A refused read
    // still yields a valid neutral record, so the port stays connected, and it skips
    // keyboard_keys, so the latches hold.
    int before = s.keyboard_pad_suppress--;
    if (before >= 2 && guid == kSysKeyboardGuid) allow = false;
  }
  if (device && device->is_open() && allow) {
    out->status = kPadStatusValid;
    out->mode = kPadModeAnalog;
    out->buttons = 0xFFFF;
    const std::array<int, kButtonMapSize>& map = map_of(guid);
    for (int p = 0; p < 16; ++p)
      if (mapped_active(*device, map[p])) out->buttons = static_cast<std::uint16_t>(out->buttons & ~(1u << p));
    for (const PressureSource& ps : kPressureSources)
      out->pressure[ps.pressure] = static_cast<std::uint8_t>(255.0f * mapped_value(*device, map[ps.position]));
    // Stick byte 7 - k from positions 16 + 2k (toward 0) and 17 + 2k.
    for (int k = 0; k < 4; ++k) {
      // Positions 16 and 17 drive left Y, whereas input-word bits 16 and 17 are left X, so the two
      // numberings must not be mixed. At rest the result is 127.5, cut to 127, which the dead zone
      // absorbs.
      float low = mapped_value(*device, map[16 + 2 * k]);
      float high = mapped_value(*device, map[17 + 2 * k]);
      out->stick[3 - k] = static_cast<std::uint8_t>((high - low + 1.0f) * 0.5f * 255.0f);
    }
  } else if (slot == 0) {
    neutral_record(out);
  }
  // A slot without an open device also returns the record size; only the status byte tells that
  // there is no data.
  if (slot != 0 || !allow) return kPadRecordBytes;
  keyboard_keys(out);
  button_latch_add(static_cast<std::uint16_t>(~out->buttons));
  return kPadRecordBytes;
}

// For valid arguments the GUID is written even when the result is 0.
int controller_device_guid(int controller, DeviceGuid* out) {
  if (controller < 0 || controller >= kControllerCount || !out) return 0;
  *out = g_pad_records.slot_device_guids[controller_to_pad_slot[controller]];
  InputDevice* d = input_manager().find(*out);
  return d && d->is_open() ? 1 : 0;
}

int assign_controller_device(int controller, const DeviceGuid& guid) {
  if (controller < 0 || controller >= kControllerCount) return 0;
  g_pad_records.slot_device_guids[controller_to_pad_slot[controller]] = guid;
  // A zero GUID empties the slot, so it is neither registered nor given a map.
  if (!guid.is_zero() && controller_of_device(guid) == -1) register_device(guid);
  assign_controller(guid, controller);
  if (!guid.is_zero()) apply_stored_map(guid);
  return 1;
}

int set_button_map_entry(const DeviceGuid& guid, int position, int input) {
  if (position < 0 || position >= kButtonMapSize) return 0;
  map_of(guid)[position] = input;
  ButtonMap stored;
  device_button_map(guid, &stored);
  // The stored map keeps one byte per position, so only inputs 0..255 survive there unchanged.
  stored[position] = static_cast<std::uint8_t>(input);
  set_device_button_map(guid, stored);
  if (InputDevice* d = input_manager().find(guid)) d->set_input_zone(input, position < 16 ? kButtonZone : kStickZone);
  return 1;
}

int get_button_map_entry(const DeviceGuid& guid, int position) {
  if (position < 0 || position >= kButtonMapSize) return kUnmapped;
  return map_of(guid)[position];
}

void reset_button_map(const DeviceGuid& guid) {
  // The settings must be reset first, because the table is then refilled from them.
  reset_device_button_map(guid);
  apply_stored_map(guid);
}

bool keyboard_is_controller0() { return controller_of_device(kSysKeyboardGuid) == 0; }

void suppress_keyboard_pad() {
  g_pad_records.keyboard_pad_suppress = 2;
  g_pad_records.escape_latch = 1;
  g_pad_records.enter_latch = 1;
}

void mouse_frame() {
  g_mouse.stale = 1;
  read_mouse_state();
}

int mouse_moved() {
  refresh_mouse();
  return g_mouse.moved;
}

std::uint32_t mouse_position() {
  refresh_mouse();
  // X is in the low half and y in the high half: (256, 224) gives 0x00E00100.
  return (static_cast<std::uint32_t>(g_mouse.x) & 0xFFFFu) | (static_cast<std::uint32_t>(g_mouse.y) << 16);
}

int mouse_button(int bit, int kind) {
  refresh_mouse();
  if (bit < 0 || bit > 31) return 0;
  // Bit 0 is left, 1 right and 3 middle.
  std::uint32_t set = kind == 0 ? g_mouse.held : g_mouse.pressed;
  return (set >> bit) & 1u;
}

void reset_pad_records() {
  // Only the in-memory rows go; the maps in the settings are untouched.
  g_button_map_table.maps.clear();
  g_pad_records = PadRecordState{};
  g_mouse = MouseState{};
}
