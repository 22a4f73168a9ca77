// The 2D layer's debug-print stubs: they print nothing.
#pragma once

// Takes a debug text with its arguments and returns null.
void* return_null(const char* text, ...);
int return_false();
void debug_print_noop();

// Queries with a fixed answer.
#include <cstdint>
std::int32_t return_8();
std::uint8_t return_8_byte();
std::int16_t return_zero_short();
std::uint8_t return_255();
std::int16_t return_minus1();
