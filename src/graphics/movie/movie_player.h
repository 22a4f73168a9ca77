// Movie player.
#pragma once

void movie_setup_frame_buffer();
void movie_stop();
