// One way for the statistics tests to write a captured match event.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"

namespace kvtest {

inline MatchEvent match_event(int team, int slot, int code, int category, int minute, float x = 0.0f, float z = 0.0f,
                              int aux = 255, std::uint32_t frame = 0) {
  MatchEvent e;
  e.team = static_cast<std::uint8_t>(team);
  e.slot = static_cast<std::uint8_t>(slot);
  e.code = static_cast<std::uint8_t>(code);
  e.category = static_cast<std::uint8_t>(category);
  e.minute = static_cast<std::uint8_t>(minute);
  e.x = x;
  e.z = z;
  e.aux = static_cast<std::uint8_t>(aux);
  e.frame = frame;
  return e;
}

}  // namespace kvtest
