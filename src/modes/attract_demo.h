// The attract demo's flag, set by the demo's phases while a demo plays.
#pragma once

#include <cstdint>

// Lifetime: per session; the attract demo sets and clears it.
struct AttractDemoState {
  std::uint8_t attract_demo_flag = 0;
};

extern AttractDemoState g_attract_demo;

std::uint8_t attract_demo_flag();
void set_attract_demo_flag(std::uint8_t value);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_attract_demo();
