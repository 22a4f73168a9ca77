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

// Appends one 4-byte cell to the event log of the statistics record.
inline void append_log_cell(int a, int b, int c, int d) {
  MatchStatsRecord& st = g_match_statistics.stats;
  std::uint8_t* cell = &st.log[static_cast<std::size_t>(st.log_length) * 4];
  cell[0] = static_cast<std::uint8_t>(a);
  cell[1] = static_cast<std::uint8_t>(b);
  cell[2] = static_cast<std::uint8_t>(c);
  cell[3] = static_cast<std::uint8_t>(d);
  ++st.log_length;
}

}  // namespace kvtest
