#include "ui2d/debug_print.h"

void* return_null(const char*, ...) { return nullptr; }
int return_false() { return 0; }
void debug_print_noop() {}
std::int32_t return_8() { return 8; }
std::uint8_t return_8_byte() { return 8; }
std::int16_t return_zero_short() { return 0; }
std::uint8_t return_255() { return 255; }
std::int16_t return_minus1() { return -1; }
