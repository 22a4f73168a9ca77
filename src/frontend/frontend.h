// Front-end menus and text entry, as far as the shell needs them.
#pragma once

#include <cstdint>

void mode_front_end();
int front_end_startup_step();
void keyboard_message(std::uint32_t message, std::uint32_t virtual_key);
