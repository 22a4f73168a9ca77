/*
 * Turns raw pad records into the per-controller button and stick sets that the query functions
 * return. After init_pads, one update_pads per frame advances each port's connection, reads the
 * port once it is stable and passes the record to pad_state_from_record, which normalises it and
 * has derive_sets compare it with the previous frame's sets. The results stay in g_pad_library, so
 * a query only looks up what the last update left there.
 */
#include "shell/console/pad_library.h"

#include "shell/console/input_devices.h"

PadLibrary g_pad_library;

namespace {

// Pressure byte of each button bit (-1: the button has none).
constexpr int kPressureOfBit[16] = {-1, -1, -1, -1, 2, 0, 3, 1, 10, 11, 8, 9, 4, 5, 6, 7};
// Button bits of the d-pad and face pressures (pressure bytes 0..7).
constexpr std::uint32_t kPressureButtons[8] = {PAD_RIGHT, PAD_LEFT, PAD_UP, PAD_DOWN,
                                              PAD_FACE_TOP, PAD_FACE_RIGHT, PAD_FACE_BOTTOM, PAD_FACE_LEFT};
// These are the bits with -1 in kPressureOfBit. derive_sets tests them before it indexes the
// pressure bytes, so a bit given -1 there must be added here too.
constexpr std::uint32_t kFullPressureButtons = PAD_SELECT | PAD_L3 | PAD_R3 | PAD_START;

bool valid(int n) { return n >= 0 && n < 8; }

// Direction values of one stick byte: toward 0 and toward 255.
void stick_directions(std::uint8_t c, std::uint8_t& toward_low, std::uint8_t& toward_high) {
  // Full travel reaches 255 both ways: byte 255 gives 2 * 127 + 1 and byte 0 gives 2 * 128 - 1.
  // Byte 166 is the first above the dead zone and gives 77; the input bit only comes on from byte
  // 176, which gives 97.
  int d = static_cast<int>(c) - 128;
  if (d >= -kStickDeadZone && d <= kStickDeadZone) d = 0;
  toward_high = static_cast<std::uint8_t>(d >= 1 ? 2 * d + 1 : 0);
  toward_low = static_cast<std::uint8_t>(d < 0 ? -2 * d - 1 : 0);
}

void derive_sets(PadState& s, const PadLibrary& lib) {
  // Saved before held is replaced, because the edges below compare the two. A second call in one
  // frame would wipe that frame's pressed and released bits.
  s.previous_held = s.held;
  s.previous_input_held = s.input_held;
  if (s.no_data) {
    s.held = 0;
    s.input_held = 0;
    for (std::uint8_t& a : s.analog) a = 0;
  } else {
    // Left X, left Y, right X, right Y -> (left/up, right/down) pairs.
    stick_directions(s.stick[2], s.analog[16], s.analog[17]);
    stick_directions(s.stick[3], s.analog[18], s.analog[19]);
    stick_directions(s.stick[0], s.analog[20], s.analog[21]);
    stick_directions(s.stick[1], s.analog[22], s.analog[23]);
    s.held = static_cast<std::uint16_t>(~s.buttons);
    for (int b = 0; b < 16; ++b) {
      std::uint32_t bit = 1u << b;
      if (!(s.held & bit))
        s.analog[b] = 0;
      else if (bit & kFullPressureButtons)
        s.analog[b] = 255;
      else
        s.analog[b] = s.pressure[kPressureOfBit[b]];
    }
    s.input_held = s.held;
    for (int k = 0; k < 8; ++k)
      if (s.analog[16 + k] > kStickBitThreshold) s.input_held |= 1u << (16 + k);
  }
  s.pressed = s.held & ~s.previous_held;
  s.released = s.previous_held & ~s.held;
  s.input_pressed = s.input_held & ~s.previous_input_held;
  s.input_released = s.previous_input_held & ~s.input_held;
  // Both words must be unchanged, so a stick crossing its threshold also restarts a held button's
  // repeat. With delay 14 and interval 4 the counter, 0 on the press, repeats at 16, 20, 24; the
  // interval is a divisor and must not be 0.
  if ((s.held || s.input_held) && s.held == s.previous_held && s.input_held == s.previous_input_held) {
    ++s.hold_counter;
    s.repeat = 0;
    s.input_repeat = 0;
    if (s.hold_counter > static_cast<std::uint32_t>(lib.repeat_delay) &&
        s.hold_counter % static_cast<std::uint32_t>(lib.repeat_interval) == 0) {
      s.repeat = s.held;
      s.input_repeat = s.input_held;
    }
  } else {
    s.repeat = s.pressed;
    s.input_repeat = s.input_pressed;
    s.hold_counter = 0;
  }
}

}  // namespace

void init_pads() {
  while (init_input() != 1) {
  }
  g_pad_library = PadLibrary{};  // all ports disconnected, repeat delay 14, interval 4
  pad_refresh_slot_mask();
}

