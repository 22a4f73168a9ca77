/*
 * Clears the open-play timer record and lets other code read its flag.
 */
#include "match/core/open_play_timer.h"

#include "match/core/neighbour_calls.h"


void reset_open_play_timer() { g_open_play_timer = OpenPlayTimer{}; }

std::uint8_t open_play_flag() {
  note_neighbour_call("open_play_flag");
  return g_open_play_timer.flag;
}
