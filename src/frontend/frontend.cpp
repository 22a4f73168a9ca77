#include "frontend/frontend.h"

void mode_front_end() {}
int front_end_startup_step() { return 1; }
void keyboard_message(std::uint32_t, std::uint32_t) {}
