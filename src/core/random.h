// The two 32-bit xorshift random streams (0 and 1) of the game outside the
// match; the match draws from its own stream in the match state.
#pragma once

#include <cstdint>

std::uint16_t random_int(int stream, std::uint32_t n);
float random_float(int stream, float limit);
std::uint16_t random_below(std::uint32_t n);
float random_float_below(float limit);
void random_seed(int stream, std::uint32_t seed);
std::uint32_t random_state(int stream);
void random_seed_both(std::uint32_t seed);

// Test support: both streams back to 1.
void reset_random_streams();
