// Ability arithmetic of the match set-up.
#pragma once

#include <cstdint>

// (a - b) x 100 / (100 - b) when a > b, else 0.
std::uint32_t rescale_percent(std::uint32_t a, std::uint32_t b);
