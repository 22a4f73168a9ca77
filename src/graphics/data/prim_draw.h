// Primitive draw state and screen primitives.
#pragma once

void set_prim_screen_box(int width, int height);
