// Pad library: per-controller pressed, released, held and repeat sets.
#pragma once

#include <cstdint>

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

void init_pads();
void update_pads();
std::uint32_t pad_pressed(int n);
std::uint32_t pad_held(int n);
int pad_held_all(int n, std::uint32_t mask);
