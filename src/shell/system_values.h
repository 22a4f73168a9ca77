// System values (languages and the video-rate mode), the emulated console
// timer behind the logic-time measure, the selection and flag tables, the
// screen fade, the animation time scale, the two xorshift random streams,
// the console-format clock stamp and a few small record initialisers.
#pragma once

#include <cstdint>

#include "shell/memory_area.h"

// System value indices.
inline constexpr int kSystemSpeechLanguage = 0;
inline constexpr int kSystemTextLanguage = 1;
inline constexpr int kSystemRateMode = 2;
inline constexpr int kSystemRateVariant = 3;
inline constexpr int kSystemValueCount = 4;

void set_system_value(int i, std::uint32_t value);
std::uint32_t get_system_value(int i);
void set_rate_mode(int mode, int variant);
int get_rate_mode();
int get_rate_variant();
// Frames per timer tick of the current rate mode (1 / its divisor).
float rate_timer_factor();
int next_index(int i);

// Emulated console timer and logic-time measure.
void init_console_timer();
void reset_console_timer();
void update_logic_time_measure();
std::uint32_t logic_time_measure();
std::uint32_t console_timer_word();

// Selection and flag tables (arena addresses of arrays of 8-byte and
// 4-byte entries).
void set_selection_table(ArenaAddr base, std::uint32_t count);
void select_entry(std::uint32_t i);
ArenaAddr selected_entry();
void set_system_value_flags_table(ArenaAddr table);
std::uint8_t system_value_flags(int i);
std::uint8_t system_value_byte2(int i);
std::uint8_t system_value_byte3(int i);

// Screen fade. Kinds: 0 fade in from black, 1 fade out to black.
inline constexpr int kFadeKindIn = 0;
inline constexpr int kFadeKindOut = 1;
inline constexpr std::uint32_t kFadeIdle = 0;
inline constexpr std::uint32_t kFadeRunning = 1;
inline constexpr std::uint32_t kFadeFinished = 2;
struct ScreenFadeRequest {
  std::uint32_t kind = 0;
  std::uint32_t state = 0;
  std::int16_t value = 0;  // 0 clear .. 255 black
  std::uint8_t speed = 0;  // value units per frame
};
int request_screen_fade(int kind, int speed);
void draw_screen_fade();
int screen_fade_idle();
int screen_fade_in_done();
void screen_fade_clear();
int screen_shown();
void init_screen_fade();
const ScreenFadeRequest& screen_fade_request();
void apply_fade_clear_color();
void set_fade_clear_color(int red, int green, int blue, int alpha);
void reset_fade_clear_color();

// Animation time scale.
void init_animation_time_scale();
void set_animation_time_scale(float scale);
float frames_to_seconds(float v);
float seconds_to_frames(float v);

// Random numbers: two 32-bit xorshift streams (0 and 1).
std::uint16_t random_int(int stream, std::uint32_t n);
float random_float(int stream, float limit);
std::uint16_t random_below(std::uint32_t n);
float random_float_below(float limit);
void random_seed(int stream, std::uint32_t seed);
std::uint32_t random_state(int stream);
void random_seed_both(std::uint32_t seed);

// Clock stamp in the console's real-time-clock format (8 bytes, BCD).
int clock_stamp(std::uint8_t out[8]);
// The stamp of the given local time (bytes 0..3 and 5..7; byte 4 untouched).
void encode_clock_stamp(int year, int month, int day, int hour, int minute, int second,
                        std::uint8_t out[8]);
int pad_mode_query(int port, int slot, int query, int offset);
void init_three_links(std::uint32_t record[4], std::uint32_t value);
void copy_vector4(std::uint32_t dst[4], const std::uint32_t src[4]);

// Test support: everything back to its program-start state.
void reset_system_values();
