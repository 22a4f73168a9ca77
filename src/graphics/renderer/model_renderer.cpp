#include "graphics/renderer/model_renderer.h"

void reset_renderer_values() {}
void renderer_init() {}
void renderer_term() {}
void clear_lights() {}
