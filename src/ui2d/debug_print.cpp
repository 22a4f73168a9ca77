#include "ui2d/debug_print.h"

#include <cstdarg>
#include <cstdio>

// The texts it receives report failures (a texture format the device cannot
// take, no free work cell), so they go to stderr rather than nowhere.
void* return_null(const char* text, ...) {
  if (text) {
    std::va_list args;
    va_start(args, text);
    std::vfprintf(stderr, text, args);
    va_end(args);
  }
  return nullptr;
}
int return_false() { return 0; }
void debug_print_noop() {}
std::int32_t return_8() { return 8; }
std::uint8_t return_8_byte() { return 8; }
std::int16_t return_zero_short() { return 0; }
std::uint8_t return_255() { return 255; }
std::int16_t return_minus1() { return -1; }
