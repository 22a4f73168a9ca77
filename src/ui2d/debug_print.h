// The 2D layer's debug-print stubs: they print nothing.
#pragma once

// Takes a debug text with its arguments and returns null.
void* return_null(const char* text, ...);
int return_false();
void debug_print_noop();
