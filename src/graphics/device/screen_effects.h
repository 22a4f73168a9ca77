// Screen-effects host.
#pragma once

void draw_screen_effects();
