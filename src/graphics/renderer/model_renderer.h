// Model renderer state and shader constants.
#pragma once

void reset_renderer_values();
void renderer_init();
void renderer_term();
void clear_lights();
