#include "graphics/device/screen_effects.h"

void draw_screen_effects() {}
