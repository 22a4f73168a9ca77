// Text encodings: the two-byte Japanese code (code page 932) of the
// built-in data, 16-bit characters, and UTF-8; a UTF-8 character counter;
// and the three-frame switch of the logic frame rate. Every conversion
// writes at most the given number of output elements, the terminating zero
// included, and always terminates a non-empty output.
#pragma once

#include <cstddef>
#include <cstdint>

std::size_t utf8_char_count(const char* string);
char* wide_to_utf8(const std::uint16_t* string, char* out, std::size_t out_size);
std::uint16_t* utf8_to_wide(const char* string, std::uint16_t* out, std::size_t out_size);
std::uint16_t sjis_char_to_wide(std::uint32_t code);
std::uint16_t* sjis_to_wide(const char* string, std::uint16_t* out, std::size_t out_size);
// Through a buffer of 512 16-bit elements: at most 511 characters.
char* sjis_to_utf8(const char* string, char* out, std::size_t out_size);

// Called once a frame until it returns 1: switches the logic frame-rate
// mode over three frames.
int switch_rate_mode_step(int mode);
void reset_rate_mode_switch();
