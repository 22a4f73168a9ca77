/*
 * Keeps one flag in a global record; the reset assigns a fresh, zeroed record.
 */
#include "modes/attract_demo.h"

AttractDemoState g_attract_demo;

std::uint8_t attract_demo_flag() { return g_attract_demo.attract_demo_flag; }
void set_attract_demo_flag(std::uint8_t value) { g_attract_demo.attract_demo_flag = value; }

void reset_attract_demo() {
  g_attract_demo = AttractDemoState{};
}
