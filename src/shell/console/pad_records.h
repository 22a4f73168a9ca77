// Console pad records from the input devices.
//
// Eight pad slots (port x 4 + tap) each deliver a console-format RawPadData
// record once a frame. Each slot is driven by one device; the device's
// ButtonMap picks the input numbers of its 16 buttons and 8 stick half-axes
// (positions 0..15 are the PadButton bits, 16..23 the half-axes of the stick
// bytes 7, 6, 5 and 4, toward 0 first). Button positions use zone 0.5 on the
// device, so an axis acts as a button at half travel; stick positions use
// zone 1.0 and read in proportion.
//
// The keyboard always drives pad slot 0 and adds the fixed keys: the arrows,
// Enter (FACE_BOTTOM, not with Alt) and Escape, which acts once per press:
// START in a running match, FACE_TOP and START elsewhere (FACE_TOP only
// while the attract demo plays). Text entry keeps the keyboard off slot 0
// with suppress_keyboard_pad, and latches Enter and Escape so that keys
// still down when typing ends do not fire. Slot 0 feeds the shell's button
// latch. The mouse is tracked in console screen coordinates (512 x 448).
#pragma once

#include <cstdint>

#include "core/settings.h"

struct RawPadData {
  std::uint8_t status = 0xFF;  // 0 valid, 0xFF no data
  std::uint8_t mode = 0;       // 0x79 analogue with pressure
  std::uint16_t buttons = 0;   // active low
  std::uint8_t stick[4] = {};  // right X, right Y, left X, left Y
  // RIGHT, LEFT, UP, DOWN, FACE_TOP, FACE_RIGHT, FACE_BOTTOM, FACE_LEFT,
  // L1, R1, L2, R2.
  std::uint8_t pressure[12] = {};
  std::uint8_t unused[12] = {};
};

constexpr std::uint8_t kPadStatusValid = 0;
constexpr std::uint8_t kPadStatusNoData = 0xFF;
constexpr std::uint8_t kPadModeAnalog = 0x79;
constexpr int kPadRecordBytes = 32;
constexpr int kPadSlots = 8;
constexpr int kPortStable = 6;

// Controller number -> pad slot.
inline constexpr int controller_to_pad_slot[8] = {0, 4, 1, 2, 3, 5, 6, 7};

// Lifetime: the whole process (reset by tests).
struct PadRecordState {
  DeviceGuid slot_device_guids[kPadSlots];  // SlotDeviceGuids
  int keyboard_pad_suppress = 0;
  std::uint8_t escape_latch = 0;
  std::uint8_t enter_latch = 0;
};

// Lifetime: the whole process (reset by tests).
struct MouseState {
  int x = 0, y = 0;
  std::uint32_t held = 0;
  std::uint32_t pressed = 0;
  std::uint8_t moved = 0;
  std::uint8_t stale = 1;
};

extern PadRecordState g_pad_records;
extern MouseState g_mouse;

int init_input();
int query_pad_port(int port, int tap);
int read_pad(int port, int tap, RawPadData* out);

int controller_device_guid(int controller, DeviceGuid* out);
int assign_controller_device(int controller, const DeviceGuid& guid);
int set_button_map_entry(const DeviceGuid& guid, int position, int input);
int get_button_map_entry(const DeviceGuid& guid, int position);
void reset_button_map(const DeviceGuid& guid);
bool keyboard_is_controller0();

void suppress_keyboard_pad();

void mouse_frame();
int mouse_moved();
std::uint32_t mouse_position();
int mouse_button(int bit, int kind);

// Process exit and tests: drops the button maps and the slot assignments.
void reset_pad_records();
