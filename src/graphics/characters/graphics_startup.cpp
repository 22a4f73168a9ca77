#include "graphics/characters/graphics_startup.h"

void setup_texture_pool() {}
void setup_character_buffers() {}
void load_graphics_startup_data() {}
