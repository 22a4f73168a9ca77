// Device events, render-state presets and screen state.
#pragma once

float get_near_clip();
float get_far_clip();
void set_virtual_screen_size(int width, int height);
