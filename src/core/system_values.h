// System values (languages and the video-rate mode), the selection and flag
// tables and a few small record initialisers. The random streams, the time
// values and the screen fade have their own headers beside this one.
#pragma once

#include <cstdint>

#include "core/memory_area.h"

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
// Logic frames a second of the current rate mode (50 or 60).
int frames_per_second();
int get_rate_variant();
// Frames per timer tick of the current rate mode (1 / its divisor).
float rate_timer_factor();
int next_index(int i);

// Selection and flag tables (arena addresses of arrays of 8-byte and
// 4-byte entries).
void set_selection_table(ArenaAddr base, std::uint32_t count);
void select_entry(std::uint32_t i);
ArenaAddr selected_entry();
void set_system_value_flags_table(ArenaAddr table);
std::uint8_t system_value_flags(int i);
std::uint8_t system_value_byte2(int i);
std::uint8_t system_value_byte3(int i);

int pad_mode_query(int port, int slot, int query, int offset);
void init_three_links(std::uint32_t record[4], std::uint32_t value);
void copy_vector4(std::uint32_t dst[4], const std::uint32_t src[4]);

// Test support: everything of the core's system values, random streams, time
// values and screen fade back to its program-start state.
void reset_system_values();
