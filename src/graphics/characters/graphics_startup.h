// Graphics resources made at start-up.
#pragma once

void setup_texture_pool();
void setup_character_buffers();
void load_graphics_startup_data();
