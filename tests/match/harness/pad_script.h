// Scripted pads for the match tests: the console pad state the input layer
// would deliver for a controller, written straight into the pad library.
#pragma once

#include <cstdint>

namespace kvtest {

// Axis readings 0..255 (128 at rest) of the left (run) and right sticks.
struct PadSticks {
  std::uint8_t left_x = 128, left_y = 128, right_x = 128, right_y = 128;
};

// Controller c's state this frame: the held button word (its pressed and
// released words follow from the previous call) and the sticks, with the
// input layer's dead zone applied to the stick-direction bytes.
void set_pad(int controller, std::uint32_t held, const PadSticks& sticks = {});
// Every controller back at rest with nothing held.
void clear_pads();
// Pads at rest, and controller 0 on controller row 0 driving the player
// (a person's player on his side), the rows linked as the match links them.
void give_pad_0_to(std::uint8_t player_id);

}  // namespace kvtest