// A port whose enumeration returns 1 gets all four taps, otherwise just tap 0. With 1 for port 0
// only, the mask is 0x0F | 0x10 = 0x1F.
int pad_refresh_slot_mask() {
  std::uint8_t mask = 0;
  for (int port = 0; port < 2; ++port)
    mask = static_cast<std::uint8_t>(mask | ((enumerate_input_devices(port) == 1 ? 0x0F : 0x01) << (4 * port)));
  g_pad_library.usable_mask = mask;
  return mask;
}

int pad_connected_mask() {
  std::uint8_t mask = 0;
  for (int s = 0; s < kPadSlots; ++s)
    if (g_pad_library.ports[s].connection != 0) mask = static_cast<std::uint8_t>(mask | (1u << s));
  g_pad_library.connected_mask = mask;
  return mask;
}

void update_pads() {
  PadLibrary& lib = g_pad_library;
  // Keeps the device list current (the input layer rebuilds it at most
  // every 180 frames).
  pad_refresh_slot_mask();
  // Controller 0 uses slot 0, whose query polls the devices, so it has to come first for the other
  // slots to read this frame's input.
  for (int n = 0; n < 8; ++n) {
    int slot = controller_to_pad_slot[n];
    PadPort& port = lib.ports[slot];
    // Stays at no data unless read_pad fills the record, so a port still connecting or gone counts
    // as nothing held and its buttons show as released.
    port.record.status = kPadStatusNoData;
    if (!(lib.usable_mask & (1u << slot))) {
      port.connection = 0;
    } else {
      int q = query_pad_port(slot / 4, slot % 4);
      if (q == 0) {
        port.connection = 0;
      } else if (port.connection == kPortStable) {
        if (q == kPortStable || q == 2) {
          if (read_pad(slot / 4, slot % 4, &port.record) == 0) port.record.status = kPadStatusNoData;
        } else {
          port.connection = 2;
        }
      } else if (q == kPortStable || q == 2) {
        switch (port.connection) {
          case 0: port.connection = 2; break;
          case 2: port.connection = 3; break;
          case 3: port.connection = 4; break;
          case 4: port.connection = kPortStable; break;
          default: break;
        }
      }
    }
    pad_state_from_record(lib.states[n], port.record);
  }
  pad_connected_mask();
}

void pad_state_from_record(PadState& s, RawPadData& r) {
  if ((r.mode >> 4) != 7)
    for (std::uint8_t& c : r.stick) c = 128;
  // The buttons are active low, so a clear bit gets pressure 255. Bytes 8..11, the shoulder
  // pressures, are left as they came.
  if (r.mode != kPadModeAnalog)
    for (int i = 0; i < 8; ++i) r.pressure[i] = (r.buttons & kPressureButtons[i]) ? 0 : 255;
  s.buttons = r.buttons;
  for (int i = 0; i < 4; ++i) s.stick[i] = r.stick[i];
  for (int i = 0; i < 12; ++i) s.pressure[i] = r.pressure[i];
  s.no_data = r.status;
  derive_sets(s, g_pad_library);
}

std::uint32_t pad_pressed(int n) { return valid(n) ? g_pad_library.states[n].pressed : 0; }
std::uint32_t pad_released(int n) { return valid(n) ? g_pad_library.states[n].released : 0; }
std::uint32_t pad_held(int n) { return valid(n) ? g_pad_library.states[n].held : 0; }
std::uint32_t pad_repeat(int n) { return valid(n) ? g_pad_library.states[n].repeat : 0; }
// An empty mask matches even for an invalid controller, since 0 & 0 equals 0.
int pad_pressed_all(int n, std::uint32_t mask) { return (pad_pressed(n) & mask) == mask ? 1 : 0; }
int pad_held_all(int n, std::uint32_t mask) { return (pad_held(n) & mask) == mask ? 1 : 0; }
int pad_repeat_all(int n, std::uint32_t mask) { return (pad_repeat(n) & mask) == mask ? 1 : 0; }

namespace {
int input_bit(int n, int b, std::uint32_t PadState::*set) {
  if (!valid(n) || b < 0 || b > 23) return 0;
  return (g_pad_library.states[n].*set >> b) & 1u;
}
}  // namespace

int pad_input_pressed_bit(int n, int b) { return input_bit(n, b, &PadState::input_pressed); }
int pad_input_released_bit(int n, int b) { return input_bit(n, b, &PadState::input_released); }
int pad_input_held_bit(int n, int b) { return input_bit(n, b, &PadState::input_held); }
int pad_input_repeat_bit(int n, int b) { return input_bit(n, b, &PadState::input_repeat); }
int pad_analog_value(int n, int i) { return valid(n) && i >= 0 && i < 24 ? g_pad_library.states[n].analog[i] : 0; }
