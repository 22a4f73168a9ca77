#include "graphics/movie/movie_player.h"

void movie_setup_frame_buffer() {}
void movie_stop() {}
