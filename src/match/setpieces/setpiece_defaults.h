// Two defaults of the set-piece code, set at start-up.
#pragma once

#include <cstdint>

// Lifetime: the run; set at start-up, reset_setpiece_defaults (tests).
struct SetPieceDefaults {
  std::uint8_t a[2] = {};
  std::uint8_t b[2] = {};
};
extern SetPieceDefaults g_setpiece_defaults;
void reset_setpiece_defaults();
void set_setpiece_default_a(int first, int second);
void set_setpiece_default_b(int first, int second);
