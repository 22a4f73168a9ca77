// System values, the emulated console timer, the screen fade and the random
// number streams.
#pragma once

#include <cstdint>

void set_rate_mode(int mode, int variant);
int get_rate_mode();
void set_speech_language(int language);
void set_text_language(int language);

void init_console_timer();
void reset_console_timer();
void update_logic_time_measure();
std::uint32_t logic_time_measure();

void init_animation_time_scale();

// Fade kinds: 0 fade in, 1 fade out.
int request_screen_fade(int kind, int speed);
void draw_screen_fade();
void init_screen_fade();
void reset_fade_clear_color();
void apply_fade_clear_color();

void random_seed_both(std::uint32_t seed);
