/*
 * Holds two byte pairs in one global; each setter overwrites its own pair and the reset zeroes
 * both.
 */
#include "match/setpieces/setpiece_defaults.h"

SetPieceDefaults g_setpiece_defaults;

void reset_setpiece_defaults() { g_setpiece_defaults = SetPieceDefaults{}; }

void set_setpiece_default_a(int first, int second) {
  // The cast keeps only the low eight bits, so 300 is stored as 44.
  g_setpiece_defaults.a[0] = static_cast<std::uint8_t>(first);
  g_setpiece_defaults.a[1] = static_cast<std::uint8_t>(second);
}

void set_setpiece_default_b(int first, int second) {
  g_setpiece_defaults.b[0] = static_cast<std::uint8_t>(first);
  g_setpiece_defaults.b[1] = static_cast<std::uint8_t>(second);
}
