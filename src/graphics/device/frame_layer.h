// Frame layer: default states, end of frame and the 1/60 s frame limiter.
#pragma once

#include <cstdint>
#include <functional>

int init_frame_layer();
void shutdown_frame_layer();
void set_default_states();
void clear_frame();
void end_frame();
std::uint32_t count_frame();
void skip_next_present();
int late_tick_count();
int get_frame_interval();
void set_frame_interval(int n);
int get_logic_interval();
void set_logic_interval(int n);
void set_limiter_wait_ticks(int n);
int init_frame_clock();
void frame_limiter();
void set_frame_blend_level(float level);
float get_frame_blend_level();
std::uint32_t frame_blend_colour();
void set_clear_color(int red, int green, int blue, int alpha);
int console_screen_width();
int console_screen_height();

void set_brightness_factor(float r, float g, float b);
void set_brightness_active(int active);
void create_brightness_resources();
void reset_brightness_stages();
void apply_brightness();
std::uint32_t brightness_factor_colour();

// The limiter's sleep, replaceable by tests that run it on a fake clock
// (plat::set_clock_override); null restores the real sleep.
void set_limiter_sleep_override(std::function<void(std::uint32_t ms)> sleep);
// Forgets the limiter's deadline and counters (tests).
void reset_frame_limiter();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_frame_layer_state();
