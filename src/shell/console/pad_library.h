// Pad library: the console pad interface the game reads.
//
// Once a logic frame update_pads brings each of the eight controllers' pad
// slots through the connection machine (0 -> 2 -> 3 -> 4 -> 6; a new slot
// delivers its first record on its fifth update), reads the slot's
// RawPadData and derives the controller's PadState: the button word, the
// dead-zoned stick directions folded into a 24-bit input word (bits 16..23:
// left stick left, right, up, down, right stick left, right, up, down), the
// analogue values, and the pressed, released, held and auto-repeat sets of
// both words. A set held unchanged repeats on its press, then after the
// repeat delay (14) on every repeat interval (4); any change restarts it.
#pragma once

#include <cstdint>

#include "shell/console/pad_records.h"

// Bits of the pad button word.
enum PadButton : std::uint32_t {
  PAD_SELECT = 1u << 0,
  PAD_L3 = 1u << 1,
  PAD_R3 = 1u << 2,
  PAD_START = 1u << 3,
  PAD_UP = 1u << 4,
  PAD_RIGHT = 1u << 5,
  PAD_DOWN = 1u << 6,
  PAD_LEFT = 1u << 7,
  PAD_L2 = 1u << 8,
  PAD_R2 = 1u << 9,
  PAD_L1 = 1u << 10,
  PAD_R1 = 1u << 11,
  PAD_FACE_TOP = 1u << 12,
  PAD_FACE_RIGHT = 1u << 13,
  PAD_FACE_BOTTOM = 1u << 14,
  PAD_FACE_LEFT = 1u << 15,
};

// Input-word bits of the stick directions.
enum PadStickBit : int {
  kLeftStickLeft = 16, kLeftStickRight, kLeftStickUp, kLeftStickDown,
  kRightStickLeft, kRightStickRight, kRightStickUp, kRightStickDown,
};

struct PadPort {
  std::int32_t connection = 0;  // 0 disconnected, 2..4 connecting, 6 stable
  RawPadData record;
};

struct PadState {
  std::uint16_t buttons = 0xFFFF;
  std::uint8_t stick[4] = {128, 128, 128, 128};  // right X, right Y, left X, left Y
  std::uint8_t pressure[12] = {};
  std::uint8_t no_data = 0xFF;
  std::uint32_t pressed = 0, released = 0, held = 0, repeat = 0, previous_held = 0;
  std::uint32_t input_pressed = 0, input_released = 0, input_held = 0, input_repeat = 0, previous_input_held = 0;
  std::uint32_t hold_counter = 0;
  std::uint8_t analog[24] = {};
};

constexpr int kRepeatDelay = 14;
constexpr int kRepeatInterval = 4;
constexpr int kStickDeadZone = 37;
constexpr int kStickBitThreshold = 96;

// Lifetime: set up by init_pads, updated every logic frame.
struct PadLibrary {
  PadPort ports[8];
  PadState states[8];
  std::uint8_t usable_mask = 0;
  std::uint8_t connected_mask = 0;
  int repeat_delay = kRepeatDelay;
  int repeat_interval = kRepeatInterval;
};

extern PadLibrary g_pad_library;

void init_pads();
void update_pads();
int pad_refresh_slot_mask();
int pad_connected_mask();
// One controller's part of update_pads after the read: normalises the record
// (centred sticks unless analogue, digital pressures unless 0x79) and derives
// the state's sets from it.
void pad_state_from_record(PadState& s, RawPadData& r);

std::uint32_t pad_pressed(int n);
std::uint32_t pad_released(int n);
std::uint32_t pad_held(int n);
std::uint32_t pad_repeat(int n);
int pad_pressed_all(int n, std::uint32_t mask);
int pad_held_all(int n, std::uint32_t mask);
int pad_repeat_all(int n, std::uint32_t mask);
int pad_input_pressed_bit(int n, int b);
int pad_input_released_bit(int n, int b);
int pad_input_held_bit(int n, int b);
int pad_input_repeat_bit(int n, int b);
int pad_analog_value(int n, int i);
