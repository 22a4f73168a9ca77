#include "match/core/abilities.h"

std::uint32_t rescale_percent(std::uint32_t a, std::uint32_t b) {
  if (a <= b || b >= 100) return 0;
  return (a - b) * 100u / (100u - b);
}
