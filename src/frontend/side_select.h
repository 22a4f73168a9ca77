// Controller-to-side assignment, as far as the front end's machine and the
// shared option lists need it: the controller that works the menus for
// each side, and the load of the stored side options.
#pragma once

#include <cstdint>

// SideMenuPad: the controller that works the menus for side 0 and side 1.
// Lifetime: per session.
extern std::uint8_t g_side_menu_pad[2];

void load_side_options();
