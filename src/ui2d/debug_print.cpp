#include "ui2d/debug_print.h"

void* return_null(const char*, ...) { return nullptr; }
int return_false() { return 0; }
void debug_print_noop() {}
