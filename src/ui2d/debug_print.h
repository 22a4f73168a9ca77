// The 2D layer's debug-print stubs. return_null logs its text to stderr;
// the others print nothing.
#pragma once

// Logs a debug text with its arguments (printf format) and returns null.
[[gnu::format(printf, 1, 2)]] void* return_null(const char* text, ...);
int return_false();
void debug_print_noop();

// Queries with a fixed answer.
#include <cstdint>
std::int32_t return_8();
std::uint8_t return_8_byte();
std::int16_t return_zero_short();
std::uint8_t return_255();
std::int16_t return_minus1();
