// Time values: the emulated console timer behind the logic-time measure,
// the animation time scale and the console-format clock stamp.
#pragma once

#include <cstdint>

// Emulated console timer and logic-time measure.
void init_console_timer();
void reset_console_timer();
void update_logic_time_measure();
std::uint32_t logic_time_measure();
std::uint32_t console_timer_word();

// Animation time scale.
void init_animation_time_scale();
void set_animation_time_scale(float scale);
float frames_to_seconds(float v);
float seconds_to_frames(float v);

// Clock stamp in the console's real-time-clock format (8 bytes, BCD).
int clock_stamp(std::uint8_t out[8]);
// The stamp of the given local time (bytes 0..3 and 5..7; byte 4 untouched).
void encode_clock_stamp(int year, int month, int day, int hour, int minute, int second,
                        std::uint8_t out[8]);

// Test support: timer, measure and time scale back to their start values.
void reset_time_values();
