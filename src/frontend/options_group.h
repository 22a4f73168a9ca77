// The options group (menu screen 13): runs, every frame, the option screen
// chosen by the main menu's sub-item.
#pragma once

void options_group();
// Sub-item 9: the text-language (option value 0) or commentary-language
// (option value non-zero) change of the system screens.
void system_screen_flow();
