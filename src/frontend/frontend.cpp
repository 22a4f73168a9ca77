#include "frontend/frontend.h"

#include "ui2d/loading_screen.h"

// The menus are not built yet. Entering the front end after the title, the
// main menu's opening brings the loading screen up and waits until it
// covers the screen; with no menu behind it, the loading screen stays up.
void mode_front_end() { show_loading_screen(0); }
int front_end_startup_step() { return 1; }
void keyboard_message(std::uint32_t, std::uint32_t) {}
