// Frame layer: default states, end of frame and the 1/60 s frame limiter.
#pragma once

int init_frame_layer();
void shutdown_frame_layer();
void set_default_states();
void end_frame();
void skip_next_present();
int late_tick_count();
int get_frame_interval();
void set_frame_interval(int n);
int get_logic_interval();
void set_logic_interval(int n);
float get_frame_blend_level();
void set_clear_color(int red, int green, int blue, int alpha);
int console_screen_width();
int console_screen_height();
