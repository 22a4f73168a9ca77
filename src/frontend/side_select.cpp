#include "frontend/side_select.h"

std::uint8_t g_side_menu_pad[2] = {0, 1};

// The side-select records are not built yet: nothing is stored to load.
void load_side_options() {}
