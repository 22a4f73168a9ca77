// The open-play timer: a flag raised while play flows freely, its state and
// the frames it has run. Least behaviour so far: kept as set.
#pragma once

#include <cstdint>

// Lifetime: per match; reset by reset_open_play_timer.
struct OpenPlayTimer {
  std::uint8_t flag = 0;
  std::uint8_t state = 0;
  std::uint32_t frames = 0;
  bool operator==(const OpenPlayTimer&) const = default;
};
extern OpenPlayTimer& g_open_play_timer;  // in g_match_state
void reset_open_play_timer();

std::uint8_t open_play_flag();
